/*
 * Drives the administrator setup dialog on a real test database and checks what it leaves in row 3
 * of the Info table, which message boxes it raises and which role is current afterwards. Each test
 * builds a Run, a start of the program with its own connection and dialog, on the database that
 * init makes afresh. Input goes in through Run::apply or through key presses, and the stored
 * record is read back with row3 and taken apart by DecodeAdminRecord. Message boxes are answered
 * by a ScriptedDialogs object, which has to exist before the click that raises them.
 */
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "access/PasswordHash.h"
#include "access/ZundADOQuery.h"
#include "access/ui/Login.h"
#include "access/ui/PasswordFrm.h"
#include "access/ui/PatchFrm.h"
#include "kit/data/Connection.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestDb.h"
#include "support/TestEngine.h"
#include "support/TestProgram.h"

#include <memory>

namespace {

// A start of the program on the database made by init (its folder holds the
// program's files).
struct Run {
    // The order of the members matters. The program comes first because conn binds to its
    // connection, and since members are destroyed in reverse, the dialog goes before the window it
    // was built on, and both go before the program.
    TestProgram program;
    kit::Connection& conn = program.conn();
    QWidget mainWindow;
    std::unique_ptr<TPatchForm> patch;

    // On a server dbPath is handed over as the database itself. Otherwise it is a file path and is
    // split: /tmp/x/a.db gives the folder /tmp/x and the file name a.db.
    explicit Run(const QString& dbPath)
        : program(testOnServer() ? TestProgram::Options {.database = dbPath}
                                 : TestProgram::Options {.dir = QFileInfo(dbPath).absolutePath(),
                                                         .fileName = QFileInfo(dbPath).fileName()})
    {
        mainWindow.setWindowTitle(QStringLiteral("Tervane"));
        patch = std::make_unique<TPatchForm>(&mainWindow);
    }

    // In these tests the count is 0 before a setup or after a confirmed delete, and 1 after an
    // insert or an update.
    int row3Count()
    {
        return conn.scalar(QStringLiteral("select count(*) from Info where ID_Info = 3;")).toInt();
    }
    // The text is returned as stored, still encoded. Tests compare it whole to see whether a
    // record was touched, or decode it to get at the name and the hash.
    QString row3()
    {
        return conn.scalar(QStringLiteral("select Info_Name from Info where ID_Info = 3;")).toString();
    }

    // Showing comes first because an earlier apply may have closed the dialog. The boxes keep
    // their text between showings, so both are overwritten every time, also with empty strings.
    void apply(const QString& name, const QString& password)
    {
        patch->show();
        the<QLineEdit>(patch.get(), "EditName")->setText(name);
        // A line edit cuts text set from code to its maximum length, here 10 characters, so a
        // longer test password would be stored shortened and fail to verify later.
        the<QLineEdit>(patch.get(), "EditPassword")->setText(password);
        // The click runs its handler before it returns, so answers must be queued before apply is
        // called, and the outcome can be checked right after it.
        the<QPushButton>(patch.get(), "Button1")->click();
    }
};

void loginWith(TPasswordDlg& d, const QString& name, const QString& password, int* shown)
{
    // The name and password are copied into the handler, but shown is captured as a bare pointer,
    // so the counter must still be alive whenever a login runs through it.
    SetLoginDialogExec([=](TPasswordDlg& dlg) {
        ++*shown;
        the<QLineEdit>(&dlg, "editName")->setText(name);
        the<QLineEdit>(&dlg, "editPassword")->setText(password);
        return int(QDialog::Accepted);
    });
    Q_UNUSED(d);
}

} // namespace

// Qt Test runs the private slots in the order declared, calling initTestCase once and init and
// cleanup around every test, or around every data row where a _data slot supplies rows.
class TestPatchForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void components();
    void insertThenNextStartLogsIn();
    void updateKeepsOneRow();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void emptyFieldsWhileNobodyLoggedIn();
    void refusedCharacters_data();
    void refusedCharacters();
    void keys();
    void noPasswordInTheClear();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // What makeTestDatabase returned: the path of the file inside m_dir or, on a server, the value
    // passed on as the database.
    QString m_db;
};

// Expected captions and messages are looked up with TranslateKey, so the language has to be loaded
// before any test runs.
void TestPatchForm::initTestCase()
{
    QVERIFY(openTestLanguage());
}

// The new database holds no administrator record, which the tests that expect a count of 0 rely
// on.
void TestPatchForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = makeTestDatabase(m_dir->path());
    QVERIFY(!m_db.isEmpty());
}

// Every Run is local to its test function, so it has been destroyed by the time the folder is
// removed.
void TestPatchForm::cleanup()
{
    m_dir.reset();
}

void TestPatchForm::components()
{
    Run run(m_db);
    TPatchForm& f = *run.patch;
    QCOMPARE(f.windowTitle(), TranslateKey(QStringLiteral("TNS_ADMIN")));
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("labName"))->text(),
             TranslateKey(QStringLiteral("TNS_LOGIN")));
    QCOMPARE(f.findChild<QLabel*>(QStringLiteral("labPassword"))->text(),
             TranslateKey(QStringLiteral("TNS_PASSWORD")));
    QCOMPARE(f.findChild<QPushButton*>(QStringLiteral("Button1"))->text(),
             TranslateKey(QStringLiteral("TNS_BUTTON_OK")));
    auto* name = f.findChild<QLineEdit*>(QStringLiteral("EditName"));
    auto* password = f.findChild<QLineEdit*>(QStringLiteral("EditPassword"));
    QCOMPARE(name->maxLength(), 20);
    QCOMPARE(password->maxLength(), 10);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // Both boxes come to 259 pixels.
    QCOMPARE(name->width(), 291 - 2 * 16);
    QCOMPARE(password->width(), 291 - 2 * 16);
    QVERIFY(f.findChild<kit::Query*>(QStringLiteral("ds")));
}

// The whole road: no administrator and no login, then the setup, then the
// next start asks and the same pair is the administrator.
void TestPatchForm::insertThenNextStartLogsIn()
{
    {
        Run run(m_db);
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        int shown = 0;
        TPasswordDlg login(&run.mainWindow);
        // The login is scripted although none is expected: a counter still at 0 shows that
        // RunLogin succeeded without asking.
        loginWith(login, QStringLiteral("Главный"), QStringLiteral("Пароль 1"), &shown);
        QVERIFY(RunLogin(&run.mainWindow));
        QCOMPARE(shown, 0);
        // On a server the database's owner, whom the server has checked, is
        // the administrator while the firm keeps no record of one.
        QCOMPARE(CurrentRoleId, testOnServer() ? AdministratorRoleId : NobodyRoleId);

        dialogs.answerMessageBox(kit::IDOK);
        run.apply(QStringLiteral("Главный"), QStringLiteral("Пароль 1"));
        QCOMPARE(dialogs.messageBoxes().size(), 1);
        QCOMPARE(dialogs.messageBoxes()[0].text, TranslateKey(QStringLiteral("TNS_CHANGE_ADMIN")));
        // The flags hold the button set and the icon together, so the mask picks out the icon
        // before comparing.
        QCOMPARE(dialogs.messageBoxes()[0].flags & kit::MB_ICONMASK, kit::MB_ICONINFORMATION);
        QVERIFY(!run.patch->isVisible());
        QCOMPARE(run.patch->result(), int(QDialog::Accepted));
        QCOMPARE(run.row3Count(), 1);
        // Takes effect at the next start only.
        QCOMPARE(CurrentRoleId, testOnServer() ? AdministratorRoleId : NobodyRoleId);
        QVERIFY(AdminPassword.isEmpty());

        QString name, hash;
        QVERIFY(DecodeAdminRecord(run.row3(), &name, &hash));
        QCOMPARE(name, QStringLiteral("Главный"));
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
        // The hash is verified rather than compared as text, because Argon2id takes a salt and
        // hashing the same password again need not give the same string.
        QVERIFY(VerifyPassword(QStringLiteral("Пароль 1"), hash));
    }
    {
        // The first Run has ended with its block, so this start knows only what was stored in the
        // database.
        Run next(m_db);
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        int shown = 0;
        TPasswordDlg login(&next.mainWindow);
        loginWith(login, QStringLiteral("Главный"), QStringLiteral("Пароль 1"), &shown);
        QVERIFY(RunLogin(&next.mainWindow));
        QCOMPARE(shown, 1);
        QCOMPARE(CurrentRoleId, AdministratorRoleId);
        QVERIFY(next.mainWindow.windowTitle().endsWith(TranslateKey(QStringLiteral("TNS_ADMIN")) +
                                                       QLatin1Char(')')));
    }
}

void TestPatchForm::updateKeepsOneRow()
{
    Run run(m_db);
    kit::ScriptedDialogs dialogs; // the information boxes answer OK
    run.apply(QStringLiteral("Первый"), QStringLiteral("one"));
    const QString before = run.row3();
    run.apply(QStringLiteral("Второй"), QStringLiteral("two"));
    QCOMPARE(run.row3Count(), 1);
    QVERIFY(run.row3() != before);
    QString name, hash;
    QVERIFY(DecodeAdminRecord(run.row3(), &name, &hash));
    QCOMPARE(name, QStringLiteral("Второй"));
    QVERIFY(VerifyPassword(QStringLiteral("two"), hash));
    // The first password must stop working, which shows that the hash was replaced along with the
    // name.
    QVERIFY(!VerifyPassword(QStringLiteral("one"), hash));
}

// One empty box is enough to bring up the question. The test stores one record beforehand, so
// rowsAfter is 0 for Yes and 1 for No.
void TestPatchForm::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("name cleared, yes") << ""
                                       << "two" << kit::IDYES << 0;
    QTest::newRow("password cleared, yes") << "Boss"
                                           << "" << kit::IDYES << 0;
    QTest::newRow("both cleared, no") << ""
                                      << "" << kit::IDNO << 1;
}

void TestPatchForm::deleteAsksFirst()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, answer);
    QFETCH(int, rowsAfter);
    Run run(m_db);
    {
        // The setup has its own scope and its own dialogs object, so its information box is not
        // counted among the boxes checked below.
        kit::ScriptedDialogs setup;
        run.apply(QStringLiteral("Boss"), QStringLiteral("one"));
    }
    // The role decides the outcome: with the administrator logged in, empty boxes raise the
    // question, while emptyFieldsWhileNobodyLoggedIn expects them to close the dialog silently.
    CurrentRoleId = AdministratorRoleId;
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    dialogs.answerMessageBox(answer);
    run.apply(name, password);
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QCOMPARE(dialogs.messageBoxes()[0].text, TranslateKey(QStringLiteral("TNS_DEL_ADMIN")));
    QCOMPARE(dialogs.messageBoxes()[0].flags & kit::MB_TYPEMASK, kit::MB_YESNO);
    QCOMPARE(dialogs.messageBoxes()[0].flags & kit::MB_ICONMASK, kit::MB_ICONWARNING);
    QCOMPARE(run.row3Count(), rowsAfter);
    // The dialog closes after No as well as after Yes.
    QVERIFY(!run.patch->isVisible());
    // Deleting the record does not take the role away from the running session.
    QCOMPARE(CurrentRoleId, AdministratorRoleId);
}

// Without a logged-in user, empty boxes must not become a way to delete the record: the dialog
// closes, asks nothing and leaves the stored text identical.
void TestPatchForm::emptyFieldsWhileNobodyLoggedIn()
{
    Run run(m_db);
    {
        kit::ScriptedDialogs setup;
        run.apply(QStringLiteral("Boss"), QStringLiteral("one"));
    }
    const QString record = run.row3();
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    run.apply(QString(), QString());
    QVERIFY(dialogs.calls().isEmpty());
    QVERIFY(!run.patch->isVisible());
    QCOMPARE(run.row3(), record);
}

// In the first three rows the message is a format that takes the translated label of the offending
// box. The last row has an empty field, because its message names no box.
void TestPatchForm::refusedCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field"); // the label the message names, or empty
    QTest::newRow("name") << "Straße"
                          << "one"
                          << "TNS_ADMIN_BAD_CHARS"
                          << "TNS_LOGIN";
    QTest::newRow("password") << "Boss"
                              << "€uro"
                              << "TNS_ADMIN_BAD_CHARS"
                              << "TNS_PASSWORD";
    QTest::newRow("tab in the password") << "Boss"
                                         << "a\tb"
                                         << "TNS_ADMIN_BAD_CHARS"
                                         << "TNS_PASSWORD";
    QTest::newRow("name holding the password tag") << "aPassp23b"
                                                   << "one"
                                                   << "TNS_ADMIN_BAD_NAME"
                                                   << "";
}

// Nothing is stored, no success is reported, the dialog stays open; a record
// already there is left as it was.
void TestPatchForm::refusedCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, field);
    Run run(m_db);
    // Both passes share one Run, and the pass without a record has to come first, since the setup
    // in the second one stores Boss.
    for (bool withRecord : {false, true}) {
        if (withRecord) {
            kit::ScriptedDialogs setup;
            run.apply(QStringLiteral("Boss"), QStringLiteral("one"));
        }
        const QString before = run.row3();
        kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
        dialogs.answerMessageBox(kit::IDOK);
        run.apply(name, password);
        QCOMPARE(dialogs.messageBoxes().size(), 1);
        const kit::DialogCall box = dialogs.messageBoxes()[0];
        // For the row "name" this is the TNS_ADMIN_BAD_CHARS text with the translation of
        // TNS_LOGIN filled in.
        const QString expected =
            field.isEmpty() ? TranslateKey(message) : TranslateFormat(message, {TranslateKey(field)});
        QCOMPARE(box.text, expected);
        QCOMPARE(box.flags & kit::MB_ICONMASK, kit::MB_ICONERROR);
        // An error message must not show the password that was typed.
        QVERIFY(!box.text.contains(password));
        QVERIFY(run.patch->isVisible());
        QCOMPARE(run.row3Count(), withRecord ? 1 : 0);
        QCOMPARE(run.row3(), before);
        // A refusal leaves the dialog open, so it is hidden by hand to let the next pass start
        // from a closed one.
        run.patch->hide();
    }
}

void TestPatchForm::keys()
{
    Run run(m_db);
    TPatchForm& f = *run.patch;
    // This object answers the information box that the final Enter brings up.
    kit::ScriptedDialogs dialogs;

    auto* nameEdit = the<QLineEdit>(&f, "EditName");
    auto* passwordEdit = the<QLineEdit>(&f, "EditPassword");
    f.show();
    nameEdit->setFocus();
    QTest::keyClicks(nameEdit, QStringLiteral("Boss"));
    // Return in the name box only moves on to the password; the count of 0 below shows that
    // nothing was applied yet.
    QTest::keyClick(nameEdit, Qt::Key_Return);
    // The form's own focusWidget is asked because it remembers the focused child even when the
    // window is not the active one.
    QCOMPARE(f.focusWidget(), passwordEdit);
    QVERIFY(f.isVisible());
    QCOMPARE(run.row3Count(), 0);

    // Escape closes without a change.
    QTest::keyClicks(passwordEdit, QStringLiteral("one"));
    QTest::keyClick(passwordEdit, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(run.row3Count(), 0);

    // The boxes keep their text; Enter in the password applies.
    f.show();
    QCOMPARE(nameEdit->text(), QStringLiteral("Boss"));
    // Key_Enter is the key on the number pad, where the step above used Key_Return. The password
    // applied is the "one" typed before Escape.
    QTest::keyClick(passwordEdit, Qt::Key_Enter);
    QVERIFY(!f.isVisible());
    QCOMPARE(run.row3Count(), 1);
    QString name, hash;
    QVERIFY(DecodeAdminRecord(run.row3(), &name, &hash));
    QCOMPARE(name, QStringLiteral("Boss"));
    QVERIFY(VerifyPassword(QStringLiteral("one"), hash));
}

// What the sqlite3 tool (and the bare file) shows holds no password as typed.
void TestPatchForm::noPasswordInTheClear()
{
    SKIP_ON_SERVER("reads the bytes of the database file");
    // Nine characters, within the box's limit of 10. A longer password would be cut on entry, and
    // the searches for its full text would then prove nothing.
    const QString adminPassword = QStringLiteral("Adm1nPass");
    const QString userPassword = QStringLiteral("UsrSecret9");
    {
        Run run(m_db);
        kit::ScriptedDialogs dialogs;
        run.apply(QStringLiteral("Boss"), adminPassword);
        // The user's row is written by SQL with a hash made here, so the searches cover the Users
        // table as well as the administrator record.
        run.conn.exec(
            QStringLiteral(
                "insert into Users (FIO, IRole, Login, Password) values ('Иванов', 1, 'ivan', :p);"),
            {{QStringLiteral("p"), HashPassword(userPassword)}});
        // Closed before the file is read, so that the rows are looked for in a database no longer
        // in use.
        run.conn.close();
    }
    QFile file(m_db);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("ivan")); // the row is there at all
    QVERIFY(!bytes.contains(adminPassword.toUtf8()));
    QVERIFY(!bytes.contains(userPassword.toUtf8()));

    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // The checks on the raw bytes have already run by now; only the second half depends on the
    // tool.
    if (sqlite.isEmpty())
        QSKIP("the sqlite3 tool is not installed");
    QProcess p;
    p.start(sqlite, {m_db, QStringLiteral(".dump")});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    const QString dump = QString::fromUtf8(p.readAllStandardOutput());
    // These two checks show that the dump worked and holds the record. Without them the searches
    // below would also pass on empty output.
    QVERIFY(dump.contains(QLatin1String("$argon2id$")));
    QVERIFY(dump.contains(QLatin1String("INSERT INTO Info VALUES(3,")));
    QVERIFY(!dump.contains(adminPassword));
    QVERIFY(!dump.contains(userPassword));
    QVERIFY(!dump.contains(QLatin1String("Boss"))); // the name is scrambled too
}

// Supplies a main with the QApplication that the widgets need. The moc file is included afterwards
// because the Q_OBJECT class is declared in this source file rather than in a header.
QTEST_MAIN(TestPatchForm)
#include "tst_patchform.moc"
