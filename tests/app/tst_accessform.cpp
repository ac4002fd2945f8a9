/*
 * Tests the access window, where roles, their rights per target and users are edited, against a
 * real database. A test builds an Env, which makes the database, takes the administrator's role
 * and scripts the message boxes; it adds rows, opens the window, works its named controls and
 * compares the data sets and the stored rows with what is expected. Rows added after the window is
 * open need a refresh to be seen, and idle() brings the actions' enabled state up to date. On the
 * server's run the server's own roles and grants are checked as well.
 */
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "access/PasswordHash.h"
#include "access/Rights.h"
#include "access/ServerRights.h"
#include "access/ZundADOQuery.h"
#include "access/ui/AccessFrm.h"
#include "access/ui/Login.h"
#include "access/ui/PasswordFrm.h"
#include "framework/BaseGrid.h"
#include "framework/ZundDBGrid.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/DataSource.h"
#include "kit/data/Field.h"
#include "kit/data/pg/PgSession.h"
#include "kit/data/pg/PgTexts.h"
#include "kit/grid/DbEdit.h"
#include "kit/grid/DbLookupCombo.h"
#include "kit/ui/Abort.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScriptedDialogs.h"
#include "kit/ui/TabSheet.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"

#include <memory>

namespace {

// The target whose rights the tests switch. It is looked up by its name in the window and in
// RoleOperView, and by its code in GetRights, so both must match the schema.
const QString kTargetEdit = QStringLiteral("Справочники: материалы"); // code 21

// A database, the shared query, the administrator logged in, and the window.
struct Env {
    // The order of the members matters: conn refers into program, so program is made first and
    // destroyed last. The form is a QPointer, which turns null when a test deletes the window
    // itself, so the destructor cannot delete it twice.
    TestProgram program;
    kit::Connection& conn = program.conn();
    kit::ScriptedDialogs dialogs;
    QPointer<TAccessForm> form;

    // Set in the body, after TestProgram's constructor has reset the program state, so that the
    // reset cannot undo it.
    Env() { CurrentRoleId = AdministratorRoleId; }
    ~Env() { delete form.data(); }

    TAccessForm* open()
    {
        // The pointer is replaced without deleting an earlier window, so a test that opens the
        // window twice deletes the first one itself, as layoutIsStored does.
        form = new TAccessForm;
        form->resize(900, 650);
        form->show();
        form->activateWindow();
        // Many tests save a record by moving the focus, which needs an active window. A window
        // that stays inactive gives a warning here, which helps to explain a later failure.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the access window did not become active");
        idle();
        return form;
    }
    // Runs the idle update now instead of waiting for the event loop, so that a test can read or
    // click an action right after changing what it depends on.
    void idle() { kit::IdleUpdates::instance()->runNow(); }

    int roleId(const QString& name)
    {
        // A name that is not there gives 0, because an empty result converts to 0. The tests use 0
        // for "deleted" and a positive key for "saved".
        return conn
            .scalar(QStringLiteral("select ID_Role from Roles where Name_Role = :n;"),
                    {{QStringLiteral("n"), name}})
            .toInt();
    }
    // The role gets the letters "READ" on every target, so operRows() of it equals the number of
    // targets from the start.
    int addRole(const QString& name) { return program.rows().role(name); }
    int addUser(const QString& fio, int role) { return program.rows().user(fio, role); }
    int count(const QString& sql, const QVariantMap& params = {}) { return conn.scalar(sql, params).toInt(); }
    int operRows(int role)
    {
        return count(QStringLiteral("select count(*) from Oper where IRole = :r;"),
                     {{QStringLiteral("r"), role}});
    }
    QString codeOper(int role, const QString& target)
    {
        // Reads the letters from the database and not from the window's data set, so a right
        // changed only on the screen does not pass.
        return conn
            .scalar(
                QStringLiteral("select CodeOper from RoleOperView where ID_Role = :r and Name_Target = :t;"),
                {{QStringLiteral("r"), role}, {QStringLiteral("t"), target}})
            .toString();
    }
    QString field(kit::DataSet* ds, const char* name)
    {
        return ds->fieldByName(QString::fromLatin1(name))->asString();
    }

    void selectRole(int id)
    {
        // QVERIFY returns from this helper only: the test is marked as failed, but the caller goes
        // on with its next line.
        QVERIFY(the<kit::DataSet>(form, "dsRole")->locate(QStringLiteral("ID_Role"), id));
    }
    // The rights grid's cell cursor on a target and a column, as a click puts it.
    void selectRight(const QString& target, const QString& column)
    {
        // The focus moves to the rights grid first, because leaving the roles grid saves a role
        // still being typed; the rights rows are searched after that.
        the<TZundDBGrid>(form, "GridOper")->setFocus();
        QVERIFY(the<kit::DataSet>(form, "dsRoleOperView")->locate(QStringLiteral("Name_Target"), target));
        the<TZundDBGrid>(form, "GridOper")
            ->setCurrentColumn(the<TZundDBGrid>(form, "GridOper")->columnByField(column));
    }
    // A double click on the rights grid's current cell, as the user switches a right.
    void doubleClickRight()
    {
        auto* grid = the<TZundDBGrid>(form, "GridOper");
        // An item view takes its mouse events on the viewport, and visualRect() is given in the
        // viewport's coordinates, so the click goes there and not to the grid itself.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(grid->currentIndex()).center());
    }
    // --- the server's side -------------------------------------------------------
    QString database()
    {
        // The names of the server's roles and logins are built from the database name, so it is
        // asked from the server itself. This helper and the next two need a server session and are
        // called on the server's run only.
        return conn.serverSession()->scalar(QStringLiteral("select current_database()")).toString();
    }
    bool serverRoleExists(const QString& name)
    {
        return conn.serverSession()
                   ->scalar(QStringLiteral("select count(*) from pg_roles where rolname = :n"),
                            {{QStringLiteral("n"), name}})
                   .toInt() == 1;
    }
    bool hasPrivilege(const QString& role, const QString& table, const QString& privilege)
    {
        // The table's name is quoted because has_table_privilege reads it as an identifier:
        // Materials without quotes would be folded to materials, which is another name to the
        // server.
        return conn.serverSession()
            ->scalar(QStringLiteral("select has_table_privilege(:r, :t, :p)"),
                     {{QStringLiteral("r"), role},
                      {QStringLiteral("t"), QuotedIdentifier(table)},
                      {QStringLiteral("p"), privilege}})
            .toBool();
    }
    void showUsers()
    {
        // The page decides what Insert and Delete work on: here it is users, on TabSheetRoles it
        // is roles. The idle update makes the actions follow the switch.
        QVERIFY(the<kit::PageControl>(form, "FormPanel")->selectPage(the<kit::TabSheet>(form, "TabSheet1")));
        idle();
    }
};

// Typing as a person does, Cyrillic included (keyClicks takes ASCII only).
void typeText(QWidget* w, const QString& text)
{
    // The character travels as the event's text, with no key code. sendEvent() delivers to the
    // widget whether it has the focus or not, so callers set the focus first when leaving the
    // editor is to save the record.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

int targetCount(Env& env)
{
    // Asked from the database each time, so the expected numbers follow the schema's list of
    // targets instead of a fixed figure.
    return env.count(QStringLiteral("select count(*) from Targets;"));
}

} // namespace

// A test that needs a window builds its own Env, so no rows or windows pass from one to the next;
// the texts loaded in initTestCase are what they share. A slot ending in _data supplies the rows
// for the test of the same name.
class TestAccessForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void opensOnRolesWithoutPasswords();

    void newRoleGetsReadOnEveryTarget();
    void leavingTheRolesGridSavesTheRole();
    void switchRight_data();
    void switchRight();
    void switchingThroughTheGrid();
    void rightsCellsPaintTheirState();
    void deletingARoleHeldByUsers();
    void targetKeptAcrossRoles();

    void newUserSavedAtOnceAndFocused();
    void passwordIsNeverShownAndStoredAsHash();
    void leavingThePanelPostsTheUser();
    void deletingAUserRefreshesTheList();
    void editorsFollowTheWindowWidth();
    void layoutIsStored();

    void userMadeHereLogsInWithThatRole();
    void serverRolesFollowTheWindow();
    void failingGrantLeavesTheRows();
    void failingServerLeavesTheRows_data();
    void failingServerLeavesTheRows();
};

void TestAccessForm::initTestCase()
{
    // The expected captions and messages are built with TranslateKey, so the texts are loaded
    // before the tests. A failure here keeps Qt Test from running them.
    QString error;
    QVERIFY2(OpenLanguageFile(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), &error),
             qPrintable(error));
}

void TestAccessForm::opensOnRolesWithoutPasswords()
{
    Env env;
    const int role = env.addRole(QStringLiteral("Прорабы"));
    const int user = env.addUser(QStringLiteral("Иванов"), role);
    // The user gets a stored password so that the checks below can show that it reaches neither
    // the list nor the editor.
    env.conn.exec(QStringLiteral("update Users set Login = 'ivan', Password = :p where ID_User = :u;"),
                  {{QStringLiteral("p"), HashPassword(QStringLiteral("pw"))}, {QStringLiteral("u"), user}});
    TAccessForm* form = env.open();

    QCOMPARE(QString::fromLatin1(form->metaObject()->className()), QStringLiteral("TAccessForm"));
    QCOMPARE(form->windowTitle(), TranslateKey(QStringLiteral("TNS_ACCESS")));
    auto* pages = form->findChild<kit::PageControl*>(QStringLiteral("FormPanel"));
    QVERIFY(pages);
    QCOMPARE(pages->activePage()->objectName(), QStringLiteral("TabSheetRoles"));
    QVERIFY(pages->tabBar()->isVisible());
    // The tab bar must be exactly as high as it asks to be, neither cut off nor stretched by the
    // layout around it.
    QCOMPARE(pages->tabBar()->height(), pages->tabBar()->sizeHint().height());
    QCOMPARE(the<kit::TabSheet>(form, "TabSheet1")->caption(), TranslateKey(QStringLiteral("TNS_USERS2")));
    QCOMPARE(the<kit::TabSheet>(form, "TabSheetRoles")->caption(), TranslateKey(QStringLiteral("TNS_ROLES")));
    QVERIFY(the<kit::DataSet>(form, "dsRole")->isActive());
    QVERIFY(the<kit::DataSet>(form, "dsRoleOperView")->isActive());
    // The only role is the current one, and the rights grid has one row for each target of it.
    QCOMPARE(the<kit::DataSet>(form, "dsRoleOperView")->recordCount(), targetCount(env));

    auto* gridOper = form->findChild<TZundDBGrid*>(QStringLiteral("GridOper"));
    QVERIFY(gridOper);
    QStringList titles;
    for (kit::GridColumn* c : gridOper->columns())
        titles << c->title();
    QCOMPARE(
        titles,
        (QStringList {TranslateKey(QStringLiteral("TNS_ITEM")), TranslateKey(QStringLiteral("TNS_READING")),
                      TranslateKey(QStringLiteral("TNS_EDITING")), TranslateKey(QStringLiteral("TNS_ADDING")),
                      TranslateKey(QStringLiteral("TNS_DELETING"))}));

    env.showUsers();
    QVERIFY(the<kit::DataSet>(form, "dsUserView")->isActive());
    // Hidden columns are left out, so the comparison covers what the user sees and in which order.
    QStringList fields;
    for (kit::GridColumn* c : the<TBaseGrid>(form, "gridPasport")->columns())
        if (c->isVisible())
            fields << c->fieldName();
    QCOMPARE(fields,
             (QStringList {QStringLiteral("FIO"), QStringLiteral("Name_Role"), QStringLiteral("Login")}));
    // The hash is not even read into the list, and its editor starts empty.
    QVERIFY(!the<kit::DataSet>(form, "dsUserView")->findField(QStringLiteral("Password")));
    auto* password = form->findChild<QLineEdit*>(QStringLiteral("editUserPassword"));
    QVERIFY(password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->text(), QString());
    // The only user is the current record as soon as the page is shown, so the editors are filled
    // without a click in the list.
    QCOMPARE(the<kit::DbEdit>(form, "editUserFIO")->text(), QStringLiteral("Иванов"));
    QCOMPARE(the<kit::DbLookupCombo>(form, "editUserRole")->currentText(), QStringLiteral("Прорабы"));
}

void TestAccessForm::newRoleGetsReadOnEveryTarget()
{
    Env env;
    TAccessForm* form = env.open();
    QVERIFY(the<QAction>(form, "Insert")->isEnabled());
    the<QAction>(form, "Insert")->trigger();
    // Insert opens a new record without saving it; the rights rows are expected only after the
    // post below.
    QCOMPARE(the<kit::DataSet>(form, "dsRole")->state(), kit::DataSetState::Insert);
    the<kit::DataSet>(form, "dsRole")
        ->fieldByName(QStringLiteral("Name_Role"))
        ->setValue(QStringLiteral("Снабженцы"));
    the<kit::DataSet>(form, "dsRole")->post();

    const int role = env.roleId(QStringLiteral("Снабженцы"));
    QVERIFY(role > 0);
    // The three counts work together: as many rows as targets, all with the letters "READ", and as
    // many different targets as rows, so none is doubled and none left out.
    QCOMPARE(env.operRows(role), targetCount(env));
    QCOMPARE(env.count(QStringLiteral("select count(*) from Oper where IRole = :r and CodeOper = 'READ';"),
                       {{QStringLiteral("r"), role}}),
             targetCount(env));
    // One row per target, and the rights grid shows them at once.
    QCOMPARE(env.count(QStringLiteral("select count(distinct CodeTarget) from Oper where IRole = :r;"),
                       {{QStringLiteral("r"), role}}),
             targetCount(env));
    // The rights grid is not refreshed by the test, so its row count shows that the save itself
    // reloaded it.
    QCOMPARE(the<kit::DataSet>(form, "dsRoleOperView")->recordCount(), targetCount(env));

    // A second save (a rename) adds nothing.
    the<kit::DataSet>(form, "dsRole")->edit();
    the<kit::DataSet>(form, "dsRole")
        ->fieldByName(QStringLiteral("Name_Role"))
        ->setValue(QStringLiteral("Снабжение"));
    the<kit::DataSet>(form, "dsRole")->post();
    // If the rename filled in the rights again, this count would be twice the number of targets.
    QCOMPARE(env.operRows(role), targetCount(env));
    QCOMPARE(env.count(QStringLiteral("select count(*) from Oper;")), targetCount(env));
    // The user's role editor offers the new role.
    QVERIFY(the<kit::DataSet>(form, "dsRoles")->locate(QStringLiteral("ID_Role"), role));
}

void TestAccessForm::leavingTheRolesGridSavesTheRole()
{
    Env env;
    TAccessForm* form = env.open();
    the<TZundDBGrid>(form, "GridRoles")->setFocus();
    the<QAction>(form, "Insert")->trigger();
    // recNo() counts from 1 and the grid's rows from 0, so the new record stands in row recNo() -
    // 1. The text goes into the open record without posting it, as the state checked next shows.
    QVERIFY(the<TZundDBGrid>(form, "GridRoles")
                ->setCellText(the<kit::DataSet>(form, "dsRole")->recNo() - 1,
                              the<TZundDBGrid>(form, "GridRoles")->column(0), QStringLiteral("Бухгалтерия")));
    QCOMPARE(the<kit::DataSet>(form, "dsRole")->state(), kit::DataSetState::Insert);
    env.idle();
    QVERIFY(!the<QAction>(form, "Insert")->isEnabled()); // the role being typed is saved first

    // Nothing here calls post(): moving the focus to the other grid has to save the role, and its
    // rights rows must come with it.
    the<TZundDBGrid>(form, "GridOper")->setFocus();
    QCOMPARE(the<kit::DataSet>(form, "dsRole")->state(), kit::DataSetState::Browse);
    const int role = env.roleId(QStringLiteral("Бухгалтерия"));
    QVERIFY(role > 0);
    QCOMPARE(env.operRows(role), targetCount(env));
}

void TestAccessForm::switchRight_data()
{
    // A row holds the letters before, the letter switched, its place counted from 1 in "READ", and
    // the letters after.
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("result");
    QTest::newRow("edit off") << "READ"
                              << "E" << 2 << "RAD";
    QTest::newRow("edit on again") << "RAD"
                                   << "E" << 2 << "READ";
    QTest::newRow("read off") << "READ"
                              << "R" << 1 << "EAD";
    // The place counts in the text as it stands: E at place 2 goes between R and D.
    QTest::newRow("edit on in RD") << "RD"
                                   << "E" << 2 << "RED";
    // Place 3 in "RD" is the end of the text, so the result is "RDA" and not "RAD". The order of
    // the letters is therefore not fixed, and code reading them should look for a letter, not for
    // a place.
    QTest::newRow("add on in RD goes to the end") << "RD"
                                                  << "A" << 3 << "RDA";
    // A place beyond the end appends the letter without filling the gap, so D at place 4 of an
    // empty text gives just "D".
    QTest::newRow("delete on in nothing") << ""
                                          << "D" << 4 << "D";
    QTest::newRow("read on in EAD") << "EAD"
                                    << "R" << 1 << "READ";
}

void TestAccessForm::switchRight()
{
    QFETCH(QString, rights);
    QFETCH(QString, letter);
    QFETCH(int, position);
    QFETCH(QString, result);
    // SwitchRight is static and works on the text alone, so no window or database is needed here.
    QCOMPARE(TAccessForm::SwitchRight(rights, letter.at(0), position), result);
}

void TestAccessForm::switchingThroughTheGrid()
{
    Env env;
    const int role = env.addRole(QStringLiteral("Прорабы"));
    // The second role is there to show that a switch touches the current role's row only.
    const int other = env.addRole(QStringLiteral("Кладовщики"));
    TAccessForm* form = env.open();
    env.selectRole(role);

    env.selectRight(kTargetEdit, QStringLiteral("Edit"));
    env.doubleClickRight();
    // Switching E off in "READ" leaves "RAD". The test posts nothing, so the double click itself
    // must have written to the database.
    QCOMPARE(env.codeOper(role, kTargetEdit), QStringLiteral("RAD"));
    // The grid shows it, still on the same row.
    QCOMPARE(env.field(the<kit::DataSet>(form, "dsRoleOperView"), "Name_Target"), kTargetEdit);
    // A missing letter is shown as "-" in the column of that right.
    QCOMPARE(env.field(the<kit::DataSet>(form, "dsRoleOperView"), "Edit"), QStringLiteral("-"));

    // The "+/-" button does the same for the current cell.
    the<QToolButton>(form, "btnAdd")->click();
    // E returns to its second place, which gives "READ" again and not "RADE".
    QCOMPARE(env.codeOper(role, kTargetEdit), QStringLiteral("READ"));

    the<TZundDBGrid>(form, "GridOper")
        ->setCurrentColumn(the<TZundDBGrid>(form, "GridOper")->columnByField(QStringLiteral("Read")));
    QTest::mouseDClick(the<TZundDBGrid>(form, "GridOper")->viewport(), Qt::LeftButton, {},
                       the<TZundDBGrid>(form, "GridOper")
                           ->visualRect(the<TZundDBGrid>(form, "GridOper")->currentIndex())
                           .center());
    // With R switched off the other letters stay stored as "EAD", so switching reading on again
    // would bring the old rights back.
    QCOMPARE(env.codeOper(role, kTargetEdit), QStringLiteral("EAD"));
    // Without "R" nothing is granted.
    CurrentRoleId = role;
    // GetRights answers for the role in CurrentRoleId, which is lent to the tested role for this
    // one call and then given back to the administrator.
    QCOMPARE(GetRights(21), QString());
    CurrentRoleId = AdministratorRoleId;

    // The target column changes nothing; other targets and roles are untouched.
    the<TZundDBGrid>(form, "GridOper")
        ->setCurrentColumn(the<TZundDBGrid>(form, "GridOper")->columnByField(QStringLiteral("Name_Target")));
    env.doubleClickRight();
    QCOMPARE(env.codeOper(role, kTargetEdit), QStringLiteral("EAD"));
    // Exactly one row of the whole table differs from "READ", so none of the clicks reached
    // another target or the other role.
    QCOMPARE(env.count(QStringLiteral("select count(*) from Oper where CodeOper <> 'READ';")), 1);
    QCOMPARE(env.codeOper(other, kTargetEdit), QStringLiteral("READ"));
}

void TestAccessForm::rightsCellsPaintTheirState()
{
    Env env;
    const int role = env.addRole(QStringLiteral("Прорабы"));
    // With "RA" the same row has a granted right (Add) and a refused one (Delete), so both looks
    // can be checked on row 0.
    env.conn.exec(QStringLiteral("update Oper set CodeOper = 'RA' where IRole = :r;"),
                  {{QStringLiteral("r"), role}});
    TAccessForm* form = env.open();
    env.selectRole(role);

    // Prepares a cell's style option and passes it through paintCellOption, so the look is
    // compared by value and no pixels are read. The text and the selected state are set beforehand
    // so that their removal can be seen.
    auto optionOf = [&](const QString& fieldName) {
        const int column = the<TZundDBGrid>(form, "GridOper")->columnByField(fieldName)->index();
        const QModelIndex index = the<TZundDBGrid>(form, "GridOper")->model()->index(0, column);
        QStyleOptionViewItem option;
        option.text = index.data(Qt::DisplayRole).toString();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.state = QStyle::State_Selected;
        the<TZundDBGrid>(form, "GridOper")->paintCellOption(index, option);
        return option;
    };
    // A granted right is an icon centred on white, with the cell's text taken away.
    const QStyleOptionViewItem granted = optionOf(QStringLiteral("Add"));
    QCOMPARE(granted.backgroundBrush.color(), QColor(Qt::white));
    QVERIFY(!granted.icon.isNull());
    QVERIFY(granted.decorationAlignment & Qt::AlignHCenter);
    QCOMPARE(granted.text, QString());
    // A refused right is plain grey with no icon. optionOf had set State_Selected, so its absence
    // shows that the grid removes the selection from such a cell.
    const QStyleOptionViewItem refused = optionOf(QStringLiteral("Delete"));
    QCOMPARE(refused.backgroundBrush.color(), QColor(192, 192, 192));
    QVERIFY(refused.icon.isNull());
    QVERIFY(!(refused.state & QStyle::State_Selected));
    // The name column is not a right: its text stays, and no background is set.
    const QStyleOptionViewItem name = optionOf(QStringLiteral("Name_Target"));
    QVERIFY(!name.text.isEmpty());
    QCOMPARE(name.backgroundBrush.style(), Qt::NoBrush);
}

void TestAccessForm::deletingARoleHeldByUsers()
{
    Env env;
    const int role = env.addRole(QStringLiteral("Прорабы"));
    const int other = env.addRole(QStringLiteral("Кладовщики"));
    env.addUser(QStringLiteral("Иванов"), role);
    env.addUser(QStringLiteral("Петров"), role);
    TAccessForm* form = env.open();
    env.selectRole(role);

    env.idle();
    QVERIFY(the<QAction>(form, "Delete")->isEnabled());
    // Two users hold the role, so the delete must be refused, with their number in the message.
    the<QAction>(form, "Delete")->trigger();
    QCOMPARE(env.dialogs.messageBoxes().size(), 1);
    const kit::DialogCall box = env.dialogs.messageBoxes().constFirst();
    QCOMPARE(box.text,
             FormatText(TranslateKey(QStringLiteral("TNS_USER_DEL")), {2}) + QLatin1Char('\r') +
                 TranslateKey(QStringLiteral("TNS_MESSAGE_CANCEL")));
    QVERIFY(box.text.contains(QLatin1Char('2')));
    QCOMPARE(box.caption, TranslateKey(QStringLiteral("TNS_WARNING")));
    // The low four bits of the flags are the set of buttons, and the mask drops the icon bits
    // above them. MB_OK means the user is only told and gets no choice to go on.
    QCOMPARE(box.flags & 0xF, kit::MB_OK);
    QVERIFY(env.roleId(QStringLiteral("Прорабы")) > 0);
    // The refusal must come before anything is removed: the role, its rights rows and the Browse
    // state are all as before.
    QCOMPARE(env.operRows(role), targetCount(env));
    QCOMPARE(the<kit::DataSet>(form, "dsRole")->state(), kit::DataSetState::Browse);

    // Once the users hold another role, the delete goes through and takes
    // the role's rights with it.
    env.conn.exec(QStringLiteral("update Users set IRole = :o;"), {{QStringLiteral("o"), other}});
    // Forgets the first message, so that the empty list below speaks of the second delete alone.
    env.dialogs.clearCalls();
    env.selectRole(role);
    the<QAction>(form, "Delete")->trigger();
    QVERIFY(env.dialogs.messageBoxes().isEmpty());
    QCOMPARE(env.roleId(QStringLiteral("Прорабы")), 0);
    QCOMPARE(env.operRows(role), 0);
    // The rights of the role that remains are counted too, so a delete without a condition on the
    // role would be noticed.
    QCOMPARE(env.operRows(other), targetCount(env));
    QCOMPARE(the<kit::DataSet>(form, "dsRole")->recordCount(), 1);
}

void TestAccessForm::targetKeptAcrossRoles()
{
    Env env;
    const int first = env.addRole(QStringLiteral("Прорабы"));
    const int second = env.addRole(QStringLiteral("Кладовщики"));
    TAccessForm* form = env.open();
    env.selectRole(first);
    env.selectRight(kTargetEdit, QStringLiteral("Read"));

    the<TZundDBGrid>(form, "GridRoles")->setFocus();
    env.selectRole(second);
    // Shows that the grid really moved to the second role. Without this check an unchanged target
    // name could also mean that nothing was reloaded.
    QCOMPARE(the<kit::DataSet>(form, "dsRoleOperView")->fieldByName(QStringLiteral("ID_Role"))->asInteger(),
             second);
    QCOMPARE(env.field(the<kit::DataSet>(form, "dsRoleOperView"), "Name_Target"), kTargetEdit);
    env.selectRole(first);
    QCOMPARE(env.field(the<kit::DataSet>(form, "dsRoleOperView"), "Name_Target"), kTargetEdit);
    // Moving the roles does not change the remembered target.
    env.selectRole(second);
    QCOMPARE(env.field(the<kit::DataSet>(form, "dsRoleOperView"), "Name_Target"), kTargetEdit);
}

void TestAccessForm::newUserSavedAtOnceAndFocused()
{
    Env env;
    env.addUser(QStringLiteral("Иванов"), 0);
    TAccessForm* form = env.open();
    env.showUsers();
    // The page switch pointed the form's main source at the user list, which is what Insert then
    // works on.
    QCOMPARE(the<kit::DataSource>(form, "srcMain")->dataSet(), the<kit::DataSet>(form, "dsUserView"));
    QVERIFY(the<QAction>(form, "Insert")->isEnabled());
    the<QToolButton>(form, "btnInsert")->click();

    // The new row is in the database right after the click, before anything is typed.
    QCOMPARE(env.count(QStringLiteral("select count(*) from Users;")), 2);
    const QString saved =
        env.conn.scalar(QStringLiteral("select FIO from Users order by ID_User desc limit 1;")).toString();
    QVERIFY2(saved.startsWith(TranslateKey(QStringLiteral("TNS_USER_NEW")) + QLatin1Char(' ')),
             qPrintable(saved));
    // The default name is the translated text, a space and a part holding the date. Only the
    // year's last two digits are looked for, for example "31" in 2031, so the test does not depend
    // on the date's format.
    QVERIFY(saved.contains(QString::number(QDate::currentDate().year() % 100)));
    QCOMPARE(the<kit::DataSet>(form, "dsUsers")->state(), kit::DataSetState::Browse);
    // dsUsers, which the editors write to, follows the list through this master source; moving in
    // the list therefore changes the record being edited.
    QVERIFY(the<kit::DataSet>(form, "dsUsers")->masterSource() == the<kit::DataSource>(form, "srcUserView"));
    // The list stands on the new user, and the editors show it.
    QCOMPARE(env.field(the<kit::DataSet>(form, "dsUserView"), "FIO"), saved);
    QCOMPARE(the<kit::DbEdit>(form, "editUserFIO")->text(), saved);
    QCOMPARE(form->focusWidget(), static_cast<QWidget*>(the<kit::DbEdit>(form, "editUserFIO")));
}

void TestAccessForm::passwordIsNeverShownAndStoredAsHash()
{
    SKIP_ON_SERVER("the server checks the passwords (serverRolesFollowTheWindow)");
    Env env;
    const int role = env.addRole(QStringLiteral("Прорабы"));
    const int user = env.addUser(QStringLiteral("Иванов"), role);
    const QString oldHash = HashPassword(QStringLiteral("old"));
    env.conn.exec(QStringLiteral("update Users set Password = :p where ID_User = :u;"),
                  {{QStringLiteral("p"), oldHash}, {QStringLiteral("u"), user}});
    TAccessForm* form = env.open();
    env.showUsers();
    // This user has a stored hash, so the empty editor shows that nothing of it is put on the
    // screen.
    QCOMPARE(the<QLineEdit>(form, "editUserPassword")->text(), QString());

    // Changing the name only keeps the stored password.
    the<kit::DbEdit>(form, "editUserFIO")->setFocus();
    typeText(the<kit::DbEdit>(form, "editUserFIO"), QStringLiteral(" И."));
    // Leaving the editors for the list posts the record. The typed text was added behind the name
    // that was there.
    the<TBaseGrid>(form, "gridPasport")->setFocus();
    // Reads the first user's hash by key, because a second user is added further down and the
    // table then has two rows.
    auto stored = [&] {
        return env.conn
            .scalar(QStringLiteral("select Password from Users where ID_User = :u;"),
                    {{QStringLiteral("u"), user}})
            .toString();
    };
    QCOMPARE(env.conn.scalar(QStringLiteral("select FIO from Users;")).toString(),
             QStringLiteral("Иванов И."));
    QCOMPARE(stored(), oldHash);

    // A typed password is stored as a hash of it, and the editor is empty again.
    the<QLineEdit>(form, "editUserPassword")->setFocus();
    typeText(the<QLineEdit>(form, "editUserPassword"), QStringLiteral("Новый1"));
    // The password editor is a plain QLineEdit and no data-bound one, yet typing in it must put
    // the record into Edit; otherwise leaving it would have nothing to post.
    QCOMPARE(the<kit::DataSet>(form, "dsUsers")->state(), kit::DataSetState::Edit);
    the<TBaseGrid>(form, "gridPasport")->setFocus();
    QCOMPARE(the<kit::DataSet>(form, "dsUsers")->state(), kit::DataSetState::Browse);
    const QString hash = stored();
    // An Argon2 hash carries its own salt, so a second hash of the same password would differ. The
    // stored one is therefore checked with VerifyPassword and not compared with a new hash.
    QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(VerifyPassword(QStringLiteral("Новый1"), hash));
    QVERIFY(!hash.contains(QStringLiteral("Новый1")));
    QCOMPARE(the<QLineEdit>(form, "editUserPassword")->text(), QString());

    // Typed and then the row left through the list: stored as well.
    const int second = env.addUser(QStringLiteral("Петров"), role);
    // The second user was inserted past the window, so the list has to be read again before
    // locate() can find the row.
    RefreshKeepPosition(the<kit::DataSet>(form, "dsUserView"), false);
    the<QLineEdit>(form, "editUserPassword")->setFocus();
    typeText(the<QLineEdit>(form, "editUserPassword"), QStringLiteral("x9"));
    // Moving to another row with a password still typed must save it for the user being left.
    // stored() reads the first user, so a hash saved to the second would fail here.
    QVERIFY(the<kit::DataSet>(form, "dsUserView")->locate(QStringLiteral("ID_User"), second));
    QVERIFY(VerifyPassword(QStringLiteral("x9"), stored()));
    QCOMPARE(the<QLineEdit>(form, "editUserPassword")->text(), QString());
}

void TestAccessForm::leavingThePanelPostsTheUser()
{
    Env env;
    const int role = env.addRole(QStringLiteral("Прорабы"));
    env.addUser(QStringLiteral("Иванов"), 0);
    TAccessForm* form = env.open();
    env.showUsers();

    the<kit::DbEdit>(form, "editUserLogin")->setFocus();
    typeText(the<kit::DbEdit>(form, "editUserLogin"), QStringLiteral("ivan"));
    the<kit::DbLookupCombo>(form, "editUserRole")->setFocus();
    // Picks the role by its key; saving is left to the focus change below.
    the<kit::DbLookupCombo>(form, "editUserRole")->pickKey(role);
    QCOMPARE(the<kit::DataSet>(form, "dsUsers")->state(), kit::DataSetState::Edit);
    the<TBaseGrid>(form, "gridPasport")->setFocus();
    QCOMPARE(the<kit::DataSet>(form, "dsUsers")->state(), kit::DataSetState::Browse);
    QCOMPARE(env.conn.scalar(QStringLiteral("select Login from Users;")).toString(), QStringLiteral("ivan"));
    // The user was made with role 0, so this key can only come from the pick.
    QCOMPARE(env.conn.scalar(QStringLiteral("select IRole from Users;")).toInt(), role);
    // The list shows the role's name.
    QCOMPARE(env.field(the<kit::DataSet>(form, "dsUserView"), "Name_Role"), QStringLiteral("Прорабы"));
}

void TestAccessForm::deletingAUserRefreshesTheList()
{
    Env env;
    env.addUser(QStringLiteral("Иванов"), 0);
    const int second = env.addUser(QStringLiteral("Петров"), 0);
    TAccessForm* form = env.open();
    env.showUsers();
    QVERIFY(the<kit::DataSet>(form, "dsUserView")->locate(QStringLiteral("ID_User"), second));
    // Delete's enabled state is worked out in the idle update, so that runs after the move to the
    // second user.
    env.idle();
    QVERIFY(the<QAction>(form, "Delete")->isEnabled());
    the<QToolButton>(form, "btnDelete")->click();
    QCOMPARE(env.count(QStringLiteral("select count(*) from Users where ID_User = :u;"),
                       {{QStringLiteral("u"), second}}),
             0);
    QCOMPARE(the<kit::DataSet>(form, "dsUserView")->recordCount(), 1);
    // The editors must fall back to the user that is left and not go on showing the deleted one.
    QCOMPARE(the<kit::DbEdit>(form, "editUserFIO")->text(), QStringLiteral("Иванов"));
}

void TestAccessForm::editorsFollowTheWindowWidth()
{
    Env env;
    TAccessForm* form = env.open();
    env.showUsers();
    // The window opens 900 wide; one width is smaller and one larger, so the editors have to
    // shrink as well as grow.
    for (int width : {700, 1100}) {
        form->resize(width, 650);
        QApplication::processEvents();
        // The margin on the right equals the one on the left: in a viewport 400 wide with the
        // editor at x = 10, each editor is 400 - 2 * 10 = 380 wide. All four are held to the same
        // width.
        const int expected = the<QScrollArea>(form, "ScrollBox1")->viewport()->width() -
            2 * the<kit::DbEdit>(form, "editUserFIO")->x();
        for (QWidget* w : {static_cast<QWidget*>(the<kit::DbEdit>(form, "editUserFIO")),
                           static_cast<QWidget*>(the<kit::DbLookupCombo>(form, "editUserRole")),
                           static_cast<QWidget*>(the<kit::DbEdit>(form, "editUserLogin")),
                           static_cast<QWidget*>(the<QLineEdit>(form, "editUserPassword"))})
            QCOMPARE(w->width(), expected);
    }
}

void TestAccessForm::layoutIsStored()
{
    Env env;
    env.addRole(QStringLiteral("Прорабы"));
    TAccessForm* form = env.open();
    the<TZundDBGrid>(form, "GridOper")->column(0)->setWidth(333);
    the<TZundDBGrid>(form, "GridRoles")->column(0)->setWidth(222);
    the<QSplitter>(form, "HSplitter")->setSizes({150, 300});
    QVERIFY(form->close());
    // open() below replaces the pointer without deleting, so the first window is removed here,
    // after close().
    delete env.form.data();

    // ProgramIniPath() leads into the fixture's own folder. The group is looked for first, so a
    // layout that was not saved can be told from one that was not read back.
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    QVERIFY2(ini.childGroups().contains(QStringLiteral("TAccessForm")),
             qPrintable(ini.childGroups().join(',')));

    TAccessForm* again = env.open();
    QCOMPARE(the<TZundDBGrid>(again, "GridOper")->column(0)->width(), 333);
    // RolesPanel gets back the first of the two splitter sizes, 150.
    QCOMPARE(the<QWidget>(again, "RolesPanel")->height(), 150);
}

// A user made in this window logs in at the next start and gets exactly his
// role's rights.
void TestAccessForm::userMadeHereLogsInWithThatRole()
{
    Env env;
    const int other = env.addRole(QStringLiteral("Прорабы"));
    // The other role has only "R", so a login that took the wrong role would show in the letters
    // compared at the end.
    env.conn.exec(QStringLiteral("update Oper set CodeOper = 'R' where IRole = :r;"),
                  {{QStringLiteral("r"), other}});
    TAccessForm* form = env.open();

    the<QAction>(form, "Insert")->trigger();
    the<kit::DataSet>(form, "dsRole")
        ->fieldByName(QStringLiteral("Name_Role"))
        ->setValue(QStringLiteral("Кладовщики"));
    the<kit::DataSet>(form, "dsRole")->post();
    const int role = env.roleId(QStringLiteral("Кладовщики"));
    env.selectRole(role);
    env.selectRight(kTargetEdit, QStringLiteral("Edit"));
    env.doubleClickRight();

    env.showUsers();
    the<QAction>(form, "Insert")->trigger();
    QCOMPARE(form->focusWidget(), static_cast<QWidget*>(the<kit::DbEdit>(form, "editUserFIO")));
    // The name editor holds the default name after Insert; with it selected, the typed name
    // replaces it instead of being added to it.
    the<kit::DbEdit>(form, "editUserFIO")->selectAll();
    typeText(the<kit::DbEdit>(form, "editUserFIO"), QStringLiteral("Сидоров С.С."));
    the<kit::DbLookupCombo>(form, "editUserRole")->setFocus();
    the<kit::DbLookupCombo>(form, "editUserRole")->pickKey(role);
    the<kit::DbEdit>(form, "editUserLogin")->setFocus();
    typeText(the<kit::DbEdit>(form, "editUserLogin"), QStringLiteral("sklad"));
    // On the server the rows hold no password and the editor for it is hidden, so there is nothing
    // to type into.
    if (!testOnServer()) {
        the<QLineEdit>(form, "editUserPassword")->setFocus();
        typeText(the<QLineEdit>(form, "editUserPassword"), QStringLiteral("Склад-7"));
    }
    // The focus leaving the editors saves the user with the role, the login and the password.
    the<TBaseGrid>(form, "gridPasport")->setFocus();
    form->close();

    if (testOnServer()) {
        // The server's login is the login: whoever connects as the user's
        // server login has his role, without a question.
        QString error;
        PgTestServer* server = testServer(&error);
        QVERIFY2(server, qPrintable(error));
        // PostgreSQL roles belong to the whole server and not to one database, so the login's name
        // is built from the database name together with the user's login.
        const QString login = ServerLoginName(env.database(), QStringLiteral("sklad"));
        QVERIFY(env.serverRoleExists(login));
        kit::Connection userConn;
        userConn.setDatabaseName(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                     .arg(server->host(), server->port(), env.database(), login));
        userConn.open();
        TZundADOQuery userQuery;
        userQuery.setConnection(&userConn);
        // The state is reset first and then the user's own connection and query take the place of
        // the administrator's, as at a start of the program by that user.
        ResetProgramState();
        SetMainConnection(&userConn);
        SetSharedQuery(&userQuery);
        int calls = 0;
        // The hook counts its calls and refuses, so a password question would show twice: in calls
        // and in the result of RunLogin.
        SetLoginDialogExec([&](TPasswordDlg&) {
            ++calls;
            return int(QDialog::Rejected);
        });
        QWidget mainWindow;
        const bool loggedIn = RunLogin(&mainWindow);
        // The results are kept in locals and the globals put back before any check. A failing
        // check returns at once, and would otherwise leave the globals pointing at userConn and
        // userQuery, which end with this block.
        const int roleIn = CurrentRoleId;
        const QString rights21 = GetRights(21);
        SetMainConnection(&env.conn);
        SetSharedQuery(&env.program.query());
        SetLoginDialogExec(nullptr);
        QVERIFY(loggedIn);
        QCOMPARE(calls, 0);
        QCOMPARE(roleIn, role);
        QCOMPARE(rights21, QStringLiteral("RAD"));
        return;
    }

    // The next start: an administrator is defined, so the login is asked.
    ResetProgramState();
    env.conn.exec(QStringLiteral("insert into Info (ID_Info, Info_Name) values (3, :r);"),
                  {{QStringLiteral("r"),
                    EncodeAdminRecord(QStringLiteral("Boss"), HashPassword(QStringLiteral("adm")))}});
    // The hook takes the place of the dialog's exec(): it fills in both editors and answers
    // Accepted. It captures by value because it is called later, after answer() has returned.
    auto answer = [](const QString& name, const QString& password) {
        SetLoginDialogExec([=](TPasswordDlg& d) {
            the<QLineEdit>(&d, "editName")->setText(name);
            the<QLineEdit>(&d, "editPassword")->setText(password);
            return int(QDialog::Accepted);
        });
    };
    {
        QWidget mainWindow;
        TPasswordDlg dialog(&mainWindow);
        // This differs from the password typed in the window only in the case of its first letter.
        answer(QStringLiteral("sklad"), QStringLiteral("склад-7"));
        QVERIFY(!RunLogin(&mainWindow)); // a wrong password is no login
        QCOMPARE(env.dialogs.lastCall().text, TranslateKey(QStringLiteral("TNS_NO_USER")));
    }
    // Starts the second try from a reset state, so that its result owes nothing to the failed one.
    ResetProgramState();
    QWidget mainWindow;
    TPasswordDlg dialog(&mainWindow);
    answer(QStringLiteral("sklad"), QStringLiteral("Склад-7"));
    QVERIFY(RunLogin(&mainWindow));
    QCOMPARE(CurrentRoleId, role);
    QCOMPARE(CurrentUserName, QStringLiteral("Сидоров С.С."));
    QCOMPARE(GetRights(21), QStringLiteral("RAD"));
    // All the codes are collected with a data set of its own before the first call of GetRights on
    // them.
    const QList<int> codes = [&] {
        QList<int> out;
        kit::DataSet targets;
        targets.setConnection(&env.conn);
        targets.setCommandText(QStringLiteral("select CodeTarget from Targets;"));
        targets.open();
        for (targets.first(); !targets.eof(); targets.next())
            out << int(targets.fieldByName(QStringLiteral("CodeTarget"))->asInteger());
        return out;
    }();
    // Without this check an empty list would let the loop below pass without comparing anything.
    QCOMPARE(codes.size(), targetCount(env));
    // Only target 21 was switched in the window; the others still have the letters a new role
    // starts with.
    for (int code : codes)
        QCOMPARE(GetRights(code), code == 21 ? QStringLiteral("RAD") : QStringLiteral("READ"));
}

// The window's roles and users as the server's group roles and logins, with
// the grants the letters say.
void TestAccessForm::serverRolesFollowTheWindow()
{
    if (!testOnServer())
        QSKIP("the server's own roles");
    Env env;
    TAccessForm* form = env.open();
    the<QAction>(form, "Insert")->trigger();
    the<kit::DataSet>(form, "dsRole")
        ->fieldByName(QStringLiteral("Name_Role"))
        ->setValue(QStringLiteral("Склад"));
    the<kit::DataSet>(form, "dsRole")->post();
    const int role = env.roleId(QStringLiteral("Склад"));
    // The group's name is made from the database name and the role's key, not from its title.
    const QString group = ServerGroupRoleName(env.database(), role);
    QVERIFY(env.serverRoleExists(group));
    // A new role has every right.
    QVERIFY(env.hasPrivilege(group, QStringLiteral("Materials"), QStringLiteral("UPDATE")));
    QVERIFY(env.hasPrivilege(group, QStringLiteral("Works"), QStringLiteral("DELETE")));
    // The rights rows themselves can be read by the group but not changed, so a member cannot
    // widen his own rights by a direct statement.
    QVERIFY(!env.hasPrivilege(group, QStringLiteral("Oper"), QStringLiteral("UPDATE")));
    QVERIFY(env.hasPrivilege(group, QStringLiteral("Oper"), QStringLiteral("SELECT")));

    env.selectRole(role);
    env.selectRight(kTargetEdit, QStringLiteral("Edit"));
    env.doubleClickRight();
    QCOMPARE(env.codeOper(role, kTargetEdit), QStringLiteral("RAD"));
    // Each letter stands for its own grants: without E the UPDATE on Materials is gone, while A
    // still gives the INSERT.
    QVERIFY(!env.hasPrivilege(group, QStringLiteral("Materials"), QStringLiteral("UPDATE")));
    QVERIFY(env.hasPrivilege(group, QStringLiteral("Materials"), QStringLiteral("INSERT")));
    env.selectRight(kTargetEdit, QStringLiteral("Read"));
    env.doubleClickRight();
    // "RAD" without R leaves "AD" stored, yet the INSERT that A gave is withdrawn too: without R
    // nothing is granted on the target.
    QVERIFY(!env.hasPrivilege(group, QStringLiteral("MaterialView"), QStringLiteral("SELECT")));
    QVERIFY(!env.hasPrivilege(group, QStringLiteral("Materials"), QStringLiteral("INSERT")));

    // A user in it: a login in the group, and no password in the rows.
    env.showUsers();
    QVERIFY(!the<QLineEdit>(form, "editUserPassword")->isVisible());
    the<QAction>(form, "Insert")->trigger();
    the<kit::DbLookupCombo>(form, "editUserRole")->setFocus();
    the<kit::DbLookupCombo>(form, "editUserRole")->pickKey(role);
    the<kit::DbEdit>(form, "editUserLogin")->setFocus();
    typeText(the<kit::DbEdit>(form, "editUserLogin"), QStringLiteral("Petrov"));
    the<TBaseGrid>(form, "gridPasport")->setFocus();
    // The login was typed as "Petrov" and is looked up as "petrov", so the capital letter does not
    // become part of the server login's name.
    const QString login = ServerLoginName(env.database(), QStringLiteral("petrov"));
    QVERIFY(env.serverRoleExists(login));
    // The mode 'member' asks whether the login belongs to the group, directly or through another
    // role.
    QVERIFY(env.conn.serverSession()
                ->scalar(QStringLiteral("select pg_has_role(:u, :g, 'member')"),
                         {{QStringLiteral("u"), login}, {QStringLiteral("g"), group}})
                .toBool());
    QCOMPARE(env.count(
                 QStringLiteral("select count(*) from Users where Password is not null and Password <> '';")),
             0);

    // Removing the user and then the role drops both.
    env.idle();
    // The user goes before the role, since a role still held by users cannot be deleted.
    the<QToolButton>(form, "btnDelete")->click();
    QCOMPARE(env.count(QStringLiteral("select count(*) from Users;")), 0);
    QVERIFY(!env.serverRoleExists(login));
    QVERIFY(the<kit::PageControl>(form, "FormPanel")->selectPage(the<kit::TabSheet>(form, "TabSheetRoles")));
    env.idle();
    env.selectRole(role);
    env.idle();
    the<QToolButton>(form, "btnDelete")->click();
    QCOMPARE(env.count(QStringLiteral("select count(*) from Roles;")), 0);
    QVERIFY(!env.serverRoleExists(group));
}

// The server refusing a grant: the rights row stays as it was, and so does a
// new role.
void TestAccessForm::failingGrantLeavesTheRows()
{
    if (!testOnServer())
        QSKIP("the server's own grants");
    Env env;
    // Limits how long a statement waits for a lock, so that the blocked grant ends in an error
    // while the other session still holds the table.
    env.conn.setBusyWait(300);
    // The role is added as rows only, past the window, so the server has no group for it yet. The
    // check after the first failure relies on that.
    const int role = env.addRole(QStringLiteral("Прорабы"));
    TAccessForm* form = env.open();
    QString error;
    PgTestServer* server = testServer(&error);
    QVERIFY2(server, qPrintable(error));
    // Another administrator's grant on the materials, not yet committed:
    // the server cannot change that table's grants until it is.
    kit::pg::PgSession other;
    other.open(server->conninfo(env.database()));
    // The grant is left uncommitted, which keeps the table locked until rollback() undoes the
    // grant and frees it.
    auto holdMaterials = [&] {
        other.begin();
        other.execScript({QStringLiteral("grant select on \"Materials\" to public")});
    };

    holdMaterials();
    env.selectRole(role);
    env.selectRight(kTargetEdit, QStringLiteral("Edit"));
    env.doubleClickRight();
    // The lock is released before the checks, because a failing check leaves the test at once.
    other.rollback();
    // The switch is all or nothing: the letters stay "READ", the user is told, and no group is
    // left behind on the server.
    QCOMPARE(env.codeOper(role, kTargetEdit), QStringLiteral("READ"));
    QVERIFY(!env.dialogs.messageBoxes().isEmpty());
    QVERIFY(!env.serverRoleExists(ServerGroupRoleName(env.database(), role)));

    holdMaterials();
    the<QAction>(form, "Insert")->trigger();
    the<kit::DataSet>(form, "dsRole")
        ->fieldByName(QStringLiteral("Name_Role"))
        ->setValue(QStringLiteral("Склад"));
    bool failed = false;
    // The post is called on the data set directly, so the error reaches the test instead of a
    // message box. It is only noted here, so that the rollback runs before the check.
    try {
        the<kit::DataSet>(form, "dsRole")->post();
    } catch (const kit::DbError&) {
        failed = true;
    }
    other.rollback();
    QVERIFY(failed);
    // Only the first role is left, and no rights rows belong to another one: the new role's row
    // and its rights were taken back together.
    QCOMPARE(env.count(QStringLiteral("select count(*) from Roles;")), 1);
    QCOMPARE(env.count(QStringLiteral("select count(*) from Oper where IRole <> :r;"),
                       {{QStringLiteral("r"), role}}),
             0);

    // Once the other grant is done, the same switch goes through.
    env.selectRole(role);
    env.selectRight(kTargetEdit, QStringLiteral("Edit"));
    env.doubleClickRight();
    QCOMPARE(env.codeOper(role, kTargetEdit), QStringLiteral("RAD"));
    QVERIFY(env.serverRoleExists(ServerGroupRoleName(env.database(), role)));
}

namespace {

// The user's actions that change the server's roles as well as the program's rows. Each is first
// made to fail and then repeated.
enum class Step { NewUser, UserLogin, UserRole, UserDeleted, RoleDeleted };

// The program's rights rows and this database's server roles with their
// groups, as one text to compare.
QString rightsState(Env& env)
{
    // The text has four parts joined by "/": users, rights, roles and server roles. pg_roles
    // covers the whole server, so the last part takes only names that begin with this database's
    // name and "." or "@"; roles of other databases would otherwise disturb the comparison.
    kit::pg::PgSession* s = env.conn.serverSession();
    // Each part is sorted, so equal states give equal texts. A user with key 1 and role 1 reads as
    // "1|Иванов|ivan|1". string_agg over no rows is null, which coalesce turns into an empty text
    // so that the joined result stays usable.
    return s->scalar(QStringLiteral("select coalesce(string_agg(concat_ws('|', \"ID_User\", \"FIO\", "
                                    "\"Login\", \"IRole\"), ';' "
                                    "order by \"ID_User\"), '') from \"Users\""))
               .toString() +
        QLatin1Char('/') +
        s->scalar(QStringLiteral("select coalesce(string_agg(concat_ws('|', \"IRole\", \"CodeTarget\", "
                                 "\"CodeOper\"), ';' order by \"IRole\", \"CodeTarget\"), '') from \"Oper\""))
            .toString() +
        QLatin1Char('/') +
        s->scalar(QStringLiteral("select coalesce(string_agg(concat_ws('|', \"ID_Role\", \"Name_Role\"), ';' "
                                 "order by \"ID_Role\"), '') from \"Roles\""))
            .toString() +
        QLatin1Char('/') +
        s
            ->scalar(QStringLiteral(
                "select coalesce(string_agg(r.rolname || ':' || coalesce((select string_agg(g.rolname, ',' "
                "order by g.rolname) from pg_auth_members m join pg_roles g on g.oid = m.roleid "
                "where m.member = r.oid), ''), ';' order by r.rolname), '') from pg_roles r "
                "where starts_with(r.rolname, current_database() || '.') "
                "or starts_with(r.rolname, current_database() || '@')"))
            .toString();
}

} // namespace

void TestAccessForm::failingServerLeavesTheRows_data()
{
    QTest::addColumn<Step>("step");
    QTest::newRow("a new user") << Step::NewUser;
    QTest::newRow("a user's login") << Step::UserLogin;
    QTest::newRow("a user's role") << Step::UserRole;
    QTest::newRow("a user deleted") << Step::UserDeleted;
    QTest::newRow("a role deleted") << Step::RoleDeleted;
}

// The server unable to change its roles (another administrator's grant holds
// a table it must grant on): the program's rows stay as they were, with one
// message; once the other grant is done, the same step goes through.
void TestAccessForm::failingServerLeavesTheRows()
{
    QFETCH(Step, step);
    if (!testOnServer())
        QSKIP("the server's own roles");
    Env env;
    env.conn.setBusyWait(300);
    const int foremen = env.addRole(QStringLiteral("Прорабы"));
    const int store = env.addRole(QStringLiteral("Склад"));
    // The user has a login in his row, so that the steps have an existing server login to rename,
    // move to another group or drop.
    env.program.rows().user(QStringLiteral("Иванов"), foremen, QStringLiteral("ivan"));
    // The rows were added past the window. The sync brings the server's roles in line with them,
    // so the state taken as `before` is a consistent one.
    SyncServerRights(env.conn);
    TAccessForm* form = env.open();
    // The window opens on the roles page, which is where a role is deleted; the other steps need
    // the users page.
    if (step != Step::RoleDeleted)
        env.showUsers();
    auto* users = the<kit::DataSet>(form, "dsUsers");

    QString error;
    PgTestServer* server = testServer(&error);
    QVERIFY2(server, qPrintable(error));
    kit::pg::PgSession other;
    other.open(server->conninfo(env.database()));

    // Taken before the lock is set, as the state that the failed step must leave unchanged.
    const QString before = rightsState(env);
    // The step as the user takes it; again: the kept record is saved, the
    // delete asked for once more.
    const auto takeStep = [&](bool again) {
        // On the first pass a step is done through the window. After the failure the new or
        // changed record is still open in dsUsers, so posting it is enough, while a delete leaves
        // nothing open and is asked for again.
        switch (step) {
        case Step::NewUser:
            if (again)
                users->post();
            else
                the<QAction>(form, "Insert")->trigger();
            break;
        case Step::UserLogin:
        case Step::UserRole:
            if (again) {
                users->post();
                break;
            }
            if (step == Step::UserLogin) {
                the<kit::DbEdit>(form, "editUserLogin")->setFocus();
                the<kit::DbEdit>(form, "editUserLogin")->selectAll();
                typeText(the<kit::DbEdit>(form, "editUserLogin"), QStringLiteral("petrov"));
            } else {
                the<kit::DbLookupCombo>(form, "editUserRole")->setFocus();
                the<kit::DbLookupCombo>(form, "editUserRole")->pickKey(store);
            }
            // Leaving the editors posts the record, and with it starts the change on the server.
            the<TBaseGrid>(form, "gridPasport")->setFocus();
            break;
        case Step::UserDeleted:
            env.idle();
            the<QToolButton>(form, "btnDelete")->click();
            break;
        case Step::RoleDeleted:
            // No user holds the store role, so the refusal for a role in use does not come up and
            // the server's failure is the only obstacle.
            env.selectRole(store);
            env.idle();
            the<QToolButton>(form, "btnDelete")->click();
            break;
        }
    };

    other.begin();
    // Locks Materials until the rollback, so a step that has to change the grants on it cannot
    // finish.
    other.execScript({QStringLiteral("grant select on \"Materials\" to public")});
    bool thrown = false;
    try {
        takeStep(false);
    } catch (const kit::DbError&) {
        thrown = true; // a post called as a test does, not through the window
    }
    // Frees the table before the checks and for the repeated step. It is reached after an error
    // too, because the catch above only notes it.
    other.rollback();
    QCOMPARE(rightsState(env), before);
    // Said once, in the program's words, by whoever took the step.
    const int shown = int(env.dialogs.messageBoxes().size());
    // Either one message box or one exception: a sum of 0 would be a silent failure, and 2 the
    // same error reported twice.
    QCOMPARE(shown + int(thrown), 1);
    // When a box was shown, it must begin with the program's own text for a lock timeout and not
    // with the server's message.
    if (shown == 1)
        QVERIFY2(env.dialogs.messageBoxes()[0].text.startsWith(kit::pg::pgText(kit::pg::PgText::LockTimeout)),
                 qPrintable(env.dialogs.messageBoxes()[0].text));
    // Runs the events still queued from the failed step before the step is repeated.
    QApplication::processEvents();

    takeStep(true);
    // The count must not have grown, so the repeated step went through without a message.
    QCOMPARE(int(env.dialogs.messageBoxes().size()), shown);
    // Guards against a repeated step that reports nothing and also changes nothing; the cases
    // below then check what exactly changed.
    QVERIFY(rightsState(env) != before);
    const QString login = ServerLoginName(env.database(), QStringLiteral("petrov"));
    switch (step) {
    case Step::NewUser:
        // The user from the start and the new one.
        QCOMPARE(env.count(QStringLiteral("select count(*) from Users;")), 2);
        break;
    case Step::UserLogin:
        // A changed login replaces the old one on the server: the new name exists and the former
        // is gone, so nobody can still connect under it.
        QVERIFY(env.serverRoleExists(login));
        QVERIFY(!env.serverRoleExists(ServerLoginName(env.database(), QStringLiteral("ivan"))));
        break;
    case Step::UserRole:
        QCOMPARE(env.conn.scalar(QStringLiteral("select IRole from Users;")).toInt(), store);
        break;
    case Step::UserDeleted:
        // The row and the server login have to go together.
        QCOMPARE(env.count(QStringLiteral("select count(*) from Users;")), 0);
        QVERIFY(!env.serverRoleExists(ServerLoginName(env.database(), QStringLiteral("ivan"))));
        break;
    case Step::RoleDeleted:
        // Only the first role is left, and the deleted role's group is gone from the server.
        QCOMPARE(env.count(QStringLiteral("select count(*) from Roles;")), 1);
        QVERIFY(!env.serverRoleExists(ServerGroupRoleName(env.database(), store)));
        break;
    }
}

// Supplies a main() with the QApplication that the widgets in these tests need.
QTEST_MAIN(TestAccessForm)
#include "tst_accessform.moc"
