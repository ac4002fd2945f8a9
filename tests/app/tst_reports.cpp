// The four printed reports over a real database: what their laid-out pages
// hold, and what a PDF reader finds in their files.

#include "support/PdfWords.h"
#include "support/TestProgram.h"

#include "access/ZundADOQuery.h"
#include "framework/Currencies.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/DbError.h"
#include "kit/data/Money.h"
#include "kit/report/ReportFont.h"
#include "kit/report/ReportPreview.h"
#include "kit/ui/ScriptedDialogs.h"
#include "reports/JobRpt.h"
#include "reports/MaterialRpt.h"
#include "reports/PivotRpt.h"
#include "reports/ReportHelpers.h"
#include "reports/TabelRpt.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gathers the text of each item called name, page by page in layout order. Blank items keep their
// place in the list, as the empty SummaEuro of a dollar row shows, so lists of two fields from the
// same rows can be read by one index.
QStringList texts(const QList<kit::ReportPage>& pages, const QString& name)
{
    QStringList out;
    for (const kit::ReportPage& p : pages)
        out << p.texts(name);
    return out;
}

// The single text of a label (fails the lookup with a marker when absent or repeated).
QString text1(const QList<kit::ReportPage>& pages, const QString& name)
{
    // A missing or repeated label gives a marker such as "<labRest x0>" or "<labRest x2>", so the
    // failed QCOMPARE names the label and tells how often it was found.
    const QStringList t = texts(pages, name);
    return t.size() == 1 ? t.first() : QStringLiteral("<%1 x%2>").arg(name).arg(t.size());
}

// Counts over all pages together, so a head band that printed again on page two would count as 2
// and fail a check for 1.
int bands(const QList<kit::ReportPage>& pages, const QString& band)
{
    int n = 0;
    for (const kit::ReportPage& p : pages)
        n += p.bandCount(band);
    return n;
}

// For keys written as plain literals. Data-driven tests hold their keys as QString and call
// TranslateKey themselves.
QString lang(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// The number is the "report" column of the data-driven tests: 0 summary, 1 materials, 2 works, and
// any other value the timesheet.
std::unique_ptr<kit::Report> makeReport(int which)
{
    switch (which) {
    case 0:
        return std::make_unique<TPivotReport>();
    case 1:
        return std::make_unique<TMaterialReport>();
    case 2:
        return std::make_unique<TJobReport>();
    default:
        return std::make_unique<TTabelReport>();
    }
}

// Reads the file back with an outside tool, so the check covers what was written and not just what
// was laid out. The last "-" sends the text to standard output and -layout keeps words of one line
// together. If the tool is absent the result is empty, so the tests look for it first and skip.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test opens a database of its own, writes rows or takes the demo ones, may name a current
// object, and then lays a report out. Checks read the placed bands and items, and several tests
// also read the saved PDF. Cleanup undoes the provider and the database, so the tests do not
// depend on each other's order.
class TestReports : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the database is closed before its
    // directory is removed. Null between tests.
    std::unique_ptr<TestProgram> m_program;

    // A database (demo or empty) with the summary view made by the upgrade.
    void openDatabase(bool demo)
    {
        // Counts over the whole run: the files are r1.db, r2.db and so on, one per call. A
        // data-driven test thus gets a new database for each of its rows, with nothing left from
        // the row before.
        static int n = 0;
        m_program =
            std::make_unique<TestProgram>(TestProgram::Options {.demo = demo,
                                                                .dir = m_dir.path(),
                                                                .fileName = QStringLiteral("r%1.db").arg(++n),
                                                                .locate = false,
                                                                .upgrade = true});
        QVERIFY(m_program->isValid());
    }

    // Parameter keys are given without the colon: "id" binds to :id.
    void exec(const QString& sql, const QVariantMap& params = {}) { m_program->exec(sql, params); }

    // An object with a path and one active work of its own.
    void addObjectWithWork(int id, const QString& path, double summa, int currency = 2)
    {
        // The title is the last part of the path, "Kitchen" for "Flat 1/Kitchen". A title that
        // itself holds a slash can't be made this way, which is why objectLimit writes its own
        // rows. The owner is 0 whatever the path says.
        exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values (:id, 0, 1, 0, :t, :p)",
             {{"id", id}, {"t", path.section('/', -1)}, {"p", path}});
        // One unit at the price of the sum, so price, quantity and sum agree. The default currency
        // 2 is the one printed in the Doll column.
        exec("insert into Works (IObject, Name_Work, UnitWhat, Units, UnitPrice, Summa, ICurrency, Active, "
             "Commited)"
             " values (:o, :n, 'm2', 1, :s, :s, :c, 1, 1)",
             {{"o", id}, {"n", "Work of " + path}, {"s", summa}, {"c", currency}});
    }
    void addMaterial(int objectId, double summa, int currency = 2)
    {
        // Must come directly before the RasMat insert, which takes this row's id from
        // last_insert_rowid(); another insert in between would link the wrong supply. The supply's
        // own sum of 1 is not part of the report's totals: with addMaterial(1, 50.0) the materials
        // total is 50.00.
        exec("insert into Supply (IMaterial, Amount, Unit, UnitPrice, Summa, ICurrency, Active, Commited)"
             " values (null, 1, 'kg', 1, 1, 2, 1, 1)");
        exec("insert into RasMat (IObject, ISupply, Amount, UnitPrice, Summa, ICurrency, Active, Commited)"
             " values (:o, last_insert_rowid(), 1, :s, :s, :c, 1, 1)",
             {{"o", objectId}, {"s", summa}, {"c", currency}});
    }
    void addPay(double value, int currency = 2)
    {
        // No person, and a date with a time of day. The pay belongs to no object, so a summary
        // limited to one object leaves it out.
        exec("insert into Pays (Name_Pay, Value_Pay, ICurrency, IPerson, Date_Pay, Active, Commited)"
             " values ('Pay', :v, :c, null, '01.02.2024 10:00:00', 1, 1)",
             {{"v", value}, {"c", currency}});
    }

private Q_SLOTS:
    // Runs once before all tests. The expected captions come from the same translation the reports
    // use, so the language has to be open before the first comparison.
    void initTestCase() { QVERIFY(openTestLanguage()); }
    // Qt Test calls this after each test function and each data row, also after a failed one.
    void cleanup()
    {
        // The provider is global. Left set, it would limit the next test's reports to an object of
        // a database that is gone. Tests that set no provider rely on this reset to get the
        // all-objects form.
        SetCurrentObjectProvider(nullptr);
        m_program.reset();
    }

    // --- the summary report -------------------------------------------------------

    void pivotPrintsEverySectionOfTheDemoFirm()
    {
        openDatabase(true);
        TPivotReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        QCOMPARE(pages.size(), 1);
        // Keeps each band name at its first appearance, so the eleven work rows count as one entry
        // and the comparison is about the order of the sections.
        QStringList order;
        for (const kit::PlacedBand& b : pages[0].bands)
            if (!order.contains(b.name))
                order << b.name;
        QCOMPARE(order,
                 (QStringList {"QRHeading", "QRBand1", "QRSubDetail1", "QRBand2", "QRSubDetail2", "QRBand3",
                               "QRBand4", "QRSubDetail3", "QRBand5", "QRPageFooter"}));
        QCOMPARE(bands(pages, "QRSubDetail1"), 11); // the active works
        QCOMPARE(bands(pages, "QRSubDetail2"), 9);  // the active consumption rows
        QCOMPARE(bands(pages, "QRSubDetail3"), 9);  // the active pays
        QVERIFY(texts(pages, "Name").contains("Укладка плитки в ванной"));
        QVERIFY(!texts(pages, "Name").contains("Установка сантехники")); // switched off
        QVERIFY(texts(pages, "Name").contains("Плитка настенная ,Белая 20x30"));
        QVERIFY(texts(pages, "Name_Pay").contains("Расчёт за плитку"));
        QVERIFY(texts(pages, "FIO").contains("Сидоров Алексей Павлович"));

        // Totals: works, materials, their sum, and the rest after the pays.
        const QStringList expected[] = {
            {"labSum1Doll", "1960.00"},
            {"labSum1Euro", "675.00"},
            {"labSum1UE", "720.00"},
            {"labSum2Doll", "1001.00"},
            {"labSum2Euro", "440.00"},
            {"labSum2UE", "192.00"},
            {"labSum3Doll", "2961.00"},
            {"labSum3Euro", "1115.00"},
            {"labSum3UE", "912.00"},
            {"labSum4Doll", "2061.00"},
            {"labSum4Euro", "590.00"},
            {"labSum4UE", "812.00"},
            // Rubles have their column too: the wiring's 37500 less its 20000 pay.
            {"labSum1Rub", "37500.00"},
            {"labSum3Rub", "37500.00"},
            {"labSum4Rub", "17500.00"},
        };
        // The figures depend on each other. In dollars 1960.00 of works and 1001.00 of materials
        // make 2961.00, and 2061.00 is left after 900.00 of pays; in euros 675.00 + 440.00 =
        // 1115.00, less 525.00 leaves 590.00.
        for (const QStringList& e : expected)
            QCOMPARE(text1(pages, e[0]), e[1]);

        // Amounts with two decimals, no thousands separator, each in its currency's column.
        const int row = texts(pages, "Name").indexOf("Укладка плитки в ванной");
        // Works and materials share these field names and works print first, so the index found in
        // the names fits the other fields too. Here 18.00 units at 25.00 make 450.00.
        QCOMPARE(texts(pages, "SummaDoll").at(row), QString("450.00"));
        QCOMPARE(texts(pages, "SummaEuro").at(row), QString());
        QCOMPARE(texts(pages, "Cost").at(row), QString("25.00"));
        QCOMPARE(texts(pages, "Amount").at(row), QString("18.00"));
        const int rub = texts(pages, "Name").indexOf("Замена проводки");
        QCOMPARE(texts(pages, "Cost").at(rub), QString("1500.00"));
        // Joined, the three texts are empty just when each of them is: a ruble amount must not
        // show up in another currency's column.
        QCOMPARE(texts(pages, "SummaDoll").at(rub) + texts(pages, "SummaEuro").at(rub) +
                     texts(pages, "SummaUE").at(rub),
                 QString());
        QCOMPARE(texts(pages, "SummaRub").at(rub), QString("37500.00"));
        // The pays' dates without the time they were entered at.
        for (const QString& d : texts(pages, "Date_Pay"))
            QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(d).hasMatch(), qPrintable(d));
    }

    // One data row per caption, named after its label, so a failure says which caption is wrong.
    // Some labels share a key because the works and materials heads have their own labels for the
    // same word.
    void pivotCaptionsAndHeads_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        const char* rows[][2] = {
            {"labRest", "TNS_REST"},
            {"labPay", "TNS_PAY"},
            {"labPay_Date", "TNS_DATE"},
            {"labPay_FIO", "TNS_WHOM"},
            {"labWork", "TNS_WORK_NAME"},
            {"labMat", "TNS_MATERIAL_NAME"},
            {"labTotal", "TNS_PIVOT_TOTAL"},
            {"labTotalWork", "TNS_PIVOT_TOTAL_WORK"},
            {"labTotalMat", "TNS_PIVOT_TOTAL_MATERIAL"},
            {"labUnitWhat", "TNS_PIVOTREPORT_UNITWHAT"},
            {"labUnitWhat2", "TNS_PIVOTREPORT_UNITWHAT"},
            {"labUnits", "TNS_PIVOTREPORT_UNITS"},
            {"labUnits2", "TNS_PIVOTREPORT_UNITS"},
            {"labTaxUnit", "TNS_PIVOTREPORT_TAXUNIT"},
            {"labTaxUnit2", "TNS_PRICE"},
            {"labSum", "TNS_SUM"},
            {"labDoll", "TNS_DOLL"},
            {"labEuro", "TNS_EURO"},
            {"labUE", "TNS_UE"},
            {"labRub", "TNS_RUB"},
            {"labObject", "TNS_ALL_OBJECTS"},
            {"labTitle", "TNS_PIVOT_REPORT"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString(r[0]) << QString(r[1]);
    }
    void pivotCaptionsAndHeads()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        // The demo database is needed here: labRub, labDoll, labEuro and labUE exist only when
        // printed rows have money in those currencies, and text1 wants each label exactly once.
        openDatabase(true);
        TPivotReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        QCOMPARE(text1(pages, label), TranslateKey(key));
        QCOMPARE(rep.title(), lang("TNS_PIVOT_REPORT"));
    }

    // A page a firm can file: the title, what the report covers and the day
    // on the first page, "page N of M" on every page.
    void headingAndPageNumbers_data()
    {
        // objectLine tells whether the heading has a labObject. The timesheet does not, so its
        // expected list is empty and not a blank text.
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<bool>("objectLine");
        QTest::newRow("summary") << 0 << "TNS_PIVOT_REPORT" << true;
        QTest::newRow("materials") << 1 << "TNS_MATERIAL_REPORT" << true;
        QTest::newRow("works") << 2 << "TNS_WORK_REPORT" << true;
        QTest::newRow("timesheet") << 3 << "TNS_TABEL" << false;
    }
    void headingAndPageNumbers()
    {
        QFETCH(int, report);
        QFETCH(QString, titleKey);
        QFETCH(bool, objectLine);
        // Checked before the database is filled, so a machine without the tool skips at once.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        openDatabase(false);
        exec(
            "insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values (1, 0, 0, 1, 'Дома', '')");
        exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path)"
             " values (2, 1, 1, 0, 'Кв. 5', 'ул. Садовая, 12/Кв. 5')");
        // Enough lines for three pages of every report.
        m_program->conn().writeTransaction([this] {
            // For the timesheet, which prints nine lines per currency row: the four currencies of
            // a new database and these 30 give 34 * 9 = 306 lines, where 36 fill one page and 45
            // need a second.
            for (int i = 0; i < 30; ++i)
                exec("insert into Currency (Name_Currency) values ('Extra')");
            const int material = m_program->rows().material("Кирпич");
            const int supply = m_program->rows().supply(material, {{"Summa", 1}, {"Active", true}});
            // For the other three reports: 200 works and 200 material rows, all on object 2, so
            // they also print when the report is limited to that object.
            for (int i = 0; i < 200; ++i) {
                m_program->rows().work(2, QStringLiteral("Работа %1").arg(i),
                                       {{"Summa", 10 + i}, {"Active", true}});
                m_program->rows().insert("RasMat",
                                         {{"IObject", 2},
                                          {"ISupply", supply},
                                          {"Amount", 1},
                                          {"Summa", 5 + i},
                                          {"ICurrency", 2},
                                          {"Active", true}});
            }
        });
        // The object has both a path and a title. The heading is expected to show the path;
        // objectLimit below gives no path and expects the title.
        SetCurrentObjectProvider([] {
            return ReportObject {
                .jobFormOpen = true, .path = "ул. Садовая, 12/Кв. 5", .title = "Кв. 5", .id = 2};
        });
        std::unique_ptr<kit::Report> rep = makeReport(report);
        const QString pdf = m_dir.filePath(QStringLiteral("heading%1.pdf").arg(report));
        // Saving lays the report out, and pages() then returns that same layout, so the pages and
        // the file can be compared one to one.
        QVERIFY(rep->saveAsPdf(pdf));
        const QList<kit::ReportPage>& pages = rep->pages();
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));

        // The heading on the first page only, above everything else.
        const QString today = QDate::currentDate().toString("dd.MM.yyyy");
        // Compared as whole lists, so a second title on the page would fail as well as a missing
        // one.
        QCOMPARE(pages[0].texts("labTitle"), QStringList {TranslateKey(titleKey)});
        QCOMPARE(pages[0].texts("labPrinted"), QStringList {TranslateFormat("TNS_REPORT_PRINTED", {today})});
        QCOMPARE(pages[0].texts("labObject"),
                 objectLine ? QStringList {"ул. Садовая, 12/Кв. 5"} : QStringList {});
        QCOMPARE(pages[0].bands.first().name, QString("QRHeading"));
        for (int p = 1; p < pages.size(); ++p)
            QCOMPARE(pages[p].bandCount("QRHeading"), 0);

        // In the file: each page's own number and the count.
        QString error;
        // One list of words per page, which lets the checks below ask about a single page where
        // pdfText has the whole file in one string.
        const QList<QList<PdfWord>> words = pdfWords(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(words.size(), pages.size());
        // The words are joined with single spaces so that a caption of several words, such as the
        // page number line, can be searched as one string.
        for (int p = 0; p < words.size(); ++p) {
            QStringList line;
            for (const PdfWord& w : words[p])
                line << w.text;
            const QString text = line.join(' ');
            const QString number = TranslateFormat("TNS_REPORT_PAGE_OF", {p + 1, int(pages.size())});
            QVERIFY2(text.contains(number), qPrintable(number + " not on page " + QString::number(p + 1)));
            // Equality with p == 0 checks both directions: the day has to be on the first page and
            // must be absent from the later ones. The title below is checked the same way.
            QCOMPARE(text.contains(today), p == 0);
            QCOMPARE(text.contains(TranslateKey(titleKey)), p == 0);
        }
    }

    // The rest after the pays, to the cent: exactly zero prints blank.
    void pivotRestLine_data()
    {
        // Each row is set against the same 150.00 of charges, 100.00 of work and 50.00 of
        // material, which the test writes before the pays.
        QTest::addColumn<QList<double>>("pays");
        QTest::addColumn<QString>("rest");
        QTest::newRow("pays equal works and materials") << QList<double> {150.0} << QString();
        QTest::newRow("pays above") << QList<double> {200.0} << QString("-50.00");
        // None of these three has an exact binary form. In cents they are 10010 + 4970 + 20 =
        // 15000, so the rest has to be exactly zero and print blank, with no stray "0.00" or
        // "-0.00".
        QTest::newRow("pays in cents that sum to the same") << QList<double> {100.1, 49.7, 0.2} << QString();
        QTest::newRow("pays below") << QList<double> {0.01} << QString("149.99");
        QTest::newRow("no pays") << QList<double> {} << QString("150.00");
    }
    void pivotRestLine()
    {
        QFETCH(QList<double>, pays);
        QFETCH(QString, rest);
        openDatabase(false);
        addObjectWithWork(1, "Flat 1", 100.0);
        addMaterial(1, 50.0);
        for (double p : pays)
            addPay(p);
        TPivotReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        // The parts are checked before the rest, so a wrong charge is not mistaken for a wrong
        // subtraction.
        QCOMPARE(text1(pages, "labSum1Doll"), QString("100.00"));
        QCOMPARE(text1(pages, "labSum2Doll"), QString("50.00"));
        QCOMPARE(text1(pages, "labSum3Doll"), QString("150.00"));
        // text1 needs the label to be there even when the expected text is blank. A zero rest in a
        // currency in use is an empty item; a currency not in use has no item at all, as the euro
        // checks below show.
        QCOMPARE(text1(pages, "labSum4Doll"), rest);
        // No euros anywhere: no euro column.
        QVERIFY(texts(pages, "labSum4Euro").isEmpty());
        QVERIFY(texts(pages, "labEuro").isEmpty());
    }

    // With no rows the bands that frame the sections still print once each, while the detail
    // bands, which print one per row, are absent. No provider is set, so this is the all-objects
    // form with QRBand4 and QRBand5.
    void emptySectionsPrintHeadsAndBlankTotals()
    {
        openDatabase(false);
        TPivotReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        QCOMPARE(pages.size(), 1);
        for (const char* band : {"QRBand1", "QRBand2", "QRBand3", "QRBand4", "QRBand5"})
            QCOMPARE(bands(pages, band), 1);
        for (const char* band : {"QRSubDetail1", "QRSubDetail2", "QRSubDetail3"})
            QCOMPARE(bands(pages, band), 0);
        // No money anywhere: no money column, no total.
        for (int l = 1; l <= 5; ++l)
            for (const char* c : {"Rub", "Doll", "Euro", "UE"})
                QVERIFY(texts(pages, QStringLiteral("labSum%1%2").arg(l).arg(c)).isEmpty());
        for (const char* c : {"labRub", "labDoll", "labEuro", "labUE"})
            QVERIFY(texts(pages, c).isEmpty());
        // The common head over the money stays although no currency column stands under it.
        QCOMPARE(text1(pages, "labSum"), lang("TNS_SUM"));
    }

    // A column for each currency the printed rows have, in the table's
    // order, whatever the rest of the database holds.
    void columnsFollowThePrintedRows()
    {
        openDatabase(false);
        // Each row brings in one currency by a different way: dollars (2) by a work on object 1,
        // rubles (1) by a work on object 2, euros (3) by a pay, and UE (4) by an income of object
        // 1. The heads printed thus tell which rows a report took into account.
        addObjectWithWork(1, "Flat 1", 100.0, 2);
        addObjectWithWork(2, "Flat 2", 70.0, 1);
        addPay(30.0, 3); // the firm's pays: in the all-objects summary only
        exec("insert into Incom (IObject, Name_Incom, Value_Incom, ICurrency, Active, Commited)"
             " values (1, 'Advance', 10, 4, 1, 1)");
        // The summary of all objects has no UE because it prints pays and not incomes; for object
        // 1 the income brings UE in, and the pay and the other flat's rubles drop out. The works
        // report sees works alone, and the materials report has no rows and so no heads.
        const struct {
            kit::Report* report;
            bool oneObject;
            QStringList heads;
        } cases[] = {
            {new TPivotReport, false, {"labRub", "labDoll", "labEuro"}},
            {new TPivotReport, true, {"labDoll", "labUE"}},
            {new TJobReport, true, {"labDoll"}},
            {new TJobReport, false, {"labRub", "labDoll"}},
            {new TMaterialReport, false, {}},
        };
        for (const auto& c : cases) {
            // Takes over the bare pointer from the table, so the report is deleted at the end of
            // this turn.
            std::unique_ptr<kit::Report> owned(c.report);
            // The flag is captured by value because the provider stays set after this turn of the
            // loop. A default ReportObject stands for no current object, which gives the
            // all-objects form.
            SetCurrentObjectProvider([one = c.oneObject] {
                return one ? ReportObject {.jobFormOpen = true, .path = "Flat 1", .title = "Flat 1", .id = 1}
                           : ReportObject {};
            });
            const QList<kit::ReportPage> pages = c.report->layout();
            QStringList heads;
            // Heads are collected in the order they were placed, so comparing the lists checks the
            // order of the columns as well as their presence.
            for (const kit::PlacedItem& i : pages[0].items)
                if (i.band == "QRBand1" &&
                    QStringList {"labRub", "labDoll", "labEuro", "labUE"}.contains(i.name))
                    heads << i.name;
            QCOMPARE(heads, c.heads);
            // Side by side from left to right, none over another.
            double right = 0;
            // The right edge of one head is the lower limit for the left edge of the next.
            // Starting at 0 lets the first head stand anywhere on the page.
            for (const QString& h : std::as_const(heads)) {
                const kit::PlacedItem* head = pages[0].find(h);
                QVERIFY(head->rect.left() >= right);
                right = head->rect.right();
            }
        }
    }

    // --- every currency in the file ----------------------------------------------------------

    // Money in every currency through every table the reports read: the four
    // currencies of a new database and one the firm added. Cents that do not
    // add up in binary, a negative amount, a zero; switched-off rows that
    // count nowhere. Objects 2 and 3 (paths "Кв. 1", "Кв. 2").
    int fillEveryCurrency()
    {
        TestRows& r = m_program->rows();
        // The new currency gets its id from the database, so the id is returned and the tests
        // build their lists and field names from it.
        const int added = r.currency("Злотый");
        r.insert("ObjectTree",
                 {{"ID", 1}, {"OwnerID", 0}, {"Type", 0}, {"State", 1}, {"Title", "Дома"}, {"Path", ""}});
        for (int id : {2, 3})
            r.insert("ObjectTree",
                     {{"ID", id},
                      {"OwnerID", 1},
                      {"Type", 1},
                      {"State", 0},
                      {"Title", QStringLiteral("Кв. %1").arg(id - 1)},
                      {"Path", QStringLiteral("Кв. %1").arg(id - 1)}});
        // All material rows draw on this one supply. Its sum of 1 must not turn up in a report,
        // since the expected sums are read from RasMat.
        const int supply = r.supply(r.material("Кирпич"), {{"Summa", 1}, {"Active", true}});
        // Runs on over all currencies, from 0 to 44, so each active work has a name of its own.
        int k = 0;
        for (int c : {1, 2, 3, 4, added}) {
            for (int i = 0; i < 9; ++i, ++k) {
                const int object = 2 + i % 2;
                // For currency 2 the amounts run 200.01, 237.14, 274.27, then -20.07, 348.53 and
                // 0. Even i goes to object 2 and odd i to object 3, so the negative (i = 3) and
                // the zero (i = 5) both belong to object 3 and take part in the all-objects cases
                // alone.
                const double amount = i == 3 ? -(c * 10 + 0.07) : i == 5 ? 0.0 : c * 100 + i * 37.13 + 0.01;
                r.work(object, QStringLiteral("Работа %1").arg(k),
                       {{"Summa", amount},
                        {"ICurrency", c},
                        {"Units", 1},
                        {"UnitPrice", amount},
                        {"Active", true}});
                // Seven material rows against nine works, each 0.50 above the work's amount, so a
                // report that read the wrong table would differ in both count and sum.
                if (i < 7)
                    r.insert("RasMat",
                             {{"IObject", object},
                              {"ISupply", supply},
                              {"Amount", 2},
                              {"UnitPrice", 1.25},
                              {"Summa", amount + 0.5},
                              {"ICurrency", c},
                              {"Active", true}});
                // Five pays per currency, tied to no object. For currency 2 they are 80.00, 83.33,
                // 86.66, 89.99 and 93.32, together 433.30.
                if (i < 5)
                    r.insert("Pays",
                             {{"Name_Pay", QStringLiteral("Выплата %1").arg(k)},
                              {"Value_Pay", c * 40 + i * 3.33},
                              {"ICurrency", c},
                              {"Date_Pay", "02.12.2026 13:05:31"},
                              {"Active", true},
                              {"Commited", true}});
                // Four incomes per currency, two for each object. Their dates are stored year
                // first, unlike the pays' dates, so the reports meet both forms.
                if (i < 4)
                    r.insert("Incom",
                             {{"IObject", object},
                              {"Name_Incom", QStringLiteral("Поступление %1").arg(k)},
                              {"Value_Incom", c * 50 + i * 11.11},
                              {"ICurrency", c},
                              {"Date_Incom", "2026-12-02 13:05:31"},
                              {"Active", true},
                              {"Commited", true}});
            }
            // Inactive rows with a sum that stands out. Where the table has an object they sit on
            // object 2, so both the all-objects and the one-object cases would show it if the
            // Active filter failed.
            r.work(2, "Отменено", {{"Summa", 999}, {"ICurrency", c}, {"Active", false}});
            r.insert(
                "RasMat",
                {{"IObject", 2}, {"ISupply", supply}, {"Summa", 999}, {"ICurrency", c}, {"Active", false}});
            r.insert("Pays",
                     {{"Name_Pay", "Отменено"}, {"Value_Pay", 999}, {"ICurrency", c}, {"Active", false}});
            r.insert("Incom",
                     {{"IObject", 2},
                      {"Name_Incom", "Отменено"},
                      {"Value_Incom", 999},
                      {"ICurrency", c},
                      {"Active", false}});
        }
        return added;
    }

    // Sum (in cents) and count per currency of a union of "ICurrency, v" selects.
    QMap<int, QPair<qint64, int>> sqlSums(const QStringList& selects)
    {
        // A currency without rows gets no entry. The comparisons use this: an amount printed in a
        // currency that should have none makes the maps differ.
        QMap<int, QPair<qint64, int>> out;
        // Needs "union all": a plain union would merge rows of equal currency and amount and lose
        // money. Each select has to give the currency first and the amount second, and the first
        // one names the amount v.
        const kit::Connection::Rows rows =
            m_program->conn().select("select ICurrency, sum(v), count(*) from (" +
                                     selects.join(" union all ") + ") t group by ICurrency");
        // The database sums floating values, so the total is turned into whole cents here and can
        // be compared exactly.
        for (const QVariantList& r : rows.rows)
            out[r.value(0).toInt()] = {kit::Money::fromValue(r.value(1)).cents(), r.value(2).toInt()};
        return out;
    }

    void everyCurrencyAddsUp_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("oneObject");
        // What the lines print: "ICurrency, v" selects over the tables written.
        QTest::addColumn<QStringList>("lines");
        // The money the rest line takes away (none for the works and materials reports).
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("restBand");
        QTest::addColumn<QString>("restPrefix");
        const QString works = "select ICurrency, Summa as v from Works where Active = 1";
        const QString rasmat = "select ICurrency, Summa as v from RasMat where Active = 1";
        const QString pays = "select ICurrency, Value_Pay as v from Pays where Active = 1";
        const QString incomes =
            "select ICurrency, Value_Incom as v from Incom where Active = 1 and IObject = 2";
        // Can be appended because both selects end in their where clause. Testing the object's own
        // id is enough, as object 2 has no objects below it.
        const QString mine = " and IObject = 2";
        // The text in "paid" is repeated word for word in "lines": the pays are printed as lines
        // and also taken off in the rest. The test finds and removes it by comparing the strings.
        QTest::newRow("summary, all objects")
            << 0 << false << QStringList {works, rasmat, pays} << pays << "QRBand5"
            << "labSum4";
        QTest::newRow("summary, one object")
            << 0 << true << QStringList {works + mine, rasmat + mine, incomes} << incomes << "QRBand7"
            << "labSum5";
        QTest::newRow("materials, all objects")
            << 1 << false << QStringList {rasmat} << QString() << "QRBand3"
            << "labSum3";
        QTest::newRow("materials, one object")
            << 1 << true << QStringList {rasmat + mine} << QString() << "QRBand3"
            << "labSum3";
        QTest::newRow("works, all objects") << 2 << false << QStringList {works} << QString() << "QRBand3"
                                            << "labSum1";
        QTest::newRow("works, one object")
            << 2 << true << QStringList {works + mine} << QString() << "QRBand3"
            << "labSum1";
    }
    // Compares the file with sums made by separate SQL. Words from the PDF are placed by position:
    // the band tells whether a number is a line or the rest, and the column tells its currency.
    void everyCurrencyAddsUp()
    {
        QFETCH(int, report);
        QFETCH(bool, oneObject);
        QFETCH(QStringList, lines);
        QFETCH(QString, paid);
        QFETCH(QString, restBand);
        QFETCH(QString, restPrefix);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        openDatabase(false);
        int added = 0;
        // Captures by reference to bring the added currency's id out of the transaction.
        m_program->conn().writeTransaction([&] { added = fillEveryCurrency(); });
        // Without this branch the provider is still null from the last cleanup, which is the
        // all-objects form.
        if (oneObject)
            SetCurrentObjectProvider([] {
                return ReportObject {.jobFormOpen = true, .path = "Кв. 1", .title = "Кв. 1", .id = 2};
            });
        std::unique_ptr<kit::Report> rep = makeReport(report);
        const QString pdf = m_dir.filePath(QStringLiteral("money%1%2.pdf").arg(report).arg(oneObject));
        QVERIFY(rep->saveAsPdf(pdf));
        const QList<kit::ReportPage>& pages = rep->pages();
        QString error;
        const QList<QList<PdfWord>> words = pdfWords(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(words.size(), pages.size());

        // Where each currency's column stands, in the table's order.
        const QList<int> ids {1, 2, 3, 4, added};
        QMap<int, QPair<double, double>> column; // points
        // A column's place is taken from the first page that has the currency's money field. The
        // layout is in millimetres and the words in points, hence mmToPt. A currency with no field
        // at all fails here, before its numbers could be silently passed over.
        for (int id : ids) {
            for (const kit::ReportPage& p : pages)
                if (const kit::PlacedItem* i = p.find(MoneyFieldOf(id))) {
                    const QRectF pt = mmToPt(i->rect);
                    column[id] = {pt.left(), pt.right()};
                    break;
                }
            QVERIFY2(column.contains(id), qPrintable(QString::number(id)));
        }
        // Columns must be strictly apart; otherwise columnOf could give one word to two
        // currencies.
        for (int i = 1; i < ids.size(); ++i)
            QVERIFY(column[ids[i - 1]].second < column[ids[i]].first);
        // A word belongs to a column when it lies wholly inside it, with 1 point of slack on each
        // side for rounding and glyph edges. The answer 0 means no money column, which is free for
        // this use because the ids start at 1.
        auto columnOf = [&](const PdfWord& w) {
            for (auto it = column.cbegin(); it != column.cend(); ++it)
                if (w.box.left() >= it->first - 1.0 && w.box.right() <= it->second + 1.0)
                    return it.key();
            return 0;
        };

        // Read back from the file: every amount of the lines, and the rest line.
        static const QRegularExpression number("^-?\\d+\\.\\d\\d$");
        // Lines are collected as sum and count, the rest as a sum alone; both are keyed by
        // currency id.
        QMap<int, QPair<qint64, int>> printed;
        QMap<int, qint64> rest;
        for (int p = 0; p < pages.size(); ++p)
            for (const PdfWord& w : words[p]) {
                // Lets through "-20.07" or "200.01" and drops names, captions and dates:
                // "02.12.2026" has a second dot and does not match.
                if (!number.match(w.text).hasMatch())
                    continue;
                // The centre of the word decides its band, as the box of a word may reach slightly
                // over the band's edge. The search ends with the first band that holds it.
                const double y = w.box.center().y();
                for (const kit::PlacedBand& b : pages[p].bands) {
                    const QRectF r = mmToPt(b.rect);
                    if (y < r.top() || y > r.bottom())
                        continue;
                    const int id = columnOf(w);
                    if (id == 0)
                        break; // a quantity or a price
                    // The text has passed the number pattern, so it has digits and exactly two
                    // decimals by the time it is parsed.
                    const qint64 cents = kit::Money::parse(w.text)->cents();
                    // Detail bands are the lines and restBand is the rest. Numbers in other bands,
                    // such as the works and materials subtotals, are left out, or they would count
                    // the same money twice.
                    if (b.name.startsWith("QRSubDetail")) {
                        printed[id].first += cents;
                        ++printed[id].second;
                    } else if (b.name == restBand) {
                        rest[id] += cents;
                    }
                    break;
                }
            }
        const QMap<int, QPair<qint64, int>> expected = sqlSums(lines);
        // keys() comes back in ascending order, and so do the ids, since the added currency's id
        // is above the first four.
        QCOMPARE(expected.keys(), ids);
        // Counts are compared with the sums. A zero amount adds nothing to a sum, so the count is
        // what proves that its line was printed, and that two errors did not cancel out.
        QCOMPARE(printed, expected);

        // The last line: the lines' total less what was paid out (or received).
        QMap<int, qint64> expectedRest;
        // What was charged is every line source except the one paid out. For the works and
        // materials reports "paid" matches none of the lines, so nothing is removed and the rest
        // is the plain total.
        QStringList charged = lines;
        charged.removeAll(paid);
        const QMap<int, QPair<qint64, int>> in = sqlSums(charged);
        const QMap<int, QPair<qint64, int>> out =
            paid.isEmpty() ? QMap<int, QPair<qint64, int>>() : sqlSums({paid});
        // For object 2 in currency 2: works 1742.65 and materials 1247.60 make 2990.25, and
        // incomes of 222.22 leave 2768.03. A zero result gets no entry, because a blank rest puts
        // no word in the file.
        for (int id : ids) {
            const qint64 cents = in.value(id).first - out.value(id).first;
            if (cents != 0)
                expectedRest[id] = cents;
        }
        QCOMPARE(rest, expectedRest);
        // The layout's labels must say the same as the file. The first four currencies use the
        // field name without its "Summa", as in labSum4Doll; an added one uses its id, as in
        // labSum4Cur5. Each label has to occur once over all pages.
        for (int id : ids)
            QCOMPARE(
                texts(pages,
                      restPrefix + (id == added ? QStringLiteral("Cur%1").arg(id) : MoneyFieldOf(id).mid(5))),
                QStringList {kit::Money(expectedRest.value(id)).toReportText()});

        // The heads: the currencies' names over their columns.
        QStringList heads;
        // Words that stand in a money column and are not numbers are the currency names. Page one
        // is enough, since the column heads print there.
        for (const PdfWord& w : words[0])
            if (columnOf(w) && !number.match(w.text).hasMatch() && !heads.contains(w.text))
                heads << w.text;
        for (const char* key : {"TNS_RUB", "TNS_DOLL", "TNS_EURO", "TNS_UE"})
            QVERIFY2(heads.contains(lang(key)), qPrintable(heads.join('|')));
        QVERIFY2(heads.contains("Злотый"), qPrintable(heads.join('|')));
        // Five columns fit upright paper.
        QCOMPARE(pages[0].paperSize, QSizeF(210, 297));
    }

    // More than five currencies turn the paper; a 10^9 amount keeps every
    // digit at the report's own 6 pt, on either paper.
    void manyCurrenciesAndHugeAmounts_data()
    {
        // "extra" counts the currencies added to the four of a new database, so 1 gives five
        // columns and 3 gives seven.
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("five currencies") << 1 << false;
        QTest::newRow("seven currencies") << 3 << true;
    }
    void manyCurrenciesAndHugeAmounts()
    {
        QFETCH(int, extra);
        QFETCH(bool, landscape);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        openDatabase(false);
        TestRows& r = m_program->rows();
        QList<int> ids {1, 2, 3, 4};
        for (int i = 0; i < extra; ++i)
            ids << r.currency(QStringLiteral("Валюта %1").arg(i + 5));
        r.insert(
            "ObjectTree",
            {{"ID", 1}, {"OwnerID", 0}, {"Type", 1}, {"State", 0}, {"Title", "Кв. 1"}, {"Path", "Кв. 1"}});
        for (int id : ids) {
            // Quantity, price and sum all have ten digits before the point, so each of the columns
            // for them has to be wide at once.
            r.work(1, QStringLiteral("Работа в валюте %1").arg(id),
                   {{"Summa", 1000000000.01},
                    {"ICurrency", id},
                    {"Units", 1000000000},
                    {"UnitPrice", 1000000000.01},
                    {"Active", true}});
            // A negative pay raises the rest: 1000000000.01 less -999999999.99 is 2000000000.00, a
            // number found nowhere else in the report and so easy to count.
            r.insert("Pays",
                     {{"Name_Pay", "Выплата"},
                      {"Value_Pay", -999999999.99},
                      {"ICurrency", id},
                      {"Date_Pay", "02.12.2026 13:05:31"},
                      {"Active", true},
                      {"Commited", true}});
        }
        // A material line of small numbers: its quantity and price line up
        // with the works' wide ones.
        const int supply = r.supply(r.material("Кирпич"), {{"Summa", 1}, {"Active", true}});
        // Its sum is 0, so the dollar totals stay the same as in the other currencies and the
        // counts below can be one multiple of ids.size().
        r.insert("RasMat",
                 {{"IObject", 1},
                  {"ISupply", supply},
                  {"Amount", 3},
                  {"UnitPrice", 2},
                  {"Summa", 0},
                  {"ICurrency", 2},
                  {"Active", true}});
        TPivotReport rep;
        const QString pdf = m_dir.filePath(QStringLiteral("many%1.pdf").arg(extra));
        QVERIFY(rep.saveAsPdf(pdf));
        const QList<kit::ReportPage>& pages = rep.pages();
        QCOMPARE(pages[0].paperSize, landscape ? QSizeF(297, 210) : QSizeF(210, 297));
        // The right edge of the printable width, with the 10 mm margin taken off the paper as it
        // was turned.
        const double right = pages[0].paperSize.width() - 10.0;
        QStringList amounts;
        QList<QRectF> boxes;
        for (const kit::PlacedItem& i : pages[0].items) {
            if (i.kind != kit::PlacedItem::Kind::Text || i.text.isEmpty())
                continue;
            // The small allowance is for rounding in added millimetre values, not for a real
            // overhang.
            QVERIFY2(i.rect.right() <= right + 1e-6, qPrintable(i.name));
            if (!QRegularExpression("^-?\\d+\\.\\d\\d$").match(i.text).hasMatch())
                continue;
            // Guards against fitting a number by shrinking it; the next check makes sure that its
            // full text still lies within its item.
            QVERIFY2(i.font.pointSizeF() >= 6.0, qPrintable(i.name + ": " + i.text));
            QVERIFY2(kit::textWidthMm(i.font, i.text) <= i.rect.width() + 1e-6,
                     qPrintable(i.name + ": " + i.text));
            amounts << i.text;
            // Compares each number with all those before it, so any pair on the page is covered.
            // Edges that just touch do not count as an overlap.
            for (const QRectF& b : std::as_const(boxes))
                QVERIFY2(!b.intersects(i.rect), qPrintable(i.name + ": " + i.text));
            boxes << i.rect;
        }
        // Per currency: the work's sum and price, the works total and both totals; its quantity.
        QCOMPARE(amounts.count("1000000000.01"), ids.size() * 4);
        // The quantity, 1000000000 printed with two decimals, differs from the price by its last
        // digit and so can be counted apart.
        QCOMPARE(amounts.count("1000000000.00"), ids.size());
        QCOMPARE(amounts.count("-999999999.99"), ids.size());
        QCOMPARE(amounts.count("2000000000.00"), ids.size());
        // One entry per work and one for the material, which prints after them. Equal right edges
        // of the first and last show that "3.00" lines up with the ten-digit quantities above it.
        for (const char* column : {"Amount", "Cost"}) {
            QList<double> rights;
            for (const kit::PlacedItem& i : pages[0].items)
                if (i.name == column)
                    rights << i.rect.right();
            QCOMPARE(rights.size(), ids.size() + 1);
            QCOMPARE(rights.last(), rights.first());
        }
        // And the file has them whole.
        const QString text = pdfText(pdf);
        // The layout checks can't see a number that was cut or split while writing the file; a
        // whole match in the extracted text can.
        QCOMPARE(text.count("2000000000.00"), ids.size());
        QCOMPARE(text.count("-999999999.99"), ids.size());
    }

    // The report turns the paper for its money only: back upright when the
    // money fits again, and a turn the person chose stays.
    void paperTurnsForTheMoneyOnly()
    {
        openDatabase(false);
        // Rubles, the one currency still there after the delete below. With the five added ones
        // the works have six, one more than fits upright paper.
        addObjectWithWork(1, "Flat 1", 10.0, 1);
        QList<int> extra;
        for (int i = 0; i < 5; ++i) {
            extra << m_program->rows().currency(QStringLiteral("Валюта %1").arg(i));
            m_program->rows().work(1, "Work", {{"Summa", 5}, {"ICurrency", extra.last()}, {"Active", true}});
        }
        // The same report object is laid out four times on purpose: the question is whether a turn
        // made for one layout stays behind in the next.
        TJobReport rep;
        QVERIFY(rep.layout()[0].paperSize.width() > 290); // six currencies
        exec("delete from Works where ICurrency > 4");
        QCOMPARE(rep.layout()[0].paperSize, QSizeF(210, 297));
        // From here the turn is the user's choice. One currency would fit upright, yet the paper
        // has to stay landscape.
        rep.pageSetup().setLandscape(true); // the printer setup dialog
        QCOMPARE(rep.layout()[0].paperSize, QSizeF(297, 210));
        // Laid out on the wider paper: the money at its right edge.
        QCOMPARE(rep.layout()[0].find("SummaRub")->rect.right(), 297.0 - 10.0 - 1.8);
    }

    // --- the object limit ---------------------------------------------------------------

    void objectLimit_data()
    {
        // "object" is the id, which is also the 1-based place in the table of objects in the test.
        // The expected work names are in sorted order.
        QTest::addColumn<int>("object");
        QTest::addColumn<QStringList>("works");
        QTest::newRow("own rows and those below")
            << 2 << QStringList {"Work of Flat 1", "Work of Flat 1/Kitchen"};
        QTest::newRow("a leaf") << 3 << QStringList {"Work of Flat 1/Kitchen"};
        QTest::newRow("a longer sibling is not below") << 4 << QStringList {"Work of Flat 10"};
        // CorpX1 and its Hall are the decoys: with "_" read as a wildcard, Corp_1 would match them
        // too. For the percent row below the decoys are "100 and more" and its Roof.
        QTest::newRow("underscore is no wildcard")
            << 5 << QStringList {"Work of Corp_1", "Work of Corp_1/Hall"};
        QTest::newRow("percent is no wildcard") << 9 << QStringList {"Work of 100%", "Work of 100%/Roof"};
        QTest::newRow("quotes stay data") << 13 << QStringList {"Work of O'Brien \"A\""};
        // "Bath/WC" is one title beside the folder Bath holding WC: one path, two objects.
        QTest::newRow("a title with a slash") << 14 << QStringList {"Work of Bath/WC"};
        // Two works are named "Work of Bath/WC", one on object 14 and one on object 16, but one is
        // expected here and one in the row above. A limit that compared paths alone would print
        // both.
        QTest::newRow("the folder of the same path") << 15 << QStringList {"Work of Bath", "Work of Bath/WC"};
        // The list is empty because the test compares this case by count.
        QTest::newRow("top-level object: everything") << 1 << QStringList {};
    }
    void objectLimit()
    {
        QFETCH(int, object);
        QFETCH(QStringList, works);
        openDatabase(false);
        // The order is part of the data: ids are given by place, and the owner numbers refer to
        // them. Owner 7 is CorpX1, 9 is "100%" and 15 is the folder Bath. Inserting a row in the
        // middle would shift all the later ones.
        const struct {
            int owner;
            const char* title;
            const char* path;
        } objects[] = {{0, "Objects", ""},
                       {1, "Flat 1", "Flat 1"},
                       {2, "Kitchen", "Flat 1/Kitchen"},
                       {1, "Flat 10", "Flat 10"},
                       {1, "Corp_1", "Corp_1"},
                       {5, "Hall", "Corp_1/Hall"},
                       {1, "CorpX1", "CorpX1"},
                       {7, "Hall", "CorpX1/Hall"},
                       {1, "100%", "100%"},
                       {9, "Roof", "100%/Roof"},
                       {1, "100 and more", "100 and more"},
                       {11, "Roof", "100 and more/Roof"},
                       {1, "O'Brien \"A\"", "O'Brien \"A\""},
                       {1, "Bath/WC", "Bath/WC"},
                       {1, "Bath", "Bath"},
                       {15, "WC", "Bath/WC"}};
        int id = 0;
        for (const auto& o : objects) {
            const QString path = QString::fromUtf8(o.path);
            exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) "
                 "values (:id, :o, 1, 0, :t, :p)",
                 {{"id", ++id}, {"o", o.owner}, {"t", QString::fromUtf8(o.title)}, {"p", path}});
            // One work per object, named by path so that the printed names tell which objects were
            // taken in. The root has an empty path and uses its title. The values are bound, so
            // the quotes in O'Brien reach the table unchanged.
            exec("insert into Works (IObject, Name_Work, UnitWhat, Units, UnitPrice, Summa, ICurrency, "
                 "Active, "
                 "Commited) values (:o, :n, 'm2', 1, 10, 10, 2, 1, 1)",
                 {{"o", id}, {"n", "Work of " + (path.isEmpty() ? QString::fromUtf8(o.title) : path)}});
        }
        // An object without an owner is the top one, and its report covers everything.
        const bool topLevel = objects[object - 1].owner == 0;
        // The path is left empty, so the limit can't be taken from it and has to come from the id.
        // The heading then falls back on the title, which the last check expects.
        SetCurrentObjectProvider([object, topLevel] {
            return ReportObject {.jobFormOpen = true,
                                 .path = QString(),
                                 .title = QStringLiteral("Object %1").arg(object),
                                 .id = object,
                                 .topLevel = topLevel};
        });
        TJobReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        QStringList printed = texts(pages, "Name");
        // Sorted because this test is about which rows print and not about their order.
        printed.sort();
        // After the loop id is the number of objects, 16, and each has one work.
        if (topLevel)
            QCOMPARE(printed.size(), id);
        else
            QCOMPARE(printed, works);
        QCOMPARE(text1(pages, "labObject"),
                 topLevel ? lang("TNS_ALL_OBJECTS") : QStringLiteral("Object %1").arg(object));
    }

    void demoObjectCoversItsFlats()
    {
        openDatabase(true);
        // Object 2 of the demo data is a parent; the rows counted below include those of the flats
        // under it.
        SetCurrentObjectProvider([] {
            return ReportObject {
                .jobFormOpen = true, .path = "ул. Садовая, 12", .title = "ул. Садовая, 12", .id = 2};
        });
        TPivotReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        QCOMPARE(bands(pages, "QRSubDetail1"), 4);
        QCOMPARE(bands(pages, "QRSubDetail2"), 4);
        // Pays belong to people, not objects: the object's own incomes instead.
        QCOMPARE(bands(pages, "QRSubDetail3"), 0);
        // Both bands belong to the all-objects form. Counts can't be negative, so a sum of 0 means
        // that neither is there.
        QCOMPARE(bands(pages, "QRBand4") + bands(pages, "QRBand5"), 0);
        QCOMPARE(bands(pages, "QRSubDetail4"), 3);
        QCOMPARE(text1(pages, "labIncom"), lang("TNS_PIVOT_INCOMES"));
        QCOMPARE(text1(pages, "labRestObject"), lang("TNS_PIVOT_REST_OBJECT"));
        // Compared as a list, so the order of the incomes is fixed too.
        QCOMPARE(texts(pages, "Name_Incom"),
                 (QStringList {"Аванс за ремонт ванной", "Оплата материалов", "Аванс за кухню"}));
        QCOMPARE(text1(pages, "labSum1Doll"), QString("1560.00"));
        QCOMPARE(text1(pages, "labSum2Doll"), QString("666.00"));
        QCOMPARE(text1(pages, "labSum2Euro"), QString("60.00"));
        QCOMPARE(text1(pages, "labSum5Doll"), QString("1026.00")); // 1560 + 666 - 1200 received
        // No euro income was received, so the rest is the 60.00 of materials unchanged.
        QCOMPARE(text1(pages, "labSum5Euro"), QString("60.00"));
        QVERIFY(texts(pages, "labSum4Doll").isEmpty());
        QCOMPARE(text1(pages, "labObject"), QString("ул. Садовая, 12"));
        for (const QString& d : texts(pages, "Date_Incom"))
            QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(d).hasMatch(), qPrintable(d));
    }

    // --- the materials and works reports ----------------------------------------------------

    void materialAndWorkReports_data()
    {
        QTest::addColumn<bool>("works");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("totalLabel");
        QTest::addColumn<QString>("sumPrefix");
        QTest::addColumn<QString>("priceKey");
        QTest::addColumn<QStringList>("sums");
        // Each report keeps the band and label names of its section in the summary, which is why
        // the detail band and the sum labels differ between the two rows. The sums are those the
        // summary prints for the same section.
        QTest::newRow("materials") << false << "QRSubDetail2" << 9 << "labTotal"
                                   << "labSum3"
                                   << "TNS_PIVOTREPORT_PRICE" << QStringList {"1001.00", "440.00", "192.00"};
        QTest::newRow("works") << true << "QRSubDetail1" << 11 << "labTotalWork"
                               << "labSum1"
                               << "TNS_PIVOTREPORT_TAXUNIT" << QStringList {"1960.00", "675.00", "720.00"};
    }
    void materialAndWorkReports()
    {
        QFETCH(bool, works);
        QFETCH(QString, detail);
        QFETCH(int, rows);
        QFETCH(QString, totalLabel);
        QFETCH(QString, sumPrefix);
        QFETCH(QString, priceKey);
        QFETCH(QStringList, sums);
        openDatabase(true);
        std::unique_ptr<kit::Report> rep;
        if (works)
            rep = std::make_unique<TJobReport>();
        else
            rep = std::make_unique<TMaterialReport>();
        const QList<kit::ReportPage> pages = rep->layout();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(bands(pages, "QRBand1"), 1);
        QCOMPARE(bands(pages, detail), rows);
        QCOMPARE(bands(pages, "QRBand3"), 1);
        // The total has to come straight after the last row, with nothing but the footer below it.
        QCOMPARE(pages[0].bands.at(pages[0].bands.size() - 2).name, QString("QRBand3"));
        QCOMPARE(pages[0].bands.last().name, QString("QRPageFooter"));
        // Alone in its report the section's total is the grand total, so labTotalWork reads as
        // TNS_PIVOT_TOTAL here and as TNS_PIVOT_TOTAL_WORK in the summary.
        QCOMPARE(text1(pages, totalLabel), lang("TNS_PIVOT_TOTAL"));
        QCOMPARE(text1(pages, "labTaxUnit"), TranslateKey(priceKey));
        QCOMPARE(text1(pages, works ? "labWork" : "labMat"),
                 lang(works ? "TNS_WORK_NAME" : "TNS_MATERIAL_NAME"));
        QCOMPARE(text1(pages, "labUnitWhat"), lang("TNS_PIVOTREPORT_UNITWHAT"));
        QCOMPARE(text1(pages, "labUnits"), lang("TNS_PIVOTREPORT_UNITS"));
        QCOMPARE(text1(pages, "labSum"), lang("TNS_SUM"));
        QCOMPARE(text1(pages, "labObject"), lang("TNS_ALL_OBJECTS"));
        QCOMPARE(text1(pages, sumPrefix + "Doll"), sums[0]);
        QCOMPARE(text1(pages, sumPrefix + "Euro"), sums[1]);
        QCOMPARE(text1(pages, sumPrefix + "UE"), sums[2]);
        QVERIFY(texts(pages, "Name").contains(works ? "Электромонтаж" : "Керамогранит ,60x60 серый"));
        // The columns of the two reports stand where their design puts them.
        const kit::PlacedItem* what = pages[0].find("What");
        // Positions in millimetres: 10.0 is the left margin and the rest is the offset inside the
        // band. Moving a column means changing these numbers with it.
        QCOMPARE(what->rect.left(), 10.0 + 91.4);
        QCOMPARE(pages[0].find("Name")->rect.width(), works ? 84.9 : 56.1);
        QCOMPARE(pages[0].find("SummaUE")->rect.right(), 10.0 + 177.8 + 10.4);
        // The money stays clear of the other columns.
        QVERIFY(pages[0].find("Cost")->rect.right() < pages[0].find("SummaDoll")->rect.left());
    }

    // --- the timesheet blank ------------------------------------------------------------------

    void timesheetLinesFollowTheCurrencyRows_data()
    {
        QTest::addColumn<int>("currencies");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        // Nine lines per currency row: 4 * 9 = 36 still fit on one page, 5 * 9 = 45 go over to a
        // second, and with no currencies one page with just the heads remains.
        QTest::newRow("four") << 4 << 36 << 1;
        QTest::newRow("five") << 5 << 45 << 2;
        QTest::newRow("none") << 0 << 0 << 1;
    }
    void timesheetLinesFollowTheCurrencyRows()
    {
        QFETCH(int, currencies);
        QFETCH(int, lines);
        QFETCH(int, pages);
        openDatabase(false);
        if (currencies == 0)
            exec("delete from Currency");
        // Starts at 4 because a new database has four currencies, so it adds one row for "five"
        // and none for the other cases.
        for (int c = 4; c < currencies; ++c)
            exec("insert into Currency (Name_Currency) values ('Extra')");
        TTabelReport rep;
        const QList<kit::ReportPage> laid = rep.layout();
        QCOMPARE(laid.size(), pages);
        QCOMPARE(bands(laid, "QRBand2"), lines);
        // One head band even when there are two pages: the heads are not repeated on the second.
        QCOMPARE(bands(laid, "QRBand1"), 1);
        QCOMPARE(laid[0].bands.at(1).name, QString("QRBand1")); // under the heading
        QCOMPARE(rep.title(), QString());                       // the command sets it
    }

    void timesheetBlankIsRuled()
    {
        openDatabase(false);
        TTabelReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        const kit::ReportPage& p = pages[0];
        QStringList heads;
        for (const kit::PlacedItem& i : p.items)
            if (i.band == "QRBand1" && i.kind == kit::PlacedItem::Kind::Text)
                heads << i.text;
        QCOMPARE(heads.first(), QString("ФИО"));
        QCOMPARE(heads.last(), QString("Итого"));
        // The name column, 31 days and the total make 33 columns, whose texts have to come in that
        // order from left to right.
        QCOMPARE(heads.size(), 33);
        for (int d = 1; d <= 31; ++d)
            QCOMPARE(heads.at(d), QString::number(d));
        // Each line: one frame over the full width and 32 rules between the columns.
        QHash<int, QList<double>> rules;
        QHash<int, int> frames;
        for (const kit::PlacedItem& i : p.items) {
            if (i.band != "QRBand2")
                continue;
            // The rules are vertical and as high as the line, 7 mm, so those of neighbouring lines
            // join up. Their places are kept without the 10 mm margin, to be compared with band
            // offsets.
            if (i.kind == kit::PlacedItem::Kind::Line) {
                QCOMPARE(i.line.x1(), i.line.x2());
                QCOMPARE(i.line.length(), 7.0);
                rules[i.row] << i.line.x1() - 10.0;
            } else if (i.kind == kit::PlacedItem::Kind::Rect) {
                // The paper's 210 mm less a margin of 10 mm on each side.
                QCOMPARE(i.rect.width(), 190.0);
                ++frames[i.row];
            } else {
                // A blank is to be filled in by hand, so a line may hold text items but they must
                // be empty.
                QVERIFY2(i.kind != kit::PlacedItem::Kind::Text || i.text.isEmpty(), qPrintable(i.text));
            }
        }
        QCOMPARE(rules.size(), 36);
        for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
            QCOMPARE(it.value().size(), 32);
            QCOMPARE(frames.value(it.key()), 1);
            // The first rule is at 21.2 mm, after the name column, and each day is 5.08 mm wide.
            // The last, k = 31, is at 178.68 mm and leaves 11.32 mm of the 190 for the total. The
            // rules have to be placed from left to right for the index to fit.
            for (int k = 0; k < 32; ++k)
                QVERIFY(qAbs(it.value().at(k) - (21.2 + k * 5.08)) < 1e-9);
        }
        // The day numbers sit centred in their columns.
        const kit::PlacedItem* day1 = p.find("QRLabel2");
        QCOMPARE(day1->text, QString("1"));
        // The first day lies between the rules at 21.2 and 26.28 mm, so with the margin its centre
        // is at 33.74 mm.
        QVERIFY(qAbs(day1->rect.center().x() - (10.0 + 21.2 + 5.08 / 2)) < 1e-9);
    }

    // --- preview, failures and files -------------------------------------------------------------

    void previewCommandsSetTheTitle()
    {
        openDatabase(true);
        // Set up before the previews open, so that any dialog they asked for would be recorded and
        // fail the last check.
        kit::ScriptedDialogs dialogs;
        TPivotReport pivot;
        TMaterialReport mat;
        TJobReport job;
        TTabelReport tabel;
        // Building the table opens all four previews, so they exist side by side before the first
        // is checked and closed.
        const std::pair<kit::ReportPreview*, const char*> shown[] = {
            {pivot.Preview(), "TNS_PIVOT_REPORT"},
            {mat.Preview(), "TNS_MATERIAL_REPORT"},
            {job.Preview(), "TNS_WORK_REPORT"},
            {tabel.Preview(), "TNS_TABEL"},
        };
        for (const auto& s : shown) {
            QVERIFY(s.first);
            QCOMPARE(s.first->windowTitle(), lang(s.second));
            QCOMPARE(s.first->pageCount(), 1);
            s.first->close();
        }
        QVERIFY(dialogs.calls().isEmpty());
    }

    void aMissingViewStopsThePreview()
    {
        openDatabase(false);
        // The view is made by the upgrade when the database is opened, so it has to be dropped
        // after that.
        exec("drop view PivotView");
        TPivotReport rep;
        // The database error has to reach the caller, and no preview may remain set on the report
        // after it.
        QVERIFY_THROWS_EXCEPTION(kit::DbError, rep.Preview());
        QVERIFY(rep.currentPreview() == nullptr);
    }

    void pdfFilesHoldCaptionsRowsAndTotals_data()
    {
        // The wanted texts are written out and not looked up by key, so they check the translation
        // itself, and also that letters beyond ASCII come out of the PDF as readable text.
        QTest::addColumn<int>("report");
        QTest::addColumn<QStringList>("wanted");
        QTest::newRow("summary") << 0
                                 << QStringList {"Наименование работы",
                                                 "Укладка плитки в ванной",
                                                 "Итого по работам",
                                                 "Всего",
                                                 "Остаток",
                                                 "Выплаты",
                                                 "Сидоров Алексей Павлович",
                                                 "1960.00",
                                                 "2061.00",
                                                 "812.00",
                                                 "Все объекты",
                                                 "Доллар"};
        QTest::newRow("materials") << 1
                                   << QStringList {"Наименование материала", "Керамогранит ,60x60 серый",
                                                   "Всего", "1001.00", "440.00"};
        QTest::newRow("works") << 2
                               << QStringList {"Наименование работы", "Электромонтаж", "Расценка", "1960.00"};
        QTest::newRow("timesheet") << 3 << QStringList {"ФИО", "Итого", "15", "31"};
    }
    void pdfFilesHoldCaptionsRowsAndTotals()
    {
        QFETCH(int, report);
        QFETCH(QStringList, wanted);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        openDatabase(true);
        std::unique_ptr<kit::Report> rep;
        switch (report) {
        case 0:
            rep = std::make_unique<TPivotReport>();
            break;
        case 1:
            rep = std::make_unique<TMaterialReport>();
            break;
        case 2:
            rep = std::make_unique<TJobReport>();
            break;
        default:
            rep = std::make_unique<TTabelReport>();
            break;
        }
        const QString pdf = m_dir.filePath(QStringLiteral("report%1.pdf").arg(report));
        QVERIFY(rep->saveAsPdf(pdf));
        const QString text = pdfText(pdf);
        // A failure shows the first 2000 characters of the extracted text, enough to see what the
        // file held without flooding the log.
        for (const QString& w : wanted)
            QVERIFY2(text.contains(w), qPrintable(w + " not in:\n" + text.left(2000)));
    }
};

// Supplies main() with the application object that the preview windows need. The moc include after
// it is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
