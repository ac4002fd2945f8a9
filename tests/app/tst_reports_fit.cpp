// The four reports on a database of huge amounts and very long names: in
// the PDF a reader gets, no word overprints another or leaves its field,
// and the totals keep every digit.

#include "support/PdfWords.h"
#include "support/TestProgram.h"

#include "access/ZundADOQuery.h"
#include "kit/data/Connection.h"
#include "kit/report/ReportFont.h"
#include "reports/JobRpt.h"
#include "reports/MaterialRpt.h"
#include "reports/PivotRpt.h"
#include "reports/ReportHelpers.h"
#include "reports/TabelRpt.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fills a new SQLite database with oversized rows, runs the reports on it and measures where their
// text lands. One test runs for four reports: it saves a PDF, reads its words back with pdftotext
// and compares them page by page with the report's own layout. The other lays out a single report
// without a PDF and checks fonts, widths and cut names. Both open their own database first, and
// cleanup drops it and the global object provider afterwards.
constexpr int WorkRows = 60; // more than a page with the other sections
// A multiple of three, like the other counts: currencies cycle with 2 + i % 3, so 45 rows give 15
// per currency. The expected totals depend on this.
constexpr int MaterialRows = 45;
constexpr int PayRows = 45;

// A name of `length` characters made of words, so that a PDF reader sees
// many words in one field.
QString longName(const QString& stem, int n, int length)
{
    // The last word may be cut short: "Работа-0 " has 9 characters, so 300 hold 33 whole words and
    // "Раб".
    QString s;
    while (s.size() < length)
        s += QStringLiteral("%1-%2 ").arg(stem).arg(n);
    return s.left(length);
}

} // namespace

class TestReportsFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the database closes before its directory
    // is removed.
    std::unique_ptr<TestProgram> m_program;

    void exec(const QString& sql, const QVariantMap& params = {}) { m_program->exec(sql, params); }

    // 10^9 amounts in every currency and names of 300 characters, past the
    // columns' own limits.
    void openHugeDatabase()
    {
        // The directory is shared by all tests, so each opening needs its own file name: huge1.db,
        // huge2.db and so on.
        static int n = 0;
        m_program = std::make_unique<TestProgram>(
            TestProgram::Options {.demo = false,
                                  .dir = m_dir.path(),
                                  .fileName = QStringLiteral("huge%1.db").arg(++n),
                                  .locate = false,
                                  .upgrade = true});
        QVERIFY(m_program->isValid());
        // SQLite would otherwise refuse rows that break a CHECK constraint.
        exec("pragma ignore_check_constraints = on");
        // One transaction for all the inserts, so that SQLite does not commit each of them
        // separately.
        exec("begin");
        exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values (1, 0, 1, 0, :t, :t)",
             {{"t", longName("Объект", 1, 100)}});
        for (int i = 0; i < WorkRows; ++i)
            exec("insert into Works (IObject, Name_Work, UnitWhat, Units, UnitPrice, Summa, ICurrency, "
                 "Active, Commited)"
                 " values (1, :n, :u, 1000000000, 1000000000.01, 1000000000.01, :c, 1, 1)",
                 {{"n", longName("Работа", i, 300)}, {"u", longName("кв.м", i, 300)}, {"c", 2 + i % 3}});
        for (int i = 0; i < MaterialRows; ++i) {
            // The three inserts form a chain through last_insert_rowid(): Supply points to this
            // material, RasMat to that supply. Another insert between them would link the wrong
            // rows.
            exec("insert into Materials (Name_Material, Mark_Material) values (:n, :m)",
                 {{"n", longName("Материал", i, 300)}, {"m", longName("Марка", i, 300)}});
            exec("insert into Supply (IMaterial, Amount, Unit, UnitPrice, Summa, ICurrency, Active, Commited)"
                 " values (last_insert_rowid(), 1000000000, :u, 1, 1, 2, 1, 1)",
                 {{"u", longName("кг", i, 300)}});
            exec(
                "insert into RasMat (IObject, ISupply, Amount, UnitPrice, Summa, ICurrency, Active, Commited)"
                " values (1, last_insert_rowid(), 1000000000, 1000000000.01, 1000000000.01, :c, 1, 1)",
                {{"c", 2 + i % 3}});
        }
        for (int i = 0; i < PayRows; ++i) {
            // The payment takes its person from last_insert_rowid(), so it must directly follow
            // this insert.
            exec("insert into Persons (FIO) values (:f)", {{"f", longName("Иванов", i, 300)}});
            exec("insert into Pays (Name_Pay, Value_Pay, ICurrency, IPerson, Date_Pay, Active, Commited)"
                 " values (:n, 999999999.99, :c, last_insert_rowid(), '01.02.2024 10:00:00', 1, 1)",
                 {{"n", longName("Выплата", i, 300)}, {"c", 2 + i % 3}});
        }
        exec("commit");
    }

    // The numbers match the "report" column of the test data; anything but 0 to 2 gives the
    // timesheet.
    static std::unique_ptr<kit::Report> makeReport(int which)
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

private Q_SLOTS:
    void initTestCase() { QVERIFY(openTestLanguage()); }
    void cleanup()
    {
        // The provider is global and would otherwise carry over into the next test. Qt Test also
        // calls this after a skipped or failed test, when m_program may be null.
        SetCurrentObjectProvider(nullptr);
        m_program.reset();
    }

    void wordsStayInTheirFields_data()
    {
        QTest::addColumn<int>("report");
        // Totals, to the cent: 20 rows of 1000000000.01 per currency, and so on.
        QTest::addColumn<QStringList>("totals");
        // Works give 20 × 1000000000.01 and materials 15 × 1000000000.01 per currency, together
        // 35000000000.35. Less 15 payments of 999999999.99, or 14999999999.85, that leaves
        // 20000000000.50.
        QTest::newRow("summary") << 0
                                 << QStringList {"labSum1Doll=20000000000.20", "labSum2Doll=15000000000.15",
                                                 "labSum3Euro=35000000000.35", "labSum4UE=20000000000.50"};
        QTest::newRow("materials") << 1
                                   << QStringList {"labSum3Doll=15000000000.15", "labSum3UE=15000000000.15"};
        QTest::newRow("works") << 2 << QStringList {"labSum1Euro=20000000000.20", "labSum1UE=20000000000.20"};
        QTest::newRow("timesheet") << 3 << QStringList {};
    }
    void wordsStayInTheirFields()
    {
        QFETCH(int, report);
        QFETCH(QStringList, totals);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        openHugeDatabase();
        SetCurrentObjectProvider([] { return ReportObject {true, QString(), longName("Объект", 1, 300)}; });
        std::unique_ptr<kit::Report> rep = makeReport(report);
        ApplyPreviewTexts();
        const QString pdf = m_dir.filePath(QStringLiteral("fit%1.pdf").arg(report));
        QVERIFY(rep->saveAsPdf(pdf));
        const QList<kit::ReportPage>& pages = rep->pages();

        // The totals are whole, in the layout and in the PDF.
        QStringList pdfTexts;
        QString error;
        const QList<QList<PdfWord>> words = pdfWords(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Equal page counts let the loop below use one index for both lists.
        QCOMPARE(words.size(), pages.size());
        for (const auto& page : words)
            for (const PdfWord& w : page)
                pdfTexts << w.text;
        for (const QString& t : totals) {
            // Each entry is "item name=expected text", split at the first equals sign.
            const QString name = t.section(u'=', 0, 0), value = t.section(u'=', 1);
            QStringList laid;
            for (const kit::ReportPage& p : pages)
                laid << p.texts(name);
            // Comparing whole lists requires the total exactly once over all pages; a missing or
            // repeated one fails.
            QCOMPARE(laid, QStringList {value});
            // The list is searched for a whole word, so a total that is cut or broken in two does
            // not match.
            QVERIFY2(pdfTexts.contains(value), qPrintable(value));
        }

        for (int pg = 0; pg < pages.size(); ++pg) {
            const QList<PdfWord>& onPage = words[pg];
            for (int i = 0; i < onPage.size(); ++i) {
                const PdfWord& w = onPage[i];
                // Inside the field of a placed text that holds the word.
                bool inField = false;
                // Several items can contain the same word, so the search goes on until one also
                // encloses it.
                for (const kit::PlacedItem& item : pages[pg].items) {
                    if (item.kind != kit::PlacedItem::Kind::Text || !item.text.contains(w.text))
                        continue;
                    const QRectF f = mmToPt(item.rect);
                    // Glyph advances rounded at the PDF's resolution: up to about 1 %.
                    const double tolerance = 0.3 + 0.01 * f.width();
                    // Horizontally the word must fit; vertically it only has to overlap the field,
                    // so a word box taller than its field still passes.
                    if (w.box.left() >= f.left() - tolerance && w.box.right() <= f.right() + tolerance &&
                        w.box.bottom() > f.top() && w.box.top() < f.bottom()) {
                        inField = true;
                        break;
                    }
                }
                QVERIFY2(inField,
                         qPrintable(QStringLiteral("page %1: '%2' at %3..%4 pt is outside its field")
                                        .arg(pg + 1)
                                        .arg(w.text)
                                        .arg(w.box.left())
                                        .arg(w.box.right())));
                // Starting at i + 1 tests each pair once and never a word against itself.
                for (int j = i + 1; j < onPage.size(); ++j) {
                    const QRectF both = w.box.intersected(onPage[j].box);
                    // Words that merely touch pass: an overlap counts only from 0.2 pt in both
                    // directions. Boxes that do not meet intersect in an empty rectangle.
                    QVERIFY2(both.width() < 0.2 || both.height() < 0.2,
                             qPrintable(QStringLiteral("page %1: '%2' overprints '%3'")
                                            .arg(pg + 1)
                                            .arg(w.text, onPage[j].text)));
                }
            }
        }
        // The long names are there, cut: the PDF holds only what shows.
        if (report != 3) {
            const QString stem = report == 1 ? QStringLiteral("Материал") : QStringLiteral("Работа");
            const QString word = stem + QStringLiteral("-0");
            // How often the word would appear if row 0 were printed in full: 27 times for
            // "Материал-0", 33 for "Работа-0". The cut-off end does not count, and "Работа-10" is
            // a different word.
            const int whole = int(longName(stem, 0, 300).split(u' ').count(word));
            QVERIFY(pdfTexts.contains(word));
            QVERIFY(std::any_of(pdfTexts.cbegin(), pdfTexts.cend(),
                                [](const QString& t) { return t.endsWith(u'…'); }));
            // Fewer occurrences than in the full name prove that the hidden rest is absent from
            // the PDF, not just clipped from view.
            QVERIFY2(pdfTexts.count(word) < whole, qPrintable(QString::number(whole)));
        }
    }

    // Amounts keep their size and their columns widen; the names, at the
    // legible minimum, are cut.
    void hugeValuesShrinkAndLongNamesAreCut()
    {
        openHugeDatabase();
        TJobReport rep;
        const QList<kit::ReportPage> pages = rep.layout();
        // Only the first page is examined.
        const kit::ReportPage& p = pages[0];
        for (const kit::PlacedItem& i : p.items) {
            if (i.kind != kit::PlacedItem::Kind::Text || i.text.isEmpty())
                continue;
            // Measured in the font the item was placed with, so any shrinking is already included.
            const double width = kit::textWidthMm(i.font, i.text);
            // The margin of 1e-6 mm only absorbs floating-point rounding.
            if (i.clip)
                QVERIFY2(width <= i.rect.width() + 1e-6, qPrintable(i.name + ": " + i.text));
            if (i.name == "Name") {
                // The name is still too long at the smallest allowed size, so both steps show: the
                // font is at its minimum and the end is replaced by an ellipsis, while the start
                // survives.
                QCOMPARE(i.font.pointSizeF(), kit::ReportTextItem::LegibleMinimum);
                QVERIFY(i.text.endsWith(u'…'));
                QVERIFY(i.text.startsWith("Работа-"));
            }
            // Numbers get columns as wide as they are, at the report's 6 pt.
            if (i.name == "SummaDoll" || i.name == "Cost") {
                QCOMPARE(i.text, QString("1000000000.01"));
                QCOMPARE(i.font.pointSizeF(), 6.0);
                // No margin here, unlike the check for clipped items: the column must really hold
                // the number.
                QVERIFY2(width <= i.rect.width(), qPrintable(i.name));
            }
        }
    }
};

// Supplies main() with the application object. The moc include must follow because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestReportsFit)
#include "tst_reports_fit.moc"
