// A list of a million rows read while the window goes on answering: a timer
// of the screen's thread keeps its beat, the grid shows the first rows while
// the rest come in, a step that needs every row gets them all, a write on
// the same connection waits for the read, and a second request replaces the
// first.

#include "support/TestEngine.h"
#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DataGrid.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace kit;

namespace {

constexpr int kRows = 1000000;
constexpr int kBeatMs = 50;
constexpr int kMostGapMs = 200;

// Rows made by the engine itself: a million inserts of the program's would
// take longer than the test.
const char* kSchema = R"(
create table Big (ID integer primary key, Name varchar(20), Amount decimal(12,2), Kind integer);
insert into Big (ID, Name, Amount, Kind)
  with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000)
  select i, 'name ' || i, i % 1000, i % 7 from n;
create table Small (ID integer primary key, Name varchar(20));
insert into Small values (1, 'one'), (2, 'two');
)";

// Spins the event loop until the data set's read ends; false on a timeout.
bool waitForEnd(DataSet& ds, int ms = 60000)
{
    if (!ds.isReading())
        return true;
    QEventLoop loop;
    QObject::connect(&ds, &DataSet::readFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return !ds.isReading();
}

} // namespace

class TestBackgroundRead : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;

    void openBig(DataSet& ds, const QString& sql = QStringLiteral("select * from Big;"))
    {
        ds.setReadInBackground(true);
        ds.setCommandText(sql);
        ds.open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_conn = std::make_unique<Connection>();
        Connection::setDefaultConnection(m_conn.get());
        m_conn->setDatabaseName(testDatabaseName(m_dir.filePath(QStringLiteral("big.db"))));
        m_conn->openOrCreate();
        QElapsedTimer t;
        t.start();
        m_conn->execScript(QString::fromUtf8(kSchema));
        qInfo("fixture of %d rows made in %lld ms", kRows, t.elapsed());
    }
    void cleanupTestCase()
    {
        Connection::setDefaultConnection(nullptr);
        m_conn.reset();
    }

    // The beat of a timer posted every 50 ms never stops for more than 200 ms
    // while the list is read, and the grid has its first screen of rows
    // (with the busy mark) before the read ends; the whole list is there at
    // the end.
    void neverFrozen()
    {
        // The same read at once, for the figures.
        QElapsedTimer t;
        {
            DataSet plain;
            plain.setCommandText(QStringLiteral("select * from Big;"));
            t.start();
            plain.open();
            qInfo("read at once: %lld ms", t.elapsed());
            QCOMPARE(plain.recordCount(), kRows);
        }

        QWidget window;
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        DataSet ds;
        DataSource src(&ds);
        auto* grid = new DataGrid(&window);
        window.layout()->addWidget(grid);
        grid->setDataSource(&src);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        grid->setFocus();

        QList<qint64> beats;
        int rowsAtFirstBeat = -1;
        bool markAtFirstBeat = false;
        bool movedWhileReading = false;
        QTimer beat;
        beat.setInterval(kBeatMs);
        t.start();
        connect(&beat, &QTimer::timeout, [&] {
            beats << t.elapsed();
            if (rowsAtFirstBeat < 0 && ds.isReading()) {
                rowsAtFirstBeat = grid->model()->rowCount();
                markAtFirstBeat = grid->findChild<QProgressBar*>(QStringLiteral("readingMark"))->isVisible();
                // A key pressed meanwhile moves the row at once.
                QTest::keyClick(grid, Qt::Key_Down);
                movedWhileReading = ds.recNo() == 2 && ds.isReading();
            }
        });
        beat.start();
        qint64 opened = -1;
        QTimer::singleShot(0, [&] {
            openBig(ds);
            opened = t.elapsed();
        });
        QTRY_VERIFY_WITH_TIMEOUT(opened >= 0, 10000);
        QVERIFY(waitForEnd(ds));
        const qint64 total = t.elapsed();
        beat.stop();

        beats.prepend(0);
        beats << total;
        qint64 gap = 0;
        for (int i = 1; i < beats.size(); ++i)
            gap = std::max(gap, beats[i] - beats[i - 1]);
        qInfo(
            "read in the background: %lld ms in all, open() returned after %lld ms, %lld beats, the longest "
            "gap %lld ms",
            total, opened, qint64(beats.size() - 2), gap);
        QVERIFY2(gap <= kMostGapMs, qPrintable(QStringLiteral("a gap of %1 ms").arg(gap)));

        // A screen of rows at least, while the read still went on.
        const int screen = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
        QVERIFY2(rowsAtFirstBeat >= screen, qPrintable(QString::number(rowsAtFirstBeat)));
        QVERIFY(rowsAtFirstBeat < kRows);
        QVERIFY(markAtFirstBeat);
        QVERIFY(movedWhileReading);
        QVERIFY(!grid->findChild<QProgressBar*>(QStringLiteral("readingMark"))->isVisible());

        QCOMPARE(grid->model()->rowCount(), kRows);
        QCOMPARE(ds.recordCountSoFar(), kRows);
        QCOMPARE(ds.valueAt(kRows - 1, 0).toInt(), kRows);
        QCOMPARE(ds.valueAt(kRows - 1, 1).toString(), QStringLiteral("name %1").arg(kRows));
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(ds.readStamp().valid);
    }

    // Each of these needs the whole list: asked while the rows still come
    // in, it gets the answer of the whole list.
    void stepsThatNeedEveryRow_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("expected");
        QTest::newRow("count") << "count" << kRows;
        QTest::newRow("last") << "last" << kRows;
        QTest::newRow("locate") << "locate" << kRows - 1;
        QTest::newRow("move past the rows in") << "moveBy" << kRows;
        QTest::newRow("filter") << "filter" << 10;
        QTest::newRow("order") << "sort" << kRows;
        QTest::newRow("edit the last row") << "edit" << kRows;
    }
    void stepsThatNeedEveryRow()
    {
        QFETCH(QString, step);
        QFETCH(int, expected);
        DataSet ds;
        openBig(ds);
        QVERIFY(ds.isReading());
        QVERIFY(ds.recordCountSoFar() > 0);
        QVERIFY(ds.recordCountSoFar() < kRows);
        int got = -1;
        if (step == QLatin1String("count")) {
            got = ds.recordCount();
        } else if (step == QLatin1String("last")) {
            ds.last();
            got = ds.fieldByName(QStringLiteral("ID"))->asInteger();
        } else if (step == QLatin1String("locate")) {
            QVERIFY(ds.locate(QStringLiteral("ID"), kRows - 1));
            got = ds.fieldByName(QStringLiteral("ID"))->asInteger();
        } else if (step == QLatin1String("moveBy")) {
            ds.moveBy(kRows + 10);
            got = ds.fieldByName(QStringLiteral("ID"))->asInteger();
        } else if (step == QLatin1String("filter")) {
            ds.setFilter(QStringLiteral("ID > 999990"));
            ds.setFiltered(true);
            got = ds.recordCount();
        } else if (step == QLatin1String("sort")) {
            ds.setSort(QStringLiteral("ID DESC"));
            got = ds.valueAt(0, 0).toInt();
            QCOMPARE(ds.fieldByName(QStringLiteral("ID"))->asInteger(), 1); // the row it stood on
        } else if (step == QLatin1String("edit")) {
            ds.last();
            ds.edit();
            ds.fieldByName(QStringLiteral("Kind"))->setValue(100);
            ds.post();
            got = ds.fieldByName(QStringLiteral("ID"))->asInteger();
            QCOMPARE(m_conn->scalar(QStringLiteral("select Kind from Big where ID = 1000000;")).toInt(), 100);
            m_conn->exec(QStringLiteral("update Big set Kind = 1000000 % 7 where ID = 1000000;"));
        }
        QCOMPARE(got, expected);
        QVERIFY(!ds.isReading());
        QCOMPARE(ds.recordCountSoFar(), step == QLatin1String("filter") ? 10 : kRows);
    }

    // A second request while the rows come in: the first read's rows go, no
    // more of them arrive, and the grid shows the second's.
    void secondRequestCancelsTheFirst_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("read again for other parameters") << "params";
        QTest::newRow("another statement") << "statement";
        QTest::newRow("closed") << "close";
    }
    void secondRequestCancelsTheFirst()
    {
        QFETCH(QString, request);
        QWidget window;
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        DataSet ds;
        DataSource src(&ds);
        auto* grid = new DataGrid(&window);
        window.layout()->addWidget(grid);
        grid->setDataSource(&src);
        window.show();
        ds.setParam(QStringLiteral("low"), 0);
        openBig(ds, QStringLiteral("select * from Big where ID > :low;"));
        QVERIFY(ds.isReading());
        int finished = 0;
        int appended = 0;
        connect(&ds, &DataSet::readFinished, [&] { ++finished; });
        connect(&src, &DataSource::rowsAppended, [&] { ++appended; });
        {
            // One slice after the first, and the read still going on.
            QEventLoop slice;
            connect(&src, &DataSource::rowsAppended, &slice, &QEventLoop::quit);
            QTimer::singleShot(10000, &slice, &QEventLoop::quit);
            slice.exec();
        }
        QVERIFY(appended > 0);
        QVERIFY(ds.isReading());
        int expected = 0;
        if (request == QLatin1String("params")) {
            ds.setParam(QStringLiteral("low"), kRows - 100);
            ds.requery();
            expected = 100;
        } else if (request == QLatin1String("statement")) {
            ds.close();
            ds.setCommandText(QStringLiteral("select * from Small;"));
            ds.open();
            expected = 2;
        } else {
            ds.close();
        }
        QVERIFY(!ds.isReading());
        appended = 0;
        QTest::qWait(4 * kBeatMs);
        QCOMPARE(finished, 0);
        QCOMPARE(appended, 0);
        QCOMPARE(ds.isActive() ? ds.recordCount() : 0, expected);
        QCOMPARE(grid->model()->rowCount(), expected);
        QVERIFY(!grid->findChild<QProgressBar*>(QStringLiteral("readingMark"))->isVisible());
        if (expected)
            QCOMPARE(ds.valueAt(expected - 1, 0).toInt(), request == QLatin1String("params") ? kRows : 2);
    }

    // A write on the connection while a list comes in: the read takes the
    // rest of its rows first, so they are all as before the write, and its
    // stamp tells the list is no longer current.
    void aWriteWaitsForTheRead()
    {
        DataSet ds;
        openBig(ds);
        QVERIFY(ds.isReading());
        m_conn->exec(QStringLiteral("update Big set Name = 'changed' where ID = 1000000;"));
        QCOMPARE(ds.recordCountSoFar(), kRows);
        // (A server's rows take the order of their key at the end.)
        QVERIFY(waitForEnd(ds));
        QCOMPARE(ds.valueAt(kRows - 1, 1).toString(), QStringLiteral("name %1").arg(kRows));
        QVERIFY(ds.readStamp().valid);
        QVERIFY(!(ds.readStamp() == m_conn->changeStamp()));
        m_conn->exec(QStringLiteral("update Big set Name = 'name 1000000' where ID = 1000000;"));
    }

    // A read that went on after open ends as the same read made at once
    // would: the same fields of the same types, the same values. A column
    // of no declared type takes its type from every row, not from those of
    // the first slice (here only the last row's value is not whole).
    void endsAsAnOrdinaryRead_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a table") << "select * from Big;";
        QTest::newRow("columns of no declared type")
            << "select ID, case when ID = 1000000 then 0.5 else ID end as Mixed, Kind * 2 as Twice, "
               "case when ID = 1000000 then 'text' else 'n' || ID end as Texts, "
               "case when ID > 900000 then ID end as Late from Big;";
    }
    void endsAsAnOrdinaryRead()
    {
        QFETCH(QString, sql);
        DataSet plain;
        plain.setCommandText(sql);
        plain.open();
        DataSet ds;
        openBig(ds, sql);
        QVERIFY(ds.isReading());
        QVERIFY(waitForEnd(ds));
        QCOMPARE(ds.recordCount(), plain.recordCount());
        QCOMPARE(ds.fieldCount(), plain.fieldCount());
        for (int i = 0; i < ds.fieldCount(); ++i) {
            QCOMPARE(ds.field(i)->fieldName(), plain.field(i)->fieldName());
            QCOMPARE(int(ds.field(i)->dataType()), int(plain.field(i)->dataType()));
            for (int row : {0, 1, kRows / 2, kRows - 2, kRows - 1}) {
                QCOMPARE(ds.valueAt(row, i), plain.valueAt(row, i));
                QCOMPARE(ds.displayTextAt(row, i), plain.displayTextAt(row, i));
            }
        }
    }

    // The rows of the later slices are as the first's: their calculated
    // fields filled, the filter applied as they come in, and bookmarks
    // of their own that find them.
    void laterRowsAsTheFirst()
    {
        auto prepare = [](DataSet& ds) {
            ds.addCalcField(QStringLiteral("Double"), FieldType::Integer);
            ds.onCalcFields = [](DataSet& d) {
                d.fieldByName(QStringLiteral("Double"))
                    ->setValue(d.fieldByName(QStringLiteral("ID"))->asInteger() * 2);
            };
            ds.setFilter(QStringLiteral("Kind = 3"));
            ds.setFiltered(true);
        };
        DataSet plain;
        prepare(plain);
        plain.setCommandText(QStringLiteral("select * from Big;"));
        plain.open();
        DataSet ds;
        prepare(ds);
        openBig(ds);
        QVERIFY(ds.isReading());
        QVERIFY(waitForEnd(ds));
        const int n = plain.recordCount();
        QCOMPARE(ds.recordCountSoFar(), n);
        const int doubled = ds.fieldByName(QStringLiteral("Double"))->index();
        QList<Bookmark> seen;
        for (int row : {0, 1, n / 2, n - 2, n - 1}) {
            QCOMPARE(ds.valueAt(row, 0), plain.valueAt(row, 0));
            QCOMPARE(ds.valueAt(row, doubled).toLongLong(), ds.valueAt(row, 0).toLongLong() * 2);
            const Bookmark b = ds.bookmarkAt(row);
            QVERIFY(!seen.contains(b));
            seen << b;
            ds.gotoBookmark(b);
            QCOMPARE(ds.fieldByName(QStringLiteral("ID"))->value(), plain.valueAt(row, 0));
        }
    }

    // A read done within its first slice is an ordinary one: nothing goes on
    // after open, and a data set not asked to read on never does.
    void shortReadsStayOrdinary()
    {
        DataSet small;
        openBig(small, QStringLiteral("select * from Small;"));
        QVERIFY(!small.isReading());
        QCOMPARE(small.recordCountSoFar(), 2);
        QVERIFY(small.readStamp().valid);

        DataSet big;
        big.setCommandText(QStringLiteral("select * from Big where ID <= 300000;"));
        big.open();
        QVERIFY(!big.isReading());
        QCOMPARE(big.recordCountSoFar(), 300000);
    }
};

QTEST_MAIN(TestBackgroundRead)
#include "tst_backgroundread.moc"
