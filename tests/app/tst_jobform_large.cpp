// The job window on a firm of some 10^5 works: its summary shows its first
// rows at once and the rest come in while the window answers; nothing the
// window does on opening (painting the rows' marks, its status line) waits
// for the whole list, and the status line counts it once it is in.
#include "tst_jobform_fixture.h"
#include <kit/data/Connection.h>
#include <kit/grid/DataGrid.h>

#include <QElapsedTimer>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

class TestJobFormLarge : public QObject {
    Q_OBJECT
    JobFormFixture f;

private slots:
    void initTestCase() { QVERIFY(f.initCase()); }
    void cleanup() { f.cleanup(); }

    // The demo's works many times over, made by the engine itself.
    int makeLargeFirm()
    {
        QStringList columns = f.conn->columnNames(QStringLiteral("Works"));
        columns.removeAll(QStringLiteral("ID_Work"));
        f.conn->execScript(QStringLiteral("insert into Works (%1) with recursive n(i) as (select 1 union all "
                                          "select i + 1 from n where i < 25000) select %1 from Works, n;")
                               .arg(columns.join(QStringLiteral(", "))));
        return f.conn->scalar(QStringLiteral("select count(*) from PivotView;")).toInt();
    }

    // Brought to the front while its summary still comes in, the window
    // keeps the rows it has and takes the rest: nothing is read twice.
    void broughtToTheFrontWhileReading()
    {
        f.init();
        const int total = makeLargeFirm();
        f.open(QSize(1280, 800));
        auto* summary = the<kit::DataSet>(f.form, "dsPivotSum");
        QVERIFY(summary->isReading());
        int reads = 0;
        const QString sql = summary->commandText();
        f.conn->setStatementLog([&](const QString& s) { reads += s == sql; });
        f.form->FormDeactivate();
        f.form->FormActivate();
        JobFormFixture::idle();
        f.conn->setStatementLog(nullptr);
        QCOMPARE(reads, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!summary->isReading(), 30000);
        QCOMPARE(summary->recordCountSoFar(), total);
    }

    void summaryComesInWhileTheWindowAnswers()
    {
        f.init();
        const int total = makeLargeFirm();
        QVERIFY(total > 200000);

        f.open(QSize(1280, 800));
        auto* summary = the<kit::DataSet>(f.form, "dsPivotSum");
        QVERIFY(summary->isActive());
        QVERIFY2(summary->isReading(), "the opening waited for the whole summary");
        QVERIFY(summary->recordCountSoFar() > 0);
        auto* grid = the<kit::DataGrid>(f.form, "gridPasport");
        QVERIFY(grid->model()->rowCount() > 0);

        QElapsedTimer t;
        t.start();
        QList<qint64> beats {0};
        QTimer beat;
        beat.setInterval(50);
        connect(&beat, &QTimer::timeout, [&] { beats << t.elapsed(); });
        beat.start();
        QTRY_VERIFY_WITH_TIMEOUT(!summary->isReading(), 30000);
        beats << t.elapsed();
        qint64 gap = 0;
        for (int i = 1; i < beats.size(); ++i)
            gap = std::max(gap, beats[i] - beats[i - 1]);
        qInfo("%d summary rows in %lld ms after the opening, the longest gap %lld ms", total, t.elapsed(),
              gap);
        QVERIFY2(gap <= 200, qPrintable(QString::number(gap)));
        QCOMPARE(summary->recordCountSoFar(), total);
        QCOMPARE(grid->model()->rowCount(), total);

        JobFormFixture::idle();
        const QString status = the<QStatusBar>(f.form, "StatusBar")->currentMessage();
        QVERIFY2(status.contains(QString::number(total)), qPrintable(status));
    }
};

QTEST_MAIN(TestJobFormLarge)
#include "tst_jobform_large.moc"
