/*
 * Sets up the defect rows as a record tab: the constructor gives TRecordTab the names and the
 * table, adds the grid's columns and fills the record panel with four editors bound to the record
 * source. The grid shows the view while the editors work on the record, so a field such as NDate
 * appears in both. NewRowDefaults fills a new record's name and date and leaves the other fields
 * alone.
 */
#include "jobs/DefectsTab.h"

#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbMemo.h>

#include <QDateTime>
#include <QLabel>

TDefectsTab::TDefectsTab(TJobContext& frame, kit::TabSheet* sheet, QObject* parent)
    : TRecordTab(frame, sheet,
                 StemNames(QStringLiteral("Defect"), QStringLiteral("ScrollBoxProblems"),
                           QStringLiteral("Panel1"), QStringLiteral("ScrollBoxProblemForm"),
                           QStringLiteral("gridDefectView")),
                 ObjectRowsTable(QStringLiteral("DefectView"), QStringLiteral("Defects"),
                                 QStringLiteral("ID_Defect")),
                 parent)
{
    AddColumns({{"Title", 160, "TNS_OBJECT"},
                {"Name_Defect", 112, "TNS_DEFECT_NAME"},
                {"NDate", 110, "TNS_DEFECT_DATE"},
                {"BriefCase", 220, "TNS_DEFECT_CASE"},
                {"Action", 220, "TNS_DEFECT_ACTION"}});
    // The object's own defects are every object's cut down by the link to
    // the object tree.
    const QString every = view()->commandText();
    LinkShowAll(every, every, QStringLiteral("ID_Object"));
    setRowObjectField(QStringLiteral("ID_Object"));

    // The record panel: each label over its editor; the three texts take
    // the panel's width. A cause and measures are short: one line each,
    // wrapped when longer.
    TRecordPanel& form = this->panel();
    QWidget* panel = form.widget();
    kit::DataSource* src = recordSource();
    auto* name = new kit::DbMemo(src, QStringLiteral("Name_Defect"), panel);
    auto* date = new kit::DbDateEdit(src, QStringLiteral("NDate"), panel);
    date->setDateOnly(true);
    auto* cause = new kit::DbMemo(src, QStringLiteral("BriefCase"), panel);
    auto* measures = new kit::DbMemo(src, QStringLiteral("Action"), panel);
    const int left = 16;
    const int wide = 704;
    form.SetTextKey(form.NewLabel(panel, QStringLiteral("labDefectName"), left, 6), "TNS_DEFECT_NAME");
    // Positions are fixed pixels, with each label 16 above its editor: this editor ends at 22 + 44
    // = 66 and the next label starts at 72. Changing one height means moving everything below it
    // and the minimum height too.
    form.Place(name, QStringLiteral("editDefectName"), left, 22, wide, 44);
    form.SetTextKey(form.NewLabel(panel, QStringLiteral("labDefectDate"), left, 72), "TNS_DEFECT_DATE");
    form.Place(date, QStringLiteral("editDefectDate"), left, 88, 150);
    form.SetTextKey(form.NewLabel(panel, QStringLiteral("labDefectCase"), left, 118), "TNS_DEFECT_CASE");
    form.Place(cause, QStringLiteral("editDefectCase"), left, 134, wide, 30);
    form.SetTextKey(form.NewLabel(panel, QStringLiteral("labDefectAction"), left, 170), "TNS_DEFECT_ACTION");
    form.Place(measures, QStringLiteral("editDefectAction"), left, 186, wide, 30);
    // The width counts only the date editor, 16 + 150 + 16 = 182, because the three memos follow
    // the panel; the height, 224, ends 8 below the measures.
    panel->setMinimumSize(left + 150 + 16, 186 + 30 + 8);
    for (kit::DbMemo* m : {name, cause, measures})
        m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    form.ChainTabOrder({name, date, cause, measures});
    form.FollowPanelWidth({name, cause, measures});
    setFirstEditor(name);
}

void TDefectsTab::NewRowDefaults()
{
    record()
        ->fieldByName(QStringLiteral("Name_Defect"))
        ->setValue(TranslateKey(QStringLiteral("TNS_DEFECT_NEW")));
    // The time of day is stored too, though the panel's editor works with the day only.
    record()->fieldByName(QStringLiteral("NDate"))->setValue(QDateTime::currentDateTime());
}
