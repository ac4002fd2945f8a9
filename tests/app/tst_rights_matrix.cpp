// The rights matrix: every tab of the windows and every write a user can
// start there, tried by a role holding each rights string. An attempt either
// succeeds because its letter is held, or is refused with TNS_NO_ACCESS (or,
// without any right, the tab is covered and nothing speaks), and after a
// refusal every table holds what it held before. The job window's tree shows
// what the table holds after every attempt.
//
// A tab is one entry of referenceTabs(), jobTabs() or accessTabs(); its rows
// follow from the parts it names. The object tree is judged by the tab shown
// beside it; its rows are treeTabs(), on a window of their own whose
// tree is read again before every attempt.

#include "RightsMatrixSupport.h"
#include "support/FindControl.h"

#include "access/Rights.h"
#include "access/ServerRights.h"
#include "access/ZundADOQuery.h"
#include "access/ui/AccessFrm.h"
#include "app/MainForm.h"
#include "database/UpgradeDatabase.h"
#include "framework/BaseFrm.h"
#include "framework/ZundDBGrid.h"
#include "framework/msDBTreeView.h"
#include "jobs/JobFrm.h"
#include "reference/MaterialFrm.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/DataGridModel.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/ui/Application.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <utility>
#include <vector>

namespace {

// How the user gives a command.
enum class Gesture {
    Trigger,     // its action
    Type,        // a letter typed into the editor `focus`, then the focus leaves
    Pick,        // another row of the look-up list `focus` chosen, then the focus leaves
    Click,       // its button (`action`) on the cell of grid `focus` in column `cell`
    DoubleClick, // on the cell of grid `focus` in column `cell`
    Key,         // `key` pressed in `focus`
    Rename,      // the object's caption edited in the tree (F2, a name, Enter)
    Drop,        // the object dragged onto another folder of the tree
    Expand,      // a collapsed folder of the tree opened
};

// A write command of a tab: its action, the letter it needs, and what comes
// before it (an editor to focus, or rows picked for copying).
struct Command {
    const char* name;
    const char* action;
    const char* letter;
    const char* focus = nullptr;    // editor that must hold the focus
    const char* copyFrom = nullptr; // grid whose selected rows are copied
    Gesture gesture = Gesture::Trigger;
    const char* cell = nullptr;
    int key = 0;
    bool quiet = false; // refused without a word, by design
};

// A window that keeps its own rights, whatever the role holds.
constexpr int kNoTarget = -1;

struct Tab {
    const char* sheet;                 // the tab sheet
    int target;                        // kNoTarget: the role's rights on every target are set
    const char* grid = nullptr;        // where the keys and the cell editor go
    const char* record = nullptr;      // the data set the writes go to
    const char* newField = nullptr;    // a new row is stored once this is typed
    const char* panelEditor = nullptr; // a text editor of the record panel
    bool cellEdit = false;             // typed into in place; Down on the last row appends
    bool keys = false;                 // Insert and Delete keys
    Qt::KeyboardModifiers deleteModifiers = Qt::NoModifier;
    const char* master = nullptr; // a list whose row decides the tab's rows
    std::vector<Command> commands = {};
    const char* rowSql = nullptr; // the key of the list row to work on
    const char* rowField = nullptr;
};

// Writes that an open makes by design, reported as warnings with the row
// and rights, so that the matrix keeps guarding everything else.
struct KnownFault {
    const char* row;
    const char* rights;
    const char* note;
};

const std::vector<KnownFault>& knownFaults()
{
    static const std::vector<KnownFault> faults = {
        // The cursor lands on today's cell, whose row is made when the add
        // right is held.
        {"job/TabSheetTabel/open", "RA", "showing the timesheet writes today's row"},
        {"job/TabSheetTabel/open", "READ", "showing the timesheet writes today's row"},
    };
    return faults;
}

const KnownFault* knownFault(const QString& row, const QString& rights)
{
    for (const KnownFault& f : knownFaults())
        if (row == QLatin1String(f.row) && rights == QLatin1String(f.rights))
            return &f;
    return nullptr;
}

const std::vector<Tab>& referenceTabs()
{
    static const std::vector<Tab> tabs = {
        {"TabSheet1",
         21,
         "gridMaterialView",
         "dsMaterials",
         nullptr,
         "editMark",
         false,
         false,
         {},
         nullptr,
         {{"copy material", "Same", "A"}},
         "select max(ID_Material) from Materials where Name_Material = 'Matrix spare'",
         "ID_Material"},
        {"TabSheetConstruct", 22, "ZundDBGrid1", "dsConstruct", "Name_Construct", nullptr, true, true,
         Qt::ControlModifier},
        {"TabSheetMaker", 23, "ZundDBGrid3", "dsMaker", "Name_Maker", nullptr, true, true,
         Qt::ControlModifier},
        {"TabSheetMatName", 24, "ZundDBGrid4", "dsMatName", "Name_MatName", nullptr, true, true,
         Qt::ControlModifier},
        {"TabSheetSupplyState", 25, "ZundDBGrid5", "dsSupplyState", "Name_State", nullptr, true, true,
         Qt::ControlModifier},
        {"TabSheetPerson", 26, "gridPerson", "dsPerson", nullptr, "editPersonFIO"},
        {"TabSheetPersonStatus", 27, "ZundDBGrid6", "dsPersonStatus", "Name_PersonStatus", nullptr, true,
         true, Qt::ControlModifier},
    };
    return tabs;
}

// The job window's tabs whose record panels exist.
const std::vector<Tab>& jobTabs()
{
    static const std::vector<Tab> tabs = {
        {"TabSheet1", 1},
        {"TabSheetWork",
         2,
         "gridWork",
         "dsWork",
         nullptr,
         "editWorkName",
         false,
         true,
         {},
         nullptr,
         {{"duplicate", "WorkDup", "A"},
          {"copy to object", "CopyToNode", "A", nullptr, "gridWork"},
          {"calculate", "CountSumWork", "E", "editWorkSumma"}}},
        {"TabSheetSupply",
         3,
         "GridSupply",
         "dsSupply",
         nullptr,
         "editSupplyComments",
         false,
         true,
         {},
         nullptr,
         {{"duplicate", "SupplyDup", "A"},
          {"copy to object", "CopyToNode", "A", nullptr, "GridSupply"},
          {"calculate", "CountSumSupply", "E", "editSupplySumma"}}},
        {"TabSheetRasMat",
         4,
         "gridRasMatView",
         "dsRasMat",
         nullptr,
         "editRasMatComments",
         false,
         true,
         {},
         nullptr,
         {{"calculate", "CountSumRasMat", "E", "editRasMatSumma"}}},
        {"TabSheetMatNavar", 5},
        {"TabSheetMatRest", 6},
        {"TabSheetProblems", 7, "gridDefectView", "dsDefect", nullptr, "editDefectName", false, true},
        {"TabSheetPersonalWork",
         8,
         "gridWorkPerson",
         "dsWorkPerson",
         nullptr,
         "editPersonalWorkComments",
         false,
         true,
         {},
         "dsPersonals",
         {{"duplicate", "PersonWorkDup", "A"},
          {"calculate", "CountSumWorkPerson", "E", "editWorkPersonSumma"}}},
        {"TabSheetPersonalPay",
         9,
         "gridPersonPay",
         "dsPay",
         nullptr,
         "editPayName",
         false,
         true,
         {},
         "dsPersonals"},
        {"TabSheetTabel", 10},
        {"TabSheetIncom", 11, "gridIncomView", "dsIncom", nullptr, "editIncomName", false, true},
    };
    return tabs;
}

// The users and roles window has no target: it is the administrator's and
// keeps "READ" for itself. It is tried with the matrix role in force (the
// administrator's rights would hide a window that asks the table): whatever
// that role holds on any target, every write goes through and nothing is
// refused.
const std::vector<Tab>& accessTabs()
{
    static const std::vector<Tab> tabs = {
        {"TabSheet1",
         kNoTarget,
         "gridPasport",
         "dsUsers",
         nullptr,
         "editUserFIO",
         false,
         false,
         {},
         nullptr,
         {{"set password", nullptr, "E", "editUserPassword", nullptr, Gesture::Type},
          {"login", nullptr, "E", "editUserLogin", nullptr, Gesture::Type},
          {"choose role", nullptr, "E", "editUserRole", nullptr, Gesture::Pick}},
         "select ID_User from Users where FIO = 'Matrix spare'",
         "ID_User"},
        {"TabSheetRoles",
         kNoTarget,
         "GridRoles",
         "dsRole",
         "Name_Role",
         nullptr,
         true,
         false,
         {},
         nullptr,
         {{"switch right", nullptr, "E", "GridOper", nullptr, Gesture::DoubleClick, "Edit"},
          {"switch right button", "btnAdd", "E", "GridOper", nullptr, Gesture::Click, "Add"}},
         "select ID_Role from Roles where Name_Role = 'Matrix spare'",
         "ID_Role"},
    };
    return tabs;
}

const int kObject = 3;      // a flat of the demo firm with works, consumption, defects and income
const int kOtherObject = 4; // where rows are copied to
const int kFolder = 5;      // a collapsed folder with two objects

// The object tree's writes, judged by the rights of the tab shown beside it
// (copying rows to an object is the works and supply tabs' command). Each
// starts with kObject selected, which has dependent rows of every kind; the
// move and the expansion go to kFolder.
const std::vector<Tab>& treeTabs()
{
    static const std::vector<Tab> tabs = {{
        "TabSheetWork",
        2,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        false,
        false,
        {},
        nullptr,
        {{"add object", "AddNode", "A"},
         {"insert key", nullptr, "A", "ComplectTree", nullptr, Gesture::Key, nullptr, Qt::Key_Insert},
         {"rename object", nullptr, "E", "ComplectTree", nullptr, Gesture::Rename},
         {"move object", nullptr, "E", "ComplectTree", nullptr, Gesture::Drop},
         // Browsing the tree asks nothing: without the edit right a folder
         // opens and its state is not stored.
         {"expand folder", nullptr, "E", "ComplectTree", nullptr, Gesture::Expand, nullptr, 0, true},
         {"delete object", "DelNode", "D"},
         {"delete key", nullptr, "D", "ComplectTree", nullptr, Gesture::Key, nullptr, Qt::Key_Delete}},
    }};
    return tabs;
}

void idle()
{
    QCoreApplication::processEvents();
    kit::IdleUpdates::instance()->runNow();
    QCoreApplication::processEvents();
}

// The rows of one window: every operation its tabs have, one row each
// (with commandsOnly, only the tabs' own commands).
void addTabRows(const char* window, const std::vector<Tab>& tabs, bool commandsOnly = false)
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("command");
    for (int i = 0; i < int(tabs.size()); ++i) {
        const Tab& t = tabs[size_t(i)];
        auto row = [&](const char* op, int command = -1) {
            const QString name =
                command < 0 ? QString::fromLatin1(op) : QString::fromLatin1(t.commands[size_t(command)].name);
            QTest::newRow(qPrintable(
                QStringLiteral("%1/%2/%3").arg(QLatin1String(window), QLatin1String(t.sheet), name)))
                << i << QString::fromLatin1(op) << command;
        };
        for (int c = 0; commandsOnly && c < int(t.commands.size()); ++c)
            row("command", c);
        if (commandsOnly)
            continue;
        row("open");
        if (t.record) {
            row("insert button");
            row("delete button");
        }
        if (t.keys) {
            row("insert key");
            row("delete key");
        }
        if (t.cellEdit) {
            row("new grid row");
            row("edit cell");
        }
        if (t.panelEditor)
            row("edit panel");
        for (int c = 0; c < int(t.commands.size()); ++c)
            row("command", c);
    }
}

} // namespace

class TestRightsMatrix : public QObject {
    Q_OBJECT

private:
    // One database and one window at a time, kept over the rows.
    std::unique_ptr<TestProgram> m_program;
    // On a server the windows work as the role's own server login, so the
    // server's grants stand behind every attempt the program lets through.
    std::unique_ptr<kit::Connection> m_loginConn;
    std::unique_ptr<TZundADOQuery> m_loginQuery;
    std::unique_ptr<matrix::YesDialogs> m_dialogs;
    QPointer<TBaseForm> m_form;
    QString m_window;
    QString m_kept;
    int m_role = 0;
    int m_newNames = 0;

    template<class T>
    T* part(const char* name) const
    {
        T* p = name ? m_form->findChild<T*>(QLatin1String(name)) : nullptr;
        if (name && !p)
            qWarning("no %s in the window", name);
        return p;
    }

    void closeWindow()
    {
        delete m_form.data();
        m_dialogs.reset();
        if (m_loginConn) {
            kit::Connection::setDefaultConnection(&m_program->conn());
            SetMainConnection(&m_program->conn());
            SetSharedQuery(&m_program->query());
            m_loginQuery.reset();
            m_loginConn.reset();
        }
        JobForm = nullptr;
        MaterialForm = nullptr;
        AccessForm = nullptr;
        m_program.reset();
        m_window.clear();
    }

    // The window's database: the demo firm, the summary view, sums that a
    // calculation changes, and a role with every right on every target.
    void openWindow(const QString& window)
    {
        if (m_window == window && m_form)
            return;
        closeWindow();
        TestProgram::Options o;
        o.demo = true;
        m_program = std::make_unique<TestProgram>(o);
        QVERIFY(m_program->isValid());
        UpgradeDatabase();
        DatabaseUpgraded = false;
        DefaultCurrencyId = 2;
        for (const char* t : {"Works", "Supply", "RasMat", "WorkPerson"})
            m_program->exec(
                QStringLiteral("update %1 set Summa = coalesce(Summa, 0) + 1;").arg(QLatin1String(t)));
        // A material nothing depends on, so that deleting it is up to the right.
        m_program->rows().material(QStringLiteral("Matrix spare"));
        m_role = m_program->rows().role(QStringLiteral("matrix"), QStringLiteral("READ"));
        if (window == QLatin1String("access")) {
            // A role nobody holds and a user, for deleting and editing.
            m_program->rows().role(QStringLiteral("Matrix spare"), QStringLiteral("READ"));
            m_program->rows().user(QStringLiteral("Matrix spare"), m_role);
        }
        // The users and roles window is the administrator's, who owns the
        // database.
        const bool asLogin = testOnServer() && window != QLatin1String("access");
        if (asLogin) {
            m_program->rows().user(QStringLiteral("Matrix login"), m_role, QStringLiteral("matrix"));
            SyncServerRights(m_program->conn());
        }
        m_kept = QDir(m_program->dir()).filePath(QStringLiteral("kept.db"));
        QFile::remove(m_kept);
        QVERIFY(matrix::keepCopy(m_program->conn(), m_kept));
        if (asLogin) {
            QString error;
            PgTestServer* server = testServer(&error);
            QVERIFY2(server, qPrintable(error));
            const QString db = m_program->conn().serverSession()->database();
            m_loginConn = std::make_unique<kit::Connection>();
            m_loginConn->setDatabaseName(
                QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                    .arg(server->host(), server->port(), db, ServerLoginName(db, QStringLiteral("matrix"))));
            m_loginConn->open();
            m_loginQuery = std::make_unique<TZundADOQuery>();
            m_loginQuery->setConnection(m_loginConn.get());
            kit::Connection::setDefaultConnection(m_loginConn.get());
            SetMainConnection(m_loginConn.get());
            SetSharedQuery(m_loginQuery.get());
        }
        CurrentRoleId = m_role;
        // The shared query asks the window, as the main window's handler does.
        (m_loginQuery ? *m_loginQuery : m_program->query()).OnCheckAccess =
            [this](QObject*, const QString& state, bool& allow) {
                CheckAccessThroughWindow(m_form, state, allow);
            };
        m_dialogs = std::make_unique<matrix::YesDialogs>();
        if (window == QLatin1String("job") || window == QLatin1String("tree")) {
            auto* f = new TJobForm;
            JobForm = f;
            m_form = f;
        } else if (window == QLatin1String("access")) {
            auto* f = new TAccessForm;
            AccessForm = f;
            m_form = f;
        } else {
            auto* f = new TMaterialForm;
            MaterialForm = f;
            m_form = f;
        }
        m_form->resize(1200, 760);
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
        idle();
        m_window = window;
    }

    void setRights(int target, const QString& rights)
    {
        if (target == kNoTarget) {
            m_program->exec(QStringLiteral("update Oper set CodeOper = :c where IRole = :r;"),
                            {{QStringLiteral("c"), rights}, {QStringLiteral("r"), m_role}});
            SyncServerRights(m_program->conn());
            return;
        }
        m_program->exec(
            QStringLiteral("update Oper set CodeOper = :c where IRole = :r and CodeTarget = :t;"),
            {{QStringLiteral("c"), rights}, {QStringLiteral("r"), m_role}, {QStringLiteral("t"), target}});
        SyncServerRights(m_program->conn());
    }

    void showTab(kit::TabSheet* sheet)
    {
        if (kit::TabSheet* parent = sheet->pageControl()->enclosingSheet())
            parent->pageControl()->setActivePage(parent);
        sheet->pageControl()->setActivePage(sheet);
        idle();
    }

    // Another tab first, so that the tab's show handler runs.
    void showAfresh(kit::TabSheet* sheet)
    {
        kit::PageControl* top = the<kit::PageControl>(m_form, "FormPanel");
        kit::TabSheet* outer =
            sheet->pageControl()->enclosingSheet() ? sheet->pageControl()->enclosingSheet() : sheet;
        top->setActivePage(top->page(0) == outer ? top->page(1) : top->page(0));
        idle();
        showTab(sheet);
    }

    // The job window's rows: the flat in the tree, and for the personnel
    // tabs a person who has rows there.
    void prepareRows(const Tab& t)
    {
        if (kit::DataSet* view = the<kit::DataSource>(m_form, "srcMain")->dataSet();
            t.rowSql && view && view->isActive()) {
            view->locate(QLatin1String(t.rowField), m_program->scalar(QLatin1String(t.rowSql)));
            idle();
        }
        auto* job = qobject_cast<TJobForm*>(m_form);
        if (!job)
            return;
        if (TmsTreeNode* node = the<TmsDBTreeView>(job, "ComplectTree")->FindNode(kObject)) {
            the<TmsDBTreeView>(job, "ComplectTree")->SetSelected(node);
            idle();
        }
        kit::DataSet* master = part<kit::DataSet>(t.master);
        kit::DataSet* record = part<kit::DataSet>(t.record);
        if (!master || !record || !master->isActive())
            return;
        kit::DataSet* view = the<kit::DataSource>(m_form, "srcMain")->dataSet();
        for (int r = 1; r <= master->recordCount() && view && view->isActive() && view->isEmpty(); ++r) {
            master->setRecNo(r);
            idle();
        }
    }

    static void postPending(kit::DataSet* ds)
    {
        if (ds && ds->isActive() && ds->isEditing())
            kit::runGuarded([ds] { ds->post(); });
    }

    void triggerButton(QToolButton* b)
    {
        idle();
        if (QAction* a = b->defaultAction())
            a->trigger();
    }

    // The attempt itself; what it leaves unsaved is saved the way the user
    // would (a new catalogue row gets its name).
    void attempt(const Tab& t, const QString& op, int command)
    {
        kit::DataSet* record = part<kit::DataSet>(t.record);
        auto* grid = part<kit::DataGrid>(t.grid);
        if (op == QLatin1String("insert button")) {
            triggerButton(the<QToolButton>(m_form, "btnInsert"));
        } else if (op == QLatin1String("insert key")) {
            grid->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(grid, Qt::Key_Insert);
        } else if (op == QLatin1String("new grid row")) {
            grid->setFocus(Qt::OtherFocusReason);
            if (kit::DataSet* ds = grid->dataSet(); ds && ds->isActive())
                ds->last();
            idle();
            QTest::keyClick(grid, Qt::Key_Down);
        } else if (op == QLatin1String("delete button")) {
            triggerButton(the<QToolButton>(m_form, "btnDelete"));
        } else if (op == QLatin1String("delete key")) {
            grid->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(grid, Qt::Key_Delete, t.deleteModifiers);
        } else if (op == QLatin1String("edit panel")) {
            QWidget* editor = part<QWidget>(t.panelEditor);
            editor->setFocus(Qt::OtherFocusReason);
            idle();
            QTest::keyClicks(editor, QStringLiteral("Z"));
        } else if (op == QLatin1String("edit cell")) {
            grid->setFocus(Qt::OtherFocusReason);
            if (kit::DataSet* ds = grid->dataSet(); ds && ds->isActive() && !ds->isEmpty()) {
                ds->first();
                idle();
                grid->setCurrentIndex(grid->gridModel()->index(0, 0));
            }
            QTest::keyClicks(grid, QStringLiteral("Z"));
            if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                editor && grid->isAncestorOf(editor))
                QTest::keyClick(editor, Qt::Key_Return);
        } else if (op == QLatin1String("command")) {
            const Command& c = t.commands[size_t(command)];
            if (c.focus) {
                part<QWidget>(c.focus)->setFocus(Qt::OtherFocusReason);
                idle();
            }
            if (c.copyFrom)
                pickRowsToCopy(part<kit::DataGrid>(c.copyFrom));
            idle();
            if (c.gesture != Gesture::Trigger)
                gesture(c);
            else if (auto* a = part<QAction>(c.action))
                a->trigger();
        }
        idle();
        leaveCaptionEditor();
        if (record && record->isActive() && record->state() == kit::DataSetState::Insert && t.newField)
            kit::runGuarded([&] {
                record->fieldByName(QLatin1String(t.newField))
                    ->setAsString(QStringLiteral("Matrix %1").arg(++m_newNames));
            });
        postPending(record);
        if (grid)
            postPending(grid->dataSet());
        idle();
    }

    // The first row selected and released over, then another object picked.
    void pickRowsToCopy(kit::DataGrid* grid)
    {
        auto* job = qobject_cast<TJobForm*>(m_form);
        if (!grid || !job || !grid->dataSet() || !grid->dataSet()->isActive() || grid->dataSet()->isEmpty())
            return;
        grid->selectRow(0, false);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {},
                            grid->visualRect(grid->gridModel()->index(0, 0)).center());
        idle();
        if (TmsTreeNode* node = the<TmsDBTreeView>(job, "ComplectTree")->FindNode(kOtherObject))
            the<TmsDBTreeView>(job, "ComplectTree")->SetSelected(node);
        idle();
    }

    // The tree as stored, read the way the window's creation reads it,
    // before any rights handler asks: what an attempt left in the window's
    // tree goes.
    void reloadTree()
    {
        auto* job = qobject_cast<TJobForm*>(m_form);
        if (!job)
            return;
        TOnCheckAccess handler =
            std::exchange(the<TZundADODataSet>(job, "dsObjectTree")->OnCheckAccess, nullptr);
        kit::runGuarded([job] {
            the<TZundADODataSet>(job, "dsObjectTree")->close();
            the<TZundADODataSet>(job, "dsObjectTree")->open();
            the<TmsDBTreeView>(job, "ComplectTree")->Reopen();
        });
        the<TZundADODataSet>(job, "dsObjectTree")->OnCheckAccess = handler;
        idle();
    }

    // Where the job window's tree shows other than the table holds; empty
    // when it shows what is stored.
    QString treeDifference()
    {
        auto* job = qobject_cast<TJobForm*>(m_form);
        if (!job || !the<TmsDBTreeView>(job, "ComplectTree")->Active())
            return {};
        QStringList shown;
        for (const TmsTreeNode* n : the<TmsDBTreeView>(job, "ComplectTree")->Nodes())
            shown << QStringLiteral("%1 in %2: %3")
                         .arg(n->Data.ID)
                         .arg(n->Parent() ? n->Parent()->Data.ID : 0)
                         .arg(n->Text());
        QStringList stored;
        for (const QVariantList& row :
             m_program->conn().select(QStringLiteral("select ID, OwnerID, Title from ObjectTree;")).rows)
            stored << QStringLiteral("%1 in %2: %3")
                          .arg(row.value(0).toInt())
                          .arg(row.value(1).toInt())
                          .arg(row.value(2).toString());
        shown.sort();
        stored.sort();
        if (shown == stored)
            return {};
        QStringList onlyShown, onlyStored;
        for (const QString& s : shown)
            if (!stored.contains(s))
                onlyShown << s;
        for (const QString& s : stored)
            if (!shown.contains(s))
                onlyStored << s;
        return QStringLiteral("the tree shows [%1], the table holds [%2]")
            .arg(onlyShown.join(QStringLiteral("; ")), onlyStored.join(QStringLiteral("; ")));
    }

    // A drag of the selected node and its drop on target, as the mouse does.
    void dropOnNode(TmsDBTreeView* tree, TmsTreeNode* target)
    {
        if (!target)
            return;
        const QPoint pos = tree->visualRect(tree->IndexOfNode(target)).center();
        std::unique_ptr<QMimeData> mime(tree->DragMimeData());
        QDragEnterEvent enter(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(QPointF(pos), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &drop);
    }

    // The cell of grid in the column of field, as a click puts the cursor there.
    void toCell(kit::DataGrid* grid, const char* field)
    {
        grid->setFocus(Qt::OtherFocusReason);
        if (field)
            if (kit::GridColumn* column = grid->columnByField(QLatin1String(field)))
                grid->setCurrentColumn(column);
        idle();
    }

    // A command given by hand rather than by its action.
    void gesture(const Command& c)
    {
        auto* job = qobject_cast<TJobForm*>(m_form);
        TmsDBTreeView* tree = job ? the<TmsDBTreeView>(job, "ComplectTree") : nullptr;
        switch (c.gesture) {
        case Gesture::Trigger:
            break;
        case Gesture::Type: {
            auto* editor = part<QWidget>(c.focus);
            editor->setFocus(Qt::OtherFocusReason);
            idle();
            QTest::keyClicks(editor, QStringLiteral("Z"));
            m_form->setFocus(Qt::OtherFocusReason);
            break;
        }
        case Gesture::Pick: {
            auto* combo = part<kit::DbLookupCombo>(c.focus);
            combo->setFocus(Qt::OtherFocusReason);
            idle();
            kit::DataSet* list = combo->listSource()->dataSet();
            const int key = list->fieldByName(combo->keyField())->index();
            for (int r = 0; r < list->recordCount(); ++r)
                if (list->valueAt(r, key) != combo->keyValue()) {
                    kit::runGuarded([&] { combo->pickKey(list->valueAt(r, key)); });
                    break;
                }
            idle();
            m_form->setFocus(Qt::OtherFocusReason);
            break;
        }
        case Gesture::Click: {
            toCell(part<kit::DataGrid>(c.focus), c.cell);
            if (auto* button = part<QAbstractButton>(c.action))
                button->click();
            break;
        }
        case Gesture::DoubleClick: {
            auto* grid = part<kit::DataGrid>(c.focus);
            toCell(grid, c.cell);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->currentIndex()).center());
            break;
        }
        case Gesture::Key: {
            auto* w = part<QWidget>(c.focus);
            w->setFocus(Qt::OtherFocusReason);
            idle();
            QTest::keyClick(w, Qt::Key(c.key));
            break;
        }
        case Gesture::Rename: {
            tree->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(tree, Qt::Key_F2);
            idle();
            if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                editor && tree->isAncestorOf(editor)) {
                editor->selectAll();
                QTest::keyClicks(editor, QStringLiteral("Matrix %1").arg(++m_newNames));
                QTest::keyClick(editor, Qt::Key_Return);
            }
            break;
        }
        case Gesture::Drop:
            dropOnNode(tree, tree->FindNode(kFolder));
            break;
        case Gesture::Expand:
            if (TmsTreeNode* folder = tree->FindNode(kFolder))
                kit::runGuarded([&] { tree->ExpandNode(folder); });
            break;
        }
    }

    // A new object's caption editor is left as the user leaves it without
    // typing: the node keeps its empty title.
    void leaveCaptionEditor()
    {
        auto* job = qobject_cast<TJobForm*>(m_form);
        if (!job || !the<TmsDBTreeView>(job, "ComplectTree")->IsEditingCaption())
            return;
        if (QWidget* editor = QApplication::focusWidget();
            editor && the<TmsDBTreeView>(job, "ComplectTree")->isAncestorOf(editor))
            QTest::keyClick(editor, Qt::Key_Escape);
        idle();
    }

    // Whether the tab shows its rows.
    bool tabReadable() const
    {
        kit::DataSet* ds = the<kit::DataSource>(m_form, "srcMain")->dataSet();
        return ds && ds->isActive() && the<QWidget>(m_form, "Shirma")->isHidden();
    }

    void runTabRow(const std::vector<Tab>& tabs)
    {
        QFETCH(int, tab);
        QFETCH(QString, op);
        QFETCH(int, command);
        const Tab& t = tabs[size_t(tab)];
        if (testOnServer() &&
            QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("set password")))
            QSKIP("on a server the server keeps the passwords");
        auto* sheet = part<kit::TabSheet>(t.sheet);
        QVERIFY(sheet);
        const QString noAccess = TranslateKey(QStringLiteral("TNS_NO_ACCESS"));
        const QString letter = op == QLatin1String("open") ? QStringLiteral("R")
            : op.startsWith(QLatin1String("insert")) || op == QLatin1String("new grid row")
            ? QStringLiteral("A")
            : op.startsWith(QLatin1String("edit")) ? QStringLiteral("E")
            : op.startsWith(QLatin1String("delete"))
            ? QStringLiteral("D")
            : QString::fromLatin1(t.commands[size_t(command)].letter);

        const bool quiet = command >= 0 && t.commands[size_t(command)].quiet;

        for (const QString& stored : matrix::rightsStrings()) {
            const QString rights = t.target == kNoTarget ? QStringLiteral("READ") : matrix::effective(stored);
            // Nothing keeps the focus from the last attempt: leaving an editor
            // may itself write.
            m_form->setFocus(Qt::OtherFocusReason);
            idle();
            if (m_window == QLatin1String("tree"))
                reloadTree();
            setRights(t.target, stored);
            showAfresh(sheet);
            m_form->FormActivate();
            idle();
            QCOMPARE(m_form->GetRightsString(), rights);
            prepareRows(t);
            postPending(part<kit::DataSet>(t.record));
            const QString before = matrix::dump(m_program->conn());
            m_dialogs->clearCalls();

            if (op == QLatin1String("open")) {
                showAfresh(sheet);
                QVERIFY2(tabReadable() == !rights.isEmpty(), qPrintable(stored));
            } else {
                attempt(t, op, command);
            }
            const QString after = matrix::dump(m_program->conn());
            const int boxes = m_dialogs->boxesWith(noAccess);
            QStringList texts;
            for (const kit::DialogCall& c : m_dialogs->messageBoxes())
                texts << c.text;
            const bool held = RightsGrant(rights, letter);
            QString fault;
            if ((op == QLatin1String("open") || !held) && after != before)
                fault = QStringLiteral("written after a refusal");
            else if (op != QLatin1String("open") && held && after == before)
                fault = QStringLiteral("held, but nothing was written");
            else if (held && boxes != 0)
                fault = QStringLiteral("held, but refused");
            else if (!held && rights.isEmpty() && (boxes != 0 || the<QWidget>(m_form, "Shirma")->isHidden()))
                fault = QStringLiteral("not covered and silent");
            else if (!held && !rights.isEmpty() && boxes != (quiet ? 0 : 1))
                fault = QStringLiteral("%1 refusal boxes").arg(boxes);
            else if (const QString tree = treeDifference(); !tree.isEmpty())
                fault = tree;
            if (!fault.isEmpty()) {
                const QString message = QStringLiteral("rights \"%1\": %2 (boxes: %3)")
                                            .arg(stored, fault, texts.join(QStringLiteral(" / ")));
                if (const KnownFault* k = knownFault(QString::fromLatin1(QTest::currentDataTag()), stored))
                    qWarning("known fault, %s: %s", k->note, qPrintable(message));
                else
                    QFAIL(qPrintable(message));
            }

            if (after != before) {
                const QString error = matrix::restore(m_program->conn(), m_kept);
                QVERIFY2(error.isEmpty(), qPrintable(error));
                QVERIFY(matrix::dump(m_program->conn()) != after);
            }
        }
        // The next row starts from every right again.
        setRights(t.target, QStringLiteral("READ"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(openTestLanguage()); }

    void cleanupTestCase() { closeWindow(); }

    // The main window's commands that open windows or run statements: the
    // open commands ask their target's "R" and say nothing when refused; the
    // administrator's commands are not offered to a role at all.
    void mainWindowCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("target");     // -1: the administrator's, never a role's
        QTest::addColumn<QString>("window"); // the child it opens
        QTest::newRow("main/OpenJob") << "OpenJob" << 0 << "TJobForm";
        QTest::newRow("main/OpenMaterial") << "OpenMaterial" << 20 << "TMaterialForm";
        QTest::newRow("main/OpenAccess") << "OpenAccess" << -1 << "TAccessForm";
        QTest::newRow("main/OpenAdmin") << "OpenAdmin" << -1 << QString();
        QTest::newRow("main/UpdateDataBase") << "UpdateDataBase" << -1 << QString();
    }

    void mainWindowCommands()
    {
        SKIP_ON_SERVER("the main window starts on the program's own file");
        QFETCH(QString, command);
        QFETCH(int, target);
        QFETCH(QString, window);
        closeWindow();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SetProgramLocation(dir.path(), QStringLiteral("tervane"));
        QVERIFY(QFile::copy(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"),
                            dir.filePath(QStringLiteral("Lang.ini"))));
        QVERIFY(!makeTestDatabase(dir.path(), true).isEmpty());
        {
            // Not a first run, which would open windows of its own.
            QSettings ini(dir.filePath(QStringLiteral("tervane.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("TMainForm/Width"), 900);
        }
        auto dialogs = std::make_unique<matrix::YesDialogs>();
        QStringList unscripted;
        dialogs->setFailureHandler([&](const QString& m) { unscripted << m; });
        {
            auto main = std::make_unique<TMainForm>();
            QVERIFY(!main->startFailed());
            CreateStartWindows(main.get());
            main->show();
            QVERIFY(QTest::qWaitForWindowActive(main.get()));
            idle();
            kit::Connection& conn = *MainConnection();
            TestRows rows(conn);
            const int role = rows.role(QStringLiteral("matrix"), QStringLiteral("READ"));
            CurrentRoleId = role;
            QAction* action = main->findChild<QAction*>(command);
            QVERIFY(action);
            for (const QString& stored : matrix::rightsStrings()) {
                conn.exec(target < 0
                              ? QStringLiteral("update Oper set CodeOper = :c where IRole = :r;")
                              : QStringLiteral(
                                    "update Oper set CodeOper = :c where IRole = :r and CodeTarget = :t;"),
                          {{QStringLiteral("c"), stored},
                           {QStringLiteral("r"), role},
                           {QStringLiteral("t"), target}});
                idle();
                const QString before = matrix::dump(conn);
                dialogs->clearCalls();
                action->trigger();
                idle();
                const bool held = target >= 0 && matrix::effective(stored).contains(QLatin1Char('R'));
                const bool opened = !window.isEmpty() && main->FindMDIChild(window);
                QVERIFY2(opened == held,
                         qPrintable(QStringLiteral("rights \"%1\", role %2, asked %3")
                                        .arg(stored)
                                        .arg(CurrentRoleId)
                                        .arg(GetRights(qMax(0, target)))));
                QVERIFY2(matrix::dump(conn) == before, qPrintable(stored));
                QVERIFY2(dialogs->messageBoxes().isEmpty(), qPrintable(stored));
                QVERIFY2(unscripted.isEmpty(), qPrintable(unscripted.join(QLatin1Char('\n'))));
                the<QMdiArea>(main.get(), "ClientArea")->closeAllSubWindows();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                idle();
            }
            // Run anyway (the command is not offered), the users and roles
            // window says why it does not open.
            if (command == QLatin1String("OpenAccess")) {
                fire(the<QAction>(main.get(), "OpenAccess"));
                QCOMPARE(dialogs->boxesWith(TranslateKey(QStringLiteral("TNS_ADMIN_RIGHTS"))), 1);
                QVERIFY(!main->FindMDIChild(window));
            }
        }
        JobForm = nullptr;
        MaterialForm = nullptr;
        AccessForm = nullptr;
        CurrentRoleId = NobodyRoleId;
        SetProgramLocation(QString());
    }

    void referenceWindow_data() { addTabRows("reference", referenceTabs()); }
    void referenceWindow()
    {
        openWindow(QStringLiteral("reference"));
        runTabRow(referenceTabs());
    }

    void jobWindow_data() { addTabRows("job", jobTabs()); }
    void jobWindow()
    {
        openWindow(QStringLiteral("job"));
        runTabRow(jobTabs());
    }

    void objectTree_data() { addTabRows("tree", treeTabs(), true); }
    void objectTree()
    {
        openWindow(QStringLiteral("tree"));
        runTabRow(treeTabs());
    }

    void accessWindow_data() { addTabRows("access", accessTabs()); }
    void accessWindow()
    {
        openWindow(QStringLiteral("access"));
        runTabRow(accessTabs());
    }
};

QTEST_MAIN(TestRightsMatrix)
#include "tst_rights_matrix.moc"
