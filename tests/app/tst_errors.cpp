// Errors that the program does not show still leave their text in the log.
#include <QTest>

#include "access/ui/AccessFrm.h"
#include "kit/data/DataSet.h"
#include "kit/log/Log.h"
#include "kit/ui/Abort.h"
#include "kit/ui/Application.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

bool logHas(const QString& part)
{
    for (const QString& line : kit::recentLogLines())
        if (line.contains(part))
            return true;
    return false;
}

QString logText()
{
    return kit::recentLogLines().join(QLatin1Char('\n'));
}

} // namespace

// Each case checks two channels against each other: what the recent log lines hold, and which
// boxes the scripted dialogs recorded. A real error must leave its text in the log whether or not
// a box is shown, while kit::Abort must leave nothing in either.
class TestErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before each test function, so a line left by an earlier case can neither
    // satisfy logHas() nor break a check for an empty log.
    void init() { kit::clearRecentLogLines(); }

    void failingRefreshIsShownAndLogged()
    {
        SKIP_ON_SERVER("a table dropped under its views");
        TestProgram program;
        QVERIFY(program.isValid());
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        program.rows().material(QStringLiteral("Cement"));
        program.rows().material(QStringLiteral("Sand"));

        kit::DataSet ds;
        // The name is looked for in the log below: the line has to tell which data set failed, not
        // just why.
        ds.setObjectName(QStringLiteral("dsProbe"));
        ds.setConnection(&program.conn());
        ds.setCommandText(QStringLiteral("select * from Materials;"));
        ds.open();
        // Moves off the first row, so the refresh starts with a real position to keep when its
        // reopen fails.
        ds.last();
        // The data set is still open here, so the error comes up in the reopen inside
        // RefreshKeepPosition() and not in open() above.
        program.exec(QStringLiteral("drop table Materials;"));
        // One answer for one box. The count of 1 below rules out a second box, and
        // pendingAnswers() at 0 proves that this answer was used.
        dialogs.answerMessageBox(kit::IDOK);

        // The caller goes on; the empty list is explained.
        RefreshKeepPosition(&ds, false);

        QVERIFY(!ds.isActive());
        QVERIFY2(logHas(QStringLiteral("dsProbe")), qPrintable(logText()));
        QVERIFY2(logHas(QStringLiteral("no such table")), qPrintable(logText()));
        QCOMPARE(dialogs.messageBoxes().size(), 1);
        QVERIFY2(dialogs.messageBoxes().first().text.contains(QStringLiteral("no such table")),
                 qPrintable(dialogs.messageBoxes().first().text));
        QCOMPARE(dialogs.messageBoxes().first().caption, kit::Application::errorCaption());
        QCOMPARE(dialogs.pendingAnswers(), 0);
    }

    void refusedRefreshSaysNothing()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        program.rows().material(QStringLiteral("Cement"));

        kit::DataSet ds;
        ds.setConnection(&program.conn());
        ds.setCommandText(QStringLiteral("select * from Materials;"));
        ds.open();
        // Set after the first open, so the hook interrupts only the reopen. By then the old rows
        // are gone, which is why the data set ends inactive.
        ds.beforeOpen = [](kit::DataSet&) { throw kit::Abort(); };

        RefreshKeepPosition(&ds, false);

        QVERIFY(!ds.isActive());
        // No dialog call of any kind is accepted, which is wider than asking for no message box.
        QVERIFY(dialogs.calls().isEmpty());
        QVERIFY(kit::recentLogLines().isEmpty());
    }

    void rightsListThatCannotOpenIsShownAndLogged()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        CurrentRoleId = AdministratorRoleId;
        // The view's definition is read before the drop, as it is needed to create the view again
        // further down. The query uses SQLite's own catalog, so on a server the text stays empty
        // and the block that needs it is skipped.
        const QString viewSql = testOnServer() ? QString()
                                               : program.conn()
                                                     .scalar(QStringLiteral("select sql from sqlite_master "
                                                                            "where name = 'RoleOperView';"))
                                                     .toString();
        // The roles tab shows first; its rights list reads this view.
        program.exec(QStringLiteral("drop view RoleOperView;"));
        dialogs.answerMessageBox(kit::IDOK);

        // The pointer turns null if the form is destroyed some other way, so the delete at the end
        // can't free it twice.
        QPointer<TAccessForm> form = new TAccessForm;
        form->show();
        kit::IdleUpdates::instance()->runNow();

        // The two databases word the same failure differently; SQLite says "table" even when a
        // view is missing.
        const QString reason = testOnServer() ? QStringLiteral("\"RoleOperView\" does not exist")
                                              : QStringLiteral("no such table: RoleOperView");
        QVERIFY2(logHas(reason), qPrintable(logText()));
        // One box names the tab and the reason; the roles list itself opened.
        QCOMPARE(dialogs.messageBoxes().size(), 1);
        const kit::DialogCall box = dialogs.messageBoxes().first();
        QVERIFY2(box.text.contains(TranslateFormat(QStringLiteral("TNS_LIST_NOT_OPENED"),
                                                   {TranslateKey(QStringLiteral("TNS_ROLES"))})),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        QCOMPARE(box.flags, kit::MB_OK | kit::MB_ICONERROR);
        // The failure of one list must not stop its neighbour on the same tab: the roles are open,
        // their rights are not.
        QVERIFY(the<kit::DataSet>(form, "dsRole")->isActive());
        QVERIFY(!the<kit::DataSet>(form, "dsRoleOperView")->isActive());

        // Still failing at the next activation: the log only, no second box.
        kit::clearRecentLogLines();
        // The log was emptied just before, so the reason found next can only come from this second
        // activation.
        form->FormActivate();
        QVERIFY2(logHas(reason), qPrintable(logText()));
        QCOMPARE(dialogs.messageBoxes().size(), 1);

        if (!testOnServer()) {
            // The view back: the list opens, and a new failure is shown again
            // (closing the roles first re-reads their rights, which fails too).
            program.exec(viewSql);
            form->FormActivate();
            QVERIFY(the<kit::DataSet>(form, "dsRoleOperView")->isActive());
            // Still the one box from the start: a list that opens again adds none.
            QCOMPARE(dialogs.messageBoxes().size(), 1);
            program.exec(QStringLiteral("drop view RoleOperView;"));
            // Two answers, for the close and for the open that both fail. With the first box of
            // this test that makes three.
            dialogs.answerMessageBox(kit::IDOK).answerMessageBox(kit::IDOK);
            form->FormActivate();
            QVERIFY(!the<kit::DataSet>(form, "dsRoleOperView")->isActive());
            QCOMPARE(dialogs.messageBoxes().size(), 3);
            // Box 0 is the one from the start of the test, so the new pair sits at 1 and 2, with
            // the failed close before the failed open.
            QVERIFY(dialogs.messageBoxes().at(1).text.startsWith(TranslateFormat(
                QStringLiteral("TNS_LIST_NOT_CLOSED"), {TranslateKey(QStringLiteral("TNS_ROLES"))})));
            QVERIFY(dialogs.messageBoxes().at(2).text.startsWith(TranslateFormat(
                QStringLiteral("TNS_LIST_NOT_OPENED"), {TranslateKey(QStringLiteral("TNS_ROLES"))})));
        }
        QCOMPARE(dialogs.pendingAnswers(), 0);
        delete form.data();
    }

    void refusedOpenIsNotLogged()
    {
        // The silent abort of a refused right is not an error.
        kit::logException(QStringLiteral("probe"), std::make_exception_ptr(kit::Abort()));
        QVERIFY(kit::recentLogLines().isEmpty());
        kit::logException(QStringLiteral("probe"), std::make_exception_ptr(std::runtime_error("boom")));
        // The line is the given place, a colon and a space, then the exception's what() text.
        QVERIFY(logHas(QStringLiteral("probe: boom")));
    }

    void logFileGetsTheLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tervane.log"));
        kit::setLogFile(path);
        // The line break inside the message has to become a space, so that one error stays one
        // line in the file. The single newline counted below is then the one that ends the line.
        kit::logError(QStringLiteral("here"), QStringLiteral("line one\nline two"));
        // Turns the log away from the file before it is read, and before the temporary folder is
        // removed at the end of the test.
        kit::setLogFile(QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains(QStringLiteral("here: line one line two")), qPrintable(text));
        QCOMPARE(text.count(QLatin1Char('\n')), 1);
    }
};

QTEST_MAIN(TestErrors)
#include "tst_errors.moc"
