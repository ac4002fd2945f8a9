// The defects tab: the problems found on the current object, what caused
// them and the measures taken, one defect edited at a time.

#include "jobs/JobFrm.h"

#include "access/ZundADODataSet.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTable.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/Abort.h>

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>

#include <functional>

namespace {

// Runs a function each time the watched widget changes its size.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QWidget* watched, std::function<void()> onResize)
        : QObject(watched)
        , m_onResize(std::move(onResize))
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_onResize)
            m_onResize();
        return false;
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

// --- the widgets --------------------------------------------------------------------------------

void TJobForm::CreateDefectPanel(QScrollArea* box)
{
    const std::pair<const char*, int> columns[] = {
        {"Title", 160}, {"Name_Defect", 112}, {"NDate", 110}, {"BriefCase", 220}, {"Action", 220}};
    for (const auto& [field, width] : columns)
        gridDefectView->addColumn(QLatin1String(field), QString(), width);
    gridDefectView->columnByField(QStringLiteral("Title"))->setVisible(false);

    // Each label over its editor; the three texts take the panel's width.
    QWidget* panel = box->widget();
    const int left = 16;
    const int wide = 704;
    labDefectName = NewLabel(panel, QStringLiteral("labDefectName"), left, 6);
    editDefectName = new kit::DbMemo(srcDefect, QStringLiteral("Name_Defect"), panel);
    Place(editDefectName, QStringLiteral("editDefectName"), left, 22, wide, 44);

    labDefectDate = NewLabel(panel, QStringLiteral("labDefectDate"), left, 72);
    editDefectDate = new kit::DbDateEdit(srcDefect, QStringLiteral("NDate"), panel);
    editDefectDate->setDateOnly(true);
    Place(editDefectDate, QStringLiteral("editDefectDate"), left, 88, 150);

    // A cause and measures are short: one line each, wrapped when longer.
    labDefectCase = NewLabel(panel, QStringLiteral("labDefectCase"), left, 118);
    editDefectCase = new kit::DbMemo(srcDefect, QStringLiteral("BriefCase"), panel);
    Place(editDefectCase, QStringLiteral("editDefectCase"), left, 134, wide, 30);

    labDefectAction = NewLabel(panel, QStringLiteral("labDefectAction"), left, 170);
    editDefectAction = new kit::DbMemo(srcDefect, QStringLiteral("Action"), panel);
    Place(editDefectAction, QStringLiteral("editDefectAction"), left, 186, wide, 30);
    panel->setMinimumSize(left + 150 + 16, 186 + 30 + 8);

    for (kit::DbMemo* m : {editDefectName, editDefectCase, editDefectAction})
        m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QWidget::setTabOrder(editDefectName, editDefectDate);
    QWidget::setTabOrder(editDefectDate, editDefectCase);
    QWidget::setTabOrder(editDefectCase, editDefectAction);

    const std::pair<QLabel*, const char*> labels[] = {{labDefectName, "TNS_DEFECT_NAME"},
                                                      {labDefectDate, "TNS_DEFECT_DATE"},
                                                      {labDefectCase, "TNS_DEFECT_CASE"},
                                                      {labDefectAction, "TNS_DEFECT_ACTION"}};
    for (const auto& [label, key] : labels) {
        label->setText(TranslateKey(QLatin1String(key)));
        label->adjustSize();
    }

    // The viewport gets its width only after the window's own resize.
    new ResizeWatch(box->viewport(), [this] { FitDefectEditors(); });
}

void TJobForm::FitDefectEditors()
{
    if (!ScrollBoxProblemForm || m_closing)
        return;
    const int width = ScrollBoxProblemForm->viewport()->width();
    for (QWidget* e : {static_cast<QWidget*>(editDefectName), static_cast<QWidget*>(editDefectCase),
                       static_cast<QWidget*>(editDefectAction)})
        if (e)
            e->resize(qMax(120, width - 2 * e->x()), e->height());
}

void TJobForm::BindDefectIncomTables()
{
    DefectTable->firstEditor = editDefectName;
    DefectTable->onDefaults = [this] { dsDefectAfterInsert(); };
    dsDefect->beforePost = [this](kit::DataSet&) { dsDefectBeforePost(); };

    IncomTable->firstEditor = editIncomName;
    IncomTable->onDefaults = [this] { dsIncomAfterInsert(); };
    dsIncom->beforePost = [this](kit::DataSet&) { dsIncomBeforePost(); };
}

// --- a new defect and its object -----------------------------------------------------------------

void TJobForm::dsDefectAfterInsert()
{
    dsDefect->fieldByName(QStringLiteral("Name_Defect"))
        ->setValue(TranslateKey(QStringLiteral("TNS_DEFECT_NEW")));
    dsDefect->fieldByName(QStringLiteral("NDate"))->setValue(QDateTime::currentDateTime());
}

void TJobForm::dsDefectBeforePost()
{
    SetRecordObject(dsDefect, dsDefectView, QStringLiteral("ID_Object"));
}

void TJobForm::SetRecordObject(kit::DataSet* record, kit::DataSet* view, const QString& viewField)
{
    // An edited row keeps its object, whatever the view shows.
    if (record->state() != kit::DataSetState::Insert)
        return;
    // A new one: the object of the row the view stands on (with every
    // object shown, the one the user is looking at), else the selected one.
    QVariant object;
    if (view->isActive() && !view->isEmpty())
        object = view->fieldByName(viewField)->value();
    if (!object.isValid() || object.isNull() || object.toLongLong() <= 0) {
        const int selected = SelectedObjectId();
        if (selected <= 0)
            kit::abort();
        object = selected;
    }
    record->fieldByName(QStringLiteral("IObject"))->setValue(object);
}
