// The job window's material tabs: supply (with the material typed into it
// and the reference window behind its buttons), consumption, profit and
// balance, checked on the stored rows of the demo database.

#include "tst_jobform_fixture.h"

#include "framework/FrameHost.h"
#include "framework/ZundDBGrid.h"
#include "reference/MaterialFrm.h"
#include "support/FindControl.h"

#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {

// The frame's reference command, as the main window runs it: one reference
// window, made on the first call.
class ReferenceFrame : public TFrameHost {
public:
    // There is no MDI area in this frame, so both window getters give null and the reference
    // window is shown below as a window of its own.
    QMdiSubWindow* AddChildWindow(QWidget*) override { return nullptr; }
    QMdiArea* WorkingArea() const override { return nullptr; }
    bool TriggerCommand(const QString& name) override
    {
        // The name is logged before it is checked, so a refused command also turns up in the list
        // the test compares.
        commands << name;
        if (name != QLatin1String("OpenMaterial"))
            return false;
        // The pointer goes back to null when the window is deleted, so a later call would make a
        // new window and not raise a dead one.
        if (!form) {
            form = new TMaterialForm;
            // The global pointer gets the same window. The frame has no destructor to delete it;
            // cleanup() does that through MaterialForm.
            MaterialForm = form.data();
            form->show();
        }
        form->raise();
        return true;
    }
    QStringList commands;
    QPointer<TMaterialForm> form;
};

} // namespace

// Each test opens the job window on one material tab, works its editors, grids and actions, and
// then compares the stored rows and the widgets with what it expects. The steps depend on order: a
// record is located, the event loop is given time, text is typed, and the focus is moved away so
// that the editor saves. Row ids, amounts and names written in the tests are those of the demo
// data, so a change to that data changes the expected values here.
class TestJobFormSupply : public QObject {
    Q_OBJECT

private:
    // One fixture serves the whole class; init() and cleanup() renew it around every test, so no
    // test may count on rows left by another.
    JobFormFixture f;

    // Leaves the record where the window puts it. A test that needs a certain supply locates it by
    // ID_Supply afterwards.
    TJobForm* onSupply()
    {
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, "TabSheetSupply"));
        return w;
    }

    // The object is selected after the tab is shown, so the consumption tab is already in front
    // when the selection changes.
    TJobForm* onConsumption(int object)
    {
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, "TabSheetRasMat"));
        f.select(object);
        return w;
    }

    // Types into an editor as the user does (a combo box: into its line).
    static void typeInto(QWidget* editor, const QString& text)
    {
        // The focus comes first and its events are processed, so whatever the editor does on entry
        // is over before the text is replaced.
        editor->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QLineEdit* line = qobject_cast<QLineEdit*>(editor);
        // A combo box is not a QLineEdit, so the cast above gives null for it and the line inside
        // it is taken.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            line = combo->lineEdit();
        // A failed check here returns from this helper; the calling test goes on and may report
        // further failures that follow from this one.
        QVERIFY(line);
        // With everything selected, the typed text replaces the old value and is not added to it.
        line->selectAll();
        // An input method event with an empty commit string would leave the selection as it is, so
        // clearing is done with a key press on the selected text.
        if (text.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_Backspace);
            return;
        }
        // As typed (a keyboard's events do not carry Cyrillic in tests).
        QInputMethodEvent im;
        im.setCommitString(text);
        // The event is delivered before this call returns, so the text is in the line at once. The
        // tests then move the focus away to have it stored.
        QApplication::sendEvent(line, &im);
    }

    // Moving the focus is what makes an editor hand over its text. The wait afterwards lets the
    // save and the refresh finish, so the caller can read the database on the next line.
    void leaveFor(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        JobFormFixture::idle();
    }

    // The column is put into the statement as text, because a bound parameter cannot stand for a
    // column name; the id is bound. A null column comes back as a null value, which toInt() turns
    // into 0, so tests that care about null ask isNull().
    QVariant supplyValue(int id, const char* column)
    {
        return f.scalar(
            QStringLiteral("select %1 from Supply where ID_Supply = :id").arg(QLatin1String(column)),
            {{"id", id}});
    }

    // The record panel shows the supply the grid stands on.
    void panelFollowsGrid(const char* step)
    {
        // The window is taken from the fixture, so the check needs no argument but the step name,
        // which is printed when a condition fails.
        TJobForm* w = f.form;
        // The two data sets are tied by a master link. If it were replaced by something else, the
        // keys could agree now and part on the next move.
        QVERIFY2(the<kit::DataSet>(w, "dsSupply")->masterSource() == the<kit::DataSource>(w, "srcSupplyView"),
                 step);
        // Two empty data sets could have equal keys as well, so a real record is required before
        // the comparison.
        QVERIFY2(JobFormFixture::key(the<kit::DataSet>(w, "dsSupply"), "ID_Supply") > 0, step);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsSupply"), "ID_Supply"),
                 JobFormFixture::key(the<kit::DataSet>(w, "dsSupplyView"), "ID_Supply"));
    }

private Q_SLOTS:
    // A failed set-up fails here, and Qt Test then runs none of the test functions.
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup()
    {
        // The frame host goes first. A test that fails half way returns before its own reset, and
        // the host would then still point to a frame that lived on that test's stack.
        SetFrameHost(nullptr);
        // The reference window goes before the fixture is taken down. In tests that opened none
        // the pointer is null, and deleting null does nothing.
        delete MaterialForm.data();
        f.cleanup();
    }

    // --- supply ----------------------------------------------------------------------------------------

    void theSupplyGridAndPanel()
    {
        TJobForm* w = onSupply();
        QStringList fields;
        for (kit::GridColumn* c : the<TZundDBGrid>(w, "GridSupply")->columns())
            fields << c->fieldName();
        // The order counts as well as the names: this is the order of the columns in the grid.
        QCOMPARE(fields,
                 (QStringList {"Name_Material", "Mark_Material", "Vendor", "Name_State", "AskDate", "SetDate",
                               "BuyDate", "Amount", "Unit", "UnitPrice", "Summa", "Name_Currency", "Comments",
                               "Active", "Commited"}));
        QCOMPARE(the<TZundDBGrid>(w, "GridSupply")->columnByField("Vendor")->title(),
                 TranslateKey("TNS_RASMAT_VENDOR"));
        QVERIFY(the<TZundDBGrid>(w, "GridSupply")->filterRowVisible());
        QVERIFY(the<TZundDBGrid>(w, "GridSupply")->multiSelect());
        // The supply list is not tied to the object selected in the job; it must hold as many
        // records as the whole table.
        QCOMPARE(the<kit::DataSet>(w, "dsSupplyView")->recordCount(), f.count("select count(*) from Supply"));
        // The button has no code of its own to test: it runs the duplicate action, so both are
        // enabled and disabled together.
        QCOMPARE(the<QToolButton>(w, "btnSame")->defaultAction(), the<QAction>(w, "SupplyDup"));
        QCOMPARE(the<QLabel>(w, "labSupplyMat")->text(), TranslateKey("TNS_MATERIAL_NAME"));
        QCOMPARE(the<QLabel>(w, "labSupplySumma")->text(), TranslateKey("TNS_WORK_SUMMA"));
        QCOMPARE(the<kit::DbCheckBox>(w, "editActiveSupply")->text(), TranslateKey("TNS_ACTIVE"));
        QCOMPARE(the<QToolButton>(w, "btnCountSumSupply")->text(), TranslateKey("TNS_COUNT"));
        // The material editor: the list's text, a drop-down grid, typed text, a button.
        QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyMat")->listSource(),
                 the<kit::DataSource>(w, "srcMaterial"));
        QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyMat")->listField(), QStringLiteral("Mat"));
        QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyMat")->dropDownFields(),
                 (QStringList {"Name_Material", "Mark_Material"}));
        QVERIFY(the<kit::DbLookupCombo>(w, "editSupplyMat")->acceptsTypedText());
        QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyMat")->editButtonCount(), 1);
        QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyState")->editButtonCount(), 1);
        // Supply 1 is a stored row with both a material and a state. Its material text shows how
        // the list joins name and mark: the name, a space and a comma, then the mark.
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", 1));
        JobFormFixture::idle();
        QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyMat")->text(),
                 QStringLiteral("Плитка настенная ,Белая 20x30"));
        QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyState")->text(), QStringLiteral("Оплачено"));
        // The long editors keep equal margins when the window narrows.
        w->resize(1000, 700);
        JobFormFixture::idle();
        // The left margin is x, so x + width + x equals the width of the viewport just when the
        // right margin is the same. In a viewport 400 wide, an editor at x = 8 would have to be
        // 384 wide.
        for (QWidget* e : {static_cast<QWidget*>(the<kit::DbLookupCombo>(w, "editSupplyMat")),
                           static_cast<QWidget*>(the<kit::DbMemo>(w, "editSupplyComments"))})
            QCOMPARE(e->x() + e->width() + e->x(),
                     the<QScrollArea>(w, "ScrollBoxSupplyForm")->viewport()->width());
    }

    void aNewSupplyIsStoredAtOnce()
    {
        // Set before the window opens. The new supply must carry this currency, although nobody
        // chooses one in the test.
        DefaultCurrencyId = 3;
        TJobForm* w = onSupply();
        const int n = f.count("select count(*) from Supply");
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        // The row is in the table straight after the command, with nothing typed yet. The tests
        // for clearing and closing below build on this.
        QCOMPARE(f.count("select count(*) from Supply"), n + 1);
        // The new supply (no other user adds any here).
        const int id = f.count("select max(ID_Supply) from Supply");
        QCOMPARE(supplyValue(id, "ICurrency").toInt(), 3);
        // No material is a null, not a 0, so the value is tested before any conversion to a
        // number.
        QVERIFY(supplyValue(id, "IMaterial").isNull());
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsSupplyView"), "ID_Supply"), id);
        panelFollowsGrid("insert");
        // The focus waits in the material editor, so the user can go on typing without a click.
        QCOMPARE(QApplication::focusWidget(), the<kit::DbLookupCombo>(w, "editSupplyMat"));
    }

    void typingTheMaterial_data()
    {
        QTest::addColumn<QString>("typed");
        // The expected material id serves as a flag too: any id above 0 means that no material may
        // be added.
        QTest::addColumn<int>("existing"); // 0: a new material
        QTest::newRow("an existing one as the list shows it")
            << QStringLiteral("Плитка настенная ,Белая 20x30") << 1;
        // Typed in lower case and without a mark, the text must still find material 7 and not add
        // a second one.
        QTest::newRow("an existing one in other letters") << QStringLiteral("краска фасадная") << 7;
        QTest::newRow("a new name") << QStringLiteral("Гипсокартон") << 0;
        // An apostrophe ends an SQL string, and the percent sign and underscore are wildcards in
        // LIKE. The name must be neither cut nor matched to another material, and must be stored
        // letter for letter.
        QTest::newRow("quotes, apostrophes, percent")
            << QStringLiteral("Клей \"Момент\" O'Brien 100% _x_") << 0;
    }

    void typingTheMaterial()
    {
        QFETCH(QString, typed);
        QFETCH(int, existing);
        TJobForm* w = onSupply();
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", 4));
        JobFormFixture::idle();
        // Counted before typing: an existing material leaves this number as it is, a new one
        // raises it by one.
        const int materials = f.count("select count(*) from Materials");
        typeInto(the<kit::DbLookupCombo>(w, "editSupplyMat"), typed);
        leaveFor(the<TZundDBGrid>(w, "GridSupply"));
        QCOMPARE(f.boxTexts(), QStringList());
        // A supply without a material would give 0 here, which matches neither an existing id nor
        // a row in the lookup below.
        const int stored = supplyValue(4, "IMaterial").toInt();
        if (existing) {
            QCOMPARE(stored, existing);
            QCOMPARE(f.count("select count(*) from Materials"), materials);
        } else {
            QCOMPARE(f.count("select count(*) from Materials"), materials + 1);
            QCOMPARE(f.scalar("select Name_Material from Materials where ID_Material = :m", {{"m", stored}})
                         .toString(),
                     typed);
            // The whole typed text becomes the name. Nothing is split off as a mark, which stays
            // null and not an empty string.
            QVERIFY(f.scalar("select Mark_Material from Materials where ID_Material = :m", {{"m", stored}})
                        .isNull());
            // The list holds it: the editor shows its name.
            QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyMat")->text(), typed);
            QVERIFY(the<TZundADODataSet>(w, "dsMaterial")->locate("ID_Material", stored));
        }
        // Leaving the editor has saved the supply as well; no edit is left open that a later move
        // would have to finish.
        QVERIFY(!the<kit::DataSet>(w, "dsSupply")->isEditing());
        panelFollowsGrid("material");
    }

    void aNewMaterialNeedsTheAddRight()
    {
        // The role is in force before the window opens, so the window works under it from the
        // start.
        f.useRole({{0, "READ"}, {3, "RE"}});
        TJobForm* w = onSupply();
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", 4));
        JobFormFixture::idle();
        const int materials = f.count("select count(*) from Materials");
        typeInto(the<kit::DbLookupCombo>(w, "editSupplyMat"), QStringLiteral("Гипсокартон"));
        leaveFor(the<TZundDBGrid>(w, "GridSupply"));
        // Exactly one message is expected, the one about access. A second box, for example from
        // the failed save, would make the lists differ.
        QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_NO_ACCESS")});
        QCOMPARE(f.count("select count(*) from Materials"), materials);
    }

    void anOverLongMaterialNameIsRefused()
    {
        TJobForm* w = onSupply();
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", 4));
        JobFormFixture::idle();
        const int materials = f.count("select count(*) from Materials");
        // The column holds 50 characters, so 51 is the shortest text that must be refused. A
        // Cyrillic letter takes two bytes in UTF-8, so this also shows that characters are
        // counted, not bytes.
        typeInto(the<kit::DbLookupCombo>(w, "editSupplyMat"), QString(51, QChar(u'ж')));
        leaveFor(the<TZundDBGrid>(w, "GridSupply"));
        QCOMPARE(f.boxTexts().size(), 1);
        // The text of the message is free, but it has to tell the user the limit.
        QVERIFY2(f.boxTexts().first().contains("50"), qPrintable(f.boxTexts().first()));
        QCOMPARE(f.count("select count(*) from Materials"), materials);
        // The supply keeps its material 4: a refused name neither clears the link nor moves it.
        QCOMPARE(supplyValue(4, "IMaterial").toInt(), 4);
        // The focus has come back although the test moved it to the grid, and the long text is
        // still there, so the user can shorten it and need not type it again.
        QCOMPARE(QApplication::focusWidget(), the<kit::DbLookupCombo>(w, "editSupplyMat"));
        QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyMat")->text(), QString(51, QChar(u'ж')));
    }

    // The same act has two outcomes. A stored supply gets its material back, while a supply just
    // inserted has nothing to fall back on and is removed.
    void clearingTheMaterial_data()
    {
        QTest::addColumn<bool>("newSupply");
        QTest::newRow("of a stored supply: it keeps its material") << false;
        QTest::newRow("of a new supply: it goes") << true;
    }

    void clearingTheMaterial()
    {
        QFETCH(bool, newSupply);
        TJobForm* w = onSupply();
        int id = 4;
        if (newSupply) {
            the<QAction>(w, "Insert")->trigger();
            JobFormFixture::idle();
            id = f.count("select max(ID_Supply) from Supply");
        } else {
            QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", id));
            JobFormFixture::idle();
        }
        // Read after the insert, so the new supply is already counted. If there were 10 supplies,
        // n is 11 here and the table must be back at 10 afterwards.
        const int n = f.count("select count(*) from Supply");
        typeInto(the<kit::DbLookupCombo>(w, "editSupplyMat"), QString());
        leaveFor(the<TZundDBGrid>(w, "GridSupply"));
        if (newSupply) {
            QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_NO_EMPTY")});
            QCOMPARE(f.count("select count(*) from Supply"), n - 1);
            // The count alone could be right with another row deleted, so the id is looked up too.
            QCOMPARE(f.count("select count(*) from Supply where ID_Supply = :id", {{"id", id}}), 0);
        } else {
            QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_SUPPLY_NEEDS_MATERIAL")});
            QCOMPARE(f.count("select count(*) from Supply"), n);
            // Material and amount are both read back, to show that the row was left as it was and
            // not emptied and saved.
            QCOMPARE(supplyValue(id, "IMaterial").toInt(), 4);
            QCOMPARE(supplyValue(id, "Amount").toDouble(), 15.0);
            QCOMPARE(the<kit::DbLookupCombo>(w, "editSupplyMat")->text(),
                     QStringLiteral("Шпаклёвка гипсовая ,Ротбанд"));
            QVERIFY(!the<kit::DataSet>(w, "dsSupply")->isEditing());
        }
        // After the removal the grid stands on some other supply, and the panel must have moved
        // there with it.
        panelFollowsGrid("cleared");
    }

    void deletingASupply_data()
    {
        QTest::addColumn<int>("supply");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("gone");
        // With no consumption there is no question, hence no answer: the expected number of
        // message boxes is the length of this list.
        QTest::newRow("nothing drawn on it") << 10 << QList<int> {} << true;
        QTest::newRow("drawn on, Yes") << 1 << QList<int> {kit::IDYES} << true;
        QTest::newRow("drawn on, No") << 1 << QList<int> {kit::IDNO} << false;
    }

    void deletingASupply()
    {
        QFETCH(int, supply);
        QFETCH(QList<int>, answers);
        QFETCH(bool, gone);
        // Taken before the delete. After a No the same number of consumption rows must still be
        // there; after a Yes they go together with their supply.
        const int drawn = f.count("select count(*) from RasMat where ISupply = :s", {{"s", supply}});
        TJobForm* w = onSupply();
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", supply));
        JobFormFixture::idle();
        // The answers are laid in before the command runs, because the question is asked while
        // trigger() is still at work.
        for (int a : answers)
            f.dialogs->answerMessageBox(a);
        the<QAction>(w, "Delete")->trigger();
        JobFormFixture::idle();
        // This catches a question too many as well as one left out, such as a confirmation for a
        // supply that nothing was drawn on.
        QCOMPARE(f.dialogs->messageBoxes().size(), int(answers.size()));
        QCOMPARE(f.count("select count(*) from Supply where ID_Supply = :s", {{"s", supply}}), gone ? 0 : 1);
        QCOMPARE(f.count("select count(*) from RasMat where ISupply = :s", {{"s", supply}}),
                 gone ? 0 : drawn);
        panelFollowsGrid("delete");
    }

    void aRefusedDeleteKeepsTheConsumption()
    {
        // The trigger makes the database refuse any delete from Supply, so the command fails after
        // the user has said Yes.
        f.conn->exec(
            "create trigger KeepSupply before delete on Supply begin select raise(abort, 'kept'); end;");
        TJobForm* w = onSupply();
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", 1));
        JobFormFixture::idle();
        f.dialogs->answerMessageBox(kit::IDYES);
        the<QAction>(w, "Delete")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.count("select count(*) from Supply where ID_Supply = 1"), 1);
        // Both consumption rows are still there. If they were deleted first and the refusal did
        // not undo that, the supply would stand without its consumption.
        QCOMPARE(f.count("select count(*) from RasMat where ISupply = 1"), 2);
    }

    void duplicatingASupply()
    {
        TJobForm* w = onSupply();
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", 2));
        JobFormFixture::idle();
        QVERIFY(the<QAction>(w, "SupplyDup")->isEnabled());
        the<QToolButton>(w, "btnSame")->click();
        JobFormFixture::idle();
        const int copy = f.count("select max(ID_Supply) from Supply");
        // The statement below names the copy as 11, so this has to hold first. A supply added to
        // the demo data changes both places.
        QCOMPARE(copy, 11);
        // What describes the goods is copied: material, vendor, unit, price, currency and
        // comments. What belongs to one purchase starts as null: state, dates, amount and sum. A
        // null never equals a null in SQL, so supply 2 must have a value in every copied column
        // for the count to be 1.
        QCOMPARE(
            f.count("select count(*) from Supply c join Supply o on o.ID_Supply = 2 where c.ID_Supply = 11 "
                    "and c.IMaterial = o.IMaterial and c.Vendor = o.Vendor and c.Unit = o.Unit "
                    "and c.UnitPrice = o.UnitPrice and c.ICurrency = o.ICurrency and c.Comments = o.Comments "
                    "and c.IState is null and c.AskDate is null and c.SetDate is null and c.BuyDate is null "
                    "and c.Amount is null and c.Summa is null"),
            1);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsSupplyView"), "ID_Supply"), copy);
        panelFollowsGrid("duplicate");
        // Nothing to duplicate in an empty list.
        the<kit::DataSet>(w, "dsSupplyView")->setFilter("ID_Supply = 0");
        // No supply has the id 0, so with the filter on the list is empty and has no current
        // record.
        the<kit::DataSet>(w, "dsSupplyView")->setFiltered(true);
        JobFormFixture::idle();
        QVERIFY(!the<QAction>(w, "SupplyDup")->isEnabled());
    }

    void issuingSuppliesToAnObject()
    {
        TJobForm* w = onSupply();
        the<TZundDBGrid>(w, "GridSupply")->setFocus(Qt::OtherFocusReason);
        QList<int> ids;
        // These are row numbers in the grid, not ids. The ids are read from the same rows of the
        // data set, so the check below follows whatever order the list is in.
        for (int r : {1, 4}) {
            the<TZundDBGrid>(w, "GridSupply")->selectRow(r, true);
            ids << the<kit::DataSet>(w, "dsSupplyView")
                       ->valueAt(r, the<kit::DataSet>(w, "dsSupplyView")->fieldByName("ID_Supply")->index())
                       .toInt();
        }
        // Selecting rows from code brings no mouse event, and the action is updated when the mouse
        // is released. The signal is therefore sent by hand, with Ctrl, as at the end of a
        // multiple selection.
        emit the<TZundDBGrid>(w, "GridSupply")->mouseReleased(Qt::LeftButton, Qt::ControlModifier, {});
        JobFormFixture::idle();
        f.select(9); // an object with no consumption yet
        QVERIFY(the<QAction>(w, "CopyToNode")->isEnabled());
        the<QAction>(w, "CopyToNode")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.count("select count(*) from RasMat where IObject = 9"), 2);
        // Price and currency are copied from each supply, while amount and sum stay null for the
        // user to fill in. The count of 2 also shows that both selected supplies were used and no
        // other.
        QCOMPARE(
            f.count(
                "select count(*) from RasMat r join Supply s on s.ID_Supply = r.ISupply where r.IObject = 9 "
                "and r.UnitPrice = s.UnitPrice and r.ICurrency = s.ICurrency and r.Amount is null "
                "and r.Summa is null and r.ISupply in (:a, :b)",
                {{"a", ids[0]}, {"b", ids[1]}}),
            2);
        QCOMPARE(f.boxTexts(), QStringList {TranslateKey("TNS_QUERY_COMPLETED")});
        // Once the rows are issued the action goes off, so a second click cannot issue the same
        // supplies again.
        QVERIFY(!the<QAction>(w, "CopyToNode")->isEnabled());
        // Nothing selected, released on no row: nothing to issue.
        emit the<TZundDBGrid>(w, "GridSupply")->mouseReleased(Qt::LeftButton, {}, QPoint(-1, -1));
        JobFormFixture::idle();
        QVERIFY(!the<QAction>(w, "CopyToNode")->isEnabled());
        // Released on a row whose selection a save in between dropped: that row.
        auto* grid = the<TZundDBGrid>(w, "GridSupply");
        // The selection is dropped without a mouse event, so the release below has to find its row
        // from the position.
        grid->clearSelection();
        // The point is the middle of a cell in row 0, in the coordinates of the grid's viewport,
        // so it hits the row whatever the row height is.
        emit grid->mouseReleased(Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        JobFormFixture::idle();
        QCOMPARE(grid->selectedRowNumbers(), QList<int> {0});
        QVERIFY(the<QAction>(w, "CopyToNode")->isEnabled());
    }

    void vendorAndUnit()
    {
        TJobForm* w = onSupply();
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", 4));
        JobFormFixture::idle();
        // The lists offer what the supplies already use.
        the<kit::DbComboBox>(w, "editSupplyVendor")->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        // count(distinct) leaves out nulls, so supplies without a vendor must not add an empty
        // entry to the list.
        QCOMPARE(the<kit::DbComboBox>(w, "editSupplyVendor")->items().size(),
                 f.count("select count(distinct Vendor) from Supply"));
        QVERIFY(
            the<kit::DbComboBox>(w, "editSupplyVendor")->items().contains(QStringLiteral("Леруа Мерлен")));
        the<kit::DbComboBox>(w, "editSupplyUnit")->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(the<kit::DbComboBox>(w, "editSupplyUnit")->items().contains(QStringLiteral("мешок")));

        // A vendor that no supply has yet, with the characters that mean something in SQL. The box
        // must take free text and not just its list entries.
        const QString vendor = QStringLiteral("ООО \"Стройка\" O'Neil 5%");
        typeInto(the<kit::DbComboBox>(w, "editSupplyVendor"), vendor);
        leaveFor(the<TZundDBGrid>(w, "GridSupply"));
        QCOMPARE(supplyValue(4, "Vendor").toString(), vendor);
        // The editors take no more than their columns hold.
        QCOMPARE(the<kit::DbComboBox>(w, "editSupplyVendor")->lineEdit()->maxLength(), 50);
        QCOMPARE(the<kit::DbComboBox>(w, "editSupplyUnit")->lineEdit()->maxLength(), 25);
        QVERIFY(f.boxTexts().isEmpty());
    }

    void theReferenceButtons_data()
    {
        QTest::addColumn<bool>("material");
        QTest::newRow("material") << true;
        QTest::newRow("supply state") << false;
    }

    // Both buttons send the same command. What differs is the page that opens and the record it
    // stands on, and these must come from the supply and the button clicked.
    void theReferenceButtons()
    {
        QFETCH(bool, material);
        // The frame lives on the stack of this test, so the host must be reset before the test
        // ends.
        ReferenceFrame frame;
        SetFrameHost(&frame);
        TJobForm* w = onSupply();
        // Supply 8 has material 8 and state 2, the two keys expected in the reference window.
        QVERIFY(the<kit::DataSet>(w, "dsSupplyView")->locate("ID_Supply", 8));
        JobFormFixture::idle();
        kit::DbLookupCombo* editor = material ? the<kit::DbLookupCombo>(w, "editSupplyMat")
                                              : the<kit::DbLookupCombo>(w, "editSupplyState");
        // The first click makes the window and the second finds it open. Both must send the
        // command and end on the right page and record.
        for (int twice = 0; twice < 2; ++twice) {
            editor->clickEditButton(0);
            JobFormFixture::idle();
        }
        // Both rows of the test expect this one command: there is no separate command for supply
        // states.
        QCOMPARE(frame.commands, (QStringList {"OpenMaterial", "OpenMaterial"}));
        TMaterialForm* ref = frame.form;
        QVERIFY(ref);
        if (material) {
            QCOMPARE(the<kit::PageControl>(ref, "FormPanel")->activePageIndex(),
                     int(TMaterialForm::PageMaterials));
            QCOMPARE(JobFormFixture::key(the<kit::DataSet>(ref, "dsMaterialView"), "ID_Material"), 8);
        } else {
            QCOMPARE(the<kit::PageControl>(ref, "FormPanel")->activePageIndex(),
                     int(TMaterialForm::PageSupplyState));
            QCOMPARE(JobFormFixture::key(the<TZundADOQuery>(ref, "dsSupplyState"), "ID_State"), 2);
        }
        // The pointer is taken back while the frame still exists. For a test that fails earlier,
        // cleanup() does the same.
        SetFrameHost(nullptr);
    }

    // With both windows open, a material renamed or added in the reference
    // window shows in the supply's material list without reopening.
    void materialsChangedInTheReferenceShowInTheSupplyList()
    {
        TJobForm* w = onSupply();
        // Made without a frame host. Storing it in MaterialForm hands it to cleanup(), which
        // deletes it.
        auto* reference = new TMaterialForm;
        MaterialForm = reference;
        reference->show();
        the<kit::PageControl>(reference, "FormPanel")->setActivePageIndex(TMaterialForm::PageMaterials);
        JobFormFixture::idle();
        // Reads the list anew on each call, so the calls before and after a change can be
        // compared. Values are read by row number, which leaves the current record of the list
        // where it is.
        auto listed = [w] {
            QStringList names;
            const int i =
                the<TZundADODataSet>(w, "dsMaterial")->fieldByName(QStringLiteral("Name_Material"))->index();
            for (int r = 0; r < the<TZundADODataSet>(w, "dsMaterial")->recordCount(); ++r)
                names << the<TZundADODataSet>(w, "dsMaterial")->valueAt(r, i).toString();
            return names;
        };
        const QString renamed = QStringLiteral("Плитка половая");
        // The name must be missing at first, or the check after the rename would prove nothing.
        QVERIFY(!listed().contains(renamed));
        // This renames whichever material the reference window stands on. The test needs just the
        // new name, so it does not locate one.
        auto* record = the<TZundADOQuery>(reference, "dsMaterials");
        record->edit();
        record->fieldByName(QStringLiteral("Name_Material"))->setValue(renamed);
        record->post();
        JobFormFixture::idle();
        QVERIFY(listed().contains(renamed));

        // Counted after the rename, which changes a name but not the number of materials.
        const int before = int(listed().size());
        the<QToolButton>(reference, "btnInsert")->click();
        JobFormFixture::idle();
        QCOMPARE(int(listed().size()), before + 1);
        // The added material comes with a ready name, so it shows in the list before the user
        // types anything.
        QVERIFY(listed().contains(TranslateKey(QStringLiteral("TNS_MATERIAL_NEW"))));
    }

    // Leaving an emptied material of a new supply brings a message and removes the row. Closing
    // the window with that editor untouched must do neither.
    void closingWithTheMaterialEditorFocused()
    {
        TJobForm* w = onSupply();
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        QCOMPARE(QApplication::focusWidget(), the<kit::DbLookupCombo>(w, "editSupplyMat"));
        // Taken after the insert, so an unchanged number means that the supply without a material
        // has stayed.
        const int n = f.count("select count(*) from Supply");
        // From here on the test asks the fixture alone and no longer touches the closed window.
        w->close();
        JobFormFixture::idle();
        QVERIFY(f.boxTexts().isEmpty());
        QCOMPARE(f.count("select count(*) from Supply"), n);
    }

    // --- sums of both tabs ------------------------------------------------------------------------------

    void calculatingTheSum_data()
    {
        QTest::addColumn<bool>("supply");
        QTest::newRow("supply") << true;
        QTest::newRow("consumption") << false;
    }

    // The sums on both tabs follow one rule, so one test runs against either set of editors and
    // tables. The table and key names go into the statement as text; the id is bound.
    void calculatingTheSum()
    {
        QFETCH(bool, supply);
        TJobForm* w = supply ? onSupply() : onConsumption(3);
        kit::DataSet* record = the<kit::DataSet>(w, supply ? "dsSupply" : "dsRasMat");
        QAction* count = supply ? the<QAction>(w, "CountSumSupply") : the<QAction>(w, "CountSumRasMat");
        QToolButton* button =
            supply ? the<QToolButton>(w, "btnCountSumSupply") : the<QToolButton>(w, "SpeedButton1");
        const char* key = supply ? "ID_Supply" : "ID_RasMat";
        const QString table = supply ? "Supply" : "RasMat";
        // Whatever record the tab opens on will do, since the three values that matter are typed
        // in below. There just has to be one.
        const int id = JobFormFixture::key(record, key);
        QVERIFY(id > 0);
        JobFormFixture::idle();
        // With no change under way there is nothing to calculate; the action comes on when the
        // values have been edited.
        QVERIFY(!count->isEnabled());
        // 2.01 times 0.5 is 1.005, which must round up to 1.01. As binary floating point the
        // product lies slightly below 1.005, and plain rounding of it would give 1.00.
        typeInto(supply ? the<kit::DbEdit>(w, "editSupplyAmount") : the<kit::DbEdit>(w, "editRasMatAmount"),
                 QStringLiteral("2.01"));
        typeInto(supply ? the<kit::DbEdit>(w, "editSupplyPrice") : the<kit::DbEdit>(w, "editRasMatCost"),
                 QStringLiteral("0.5"));
        // A sum typed by hand is put in first, to show that the calculation replaces it.
        typeInto(supply ? the<kit::DbEdit>(w, "editSupplySumma") : the<kit::DbEdit>(w, "editRasMatSumma"),
                 QStringLiteral("9"));
        JobFormFixture::idle();
        QVERIFY(count->isEnabled());
        button->click();
        JobFormFixture::idle();
        // Read from the table and compared as text, so a stored 1.005 or 1.00999 would not pass
        // for 1.01.
        QCOMPARE(
            f.scalar(QStringLiteral("select Summa from %1 where %2 = :id").arg(table, QLatin1String(key)),
                     {{"id", id}})
                .toString(),
            QStringLiteral("1.01"));
        // The button stores the result too; no further step is needed to save the record.
        QVERIFY(!record->isEditing());
    }

    // --- consumption -------------------------------------------------------------------------------------

    void theConsumptionGridAndPanel()
    {
        TJobForm* w = onConsumption(3);
        QStringList fields;
        for (kit::GridColumn* c : the<TZundDBGrid>(w, "gridRasMatView")->columns())
            fields << c->fieldName();
        QCOMPARE(
            fields,
            (QStringList {"Title", "Name_Material", "Mark_Material", "Amount", "Unit", "UnitPrice",
                          "SupplyUnitPrice", "Summa", "Name_Currency", "Comments", "Active", "Commited"}));
        // With one object shown, its title would be the same in every row. The column appears when
        // all objects are shown, as tested further down.
        QVERIFY(!the<TZundDBGrid>(w, "gridRasMatView")->columnByField("Title")->isVisible());
        QVERIFY(!the<TZundDBGrid>(w, "gridRasMatView")->filterRowVisible());
        // The grid has two prices, the one of the consumption row and the one of its supply, so
        // the second is headed with the word for supply in front.
        QCOMPARE(the<TZundDBGrid>(w, "gridRasMatView")->columnByField("SupplyUnitPrice")->title(),
                 TranslateKey("TNS_SUPPLY") + ": " + TranslateKey("TNS_PRICE"));
        QCOMPARE(the<QLabel>(w, "labRasMatCost")->text(), TranslateKey("TNS_PRICE"));
        // Unlike the supply list, this one is limited to the selected object.
        QCOMPARE(the<kit::DataSet>(w, "dsRasMatView")->recordCount(),
                 f.count("select count(*) from RasMat where IObject = 3"));
        QVERIFY(the<kit::DataSet>(w, "dsRasMatView")->locate("ID_RasMat", 3));
        JobFormFixture::idle();
        QCOMPARE(the<kit::DbLookupCombo>(w, "editRasMatMaterial")->text(),
                 QStringLiteral("Клей плиточный ,CM 11"));
        QCOMPARE(the<kit::DbEdit>(w, "editRasMatUnit")->text(), QStringLiteral("мешок"));
        // The unit comes from the supply, so it can be read beside the amount but not changed
        // here.
        QVERIFY(the<kit::DbEdit>(w, "editRasMatUnit")->isReadOnly());
        QVERIFY(!the<QToolButton>(w, "btnSame")->isVisible());
        // The selected object is given with its path, the parent first and a slash between.
        QCOMPARE(the<QLineEdit>(w, "editWorkNameRasMat")->text(), QStringLiteral("ул. Садовая, 12/Кв. 5"));
        w->resize(1000, 700);
        JobFormFixture::idle();
        for (QWidget* e : {static_cast<QWidget*>(the<kit::DbLookupCombo>(w, "editRasMatMaterial")),
                           static_cast<QWidget*>(the<kit::DbMemo>(w, "editRasMatComments"))})
            QCOMPARE(e->x() + e->width() + e->x(),
                     the<QScrollArea>(w, "ScrollBoxRasMatForm")->viewport()->width());
    }

    void theSupplyListTellsSuppliesOfOneMaterialApart()
    {
        // A second supply of supply 3's material, from another vendor.
        f.conn->exec(
            "insert into Supply (IMaterial, Vendor, BuyDate, Amount, Unit, UnitPrice, Summa, ICurrency, "
            "Active, Commited) select IMaterial, 'Второй поставщик', '2026-11-05', 1, Unit, 99.5, 99.5, 3, "
            "true, false from Supply where ID_Supply = 3");
        // Opened after the insert, so the list is filled with the second supply already in it.
        TJobForm* w = onConsumption(3);
        auto* combo = the<kit::DbLookupCombo>(w, "editRasMatMaterial");
        QStandardItemModel* list = combo->listModel();
        QStringList heads;
        // Column 0 is passed over in the comparison; the headings checked start at column 1, the
        // material.
        for (int c = 1; c < list->columnCount(); ++c)
            heads << list->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(heads,
                 (QStringList {TranslateKey("TNS_MATERIAL_NAME"), TranslateKey("TNS_DATE"),
                               TranslateKey("TNS_RASMAT_VENDOR"), TranslateKey("TNS_PRICE"),
                               TranslateKey("TNS_CURRENCY")}));
        QStringList same;
        // Collects the rows that show this one material and joins the other columns, from 2 on.
        // Two supplies that look alike in all of them could not be told apart by the user.
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 1)->text() == QStringLiteral("Клей плиточный ,CM 11")) {
                QStringList row;
                for (int c = 2; c < list->columnCount(); ++c)
                    row << list->item(r, c)->text();
                same << row.join(QLatin1Char('|'));
            }
        QCOMPARE(same.size(), 2);
        QVERIFY2(same[0] != same[1], qPrintable(same.join(QStringLiteral(" / "))));
        // The row put in above must read in the user's form: the stored 2026-11-05 as 05.11.2026,
        // then the vendor and the price.
        QVERIFY2(same.join(QLatin1Char(' ')).contains(QStringLiteral("05.11.2026|Второй поставщик|99.5")),
                 qPrintable(same.join(QStringLiteral(" / "))));
    }

    void aFirstConsumptionRowBelongsToTheSelectedObject()
    {
        // A currency other than the 3 used in the supply test, so a fixed value could not pass
        // both.
        DefaultCurrencyId = 4;
        TJobForm* w = onConsumption(9);
        // With no row to copy the object from, the new row has to take it from the selection.
        QVERIFY(the<kit::DataSet>(w, "dsRasMatView")->isEmpty());
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        const int id = f.count("select max(ID_RasMat) from RasMat");
        QVERIFY(id > 0);
        QCOMPARE(f.count("select IObject from RasMat where ID_RasMat = :id", {{"id", id}}), 9);
        QCOMPARE(f.count("select ICurrency from RasMat where ID_RasMat = :id", {{"id", id}}), 4);
        QCOMPARE(QApplication::focusWidget(), the<kit::DbLookupCombo>(w, "editRasMatMaterial"));
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, "dsRasMatView"), "ID_RasMat"), id);
        // Choosing the supply; the unit beside the amount is the supply's.
        typeInto(the<kit::DbLookupCombo>(w, "editRasMatMaterial"), QStringLiteral("Клей плиточный ,CM 11"));
        leaveFor(the<TZundDBGrid>(w, "gridRasMatView"));
        // The text chosen is that of a material, but what is stored is the id of the supply behind
        // it, here 3.
        QCOMPARE(f.count("select ISupply from RasMat where ID_RasMat = :id", {{"id", id}}), 3);
        QCOMPARE(the<kit::DbEdit>(w, "editRasMatUnit")->text(), QStringLiteral("мешок"));
        QVERIFY(f.boxTexts().isEmpty());
    }

    // Object 3 is selected while a row of object 7 is edited. The save must take the object from
    // neither the selection nor the row the view has moved to.
    void withEveryObjectShownAnEditedRowKeepsItsObject()
    {
        TJobForm* w = onConsumption(3);
        the<QCheckBox>(w, "cbShowAllRasMat")->click();
        JobFormFixture::idle();
        QCOMPARE(the<kit::DataSet>(w, "dsRasMatView")->recordCount(), f.count("select count(*) from RasMat"));
        QVERIFY(the<TZundDBGrid>(w, "gridRasMatView")->columnByField("Title")->isVisible());
        QVERIFY(the<kit::DataSet>(w, "dsRasMatView")->locate("ID_RasMat", 5)); // object 7
        JobFormFixture::idle();
        // The text is typed but not yet saved, because the focus is still in the amount editor.
        typeInto(the<kit::DbEdit>(w, "editRasMatAmount"), QStringLiteral("11"));
        // The view moves before the record is saved.
        the<kit::DataSet>(w, "dsRasMatView")->first();
        JobFormFixture::idle();
        leaveFor(the<TZundDBGrid>(w, "gridRasMatView"));
        // Both are read by the id of the edited row: the amount has reached row 5, and its object
        // is still 7.
        QCOMPARE(f.count("select IObject from RasMat where ID_RasMat = 5"), 7);
        QCOMPARE(f.scalar("select Amount from RasMat where ID_RasMat = 5").toDouble(), 11.0);
        const int ownRows = f.count("select count(*) from RasMat where IObject = 3");
        // Switched off again, the list must return to the rows of object 3, which is still
        // selected.
        the<QCheckBox>(w, "cbShowAllRasMat")->click();
        JobFormFixture::idle();
        QCOMPARE(the<kit::DataSet>(w, "dsRasMatView")->recordCount(), ownRows);
    }

    // --- profit and balance ----------------------------------------------------------------------------

    void profitAndBalanceCoverEveryObject()
    {
        // No object is selected at first. The two selections below must make no difference, as
        // these tabs cover the whole job database.
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, "TabSheetMatNavar"));
        const int profitRows = f.count("select count(*) from PivotRasMat");
        // With one row or none, a list wrongly limited to an object could have the same count by
        // chance.
        QVERIFY(profitRows > 1);
        for (int object : {3, 11}) {
            f.select(object);
            QCOMPARE(the<kit::DataSet>(w, "dsPivotRasMat")->recordCount(), profitRows);
        }
        // The shared source must follow the tab, so that what works through it acts on the list in
        // front.
        QCOMPARE(the<kit::DataSource>(w, "srcMain")->dataSet(), the<kit::DataSet>(w, "dsPivotRasMat"));
        // Both tables are calculated, so there is nothing to insert or delete. isHidden() is asked
        // because it tells that the button itself was hidden, while isVisible() is also false when
        // a parent is not shown.
        QVERIFY(the<QToolButton>(w, "btnInsert")->isHidden());
        QVERIFY(the<QToolButton>(w, "btnDelete")->isHidden());
        QVERIFY(the<TZundDBGrid>(w, "GridPivotRasMat")->filterRowVisible());
        // The three profit sums under one head; the footer sums them.
        for (const char* sum : {"SummaDoll", "SummaEuro", "SummaUE"}) {
            kit::GridColumn* c = the<TZundDBGrid>(w, "GridPivotRasMat")->columnByField(sum);
            QCOMPARE(c->titleTop(), TranslateKey("TNS_PROFIT"));
            // Sums are compared as whole cents, which avoids differences in the last binary
            // digits: 12.34 becomes 1234. A sum over no values is null in SQL and is counted as 0.
            const qint64 cents =
                f.scalar(QStringLiteral(
                             "select cast(round(coalesce(sum(%1), 0) * 100) as integer) from PivotRasMat")
                             .arg(QLatin1String(sum)))
                    .toLongLong();
            QCOMPARE(the<TZundDBGrid>(w, "GridPivotRasMat")->footerSumCents(c), cents);
        }
        // The currency column has nothing to add up, so its footer cell carries the label for the
        // sums.
        QCOMPARE(the<TZundDBGrid>(w, "GridPivotRasMat")->columnByField("Name_Currency")->footerText(),
                 TranslateKey("TNS_SUM"));

        f.show(the<kit::TabSheet>(w, "TabSheetMatRest"));
        QStringList fields;
        for (kit::GridColumn* c : the<TZundDBGrid>(w, "GridMatRest")->columns())
            fields << c->fieldName();
        QCOMPARE(fields, (QStringList {"Name_Material", "Mark_Material", "Unit", "In", "Out", "Rest"}));
        QCOMPARE(the<TZundDBGrid>(w, "GridMatRest")->columnByField("Out")->title(),
                 TranslateKey("TNS_ACCOUNT"));
        const int restRows = f.count("select count(*) from PivotMaterial");
        // Other objects than on the profit tab, with the same expectation: the row count does not
        // depend on the selection.
        for (int object : {4, 9}) {
            f.select(object);
            QCOMPARE(the<kit::DataSet>(w, "dsMatRest")->recordCount(), restRows);
        }
        QVERIFY(the<TZundDBGrid>(w, "GridMatRest")->filterRowVisible());
    }
};

// The class stands in a .cpp file and has Q_OBJECT, so the moc output must be included after it.
// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after.
QTEST_MAIN(TestJobFormSupply)
#include "tst_jobform_supply.moc"
