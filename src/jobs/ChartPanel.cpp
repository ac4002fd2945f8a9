/*
 * Shows one set of categories and values as bars with an optional line, and gives the same numbers
 * as a table, hover tips, accessible text, files and print. SetContent stores the content first
 * and then rebuilds the chart on screen, its hover handlers, the accessible text and the table
 * from it. Screen, files, printer and report pictures get their chart from the same static
 * builder, while output draws a separate one through Render. The hover handlers read the stored
 * content when they fire, so content and chart have to be replaced together.
 */
#include "jobs/ChartPanel.h"

#include "shared/InterfaceLocale.h"
#include "shared/Translation.h"

#include <kit/ui/DialogService.h>

#include <QAccessible>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QSvgGenerator>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Colours that differ in lightness as well as in hue, so that the series
// part in grey print and for an eye that mixes hues; beyond them, a ramp.
QColor seriesColour(int i, int count)
{
    static const QColor fixed[] = {QColor(0x1f, 0x3a, 0x68), QColor(0xd9, 0x8c, 0x1f),
                                   QColor(0xa8, 0xdb, 0xa0)};
    // The fixed colours serve only when the whole set has at most three series; a fourth moves the
    // first three to the ramp as well.
    if (count <= 3 && i < 3)
        return fixed[i];
    // With five series, i = 2 gives t = 0.5, hue 285 and lightness 130; the last gives hue 355 and
    // lightness 215.
    const double t = count > 1 ? double(i) / (count - 1) : 0.0;
    return QColor::fromHsl(int(215 + 140 * t) % 360, 150, int(45 + 170 * t));
}

} // namespace

// Builds the widgets once. The texts stay empty until Translate, and the chart has no series
// values until SetContent.
TChartPanel::TChartPanel(const QString& name, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    m_strip = new QHBoxLayout;
    m_strip->setSpacing(6);
    column->addLayout(m_strip);

    m_menu = new QMenu(this);
    m_menu->setObjectName(name + QStringLiteral("Menu"));
    m_save = m_menu->addAction(QString(), this, [this] { SaveAs(); });
    m_save->setObjectName(QStringLiteral("actChartSave"));
    m_print = m_menu->addAction(QString(), this, [this] { Print(); });
    m_print->setObjectName(QStringLiteral("actChartPrint"));
    m_showTable = m_menu->addAction(QString());
    m_showTable->setObjectName(QStringLiteral("actChartTable"));
    m_showTable->setCheckable(true);
    connect(m_showTable, &QAction::toggled, this, [this](bool on) { ShowTable(on); });

    // The stretch pushes the two buttons to the right edge. A tab's control has to be inserted at
    // an index, since addWidget would put it after the menu button.
    m_strip->addStretch(1);
    m_tableButton = new QToolButton(this);
    m_tableButton->setObjectName(QStringLiteral("btnChartTable"));
    // The button takes its text and checked state from the action, so Translate has no text to set
    // for it.
    m_tableButton->setDefaultAction(m_showTable);
    m_tableButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_strip->addWidget(m_tableButton);
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("btnChartMenu"));
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_strip->addWidget(m_menuButton);

    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);
    m_view = new QChartView(this);
    m_view->setObjectName(name + QStringLiteral("View"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &TChartPanel::ContextMenu);
    m_pages->addWidget(m_view);
    m_table = new QTableWidget(this);
    m_table->setObjectName(name + QStringLiteral("Table"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &TChartPanel::ContextMenu);
    m_pages->addWidget(m_table);
    m_view->setChart(NewChart());
}

// Page 0 is the table and page 1 the chart. The tabs are added without text, which the caller
// sets, and the panel starts hidden to match page 0.
void TChartPanel::AddPageBar(QBoxLayout* column, int at, QTabBar* bar, QWidget* table, QObject* owner,
                             std::function<void()> shown)
{
    bar->setDocumentMode(true);
    bar->setExpanding(false);
    bar->addTab(QString());
    bar->addTab(QString());
    column->insertWidget(at, bar);
    hide();
    column->addWidget(this, 1);
    // Connected after the tabs are added, because the first addTab already emits currentChanged.
    // The handler holds plain pointers, so panel and table must live as long as the connection
    // does.
    connect(bar, &QTabBar::currentChanged, owner, [this, table, shown = std::move(shown)](int page) {
        table->setVisible(page == 0);
        setVisible(page == 1);
        if (page == 1)
            shown();
    });
}

TChartPanel::~TChartPanel() = default;

void TChartPanel::Translate()
{
    m_save->setText(TranslateKey(QStringLiteral("TNS_CHART_SAVE")));
    m_print->setText(TranslateKey(QStringLiteral("TNS_CHART_PRINT")));
    m_showTable->setText(TranslateKey(QStringLiteral("TNS_CHART_TABLE")));
    m_menuButton->setText(TranslateKey(QStringLiteral("TNS_CHART_MENU")));
}

void TChartPanel::ContextMenu(const QPoint& at)
{
    // The view and the table share this slot and the sender tells them apart; a direct call has no
    // sender, and the menu opens at the cursor.
    auto* w = qobject_cast<QWidget*>(sender());
    m_menu->popup(w ? w->mapToGlobal(at) : QCursor::pos());
}

QString TChartPanel::ValueText(double v) const
{
    // Decimals are dropped when they would round away: 12.004 gives "12" and 12.5 gives two
    // decimals, with the locale's separator.
    return InterfaceLocale().toString(v, 'f', std::fabs(v - std::round(v)) < 0.005 ? 0 : 2);
}

void TChartPanel::SetContent(const ChartContent& content)
{
    // Stored before anything else, as NewChart(), ValueTexts and FillTable read the member and not
    // the argument.
    m_content = content;
    QChart* old = m_view->chart();
    m_view->setChart(NewChart());
    // setChart hands the previous chart back to the caller, so it is deleted here, once the view
    // no longer shows it; its series and their hover connections go with it.
    delete old;
    // Each bar's value on hover.
    QChart* chart = m_view->chart();
    for (QAbstractSeries* s : chart->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets())
                connect(set, &QBarSet::hovered, this, [this, set](bool on, int index) {
                    if (!on) {
                        QToolTip::hideText();
                        return;
                    }
                    QToolTip::showText(QCursor::pos(),
                                       QString(m_content.categories.value(index))
                                               .replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                                           QStringLiteral(", ") + set->label() + QStringLiteral(": ") +
                                           ValueText(set->at(index)),
                                       m_view);
                });
        } else if (auto* line = qobject_cast<QLineSeries*>(s)) {
            connect(line, &QLineSeries::hovered, this, [this, line](const QPointF& p, bool on) {
                // Points stand at x = 0, 1, 2 and so on, so rounding finds the nearest category:
                // 2.4 shows the value of index 2, not the height between two points.
                const int index = int(std::lround(p.x()));
                if (!on || index < 0 || index >= m_content.line.values.size()) {
                    QToolTip::hideText();
                    return;
                }
                QToolTip::showText(
                    QCursor::pos(),
                    QString(m_content.categories.value(index)).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                        QStringLiteral(", ") + line->name() + QStringLiteral(": ") +
                        ValueText(m_content.line.values.value(index)),
                    m_view);
            });
        }
    }
    m_view->setAccessibleName(m_content.title);
    m_view->setAccessibleDescription(ValueTexts().join(QLatin1Char('\n')));
    FillTable();
    // Sent after the new description is set, so that a screen reader asking for it gets the new
    // values.
    QAccessibleEvent e(m_view, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&e);
}

// Bars come first, series by series, then the line. A series stops at the shorter of its values
// and the categories, and line breaks in a category become spaces so that one value stays on one
// line.
QStringList TChartPanel::ValueTexts() const
{
    QStringList out;
    auto add = [&](const ChartSeries& s) {
        for (int i = 0; i < s.values.size() && i < m_content.categories.size(); ++i)
            out << QString(m_content.categories[i]).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                    QStringLiteral(", ") + s.name + QStringLiteral(": ") + ValueText(s.values[i]);
    };
    for (const ChartSeries& s : m_content.bars)
        add(s);
    if (!m_content.line.values.isEmpty())
        add(m_content.line);
    return out;
}

// The parameter bears the member's name, but the function is static and reads just what it is
// given. That lets Render draw a copy of the content without a panel.
QChart* TChartPanel::NewChart(const ChartContent& m_content)
{
    auto* chart = new QChart;
    chart->setTitle(m_content.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    const int count = int(m_content.bars.size());
    QAbstractBarSeries* bars = m_content.stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                                 : static_cast<QAbstractBarSeries*>(new QBarSeries);
    // Starting from zero keeps the bars' base line on the axis when the values all lie on one side
    // of it.
    double low = 0, high = 0;
    for (int i = 0; i < m_content.bars.size(); ++i) {
        const ChartSeries& s = m_content.bars[i];
        auto* set = new QBarSet(s.name);
        set->setColor(seriesColour(i, count));
        set->setBorderColor(seriesColour(i, count).darker(130));
        for (double v : s.values)
            *set << v;
        bars->append(set);
    }
    // The value axis takes in every bar (or stack) and the line.
    for (int c = 0; c < m_content.categories.size(); ++c) {
        double up = 0, down = 0;
        for (const ChartSeries& s : m_content.bars) {
            const double v = s.values.value(c);
            // Stacked bars pile up above and below zero separately. Values 3, -2 and 4 reach from
            // -2 to 7 when stacked, but from -2 to 4 side by side. A missing value counts as 0.
            if (m_content.stacked)
                (v >= 0 ? up : down) += v;
            else {
                up = std::max(up, v);
                down = std::min(down, v);
            }
        }
        const double l = m_content.line.values.value(c);
        high = std::max({high, up, l});
        low = std::min({low, down, l});
    }
    chart->addSeries(bars);
    auto* x = new QBarCategoryAxis;
    // The axis writes its labels as rich text: a category's lines stay
    // lines while there is room for them side by side, else each stands
    // upright on one line.
    const bool upright = m_content.categories.size() > 16;
    // The axis leaves out a label it already has, so categories must differ from one another or
    // the labels fall out of step with the bars.
    for (const QString& c : m_content.categories)
        x->append(
            QString(c).replace(QLatin1Char('\n'), upright ? QStringLiteral(" ") : QStringLiteral("<br>")));
    if (upright)
        x->setLabelsAngle(-90);
    x->setTitleText(m_content.categoryTitle);
    auto* y = new QValueAxis;
    y->setTitleText(m_content.valueTitle);
    // With no values, or zeros throughout, low equals high and the range becomes 0 to 1, so the
    // axis has a span. applyNiceNumbers then widens it to round ticks.
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.0f"));
    // An axis has to belong to the chart before a series can be attached to it.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);
    if (!m_content.line.values.isEmpty()) {
        auto* line = new QLineSeries;
        line->setName(m_content.line.name);
        // Black: darker than every bar but the first, which it crosses as a line.
        QPen pen(Qt::black);
        pen.setWidth(3);
        line->setPen(pen);
        line->setPointsVisible(true);
        for (int i = 0; i < m_content.line.values.size(); ++i)
            line->append(i, m_content.line.values[i]);
        chart->addSeries(line);
        // The points stand over the middle of each month's bars.
        auto* lineX = new QValueAxis;
        // A category's band runs half a unit to each side of its index: twelve categories give
        // -0.5 to 11.5, and point 0 falls in the middle of the first band.
        lineX->setRange(-0.5, m_content.categories.size() - 0.5);
        lineX->setVisible(false);
        chart->addAxis(lineX, Qt::AlignBottom);
        line->attachAxis(lineX);
        line->attachAxis(y);
    }
    return chart;
}

void TChartPanel::FillTable()
{
    // Pointers into m_content, good for this call only: the next SetContent replaces the lists
    // behind them.
    QList<const ChartSeries*> columns;
    for (const ChartSeries& s : m_content.bars)
        columns << &s;
    if (!m_content.line.values.isEmpty())
        columns << &m_content.line;
    // clear() drops items and headings but keeps the old dimensions, so both counts are set anew.
    m_table->clear();
    m_table->setRowCount(int(m_content.categories.size()));
    m_table->setColumnCount(int(columns.size()) + 1);
    QStringList heads {m_content.categoryTitle};
    for (const ChartSeries* s : columns)
        heads << s->name;
    m_table->setHorizontalHeaderLabels(heads);
    for (int r = 0; r < m_content.categories.size(); ++r) {
        m_table->setItem(r, 0,
                         new QTableWidgetItem(
                             QString(m_content.categories[r]).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        for (int c = 0; c < columns.size(); ++c) {
            // A series shorter than the categories shows 0 here, whereas ValueTexts leaves those
            // entries out.
            auto* item = new QTableWidgetItem(ValueText(columns[c]->values.value(r)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c + 1, item);
        }
    }
    m_table->resizeColumnsToContents();
}

void TChartPanel::ShowTable(bool table)
{
    m_pages->setCurrentWidget(table ? static_cast<QWidget*>(m_table) : m_view);
    // A call from code brings the action into line. setChecked comes back here through toggled,
    // finds the state equal and stops.
    if (m_showTable->isChecked() != table)
        m_showTable->setChecked(table);
}

bool TChartPanel::tableShown() const
{
    return m_pages->currentWidget() == m_table;
}

void TChartPanel::Render(const ChartContent& content, QPainter& painter, const QSizeF& size)
{
    // A chart of its own at the size asked, so the one on screen keeps its layout.
    QGraphicsScene scene;
    QChart* chart = NewChart(content);
    // The scene takes ownership, so the chart is deleted with it on return.
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(chart->geometry());
    const QRectF target(QPointF(0, 0), size);
    // Source and target are the same rectangle, so nothing is scaled here; a scale set on the
    // painter, as in PrintOn, still applies.
    scene.render(&painter, target, target);
}

kit::ReportPicture TChartPanel::Picture(const QSize& size) const
{
    // Copied into the function, which holds no pointer to the panel: the picture keeps these
    // values after a later SetContent and can be drawn when the panel is gone.
    const ChartContent content = m_content;
    return {QSizeF(size), [content, size](QPainter& p) { Render(content, p, size); }};
}

bool TChartPanel::SaveImage(const QString& path, const QSize& size) const
{
    if (size.isEmpty())
        return false;
    const QRectF target(QPointF(0, 0), size);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(target);
        svg.setTitle(m_content.title);
        QPainter p;
        if (!p.begin(&svg))
            return false;
        Render(p, size);
        // The file is finished by end(), so its size is looked at afterwards; a missing or empty
        // file counts as a failure.
        return p.end() && QFileInfo(path).size() > 0;
    }
    if (suffix == QLatin1String("pdf")) {
        QPdfWriter pdf(path);
        pdf.setResolution(96);
        // At 96 dpi one painter unit is one pixel, while the page is given in points: 1200 x 700
        // pixels make 900 x 525 points.
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(m_content.title);
        QPainter p;
        if (!p.begin(&pdf))
            return false;
        Render(p, size);
        return p.end() && QFileInfo(path).size() > 0;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled before painting.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        Render(p, size);
    }
    // A path without a suffix is written as PNG. For other suffixes Qt picks the format from the
    // path, and save returns false when it has no writer for it.
    return image.save(path, suffix == QLatin1String("png") || suffix.isEmpty() ? "PNG" : nullptr);
}

void TChartPanel::SaveAs()
{
    const QStringList filters {TranslateKey(QStringLiteral("TNS_CHART_FILTER_PNG")),
                               TranslateKey(QStringLiteral("TNS_CHART_FILTER_SVG")),
                               TranslateKey(QStringLiteral("TNS_CHART_FILTER_PDF"))};
    // Counts from 1, in the order of the filters above and of the suffixes below; those two lists
    // must stay in step.
    int filter = 1;
    QString path = kit::DialogService::instance()->getSaveFileName(
        TranslateKey(QStringLiteral("TNS_CHART_SAVE_CAPTION")), QStringLiteral("chart"), filters, &filter,
        QStringLiteral("png"));
    if (path.isEmpty())
        return;
    static const char* const suffixes[] = {"png", "svg", "pdf"};
    // A typed suffix wins over the chosen filter. Without one, filter 2 turns "sales" into
    // "sales.svg"; the clamp keeps the index inside the array.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + QLatin1String(suffixes[std::clamp(filter, 1, 3) - 1]);
    const QSize size = m_view->size().isEmpty() ? QSize(1200, 700) : m_view->size();
    if (!SaveImage(path, size))
        kit::DialogService::instance()->messageBox(
            TranslateFormat(QStringLiteral("TNS_CHART_SAVE_FAILED"), {path}),
            TranslateKey(QStringLiteral("TNS_CHART_SAVE_CAPTION")), kit::MB_OK | kit::MB_ICONERROR);
}

void TChartPanel::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens; PrintOn reads the page from the printer afterwards, so changes
    // made to it there count.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (kit::DialogService::instance()->printDialog(printer))
        PrintOn(printer);
}

bool TChartPanel::PrintOn(QPrinter& printer) const
{
    // Laid out at screen size, then scaled to the page: the texts keep their proportion.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // A 1200 dpi printer gives 12.5, so a page 13200 dots wide is laid out as 1056 units.
    const double scale = printer.resolution() / 96.0;
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // Scaled after begin(), which resets the painter's transformation.
    p.scale(scale, scale);
    Render(p, QSizeF(page.width() / scale, page.height() / scale));
    return p.end();
}
