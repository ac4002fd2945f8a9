// The object tree control over a real ObjectTree table.
#include "support/TestDb.h"

#include "access/ZundADODataSet.h"
#include "framework/msDBTreeView.h"
#include "kit/data/Connection.h"
#include "kit/ui/Abort.h"
#include "kit/ui/DialogService.h"
#include "kit/ui/ScriptedDialogs.h"
#include "shared/Translation.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Drives TmsDBTreeView with simulated keys, clicks and drags over a temporary database, and checks
// that three things agree: the nodes in the tree, the rows in ObjectTree and the current row of
// the data set. A typical test builds an Env from a string of rows, opens the tree, sets handlers
// or a refused rights letter, acts, then compares dump() text with what SQL reads back. The order
// matters: the rows go in before the data set opens, and the tree is bound before it is opened.
// Dialogs are scripted, so warnings can be counted and read.
const char* kTreeSql = "select ID, ID as ID_Object, OwnerID, Type, State, Title, Path from ObjectTree;";

// "ID,OwnerID,Type,State,Title;..." as written in the test tables.
using Rows = QString;

// The tree as text: captions, "+"/"-" for an expanded/collapsed node with
// children, children in brackets.
QString dump(const TmsDBTreeView& tree, const TmsTreeNode* n)
{
    // The text goes depth first and includes the children of collapsed nodes, so a collapsed Flat
    // holding Kitchen gives "Flat-[Kitchen]". A node without children gets no sign, so its
    // expanded state can't be seen here.
    QString s = n->Text();
    if (n->HasChildren()) {
        s += tree.IsExpanded(n) ? "+[" : "-[";
        for (int i = 0; i < n->Count(); ++i)
            s += (i ? "," : "") + dump(tree, n->Item(i));
        s += "]";
    }
    return s;
}

// Top-level nodes are joined by commas with no brackets, so a row without an owner in the table
// shows up beside the root, as in "Objects+[Garage],Lost".
QString dump(const TmsDBTreeView& tree)
{
    QStringList top;
    for (int i = 0; i < tree.TopCount(); ++i)
        top << dump(tree, tree.TopItem(i));
    return top.join(',');
}

// Type 0 is a folder and 1 a record; State 1 is expanded; OwnerID 0 marks the root. These rows
// load as "Objects+[Flat-[Kitchen],Garage]": the root is open, and Flat is shut around Kitchen.
const Rows kFourRows = "1,0,0,1,Objects;2,1,0,0,Flat;3,2,1,0,Kitchen;4,1,1,0,Garage";

// Members are destroyed in reverse order, so the tree goes before the data set it is bound to, the
// data set before the connection, and the connection before the directory with the database. Keep
// this order when adding fields.
struct Env {
    QTemporaryDir dir;
    kit::Connection conn;
    TZundADODataSet ds;
    kit::ScriptedDialogs dialogs;
    TmsDBTreeView tree;
    QString refused; // the rights letter the check refuses

    explicit Env(const Rows& rows)
    {
        conn.setDatabaseName(makeTestDatabase(dir.path()));
        conn.open();
        // The data set is never handed a connection here, so the default one has to be in place
        // before ds.open() below.
        kit::Connection::setDefaultConnection(&conn);
        // Skipping empty parts lets an empty Rows stand for an empty table. A title can't contain
        // a comma or a semicolon, because both are separators here.
        for (const QString& r : rows.split(';', Qt::SkipEmptyParts)) {
            const QStringList c = r.split(',');
            conn.exec("insert into ObjectTree (ID, OwnerID, Type, State, Title) values (:i, :o, :t, :s, :n);",
                      {{"i", c[0].toInt()},
                       {"o", c[1].toInt()},
                       {"t", c[2].toInt()},
                       {"s", c[3].toInt()},
                       {"n", c[4]}});
        }
        ds.setObjectName("dsObjectTree");
        ds.setCommandText(kTreeSql);
        // The letter is compared when the check runs, so a test can open the tree first and set
        // refused afterwards. The tests use "E" for edit, "A" for add and "D" for delete. Other
        // letters leave allow as the caller set it.
        ds.OnCheckAccess = [this](QObject*, const QString& letter, bool& allow) {
            if (letter == refused)
                allow = false;
        };
        ds.open();
        tree.setObjectName("ComplectTree");
        tree.resize(300, 400);
        tree.SetDataSet(&ds);
    }
    // This body runs before the members are destroyed, so the default connection never points at a
    // dead conn when the next test builds its own Env.
    ~Env() { kit::Connection::setDefaultConnection(nullptr); }

    // Tests that click, drag or look at rectangles need a window that is laid out and exposed;
    // those that only call methods can use tree.Open() alone.
    void openShown()
    {
        tree.Open();
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
    }
    TmsTreeNode* node(int id) const { return tree.FindNode(id); }
    // Reads the table by SQL, past the data set, so a change counts only once it has been written.
    // The column name is spliced in because a name can't be a bound parameter. A row that is gone
    // gives a null value, which the delete test relies on.
    QVariant column(int id, const char* col)
    {
        return conn.scalar(QString("select %1 from ObjectTree where ID = :i;").arg(col), {{"i", id}});
    }
    int rowCount() { return conn.scalar("select count(*) from ObjectTree;").toInt(); }
    int currentId() const { return int(ds.fieldByName("ID")->asInteger()); }
    // The point is in viewport coordinates and is useful only for a node that is shown: inside a
    // collapsed folder the rectangle is empty, so expand the folder first.
    QPoint centre(int id) const { return tree.visualRect(tree.IndexOfNode(node(id))).center(); }

    // Enter, move and drop at pos in the viewport; true when the drop was accepted.
    bool dragTo(const QPoint& pos, const QMimeData* mime)
    {
        QDragEnterEvent enter(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &move);
        const bool over = move.isAccepted();
        // The drop is sent even when the move was refused, so the refusal tests also show that the
        // drop handler by itself changes nothing.
        QDropEvent drop(QPointF(pos), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &drop);
        return over && drop.isAccepted();
    }
    // Types text into the open caption editor and presses Enter; the item
    // view commits the text from a queued call.
    void typeCaption(const QString& text)
    {
        QLineEdit* editor = captionEditor();
        QVERIFY(editor);
        // With the old caption selected, the typed keys replace it rather than add to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Runs the queued commit now; otherwise the caller would read the Title before it was
        // written.
        QCoreApplication::sendPostedEvents();
    }
    QLineEdit* captionEditor() const
    {
        // An editor that has been closed may stay a child of the viewport until its deferred
        // deletion, so only a visible one counts as open. With none open the result is null.
        for (QLineEdit* e : tree.viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once for
// each row with an Env of its own, so no state passes from one case to the next.
class TestDbTreeView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void load_data();
    void load();
    void openSelectsTheFirstNodeAndGivesTheControlsBack();
    void openWithClosedDataSetWarns();
    void closeClearsWithoutDeleting();
    void freedDataSetUnbinds();
    void unboundListKeepsItsOrder();

    void selectingNodeMovesDataSetThenRaisesOnSelectNode();
    void selectionWithoutSyncLeavesDataSet();
    void selectionScrollsOnlyToShownNodes();

    void expandAndCollapseStoreState();
    void refusedEditLeavesRowAndDataSetUsable();

    void captionEditWritesTitleAndResorts();

    void insertKeys_data();
    void insertKeys();
    void vetoedAddChangesNothing();
    void refusedAddAddsNoNode();

    void deleteFolderDeletesItsRows();
    void rootCannotBeDeleted_data();
    void rootCannotBeDeleted();
    void vetoedDeleteChangesNothing();
    void refusedDeleteKeepsNodesWithRows();

    void dragOntoRecordMovesUnderItsFolder();
    void dragOntoFolder();
    void dragRefused_data();
    void dragRefused();
};

// --- load ---------------------------------------------------------------------------

void TestDbTreeView::load_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("tree");
    QTest::newRow("folder with a folder and a record") << kFourRows << "Objects+[Flat-[Kitchen],Garage]";
    // Row 2 names owner 99, which isn't in the table, so it goes to the top level. It follows
    // Objects there because it is a record and Objects is a folder.
    QTest::newRow("owner missing: top level beside the root")
        << Rows("1,0,0,1,Objects;2,99,1,0,Lost;3,1,1,0,Garage") << "Objects+[Garage],Lost";
    // Type is compared before the caption, so bar and Zoo precede apple and Banana. A
    // case-sensitive order would give Zoo before bar and Banana before apple.
    QTest::newRow("folders first, captions case-blind")
        << Rows("1,0,0,1,Root;2,1,1,0,apple;3,1,0,0,Zoo;4,1,1,0,Banana;5,1,0,0,bar")
        << "Root+[bar,Zoo,apple,Banana]";
    QTest::newRow("cyrillic captions case-blind")
        << Rows("1,0,0,1,Корень;2,1,1,0,яблоко;3,1,1,0,Арбуз;4,1,1,0,банан") << "Корень+[Арбуз,банан,яблоко]";
    // Leaf comes before its owner 7 both in the order of insertion and by ID, so the loader can't
    // count on the parent node being there already.
    QTest::newRow("child listed before its parent")
        << Rows("5,7,1,0,Leaf;7,1,0,1,Sub;1,0,0,1,Root") << "Root+[Sub+[Leaf]]";
    QTest::newRow("expanded folder inside a collapsed one")
        << Rows("1,0,0,0,Root;2,1,0,1,Sub;3,2,1,0,Leaf") << "Root-[Sub+[Leaf]]";
    // Rows 2 and 3 form a ring with no way up to a root. The ring is cut at A, which becomes a
    // top-level node with B under it, so the load ends and neither row is lost or doubled.
    QTest::newRow("rows owning each other are each shown once")
        << Rows("1,0,0,1,Root;2,3,0,0,A;3,2,0,0,B") << "A-[B],Root";
    QTest::newRow("row owning itself") << Rows("1,0,0,1,Root;2,2,1,0,Self") << "Root,Self";
    QTest::newRow("empty table") << Rows() << "";
}

void TestDbTreeView::load()
{
    QFETCH(Rows, rows);
    QFETCH(QString, tree);
    Env e(rows);
    e.tree.Open();
    QVERIFY(e.tree.Active());
    QCOMPARE(dump(e.tree), tree);
    // Equal counts catch a row that was dropped or shown twice, whatever the shape of the tree.
    QCOMPARE(e.tree.NodeCount(), e.rowCount());
    QVERIFY(!e.ds.controlsDisabled());
}

void TestDbTreeView::openSelectsTheFirstNodeAndGivesTheControlsBack()
{
    Env e(kFourRows);
    // Moves the data set off the first row, so that finding it on ID 1 later proves Open() moved
    // it.
    e.ds.last();
    // Stands in for a data-bound control: its scrolled signal shows whether such controls are told
    // of the new row.
    kit::DataSource src(&e.ds);
    int scrolls = 0;
    connect(&src, &kit::DataSource::scrolled, [&] { ++scrolls; });
    e.tree.Open();
    QCOMPARE(e.tree.Selected(), e.tree.FirstNode());
    QCOMPARE(e.currentId(), 1);
    QVERIFY(!e.ds.controlsDisabled());
    QVERIFY(scrolls > 0); // the controls heard of the move once enabled
    // icons: root, folder, record
    QCOMPARE(e.node(1)->ImageIndex(), 0);
    QCOMPARE(e.node(2)->ImageIndex(), 1);
    QCOMPARE(e.node(3)->ImageIndex(), 2);
    QCOMPARE(e.node(3)->Data.OwnerID, 2);
    QCOMPARE(e.node(3)->Parent(), e.node(2));
    // the load itself wrote nothing
    QCOMPARE(e.column(2, "State").toInt(), 0);
    QCOMPARE(e.tree.Nodes().size(), 4);
    QCOMPARE(e.tree.Nodes().first(), e.node(1));
}

void TestDbTreeView::openWithClosedDataSetWarns()
{
    Env e(kFourRows);
    e.ds.close();
    bool beforeOpen = false;
    e.tree.OnBeforeOpen = [&](QObject*) { beforeOpen = true; };
    e.tree.Open();
    QVERIFY(!e.tree.Active());
    // The closed data set is noticed before OnBeforeOpen is raised, so a handler never starts
    // preparing for an open that won't happen.
    QVERIFY(!beforeOpen);
    QCOMPARE(e.tree.NodeCount(), 0);
    QCOMPARE(e.dialogs.messageBoxes().size(), 1);
    QCOMPARE(e.dialogs.lastCall().text, TranslateKey("TNS_TREE_DATASET_CLOSED"));
    QCOMPARE(e.dialogs.lastCall().flags, kit::MB_OK | kit::MB_ICONWARNING);
}

void TestDbTreeView::closeClearsWithoutDeleting()
{
    Env e(kFourRows);
    int opened = 0, closed = 0;
    e.tree.OnBeforeOpen = [&](QObject* s) {
        QCOMPARE(s, &e.tree);
        ++opened;
    };
    e.tree.OnAfterClose = [&](QObject* s) {
        QCOMPARE(s, &e.tree);
        ++closed;
    };
    e.tree.Open();
    e.tree.Open(); // already active: nothing
    QCOMPARE(opened, 1);
    e.tree.Close();
    QCOMPARE(closed, 1);
    QVERIFY(!e.tree.Active());
    // Clearing the nodes on Close() must not be taken for the user deleting them: the nodes are
    // gone, yet all four rows are still in the table, and Reopen() builds the same tree from them.
    QCOMPARE(e.tree.NodeCount(), 0);
    QCOMPARE(e.rowCount(), 4);
    e.tree.Reopen();
    QCOMPARE(dump(e.tree), QString("Objects+[Flat-[Kitchen],Garage]"));
}

void TestDbTreeView::freedDataSetUnbinds()
{
    Env e(kFourRows);
    // This data set lives on the heap so that it can be deleted while its tree is still alive. Env
    // serves here for its filled database and default connection; its own tree stays unopened.
    auto* ds = new TZundADODataSet;
    ds->setCommandText(kTreeSql);
    ds->open();
    TmsDBTreeView tree;
    tree.SetDataSet(ds);
    tree.Open();
    QCOMPARE(tree.NodeCount(), 4);
    delete ds;
    // The tree drops its pointer when the data set dies. Adding and deleting then do nothing, so
    // the count stays at 4, and the nodes already loaded can still be found and selected.
    QVERIFY(!tree.DataSet());
    tree.SetSelected(tree.FindNode(4)); // nothing left to move
    tree.AddNode(1);
    tree.DeleteNode();
    QCOMPARE(tree.NodeCount(), 4);
}

void TestDbTreeView::unboundListKeepsItsOrder()
{
    kit::ScriptedDialogs dialogs;
    TmsDBTreeView tree;
    tree.SetReadOnly(true);
    int selected = 0;
    tree.OnSelectNode = [&](QObject*, TmsTreeNode*) { ++selected; };
    // Sorted captions would read Constructs, Makers, Materials; a tree with no data set keeps the
    // order in which the items were added.
    for (const char* t : {"Materials", "Constructs", "Makers"})
        tree.AddItem(nullptr, t);
    QCOMPARE(dump(tree), QString("Materials,Constructs,Makers"));
    tree.SetSelected(tree.TopItem(1));
    QCOMPARE(tree.Selected()->Text(), QString("Constructs"));
    QCOMPARE(selected, 0); // nothing bound, nothing to synchronise
    // The tree is read-only, so F2 opens no editor and Delete removes nothing, and neither key
    // brings up a message.
    QTest::keyClick(&tree, Qt::Key_F2);
    QVERIFY(!tree.IsEditingCaption());
    QTest::keyClick(&tree, Qt::Key_Delete);
    QCOMPARE(tree.NodeCount(), 3);
    QCOMPARE(dialogs.messageBoxes().size(), 0);
}

// --- selection ------------------------------------------------------------------------

void TestDbTreeView::selectingNodeMovesDataSetThenRaisesOnSelectNode()
{
    Env e(kFourRows);
    e.openShown();
    // The data set row is noted inside the handler. If the event came before the move, the pair
    // for Garage would hold the old row 1 instead of 4.
    QList<QPair<TmsTreeNode*, int>> seen; // node, data set row at the time
    e.tree.OnSelectNode = [&](QObject* s, TmsTreeNode* n) {
        QCOMPARE(s, &e.tree);
        seen << qMakePair(n, e.currentId());
    };
    // by the mouse
    QTest::mouseClick(e.tree.viewport(), Qt::LeftButton, {}, e.centre(4));
    QCOMPARE(e.tree.Selected(), e.node(4));
    QCOMPARE(e.currentId(), 4);
    QCOMPARE(e.tree.SelectedType(), 1);
    // by the keyboard: Garage -> Flat is one up
    QTest::keyClick(&e.tree, Qt::Key_Up);
    QCOMPARE(e.tree.Selected(), e.node(2));
    QCOMPARE(e.tree.SelectedType(), 0);
    // by the program
    e.tree.SetSelected(e.node(3));
    QCOMPARE(e.currentId(), 3);
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0], qMakePair(e.node(4), 4));
    QCOMPARE(seen[1], qMakePair(e.node(2), 2));
    QCOMPARE(seen[2], qMakePair(e.node(3), 3));
}

void TestDbTreeView::selectionWithoutSyncLeavesDataSet()
{
    Env e(kFourRows);
    e.tree.Open();
    int raised = 0;
    e.tree.OnSelectNode = [&](QObject*, TmsTreeNode*) { ++raised; };
    // With synchronising off, the selection changes in the tree alone: the data set stays on row 1
    // and OnSelectNode isn't raised.
    e.tree.SetSyncEnabled(false);
    e.tree.SetSelected(e.node(4));
    QCOMPARE(e.currentId(), 1);
    QCOMPARE(raised, 0);
}

// A node below or above the view is scrolled to; one inside a collapsed
// folder stays hidden (no rectangle, the folder shut, the view where it was)
// while the data set moves to it.
void TestDbTreeView::selectionScrollsOnlyToShownNodes()
{
    // Shed sits in the collapsed folder Sheds. The loop adds 60 records to the open folder Rooms,
    // enough to run past the bottom of the view.
    Rows rows = "1,0,0,1,Objects;2,1,0,1,Rooms;3,1,0,0,Sheds;70,3,1,0,Shed";
    for (int i = 0; i < 60; ++i)
        rows += QString(";%1,2,1,0,Room %2").arg(10 + i).arg(i, 2, 10, QChar('0'));
    Env e(rows);
    e.openShown();
    auto rect = [&](int id) { return e.tree.visualRect(e.tree.IndexOfNode(e.node(id))); };
    auto onScreen = [&](int id) { return e.tree.viewport()->rect().intersects(rect(id)); };
    QVERIFY(onScreen(10));
    QVERIFY(!onScreen(69));

    e.tree.SetSelected(e.node(69));
    QCOMPARE(e.currentId(), 69);
    QVERIFY(onScreen(69));
    // Kept for comparison: selecting the hidden Shed next must leave the view exactly here.
    const int scrolled = e.tree.verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    e.tree.SetSelected(e.node(70));
    QCOMPARE(e.currentId(), 70);
    QCOMPARE(e.tree.Selected(), e.node(70));
    QVERIFY(!e.tree.IsExpanded(e.node(3)));
    QVERIFY(rect(70).isEmpty());
    QCOMPARE(e.tree.verticalScrollBar()->value(), scrolled);

    e.tree.SetSelected(e.node(10));
    QCOMPARE(e.currentId(), 10);
    QVERIFY(onScreen(10));
    QVERIFY(!onScreen(69));
}

// --- expand and collapse -----------------------------------------------------------------

void TestDbTreeView::expandAndCollapseStoreState()
{
    Env e(kFourRows);
    e.openShown();
    // as the user's click on the branch sign
    e.tree.expand(e.tree.IndexOfNode(e.node(2)));
    QCOMPARE(e.column(2, "State").toInt(), 1);
    QCOMPARE(e.tree.Selected(), e.node(2)); // expanding selects the folder
    QCOMPARE(e.currentId(), 2);
    // Flat was selected and is now hidden inside the root; the selection and the data set both go
    // to the folder that was collapsed.
    e.tree.collapse(e.tree.IndexOfNode(e.node(1)));
    QCOMPARE(e.column(1, "State").toInt(), 0);
    QCOMPARE(e.tree.Selected(), e.node(1));
    QVERIFY(!e.ds.isEditing());
    QVERIFY(!e.ds.controlsDisabled());

    e.tree.Reopen();
    // Each folder keeps its own State, so Flat loads as expanded even though the root around it is
    // shut.
    QCOMPARE(dump(e.tree), QString("Objects-[Flat+[Kitchen],Garage]"));
    QCOMPARE(e.dialogs.messageBoxes().size(), 0);
}

void TestDbTreeView::refusedEditLeavesRowAndDataSetUsable()
{
    Env e(kFourRows);
    e.openShown();
    // Refusing the edit makes storing the State fail, so the tree and the table differ from here
    // on: Flat is open on screen while its row still says 0. The data set must not be left in edit
    // mode.
    e.refused = "E";
    e.tree.expand(e.tree.IndexOfNode(e.node(2)));
    QCOMPARE(e.column(2, "State").toInt(), 0);
    QVERIFY(e.tree.IsExpanded(e.node(2))); // the tree keeps what the user did
    QVERIFY(!e.ds.isEditing());
    QCOMPARE(e.dialogs.messageBoxes().size(), 0); // the refusal is silent
    // the data set still follows the tree
    e.tree.SetSelected(e.node(4));
    QCOMPARE(e.currentId(), 4);
}

// --- captions ---------------------------------------------------------------------------------

void TestDbTreeView::captionEditWritesTitleAndResorts()
{
    Env e("1,0,0,1,Objects;2,1,0,0,Flat;4,1,1,0,Garage;5,1,1,0,Hall");
    e.openShown();
    QStringList afterPost;
    // Collects the title at every post, so the comparison below also proves that the rename was
    // posted exactly once.
    e.ds.afterPost = [&](kit::DataSet& ds) { afterPost << ds.fieldByName("Title")->asString(); };
    e.tree.SetSelected(e.node(5));
    QTest::keyClick(&e.tree, Qt::Key_F2);
    QLineEdit* editor = e.captionEditor();
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 100);
    // The apostrophe checks that the text reaches the database whole. The new name also has to
    // move the node: Hall stood after Garage, Attic's stands before it, and the selection stays on
    // the same node.
    e.typeCaption("Attic's");
    QCOMPARE(e.column(5, "Title").toString(), QString("Attic's"));
    QCOMPARE(afterPost, QStringList {"Attic's"});
    QCOMPARE(dump(e.tree), QString("Objects+[Flat,Attic's,Garage]"));
    QCOMPARE(e.tree.Selected(), e.node(5));

    // a folder renamed past the records still comes first
    e.tree.SetSelected(e.node(2));
    QTest::keyClick(&e.tree, Qt::Key_F2);
    e.typeCaption("Zeta");
    QCOMPARE(e.column(2, "Title").toString(), QString("Zeta"));
    QCOMPARE(dump(e.tree), QString("Objects+[Zeta,Attic's,Garage]"));
}

// --- add --------------------------------------------------------------------------------------

void TestDbTreeView::insertKeys_data()
{
    // The owner column gives the rule: a new node goes into the selected folder, or beside the
    // selected record in that record's folder. Kitchen (3) and Flat (2) therefore both give owner
    // 2, and the root gives 1. Ctrl changes the type from record to folder.
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("owner");
    QTest::newRow("Insert on a record: record beside it") << 3 << int(Qt::NoModifier) << 1 << 2;
    QTest::newRow("Ctrl+Insert on a record: folder beside it") << 3 << int(Qt::ControlModifier) << 0 << 2;
    QTest::newRow("Insert on a folder: record inside") << 2 << int(Qt::NoModifier) << 1 << 2;
    QTest::newRow("Insert on the root") << 1 << int(Qt::NoModifier) << 1 << 1;
}

void TestDbTreeView::insertKeys()
{
    QFETCH(int, selected);
    QFETCH(int, modifiers);
    QFETCH(int, type);
    QFETCH(int, owner);
    Env e(kFourRows);
    e.openShown();
    QList<int> asked;
    e.tree.OnBeforeAddNode = [&](QObject*, int t, bool& confirm) {
        // confirm arrives as true, so a handler that doesn't touch it lets the add go on; setting
        // it to false is the veto.
        QVERIFY(confirm);
        asked << t;
    };
    e.tree.SetSelected(e.node(selected));
    QTest::keyClick(&e.tree, Qt::Key_Insert, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(asked, QList<int> {type});
    QCOMPARE(e.rowCount(), 5);
    // The table held IDs 1 to 4, so the highest ID belongs to the row just added.
    const int id = e.conn.scalar("select max(ID) from ObjectTree;").toInt();
    QCOMPARE(e.column(id, "OwnerID").toInt(), owner);
    QCOMPARE(e.column(id, "Type").toInt(), type);
    QCOMPARE(e.column(id, "State").toInt(), 0);
    // The row is stored with an empty Title before the user types anything; the name typed later
    // is a second write to the same row.
    QCOMPARE(e.column(id, "Title").toString(), QString(""));
    TmsTreeNode* added = e.node(id);
    QVERIFY(added);
    QCOMPARE(added->Parent(), e.node(owner));
    QCOMPARE(added->Data.NodeType, type);
    QCOMPARE(added->ImageIndex(), type == 0 ? 1 : 2);
    // the parent is open now, and stored so
    QVERIFY(e.tree.IsExpanded(e.node(owner)));
    QCOMPARE(e.column(owner, "State").toInt(), 1);
    QCOMPARE(e.tree.Selected(), added);
    QCOMPARE(e.currentId(), id);
    QVERIFY(!e.ds.controlsDisabled());

    // the caption editor is open: the name typed becomes the Title
    QVERIFY(e.tree.IsEditingCaption());
    e.typeCaption("Sink");
    QVERIFY(!e.tree.IsEditingCaption());
    QCOMPARE(e.column(id, "Title").toString(), QString("Sink"));
    QCOMPARE(added->Text(), QString("Sink"));
    QCOMPARE(e.dialogs.messageBoxes().size(), 0);
}

void TestDbTreeView::vetoedAddChangesNothing()
{
    Env e(kFourRows);
    e.tree.Open();
    e.tree.OnBeforeAddNode = [](QObject*, int, bool& confirm) { confirm = false; };
    e.tree.SetSelected(e.node(2));
    QTest::keyClick(&e.tree, Qt::Key_Insert, Qt::ControlModifier);
    e.tree.AddNode(1);
    QCOMPARE(e.rowCount(), 4);
    QCOMPARE(e.tree.NodeCount(), 4);
    // Adding opens the parent and stores that, so a State still at 0 shows the veto came before
    // the parent was touched.
    QCOMPARE(e.column(2, "State").toInt(), 0);
}

void TestDbTreeView::refusedAddAddsNoNode()
{
    Env e(kFourRows);
    e.tree.Open();
    e.refused = "A";
    e.tree.SetSelected(e.node(2));
    // By the key, the refusal ends inside the control, with no message and no exception reaching
    // the test.
    QTest::keyClick(&e.tree, Qt::Key_Insert);
    QCOMPARE(e.rowCount(), 4);
    QCOMPARE(e.tree.NodeCount(), 4);
    QVERIFY(!e.ds.isEditing());
    QCOMPARE(e.dialogs.messageBoxes().size(), 0);
    // and from the program the silent abort reaches the caller
    QVERIFY_THROWS_EXCEPTION(kit::Abort, e.tree.AddNode(1));
}

// --- delete -----------------------------------------------------------------------------------

void TestDbTreeView::deleteFolderDeletesItsRows()
{
    Env e(kFourRows);
    e.openShown();
    QList<int> asked;
    e.tree.OnBeforeDelNode = [&](QObject* s, int t, bool& confirm) {
        QCOMPARE(s, &e.tree);
        QVERIFY(confirm);
        asked << t;
    };
    e.tree.SetSelected(e.node(2));
    QTest::keyClick(&e.tree, Qt::Key_Delete);
    // One question is asked, with the type of the folder; the Kitchen row inside it goes without a
    // second one.
    QCOMPARE(asked, QList<int> {0});
    QCOMPARE(e.rowCount(), 2);
    QVERIFY(e.column(2, "ID").isNull());
    QVERIFY(e.column(3, "ID").isNull());
    QCOMPARE(dump(e.tree), QString("Objects+[Garage]"));
    QVERIFY(!e.tree.FindNode(3));
    QVERIFY(!e.tree.DeletingFromDB());
    QVERIFY(!e.ds.controlsDisabled());
    // The data set itself must have lost both rows as well, not just the table.
    QCOMPARE(e.ds.recordCount(), 2);
    // the data set stands on the node selected now
    QVERIFY(e.tree.Selected());
    QCOMPARE(e.currentId(), e.tree.Selected()->Data.ID);
}

void TestDbTreeView::rootCannotBeDeleted_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("id");
    // Two rules are covered: the root is protected wherever it sorts, and the first node is
    // protected even if it isn't the root. Attic names owner 77, which doesn't exist, and as a
    // folder sorts before Objects at the top level, so the last two cases tell the rules apart.
    QTest::newRow("the first node") << kFourRows << 1;
    // "Attic" lost its owner and sorts before the root; the root stays protected
    QTest::newRow("a root after an orphan") << Rows("1,0,0,1,Objects;2,1,1,0,Flat;9,77,0,0,Attic") << 1;
    QTest::newRow("an orphan first in the tree") << Rows("1,0,0,1,Objects;2,1,1,0,Flat;9,77,0,0,Attic") << 9;
}

void TestDbTreeView::rootCannotBeDeleted()
{
    QFETCH(Rows, rows);
    QFETCH(int, id);
    Env e(rows);
    e.tree.Open();
    bool asked = false;
    e.tree.OnBeforeDelNode = [&](QObject*, int, bool&) { asked = true; };
    e.tree.SetSelected(e.node(id));
    const int before = e.rowCount();
    e.tree.DeleteNode();
    // The refusal comes before OnBeforeDelNode, so the user isn't asked about a deletion that
    // can't happen.
    QVERIFY(!asked);
    QCOMPARE(e.rowCount(), before);
    QCOMPARE(e.tree.NodeCount(), before);
    QCOMPARE(e.dialogs.messageBoxes().size(), 1);
    QCOMPARE(e.dialogs.lastCall().text, TranslateKey("TNS_TREE_ROOT_DELETE"));
    QCOMPARE(e.dialogs.lastCall().caption, TranslateKey("TNS_WARNING"));
    QCOMPARE(e.dialogs.lastCall().flags, kit::MB_OK | kit::MB_ICONWARNING);
}

void TestDbTreeView::vetoedDeleteChangesNothing()
{
    Env e(kFourRows);
    e.tree.Open();
    e.tree.OnBeforeDelNode = [](QObject*, int, bool& confirm) { confirm = false; };
    e.tree.SetSelected(e.node(2));
    e.tree.DeleteNode();
    QCOMPARE(e.rowCount(), 4);
    QCOMPARE(dump(e.tree), QString("Objects+[Flat-[Kitchen],Garage]"));
    // an abort from the handler (a second question answered No) vetoes too
    e.tree.OnBeforeDelNode = [](QObject*, int, bool&) { throw kit::Abort(); };
    QVERIFY_THROWS_EXCEPTION(kit::Abort, e.tree.DeleteNode());
    QCOMPARE(e.rowCount(), 4);
    QCOMPARE(e.tree.NodeCount(), 4);
}

void TestDbTreeView::refusedDeleteKeepsNodesWithRows()
{
    Env e(kFourRows);
    e.tree.Open();
    // The rows are refused, so the nodes must stay too. The abort passes through the middle of the
    // deletion, and both the disabled controls and the deleting flag have to be restored on the
    // way out.
    e.refused = "D";
    e.tree.SetSelected(e.node(2));
    QTest::keyClick(&e.tree, Qt::Key_Delete);
    QCOMPARE(e.rowCount(), 4);
    QCOMPARE(dump(e.tree), QString("Objects+[Flat-[Kitchen],Garage]"));
    QVERIFY(!e.ds.controlsDisabled());
    QVERIFY(!e.tree.DeletingFromDB());
    QCOMPARE(e.dialogs.messageBoxes().size(), 0);
}

// --- drag and drop -----------------------------------------------------------------------------

void TestDbTreeView::dragOntoRecordMovesUnderItsFolder()
{
    Env e(kFourRows);
    e.openShown();
    e.tree.ExpandNode(e.node(2));
    e.tree.SetSelected(e.node(3)); // Kitchen
    // The data describes the selected node, so select before calling this. The drag events don't
    // own the data, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(e.tree.DragMimeData());
    QVERIFY(e.dragTo(e.centre(4), mime.get())); // onto Garage, a record
    // Garage is a record and can't hold children, so Kitchen takes Garage's owner, 1, and becomes
    // its sibling. Flat is left empty and so loses its sign in the dump.
    QCOMPARE(e.column(3, "OwnerID").toInt(), 1);
    QCOMPARE(dump(e.tree), QString("Objects+[Flat,Garage,Kitchen]"));
    QCOMPARE(e.tree.Selected(), e.node(3));
    QCOMPARE(e.node(3)->Data.OwnerID, 1);
    QCOMPARE(e.currentId(), 3);
    QVERIFY(!e.ds.controlsDisabled());
    // Builds the tree again from the table, which shows that the moved node matched what was
    // stored.
    e.tree.Reopen();
    QCOMPARE(dump(e.tree), QString("Objects+[Flat,Garage,Kitchen]"));
}

void TestDbTreeView::dragOntoFolder()
{
    Env e(kFourRows);
    e.openShown();
    e.tree.SetSelected(e.node(4)); // Garage
    std::unique_ptr<QMimeData> mime(e.tree.DragMimeData());
    QVERIFY(e.dragTo(e.centre(2), mime.get())); // onto Flat
    QCOMPARE(e.column(4, "OwnerID").toInt(), 2);
    QCOMPARE(e.node(4)->Parent(), e.node(2));
    QCOMPARE(e.node(2)->Count(), 2);
    // The dropped node is sorted in among the children, not added at the end.
    QCOMPARE(e.node(2)->Item(0), e.node(4)); // Garage before Kitchen
}

void TestDbTreeView::dragRefused_data()
{
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("onto"); // 0: empty space below the nodes
    QTest::addColumn<QString>("source");
    // Dropping the root on Kitchen, or Flat on its own child, would make a ring cut off from the
    // rest of the tree.
    QTest::newRow("onto a descendant") << 1 << 3 << "own";
    QTest::newRow("onto a child") << 2 << 3 << "own";
    QTest::newRow("onto itself") << 2 << 2 << "own";
    QTest::newRow("onto empty space") << 4 << 0 << "own";
    // This and the next two cases drag Garage onto Flat, the same move that succeeds in
    // dragOntoFolder(), so the refusal can come only from the source or the pin.
    QTest::newRow("from another tree") << 4 << 2 << "other";
    QTest::newRow("not a tree node") << 4 << 2 << "text";
    QTest::newRow("pinned node") << 4 << 2 << "pinned";
}

void TestDbTreeView::dragRefused()
{
    QFETCH(int, dragged);
    QFETCH(int, onto);
    QFETCH(QString, source);
    Env e(kFourRows);
    e.openShown();
    e.tree.ExpandNode(e.node(2));
    e.tree.SetSelected(e.node(dragged));
    if (source == "pinned")
        e.node(dragged)->Data.Spare1 = -1;
    std::unique_ptr<QMimeData> mime;
    TmsDBTreeView other;
    if (source == "other") {
        mime.reset(other.DragMimeData());
    } else if (source == "text") {
        mime.reset(new QMimeData);
        mime->setText("Flat");
    } else {
        mime.reset(e.tree.DragMimeData());
    }
    // Four nodes fill only the top of the 400-pixel tree, so a point 5 pixels above the bottom
    // edge has no node under it.
    const QPoint pos = onto ? e.centre(onto) : QPoint(10, e.tree.viewport()->height() - 5);
    const QString before = dump(e.tree);
    QVERIFY(!e.dragTo(pos, mime.get()));
    QCOMPARE(dump(e.tree), before);
    QCOMPARE(e.column(3, "OwnerID").toInt(), 2);
    QCOMPARE(e.column(2, "OwnerID").toInt(), 1);
    QCOMPARE(e.column(4, "OwnerID").toInt(), 1);
}

// Makes the application object and runs the slots. The generated file is included after it because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestDbTreeView)
#include "tst_dbtreeview.moc"
