// The roles tab of the users and roles window: roles and their rights.
#include "access/ui/AccessFrm.h"

#include "access/ServerRights.h"
#include "framework/ZundDBGrid.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/DataSource.h"
#include "kit/data/Field.h"
#include "kit/ui/Abort.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The mark of a granted right: a green tick.
const QIcon& grantedIcon()
{
    // Built on the first call and kept, because GridOperDrawColumnCell asks for it again for each
    // granted cell it draws.
    static const QIcon icon = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(0, 140, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        QPainterPath path;
        path.moveTo(3, 8.5);
        path.lineTo(6.5, 12);
        path.lineTo(13, 4);
        p.drawPath(path);
        return QIcon(pm);
    }();
    return icon;
}

} // namespace

// With position 2, "READ" and 'E' give "RAD", and the same call on "RAD" gives "READ" back. The
// search is case-sensitive and takes out one occurrence only, so callers pass the letter in the
// case that is stored.
QString TAccessForm::SwitchRight(const QString& rights, QChar letter, int position)
{
    QString result = rights;
    const qsizetype at = result.indexOf(letter);
    if (at >= 0) {
        result.remove(at, 1);
        return result;
    }
    // The bounds keep the index inside the text: 'D' at position 4 of "R" goes to index 1 and
    // gives "RD", and a position below 1 inserts at the front.
    const qsizetype index = qBound(qsizetype(0), qsizetype(position - 1), result.size());
    result.insert(index, letter);
    return result;
}

// After-scroll of the rights list: while the user walks through it, the
// target is remembered.
void TAccessForm::dsRoleOperViewBeforeRefresh()
{
    // An empty list leaves the remembered target alone, so passing over a role without rights does
    // not lose it.
    if (!m_gridRights || !m_dsRoleOperView->isActive() || m_dsRoleOperView->isEmpty())
        return;
    // Choosing another role also scrolls this list. Only moves made while the grid has the focus
    // count, otherwise such a scroll would overwrite the target that dsRolesAfterScroll wants to
    // find again. The window's focusWidget still names the grid while the window is inactive.
    if (!m_gridRights->hasFocus() && m_gridRights->window()->focusWidget() != m_gridRights)
        return;
    if (kit::Field* f = m_dsRoleOperView->findField(QStringLiteral("Name_Target")))
        m_targetName = f->asString();
}

// After-scroll of the roles: the rights of the new role have been read;
// show the remembered target there.
void TAccessForm::dsRolesAfterScroll()
{
    if (m_targetName.isEmpty() || !m_dsRoleOperView->isActive() || m_dsRoleOperView->isEmpty())
        return;
    m_dsRoleOperView->locate(QStringLiteral("Name_Target"), m_targetName);
}

// Switches one right of the current target. The clicked column supplies both the letter (the first
// of its field name) and the position (its index), so a changed column index changes where
// SwitchRight inserts. The stored string is edited through m_dsOper, which is open only for the
// length of this call.
void TAccessForm::GridOperDblClick()
{
    kit::GridColumn* column = m_gridRights->currentColumn();
    if (!column || !m_dsRoleOperView->isActive() || m_dsRoleOperView->isEmpty())
        return;
    const QString name = column->fieldName();
    static const QStringList rightColumns {QStringLiteral("Read"), QStringLiteral("Edit"),
                                           QStringLiteral("Add"), QStringLiteral("Delete")};
    if (!rightColumns.contains(name, Qt::CaseInsensitive))
        return;
    const QChar letter = name.at(0).toUpper();

    m_dsOper->open();
    try {
        if (m_dsOper->isEmpty()) {
            m_dsOper->close();
            return;
        }
        kit::Field* code = m_dsOper->fieldByName(QStringLiteral("CodeOper"));
        // Worked out before the transaction starts, so inside it there is only the edit, the post
        // and the server's grants.
        const QString switched = SwitchRight(code->asString(), letter, column->index());
        WithServerRights([&] {
            m_dsOper->edit();
            code->setValue(switched);
            m_dsOper->post();
        });
    } catch (...) {
        // A failed post can leave the row in edit state; the change is dropped before the set is
        // closed, and the error goes on to the caller.
        if (m_dsOper->isEditing())
            m_dsOper->cancel();
        m_dsOper->close();
        throw;
    }
    m_dsOper->close();
    // The grid shows m_dsRoleOperView, a different data set, which has to be read again to show
    // the switched right.
    RefreshKeepPosition(m_dsRoleOperView, false);
}

void TAccessForm::GridOperDrawColumnCell(const kit::DataGrid::CellInfo& cell, QStyleOptionViewItem& option)
{
    if (!cell.field)
        return;
    // A copy, because option.text is cleared below and the value is still needed to choose between
    // tick and grey.
    const QString text = option.text;
    if (text != QLatin1String("+") && text != QLatin1String("-"))
        return;
    // The cell's colour says it all, also on the selected row.
    option.state &= ~QStyle::State_Selected;
    option.text.clear();
    option.features &= ~QStyleOptionViewItem::HasDisplay;
    if (text == QLatin1String("+")) {
        option.backgroundBrush = QBrush(Qt::white);
        option.icon = grantedIcon();
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = QSize(16, 16);
        option.decorationPosition = QStyleOptionViewItem::Top;
        option.decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
    } else {
        option.backgroundBrush = QBrush(QColor(192, 192, 192));
        option.icon = QIcon();
        option.features &= ~QStyleOptionViewItem::HasDecoration;
    }
}

// Has three outcomes: a role that still has users is refused, on a file the data set goes on to
// delete the row itself, and on a server the row is deleted here.
void TAccessForm::dsRoleBeforeDelete()
{
    const int id = int(m_dsRole->fieldByName(QStringLiteral("ID_Role"))->asInteger());
    const int users = CountRows(QStringLiteral("Users"), QStringLiteral("IRole"), id);
    if (users > 0) {
        ShowWarning(TranslateFormat(QStringLiteral("TNS_USER_DEL"), {users}) + QLatin1Char('\r') +
                    TranslateKey(QStringLiteral("TNS_MESSAGE_CANCEL")));
        kit::abort();
    }
    if (!OnServer())
        return;
    // On a server the role's rights and its server role go with the row,
    // in one transaction: a server role that cannot be dropped keeps them.
    kit::Connection* c = MainConnection();
    int deleted = 0;
    c->writeTransaction([&] {
        m_dsRole->checkRowAsRead();
        c->exec(QStringLiteral("delete from Oper where IRole = :id;"), {{QStringLiteral("id"), id}});
        deleted =
            c->exec(QStringLiteral("delete from Roles where ID_Role = :id;"), {{QStringLiteral("id"), id}});
        // Comes after both deletes, since the server is matched to the rows as they are at this
        // moment.
        SyncServerRights(*c);
    });
    // Reached only when the transaction has not thrown, so the data set is not told of a deletion
    // that was undone.
    if (deleted > 0)
        m_dsRole->rowDeletedByHandler();
}

// On a file the rights are cleared here, after the role's row has gone, because the statement
// finds them by their missing role. On a server dsRoleBeforeDelete has removed them already.
void TAccessForm::dsRoleAfterDelete()
{
    if (!OnServer())
        QueryField(QStringLiteral("delete from Oper where IRole not in (select ID_Role from Roles);"),
                   QString(), true);
    RefreshLookups();
    RefreshKeepPosition(m_dsRoleOperView, false);
}

void TAccessForm::dsRoleAfterPost()
{
    // Every role without rights rows yet gets "READ" on every target, so a
    // second save of the same role adds nothing.
    const auto addRights = [] {
        // Joins every target with every role that has no rights row: one new role and 12 targets
        // give 12 rows. The "is not null" is essential, as a single null in a "not in" list keeps
        // the condition from ever being true, and no role would get its rows.
        QueryField(QStringLiteral("insert into Oper (CodeOper, CodeTarget, IRole) "
                                  "select 'READ', Targets.CodeTarget, Roles.ID_Role from Targets, Roles "
                                  "where Roles.ID_Role not in "
                                  "(select IRole from Oper where IRole is not null group by IRole);"),
                   QString(), true);
    };
    const QVariant newRole =
        m_roleInserting ? m_dsRole->fieldByName(QStringLiteral("ID_Role"))->value() : QVariant();
    // Reset before anything can throw; a flag left standing would make the next saved role look
    // new, and the handler below could then delete an existing role.
    m_roleInserting = false;
    try {
        WithServerRights(addRights);
    } catch (...) {
        // A role the server could not make is not kept either.
        if (OnServer() && newRole.isValid() && !newRole.isNull()) {
            // The role's row was posted before WithServerRights began its transaction, so undoing
            // that does not remove it; this statement does.
            MainConnection()->exec(QStringLiteral("delete from Roles where ID_Role = :id;"),
                                   {{QStringLiteral("id"), newRole}});
            RefreshKeepPosition(m_dsRole, false);
        }
        throw;
    }
    RefreshLookups();
    RefreshKeepPosition(m_dsRoleOperView, false);
    dsRolesAfterScroll();
}

// Saves a role still being edited. updateRecord brings the editors' input into the record first,
// so that the post includes it.
void TAccessForm::GridUsersExit()
{
    if (m_dsRole->isActive() && m_dsRole->isEditing()) {
        m_dsRole->updateRecord();
        m_dsRole->post();
    }
}

bool TAccessForm::OnServer() const
{
    const kit::Connection* c = MainConnection();
    return c && c->isServer();
}

// The change must be complete when it returns, because the grants are then made from the rows it
// has written.
void TAccessForm::WithServerRights(const std::function<void()>& change)
{
    kit::Connection* c = MainConnection();
    if (!c || !c->isServer()) {
        change();
        return;
    }
    c->writeTransaction([&] {
        change();
        SyncServerRights(*c);
    });
}
