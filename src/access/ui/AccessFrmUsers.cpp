// The users tab of the users and roles window.
#include "access/ui/AccessFrm.h"

#include "access/PasswordHash.h"
#include "access/ServerRights.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/DataSource.h"
#include "kit/data/Field.h"
#include "kit/grid/DbEdit.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/InterfaceLocale.h"
#include "shared/Translation.h"

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The short date and long time of the interface's locale, without a time
// zone (it would make the name longer than the column allows).
QString nowText()
{
    const QLocale loc = InterfaceLocale();
    const QDateTime now = QDateTime::currentDateTime();
    QString timeFormat = loc.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return loc.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
        loc.toString(now.time(), timeFormat.trimmed());
}

} // namespace

void TAccessForm::dsUsersBeforeInsert()
{
    // The new row is not one of the list's rows until it is saved.
    m_dsUsers->setMasterSource(nullptr);
}

void TAccessForm::dsUsersAfterInsert()
{
    kit::Field* fio = m_dsUsers->fieldByName(QStringLiteral("Fio"));
    QString name = TranslateKey(QStringLiteral("TNS_USER_NEW")) + QLatin1Char(' ') + nowText();
    if (fio->size() > 0)
        name.truncate(fio->size());
    fio->setValue(name);
    m_dsUsers->post();
    m_editUserFIO->setFocus();
}

// A password typed for this row goes into the record as its hash (the
// editor is emptied, so the hash is made once); an empty editor leaves the
// stored one as it is. Runs whenever the record takes its editors' input:
// before a post and before the row is left.
void TAccessForm::editUserPasswordUpdateData()
{
    const QString typed = m_editUserPassword->text();
    if (typed.isEmpty() || !m_dsUsers->isEditing() || OnServer())
        return;
    m_dsUsers->fieldByName(QStringLiteral("Password"))->setValue(HashPassword(typed));
    m_editUserPassword->clear();
}

void TAccessForm::dsUsersAfterPost()
{
    m_editUserPassword->clear();
    if (m_dsUsers->masterSource()) {
        RefreshKeepPosition(m_dsUserView, false);
        return;
    }
    // A new user: back under the list, on the new row.
    const QVariant id = m_dsUsers->fieldByName(QStringLiteral("ID_User"))->value();
    m_dsUsers->setMasterSource(m_srcUserView);
    RefreshKeepPosition(m_dsUserView, true);
    if (m_dsUserView->isActive() && id.isValid() && !id.isNull())
        m_dsUserView->locate(QStringLiteral("ID_User"), id);
}

// On a server the user's login goes with his row, in one transaction: a
// login the server will not drop keeps the row.
void TAccessForm::dsUsersBeforeDelete()
{
    if (!OnServer())
        return;
    const QVariant id = m_dsUsers->fieldByName(QStringLiteral("ID_User"))->value();
    kit::Connection* c = MainConnection();
    int deleted = 0;
    c->writeTransaction([&] {
        m_dsUsers->checkRowAsRead();
        deleted =
            c->exec(QStringLiteral("delete from Users where ID_User = :id;"), {{QStringLiteral("id"), id}});
        SyncServerRights(*c);
    });
    if (deleted > 0)
        m_dsUsers->rowDeletedByHandler();
}

void TAccessForm::dsUsersAfterDelete()
{
    RefreshKeepPosition(m_dsUserView, false);
}

void TAccessForm::ScrollBox1Exit()
{
    if (!m_dsUsers->isActive() || !m_dsUsers->isEditing())
        return;
    m_dsUsers->updateRecord();
    m_dsUsers->post();
}
