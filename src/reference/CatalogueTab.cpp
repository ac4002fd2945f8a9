#include "reference/CatalogueTab.h"

#include "access/ZundADOQuery.h"
#include "framework/FormSupport.h"
#include "framework/ZundDBGrid.h"
#include "reference/MaterialFrm.h"
#include "reference/ReferenceSupport.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/SqlRewrite.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>
#include <kit/ui/TabSheet.h>

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

TCatalogueTab::TCatalogueTab(TMaterialForm& form, kit::TabSheet* sheet, const Design& design,
                             kit::TabSheet* listedOn)
    : m_form(form)
    , m_sheet(sheet)
    , m_listedOn(listedOn)
    , m_design(design)
{
    CreateDataSet();
    CreateGrid();
    connect(qApp, &QApplication::focusChanged, this, &TCatalogueTab::FocusChanged);
}

kit::TabSheet* TCatalogueTab::sheet() const
{
    return m_sheet;
}

kit::DataSet* TCatalogueTab::rows() const
{
    return m_rows;
}

kit::DataSource* TCatalogueTab::source() const
{
    return m_source;
}

void TCatalogueTab::CreateDataSet()
{
    // Owned by the window, which asks the rights of its data sets.
    m_rows = new TZundADOQuery(&m_form);
    m_rows->setObjectName(QLatin1String(m_design.rows));
    m_rows->setConnection(MainConnection());
    // "1=1" on a line of its own: the filter row replaces that line and what
    // follows it (the grids' sort markers put the order back).
    m_rows->setSql(
        kit::sql::splitLines(QStringLiteral("select * from %1\nwhere\n1=1\norder by %2 collate usertext;")
                                 .arg(QLatin1String(m_design.table), QLatin1String(m_design.nameField))));
    m_source = new kit::DataSource(m_rows, &m_form);
    m_source->setObjectName(QLatin1String(m_design.source));
    if (m_design.remembersRow)
        RememberCurrentRow(m_rows, QLatin1String(m_design.keyField));
    m_rows->afterPost = kit::bound(this, [this](kit::DataSet&) { Q_EMIT rowsSaved(); });
}

void TCatalogueTab::CreateGrid()
{
    auto* lay = new QVBoxLayout(m_sheet);
    lay->setContentsMargins(0, 0, 0, 0);
    m_grid = new TZundDBGrid(m_sheet);
    m_grid->setObjectName(QLatin1String(m_design.grid));
    m_grid->setDataSource(m_source);
    m_grid->setReadOnly(false);
    m_grid->setIndicatorVisible(true);
    m_grid->setTabKeyNavigation(true);
    m_grid->setShowGrid(true);
    m_grid->setFilterRowVisible(true);
    // The catalogue comes sorted by its name; the marker says so, and keeps
    // the order when a filter rewrites the statement.
    m_grid->setSortMarker(m_grid->addColumn(QLatin1String(m_design.nameField)), kit::SortMarker::Down);
    m_grid->viewport()->installEventFilter(this);
    m_grid->onKeyDown = kit::bound(this, [this](QKeyEvent* e) { return KeyDown(e); });
    // The filter reopens the rows: what was typed into one is saved first,
    // an untouched new row dropped.
    connect(m_grid, &kit::DataGrid::filterChanged, this, [this] {
        Leave();
        PostPending(m_rows);
    });
    lay->addWidget(m_grid);
}

void TCatalogueTab::TranslateTexts()
{
    const QString field = QLatin1String(m_design.nameField);
    const QString caption = TranslateKey(QLatin1String(m_design.titleKey));
    // Fields exist once the rows have been read; the grid's title is set as
    // well, so the caption holds before the first opening too.
    if (m_design.labelsRows)
        if (kit::Field* f = m_rows->findField(field))
            f->setDisplayLabel(caption);
    if (kit::GridColumn* c = m_grid->columnByField(field))
        c->setTitle(caption);
}

void TCatalogueTab::Show(bool open)
{
    if (m_sheet->isShowing())
        m_form.ShowTabButtons(m_sheet, m_source, m_form.Insert, m_source, false, m_source);
    if (m_listedOn && m_listedOn->isShowing()) {
        // It is the list of an editor on the tab being shown: it stays open,
        // filtered only while its own tab shows.
        if (!open)
            PostPending(m_rows);
        ScopeFilter(open);
        return;
    }
    if (open) {
        ScopeFilter(true);
        OpenList(m_rows, m_sheet->caption());
    } else {
        PostPending(m_rows);
        CloseList(m_rows, m_sheet->caption());
        ScopeFilter(false);
    }
}

void TCatalogueTab::OpenAsList()
{
    if (!m_sheet->isShowing())
        OpenList(m_rows, m_sheet->caption());
}

void TCatalogueTab::CloseAsList()
{
    if (!m_sheet->isShowing())
        CloseList(m_rows, m_sheet->caption());
}

bool TCatalogueTab::ShowRecord(const QVariant& key)
{
    if (!m_rows->isActive() || key.isNull() || !key.isValid())
        return false;
    PostPending(m_rows);
    const QString keyField = QLatin1String(m_design.keyField);
    if (m_rows->locate(keyField, key))
        return true;
    // The row asked for may be hidden by the filter.
    if (m_grid->filterCondition().isEmpty())
        return false;
    ClearListFilter(m_grid);
    return m_rows->isActive() && m_rows->locate(keyField, key);
}

void TCatalogueTab::ScopeFilter(bool onItsTab)
{
    if (m_grid->filterCondition().isEmpty())
        return;
    try {
        m_grid->applyFilterToDataSet(onItsTab ? m_grid->filterCondition() : QString());
    } catch (...) {
        // As with opening: the user is told, the tab stays empty.
        kit::handleException();
    }
}

void TCatalogueTab::FitColumn()
{
    if (kit::GridColumn* c = m_grid->column(0))
        c->setWidth(qMax(40, m_grid->viewport()->width()));
}

bool TCatalogueTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        FitColumn();
    return QObject::eventFilter(watched, event);
}

bool TCatalogueTab::KeyDown(QKeyEvent* e)
{
    kit::DataSet* ds = m_rows;
    if (!ds->isActive())
        return false;
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        kit::runGuarded([ds] { ds->insert(); });
        return true;
    }
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
        if (ds->isEmpty())
            return true;
        // A delete typed in the grid is confirmed first.
        const int answer =
            AppMessageBox(TranslateKey(QStringLiteral("TNS_DELETE_RECORD")),
                          TranslateKey(QStringLiteral("TNS_WARNING")), kit::MB_YESNO | kit::MB_ICONQUESTION);
        if (answer == kit::IDYES)
            kit::runGuarded([ds] { ds->deleteRecord(); });
        return true;
    }
    return false;
}

void TCatalogueTab::Leave()
{
    // A new row left untouched goes away with the focus.
    if (m_rows->state() == kit::DataSetState::Insert && !m_rows->isModified())
        m_rows->cancel();
}

void TCatalogueTab::FocusChanged(QWidget* old, QWidget* now)
{
    if (!old || m_form.Closing())
        return;
    if (IsInside(old, m_grid) && !IsInside(now, m_grid))
        kit::runGuarded([this] { Leave(); });
}
