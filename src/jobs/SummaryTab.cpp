/*
 * Lists money rows in the base form's grid and, once AddChart has run, lets a chart take the
 * grid's place on a second page. The constructor builds the columns and the statement but opens
 * nothing; Activate opens the summary when the sheet shows and closes it when the sheet hides.
 * Labels need both the label list and the fields of an opened data set, so Translate and the
 * opened signal both end in ApplyLabels. The chart reads for the tree's current object, at once on
 * a page or scope change, through a queued call when the tree moves.
 */
#include "jobs/SummaryTab.h"

#include "access/ZundADODataSet.h"
#include "framework/BaseGrid.h"
#include "framework/FormSupport.h"
#include "jobs/MoneyChart.h"
#include "jobs/RecordTab.h"
#include "shared/Translation.h"

#include <kit/data/Bound.h>
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/Field.h>
#include <kit/grid/GridColumn.h>
#include <kit/grid/GridFooter.h>
#include <kit/ui/Application.h>
#include <kit/ui/TabSheet.h>

#include <QBoxLayout>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

TSummaryTab::TSummaryTab(kit::Connection* connection, kit::TabSheet* sheet, TBaseGrid* grid, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_sheet(sheet)
    , m_grid(grid)
    , m_money(grid,
              {QStringLiteral("PivotView"), QStringLiteral("Summa"), QStringLiteral("Name_Currency"),
               QString(), 100})
{
    setObjectName(QStringLiteral("SummaryTab"));
    m_summary = new TZundADODataSet(this);
    m_summary->setObjectName(QStringLiteral("dsPivotSum"));
    m_summary->setConnection(connection);
    m_summary->setReadOnly(true);
    // A firm's whole summary runs to 10^5 rows and more: the first screen
    // shows while the rest come in.
    m_summary->setReadInBackground(true);
    m_summarySource = new kit::DataSource(m_summary, this);
    m_summarySource->setObjectName(QStringLiteral("srcPivotSum"));
    // The fields exist from the opening on.
    connect(m_summary, &kit::DataSet::opened, this, [this] { ApplyLabels(); });
    // Must come before the statement: CreateColumns lets m_money read the currencies, and the
    // statement takes its table from m_money.source().
    CreateColumns();
    m_summary->setCommandText(FilterLineSql(QStringLiteral("select * from %1 where").arg(m_money.source())));
    m_grid->onDrawColumnCell =
        kit::bound(this, [](const kit::DataGrid::CellInfo& cell, QStyleOptionViewItem& option) {
            PaintRecordCell(cell, option);
        });
    ExplainRecordRows(m_grid);
}

kit::DataSet* TSummaryTab::view() const
{
    return m_summary;
}

void TSummaryTab::CreateColumns()
{
    const std::pair<const char*, int> columns[] = {
        {"Title", 170}, {"InOut", 80}, {"Target", 90}, {"Category", 120}, {"Name", 200},
        {"FIO", 150},   {"What", 50},  {"Amount", 70}, {"Cost", 80},      {"Name_Currency", 70}};
    {
        const kit::DataGrid::ColumnBatch batch(m_grid);
        // The captions stay empty here; ApplyLabels sets them later as display labels of the
        // fields.
        for (const auto& [field, width] : columns)
            m_grid->addColumn(QLatin1String(field), QString(), width);
    }
    // Called between the fixed columns and Commited, so columns it appends stand after
    // Name_Currency and before Commited.
    m_money.Read(m_connection);
    m_grid->addColumn(QStringLiteral("Commited"), QString(), 40);
    m_grid->setFooterVisible(true);
    QPalette pal = m_grid->footer()->palette();
    pal.setColor(QPalette::Button, MoneyGreen);
    pal.setColor(QPalette::ButtonText, Qt::black);
    m_grid->footer()->setPalette(pal);
}

void TSummaryTab::Activate(bool shown)
{
    if (shown) {
        // The signal goes out before OpenList, so directly connected listeners have followed the
        // new statement when the summary opens.
        if (m_money.Update(m_connection, m_summary))
            Q_EMIT statementChanged();
        OpenList(m_summary, m_sheet->caption());
        // What was posted or deleted elsewhere shows on coming back.
        if (m_chart && m_chart->isVisible())
            RefreshChart();
    } else
        CloseList(m_summary, m_sheet->caption());
}

void TSummaryTab::Translate()
{
    const std::pair<const char*, const char*> labels[] = {
        {"Title", "TNS_OBJECT"},     {"InOut", "TNS_DIRECTION"},
        {"Target", "TNS_TARGET"},    {"Category", "TNS_CATEGORY"},
        {"Name", "TNS_NAME"},        {"FIO", "TNS_PERSON"},
        {"What", "TNS_UNIT"},        {"Amount", "TNS_AMOUNT"},
        {"Cost", "TNS_COST"},        {"Name_Currency", "TNS_CURRENCY"},
        {"Commited", "TNS_COMMITED"}};
    // Emptied first, or a second change of language would append the eleven pairs again. The list
    // holds keys, not texts; ApplyLabels turns them into text.
    m_labels.clear();
    for (const auto& [field, key] : labels)
        m_labels.append({QLatin1String(field), QLatin1String(key)});
    m_money.Translate(m_connection, m_summary);
    ApplyLabels();
    // AddChart sets m_pages and m_chart together, so this one test covers both.
    if (m_pages) {
        m_pages->setTabText(0, TranslateKey(QStringLiteral("TNS_CHART_PAGE_TABLE")));
        m_pages->setTabText(1, TranslateKey(QStringLiteral("TNS_CHART_PAGE")));
        m_chart->Translate();
    }
}

void TSummaryTab::AddChart(TJobContext& frame)
{
    m_frame = &frame;
    // The grid's panel holds the grouping box and the grid (its splitter):
    // the chart takes its place while its page is chosen, so the grid and
    // its stored layout stay as they are.
    QWidget* split = m_grid->parentWidget();
    // The search goes two parents up from the grid, the splitter and then its panel, and needs a
    // box layout there. Otherwise m_pages and m_chart stay null and the other methods skip the
    // chart.
    QWidget* panel = split ? split->parentWidget() : nullptr;
    auto* column = panel ? qobject_cast<QBoxLayout*>(panel->layout()) : nullptr;
    if (!column)
        return;
    m_pages = new QTabBar(panel);
    m_pages->setObjectName(QStringLiteral("tabsSummaryPages"));
    m_chart = new TMoneyChart(panel);
    m_chart->AddPageBar(column, 0, m_pages, split, this, [this] { RefreshChart(); });
    connect(m_chart, &TMoneyChart::scopeChanged, this, [this] { RefreshChart(); });
    if (kit::DataSource* objects = frame.ObjectSource()) {
        connect(objects, &kit::DataSource::scrolled, this, [this] { QueueChartRefresh(); });
        connect(objects, &kit::DataSource::dataReset, this, [this] { QueueChartRefresh(); });
    }
}

void TSummaryTab::ShowPage(int page)
{
    if (m_pages)
        m_pages->setCurrentIndex(page);
}

void TSummaryTab::QueueChartRefresh()
{
    // One read serves a burst of tree signals: of five scrolls in a row the first sets the flag
    // and the other four return here.
    if (m_chartQueued || !m_chart || !m_chart->isVisible())
        return;
    m_chartQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the visibility test, or a chart hidden in the meantime would leave the
        // flag set and block later refreshes.
        m_chartQueued = false;
        if (m_chart->isVisible())
            RefreshChart();
    });
}

void TSummaryTab::RefreshChart()
{
    if (!m_chart || !m_frame || m_frame->Closing())
        return;
    // An id of 0 or less reads with an empty title. Otherwise the title is Path, or Title when
    // Path is absent or empty.
    qint64 id = m_frame->CurrentObjectId();
    QString title;
    if (id > 0)
        if (kit::DataSet* tree = m_frame->ObjectSource()->dataSet()) {
            kit::Field* path = tree->findField(QStringLiteral("Path"));
            title = path ? path->asString() : QString();
            if (title.isEmpty())
                if (kit::Field* t = tree->findField(QStringLiteral("Title")))
                    title = t->asString();
        }
    kit::runGuarded([this, id, title] { m_chart->Refresh(m_connection, id, title); });
}

void TSummaryTab::ApplyLabels()
{
    // Translate may run before the first opening, when there are no fields to label; the opened
    // signal then brings the labels.
    if (m_summary->fieldCount() == 0)
        return;
    for (const auto& [field, spec] : m_labels)
        if (kit::Field* f = m_summary->findField(field))
            f->setDisplayLabel(FieldLabelText(spec));
    m_money.ApplyLabels(m_summary);
}
