/*
 * Reads the current role's rights string for a target from the database, and lets the active table
 * window decide whether a statement of the shared query may run.
 */
#include "access/Rights.h"

#include "access/RightsHolder.h"
#include "access/ZundADOQuery.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QWidget>

bool RightsGrant(const QString& rights, const QString& letter)
{
    // Qt finds an empty string in every string, so an empty letter has to be refused first or it
    // would be granted.
    return !letter.isEmpty() && rights.contains(letter, Qt::CaseSensitive);
}

QString GetRights(int target)
{
    if (CurrentRoleId == NobodyRoleId || CurrentRoleId == AdministratorRoleId)
        return QStringLiteral("READ");
    kit::Field* f =
        QueryField(QStringLiteral("select CodeOper from Oper where IRole = %1 and CodeTarget = %2;")
                       .arg(CurrentRoleId)
                       .arg(target),
                   QStringLiteral("CodeOper"), false);
    // Missing or duplicated rows mean no access, and so do rights without "R".
    if (SharedQuery()->recordCount() != 1)
        return QString();
    const QString rights = f->asString();
    return RightsGrant(rights, QStringLiteral("R")) ? rights : QString();
}

void CheckAccessThroughWindow(QWidget* activeChild, const QString& state, bool& allow)
{
    auto* holder = dynamic_cast<TRightsHolder*>(activeChild);
    if (!holder)
        return;
    // With rights "RA", a request for "E" is refused with a message; with no "R" the refusal is
    // silent.
    allow = holder->HasRight(state);
    if (!allow && holder->HasRight(QStringLiteral("R")))
        ShowError(TranslateKey(QStringLiteral("TNS_NO_ACCESS")));
}
