// The users tab of the users and roles window.
#include "access/ui/AccessFrm.h"

#include "access/PasswordHash.h"
#include "kit/data/DataSet.h"
#include "kit/data/DataSource.h"
#include "kit/data/Field.h"
#include "kit/grid/DbEdit.h"
#include "shared/Functions.h"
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
    dsUsers->setMasterSource(nullptr);
}

void TAccessForm::dsUsersAfterInsert()
{
    kit::Field* fio = dsUsers->fieldByName(QStringLiteral("Fio"));
    QString name = TranslateKey(QStringLiteral("TNS_USER_NEW")) + QLatin1Char(' ') + nowText();
    if (fio->size() > 0)
        name.truncate(fio->size());
    fio->setValue(name);
    dsUsers->post();
    editUserFIO->setFocus();
}

// A password typed for this row goes into the record as its hash (the
// editor is emptied, so the hash is made once); an empty editor leaves the
// stored one as it is. Runs whenever the record takes its editors' input:
// before a post and before the row is left.
void TAccessForm::editUserPasswordUpdateData()
{
    const QString typed = editUserPassword->text();
    if (typed.isEmpty() || !dsUsers->isEditing())
        return;
    dsUsers->fieldByName(QStringLiteral("Password"))->setValue(HashPassword(typed));
    editUserPassword->clear();
}

void TAccessForm::dsUsersAfterPost()
{
    editUserPassword->clear();
    if (dsUsers->masterSource()) {
        RefreshKeepPosition(dsUserView, false);
        return;
    }
    // A new user: back under the list, on the new row.
    const QVariant id = dsUsers->fieldByName(QStringLiteral("ID_User"))->value();
    dsUsers->setMasterSource(srcUserView);
    RefreshKeepPosition(dsUserView, true);
    if (dsUserView->isActive() && id.isValid() && !id.isNull())
        dsUserView->locate(QStringLiteral("ID_User"), id);
}

void TAccessForm::dsUsersAfterDelete()
{
    RefreshKeepPosition(dsUserView, false);
}

void TAccessForm::ScrollBox1Exit()
{
    if (!dsUsers->isActive() || !dsUsers->isEditing())
        return;
    dsUsers->updateRecord();
    dsUsers->post();
}
