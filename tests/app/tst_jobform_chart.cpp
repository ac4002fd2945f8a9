// The job window's charts: the summary's money by month for an object, its
// folder and all objects, checked against sums grouped here from the
// tables; the chart in the window following the tree, the show-all box, the
// currency and the data; saving and printing; the timesheet's hours.

#include "tst_jobform_fixture.h"

#include "jobs/ChartPanel.h"
#include "jobs/HoursChart.h"
#include "jobs/MoneyChart.h"
#include "jobs/MoneyChartData.h"
#include "jobs/SummaryTab.h"
#include "reports/PivotRpt.h"
#include "shared/InterfaceLocale.h"

#include <kit/grid/DbDateEdit.h>
#include <kit/report/ReportPreview.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QTabBar>
#include <QTableWidget>
#include <QToolTip>

#include <cmath>

namespace {

constexpr int kMonths = 14;
constexpr int kEmptyMonth = 5; // nothing at all is dated in it
const QDate kFirstMonth(2025, 1, 1);

QDate day(int month, int d)
{
    return kFirstMonth.addMonths(month).addDays(d - 1);
}

// (kind, "yyyy-MM", currency) -> cents, from the tables themselves.
using Sums = QMap<std::tuple<int, QString, int>, qint64>;

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestJobFormChart : public QObject {
    Q_OBJECT
    JobFormFixture f;

    // Objects: a folder (2) with two houses (3, 4) and a garage (5) beside
    // it. Over fourteen months in two currencies each object has works,
    // consumption of a supply and income; one month has nothing; a row
    // switched off and an income without a date count nowhere.
    void seed()
    {
        f.conn->exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values "
                     "(1, 0, 0, 1, 'Объекты', ''), (2, 1, 0, 0, 'Стройка', 'Стройка'), "
                     "(3, 2, 1, 0, 'Дом', 'Стройка/Дом'), (4, 2, 1, 0, 'Баня', 'Стройка/Баня'), "
                     "(5, 1, 1, 0, 'Гараж', 'Гараж');");
        f.conn->exec("insert into Materials (ID_Material, Name_Material) values (1, 'Цемент');");
        int key = 0;
        for (int m = 0; m < kMonths; ++m) {
            if (m == kEmptyMonth)
                continue;
            for (int object : {3, 4, 5})
                for (int c : {1, 2}) {
                    if (c == 2 && m < 2)
                        continue;
                    ++key;
                    const QVariantMap p {{"k", key},
                                         {"o", object},
                                         {"c", c},
                                         {"w", 100.0 * (m + 1) + 10 * object + c + 0.25},
                                         {"r", 20.0 * (m + 1) + object + c * 0.5},
                                         {"i", 300.0 * (m + 1) + 3 * object + c + 0.1},
                                         {"begin", day(m - 1, 20)},
                                         {"end", day(m, 5 + object)}};
                    // Every third work has no end yet: it counts where it starts.
                    if (m % 3 == 0)
                        f.conn->exec("insert into Works (ID_Work, IObject, Name_Work, BeginDate, Summa, "
                                     "ICurrency) values (:k, :o, 'Кладка', :end, :w, :c);",
                                     p);
                    else
                        f.conn->exec("insert into Works (ID_Work, IObject, Name_Work, BeginDate, EndDate, "
                                     "Summa, ICurrency) values (:k, :o, 'Кладка', :begin, :end, :w, :c);",
                                     p);
                    // Every other supply is paid but not marked received.
                    if (m % 2 == 0)
                        f.conn->exec("insert into Supply (ID_Supply, IMaterial, AskDate, SetDate, Summa, "
                                     "ICurrency) values (:k, 1, :begin, :end, 1000, :c);",
                                     p);
                    else
                        f.conn->exec("insert into Supply (ID_Supply, IMaterial, AskDate, BuyDate, Summa, "
                                     "ICurrency) values (:k, 1, :begin, :end, 1000, :c);",
                                     p);
                    f.conn->exec("insert into RasMat (IObject, ISupply, Amount, Summa, ICurrency) values "
                                 "(:o, :k, 1, :r, :c);",
                                 p);
                    f.conn->exec(
                        "insert into Incom (IObject, Name_Incom, Value_Incom, ICurrency, Date_Incom) "
                        "values (:o, 'Оплата', :i, :c, :end);",
                        p);
                }
        }
        f.conn->exec("insert into Works (IObject, Name_Work, BeginDate, Summa, ICurrency, Active) values "
                     "(3, 'Отменена', :d, 777, 1, 0);",
                     {{"d", day(kEmptyMonth, 10)}});
        f.conn->exec("insert into Incom (IObject, Name_Incom, Value_Incom, ICurrency) values "
                     "(3, 'Без даты', 555, 1);");
    }

    // The sums by kind, month and currency of the objects listed (all when empty).
    Sums expected(const QList<int>& objects)
    {
        QString in;
        for (int o : objects)
            in += (in.isEmpty() ? "" : ", ") + QString::number(o);
        const QString where = objects.isEmpty() ? QString() : QStringLiteral(" and IObject in (%1)").arg(in);
        const kit::Connection::Rows rows = f.conn->select(
            "select kind, strftime('%Y-%m', d) as month, ICurrency, sum(a) from ("
            " select 0 as kind, coalesce(EndDate, BeginDate) as d, ICurrency, Summa as a, IObject"
            "  from Works where Active"
            " union all select 1, coalesce(s.SetDate, s.BuyDate, s.AskDate), r.ICurrency, r.Summa, r.IObject"
            "  from RasMat r join Supply s on s.ID_Supply = r.ISupply where r.Active"
            " union all select 2, Date_Incom, ICurrency, Value_Incom, IObject from Incom where Active) t"
            " where d is not null" +
            where + " group by kind, strftime('%Y-%m', d), ICurrency;");
        Sums sums;
        for (const QVariantList& r : rows.rows)
            sums[{r.value(0).toInt(), r.value(1).toString(), r.value(2).toInt()}] =
                std::llround(r.value(3).toDouble() * 100);
        return sums;
    }

    static qint64 cents(double v) { return std::llround(v * 100); }

    // The chart's months equal the grouped sums, with every month between the
    // first and the last, and the balance is the running sum.
    static void compare(const TMoneyChartData& data, const Sums& sums)
    {
        QList<int> currencies;
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            if (!currencies.contains(std::get<2>(it.key())))
                currencies << std::get<2>(it.key());
        std::sort(currencies.begin(), currencies.end());
        QCOMPARE(data.currencies(), currencies);
        for (int c : currencies) {
            QString first, last;
            for (auto it = sums.cbegin(); it != sums.cend(); ++it)
                if (std::get<2>(it.key()) == c) {
                    const QString m = std::get<1>(it.key());
                    if (first.isEmpty() || m < first)
                        first = m;
                    if (m > last)
                        last = m;
                }
            const QList<MoneyMonth> months = data.months(c);
            QVERIFY(!months.isEmpty());
            QCOMPARE(months.first().month.toString("yyyy-MM"), first);
            QCOMPARE(months.last().month.toString("yyyy-MM"), last);
            qint64 balance = 0;
            for (int i = 0; i < months.size(); ++i) {
                const MoneyMonth& m = months[i];
                if (i > 0)
                    QCOMPARE(months[i - 1].month.addMonths(1), m.month);
                const QString key = m.month.toString("yyyy-MM");
                QCOMPARE(cents(m.works), sums.value({0, key, c}));
                QCOMPARE(cents(m.materials), sums.value({1, key, c}));
                QCOMPARE(cents(m.income), sums.value({2, key, c}));
                balance += sums.value({2, key, c}) - sums.value({0, key, c}) - sums.value({1, key, c});
                QCOMPARE(cents(m.balance), balance);
            }
        }
    }

    TSummaryTab* summaryOf(TJobForm* form) { return form->findChild<TSummaryTab*>("SummaryTab"); }

    TMoneyChart* showChart()
    {
        TJobForm* form = f.open(QSize(1280, 800));
        f.show(the<kit::TabSheet>(form, "TabSheet1"));
        the<QTabBar>(form, "tabsSummaryPages")->setCurrentIndex(1);
        f.idle();
        return the<TMoneyChart>(form, "MoneyChart");
    }

    static QStringList categories(TMoneyChart* chart)
    {
        const auto axes = chart->chartView()->chart()->axes(Qt::Horizontal);
        for (QAbstractAxis* a : axes)
            if (auto* c = qobject_cast<QBarCategoryAxis*>(a))
                return c->categories();
        return {};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(false); }
    void cleanup() { f.cleanup(); }

    // An object, its folder, all objects, and a folder with nothing below.
    void sumsFollowTheTree_data()
    {
        QTest::addColumn<int>("object");
        QTest::addColumn<QList<int>>("objects");
        QTest::newRow("object") << 3 << QList<int> {3};
        QTest::newRow("its folder") << 2 << QList<int> {2, 3, 4};
        QTest::newRow("all objects") << 0 << QList<int> {};
    }
    void sumsFollowTheTree()
    {
        QFETCH(int, object);
        QFETCH(QList<int>, objects);
        seed();
        TMoneyChartData data;
        data.ReadObject(*f.conn, object);
        compare(data, expected(objects));
        // The first currency spans the fourteen months, the empty one among them.
        const QList<MoneyMonth> months = data.months(1);
        QCOMPARE(months.size(), kMonths);
        const MoneyMonth& empty = months[kEmptyMonth];
        QCOMPARE(empty.month, kFirstMonth.addMonths(kEmptyMonth));
        QCOMPARE(empty.works + empty.materials + empty.income, 0.0);
        QCOMPARE(empty.balance, months[kEmptyMonth - 1].balance);
    }

    void objectWithoutRowsHasNoMonths()
    {
        seed();
        f.conn->exec("insert into ObjectTree (ID, OwnerID, Title, Path) values (6, 1, 'Пусто', 'Пусто');");
        TMoneyChartData data;
        data.ReadObject(*f.conn, 6);
        QVERIFY(data.isEmpty());
        QVERIFY(data.currencies().isEmpty());
        QVERIFY(data.months(1).isEmpty());
    }

    // The chart in the window draws the data of the tree's object, of all
    // objects with the box ticked, and of the currency chosen.
    void windowChartFollowsTreeBoxAndCurrency()
    {
        seed();
        TMoneyChart* chart = showChart();
        f.select(3);
        f.idle();
        TMoneyChartData own;
        own.ReadObject(*f.conn, 3);
        QCOMPARE(chart->data().months(1).size(), own.months(1).size());
        compare(chart->data(), expected({3}));
        QCOMPARE(chart->findChild<QComboBox*>("cbChartCurrency")->count(), 2);
        // The default currency first; then the one with the fourteen months.
        QCOMPARE(chart->currency(), DefaultCurrencyId);
        QCOMPARE(categories(chart).size(), kMonths - 2);
        chart->setCurrency(1);
        f.idle();

        // Bars and the line as drawn: a category per month, month names in the interface language.
        const ChartContent& content = chart->content();
        QCOMPARE(categories(chart).size(), kMonths);
        QString january = InterfaceLocale().standaloneMonthName(1, QLocale::ShortFormat) + "\n2025";
        QCOMPARE(content.categories[0], january);
        QCOMPARE(categories(chart)[0], january.replace('\n', "<br>"));
        QCOMPARE(content.bars.size(), 3);
        QCOMPARE(content.line.values.size(), kMonths);
        QCOMPARE(content.bars[2].values[kEmptyMonth], 0.0);
        // The series differ in lightness, not in hue alone.
        QList<int> lightness;
        for (QAbstractSeries* series : chart->chartView()->chart()->series())
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
                for (QBarSet* set : bars->barSets())
                    lightness << set->color().lightness();
        QCOMPARE(lightness.size(), 3);
        std::sort(lightness.begin(), lightness.end());
        QVERIFY2(lightness[1] - lightness[0] >= 40 && lightness[2] - lightness[1] >= 40,
                 qPrintable(QString::number(lightness[0]) + " " + QString::number(lightness[1]) + " " +
                            QString::number(lightness[2])));
        // Each bar and point is read out: month, series and value.
        const QStringList texts = chart->ValueTexts();
        QCOMPARE(texts.size(), 4 * kMonths);
        QCOMPARE(chart->chartView()->accessibleDescription().split('\n'), texts);
        QVERIFY(texts[0].startsWith(QString(content.categories[0]).replace('\n', ' ') + ", " +
                                    content.bars[0].name + ": "));

        // A bar's value on hover.
        for (QAbstractSeries* series : chart->chartView()->chart()->series())
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
                QBarSet* income = bars->barSets().at(2);
                Q_EMIT income->hovered(true, 1);
                QCOMPARE(QToolTip::text(), texts[2 * kMonths + 1]);
                Q_EMIT income->hovered(false, 1);
            }

        chart->findChild<QCheckBox*>("cbChartShowAll")->setChecked(true);
        f.idle();
        compare(chart->data(), expected({}));

        QCOMPARE(chart->currency(), 1);
        QCOMPARE(categories(chart).size(), kMonths);
        chart->setCurrency(2);
        f.idle();
        QCOMPARE(chart->currency(), 2);
        QCOMPARE(categories(chart).size(), kMonths - 2);
        QCOMPARE(chart->content().title.contains(TranslateKey("TNS_CHART_ALL_OBJECTS")), true);

        // The table shows the same values.
        chart->ShowTable(true);
        QVERIFY(chart->tableShown());
        QTableWidget* table = chart->table();
        QCOMPARE(table->rowCount(), kMonths - 2);
        QCOMPARE(table->columnCount(), 5);
        QCOMPARE(table->item(0, 0)->text(), QString(chart->content().categories[0]).replace('\n', ' '));
    }

    // Rows posted or deleted elsewhere show when the summary is shown again.
    void chartReadsAgainOnActivation()
    {
        seed();
        TMoneyChart* chart = showChart();
        f.select(5);
        const double before = chart->data().months(1).last().income;
        f.show(the<kit::TabSheet>(f.form, "TabSheetIncom"));
        f.conn->exec("insert into Incom (IObject, Name_Incom, Value_Incom, ICurrency, Date_Incom) values "
                     "(5, 'Ещё', 1234.5, 1, :d);",
                     {{"d", day(kMonths - 1, 28)}});
        f.show(the<kit::TabSheet>(f.form, "TabSheet1"));
        QCOMPARE(cents(chart->data().months(1).last().income), cents(before + 1234.5));
        f.show(the<kit::TabSheet>(f.form, "TabSheetWork"));
        f.conn->exec("delete from Incom where IObject = 5;");
        f.show(the<kit::TabSheet>(f.form, "TabSheet1"));
        QCOMPARE(chart->data().months(1).last().income, 0.0);
        compare(chart->data(), expected({5}));
        // The grid is back on its page.
        summaryOf(f.form)->ShowPage(0);
        f.idle();
        QVERIFY(the<QWidget>(f.form, "gridPasport")->isVisible());
        QVERIFY(!chart->isVisible());
    }

    void savedFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png") << "png" << QSize(1000, 600);
        QTest::newRow("pdf") << "pdf" << QSize(960, 540);
        QTest::newRow("svg") << "svg" << QSize(800, 500);
    }
    void savedFiles()
    {
        QFETCH(QString, suffix);
        QFETCH(QSize, size);
        seed();
        TMoneyChart* chart = showChart();
        f.select(2);
        const QString path = f.dir.filePath("chart." + suffix);
        QVERIFY(chart->SaveImage(path, size));
        QVERIFY(QFileInfo(path).size() > 1000);
        const QStringList legend {TranslateKey("TNS_CHART_WORKS"), TranslateKey("TNS_CHART_MATERIALS"),
                                  TranslateKey("TNS_CHART_INCOME"), TranslateKey("TNS_CHART_BALANCE")};
        if (suffix == "png") {
            const QImage image(path);
            QCOMPARE(image.size(), size);
            // Drawn, not blank: the bars' colours take a good part of it.
            int coloured = 0;
            for (int y = 0; y < size.height(); y += 4)
                for (int x = 0; x < size.width(); x += 4)
                    if (image.pixelColor(x, y).saturation() > 60)
                        ++coloured;
            QVERIFY2(coloured > size.width() * size.height() / 16 / 200,
                     qPrintable(QString::number(coloured)));
        } else if (suffix == "pdf") {
            const QString info = run("pdfinfo", {path});
            const QString pts =
                QStringLiteral("%1 x %2 pts").arg(size.width() * 72 / 96).arg(size.height() * 72 / 96);
            QVERIFY2(info.contains(pts), qPrintable(info));
            const QString text = run("pdftotext", {path, "-"});
            for (const QString& l : legend)
                QVERIFY2(text.contains(l), qPrintable(l + " not in: " + text));
            // Each month's name and year, as the axis writes them on two lines.
            for (const QString& m : chart->content().categories)
                for (const QString& part : m.split('\n'))
                    QVERIFY2(text.contains(part), qPrintable(part + " not in: " + text));
            QVERIFY(text.contains(InterfaceLocale().standaloneMonthName(1, QLocale::ShortFormat)));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString svg = QString::fromUtf8(file.readAll());
            QVERIFY(
                svg.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(size.width()).arg(size.height())));
            for (const QString& l : legend)
                QVERIFY2(svg.contains(l), qPrintable(l));
        }
    }

    // The menu's save asks for the file through the dialog service; the
    // filter chosen gives the suffix. Printing goes through the print dialog.
    void menuSavesAndPrints()
    {
        seed();
        TMoneyChart* chart = showChart();
        const QString stem = f.dir.filePath("menu");
        f.dialogs->answerFile(stem, 3);
        chart->menu()->findChild<QAction*>("actChartSave")->trigger();
        QVERIFY(QFileInfo(stem + ".pdf").size() > 1000);
        f.dialogs->answerFile(QString());
        chart->menu()->findChild<QAction*>("actChartSave")->trigger();
        QCOMPARE(f.dialogs->messageBoxes().size(), 0);
        // A file that cannot be written is named in one message.
        const QString nowhere = f.dir.filePath("no/such/folder/chart.png");
        f.dialogs->answerFile(nowhere, 1).answerMessageBox(kit::IDOK);
        chart->menu()->findChild<QAction*>("actChartSave")->trigger();
        QCOMPARE(f.dialogs->messageBoxes().size(), 1);
        QVERIFY(f.dialogs->messageBoxes()[0].text.contains(nowhere));

        f.dialogs->answerPrint(false);
        chart->Print();
        QCOMPARE(f.dialogs->pendingAnswers(), 0);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString printed = f.dir.filePath("printed.pdf");
        printer.setOutputFileName(printed);
        QVERIFY(chart->PrintOn(printer));
        const QString text = run("pdftotext", {printed, "-"});
        QVERIFY2(text.contains(TranslateKey("TNS_CHART_BALANCE")), qPrintable(text));
    }

    // The summary report of one object ends with its chart, a page per
    // currency, when the preview's option asks for it; never for all objects.
    void reportEndsWithTheChart()
    {
        seed();
        TJobForm* form = f.open(QSize(1280, 800));
        f.select(3);
        TPivotReport report;
        const int plain = int(report.layout().size());
        QVERIFY(plain >= 1);
        auto pictures = [](const QList<kit::ReportPage>& pages) {
            int n = 0;
            for (const kit::ReportPage& page : pages)
                for (const kit::PlacedItem& item : page.items)
                    if (item.kind == kit::PlacedItem::Kind::Picture)
                        ++n;
            return n;
        };
        QCOMPARE(pictures(report.pages()), 0);

        kit::ReportPreview* preview = report.Preview(form);
        QVERIFY(preview);
        auto* option = the<QCheckBox>(preview, "cbChartOnLastPage");
        QVERIFY(!option->isChecked());
        option->setChecked(true);
        QCOMPARE(report.pageCount(), plain + 2);
        QCOMPARE(preview->pageCount(), plain + 2);
        QCOMPARE(pictures(report.pages()), 2);
        // Each chart page holds its chart alone, within the margins.
        const kit::ReportPage& last = report.pages().last();
        QCOMPARE(last.items.size(), 1);
        QVERIFY(QRectF(QPointF(0, 0), last.paperSize).contains(last.items[0].rect));

        const QString path = f.dir.filePath("report.pdf");
        report.writePdf(path);
        const QString text = run("pdftotext", {"-f", QString::number(plain + 1), path, "-"});
        for (const char* key : {"TNS_CHART_WORKS", "TNS_CHART_INCOME", "TNS_CHART_BALANCE"})
            QVERIFY2(text.contains(TranslateKey(key)), qPrintable(text));
        QVERIFY(text.contains("Стройка/Дом"));

        // All objects: no chart page.
        f.select(1);
        report.prepare();
        QCOMPARE(pictures(report.pages()), 0);
        option->setChecked(false);
        delete preview;
    }

    // The timesheet's chart: each person's hours of the month, and the year by month.
    void hoursPerPerson()
    {
        f.conn->exec(
            "insert into Persons (ID_Person, FIO) values (1, 'Петров'), (2, 'Иванов'), (3, 'Сидоров');");
        const QDate month(2026, 3, 1);
        int n = 0;
        for (int person : {1, 2, 3})
            for (int d = 1; d <= 20; d += person) {
                const QDate at = month.addMonths(d % 3 - 1).addDays(d);
                f.conn->exec("insert into Tabel (IPerson, NDate, Hours) values (:p, :d, :h);",
                             {{"p", person}, {"d", at}, {"h", 4 + (++n % 5) * 0.5}});
            }
        for (bool year : {false, true}) {
            const QDate first = year ? QDate(2026, 1, 1) : month;
            const QDate next = year ? first.addYears(1) : first.addMonths(1);
            const QList<PersonHours> people = THoursChart::Read(*f.conn, month, year);
            QCOMPARE(people.size(), 3);
            QCOMPARE(people[0].name, QString("Иванов"));
            for (const PersonHours& h : people)
                for (int m = 0; m < h.hours.size(); ++m) {
                    const QDate from = year ? first.addMonths(m) : first;
                    const QDate to = year ? from.addMonths(1) : next;
                    const double want =
                        f.scalar("select coalesce(sum(Hours), 0) from Tabel where IPerson = :p "
                                 "and NDate >= :a and NDate < :b",
                                 {{"p", h.person}, {"a", from}, {"b", to}})
                            .toDouble();
                    QCOMPARE(h.hours[m], want);
                }
        }
        // In the window: the month the timesheet shows, a bar per person.
        TJobForm* form = f.open(QSize(1280, 800));
        the<kit::DbDateEdit>(form, "editTabelDate")->setDate(month.addDays(9));
        f.show(the<kit::TabSheet>(form, "TabSheetTabel"));
        auto* hours = the<THoursChart>(form, "HoursChart");
        hours->ShowPage(1);
        f.idle();
        QCOMPARE(hours->content().categories, (QStringList {"Иванов", "Петров", "Сидоров"}));
        hours->setYearView(true);
        f.idle();
        QCOMPARE(hours->content().categories.size(), 12);
        QCOMPARE(hours->content().bars.size(), 3);
        QVERIFY(hours->content().stacked);
    }
};

QTEST_MAIN(TestJobFormChart)
#include "tst_jobform_chart.moc"
