/*
 * Builds a read-only grid over one view and ties its data to the showing of the tab sheet. The
 * constructor makes the view and its source first, then nests the widgets from the sheet inwards
 * down to the grid. Activate opens and closes the view, and each opening applies the column labels
 * again. The view and source are children of the tab while the box is a child of the sheet, so
 * deleting the tab alone leaves the box standing.
 */
#include "jobs/GridTab.h"

#include "access/ZundADODataSet.h"
#include "framework/FormSupport.h"
#include "framework/ZundDBGrid.h"
#include "jobs/RecordTab.h"

#include <kit/data/Bound.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/ui/TabSheet.h>

#include <QSplitter>
#include <QVBoxLayout>

TGridTab::TGridTab(TJobContext& frame, kit::TabSheet* sheet, const Names& names, const char* viewName,
                   QObject* parent)
    : QObject(parent)
    , m_sheet(sheet)
{
    setObjectName(sheet->objectName() + QStringLiteral("Tab"));
    m_view = new TZundADODataSet(this);
    m_view->setObjectName(names.view);
    m_view->setConnection(frame.JobConnection());
    m_view->setCommandText(
        FilterLineSql(QStringLiteral("select * from %1 where").arg(QLatin1String(viewName))));
    m_view->setReadOnly(true);
    auto* source = new kit::DataSource(m_view, this);
    source->setObjectName(names.viewSource);
    // Labels given before the view is open wait in m_labels until this, as there may be no fields
    // yet to put them on.
    connect(m_view, &kit::DataSet::opened, this, [this] { ApplyLabels(); });

    // Each part fills the one it lies in, without margins.
    auto fill = [](QWidget* outer, QWidget* part) {
        auto* l = new QVBoxLayout(outer);
        l->setContentsMargins(QMargins());
        l->setSpacing(0);
        if (part)
            l->addWidget(part);
    };
    m_box = new QWidget(sheet);
    m_box->setObjectName(names.box);
    fill(sheet, m_box);
    QWidget* holder = m_box;
    if (!names.gridPanel.isEmpty()) {
        // The grid panel in a splitter of its own, as the record tabs have it.
        auto* splitter = new QSplitter(Qt::Vertical, m_box);
        splitter->setObjectName(names.box + QStringLiteral("Splitter"));
        splitter->setChildrenCollapsible(false);
        fill(m_box, splitter);
        m_gridPanel = new QWidget(splitter);
        m_gridPanel->setObjectName(names.gridPanel);
        splitter->addWidget(m_gridPanel);
        holder = m_gridPanel;
    }
    // A null part leaves the holder with an empty layout, set before the grid is created in it.
    fill(holder, nullptr);
    m_grid = NewViewGrid(holder, names.grid, source, true);
    m_grid->onDrawColumnCell = &PaintRecordCell;
    ExplainRecordRows(m_grid);
    // Insert and Delete edit nothing here.
    m_grid->onKeyDown = kit::bound(this, [](QKeyEvent*) { return false; });
}

kit::DataSet* TGridTab::view() const
{
    return m_view;
}

kit::Connection* TGridTab::connection() const
{
    return m_view->connection();
}

void TGridTab::setSource(const QString& source)
{
    // This only sets the text; Activate opens the view.
    m_view->setCommandText(FilterLineSql(QStringLiteral("select * from %1 where").arg(source)));
}

void TGridTab::Activate(bool shown)
{
    if (shown)
        OpenList(m_view, m_sheet->caption());
    else
        CloseList(m_view, m_sheet->caption());
}

QStringList TGridTab::storedProperties() const
{
    // The grid's column widths.
    QString path = m_box->objectName() + QLatin1Char('.');
    // The splitter is left out of the path: it reads box, panel, grid, or just box, grid when the
    // tab has no panel.
    if (m_gridPanel)
        path += m_gridPanel->objectName() + QLatin1Char('.');
    return {path + m_grid->objectName() + QStringLiteral(".<P>.Columns.<ForAllItems>.Width")};
}

void TGridTab::Translate()
{
    ApplyLabels();
}

void TGridTab::setFieldLabels(const char* spec)
{
    m_labels = FieldLabels(spec);
    ApplyLabels();
}

void TGridTab::ApplyLabels()
{
    if (m_view->fieldCount() > 0)
        ApplyFieldLabels(m_view, m_labels);
}
