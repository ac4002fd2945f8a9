/*
 * Totals the timesheet's hours per person and turns them into chart content for a month or a whole
 * year. Refresh is the centre: the mode box, the page bar, a new opening of the timesheet's view
 * and Translate lead to it. It takes the month from ShownMonth and the totals from Read, and hands
 * the result to SetContent. The mode box has empty texts until Translate is called. The timesheet
 * is held by reference, so it must live as long as the chart uses it.
 */
#include "jobs/HoursChart.h"

#include "jobs/TimesheetTab.h"
#include "shared/InterfaceLocale.h"
#include "shared/Translation.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>
#include <kit/ui/Application.h>
#include <kit/ui/TabSheet.h>

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTabBar>

THoursChart::THoursChart(TTimesheetTab& timesheet, kit::Connection* connection)
    : TChartPanel(QStringLiteral("HoursChart"), timesheet.gridPanel())
    , m_timesheet(timesheet)
    , m_connection(connection)
{
    // Room for the bars and the legend under the timesheet's record panel.
    setMinimumHeight(300);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("cbChartHoursMode"));
    m_mode->addItem(QString());
    m_mode->addItem(QString());
    strip()->insertWidget(0, m_mode);
    // Connected after the items are added, because the first addItem moves the index from -1 to 0
    // and would start a read from within the constructor.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });

    // Beside the grid in its own panel: the panel, the grid and their stored
    // layout stay as they are.
    QWidget* panel = parentWidget();
    m_grid = timesheet.grid();
    auto* column = panel ? qobject_cast<QBoxLayout*>(panel->layout()) : nullptr;
    hide();
    // Without a box layout or a grid there is no page bar, so m_pages stays null and ShowPage and
    // Translate test for it.
    if (!column || !m_grid)
        return;
    m_pages = new QTabBar(panel);
    m_pages->setObjectName(QStringLiteral("tabsTabelPages"));
    AddPageBar(column, column->indexOf(m_grid), m_pages, m_grid, this, [this] { Refresh(); });
    // The view is read again for another month, a post or on showing.
    connect(m_timesheet.view(), &kit::DataSet::opened, this, [this] {
        // A hidden chart is spared the query.
        if (isVisible())
            Refresh();
    });
}

void THoursChart::Translate()
{
    TChartPanel::Translate();
    m_mode->setItemText(0, TranslateKey(QStringLiteral("TNS_CHART_HOURS_MONTH")));
    m_mode->setItemText(1, TranslateKey(QStringLiteral("TNS_CHART_HOURS_YEAR")));
    if (m_pages) {
        m_pages->setTabText(0, TranslateKey(QStringLiteral("TNS_CHART_PAGE_TABLE")));
        m_pages->setTabText(1, TranslateKey(QStringLiteral("TNS_CHART_PAGE")));
    }
    if (isVisible())
        Refresh();
}

bool THoursChart::yearView() const
{
    return m_mode->currentIndex() == 1;
}

void THoursChart::setYearView(bool year)
{
    m_mode->setCurrentIndex(year ? 1 : 0);
}

void THoursChart::ShowPage(int page)
{
    if (m_pages)
        m_pages->setCurrentIndex(page);
}

QDate THoursChart::ShownMonth() const
{
    const kit::DataSet* view = m_timesheet.view();
    const int month = view->param(QStringLiteral("mon")).toInt();
    const int year = view->param(QStringLiteral("year")).toInt();
    const QDate d(year, month, 1);
    // Missing parameters read as 0, and month 0 makes no valid date, so the current month stands
    // in.
    return d.isValid() ? d : QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
}

QList<PersonHours> THoursChart::Read(kit::Connection& connection, const QDate& month, bool year)
{
    const QDate first = year ? QDate(month.year(), 1, 1) : QDate(month.year(), month.month(), 1);
    // The end is exclusive: March 2024 runs from 2024-03-01 up to 2024-04-01, so a time of day on
    // the 31st still counts. addMonths carries December into January of the next year.
    const QDate next = year ? first.addYears(1) : first.addMonths(1);
    const kit::Connection::Rows rows = connection.select(
        QStringLiteral("select t.IPerson, p.FIO, cast(strftime('%m', t.NDate) as integer), sum(t.Hours) "
                       "from Tabel t left join Persons p on p.ID_Person = t.IPerson "
                       "where t.NDate >= :first and t.NDate < :next and t.Hours is not null "
                       "group by t.IPerson, p.FIO, cast(strftime('%m', t.NDate) as integer);"),
        {{QStringLiteral("first"), first}, {QStringLiteral("next"), next}});
    QList<PersonHours> people;
    // Maps a person's ID to a place in people, which holds only until the sort below.
    QHash<qint64, int> at;
    for (const QVariantList& r : rows.rows) {
        const qint64 person = r.value(0).toLongLong();
        if (!at.contains(person)) {
            at.insert(person, int(people.size()));
            PersonHours h;
            h.person = person;
            h.name = r.value(1).toString();
            h.hours = QList<double>(year ? 12 : 1, 0.0);
            people << h;
        }
        const int m = r.value(2).toInt();
        PersonHours& h = people[at.value(person)];
        // In the year, month 3 adds to slot 2; for a single month everything goes to slot 0. The
        // clamp keeps a month that reads as 0 within the list.
        h.hours[year ? std::clamp(m, 1, 12) - 1 : 0] += r.value(3).toDouble();
    }
    std::sort(people.begin(), people.end(), [](const PersonHours& a, const PersonHours& b) {
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return people;
}

void THoursChart::Refresh()
{
    const bool year = yearView();
    const QDate month = ShownMonth();
    QList<PersonHours> people;
    // A failed read leaves the chart's content as it was.
    if (!kit::runGuarded([&] { people = Read(*m_connection, month, year); }))
        return;
    const QLocale locale = InterfaceLocale();
    ChartContent c;
    c.valueTitle = TranslateKey(QStringLiteral("TNS_CHART_HOURS"));
    if (year) {
        c.title = TranslateKey(QStringLiteral("TNS_CHART_HOURS_YEAR")) + QStringLiteral(", ") +
            QString::number(month.year());
        c.categoryTitle = TranslateKey(QStringLiteral("TNS_CHART_MONTH"));
        for (int m = 1; m <= 12; ++m)
            c.categories << locale.standaloneMonthName(m, QLocale::ShortFormat);
        // One series per person, whose twelve values match the twelve categories by position.
        for (const PersonHours& h : people)
            c.bars << ChartSeries {h.name, h.hours};
        c.stacked = true;
    } else {
        c.title = TranslateKey(QStringLiteral("TNS_CHART_HOURS_MONTH")) + QStringLiteral(", ") +
            locale.standaloneMonthName(month.month(), QLocale::LongFormat) + QLatin1Char(' ') +
            QString::number(month.year());
        c.categoryTitle = TranslateKey(QStringLiteral("TNS_CHART_PERSON"));
        ChartSeries hours {TranslateKey(QStringLiteral("TNS_CHART_HOURS")), {}};
        // Names and values are appended together, so the same index means the same person.
        for (const PersonHours& h : people) {
            c.categories << h.name;
            hours.values << h.hours.value(0);
        }
        c.bars << hours;
    }
    SetContent(c);
}
