// The timesheet of the job window on the demo database: the rows made for
// the cell under the cursor, the hours editor and the month picker.

#include "tst_jobform_fixture.h"

#include "framework/ZundDBGrid.h"

#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/GridColumn.h>

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QScrollBar>

// Drives the job window's timesheet against a database and checks both what the widgets show and
// what the Tabel table holds afterwards. Most tests open the form with onTimesheet, which puts the
// grid on a person, and then move the cursor with moveTo. Reaching a day column is what makes or
// finds the row that the hours panel edits, so the checks follow in that order: cursor, idle, then
// datasets and database. Widgets and datasets are looked up by object name, and moveTo needs a
// form already opened through the fixture.
class TestJobFormTabel : public QObject {
    Q_OBJECT

private:
    JobFormFixture f;

    // The timesheet shown on the month of `month`, the grid on the person.
    TJobForm* onTimesheet(int person, const QDate& month = QDate())
    {
        TJobForm* w = f.open();
        // The picker is set before the tab is shown. Without a valid date it is left alone, and
        // the timesheet opens on the month the tests take to be the current one.
        if (month.isValid())
            the<kit::DbDateEdit>(w, "editTabelDate")->setDate(month);
        f.show(the<kit::TabSheet>(w, "TabSheetTabel"));
        // A missing person only logs a warning, since QVERIFY cannot be used in a function that
        // returns a value; the test then goes on with whatever row is current.
        if (!the<kit::DataSet>(w, "dsTabelView")->locate("ID_Person", person))
            qWarning("no person %d", person);
        JobFormFixture::idle();
        return w;
    }

    // The cursor on a day column, as the user moves it.
    void moveTo(int day)
    {
        TJobForm* w = f.form;
        the<TZundDBGrid>(w, "gridTabel")->setFocus(Qt::OtherFocusReason);
        // Day columns are bound to fields named by the day, so day 5 is found as ext5. The number
        // says nothing of the month, which comes from the picker.
        the<TZundDBGrid>(w, "gridTabel")
            ->setCurrentColumn(
                the<TZundDBGrid>(w, "gridTabel")->columnByField(QStringLiteral("ext%1").arg(day)));
        JobFormFixture::idle();
    }

    int rows(int person, const QDate& day)
    {
        // date() cuts any time part off NDate, so a row is matched by its day against ISO text
        // such as 2025-01-05.
        return f.count("select count(*) from Tabel where IPerson = :p and date(NDate) = :d",
                       {{"p", person}, {"d", day.toString(Qt::ISODate)}});
    }

    static void typeInto(QLineEdit* e, const QString& text)
    {
        e->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // Selecting everything first makes the committed text replace the old value; without it
        // 7.5 would be added to the digits already there. The focus events are processed before
        // this, so they cannot change the selection afterwards.
        e->selectAll();
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(e, &im);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void anEmptyDayGetsOneRow()
    {
        // Person 6 has no hours in the demo data.
        const QDate month = QDate::currentDate();
        TJobForm* w = onTimesheet(6);
        // The cursor stands on today's column.
        QCOMPARE(the<TZundDBGrid>(w, "gridTabel")->currentColumn()->fieldName(),
                 QStringLiteral("ext%1").arg(month.day()));
        const QDate day(month.year(), month.month(), 5);
        moveTo(5);
        QCOMPARE(rows(6, day), 1);
        QCOMPARE(f.scalar("select Hours from Tabel where IPerson = 6 and date(NDate) = :d",
                          {{"d", day.toString(Qt::ISODate)}})
                     .toDouble(),
                 0.0);
        // The cell shows 0 and the panel edits that row.
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")->fieldByName("ext5")->displayText(),
                 QStringLiteral("0"));
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsTabelView"), "ID_Person"), 6);
        // srcTabel is attached to dsTabel while the day has a row; walkingAMonth checks that it
        // has no dataset otherwise.
        QCOMPARE(the<kit::DataSource>(w, "srcTabel")->dataSet(), the<kit::DataSet>(w, "dsTabel"));
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsTabel"), "IPerson"), 6);
        QCOMPARE(the<kit::DataSet>(w, "dsTabel")->fieldByName("NDate")->asDateTime().date(), day);
        // However often it is painted.
        for (int i = 0; i < 20; ++i)
            the<TZundDBGrid>(w, "gridTabel")->viewport()->repaint();
        JobFormFixture::idle();
        QCOMPARE(rows(6, day), 1);
    }

    void walkingAMonth_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("made");
        QTest::newRow("31 days") << QDate(2025, 1, 15) << "READ" << 31;
        // 2025 is no leap year, so 28 rows are made, and the visits to days 29 to 31 must add
        // none.
        QTest::newRow("February") << QDate(2025, 2, 10) << "READ" << 28;
        // RE lacks the letters A and D of READ. No day gets a row then, so the empty panel is
        // expected on all 31 visits of a pass.
        QTest::newRow("no add right") << QDate(2025, 1, 15) << "RE" << 0;
    }

    void walkingAMonth()
    {
        QFETCH(QDate, month);
        QFETCH(QString, rights);
        QFETCH(int, made);
        f.useRole({{0, "READ"}, {13, "READ"}, {10, rights}});
        TJobForm* w = onTimesheet(7, month);
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")->param("mon").toInt(), month.month());
        // The first pass makes the rows and the second walks over them again, so rows made anew on
        // each visit would show in the count after the loop as 62 instead of 31.
        for (int pass = 0; pass < 2; ++pass)
            for (int day = 1; day <= 31; ++day) {
                moveTo(day);
                the<TZundDBGrid>(w, "gridTabel")->viewport()->repaint();
                // A day the month does not have, or one without a row: an
                // empty panel that takes no input.
                if (day > month.daysInMonth() || !made) {
                    QVERIFY(!the<kit::DataSource>(w, "srcTabel")->dataSet());
                    QVERIFY(the<kit::DbEdit>(w, "editTabelHours")->text().isEmpty());
                    QVERIFY(!the<kit::DbEdit>(w, "editTabelHours")->canModify());
                } else {
                    QCOMPARE(the<kit::DataSet>(w, "dsTabel")->fieldByName("NDate")->asDateTime().date(),
                             QDate(month.year(), month.month(), day));
                }
            }
        QCOMPARE(f.count("select count(*) from Tabel where IPerson = 7"), made);
        // The distinct count catches what the plain one cannot: 31 rows with one day doubled and
        // another missed.
        QCOMPARE(f.count("select count(distinct date(NDate)) from Tabel where IPerson = 7"), made);
        QCOMPARE(f.boxTexts(), QStringList());
    }

    void theHours_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("point") << "7.5" << 7.5 << false;
        QTest::newRow("comma") << "7,5" << 7.5 << false;
        // Letters are not refused: they are stored as 0 with no message box.
        QTest::newRow("letters") << "abc" << 0.0 << false;
        QTest::newRow("over 24") << "25" << 8.0 << true;
        QTest::newRow("below 0") << "-1" << 8.0 << true;
    }

    void theHours()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(bool, refused);
        // Person 1 has 8 hours on a weekday of this month.
        const QVariant id = f.scalar("select ID_Tabel from Tabel where IPerson = 1 and Hours = 8 "
                                     "and strftime('%Y-%m', NDate) = strftime('%Y-%m', 'now') limit 1");
        QVERIFY(id.isValid());
        const QDate day = QDate::fromString(
            f.scalar("select date(NDate) from Tabel where ID_Tabel = :id", {{"id", id}}).toString(),
            Qt::ISODate);
        TJobForm* w = onTimesheet(1);
        moveTo(day.day());
        // The panel must stand on the very row picked above, otherwise the later checks by
        // ID_Tabel would read a row that was not edited.
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsTabel"), "ID_Tabel"), id.toInt());
        // A double click goes to the hours.
        emit the<TZundDBGrid>(w, "gridTabel")->dblClicked();
        QCOMPARE(QApplication::focusWidget(), the<kit::DbEdit>(w, "editTabelHours"));
        typeInto(the<kit::DbEdit>(w, "editTabelHours"), typed);
        // Taking the focus away from the editor is what posts the value; no key or button confirms
        // it.
        the<TZundDBGrid>(w, "gridTabel")->setFocus(Qt::OtherFocusReason);
        JobFormFixture::idle();
        QCOMPARE(f.scalar("select Hours from Tabel where ID_Tabel = :id", {{"id", id}}).toDouble(), stored);
        QCOMPARE(f.boxTexts(), refused ? QStringList {TranslateKey("TNS_TABEL_HOURS_RANGE")} : QStringList());
        // This holds for refused input too: the edit is dropped, not left open behind the message
        // box.
        QVERIFY(!the<kit::DataSet>(w, "dsTabel")->isEditing());
        // The cell and the month's total show the hours stored.
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")
                     ->fieldByName(QStringLiteral("ext%1").arg(day.day()))
                     ->asFloat(),
                 stored);
        // The expected total is summed from the table afresh, so extSum has to follow the edit as
        // well: a cell going from 8 to 7.5 lowers it by 0.5.
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")->fieldByName("extSum")->asFloat(),
                 f.scalar("select sum(Hours) from Tabel where IPerson = 1 "
                          "and strftime('%Y-%m', NDate) = strftime('%Y-%m', 'now')")
                     .toDouble());
    }

    void theMonth()
    {
        TJobForm* w = onTimesheet(2);
        const QDate today = QDate::currentDate();
        // On 15 March 2025 this takes 15 days off and gives 28 February, so the column is ext28.
        const QDate last = today.addDays(-today.day()); // the last day of the month before
        const QString column = QStringLiteral("ext%1").arg(last.day());
        // The same column is empty in the current month, so the 8 hours found after the switch can
        // only come from the other month.
        QVERIFY(the<kit::DataSet>(w, "dsTabelView")->fieldByName(column)->isNull());
        the<kit::DbDateEdit>(w, "editTabelDate")->setDate(last);
        JobFormFixture::idle();
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")->param("mon").toInt(), last.month());
        QVERIFY(the<kit::DataSet>(w, "dsTabelView")->locate("ID_Person", 2));
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")->fieldByName(column)->asFloat(), 8.0);
        // The panel finds that month's row, no new one is made.
        const int all = f.count("select count(*) from Tabel");
        moveTo(last.day());
        QCOMPARE(the<kit::DataSet>(w, "dsTabel")->fieldByName("Comments")->asString(),
                 QStringLiteral("прошлый м."));
        QCOMPARE(f.count("select count(*) from Tabel"), all);
        // A cleared picker keeps the month shown.
        the<kit::DbDateEdit>(w, "editTabelDate")->clearValue();
        JobFormFixture::idle();
        QCOMPARE(the<kit::DbDateEdit>(w, "editTabelDate")->date(), last);
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")->param("mon").toInt(), last.month());
        QCOMPARE(the<kit::DataSet>(w, "dsTabelView")->fieldByName(column)->asFloat(), 8.0);
    }

    // The month needs the width: the tree and the people list step aside
    // while the timesheet shows and come back, as the user left them, after.
    void theWholeMonthShows()
    {
        TJobForm* w = f.open(QSize(1088, 640));
        QWidget* tree = the<QWidget>(w, "TreePanel");
        QWidget* people = the<QWidget>(w, "PanelGridPersonal");
        w->SetComplectVisible(true);
        f.show(the<kit::TabSheet>(w, "TabSheetPersonalPay"));
        QVERIFY(tree->isVisible());
        QVERIFY(people->isVisible());
        // Kept to check that the list returns at the width it had, not merely that it returns.
        const int peopleWidth = people->width();

        f.show(the<kit::TabSheet>(w, "TabSheetTabel"));
        QVERIFY(!tree->isVisible());
        QVERIFY(!people->isVisible());
        auto* grid = the<TZundDBGrid>(w, "gridTabel");
        QVERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(grid->horizontalHeader()->length())
                                .arg(grid->viewport()->width())));
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        // The tree is hidden, yet ComplectVisible still answers true: it tells the user's choice,
        // which decides whether the tree returns when the tab is left.
        QVERIFY(w->ComplectVisible());

        f.show(the<kit::TabSheet>(w, "TabSheetPersonalPay"));
        QVERIFY(tree->isVisible());
        QVERIFY(people->isVisible());
        QCOMPARE(people->width(), peopleWidth);
        // Leaving the personnel tab from the timesheet brings them back too.
        f.show(the<kit::TabSheet>(w, "TabSheetTabel"));
        f.show(the<kit::TabSheet>(w, "TabSheet1"));
        QVERIFY(tree->isVisible());
        // A tree the user closed stays closed.
        w->SetComplectVisible(false);
        f.show(the<kit::TabSheet>(w, "TabSheetTabel"));
        f.show(the<kit::TabSheet>(w, "TabSheetPersonalWork"));
        QVERIFY(!tree->isVisible());
        QVERIFY(people->isVisible());
    }
};

QTEST_MAIN(TestJobFormTabel)
#include "tst_jobform_tabel.moc"
