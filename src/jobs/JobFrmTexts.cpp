// The job window's texts: tab captions, the actions and boxes of the tabs,
// the column labels of the views and the record panels' labels, all from
// the language file.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "jobs/GridTab.h"
#include "jobs/HoursChart.h"
#include "jobs/PeopleList.h"
#include "jobs/TimesheetTab.h"
#include "shared/Translation.h"

#include "framework/ZundDBGrid.h"
#include "jobs/ObjectTreePanel.h"
#include "jobs/SummaryTab.h"
#include <kit/data/DataSet.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QString tr_(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

using Labels = QList<std::pair<QString, QString>>;

// Builds field and key pairs in the order listed. The second string stays an untranslated key
// here; ApplyFieldLabels turns it into text through FieldLabelText when it labels the fields.
Labels labels(std::initializer_list<std::pair<const char*, const char*>> list)
{
    Labels out;
    for (const auto& [f, k] : list)
        out.append({QLatin1String(f), QString::fromUtf8(k)});
    return out;
}

} // namespace

// Needs the pages, the tree panel, the people list, the timesheet and the summary to exist, since
// their pointers are used unchecked. Captions are set in place and m_labels is rebuilt from empty,
// so a second call replaces the texts instead of adding to them.
void TJobForm::TranslateTexts()
{
    // Outer pages and the sub-tabs nested in them share one table. ActivateTab also passes these
    // captions to OpenList and CloseList, so a change here shows up there too.
    const std::pair<kit::TabSheet*, const char*> tabs[] = {{TabSheet1, "TNS_PIVOT"},
                                                           {m_pages.TabSheetWork, "TNS_WORKS"},
                                                           {m_pages.TabSheetMaterial, "TNS_MATERIALS"},
                                                           {m_pages.TabSheetSupply, "TNS_SUPPLY"},
                                                           {m_pages.TabSheetRasMat, "TNS_RASMAT"},
                                                           {m_pages.TabSheetMatNavar, "TNS_MATPROFIT"},
                                                           {m_pages.TabSheetMatRest, "TNS_MATREST"},
                                                           {m_pages.TabSheetProblems, "TNS_DEFECTS"},
                                                           {m_pages.TabSheetPersonal, "TNS_PERSONAL"},
                                                           {m_pages.TabSheetIncom, "TNS_INCOM"},
                                                           {m_pages.TabSheetPersonalWork, "TNS_SHARING_WORK"},
                                                           {m_pages.TabSheetPersonalPay, "TNS_PAY"},
                                                           {m_pages.TabSheetTabel, "TNS_TABEL"}};
    for (const auto& [sheet, key] : tabs)
        sheet->setCaption(tr_(key));
    GroupBox2->setTitle(tr_("TNS_KITSLIST"));
    m_treePanel->Translate();

    // The record panels' flag boxes, whichever tabs have made theirs.
    for (auto* b : findChildren<kit::DbCheckBox*>()) {
        // The bound field picks the text, with case ignored: "active" matches as well as "Active".
        // A box on any other field keeps the text it has.
        if (b->dataField().compare(QLatin1String("Active"), Qt::CaseInsensitive) == 0)
            b->setText(tr_("TNS_ACTIVE"));
        else if (b->dataField().compare(QLatin1String("Commited"), Qt::CaseInsensitive) == 0)
            b->setText(tr_("TNS_COMMITED"));
    }
    // These are not translated.

    // The column labels of the views (the record data sets keep their field names).
    m_labels.clear();
    const Labels persons = labels({{"Name_PersonStatus", "TNS_STATUS"},
                                   {"FIO", "TNS_FIO"},
                                   {"Phone", "TNS_PHONE"},
                                   {"Address", "TNS_ADDRESS"}});
    // The data set's pointer is the key, so ApplyFieldLabels finds labels only when given this
    // same object.
    m_labels.insert(m_lists.dsPersonals, persons);
    // ActivateTab opens this list when its tab is shown, so it may have no fields yet; the entry
    // then waits in m_labels for a later ApplyFieldLabels.
    m_labels.insert(m_lists.dsWorkView2,
                    labels({{"Title", "TNS_OBJECT"},
                            {"Name_Work", "TNS_WORK"},
                            {"UnitWhat", "TNS_WORK_UNIT"},
                            {"Name_Currency", "TNS_CURRENCY"}}));
    m_labels.insert(m_lists.dsMaterial,
                    labels({{"Name_Material", "TNS_MATERIAL_NAME"}, {"Mark_Material", "TNS_MATERIAL_MARK"}}));
    // The map's keys point to const data sets, while labelling changes their fields, hence the
    // cast.
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
        ApplyFieldLabels(const_cast<kit::DataSet*>(it.key()));

    m_people->Translate();
    m_timesheet->Translate();
    if (m_hoursChart)
        m_hoursChart->Translate();
    m_summary->Translate();
    for (TRecordTab* tab : m_tabs)
        tab->Translate();
    for (TGridTab* tab : m_gridTabs)
        tab->Translate();
}

// Does nothing for a data set without an entry in m_labels or without fields, so it can be called
// before the set is opened.
void TJobForm::ApplyFieldLabels(kit::DataSet* ds)
{
    const auto it = m_labels.constFind(ds);
    if (it == m_labels.constEnd() || ds->fieldCount() == 0)
        return;
    // A listed field that the data set lacks is skipped: if dsMaterial held Name_Material but not
    // Mark_Material, one label would be set and the other pair passed over.
    for (const auto& [field, spec] : *it)
        if (kit::Field* f = ds->findField(field))
            f->setDisplayLabel(FieldLabelText(spec));
}
