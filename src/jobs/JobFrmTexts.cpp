// The job window's texts: tab captions, the actions and boxes of the tabs,
// the column labels of the views and the record panels' labels, all from
// the language file.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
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

Labels labels(std::initializer_list<std::pair<const char*, const char*>> list)
{
    Labels out;
    for (const auto& [f, k] : list)
        out.append({QLatin1String(f), QString::fromUtf8(k)});
    return out;
}

} // namespace

void TJobForm::TranslateTexts()
{
    const std::pair<kit::TabSheet*, const char*> tabs[] = {{TabSheet1, "TNS_PIVOT"},
                                                           {TabSheetWork, "TNS_WORKS"},
                                                           {TabSheetMaterial, "TNS_MATERIALS"},
                                                           {TabSheetSupply, "TNS_SUPPLY"},
                                                           {TabSheetRasMat, "TNS_RASMAT"},
                                                           {TabSheetMatNavar, "TNS_MATPROFIT"},
                                                           {TabSheetMatRest, "TNS_MATREST"},
                                                           {TabSheetProblems, "TNS_DEFECTS"},
                                                           {TabSheetPersonal, "TNS_PERSONAL"},
                                                           {TabSheetIncom, "TNS_INCOM"},
                                                           {TabSheetPersonalWork, "TNS_SHARING_WORK"},
                                                           {TabSheetPersonalPay, "TNS_PAY"},
                                                           {TabSheetTabel, "TNS_TABEL"}};
    for (const auto& [sheet, key] : tabs)
        sheet->setCaption(tr_(key));
    GroupBox2->setTitle(tr_("TNS_KITSLIST"));
    m_treePanel->Translate();

    for (QAction* a : {SupplyDup, PersonWorkDup})
        if (a)
            a->setText(tr_("TNS_BUTTON_SAME"));
    for (QAction* a : {CountSumSupply, CountSumRasMat, CountSumWorkPerson})
        if (a)
            a->setText(tr_("TNS_COUNT"));
    for (QCheckBox* b : {cbShowAllRasMat, cbShowAllDefect, cbShowAllIncom})
        b->setText(tr_("TNS_SHOWALL"));
    // For screen readers: nothing on screen names the path strips (they show
    // the selected object) or the personnel grid beside the nested tabs.
    for (QLineEdit* e : {editWorkNameRasMat, editWorkNameDefect, editWorkNameIncom})
        if (e)
            e->setAccessibleName(tr_("TNS_OBJECT"));
    if (GridPersonal)
        GridPersonal->setAccessibleName(tr_("TNS_PERSONAL"));
    // The record panels' flag boxes, whichever tabs have made theirs.
    for (auto* b : findChildren<kit::DbCheckBox*>()) {
        if (b->dataField().compare(QLatin1String("Active"), Qt::CaseInsensitive) == 0)
            b->setText(tr_("TNS_ACTIVE"));
        else if (b->dataField().compare(QLatin1String("Commited"), Qt::CaseInsensitive) == 0)
            b->setText(tr_("TNS_COMMITED"));
    }
    // These are not translated.
    if (PersonFilter)
        PersonFilter->setToolTip(QStringLiteral("Фильтровать"));

    // The column labels of the views (the record data sets keep their field names).
    m_labels.clear();
    m_labels.insert(dsSupplyView,
                    labels({{"ID_Supply", "TNS_ID"},
                            {"Name_Material", "TNS_MATERIAL_NAME"},
                            {"Mark_Material", "TNS_MATERIAL_MARK"},
                            {"Vendor", "TNS_RASMAT_VENDOR"},
                            {"Name_State", "TNS_RASMAT_STATE"},
                            {"AskDate", "TNS_RASMAT_ASKDATE"},
                            {"SetDate", "TNS_RASMAT_SETDATE"},
                            {"BuyDate", "TNS_RASMAT_BUYDATE"},
                            {"Amount", "TNS_AMOUNT"},
                            {"Unit", "TNS_UNIT"},
                            {"UnitPrice", "TNS_PRICE"},
                            {"Summa", "TNS_WORK_SUMMA"},
                            {"Name_Currency", "TNS_CURRENCY"},
                            {"Comments", "TNS_COMMENTS"},
                            {"Active", "TNS_ACTIVE"},
                            {"Commited", "TNS_COMMITED"}}));
    m_labels.insert(dsRasMatView,
                    labels({{"ID_RasMat", "TNS_ID"},
                            {"Title", "TNS_OBJECT"},
                            {"Name_Material", "TNS_MATERIAL_NAME"},
                            {"Mark_Material", "TNS_MATERIAL_MARK"},
                            {"Amount", "TNS_AMOUNT"},
                            {"Unit", "TNS_UNIT"},
                            {"UnitPrice", "TNS_PRICE"},
                            {"SupplyUnitPrice", "TNS_SUPPLY: TNS_PRICE"},
                            {"Summa", "TNS_SUMMA"},
                            {"Name_Currency", "TNS_CURRENCY"},
                            {"Comments", "TNS_COMMENTS"},
                            {"Active", "TNS_ACTIVE"},
                            {"Commited", "TNS_COMMITED"}}));
    m_labels.insert(dsPivotRasMat,
                    labels({{"Title", "TNS_OBJECT"},
                            {"Mat", "TNS_MATERIAL"},
                            {"Unit", "TNS_UNIT"},
                            {"SupplyPrice", "TNS_SUPPLY: TNS_PRICE"},
                            {"RasMatPrice", "TNS_PRICE"},
                            {"Navar", "TNS_NAVAR"},
                            {"Amount", "TNS_AMOUNT"},
                            {"Profit", "TNS_PROFIT"},
                            {"Name_Currency", "TNS_CURRENCY"},
                            {"SummaDoll", "TNS_PROFIT|TNS_DOLL"},
                            {"SummaEuro", "TNS_PROFIT|TNS_EURO"},
                            {"SummaUE", "TNS_PROFIT|TNS_UE"},
                            {"Commited", "TNS_COMMITED"}}));
    m_labels.insert(dsMatRest,
                    labels({{"Name_Material", "TNS_MATERIAL_NAME"},
                            {"Mark_Material", "TNS_MATERIAL_MARK"},
                            {"Unit", "TNS_UNIT"},
                            {"In", "TNS_SUPPLY"},
                            {"Out", "TNS_ACCOUNT"},
                            {"Rest", "TNS_REST"}}));
    m_labels.insert(dsDefectView,
                    labels({{"Title", "TNS_OBJECT"},
                            {"NDate", "TNS_DEFECT_DATE"},
                            {"Name_Defect", "TNS_DEFECT_NAME"},
                            {"BriefCase", "TNS_DEFECT_CASE"},
                            {"Action", "TNS_DEFECT_ACTION"}}));
    const Labels persons = labels({{"Name_PersonStatus", "TNS_STATUS"},
                                   {"FIO", "TNS_FIO"},
                                   {"Phone", "TNS_PHONE"},
                                   {"Address", "TNS_ADDRESS"}});
    m_labels.insert(dsPersonals, persons);
    m_labels.insert(dsPersonal, persons);
    m_labels.insert(dsWorkPersonView,
                    labels({{"Title", "TNS_OBJECT"},
                            {"Name_Work", "TNS_WORK"},
                            {"FIO", "TNS_PERFORMER"},
                            {"Name_PersonStatus", "TNS_STATUS"},
                            {"UnitWhat", "TNS_UNIT"},
                            {"Cost", "TNS_PRICE"},
                            {"Amount", "TNS_AMOUNT"},
                            {"Summa", "TNS_SUMMA"},
                            {"Name_Currency", "TNS_CURRENCY"},
                            {"Comments", "TNS_COMMENTS"},
                            {"Active", "TNS_ACTIVE"},
                            {"Commited", "TNS_COMMITED"}}));
    m_labels.insert(dsPayView,
                    labels({{"FIO", "TNS_WHOM"},
                            {"Name_PersonStatus", "TNS_STATUS"},
                            {"Name_Pay", "TNS_PAY_NAME"},
                            {"Value_Pay", "TNS_PAY_VALUE"},
                            {"Name_Currency", "TNS_CURRENCY"},
                            {"Date_Pay", "TNS_DATE"},
                            {"Comments", "TNS_COMMENTS"},
                            {"Active", "TNS_ACTIVE"},
                            {"Commited", "TNS_COMMITED"}}));
    m_labels.insert(dsTabelView, labels({{"FIO", "TNS_FIO"}, {"extSum", "TNS_SUM"}}));
    m_labels.insert(dsIncomView,
                    labels({{"Title", "TNS_OBJECT"},
                            {"Name_Incom", "TNS_NAME_INCOM"},
                            {"Value_Incom", "TNS_SUMMA"},
                            {"Date_Incom", "TNS_DATE"},
                            {"FIO", "TNS_FIO"},
                            {"Name_PersonStatus", "TNS_STATUS"},
                            {"Name_Currency", "TNS_CURRENCY"},
                            {"Comments", "TNS_COMMENTS"},
                            {"Active", "TNS_ACTIVE"},
                            {"Commited", "TNS_COMMITED"}}));
    m_labels.insert(dsWorkView2,
                    labels({{"Title", "TNS_OBJECT"},
                            {"Name_Work", "TNS_WORK"},
                            {"UnitWhat", "TNS_WORK_UNIT"},
                            {"Name_Currency", "TNS_CURRENCY"}}));
    m_labels.insert(dsMaterial,
                    labels({{"Name_Material", "TNS_MATERIAL_NAME"}, {"Mark_Material", "TNS_MATERIAL_MARK"}}));
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
        ApplyFieldLabels(const_cast<kit::DataSet*>(it.key()));

    if (kit::GridColumn* c = GridPivotRasMat->columnByField(QStringLiteral("Name_Currency")))
        c->setFooterText(tr_("TNS_SUM"));
    TranslatePersonnelTexts();
    m_summary->Translate();
    for (TRecordTab* tab : m_tabs)
        tab->Translate();
}

void TJobForm::ApplyFieldLabels(kit::DataSet* ds)
{
    const auto it = m_labels.constFind(ds);
    if (it == m_labels.constEnd() || ds->fieldCount() == 0)
        return;
    for (const auto& [field, spec] : *it)
        if (kit::Field* f = ds->findField(field))
            f->setDisplayLabel(FieldLabelText(spec));
    // The object column shows only while the view holds every object's rows.
    const std::pair<kit::DataSet*, QCheckBox*> linked[] = {
        {dsRasMatView, cbShowAllRasMat}, {dsDefectView, cbShowAllDefect}, {dsIncomView, cbShowAllIncom}};
    for (const auto& [view, box] : linked)
        if (view == ds)
            if (kit::Field* f = ds->findField(QStringLiteral("Title")))
                f->setVisible(box->isChecked());
    if (ds == dsTabelView)
        for (int day = 1; day <= 31; ++day)
            if (kit::Field* f = ds->findField(QStringLiteral("ext%1").arg(day)))
                f->setDisplayLabel(QString::number(day));
}
