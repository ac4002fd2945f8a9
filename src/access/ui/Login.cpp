/*
 * Settles who is using the program and with which role. RunLogin turns errors into a refusal
 * around runLogin, which reads the administrator record, then tries the server's session and
 * otherwise asks with the dialog. What was typed is compared with the administrator first and the
 * Users rows second, and takeUser accepts a single match. The outcome is kept in shared globals
 * such as CurrentUserName, CurrentRoleId and LoginShown, so the record has to be read before
 * anything is compared with it.
 */
#include "access/ui/Login.h"

#include "access/PasswordHash.h"
#include "access/ServerRights.h"
#include "access/ZundADOQuery.h"
#include "access/ui/PasswordFrm.h"
#include "kit/data/Connection.h"
#include "kit/data/DbError.h"
#include "kit/data/Field.h"
#include "kit/data/TextCompare.h"
#include "kit/ui/Abort.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Scramble.h"
#include "shared/Translation.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {

// Both tags are part of the stored records: with either one changed, SplitAdminRecord would no
// longer recognise a record written before.
const QString kNameTag = QStringLiteral("Namep23");
const QString kPasswordTag = QStringLiteral("Passp23");

LoginDialogExec g_exec;
// The main window whose record has been read: once per run.
QPointer<QWidget> g_recordReadFor;

int execDialog(TPasswordDlg& dialog)
{
    if (g_exec)
        return g_exec(dialog);
    return dialog.exec();
}

// Sets the two globals only when there is exactly one row and it decodes. Otherwise AdminPassword
// stays empty, as runLogin left it, and that means no administrator is defined.
void readAdminRecord()
{
    kit::Field* f = QueryField(QStringLiteral("select Info_Name from Info where ID_Info = 3;"),
                               QStringLiteral("Info_Name"), true);
    // Count and text are taken before the close, because the field belongs to the data set being
    // closed.
    const bool oneRow = f->dataSet()->recordCount() == 1;
    const QString scrambled = f->asString();
    f->dataSet()->close();
    if (!oneRow)
        return;
    QString name, hash;
    if (DecodeAdminRecord(scrambled, &name, &hash)) {
        AdminName = name;
        AdminPassword = hash;
    }
}

// A role of 0 stands for a null IRole. takeUser refuses it and must not pass it on as the current
// role.
struct UserMatch {
    QString fio;
    qint64 role = 0;
};

// Users whose login is name and whose stored hash verifies the password.
QList<UserMatch> findUsers(const QString& name, const QString& password)
{
    kit::Query* q = SharedQuery();
    if (!q)
        throw kit::DbError(QStringLiteral("The shared query is not set up."));

    // The hashes read here go no further than this routine.
    struct Cleanup {
        kit::Query* q;
        // Runs on each way out, also when open or VerifyPassword throws, so the shared query goes
        // back closed and without this SQL.
        ~Cleanup()
        {
            q->close();
            q->clearSql();
            // Parameters cannot be dropped from a data set; the typed name
            // is at least not left behind.
            q->setParam(QStringLiteral("Login"), QVariant());
        }
    } cleanup {q};

    // The query is shared and addSql adds to the text already there, so whatever an earlier caller
    // left is cleared first.
    q->close();
    q->clearSql();
    // The login in any letter case, as the original engine compared it.
    q->addSql(QStringLiteral("select FIO, IRole, Password from Users where ") +
              kit::text::collate(QStringLiteral("Login")) + QStringLiteral(" = :Login;"));
    q->setParams({{QStringLiteral("Login"), name}});
    q->open();

    QList<UserMatch> found;
    kit::Field* fio = q->fieldByName(QStringLiteral("FIO"));
    kit::Field* role = q->fieldByName(QStringLiteral("IRole"));
    kit::Field* hash = q->fieldByName(QStringLiteral("Password"));
    // Each row with this login is tried, not just the first. Two users sharing a login are told
    // apart by their passwords; if both verify, two matches go back and takeUser refuses them.
    for (q->first(); !q->eof(); q->next())
        if (VerifyPassword(password, hash->asString()))
            found.append({fio->asString(), role->isNull() ? 0 : role->asInteger()});
    return found;
}

// On a server a program user has logged in already, as his server login:
// the server checked the password, the Users row gives his role.
QList<UserMatch> findServerUser(const QString& login)
{
    // No password is compared here, so two rows with the same login both come back and are refused
    // by takeUser.
    kit::Query* q = SharedQuery();
    if (!q)
        throw kit::DbError(QStringLiteral("The shared query is not set up."));
    q->close();
    q->clearSql();
    q->addSql(QStringLiteral("select FIO, IRole from Users where ") +
              kit::text::collate(QStringLiteral("Login")) + QStringLiteral(" = :Login;"));
    q->setParams({{QStringLiteral("Login"), login}});
    q->open();
    QList<UserMatch> found;
    kit::Field* fio = q->fieldByName(QStringLiteral("FIO"));
    kit::Field* role = q->fieldByName(QStringLiteral("IRole"));
    for (q->first(); !q->eof(); q->next())
        found.append({fio->asString(), role->isNull() ? 0 : role->asInteger()});
    q->close();
    q->clearSql();
    return found;
}

// Appends to the present title and reads CurrentUserName, so it is to be called once per login and
// after the name is set.
void extendCaption(QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    mainWindow->setWindowTitle(mainWindow->windowTitle() + QStringLiteral(" (") +
                               TranslateKey(QStringLiteral("TNS_USER_LOW")) + QLatin1Char(' ') +
                               CurrentUserName + QLatin1Char(')'));
}

} // namespace

QString EncodeAdminRecord(const QString& name, const QString& passwordHash)
{
    QString scrambled;
    ScrambleText(kNameTag + name + kPasswordTag + passwordHash, scrambled, ScrambleForward);
    return scrambled;
}

bool SplitAdminRecord(const QString& plain, QString* name, QString* passwordHash)
{
    name->clear();
    passwordHash->clear();
    // For the name "Ann" and a hash "H" the plain text is "Namep23AnnPassp23H": p is 10, the name
    // is the 3 characters from 7, and the hash starts at 17.
    const qsizetype p = plain.indexOf(kPasswordTag);
    if (!plain.contains(kNameTag) || p < 0)
        return false;
    const qsizetype nameStart = kNameTag.size();
    // With p equal to 7 the name is empty, and the record still counts as well formed.
    if (p > nameStart)
        *name = plain.mid(nameStart, p - nameStart);
    *passwordHash = plain.mid(p + kPasswordTag.size());
    return true;
}

bool DecodeAdminRecord(const QString& scrambled, QString* name, QString* passwordHash)
{
    QString plain;
    if (!ScrambleText(scrambled, plain, ScrambleBackward)) {
        name->clear();
        passwordHash->clear();
        return false;
    }
    return SplitAdminRecord(plain, name, passwordHash);
}

void SetLoginDialogExec(LoginDialogExec exec)
{
    g_exec = std::move(exec);
}

namespace {

bool takeUser(QWidget* mainWindow, const QList<UserMatch>& users);

bool runLogin(QWidget* mainWindow)
{
    // The pointer turns null when its window is destroyed, so a later window is read for even if
    // it gets the same address. A null mainWindow reads the record on each call.
    if (!g_recordReadFor || g_recordReadFor != mainWindow) {
        AdminPassword.clear();
        CurrentRoleId = NobodyRoleId;
        g_recordReadFor = mainWindow;
        readAdminRecord();
        kit::Connection* connection = MainConnection();
        if (connection && !LoginShown) {
            const QString serverLogin = ServerSessionLogin(*connection);
            if (!serverLogin.isEmpty()) {
                // Set before the user is looked up, so a refused server login is not followed by
                // the dialog in a later call.
                LoginShown = true;
                return takeUser(mainWindow, findServerUser(serverLogin));
            }
            // The server checked the owner's password already: without an
            // administrator record of the firm's own, he is the administrator.
            if (AdminPassword.isEmpty() && ServerSessionIsOwner(*connection)) {
                LoginShown = true;
                CurrentUserName = TranslateKey(QStringLiteral("TNS_ADMIN"));
                CurrentRoleId = AdministratorRoleId;
                extendCaption(mainWindow);
                return true;
            }
        }
    }
    if (AdminPassword.isEmpty())
        return true;

    TPasswordDlg* dialog = TPasswordDlg::instance();
    if (!dialog)
        dialog = new TPasswordDlg(mainWindow);
    if (dialog->isVisible() || LoginShown)
        return true;

    // Set before the modal run, whose event loop could lead to a second call; that one then
    // returns at once.
    LoginShown = true;
    const int result = execDialog(*dialog);
    const QString name = dialog->UserName();
    const QString password = dialog->TakePassword();
    if (result != QDialog::Accepted || name.isEmpty() || password.isEmpty())
        return false;

    // The administrator first: a user with the same login and password is
    // the administrator.
    if (name == AdminName && VerifyPassword(password, AdminPassword)) {
        // The administrator's name had to match exactly, letter case included, unlike the login
        // looked up by findUsers.
        CurrentUserName = TranslateKey(QStringLiteral("TNS_ADMIN"));
        CurrentRoleId = AdministratorRoleId;
        extendCaption(mainWindow);
        return true;
    }

    return takeUser(mainWindow, findUsers(name, password));
}

// The last step for server and dialog logins alike. No match and several matches get the same
// warning, and the current user and role stay untouched.
bool takeUser(QWidget* mainWindow, const QList<UserMatch>& users)
{
    if (users.size() != 1) {
        ShowWarning(TranslateKey(QStringLiteral("TNS_NO_USER")));
        return false;
    }
    CurrentUserName = users.first().fio;
    bool ok = true;
    // The name is already set at this point, so the caption shows the user even though the login
    // is refused for want of a role.
    if (users.first().role == 0) {
        ShowError(TranslateKey(QStringLiteral("TNS_NO_ROLE")));
        ok = false;
    } else {
        CurrentRoleId = int(users.first().role);
    }
    extendCaption(mainWindow);
    return ok;
}

} // namespace

// A login that fails half-way must not leave the run with role 0, which has
// every right: any error ends the program.
bool RunLogin(QWidget* mainWindow)
{
    // The first fitting handler wins, so the general std::exception comes last. An Abort ends the
    // login without a message of its own.
    try {
        return runLogin(mainWindow);
    } catch (const kit::Abort&) {
        return false;
    } catch (const kit::DbError& e) {
        ShowError(e.message());
        return false;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}
