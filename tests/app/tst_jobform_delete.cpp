// Deleting an object from the job window's tree: the questions, the
// refusals, the object's rows going with it in one transaction, and what
// the window shows afterwards.

#include "tst_jobform_fixture.h"

#include "shared/Functions.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>

#include <functional>

// Deletes objects through the DelNode action or the Delete key and compares what is stored before
// and after. The answers to the message boxes are queued in the fixture's dialogs before the
// deletion starts, because the questions are asked while it runs; the texts shown are checked
// afterwards. Counts takes a snapshot of the rows of one object, so a refused or failed deletion
// must leave an equal snapshot and a successful one an empty one. treeAndRowTogether then checks
// that the tree and the object data set agree on the current object.
class TestJobFormDelete : public QObject {
    Q_OBJECT

private:
    JobFormFixture f;

    // The rows that belong to object 3 of the demo firm, made to be two works
    // (one with work done by people), three consumption rows, a defect and
    // two incomes.
    void prepareObject3()
    {
        f.conn->exec("delete from WorkPerson where IWork = 1;");
        f.conn->exec("insert into RasMat (IObject, ISupply, Amount, UnitPrice, Summa, ICurrency) values (3, "
                     "2, 1, 8, 8, 2);");
    }

    // The defaults are the state expected of a deleted object: zero everywhere. Supplies and pays
    // belong to the firm and have to be copied from the earlier snapshot before comparing.
    struct Counts {
        int objects = 0, works = 0, workDone = 0, consumption = 0, defects = 0, incomes = 0, supplies = 0,
            pays = 0;
        // Compares member by member, so a new count must be added here too, or the tests would not
        // notice it changing.
        bool operator==(const Counts& o) const
        {
            return objects == o.objects && works == o.works && workDone == o.workDone &&
                consumption == o.consumption && defects == o.defects && incomes == o.incomes &&
                supplies == o.supplies && pays == o.pays;
        }
    };

    // What is stored of an object, and the supplies and pays of the firm.
    Counts counts(int object)
    {
        const QVariantMap id {{"id", object}};
        Counts c;
        c.objects = f.count("select count(*) from ObjectTree where ID = :id", id);
        c.works = f.count("select count(*) from Works where IObject = :id", id);
        // These rows are tied to a work and not directly to an object, so they are found through
        // the object's works.
        c.workDone = f.count(
            "select count(*) from WorkPerson where IWork in (select ID_Work from Works where IObject = :id)",
            id);
        c.consumption = f.count("select count(*) from RasMat where IObject = :id", id);
        c.defects = f.count("select count(*) from Defects where IObject = :id", id);
        c.incomes = f.count("select count(*) from Incom where IObject = :id", id);
        c.supplies = f.count("select count(*) from Supply");
        c.pays = f.count("select count(*) from Pays");
        return c;
    }

    // The event is sent and not posted: sendEvent returns only when the key has been handled,
    // boxes included, so the answers have to be queued before this call. It also leaves the event
    // with the caller, which is why a local one will do.
    void pressDelete(QWidget* target)
    {
        target->setFocus(Qt::OtherFocusReason);
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        JobFormFixture::idle();
    }

    // The tree stands on a node and the object data set on its row.
    void treeAndRowTogether()
    {
        TJobForm* w = f.form;
        // Reads the selection from both sides, the tree's node and the window's object, since a
        // deletion has to move both. A failed check returns only from here, not from the calling
        // test.
        TmsTreeNode* node = the<TmsDBTreeView>(w, "ComplectTree")->Selected();
        QVERIFY(node);
        QCOMPARE(w->SelectedObjectId(), node->Data.ID);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init()
    {
        // The fixture's init comes first, since the inserts need its connection. The rows are
        // added before a test opens the window, so the tree and the tabs load them from the start.
        f.init();
        // An empty leaf, and one with incomes only.
        f.conn->exec("insert into ObjectTree (ID, OwnerID, Type, State, Title, Path) values "
                     "(12, 8, 1, 0, 'Склад', 'Склад'), (13, 8, 1, 0, 'Гараж', 'Гараж');");
        // With incomes and nothing else, object 13 shows that incomes alone do not bring up the
        // second question.
        f.conn->exec("insert into Incom (IObject, Name_Incom, Value_Incom, ICurrency) values "
                     "(13, 'Аванс', 100, 2), (13, 'Доплата', 50, 2);");
        prepareObject3();
    }
    void cleanup() { f.cleanup(); }

    void deletingAnObject_data()
    {
        QTest::addColumn<int>("id");
        // Chooses between the Delete key in the tree and the DelNode action; both must lead to the
        // same questions.
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes"); // the keys of the boxes shown, in order
        QTest::addColumn<bool>("deleted");
        const QString kit = "TNS_MESSAGE_DELETE_KIT";
        const QString more = "TNS_MESSAGE_CONTINUE";
        // A No to the first question ends it: one box, and no second question.
        QTest::newRow("No") << 12 << false << QList<int> {kit::IDNO} << QStringList {kit} << false;
        // The second box is a refusal and not a question, so two boxes are shown while only one
        // answer is queued.
        QTest::newRow("with a sub-object") << 5 << false << QList<int> {kit::IDYES}
                                           << QStringList {kit, "TNS_MESSAGE_DELETE_KIT_DOWN"} << false;
        QTest::newRow("with rows, No to the rows")
            << 3 << false << QList<int> {kit::IDYES, kit::IDNO} << QStringList {kit, more} << false;
        QTest::newRow("with rows") << 3 << false << QList<int> {kit::IDYES, kit::IDYES}
                                   << QStringList {kit, more} << true;
        QTest::newRow("with rows, Delete key")
            << 3 << true << QList<int> {kit::IDYES, kit::IDYES} << QStringList {kit, more} << true;
        // Two incomes go with the object, yet only the first question is expected.
        QTest::newRow("incomes only") << 13 << false << QList<int> {kit::IDYES} << QStringList {kit} << true;
        QTest::newRow("empty leaf") << 12 << false << QList<int> {kit::IDYES} << QStringList {kit} << true;
        QTest::newRow("empty leaf, Delete key")
            << 12 << true << QList<int> {kit::IDYES} << QStringList {kit} << true;
    }

    void deletingAnObject()
    {
        QFETCH(int, id);
        QFETCH(bool, byKey);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, deleted);
        // Taken before the window opens, so both snapshots show what is stored and nothing the
        // window has done.
        const Counts before = counts(id);
        // Has to be asked for now, because the text describes rows that will be gone after the
        // deletion. It forms the beginning of the second question.
        const QString dependents = ObjectDependentsText(id);
        TJobForm* w = f.open();
        f.select(id);
        // Queued in the order of the questions and before the deletion starts, as it runs to its
        // end inside the call below.
        for (int a : answers)
            f.dialogs->answerMessageBox(a);
        if (byKey)
            pressDelete(the<TmsDBTreeView>(w, "ComplectTree"));
        else
            the<QAction>(w, "DelNode")->trigger();
        JobFormFixture::idle();
        // A leftover answer means that a question was not asked. The comparison of the texts below
        // catches the opposite case, a box too many.
        QCOMPARE(f.dialogs->pendingAnswers(), 0);
        QStringList expected;
        // The second question is the dependents text followed by the translated key; the other
        // boxes show just the translation of their key.
        for (const QString& k : boxes)
            expected << (k == QLatin1String("TNS_MESSAGE_CONTINUE") ? dependents + TranslateKey(k)
                                                                    : TranslateKey(k));
        QCOMPARE(f.boxTexts(), expected);

        Counts after = counts(id);
        // The node must be missing exactly when the deletion was to succeed, so the one line
        // serves both outcomes.
        QCOMPARE(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(id) == nullptr, deleted);
        if (!deleted) {
            QVERIFY(after == before);
            QCOMPARE(w->SelectedObjectId(), id);
            return;
        }
        // Everything of the object is expected at zero, while the firm's supplies and pays keep
        // their numbers: a consumption row goes, but the supply it names in ISupply stays.
        Counts none;
        none.supplies = before.supplies;
        none.pays = before.pays;
        QVERIFY(after == none);
        // Another object is selected, its row current.
        treeAndRowTogether();
        QVERIFY(w->SelectedObjectId() != id);
    }

    void aFailingStatementDeletesNothing_data()
    {
        // The test drops the trigger later by the third word of this text: "create trigger
        // KeepIncomes before ..." gives KeepIncomes. A new row must keep that word order.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        // The two triggers refuse at different tables. Whatever rows were deleted before the
        // refusal must be back afterwards, which shows that the whole deletion is one transaction.
        QTest::newRow("the incomes") << "create trigger KeepIncomes before delete on Incom begin select "
                                        "raise(abort, 'incomes kept'); end;"
                                     << "incomes kept";
        QTest::newRow("the object's own row") << "create trigger KeepObjects before delete on ObjectTree "
                                                 "begin select raise(abort, 'objects kept'); end;"
                                              << "objects kept";
    }

    void aFailingStatementDeletesNothing()
    {
        SKIP_ON_SERVER("the refusing trigger is written in the file engine's words");
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        // Created before the snapshot and the window, so it is in force for the first attempt.
        f.conn->exec(trigger);
        const Counts before = counts(3);
        TJobForm* w = f.open();
        f.select(3);
        f.dialogs->answerMessageBox(kit::IDYES).answerMessageBox(kit::IDYES);
        the<QAction>(w, "DelNode")->trigger();
        JobFormFixture::idle();
        // Two questions and then the error, three boxes in all.
        QCOMPARE(f.boxTexts().size(), 3);
        // The database's own reason has to reach the user, so the trigger's words are looked for
        // in the last box.
        QVERIFY2(f.boxTexts().last().contains(message), qPrintable(f.boxTexts().last()));
        QVERIFY(counts(3) == before);
        QVERIFY(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(3));
        // The object is still there, so the selection must not have moved away from it.
        QCOMPARE(the<TmsDBTreeView>(w, "ComplectTree")->Selected(),
                 the<TmsDBTreeView>(w, "ComplectTree")->FindNode(3));
        treeAndRowTogether();
        // Put right, the same deletion goes through.
        f.conn->exec("drop trigger " + trigger.section(' ', 2, 2) + ";");
        // The first two answers are used up, so the second attempt needs its own.
        f.dialogs->answerMessageBox(kit::IDYES).answerMessageBox(kit::IDYES);
        the<QAction>(w, "DelNode")->trigger();
        JobFormFixture::idle();
        // Counts are never negative, so a sum of 0 means that each of them is 0.
        QCOMPARE(counts(3).objects + counts(3).works + counts(3).incomes, 0);
        QVERIFY(!the<TmsDBTreeView>(w, "ComplectTree")->FindNode(3));
    }

    void theObjectAskedAboutIsTheOneDeleted()
    {
        // While the first question is open the selection moves to object 4.
        TJobForm* w = f.open();
        f.select(3);
        // Stands in for the scripted dialogs and runs a piece of code while the first box is open,
        // then answers from the queue as usual.
        class Moving : public kit::ScriptedDialogs {
        public:
            std::function<void()> whileAsked;
            int messageBox(const QString& text, const QString& caption, int flags) override
            {
                // The function is taken out of the member before it is called, so it runs once:
                // the second question finds it empty, and so would a box opened by the function
                // itself.
                if (whileAsked)
                    std::exchange(whileAsked, nullptr)();
                return kit::ScriptedDialogs::messageBox(text, caption, flags);
            }
        };
        // The old dialogs are destroyed before the new ones are made, so the two never exist
        // together.
        f.dialogs.reset();
        auto moving = std::make_unique<Moving>();
        // Set through the Moving pointer, because the fixture's pointer gives access to the base
        // class only. After the move below, moving is empty and must not be used.
        moving->whileAsked = [w] {
            the<TmsDBTreeView>(w, "ComplectTree")
                ->SetSelected(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(4));
        };
        moving->answerMessageBox(kit::IDYES).answerMessageBox(kit::IDYES);
        f.dialogs = std::move(moving);
        // Object 4 is the one selected when the deletion goes on, so this snapshot would reveal
        // rows taken from the wrong object.
        const Counts four = counts(4);
        the<QAction>(w, "DelNode")->trigger();
        JobFormFixture::idle();
        QCOMPARE(counts(3).objects + counts(3).works + counts(3).consumption + counts(3).incomes, 0);
        QVERIFY(!the<TmsDBTreeView>(w, "ComplectTree")->FindNode(3));
        QVERIFY(counts(4) == four);
        QVERIFY(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(4));
        treeAndRowTogether();
    }

    void refusals_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("box");
        // For the root no question is asked at all, hence no answers. Without the right the first
        // question still comes, and the refusal follows the Yes.
        QTest::newRow("the root") << 1 << QList<int> {} << "TNS_TREE_ROOT_DELETE";
        QTest::newRow("without the delete right") << 12 << QList<int> {kit::IDYES} << "TNS_NO_ACCESS";
    }

    void refusals()
    {
        QFETCH(int, id);
        QFETCH(QList<int>, answers);
        QFETCH(QString, box);
        // The role is set before the window opens. It applies to the root row too, where the
        // message about the root must come and not the one about access.
        f.useRole({{0, "R"}, {1, "REA"}});
        const Counts before = counts(id);
        TJobForm* w = f.open();
        f.select(id);
        for (int a : answers)
            f.dialogs->answerMessageBox(a);
        the<QAction>(w, "DelNode")->trigger();
        JobFormFixture::idle();
        // One box for each answered question plus the refusal: 0 + 1 for the root, 1 + 1 without
        // the right.
        QCOMPARE(f.boxTexts().size(), int(answers.size()) + 1);
        QCOMPARE(f.boxTexts().last(), TranslateKey(box));
        QVERIFY(counts(id) == before);
        QVERIFY(the<TmsDBTreeView>(w, "ComplectTree")->FindNode(id));
    }

    void theWindowNoLongerShowsTheRows_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("view");
        // An empty name means that no box is ticked and the view shows only the selected object's
        // rows.
        QTest::addColumn<QString>("showAll");
        // The column that tells whose row it is. The summary is matched by the object's title, the
        // other views by its number.
        QTest::addColumn<QString>("objectField");
        QTest::newRow("summary") << "TabSheet1"
                                 << "dsPivotSum"
                                 << ""
                                 << "Title";
        QTest::newRow("works") << "TabSheetWork"
                               << "dsWorkView"
                               << ""
                               << "ID_Object";
        QTest::newRow("every object's works") << "TabSheetWork"
                                              << "dsWorkView"
                                              << "cbShowAllWork"
                                              << "ID_Object";
        QTest::newRow("every object's incomes") << "TabSheetIncom"
                                                << "dsIncomView"
                                                << "cbShowAllIncom"
                                                << "IObject";
        QTest::newRow("every object's defects") << "TabSheetProblems"
                                                << "dsDefectView"
                                                << "cbShowAllDefect"
                                                << "ID_Object";
    }

    void theWindowNoLongerShowsTheRows()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, view);
        QFETCH(QString, showAll);
        QFETCH(QString, objectField);
        TJobForm* w = f.open();
        f.show(w->findChild<kit::TabSheet*>(sheet));
        f.select(3);
        if (!showAll.isEmpty()) {
            // Clicked after the object is selected, so the view widens from that object's rows to
            // all of them.
            w->findChild<QCheckBox*>(showAll)->click();
            JobFormFixture::idle();
        }
        auto* ds = w->findChild<kit::DataSet*>(view);
        QVERIFY(ds && ds->isActive());
        const QVariant object =
            objectField == QLatin1String("Title") ? QVariant("ул. Садовая, 12/Кв. 5") : QVariant(3);
        // Values are compared as text, so one comparison serves titles and numbers; each match
        // adds 1. The field is looked up on every call, so no field pointer is kept across the
        // deletion.
        auto rowsOfObject = [&] {
            int n = 0;
            kit::Field* field = ds->fieldByName(objectField);
            for (int r = 0; r < ds->recordCount(); ++r)
                n += ds->valueAt(r, field->index()).toString() == object.toString();
            return n;
        };
        // Without rows to begin with, the zero at the end would prove nothing.
        QVERIFY(rowsOfObject() > 0);
        f.dialogs->answerMessageBox(kit::IDYES).answerMessageBox(kit::IDYES);
        the<QAction>(w, "DelNode")->trigger();
        JobFormFixture::idle();
        QVERIFY(!the<TmsDBTreeView>(w, "ComplectTree")->FindNode(3));
        // The view must still be open; a closed one could not count as showing the right rows.
        QVERIFY(ds->isActive());
        QCOMPARE(rowsOfObject(), 0);
        treeAndRowTogether();
    }
};

QTEST_MAIN(TestJobFormDelete)
#include "tst_jobform_delete.moc"
