/*
 * Runs FindDialog against a real DataSet over a small five-row table and checks which records its
 * searches visit. Each test gets its own database file, connection, scripted dialog service, data
 * set and dialog, built in that order and released in reverse. A test sets the target, text and
 * options, steps with findNext, then reads the cursor from the data set and the not-found messages
 * from the scripted dialogs. Matches at the starting cell count last or not at all, so the
 * expected lists depend on where the cursor is placed first.
 */
#include "support/TestEngine.h"
#include <kit/data/DataSet.h>
#include <kit/grid/FindDialog.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kit;

// Lets the enum travel through the QVariant-based columns of the data-driven tests, where
// addColumn and QFETCH need a registered type.
Q_DECLARE_METATYPE(kit::FindMatch)
Q_DECLARE_METATYPE(kit::FindDirection)

namespace {
// With the rows ordered by ID, record numbers equal IDs, which the expected lists rely on. The
// overlaps are deliberate test material: "anna" occurs in rows 1, 3 and 5 at different places and
// in different case, 10.5 in rows 1 and 4, and the date of row 1 returns in row 5 with a time.
const char* kSchema = R"(
create table Person (ID integer primary key, Name varchar(30), Amount decimal(18,2), Born datetime);
insert into Person values
  (1, 'Anna', 10.5, '1980-03-01'),
  (2, 'Bob', 2, '1975-12-24'),
  (3, 'anna-maria', 7.25, null),
  (4, 'Carl', 10.5, '1990-01-15'),
  (5, 'Hanna', 3, '1980-03-01 08:00:00');
)";

FindDialogTexts someTexts()
{
    FindDialogTexts t;
    t.caption = "Find text";
    t.textToFind = "Text to find:";
    t.findIn = "Find in:";
    t.allColumns = "<All columns>";
    t.direction = "Direction:";
    // Entries are matched to the directions by position, so a translation must keep this order;
    // the same holds for matchTypes.
    t.directions = QStringList {"Up", "Down", "All"};
    t.matching = "Matching:";
    t.matchTypes = QStringList {"From any part of field", "Whole field", "From beginning of field"};
    t.caseSensitive = "Case sensitive";
    t.formatSensitive = "Format sensitive";
    t.findNext = "Find next";
    t.cancel = "Cancel";
    t.notFound = "Text not found";
    return t;
}
} // namespace

class TestFindDialog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The data set is opened through this connection and the dialog is given a raw pointer to the
    // data set, so the connection must be the last of the four to go.
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<DataSet> m_ds;
    std::unique_ptr<FindDialog> m_find;
    // Column numbers in these tests are positions in this list: 0 is Name, 1 Amount, 2 Born. ID is
    // left out, so a search for "2" cannot hit a key.
    const QList<FindColumn> m_columns {{"Name", "Name"}, {"Amount", "Amount"}, {"Born", "Born"}};

    // Presses Find next until nothing is found; the record numbers visited.
    QList<int> visits(int limit = 6)
    {
        QList<int> out;
        // The limit is what ends a search in all directions, which wraps round and keeps finding
        // the same rows.
        for (int i = 0; i < limit; ++i) {
            if (!m_find->findNext())
                break;
            out << m_ds->recNo();
        }
        return out;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no cursor
    // position, option or recorded message box carries over.
    void init()
    {
        // Static, so that the number grows over the whole run and each call opens a new file,
        // f1.db, f2.db and so on, instead of one already filled by execScript.
        static int n = 0;
        m_conn = std::make_unique<Connection>();
        // Must precede the data set, which is created without being told a connection.
        Connection::setDefaultConnection(m_conn.get());
        m_conn->setDatabaseName(testDatabaseName(m_dir.filePath(QStringLiteral("f%1.db").arg(++n))));
        m_conn->openOrCreate();
        m_conn->execScript(QString::fromUtf8(kSchema));
        m_dialogs = std::make_unique<ScriptedDialogs>(ScriptedDialogs::Unscripted::OkBoxes);
        m_ds = std::make_unique<DataSet>();
        m_ds->setCommandText("select * from Person order by ID;");
        m_ds->open();
        m_find = std::make_unique<FindDialog>();
        m_find->setTexts(someTexts());
    }
    void cleanup()
    {
        m_find.reset();
        m_ds.reset();
        m_dialogs.reset();
        m_conn.reset();
    }

    void startsOnAnyPartAndAllDirections()
    {
        QCOMPARE(m_find->matchType(), FindMatch::AnyPart);
        QCOMPARE(m_find->direction(), FindDirection::All);
        // Constructing the dialog is enough to make it the one that instance() returns.
        QCOMPARE(FindDialog::instance(), m_find.get());
    }

    void textsComeFromOutsideAndPositionsStay()
    {
        // The choices are made before the texts are replaced, to prove that refilling the combo
        // boxes keeps the selected position: Down is the second entry, so "Down" turns into
        // "Вниз".
        m_find->setDirection(FindDirection::Down);
        m_find->setMatchType(FindMatch::WholeField);
        FindDialogTexts t = someTexts();
        t.directions = QStringList {"Вверх", "Вниз", "Везде"};
        t.matchTypes = QStringList {"С любой части", "Целиком", "С начала"};
        t.caption = "Поиск";
        m_find->setTexts(t);
        m_find->setTarget(m_ds.get(), m_columns, 0);
        QCOMPARE(m_find->windowTitle(), QString("Поиск"));
        auto* dir = m_find->findChild<QComboBox*>("cbDirection");
        auto* match = m_find->findChild<QComboBox*>("cbMatch");
        auto* in = m_find->findChild<QComboBox*>("cbFindIn");
        QCOMPARE(dir->currentText(), QString("Вниз"));
        QCOMPARE(match->currentText(), QString("Целиком"));
        QCOMPARE(m_find->direction(), FindDirection::Down);
        QCOMPARE(m_find->matchType(), FindMatch::WholeField);
        // Three columns plus the entry for all columns, which comes first; column 0 is therefore
        // item 1 of the box.
        QCOMPARE(in->count(), 4);
        QCOMPARE(in->itemText(0), QString("<All columns>"));
        QCOMPARE(in->currentText(), QString("Name"));
        QCOMPARE(m_find->findNextButton()->text(), QString("Find next"));
        QCOMPARE(m_find->cancelButton()->text(), QString("Cancel"));
    }

    void findsByMatchTypeDirectionAndCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<FindMatch>("match");
        QTest::addColumn<FindDirection>("direction");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("startRecNo");
        QTest::addColumn<QList<int>>("visited");
        using M = FindMatch;
        using D = FindDirection;
        // The search starts after the current cell, so row 1 itself is not reported although
        // "Anna" matches; going down then gives anna-maria (3) and Hanna (5).
        QTest::newRow("any part down") << "anna" << M::AnyPart << D::Down << false << 1 << QList<int> {3, 5};
        QTest::newRow("any part up") << "anna" << M::AnyPart << D::Up << false << 5 << QList<int> {3, 1};
        QTest::newRow("whole field down")
            << "anna" << M::WholeField << D::Down << false << 1 << QList<int> {};
        // Row 1 is the sole whole match. Going down from row 2 the search wraps to it, and each
        // further step makes a full circle back to the same row.
        QTest::newRow("whole field all wraps")
            << "anna" << M::WholeField << D::All << false << 2 << QList<int> {1, 1, 1};
        QTest::newRow("from beginning")
            << "anna" << M::FromBeginning << D::Down << false << 1 << QList<int> {3};
        QTest::newRow("from beginning up")
            << "b" << M::FromBeginning << D::Up << false << 5 << QList<int> {2};
        QTest::newRow("case sensitive") << "Anna" << M::AnyPart << D::Down << true << 1 << QList<int> {};
        // Row 1 is passed over on each round because of its capital A.
        QTest::newRow("case sensitive all")
            << "anna" << M::AnyPart << D::All << true << 1 << QList<int> {3, 5, 3, 5};
        QTest::newRow("all from the last row")
            << "a" << M::FromBeginning << D::All << false << 5 << QList<int> {1, 3, 1};
        QTest::newRow("down stops at the end")
            << "Carl" << M::WholeField << D::Down << false << 4 << QList<int> {};
    }
    void findsByMatchTypeDirectionAndCase()
    {
        QFETCH(QString, text);
        QFETCH(FindMatch, match);
        QFETCH(FindDirection, direction);
        QFETCH(bool, caseSensitive);
        QFETCH(int, startRecNo);
        QFETCH(QList<int>, visited);
        m_ds->setRecNo(startRecNo);
        m_find->setTarget(m_ds.get(), m_columns, 0);
        m_find->setFindText(text);
        m_find->setMatchType(match);
        m_find->setDirection(direction);
        m_find->setCaseSensitive(caseSensitive);
        // A wrapping search is stopped after the expected number of finds, with at least one
        // attempt. The others get 6, more than the five rows, so they must end by failing, which
        // gives exactly one message box.
        const int limit = direction == FindDirection::All ? std::max(1, int(visited.size())) : 6;
        const QList<int> got = visits(limit);
        QCOMPARE(got, visited);
        if (direction != FindDirection::All) {
            // The search ended with the not-found message, the cursor on the last find.
            QCOMPARE(m_dialogs->messageBoxes().size(), 1);
            QCOMPARE(m_ds->recNo(), visited.isEmpty() ? startRecNo : visited.last());
        }
    }

    void formatSensitiveComparesTheShownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("formatSensitive");
        QTest::addColumn<QList<int>>("visited");
        // The start is row 2 with the default direction, so row 4 comes before row 1, which is
        // reached by wrapping. The shown text has two decimals, "10.50", while the raw value reads
        // "10.5".
        QTest::newRow("shown money") << "10.50" << true << QList<int> {4, 1};
        QTest::newRow("raw money") << "10.50" << false << QList<int> {};
        QTest::newRow("raw value") << "10.5" << false << QList<int> {4, 1};
        QTest::newRow("raw value is not the shown one") << "10.5" << true << QList<int> {};
    }
    void formatSensitiveComparesTheShownText()
    {
        QFETCH(QString, text);
        QFETCH(bool, formatSensitive);
        QFETCH(QList<int>, visited);
        m_ds->setRecNo(2);
        m_find->setTarget(m_ds.get(), m_columns, 1);
        m_find->setFindText(text);
        m_find->setMatchType(FindMatch::WholeField);
        m_find->setFormatSensitive(formatSensitive);
        QCOMPARE(visits(std::max(1, int(visited.size()))), visited);
        if (visited.isEmpty())
            QCOMPARE(m_dialogs->messageBoxes().size(), 1);
    }

    void allColumnsGoesCellByCell()
    {
        m_ds->setRecNo(1);
        m_find->setTarget(m_ds.get(), m_columns, 0); // the grid stands on Name
        m_find->setSearchColumn(-1);
        QCOMPARE(m_find->searchColumn(), -1);
        m_find->setFindText("1980");
        m_find->setDirection(FindDirection::Down);
        QList<QPair<int, int>> found;
        // The callback refers to the local list, so no search may run after this function returns;
        // cleanup discards the dialog.
        m_find->onFound = [&](int row, int column) { found << qMakePair(row, column); };
        QVERIFY(m_find->findNext()); // the current row's later cells come first
        QVERIFY(m_find->findNext());
        QVERIFY(!m_find->findNext());
        // Rows are zero-based here, unlike recNo: {0, 2} is the Born cell of record 1 and {4, 2}
        // that of record 5.
        QCOMPARE(found, (QList<QPair<int, int>> {{0, 2}, {4, 2}}));
        // With a column chosen, only that column counts.
        m_ds->setRecNo(1);
        m_find->setSearchColumn(0);
        m_find->setFindText("2");
        QVERIFY(!m_find->findNext());
        m_find->setSearchColumn(-1);
        // The failed search left the cursor on record 1, so this one goes on from there and stops
        // at Bob, whose Amount is 2.
        QVERIFY(m_find->findNext());
        QCOMPARE(m_ds->recNo(), 2);
    }

    void searchFollowsTheRowsShown()
    {
        m_ds->setSort("Name DESC");
        m_ds->first(); // Hanna, Carl, Bob, anna-maria, Anna (case ignored)
        m_find->setTarget(m_ds.get(), m_columns, 0);
        m_find->setFindText("anna");
        m_find->setDirection(FindDirection::Down);
        // The cursor stands on Hanna, which also contains "anna" but is the starting cell. The
        // next match in the sorted order is record 4, although its ID is 3.
        QVERIFY(m_find->findNext());
        QCOMPARE(m_ds->fieldByName("Name")->asString(), QString("anna-maria"));
        QCOMPARE(m_ds->recNo(), 4);
    }

    void notFoundIsToldThroughTheDialogService()
    {
        m_find->setTarget(m_ds.get(), m_columns, 0);
        m_find->setFindText("nobody");
        m_find->findNextButton()->click();
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        const DialogCall box = m_dialogs->messageBoxes().first();
        QCOMPARE(box.text, QString("Text not found"));
        QCOMPARE(box.caption, QString("Find text"));
        QCOMPARE(box.flags & MB_ICONMASK, MB_ICONINFORMATION);
        QCOMPARE(m_ds->recNo(), 1);
        // No target, or a closed one, is not found either.
        m_ds->close();
        // A closed data set must give false and a second message box, not an error.
        QVERIFY(!m_find->findNext());
        QCOMPARE(m_dialogs->messageBoxes().size(), 2);
    }

    void showForPrefillsAndCancelHides()
    {
        m_find->showFor(m_ds.get(), m_columns, 2, "01.03.1980");
        QVERIFY(m_find->isVisible());
        QVERIFY(!m_find->isModal());
        QCOMPARE(m_find->findText(), QString("01.03.1980"));
        QCOMPARE(m_find->searchColumn(), 2);
        m_find->setFormatSensitive(true);
        // Whole-field matching on the shown text rules out row 5, which has the same date but also
        // a time. Row 1 is then the only match, reached after a full circle.
        m_find->setMatchType(FindMatch::WholeField);
        QVERIFY(m_find->findNext());
        QCOMPARE(m_ds->recNo(), 1); // the one in the current row comes last with "All"
        m_find->cancelButton()->click();
        QVERIFY(!m_find->isVisible());
    }
};

QTEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
