// The four printed reports over a real database: what their laid-out pages
// hold, and what a PDF reader finds in their files.

#include "support/TestProgram.h"

#include "access/ZundADOQuery.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/DbError.h"
#include "kit/report/ReportPreview.h"
#include "kit/ui/ScriptedDialogs.h"
#include "reports/JobRpt.h"
#include "reports/MaterialRpt.h"
#include "reports/PivotRpt.h"
#include "reports/ReportHelpers.h"
#include "reports/TabelRpt.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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
    const QStringList t = texts(pages, name);
    return t.size() == 1 ? t.first() : QStringLiteral("<%1 x%2>").arg(name).arg(t.size());
}

int bands(const QList<kit::ReportPage>& pages, const QString& band)
{
    int n = 0;
    for (const kit::ReportPage& p : pages)
        n += p.bandCount(band);
    return n;
}

QString lang(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<TestProgram> m_program;

    // A database (demo or empty) with the summary view made by the upgrade.
    void openDatabase(bool demo)
    {
        static int n = 0;
        m_program =
            std::make_unique<TestProgram>(TestProgram::Options {.demo = demo,
                                                                .dir = m_dir.path(),
                                                                .fileName = QStringLiteral("r%1.db").arg(++n),
                                                                .locate = false,
                                                                .upgrade = true});
        QVERIFY(m_program->isValid());
    }

    void exec(const QString& sql, const QVariantMap& params = {}) { m_program->exec(sql, params); }

    // An object with a path and one active work of its own.
    void addObjectWithWork(int id, const QString& path, double summa, int currency = 2)
    {
        exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values (:id, 0, 1, 0, :t, :p)",
             {{"id", id}, {"t", path.section('/', -1)}, {"p", path}});
        exec("insert into Works (IObject, Name_Work, UnitWhat, Units, UnitPrice, Summa, ICurrency, Active, "
             "Commited)"
             " values (:o, :n, 'm2', 1, :s, :s, :c, 1, 1)",
             {{"o", id}, {"n", "Work of " + path}, {"s", summa}, {"c", currency}});
    }
    void addMaterial(int objectId, double summa, int currency = 2)
    {
        exec("insert into Supply (IMaterial, Amount, Unit, UnitPrice, Summa, ICurrency, Active, Commited)"
             " values (null, 1, 'kg', 1, 1, 2, 1, 1)");
        exec("insert into RasMat (IObject, ISupply, Amount, UnitPrice, Summa, ICurrency, Active, Commited)"
             " values (:o, last_insert_rowid(), 1, :s, :s, :c, 1, 1)",
             {{"o", objectId}, {"s", summa}, {"c", currency}});
    }
    void addPay(double value, int currency = 2)
    {
        exec("insert into Pays (Name_Pay, Value_Pay, ICurrency, IPerson, Date_Pay, Active, Commited)"
             " values ('Pay', :v, :c, null, '01.02.2024 10:00:00', 1, 1)",
             {{"v", value}, {"c", currency}});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(openTestLanguage()); }
    void cleanup()
    {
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
        QStringList order;
        for (const kit::PlacedBand& b : pages[0].bands)
            if (!order.contains(b.name))
                order << b.name;
        QCOMPARE(order,
                 (QStringList {"QRBand1", "QRSubDetail1", "QRBand2", "QRSubDetail2", "QRBand3", "QRBand4",
                               "QRSubDetail3", "QRBand5"}));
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
            {"labSum1Doll", "1960.00"}, {"labSum1Euro", "675.00"},  {"labSum1UE", "720.00"},
            {"labSum2Doll", "1001.00"}, {"labSum2Euro", "440.00"},  {"labSum2UE", "192.00"},
            {"labSum3Doll", "2961.00"}, {"labSum3Euro", "1115.00"}, {"labSum3UE", "912.00"},
            {"labSum4Doll", "2061.00"}, {"labSum4Euro", "590.00"},  {"labSum4UE", "812.00"},
        };
        for (const QStringList& e : expected)
            QCOMPARE(text1(pages, e[0]), e[1]);

        // Amounts with two decimals, no thousands separator; other currencies in no column.
        const int row = texts(pages, "Name").indexOf("Укладка плитки в ванной");
        QCOMPARE(texts(pages, "SummaDoll").at(row), QString("450.00"));
        QCOMPARE(texts(pages, "SummaEuro").at(row), QString());
        QCOMPARE(texts(pages, "Cost").at(row), QString("25.00"));
        QCOMPARE(texts(pages, "Amount").at(row), QString("18.00"));
        const int rub = texts(pages, "Name").indexOf("Замена проводки");
        QCOMPARE(texts(pages, "Cost").at(rub), QString("1500.00"));
        QCOMPARE(texts(pages, "SummaDoll").at(rub) + texts(pages, "SummaEuro").at(rub) +
                     texts(pages, "SummaUE").at(rub),
                 QString());
    }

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
            {"labObject", "TNS_ALL_OBJECTS"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString(r[0]) << QString(r[1]);
    }
    void pivotCaptionsAndHeads()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        openDatabase(true);
        TPivotReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        QCOMPARE(text1(pages, label), TranslateKey(key));
        QCOMPARE(rep.title(), lang("TNS_PIVOT_REPORT"));
    }

    void objectLabelPrintsAtTheTopOfTheFirstPage()
    {
        openDatabase(true);
        TPivotReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        const kit::PlacedItem* obj = pages[0].find("labObject");
        QVERIFY(obj);
        QCOMPARE(obj->rect.topLeft(), QPointF(10.2, 6.8));
        QVERIFY(obj->rect.bottom() <= pages[0].bands.first().rect.top());
    }

    // The rest after the pays, to the cent: exactly zero prints blank.
    void pivotRestLine_data()
    {
        QTest::addColumn<QList<double>>("pays");
        QTest::addColumn<QString>("rest");
        QTest::newRow("pays equal works and materials") << QList<double> {150.0} << QString();
        QTest::newRow("pays above") << QList<double> {200.0} << QString("-50.00");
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
        QCOMPARE(text1(pages, "labSum1Doll"), QString("100.00"));
        QCOMPARE(text1(pages, "labSum2Doll"), QString("50.00"));
        QCOMPARE(text1(pages, "labSum3Doll"), QString("150.00"));
        QCOMPARE(text1(pages, "labSum4Doll"), rest);
        QCOMPARE(text1(pages, "labSum4Euro"), QString());
    }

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
        for (int l = 1; l <= 4; ++l)
            for (const char* c : {"Doll", "Euro", "UE"})
                QCOMPARE(text1(pages, QStringLiteral("labSum%1%2").arg(l).arg(c)), QString());
        // No money anywhere: every currency head is empty.
        QCOMPARE(text1(pages, "labDoll"), QString());
        QCOMPARE(text1(pages, "labEuro"), QString());
        QCOMPARE(text1(pages, "labUE"), QString());
    }

    void currencyHeadsFollowTheGrandTotals()
    {
        openDatabase(false);
        addObjectWithWork(1, "Flat 1", 100.0, 2);
        addPay(30.0, 3); // euros only in a pay: the head stays although no row shows them
        exec("insert into Incom (IObject, Name_Incom, Value_Incom, ICurrency, Active, Commited)"
             " values (1, 'Refund', -10, 4, 1, 1)"); // a negative grand total: no head
        SetCurrentObjectProvider(
            [] { return ReportObject {.jobFormOpen = true, .path = "Flat 1", .title = "Flat 1", .id = 1}; });
        for (kit::Report* rep :
             std::initializer_list<kit::Report*> {new TPivotReport, new TJobReport, new TMaterialReport}) {
            std::unique_ptr<kit::Report> owned(rep);
            const QList<kit::ReportPage> pages = rep->layout();
            QCOMPARE(text1(pages, "labDoll"), lang("TNS_DOLL"));
            QCOMPARE(text1(pages, "labEuro"), lang("TNS_EURO"));
            QCOMPARE(text1(pages, "labUE"), QString());
        }
    }

    // --- the object limit ---------------------------------------------------------------

    void objectLimit_data()
    {
        QTest::addColumn<int>("object");
        QTest::addColumn<QStringList>("works");
        QTest::newRow("own rows and those below")
            << 2 << QStringList {"Work of Flat 1", "Work of Flat 1/Kitchen"};
        QTest::newRow("a leaf") << 3 << QStringList {"Work of Flat 1/Kitchen"};
        QTest::newRow("a longer sibling is not below") << 4 << QStringList {"Work of Flat 10"};
        QTest::newRow("underscore is no wildcard")
            << 5 << QStringList {"Work of Corp_1", "Work of Corp_1/Hall"};
        QTest::newRow("percent is no wildcard") << 9 << QStringList {"Work of 100%", "Work of 100%/Roof"};
        QTest::newRow("quotes stay data") << 13 << QStringList {"Work of O'Brien \"A\""};
        // "Bath/WC" is one title beside the folder Bath holding WC: one path, two objects.
        QTest::newRow("a title with a slash") << 14 << QStringList {"Work of Bath/WC"};
        QTest::newRow("the folder of the same path") << 15 << QStringList {"Work of Bath", "Work of Bath/WC"};
        QTest::newRow("top-level object: everything") << 1 << QStringList {};
    }
    void objectLimit()
    {
        QFETCH(int, object);
        QFETCH(QStringList, works);
        openDatabase(false);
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
            exec("insert into Works (IObject, Name_Work, UnitWhat, Units, UnitPrice, Summa, ICurrency, "
                 "Active, "
                 "Commited) values (:o, :n, 'm2', 1, 10, 10, 2, 1, 1)",
                 {{"o", id}, {"n", "Work of " + (path.isEmpty() ? QString::fromUtf8(o.title) : path)}});
        }
        const bool topLevel = objects[object - 1].owner == 0;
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
        printed.sort();
        if (topLevel)
            QCOMPARE(printed.size(), id);
        else
            QCOMPARE(printed, works);
        QCOMPARE(text1(pages, "labObject"), QStringLiteral("Object %1").arg(object));
    }

    void demoObjectCoversItsFlats()
    {
        openDatabase(true);
        SetCurrentObjectProvider([] {
            return ReportObject {
                .jobFormOpen = true, .path = "ул. Садовая, 12", .title = "ул. Садовая, 12", .id = 2};
        });
        TPivotReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        QCOMPARE(bands(pages, "QRSubDetail1"), 4);
        QCOMPARE(bands(pages, "QRSubDetail2"), 4);
        QCOMPARE(bands(pages, "QRSubDetail3"), 9); // pays are never limited
        QCOMPARE(text1(pages, "labSum1Doll"), QString("1560.00"));
        QCOMPARE(text1(pages, "labSum2Doll"), QString("666.00"));
        QCOMPARE(text1(pages, "labSum2Euro"), QString("60.00"));
        QCOMPARE(text1(pages, "labSum4Doll"), QString("1326.00")); // 1560 + 666 - 900
        QCOMPARE(text1(pages, "labObject"), QString("ул. Садовая, 12"));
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
        QCOMPARE(pages[0].bands.last().name, QString("QRBand3"));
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
        QCOMPARE(what->rect.left(), 10.0 + 91.4);
        QCOMPARE(pages[0].find("Name")->rect.width(), works ? 84.9 : 56.1);
        QCOMPARE(pages[0].find("SummaUE")->rect.right(), 10.0 + 177.8 + 10.4);
    }

    // --- the timesheet blank ------------------------------------------------------------------

    void timesheetLinesFollowTheCurrencyRows_data()
    {
        QTest::addColumn<int>("currencies");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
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
        for (int c = 4; c < currencies; ++c)
            exec("insert into Currency (Name_Currency) values ('Extra')");
        TTabelReport rep;
        const QList<kit::ReportPage> laid = rep.layout();
        QCOMPARE(laid.size(), pages);
        QCOMPARE(bands(laid, "QRBand2"), lines);
        QCOMPARE(bands(laid, "QRBand1"), 1);
        QCOMPARE(laid[0].bands.first().name, QString("QRBand1"));
        QCOMPARE(rep.title(), QString()); // the command sets it
    }

    void timesheetBlankIsRuled()
    {
        openDatabase(false);
        TTabelReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        const kit::ReportPage& p = pages[0];
        QStringList heads = p.allTexts();
        QCOMPARE(heads.first(), QString("ФИО"));
        QCOMPARE(heads.last(), QString("Итого"));
        QCOMPARE(heads.size(), 33);
        for (int d = 1; d <= 31; ++d)
            QCOMPARE(heads.at(d), QString::number(d));
        // Each line: one frame over the full width and 32 rules between the columns.
        QHash<int, QList<double>> rules;
        QHash<int, int> frames;
        for (const kit::PlacedItem& i : p.items) {
            if (i.band != "QRBand2")
                continue;
            if (i.kind == kit::PlacedItem::Kind::Line) {
                QCOMPARE(i.line.x1(), i.line.x2());
                QCOMPARE(i.line.length(), 7.0);
                rules[i.row] << i.line.x1() - 10.0;
            } else if (i.kind == kit::PlacedItem::Kind::Rect) {
                QCOMPARE(i.rect.width(), 190.0);
                ++frames[i.row];
            } else {
                QVERIFY2(i.kind != kit::PlacedItem::Kind::Text || i.text.isEmpty(), qPrintable(i.text));
            }
        }
        QCOMPARE(rules.size(), 36);
        for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
            QCOMPARE(it.value().size(), 32);
            QCOMPARE(frames.value(it.key()), 1);
            for (int k = 0; k < 32; ++k)
                QVERIFY(qAbs(it.value().at(k) - (21.2 + k * 5.08)) < 1e-9);
        }
        // The day numbers sit centred in their columns.
        const kit::PlacedItem* day1 = p.find("QRLabel2");
        QCOMPARE(day1->text, QString("1"));
        QVERIFY(qAbs(day1->rect.center().x() - (10.0 + 21.2 + 5.08 / 2)) < 1e-9);
    }

    // --- preview, failures and files -------------------------------------------------------------

    void previewCommandsSetTheTitle()
    {
        openDatabase(true);
        kit::ScriptedDialogs dialogs;
        TPivotReport pivot;
        TMaterialReport mat;
        TJobReport job;
        TTabelReport tabel;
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
        exec("drop view PivotView");
        TPivotReport rep;
        QVERIFY_THROWS_EXCEPTION(kit::DbError, rep.Preview());
        QVERIFY(rep.currentPreview() == nullptr);
    }

    void pdfFilesHoldCaptionsRowsAndTotals_data()
    {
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
        for (const QString& w : wanted)
            QVERIFY2(text.contains(w), qPrintable(w + " not in:\n" + text.left(2000)));
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
