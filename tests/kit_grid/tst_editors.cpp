/*
 * Drives the data-bound editors with simulated keys, clicks and focus changes, then checks three
 * places in turn: the text shown, the field value in the data set and the row in the database. A
 * value travels through them in that order: typing puts the data set in edit, leaving the editor
 * writes the field, and posting writes the row. The tests share a fixture of connection, window,
 * data set and data source that is built before a test runs and torn down after it. Editors are
 * created on the shared data source, so that source has to exist first and be replaced only before
 * new editors are made.
 */
#include "support/TestEngine.h"
#include <kit/data/DataSet.h>
#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QAction>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kit;

namespace {
// The tests rely on these exact rows. Row 1 has all its columns filled; row 2 has no date and no
// note; row 3 has no amount, quantity or material. The keys count up from 1, so Cement is 1, Brick
// 2 and Sand 3, and the next material inserted gets 4. The declared lengths matter too, as the
// editors take their typing limit from them.
const char* kSchema = R"(
create table Mat (ID_Mat integer primary key autoincrement, Name_Mat varchar(30), Mark varchar(10));
create table Item (
  ID integer primary key autoincrement,
  Name varchar(10) check (length(Name) <= 10),
  Amount decimal(18,2),
  Qty integer,
  Happened datetime,
  DateText varchar(50),
  Active boolean default 1,
  Flag varchar(1),
  IMat integer,
  Note varchar(20));
insert into Mat (Name_Mat, Mark) values ('Cement', 'M400'), ('Brick', 'red'), ('Sand', null);
insert into Item (Name, Amount, Qty, Happened, DateText, Active, Flag, IMat, Note) values
  ('first', 10.5, 3, '2005-03-01 14:30:00', '01.03.2005 14:30:00', 1, '+', 1, 'one'),
  ('second', 2, 4, null, null, 0, '-', 2, null),
  ('third', null, null, '2006-01-15', null, 1, '+', null, 'three');
)";

// A data set whose edits a rights hook refuses, silently.
class RefusingDataSet : public DataSet {
public:
    // Can be switched off halfway through a test, so that one data set shows both the refused and
    // the granted case.
    bool refuse = true;
    // Counts the attempts to edit, refused or not, which proves that a key press really reached
    // the hook and was not just ignored by the editor.
    int asked = 0;

protected:
    // Throwing before the base call keeps the data set in browse state. Abort is the exception
    // that ends an operation without a message box, and the refusal test checks that no dialog
    // appeared.
    void doBeforeEdit() override
    {
        ++asked;
        if (refuse)
            throw Abort();
        DataSet::doBeforeEdit();
    }
};
} // namespace

// Qt Test runs each private slot as a test, apart from init, cleanup and the _data slots that
// supply rows. init and cleanup run around each data row as well, so no row sees what an earlier
// one wrote.
class TestEditors : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Everything below works on this connection, which is why cleanup releases it last.
    std::unique_ptr<Connection> m_conn;
    // Records the dialogs the code under test opens, so a test can count message boxes and read
    // their text afterwards.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Owns the editors, the layout and m_other through Qt's parent links; tests don't delete what
    // editor() returns.
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_other = nullptr; // somewhere to move the focus to
    std::unique_ptr<DataSet> m_items;
    std::unique_ptr<DataSource> m_src;

    // Takes ownership of ds and replaces the previous data set. The old one is destroyed on the
    // first line, before m_src is replaced, so a caller that already has a source must reset m_src
    // first. Editors made earlier stay tied to the old source.
    void openItems(DataSet* ds)
    {
        m_items.reset(ds);
        ds->setCommandText("select * from Item order by ID;");
        ds->open();
        m_src = std::make_unique<DataSource>(ds);
    }

    // Builds an editor bound to one field of the shared source. The window owns the result. The
    // window is already on screen, so the explicit show() makes the new child visible at once; a
    // widget that is not visible could not take the focus in the next step.
    template<class E>
    E* editor(const QString& field)
    {
        auto* e = new E(m_src.get(), field, m_window.get());
        m_window->layout()->addWidget(e);
        e->show();
        return e;
    }

    // The check matters because key events are sent to the widget directly, while the enter and
    // exit logic depends on a real focus change. It works only while the window is active, which
    // init waits for.
    static void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        QVERIFY(w->hasFocus());
    }
    // Triggers the write of typed text by moving the focus away. It doesn't check that the focus
    // arrived, because an editor with bad input takes it back.
    void leave() { m_other->setFocus(Qt::TabFocusReason); }

private Q_SLOTS:
    void init()
    {
        // The counter outlives the single test, so in the one temporary directory the files are
        // named e1.db, e2.db and so on, and each run of init starts with a fresh database.
        static int n = 0;
        m_conn = std::make_unique<Connection>();
        // None of the data sets in these tests is given a connection of its own, so the default
        // has to be set before the first one is opened.
        Connection::setDefaultConnection(m_conn.get());
        m_conn->setDatabaseName(testDatabaseName(m_dir.filePath(QStringLiteral("e%1.db").arg(++n))));
        m_conn->openOrCreate();
        m_conn->execScript(QString::fromUtf8(kSchema));
        m_dialogs = std::make_unique<ScriptedDialogs>(ScriptedDialogs::Unscripted::OkBoxes);
        // An unusual caption, so that the bad input test can tell that the box title comes from
        // this setting.
        Application::setErrorCaption(QStringLiteral("Oops"));
        m_window = std::make_unique<QWidget>();
        // Passing the window to the constructor installs the layout and hands over ownership, so
        // the pointer need not be kept; editor() gets it back through layout().
        new QVBoxLayout(m_window.get());
        m_other = new QLineEdit(m_window.get());
        m_other->setObjectName("other");
        m_window->layout()->addWidget(m_other);
        m_window->show();
        m_window->activateWindow();
        // Without an active window, setFocus() gives no widget the focus and the enter and exit
        // handlers would not run.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        openItems(new DataSet);
    }
    // Tears down from the users to what they use: the editors point at the source, the source at
    // the data set, and the data set needs the connection. m_other goes with the window and must
    // not be used until init sets it again.
    void cleanup()
    {
        m_window.reset();
        m_src.reset();
        m_items.reset();
        m_dialogs.reset();
        m_conn.reset();
    }

    // --- following the data ---------------------------------------------------

    void editorsFollowTheCursor()
    {
        auto* name = editor<DbEdit>("Name");
        auto* amount = editor<DbEdit>("Amount");
        auto* when = editor<DbDateEdit>("Happened");
        auto* active = editor<DbCheckBox>("Active");
        QCOMPARE(name->text(), QString("first"));
        // The column is decimal(18,2), so the stored 10.5 is shown padded to 10.50.
        QCOMPARE(amount->text(), QString("10.50"));
        // The stored value also has the time 14:30:00; a date editor shows the day alone unless
        // told otherwise.
        QCOMPARE(when->text(), QString("01.03.2005"));
        QVERIFY(active->isChecked());
        m_items->next();
        QCOMPARE(name->text(), QString("second"));
        QCOMPARE(amount->text(), QString("2.00"));
        QCOMPARE(when->text(), QString());
        QVERIFY(!active->isChecked());
        // A change made in code shows at once.
        m_items->edit();
        // Set on the field and not typed, so the editor has to learn of it from the data source.
        // Cancelling then has to bring the old text back the same way.
        m_items->fieldByName("Name")->setValue("changed");
        QCOMPARE(name->text(), QString("changed"));
        m_items->cancel();
        QCOMPARE(name->text(), QString("second"));
        // Closed: nothing shown and nothing to edit.
        m_items->close();
        QCOMPARE(name->text(), QString());
        // The cast makes the call use QLineEdit's own isReadOnly(), the state that decides whether
        // the widget accepts keys, whatever DbEdit declares under that name.
        QVERIFY(static_cast<QLineEdit*>(name)->isReadOnly());
        m_items->open();
        QCOMPARE(name->text(), QString("first"));
        QVERIFY(!static_cast<QLineEdit*>(name)->isReadOnly());
    }

    void editorFollowsAnotherDataSetBound()
    {
        auto* name = editor<DbEdit>("Name");
        DataSet other;
        other.setCommandText("select 'elsewhere' as Name;");
        other.open();
        m_src->setDataSet(&other);
        QCOMPARE(name->text(), QString("elsewhere"));
        // Besides checking the way back, this takes the source off the local data set before that
        // is destroyed at the end of the test. The cursor of m_items has not moved, so its first
        // row shows again.
        m_src->setDataSet(m_items.get());
        QCOMPARE(name->text(), QString("first"));
    }

    // --- typing and writing ------------------------------------------------------

    void typingEditsAndLeavingWrites()
    {
        auto* name = editor<DbEdit>("Name");
        int exits = 0;
        QString seenOnExit;
        // Reads the field inside the handler, because the order is what counts: the value must be
        // in the data set before the handler runs.
        name->onExit = [&] {
            ++exits;
            seenOnExit = m_items->fieldByName("Name")->asString();
        };
        focus(name);
        name->selectAll();
        QTest::keyClicks(name, "new");
        // The first key is enough to start the edit; the field itself keeps the old value until
        // the editor is left.
        QCOMPARE(m_items->state(), DataSetState::Edit);
        QVERIFY(name->isModified());
        QCOMPARE(m_items->fieldByName("Name")->asString(), QString("first")); // not yet
        leave();
        QCOMPARE(m_items->fieldByName("Name")->asString(), QString("new"));
        QCOMPARE(exits, 1);
        QCOMPARE(seenOnExit, QString("new"));           // the exit handler sees the value written
        QCOMPARE(m_items->state(), DataSetState::Edit); // posting is the window's business
        // Asks the database directly, past the data set's buffer, to show that nothing has been
        // posted yet.
        QCOMPARE(m_conn->scalar("select Name from Item where ID = 1").toString(), QString("first"));
    }

    void postAndMovesTakeWhatIsStillTyped()
    {
        auto* name = editor<DbEdit>("Name");
        auto* qty = editor<DbEdit>("Qty");
        focus(name);
        name->selectAll();
        QTest::keyClicks(name, "typed");
        // Posting has to collect pending text from the editors first, otherwise the typed value
        // would be lost without a message.
        m_items->post(); // the focus never left the editor
        QCOMPARE(m_conn->scalar("select Name from Item where ID = 1").toString(), QString("typed"));
        // Bad input still in an editor stops the move, and the row stays in edit.
        focus(qty);
        qty->selectAll();
        QTest::keyClicks(qty, "12x");
        // Moving to the next row would post the current one, so the editor is asked for its text.
        // 12x is not a number: the error is reported in one box, Abort stops the move, and the
        // cursor stays on record 1.
        QVERIFY_THROWS_EXCEPTION(Abort, m_items->next());
        QCOMPARE(m_items->recNo(), 1);
        QCOMPARE(m_items->state(), DataSetState::Edit);
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
    }

    void enterWritesAndEscapeDropsTyping()
    {
        auto* qty = editor<DbEdit>("Qty");
        focus(qty);
        qty->selectAll();
        QTest::keyClicks(qty, "42");
        QTest::keyClick(qty, Qt::Key_Return);
        // Return writes to the field without moving the focus, and the editor then counts as
        // unmodified.
        QCOMPARE(m_items->fieldByName("Qty")->asInteger(), 42);
        QVERIFY(!qty->isModified());
        // The caret stands behind the 42 just written, so the key gives 427. Escape returns to the
        // field's current value 42, not to the 3 the row was loaded with.
        QTest::keyClicks(qty, "7");
        QCOMPARE(qty->text(), QString("427"));
        QTest::keyClick(qty, Qt::Key_Escape);
        QCOMPARE(qty->text(), QString("42"));
        // After Escape no typing is pending, so leaving must not write 427.
        leave();
        QCOMPARE(m_items->fieldByName("Qty")->asInteger(), 42);
    }

    void moneyIsShownWithTwoDecimalsAfterWriting()
    {
        auto* amount = editor<DbEdit>("Amount");
        focus(amount);
        amount->selectAll();
        // A comma is accepted as the decimal separator. The text is formatted again from the field
        // after the write, so 7,5 becomes 7.50.
        QTest::keyClicks(amount, "7,5");
        leave();
        QCOMPARE(m_items->fieldByName("Amount")->asFloat(), 7.5);
        QCOMPARE(amount->text(), QString("7.50"));
    }

    void editorsAreLimitedToTheFieldLength()
    {
        auto* name = editor<DbEdit>("Name");
        auto* note = editor<DbMemo>("Note");
        auto* qty = editor<DbEdit>("Qty");
        QCOMPARE(name->maxLength(), 10);
        // An integer column has no declared length, so the limit stays at 32767, the default of
        // QLineEdit.
        QCOMPARE(qty->maxLength(), 32767);
        focus(name);
        name->selectAll();
        QTest::keyClicks(name, "abcdefghijklmnop");
        QCOMPARE(name->text(), QString("abcdefghij"));
        focus(note);
        note->selectAll();
        // 25 digits are typed into a varchar(20) column; the last five are dropped while typing,
        // so no error arises when the value is written.
        QTest::keyClicks(note, "0123456789012345678901234");
        QCOMPARE(note->text().size(), 20);
        leave();
        QCOMPARE(m_items->fieldByName("Name")->asString(), QString("abcdefghij"));
        QCOMPARE(m_items->fieldByName("Note")->asString(), QString("01234567890123456789"));
    }

    void memoKeepsLineBreaks()
    {
        auto* note = editor<DbMemo>("Note");
        focus(note);
        note->selectAll();
        QTest::keyClicks(note, "a");
        // In a single-line editor Return writes the value; a memo must keep it as text, so the
        // field is still unchanged until the focus leaves.
        QTest::keyClick(note, Qt::Key_Return);
        QTest::keyClicks(note, "b");
        QCOMPARE(m_items->fieldByName("Note")->asString(), QString("one")); // Enter is a line here
        leave();
        QCOMPARE(m_items->fieldByName("Note")->asString(), QString("a\nb"));
    }

    // --- bad input -----------------------------------------------------------------

    void badInputIsReportedAndTheRecordStaysInEdit_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dateEditor");
        // The rows cover separate ways to fail: text that is no number, a number of the wrong
        // kind, and dates that have the right shape but do not exist, such as 31 February.
        QTest::newRow("letters in money") << "Amount"
                                          << "12x" << false;
        QTest::newRow("fraction in whole number") << "Qty"
                                                  << "1.5" << false;
        QTest::newRow("impossible date") << "Happened"
                                         << "31.02.2005" << true;
        QTest::newRow("no date at all") << "Happened"
                                        << "soon" << true;
        // The column is a varchar and could hold this text, yet the date editor must still refuse
        // it because there is no month 13.
        QTest::newRow("impossible date in a text column") << "DateText"
                                                          << "30.13.2005" << true;
    }
    // Checks that a refused leave has no effect beyond one message: focus, text, field value and
    // edit state all stay, and the exit handler is held back until the input is valid.
    void badInputIsReportedAndTheRecordStaysInEdit()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, dateEditor);
        // Both branches need a common type, so one is cast to QWidget. The widget is then reached
        // in two more ways: as a QLineEdit for its text and as a DbEditorBase for its callbacks.
        QWidget* w = dateEditor ? static_cast<QWidget*>(editor<DbDateEdit>(field)) : editor<DbEdit>(field);
        auto* line = static_cast<QLineEdit*>(w);
        auto* base = dynamic_cast<DbEditorBase*>(w);
        const QVariant before = m_items->fieldByName(field)->value();
        int exits = 0;
        base->onExit = [&] { ++exits; };
        focus(w);
        line->selectAll();
        QTest::keyClicks(w, typed);
        leave();
        // Exactly one box: handing the focus back to the editor must not report the same error
        // again.
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        const DialogCall box = m_dialogs->messageBoxes().first();
        QCOMPARE(box.caption, QString("Oops"));
        QCOMPARE(box.flags & MB_ICONMASK, MB_ICONERROR);
        QVERIFY2(box.text.contains(typed), qPrintable(box.text));
        QCOMPARE(m_items->state(), DataSetState::Edit);
        QVERIFY(w->hasFocus());
        QCOMPARE(line->text(), typed); // left for the user to correct
        QCOMPARE(m_items->fieldByName(field)->value(), before);
        QCOMPARE(exits, 0);
        // Corrected, it goes through.
        line->selectAll();
        // The value 3 suits both the money and the whole number column, so one correction serves
        // all rows without a date editor.
        QTest::keyClicks(w, dateEditor ? "02.02.2005" : "3");
        leave();
        // The count still includes the box from the first attempt, so 1 means that the corrected
        // value raised no new one.
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        QCOMPARE(exits, 1);
    }

    // --- rights and read-only ---------------------------------------------------------

    void refusedEditRevertsSilently()
    {
        auto* ds = new RefusingDataSet;
        // The source refers to the data set that openItems() is about to destroy, so it has to go
        // first.
        m_src.reset();
        openItems(ds);
        auto* name = editor<DbEdit>("Name");
        auto* active = editor<DbCheckBox>("Active");
        // Bound to the text column Note, which holds "one" in the first row; that is the text the
        // refused key must leave in place.
        auto* mat = editor<DbComboBox>("Note");
        focus(name);
        QTest::keyClicks(name, "zz");
        QCOMPARE(name->text(), QString("first"));
        QCOMPARE(ds->state(), DataSetState::Browse);
        // Only a minimum is checked, since the number of attempts per key is not part of what is
        // promised.
        QVERIFY(ds->asked > 0);
        active->click();
        QVERIFY(active->isChecked()); // unchanged
        focus(mat);
        QTest::keyClicks(mat, "q");
        QCOMPARE(mat->text(), QString("one"));
        leave();
        QCOMPARE(ds->state(), DataSetState::Browse);
        QVERIFY(m_dialogs->calls().isEmpty());
        // Granted, the same keys edit.
        ds->refuse = false;
        focus(name);
        name->selectAll();
        QTest::keyClicks(name, "zz");
        QCOMPARE(ds->state(), DataSetState::Edit);
        leave();
        QCOMPARE(ds->fieldByName("Name")->asString(), QString("zz"));
    }

    void readOnlyWhenTheDataIs_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("field") << "field";
        QTest::newRow("data set") << "dataset";
        QTest::newRow("source disabled") << "source";
        QTest::newRow("editor") << "editor";
    }
    // The first three cases are set before the editors exist, so the editors must pick up the
    // state when they are bound. The last one is set on the editors themselves. All four must look
    // the same to the user: focus is allowed, keys and clicks change nothing, and no message
    // appears.
    void readOnlyWhenTheDataIs()
    {
        QFETCH(QString, how);
        if (how == "field") {
            m_items->fieldByName("Name")->setReadOnly(true);
            m_items->fieldByName("Active")->setReadOnly(true);
        } else if (how == "dataset")
            m_items->setReadOnly(true);
        else if (how == "source")
            m_src->setEnabled(false);
        auto* name = editor<DbEdit>("Name");
        auto* active = editor<DbCheckBox>("Active");
        if (how == "editor") {
            name->setReadOnly(true);
            active->setReadOnly(true);
        }
        active->click();
        QVERIFY(active->isChecked());
        focus(name);
        QVERIFY(static_cast<QLineEdit*>(name)->isReadOnly());
        QTest::keyClicks(name, "zz");
        QCOMPARE(name->text(), QString("first"));
        QCOMPARE(m_items->state(), DataSetState::Browse);
        leave();
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // --- date editor ------------------------------------------------------------------

    void dateEditorReadsTypedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("stored");
        QTest::newRow("short format") << "05.03.2006" << QDateTime(QDate(2006, 3, 5), QTime(0, 0));
        // Day and month may have one digit, and the two-digit year 06 is read as 2006.
        QTest::newRow("short digits") << "5.3.06" << QDateTime(QDate(2006, 3, 5), QTime(0, 0));
        QTest::newRow("time dropped in date-only")
            << "05.03.2006 10:20:00" << QDateTime(QDate(2006, 3, 5), QTime(0, 0));
        // An invalid QDateTime stands for null in this table.
        QTest::newRow("cleared") << "" << QDateTime();
    }
    void dateEditorReadsTypedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDateTime, stored);
        auto* when = editor<DbDateEdit>("Happened");
        focus(when);
        when->selectAll();
        // Typing an empty string sends no keys, so the selected text has to be deleted explicitly
        // for the cleared row to test anything.
        QTest::keyClick(when, Qt::Key_Delete);
        QTest::keyClicks(when, typed);
        leave();
        QVERIFY(m_dialogs->calls().isEmpty());
        Field* f = m_items->fieldByName("Happened");
        QCOMPARE(f->isNull(), !stored.isValid());
        if (stored.isValid())
            QCOMPARE(f->asDateTime(), stored);
        QCOMPARE(when->text(), stored.isValid() ? stored.toString("dd.MM.yyyy") : QString());
    }

    void dateEditorKeepsTimeUnlessDateOnly()
    {
        auto* when = editor<DbDateEdit>("Happened");
        // Switching the mode must reformat the text at once, without waiting for the cursor to
        // move.
        when->setDateOnly(false);
        QCOMPARE(when->text(), QString("01.03.2005 14:30:00"));
        when->showCalendar();
        QVERIFY(when->calendar()->isVisible());
        QCOMPARE(when->calendar()->selectedDate(), QDate(2005, 3, 1));
        // Emits the calendar's signal in place of a mouse click on a day. Only the day changes:
        // 01.03.2005 14:30 becomes 02.04.2005 14:30, and the popup closes.
        Q_EMIT when->calendar()->clicked(QDate(2005, 4, 2));
        QVERIFY(!when->calendar()->isVisible());
        QCOMPARE(m_items->fieldByName("Happened")->asDateTime(), QDateTime(QDate(2005, 4, 2), QTime(14, 30)));
        QCOMPARE(m_items->state(), DataSetState::Edit);
    }

    void dateEditorWritesTextColumnsAsShortDates()
    {
        auto* text = editor<DbDateEdit>("DateText");
        // The text column holds a date with a time, and the editor still parses it and shows the
        // day alone.
        QCOMPARE(text->text(), QString("01.03.2005"));
        QCOMPARE(text->date(), QDate(2005, 3, 1));
        text->pickDate(QDate(2007, 12, 24)); // a pick is written at once
        QCOMPARE(m_items->fieldByName("DateText")->asString(), QString("24.12.2007"));
        // Clearing must store null, not an empty string, even though the column is text.
        text->clearValue();
        QVERIFY(m_items->fieldByName("DateText")->isNull());
    }

    void unboundDateEditorTellsOfNewValues()
    {
        // Lives on the stack although it has a parent. It is destroyed before the window and
        // removes itself from it, so it is not deleted twice.
        DbDateEdit picker(m_window.get());
        m_window->layout()->addWidget(&picker);
        picker.show();
        QList<QDate> seen;
        picker.onChange = [&] { seen << picker.date(); };
        picker.setDate(QDate(2024, 5, 17));
        QCOMPARE(picker.text(), QString("17.05.2024"));
        focus(&picker);
        picker.selectAll();
        // At this point seen holds only the date from setDate(), which reports a change even when
        // made in code. The typed date joins it when the focus leaves.
        QTest::keyClicks(&picker, "01.06.2024");
        QCOMPARE(seen.size(), 1); // not on every keystroke
        leave();
        QCOMPARE(seen, (QList<QDate> {QDate(2024, 5, 17), QDate(2024, 6, 1)}));
        QCOMPARE(picker.date(), QDate(2024, 6, 1));
        focus(&picker);
        picker.selectAll();
        // June has no day 32, so even without a field behind it the editor reports the error,
        // keeps the focus and announces no new value.
        QTest::keyClicks(&picker, "32.06.2024");
        leave();
        QCOMPARE(m_dialogs->messageBoxes().size(), 1);
        QVERIFY(picker.hasFocus());
        QCOMPARE(seen.size(), 2);
    }

    // --- combo with free text -----------------------------------------------------------

    void comboIsFilledOnEnterAndTakesAnyText()
    {
        auto* note = editor<DbComboBox>("Note");
        int enters = 0;
        // Filling the list only when the editor gets the focus is the use this callback is meant
        // to support, so it must neither disturb the text nor start an edit.
        note->onEnter = [&] {
            ++enters;
            note->setItems({"alpha", "beta", "one"});
        };
        focus(note);
        QCOMPARE(enters, 1);
        QCOMPARE(note->items(), (QStringList {"alpha", "beta", "one"}));
        QCOMPARE(note->text(), QString("one")); // filling the list keeps the text
        QCOMPARE(m_items->state(), DataSetState::Browse);
        // Indexes start at 0, so 1 picks beta.
        note->pickItem(1); // a pick is written at once
        QCOMPARE(m_items->fieldByName("Note")->asString(), QString("beta"));
        QCOMPARE(m_items->state(), DataSetState::Edit);
        note->lineEdit()->selectAll();
        // gamma is not in the list; this kind of combo writes it anyway.
        QTest::keyClicks(note, "gamma");
        leave();
        QCOMPARE(m_items->fieldByName("Note")->asString(), QString("gamma"));
        focus(note);
        QCOMPARE(enters, 2); // each time the editor gets the focus
    }

    // --- lookup combo ---------------------------------------------------------------------

    void lookupShowsTheListFieldAndSetsTheKey()
    {
        DataSet mats;
        mats.setCommandText("select ID_Mat, Name_Mat, Mark from Mat order by Name_Mat;");
        mats.open();
        DataSource matSrc(&mats);
        auto* mat = editor<DbLookupCombo>("IMat");
        mat->setLookup(&matSrc, "ID_Mat", "Name_Mat");
        QCOMPARE(mat->text(), QString("Cement"));
        // The list is ordered by name and so opens on Brick. Reading Cement here shows that the
        // lookup moved the list's cursor to the row matching the key.
        QCOMPARE(mats.fieldByName("Name_Mat")->asString(), QString("Cement")); // the list follows
        m_items->next();
        QCOMPARE(mat->text(), QString("Brick"));
        QCOMPARE(mats.fieldByName("Name_Mat")->asString(), QString("Brick"));
        m_items->next();
        QCOMPARE(mat->text(), QString());
        // A missing key may come back either as an invalid QVariant or as a null one, and both
        // count.
        QVERIFY(!mat->keyValue().isValid() || mat->keyValue().isNull());

        mat->pickKey(3);
        QCOMPARE(m_items->state(), DataSetState::Edit);
        QCOMPARE(m_items->fieldByName("IMat")->asInteger(), 3);
        QCOMPARE(mat->text(), QString("Sand"));
        // Setting the key in code writes the field as well, just as picking does.
        mat->setKeyValue(1);
        QCOMPARE(m_items->fieldByName("IMat")->asInteger(), 1);
        QCOMPARE(mat->text(), QString("Cement"));
    }

    void lookupReadsTypedText_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exact") << false << "Sand" << QVariant(3) << "Sand";
        QTest::newRow("other case") << false << "brick" << QVariant(2) << "Brick";
        QTest::newRow("empty clears") << false << "" << QVariant() << "";
        // Row 1 starts with key 1, Cement. Without the flag, text that is not in the list is
        // discarded and both text and key return to that state.
        QTest::newRow("unknown dropped") << false << "Glass" << QVariant(1) << "Cement";
        // With the flag the text stays but no longer matches a key, so the field becomes null and
        // the exit handler can act on it.
        QTest::newRow("unknown kept") << true << "Glass" << QVariant() << "Glass";
        QTest::newRow("known with flag") << true << "Sand" << QVariant(3) << "Sand";
    }
    void lookupReadsTypedText()
    {
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QVariant, key);
        QFETCH(QString, shown);
        DataSet mats;
        mats.setCommandText("select ID_Mat, Name_Mat from Mat order by ID_Mat;");
        mats.open();
        DataSource matSrc(&mats);
        auto* mat = editor<DbLookupCombo>("IMat");
        mat->setLookup(&matSrc, "ID_Mat", "Name_Mat");
        mat->setAcceptTypedText(accept);
        // Starts as a valid value that is not null. If the handler did not run, rows expecting no
        // key would fail on it, and the others would fail on the empty textOnExit.
        QVariant keyOnExit = -1;
        QString textOnExit;
        mat->onExit = [&] {
            keyOnExit = mat->keyValue();
            textOnExit = mat->text();
        };
        focus(mat);
        mat->lineEdit()->selectAll();
        QTest::keyClick(mat, Qt::Key_Delete);
        QTest::keyClicks(mat, typed);
        leave();
        Field* f = m_items->fieldByName("IMat");
        if (key.isValid())
            QCOMPARE(f->asInteger(), key.toLongLong());
        else
            QVERIFY(f->isNull());
        QCOMPARE(mat->text(), shown);
        QCOMPARE(textOnExit, shown);
        QCOMPARE(keyOnExit.isNull() || !keyOnExit.isValid(), !key.isValid());
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    void lookupTypedTextCreatesTheRowInTheExitHandler()
    {
        Query mats;
        mats.setCommandText("select ID_Mat, Name_Mat from Mat order by ID_Mat;");
        mats.open();
        DataSource matSrc(&mats);
        auto* mat = editor<DbLookupCombo>("IMat");
        mat->setLookup(&matSrc, "ID_Mat", "Name_Mat");
        mat->setAcceptTypedText(true);
        // What a window does on leaving: create the material and take its key.
        mat->onExit = [&] {
            // Acts only on text without a key: an empty editor or a name found in the list needs
            // no new material.
            if (mat->text().isEmpty() || mat->keyValue().isValid())
                return;
            // The name is bound as a parameter, so the apostrophe in O'Brien's stays part of the
            // value and does not end a string literal.
            m_conn->exec("insert into Mat (Name_Mat) values (:n);", {{"n", mat->text()}});
            const QVariant id = m_conn->scalar("select max(ID_Mat) from Mat");
            // The key is set while the list does not contain row 4 yet; the requery then brings it
            // in. The text must survive both steps and end up as the name typed.
            mat->setKeyValue(id);
            mats.requery();
        };
        focus(mat);
        mat->lineEdit()->selectAll();
        QTest::keyClicks(mat, "O'Brien's tile");
        leave();
        QCOMPARE(m_items->fieldByName("IMat")->asInteger(), 4);
        QCOMPARE(mat->text(), QString("O'Brien's tile"));
        QCOMPARE(m_conn->scalar("select Name_Mat from Mat where ID_Mat = 4").toString(),
                 QString("O'Brien's tile"));
    }

    void lookupDropDownGridHasTitledSortableColumns()
    {
        DataSet mats;
        // In SQL, joining text with null gives null. Sand has no mark, so without ifnull its shown
        // name would be missing altogether.
        mats.setCommandText("select ID_Mat, Name_Mat, Mark, Name_Mat || ' ' || ifnull(Mark, '') as Mat from "
                            "Mat order by ID_Mat;");
        mats.open();
        mats.fieldByName("Name_Mat")->setDisplayLabel("Material");
        mats.fieldByName("Mark")->setDisplayLabel("Grade");
        DataSource matSrc(&mats);
        auto* mat = editor<DbLookupCombo>("IMat");
        mat->setLookup(&matSrc, "ID_Mat", "Mat");
        // Column 0 of the list model stays the shown field, so the columns named here follow as 1
        // and 2, with the display labels of their fields as titles.
        mat->setDropDownFields({"Name_Mat", "Mark"});
        QCOMPARE(mat->text(), QString("Cement M400"));
        QStandardItemModel* model = mat->listModel();
        QTreeView* grid = mat->dropDownGrid();
        QVERIFY(grid);
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Material"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("Grade"));
        QVERIFY(grid->isColumnHidden(0)); // the shown field, not a column of its own here
        QVERIFY(!grid->isHeaderHidden());
        QCOMPARE(grid->header()->sectionResizeMode(1), QHeaderView::Interactive);
        // The first click sorts ascending, with Brick on top, and the second on the same column
        // turns the order round, with Sand on top.
        Q_EMIT grid->header()->sectionClicked(1);
        QCOMPARE(model->item(0, 1)->text(), QString("Brick"));
        Q_EMIT grid->header()->sectionClicked(1);
        QCOMPARE(model->item(0, 1)->text(), QString("Sand"));
        QCOMPARE(mat->text(), QString("Cement M400")); // sorting the list changes no value
        mat->showPopup();
        QVERIFY(grid->isVisible());
        mat->hidePopup();
        // Choosing row 0 (now Sand) from the drop-down.
        Q_EMIT mat->activated(0);
        QCOMPARE(m_items->fieldByName("IMat")->asInteger(), 3);
    }

    // --- check box ----------------------------------------------------------------------------

    void checkBoxWritesItsValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("checkedValue");
        QTest::addColumn<QString>("uncheckedValue");
        QTest::addColumn<bool>("firstRowChecked");
        QTest::addColumn<QString>("afterClick");
        QTest::newRow("yes/no column") << "Active"
                                       << "True"
                                       << "False" << true << "False";
        QTest::newRow("plus and minus") << "Flag"
                                        << "+"
                                        << "-" << true << "-";
        // The first row holds "one", which is neither value, so the box starts unchecked and the
        // click replaces the text with the checked value.
        QTest::newRow("text not matching either") << "Note"
                                                  << "yes"
                                                  << "no" << false << "yes";
    }
    void checkBoxWritesItsValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, checkedValue);
        QFETCH(QString, uncheckedValue);
        QFETCH(bool, firstRowChecked);
        QFETCH(QString, afterClick);
        auto* cb = editor<DbCheckBox>(field);
        // The values are set after binding, so the box has to evaluate the current field again.
        cb->setValues(checkedValue, uncheckedValue);
        QCOMPARE(cb->isChecked(), firstRowChecked);
        cb->click();
        QCOMPARE(cb->isChecked(), !firstRowChecked);
        QCOMPARE(m_items->state(), DataSetState::Edit);
        // Compares the display text so that the boolean column can be checked against the words
        // True and False like the text columns.
        QCOMPARE(m_items->fieldByName(field)->displayText(), afterClick);
        m_items->post();
        m_items->next();
        // The second row is unchecked in all three cases: Active is 0, Flag is a minus and Note is
        // null. For the first two that equals !firstRowChecked; for Note the negation would give
        // true, hence the exception.
        QCOMPARE(cb->isChecked(), field == "Note" ? false : !firstRowChecked);
        // Returning to the first row shows that the posted value is read back and not just left
        // over in the widget.
        m_items->first();
        QCOMPARE(cb->isChecked(), !firstRowChecked);
    }

    // --- buttons and callbacks ------------------------------------------------------------------

    void editButtonsCallTheirHandler()
    {
        auto* name = editor<DbEdit>("Name");
        auto* mat = editor<DbLookupCombo>("IMat");
        QList<int> clicks;
        name->onEditButtonClick = [&](int i) { clicks << i; };
        QCOMPARE(name->addEditButton(), 0);
        QCOMPARE(name->addEditButton(QIcon(), "other"), 1);
        QCOMPARE(name->actions().size(), 2);
        // Triggered in reverse order, so the handler can only get 1 and then 0 if each button
        // passes its own index.
        name->editButton(1)->trigger();
        name->editButton(0)->trigger();
        QCOMPARE(clicks, (QList<int> {1, 0}));
        // Lookups carry theirs in the line edit.
        mat->addEditButton();
        QVERIFY(mat->lineEdit()->actions().contains(mat->editButton(0)));
        QCOMPARE(m_items->state(), DataSetState::Browse); // a click edits nothing by itself
    }

    void changeCallbackFollowsTheShownValue()
    {
        auto* name = editor<DbEdit>("Name");
        int changes = 0;
        name->onChange = [&] { ++changes; };
        m_items->next();
        // Moving to another row replaces the text in one go and so counts as one change, not as a
        // clearing followed by a filling.
        QCOMPARE(changes, 1);
        focus(name);
        // Here a single key counts as a change, unlike in the unbound date editor, which waits
        // until it is left.
        QTest::keyClicks(name, "x");
        QCOMPARE(changes, 2);
        name->setObjectName("editWorkName");
        // Editors can be found by type and object name, as with ordinary Qt widgets.
        QCOMPARE(m_window->findChild<DbEdit*>("editWorkName"), name);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
