/*
 * Checks the login from the stored password hash up to the role, user name and window caption that
 * RunLogin leaves behind. A Run stands for one start of the program: a test stores an
 * administrator record and users in its database, scripts the dialog's answer and then calls
 * RunLogin on its main window. The outcome is read from the return value, the globals
 * CurrentRoleId and CurrentUserName, the caption and the message boxes caught by ScriptedDialogs.
 * Records and answers must be in place before RunLogin, since it reads them during the call.
 * Further tests cover the hash and record functions and the dialog alone.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "access/PasswordHash.h"
#include "access/ZundADOQuery.h"
#include "access/ui/Login.h"
#include "access/ui/PasswordFrm.h"
#include "kit/data/Connection.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Globals.h"
#include "shared/Scramble.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"

#include <memory>

namespace {

// One start of the program: a database, the shared query, a main window and
// the login dialog, with the dialog's answer scripted.
struct Run {
    // Must stay the first member: conn and qry below are references taken from it, and members are
    // initialised in the order of declaration.
    TestProgram program;
    kit::Connection& conn = program.conn();
    TZundADOQuery& qry = program.query();
    QWidget mainWindow;
    // Declared after mainWindow, so it is destroyed first, while the window it was given still
    // exists.
    std::unique_ptr<TPasswordDlg> dialog;
    int dialogShown = 0;

    // dirPath: the folder of an earlier start, whose files are used again.
    explicit Run(const QString& dirPath = QString())
        : program(TestProgram::Options {.dir = dirPath})
    {
        // The title is set before any login because a successful one appends the user to it;
        // captionFor builds the same text.
        mainWindow.setWindowTitle(QStringLiteral("Tervane v2.3"));
        dialog = std::make_unique<TPasswordDlg>(&mainWindow);
    }

    // The dialog answers with name and password; accepted = OK, else Close.
    void answer(const QString& name, const QString& password, bool accepted = true)
    {
        // The script stands in for the dialog's modal loop, and its result is taken as the
        // dialog's own. Name, password and accepted are captured as copies, but dialogShown is
        // reached through this, so the Run must be alive when the login is run.
        SetLoginDialogExec([=, this](TPasswordDlg& d) {
            ++dialogShown;
            the<QLineEdit>(&d, "editName")->setText(name);
            the<QLineEdit>(&d, "editPassword")->setText(password);
            return accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    void storeAdmin(const QString& name, const QString& passwordHash)
    {
        program.rows().administrator(name, passwordHash);
    }
    // The role is a QVariant so that a user can be stored with a null role as well as with role 0.
    // The password goes in as given: callers pass a hash, except where a clear text one is the
    // point of the test.
    void addUser(const QString& fio, const QVariant& role, const QString& login, const QString& password)
    {
        program.rows().user(fio, role, login, password);
    }
};

QString captionFor(const QString& user)
{
    // For the user Иванов И.И. this gives the plain title, a space, and in brackets the translated
    // word for user followed by the name.
    return QStringLiteral("Tervane v2.3 (") + TranslateKey(QStringLiteral("TNS_USER_LOW")) +
        QLatin1Char(' ') + user + QLatin1Char(')');
}

// Made once: each hash costs a tenth of a second.
QString hashOf(const QString& password)
{
    // Hashes of one password differ by their salt, but any of them verifies it, so a single one
    // can serve all data rows and several users.
    static QHash<QString, QString> cache;
    if (!cache.contains(password))
        cache.insert(password, HashPassword(password));
    return cache.value(password);
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. The login tests build their own Run, so users and records stored by one are not
// relied on by the next.
class TestLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void passwordHash();
    void hashFitsTheRecord();
    void decodeRecord_data();
    void decodeRecord();

    void noAdministratorNoDialog();
    void emptyPasswordPartNoDialog();
    void outcomes_data();
    void outcomes();
    void repaintAfterLoginAsksNothing();
    void administratorBeforeUsers();
    void loginIsABoundParameter();
    void errorEndsTheRun();

    void dialogComponents();
    void dialogRemembersName();
    void dialogEnterConfirms_data();
    void dialogEnterConfirms();
    void realModalRun();
};

void TestLogin::initTestCase()
{
    // Expected texts come from TranslateKey, so the language has to be open before any test runs.
    QVERIFY(openTestLanguage());
}

void TestLogin::passwordHash()
{
    const QString hash = HashPassword(QStringLiteral("Секрет 1"));
    QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(!hash.contains(QLatin1String("Секрет")));
    QVERIFY(VerifyPassword(QStringLiteral("Секрет 1"), hash));
    QVERIFY(!VerifyPassword(QStringLiteral("секрет 1"), hash));
    QVERIFY(!VerifyPassword(QString(), hash));
    // A fresh salt each time.
    QVERIFY(HashPassword(QStringLiteral("Секрет 1")) != hash);
    // A password stored as typed is no hash and never matches.
    QVERIFY(!VerifyPassword(QStringLiteral("secret"), QStringLiteral("secret")));
    // An empty stored hash does not match even an empty password, so a user without a password
    // cannot log in by leaving the box blank.
    QVERIFY(!VerifyPassword(QString(), QString()));
    // The right prefix alone is not enough: a malformed hash gives false, not an error.
    QVERIFY(!VerifyPassword(QStringLiteral("x"), QStringLiteral("$argon2id$garbage")));
}

// Users.Password is 128 wide, Info_Name 255; the record holds the longest
// name the setup dialog takes.
void TestLogin::hashFitsTheRecord()
{
    const QString hash = HashPassword(QStringLiteral("0123456789"));
    QVERIFY(hash.size() <= 128);
    // An empty answer means that the scrambling can carry each character of the hash; one outside
    // its alphabet could not be stored in the record.
    QCOMPARE(CharsOutsideScrambleAlphabet(hash), QString());
    const QString record = EncodeAdminRecord(QString(20, QChar(u'Щ')), hash);
    QVERIFY(!record.isEmpty());
    QVERIFY(record.size() <= AdminRecordMaxLength);
    QString name, back;
    QVERIFY(DecodeAdminRecord(record, &name, &back));
    QCOMPARE(name, QString(20, QChar(u'Щ')));
    QCOMPARE(back, hash);
    // The record holds the hash in scrambled form, so its readable prefix must not appear.
    QVERIFY(!record.contains(QLatin1String("argon2id")));
}

void TestLogin::decodeRecord_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hash");
    // The name is the text between the two tags and the hash is all that follows the second one.
    QTest::newRow("plain record") << "Namep23BossPassp23$h" << true << "Boss"
                                  << "$h";
    // The first Passp23 ends the name, giving a; the second one is taken as part of the hash,
    // giving bPassp23$h.
    QTest::newRow("name holding the tag splits at the first") << "Namep23aPassp23bPassp23$h" << true << "a"
                                                              << "bPassp23$h";
    QTest::newRow("empty password part") << "Namep23BossPassp23" << true << "Boss"
                                         << "";
    QTest::newRow("empty name") << "Namep23Passp23$h" << true << ""
                                << "$h";
    QTest::newRow("no name tag") << "BossPassp23$h" << false << ""
                                 << "";
    QTest::newRow("no password tag") << "Namep23Boss$h" << false << ""
                                     << "";
    // Both tags have to be present, but their order does not matter for success. Passp23 stands at
    // the start, so the rest, $hNamep23, is the hash, and nothing is left for the name.
    QTest::newRow("name tag after the password tag") << "Passp23$hNamep23" << true << ""
                                                     << "$hNamep23";
}

void TestLogin::decodeRecord()
{
    QFETCH(QString, plain);
    QFETCH(bool, ok);
    QFETCH(QString, name);
    QFETCH(QString, hash);
    QString scrambled;
    // The rows are written as plain text for reading, while DecodeAdminRecord expects the
    // scrambled form.
    QVERIFY(ScrambleText(plain, scrambled, ScrambleForward));
    // The outputs start with values no row expects, so a failed decode has to clear them; leaving
    // them untouched would fail the checks.
    QString gotName = QStringLiteral("x"), gotHash = QStringLiteral("y");
    QCOMPARE(DecodeAdminRecord(scrambled, &gotName, &gotHash), ok);
    QCOMPARE(gotName, name);
    QCOMPARE(gotHash, hash);
}

void TestLogin::noAdministratorNoDialog()
{
    Run run;
    // An answer is scripted although no dialog is expected: if one came up, it would be counted in
    // dialogShown instead of waiting for input.
    run.answer(QStringLiteral("x"), QStringLiteral("y"));
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    QVERIFY(RunLogin(&run.mainWindow));
    QCOMPARE(run.dialogShown, 0);
    QVERIFY(dialogs.calls().isEmpty());
    if (testOnServer()) {
        // The database's owner, whom the server has checked already.
        QCOMPARE(CurrentRoleId, AdministratorRoleId);
        QCOMPARE(run.mainWindow.windowTitle(), captionFor(TranslateKey(QStringLiteral("TNS_ADMIN"))));
        return;
    }
    // The login goes on with nobody logged in: RunLogin gives true, while the role, the user name
    // and the caption stay as at the start.
    QCOMPARE(CurrentRoleId, NobodyRoleId);
    QCOMPARE(CurrentUserName, QString());
    QCOMPARE(run.mainWindow.windowTitle(), QStringLiteral("Tervane v2.3"));
}

void TestLogin::emptyPasswordPartNoDialog()
{
    Run run;
    // A record with a name but no hash counts as no administrator at all, so the start goes on
    // without a dialog.
    run.storeAdmin(QStringLiteral("Boss"), QString());
    run.answer(QStringLiteral("Boss"), QStringLiteral("y"));
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    QVERIFY(RunLogin(&run.mainWindow));
    QCOMPARE(run.dialogShown, 0);
    QCOMPARE(CurrentRoleId, testOnServer() ? AdministratorRoleId : NobodyRoleId);
}

void TestLogin::outcomes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("user");    // empty: caption unchanged
    QTest::addColumn<QString>("message"); // the key of the one box shown, or empty

    const QString admin = TranslateKey(QStringLiteral("TNS_ADMIN"));
    // The administrator's role is 1000 and does not come from the Users rows, whose roles here are
    // small numbers.
    QTest::newRow("administrator") << "Boss"
                                   << "Пароль1" << true << true << 1000 << admin << "";
    QTest::newRow("administrator, wrong password") << "Boss"
                                                   << "пароль1" << true << false << 0 << ""
                                                   << "TNS_NO_USER";
    // The administrator's name is compared with its case, and no user is called boss either, so
    // the answer is the same as for an unknown login.
    QTest::newRow("administrator's name in other case") << "boss"
                                                        << "Пароль1" << true << false << 0 << ""
                                                        << "TNS_NO_USER";
    QTest::newRow("cancelled") << "Boss"
                               << "Пароль1" << false << false << 0 << ""
                               << "";
    // An empty name or password ends the login like a cancel, with no message box.
    QTest::newRow("empty name") << ""
                                << "Пароль1" << true << false << 0 << ""
                                << "";
    QTest::newRow("empty password") << "Boss"
                                    << "" << true << false << 0 << ""
                                    << "";
    QTest::newRow("user with a role") << "ivan"
                                      << "qwerty" << true << true << 7 << "Иванов И.И."
                                      << "";
    QTest::newRow("user, wrong password") << "ivan"
                                          << "qwertz" << true << false << 0 << ""
                                          << "TNS_NO_USER";
    // The password is right, so the user name and the caption are set before the missing role is
    // noticed; only the role stays 0 and the login is refused.
    QTest::newRow("user without role") << "petr"
                                       << "abc" << true << false << 0 << "Петров П.П."
                                       << "TNS_NO_ROLE";
    QTest::newRow("user with role 0") << "sidr"
                                      << "abc" << true << false << 0 << "Сидоров"
                                      << "TNS_NO_ROLE";
    // Both rows have the same login and password. As the user cannot be told from them, neither
    // role 3 nor 4 is taken, and the answer is the one for no user.
    QTest::newRow("two users match") << "twin"
                                     << "same" << true << false << 0 << ""
                                     << "TNS_NO_USER";
    // Two rows have the login pair, but only the second one's hash fits the password, which leaves
    // one match and its role 9.
    QTest::newRow("login shared, password tells apart") << "pair"
                                                        << "second" << true << true << 9 << "Второй"
                                                        << "";
    QTest::newRow("password stored in the clear never matches") << "old"
                                                                << "plain" << true << false << 0 << ""
                                                                << "TNS_NO_USER";
    QTest::newRow("unknown") << "nobody"
                             << "x" << true << false << 0 << ""
                             << "TNS_NO_USER";
}

void TestLogin::outcomes()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(bool, goesOn);
    QFETCH(int, role);
    QFETCH(QString, user);
    QFETCH(QString, message);

    Run run;
    run.storeAdmin(QStringLiteral("Boss"), hashOf(QStringLiteral("Пароль1")));
    run.addUser(QStringLiteral("Иванов И.И."), 7, QStringLiteral("ivan"), hashOf(QStringLiteral("qwerty")));
    run.addUser(QStringLiteral("Петров П.П."), QVariant(), QStringLiteral("petr"),
                hashOf(QStringLiteral("abc")));
    run.addUser(QStringLiteral("Сидоров"), 0, QStringLiteral("sidr"), hashOf(QStringLiteral("abc")));
    run.addUser(QStringLiteral("Близнец 1"), 3, QStringLiteral("twin"), hashOf(QStringLiteral("same")));
    run.addUser(QStringLiteral("Близнец 2"), 4, QStringLiteral("twin"), hashOf(QStringLiteral("same")));
    run.addUser(QStringLiteral("Первый"), 8, QStringLiteral("pair"), hashOf(QStringLiteral("first")));
    run.addUser(QStringLiteral("Второй"), 9, QStringLiteral("pair"), hashOf(QStringLiteral("second")));
    run.addUser(QStringLiteral("Старый"), 5, QStringLiteral("old"), QStringLiteral("plain"));
    run.answer(name, password, accepted);

    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    // A box is scripted only where the row expects one, so that an unexpected box is not answered
    // as if it belonged to the test.
    if (!message.isEmpty())
        dialogs.answerMessageBox(kit::IDOK);

    // The return value is what separates a refusal from a start without an administrator, since
    // the role is 0 in both.
    QCOMPARE(RunLogin(&run.mainWindow), goesOn);
    // One showing also for refused answers: a wrong password is not followed by a second try.
    QCOMPARE(run.dialogShown, 1);
    QVERIFY(LoginShown);
    QCOMPARE(CurrentRoleId, role);
    QCOMPARE(CurrentUserName, user);
    QCOMPARE(run.mainWindow.windowTitle(),
             user.isEmpty() ? QStringLiteral("Tervane v2.3") : captionFor(user));
    // The typed password does not stay in the dialog.
    QCOMPARE(the<QLineEdit>(run.dialog.get(), "editPassword")->text(), QString());

    const QList<kit::DialogCall> boxes = dialogs.messageBoxes();
    if (message.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, TranslateKey(message));
        const int icon = message == QLatin1String("TNS_NO_USER") ? kit::MB_ICONWARNING : kit::MB_ICONERROR;
        // The flags hold the buttons as well as the icon, so the mask leaves only the icon bits to
        // compare.
        QCOMPARE(boxes[0].flags & kit::MB_ICONMASK, icon);
    }
    // No hash ever reaches a window.
    for (const kit::DialogCall& c : boxes)
        QVERIFY(!c.text.contains(QLatin1String("$argon2")));
}

void TestLogin::repaintAfterLoginAsksNothing()
{
    Run run;
    run.storeAdmin(QStringLiteral("Boss"), hashOf(QStringLiteral("Пароль1")));
    run.answer(QStringLiteral("Boss"), QStringLiteral("Пароль1"));
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    QVERIFY(RunLogin(&run.mainWindow));
    const QString caption = run.mainWindow.windowTitle();

    // The record changing under the running program changes nothing either.
    run.conn.exec(QStringLiteral("delete from Info where ID_Info = 3;"));
    run.mainWindow.repaint();
    // The record is gone by now, so a login done anew would find no administrator and lose the
    // role. The later calls have to give true from the state of the first one.
    QVERIFY(RunLogin(&run.mainWindow));
    QVERIFY(RunLogin(&run.mainWindow));
    QCOMPARE(run.dialogShown, 1);
    QCOMPARE(CurrentRoleId, AdministratorRoleId);
    QCOMPARE(run.mainWindow.windowTitle(), caption);
    QVERIFY(dialogs.calls().isEmpty());
}

// A user with the administrator's login and password is the administrator.
void TestLogin::administratorBeforeUsers()
{
    Run run;
    run.storeAdmin(QStringLiteral("Boss"), hashOf(QStringLiteral("Пароль1")));
    run.addUser(QStringLiteral("Двойник"), 7, QStringLiteral("Boss"), hashOf(QStringLiteral("Пароль1")));
    run.answer(QStringLiteral("Boss"), QStringLiteral("Пароль1"));
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    QVERIFY(RunLogin(&run.mainWindow));
    // The user row with the same login and password has role 7, so this role shows that the
    // administrator's record was tried first.
    QCOMPARE(CurrentRoleId, AdministratorRoleId);
    QCOMPARE(CurrentUserName, TranslateKey(QStringLiteral("TNS_ADMIN")));
}

// A quote in the typed name is only a character of the login.
void TestLogin::loginIsABoundParameter()
{
    Run run;
    run.storeAdmin(QStringLiteral("Boss"), hashOf(QStringLiteral("Пароль1")));
    run.addUser(QStringLiteral("О'Брайен"), 7, QStringLiteral("o'b"), hashOf(QStringLiteral("qwerty")));
    run.addUser(QStringLiteral("Иванов"), 6, QStringLiteral("ivan"), hashOf(QStringLiteral("qwerty")));
    run.answer(QStringLiteral("o'b"), QStringLiteral("qwerty"));
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    QVERIFY(RunLogin(&run.mainWindow));
    QCOMPARE(CurrentRoleId, 7);

    Run again;
    again.storeAdmin(QStringLiteral("Boss"), hashOf(QStringLiteral("Пароль1")));
    again.addUser(QStringLiteral("Иванов"), 6, QStringLiteral("ivan"), hashOf(QStringLiteral("qwerty")));
    // Put into the statement as text, this name would make the condition true for every user, and
    // the password would then fit ivan with role 6. As a parameter it is a login nobody has, so
    // the user is not found.
    again.answer(QStringLiteral("' or '1'='1"), QStringLiteral("qwerty"));
    dialogs.answerMessageBox(kit::IDOK);
    QVERIFY(!RunLogin(&again.mainWindow));
    QCOMPARE(CurrentRoleId, NobodyRoleId);
    // The shared query keeps neither the typed name nor the statement.
    QVERIFY(again.qry.param(QStringLiteral("Login")).isNull());
    QVERIFY(again.qry.sql().join(QString()).isEmpty());
}

// Role 0 has every right, so a login broken half-way must end the run.
void TestLogin::errorEndsTheRun()
{
    Run run;
    run.storeAdmin(QStringLiteral("Boss"), hashOf(QStringLiteral("Пароль1")));
    // The administrator's record stays, so the dialog still comes up. Since ivan is not the
    // administrator, the login goes on to the users and fails there.
    run.conn.exec(QStringLiteral("drop view UserView;"));
    run.conn.exec(QStringLiteral("drop table Users;"));
    run.answer(QStringLiteral("ivan"), QStringLiteral("qwerty"));
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    dialogs.answerMessageBox(kit::IDOK);
    // The error must come out as false: with true, the program would go on under role 0.
    QVERIFY(!RunLogin(&run.mainWindow));
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QCOMPARE(dialogs.messageBoxes()[0].flags & kit::MB_ICONMASK, kit::MB_ICONERROR);
    QVERIFY(dialogs.messageBoxes()[0].text.contains(QLatin1String("Users")));
}

void TestLogin::dialogComponents()
{
    Run run;
    TPasswordDlg& d = *run.dialog;
    QCOMPARE(TPasswordDlg::instance(), &d);
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("labName"))->text(),
             TranslateKey(QStringLiteral("TNS_LOGIN")));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("labPassword"))->text(),
             TranslateKey(QStringLiteral("TNS_PASSWORD")));
    QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("btnOk"))->text(),
             TranslateKey(QStringLiteral("TNS_BUTTON_OK")));
    QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("btnClose"))->text(),
             TranslateKey(QStringLiteral("TNS_BUTTON_CLOSE")));
    QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("editPassword"))->echoMode(), QLineEdit::Password);
    QCOMPARE(d.size(), QSize(303, 190));
    QCOMPARE(d.windowTitle(), QString());

    d.show();
    // The name box is filled already, so the cursor starts in the password.
    QCOMPARE(d.focusWidget(), the<QLineEdit>(&d, "editPassword"));
    // Each box spans the dialog less a margin of 18 on both sides: 303 - 36 = 267.
    QCOMPARE(the<QLineEdit>(&d, "editName")->width(), 303 - 2 * 18);
    QCOMPARE(the<QLineEdit>(&d, "editPassword")->width(), 303 - 2 * 18);
    d.hide();
}

void TestLogin::dialogRemembersName()
{
    // Both starts use this folder, so the second one finds the ini file of the first. The inner
    // block destroys the first Run before the second is made, as with a program closed and started
    // again.
    QTemporaryDir dir;
    {
        Run first(dir.path());
        // The folder is new and holds no remembered name yet, so this is the default one.
        QCOMPARE(the<QLineEdit>(first.dialog.get(), "editName")->text(), QStringLiteral("Администратор"));
        the<QLineEdit>(first.dialog.get(), "editName")->setText(QStringLiteral("Кладовщик"));
        the<QLineEdit>(first.dialog.get(), "editPassword")->setText(QStringLiteral("secret"));
        first.dialog->accept();
    }
    Run second(dir.path());
    QCOMPARE(the<QLineEdit>(second.dialog.get(), "editName")->text(), QStringLiteral("Кладовщик"));
    QCOMPARE(the<QLineEdit>(second.dialog.get(), "editPassword")->text(), QString());
    // Only the name is written to the ini file.
    QFile ini(ProgramIniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("secret"));
}

void TestLogin::dialogEnterConfirms_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("name") << "editName";
    QTest::newRow("password") << "editPassword";
}

void TestLogin::dialogEnterConfirms()
{
    QFETCH(QString, box);
    Run run;
    TPasswordDlg& d = *run.dialog;
    // show() returns at once, unlike exec(), so the key can be sent from the test itself and the
    // result read right after it.
    d.show();
    QTest::keyClick(d.findChild<QLineEdit*>(box), Qt::Key_Return);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));

    // The same dialog is used again: its result was Accepted, so Rejected below can only come from
    // this second showing.
    d.show();
    QTest::keyClick(d.findChild<QLineEdit*>(box), Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

// Through the real modal loop: the dialog is answered from inside it.
void TestLogin::realModalRun()
{
    Run run;
    run.storeAdmin(QStringLiteral("Boss"), hashOf(QStringLiteral("Пароль1")));
    kit::ScriptedDialogs dialogs(kit::ScriptedDialogs::Unscripted::Strict);
    TPasswordDlg* d = run.dialog.get();
    // The timer is started before RunLogin, which blocks in the dialog's loop; that loop then
    // fires it. No answer() is scripted here, as it would take the place of the loop under test.
    QTimer::singleShot(0, d, [d] {
        the<QLineEdit>(d, "editName")->setText(QStringLiteral("Boss"));
        the<QLineEdit>(d, "editPassword")->setText(QStringLiteral("Пароль1"));
        // Key_Enter is the key of the number pad; the main one, Key_Return, is tried in
        // dialogEnterConfirms.
        QTest::keyClick(the<QLineEdit>(d, "editPassword"), Qt::Key_Enter);
    });
    QVERIFY(RunLogin(&run.mainWindow));
    QCOMPARE(CurrentRoleId, AdministratorRoleId);
    QCOMPARE(run.mainWindow.windowTitle(), captionFor(TranslateKey(QStringLiteral("TNS_ADMIN"))));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
