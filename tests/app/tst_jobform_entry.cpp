// Daily entry in the job window's record panels: a new record survives the
// editors' own drop-downs, calendars and buttons.

#include "tst_jobform_fixture.h"

#include "framework/FrameHost.h"
#include "reference/MaterialFrm.h"

#include <kit/grid/DataGrid.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// The frame's reference command, as the main window runs it.
class ReferenceFrame : public TFrameHost {
public:
    // The host offers no place for child windows: both functions give null, and the material
    // window is shown as a top-level one instead.
    QMdiSubWindow* AddChildWindow(QWidget*) override { return nullptr; }
    QMdiArea* WorkingArea() const override { return nullptr; }
    // Answers one command, OpenMaterial, and turns down the rest with false. The window is kept in
    // the global MaterialForm, so a second press while it lives makes no second window; it has no
    // parent, and cleanup() deletes it.
    bool TriggerCommand(const QString& name) override
    {
        if (name != QLatin1String("OpenMaterial"))
            return false;
        if (!MaterialForm) {
            MaterialForm = new TMaterialForm;
            MaterialForm->show();
        }
        return true;
    }
};

} // namespace

// One body serves several tabs: a slot's _data twin lists the object names of controls as text,
// and the body looks them up with the<>(). init() and cleanup() run around each data row, so a row
// has a database and a window of its own, and a record inserted for one row is not there for the
// next.
class TestJobFormEntry : public QObject {
    Q_OBJECT

private:
    JobFormFixture f;

    // The point of an editor the user clicks to drop its list or calendar
    // down (or to press its button).
    static QWidget* clickTarget(QWidget* editor, bool button, QPoint& at)
    {
        // An editor may hold several tool buttons, so the wanted one is told by its action, the
        // editor's editButton(0). If the widget is not a DbEditorBase, e is null, no button
        // matches and null comes back, which the caller turns into a failure.
        if (button) {
            auto* e = dynamic_cast<kit::DbEditorBase*>(editor);
            for (QToolButton* b : editor->findChildren<QToolButton*>())
                if (e && b->defaultAction() == e->editButton(0)) {
                    // The point is in the button's own coordinates, not the editor's, as
                    // QTest::mouseClick() takes it for the widget returned with it.
                    at = b->rect().center();
                    return b;
                }
            return nullptr;
        }
        // A click in the middle of an editable combo box lands in its text and drops nothing down,
        // so the style is asked where the arrow lies. initFrom() fills in only the general widget
        // state; the editable flag and the sub-controls have to be set by hand for the style to
        // lay out this very box.
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            opt.subControls = QStyle::SC_All;
            at = combo->style()
                     ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo)
                     .center();
            return combo;
        }
        // The button a line edit shows for its action (the calendar's).
        for (QToolButton* b : editor->findChildren<QToolButton*>())
            if (b->isVisible()) {
                at = b->rect().center();
                return b;
            }
        return nullptr;
    }

    // The record tabs: sheet and record panel.
    static void addRecordTabs()
    {
        // The first two columns serve both tests fed from here; "first", the editor expected to
        // take the focus, is read by aNewOrAnotherRecordShowsItsFirstEditor() alone.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("first");
        const char* tabs[][3] = {{"TabSheetWork", "ScrollBoxWorkForm", "editWorkName"},
                                 {"TabSheetSupply", "ScrollBoxSupplyForm", "editSupplyMat"},
                                 {"TabSheetRasMat", "ScrollBoxRasMatForm", "editRasMatMaterial"},
                                 {"TabSheetProblems", "ScrollBoxProblemForm", "editDefectName"},
                                 {"TabSheetIncom", "ScrollBoxIncomForm", "editIncomName"},
                                 {"TabSheetPersonalWork", "ScrollBoxPersonalWorkForm", "editWorkPersonWork"},
                                 {"TabSheetPersonalPay", "ScrollBoxPersonalPayForm", "editPayName"}};
        // The sheet's name is also the row's tag, so a failure names its tab. Plain C strings
        // streamed into a row are stored as QString, which is the type the columns were declared
        // with.
        for (const auto& t : tabs)
            QTest::newRow(t[0]) << t[0] << t[1] << t[2];
    }

    // Types into an editor as the user does.
    static void typeInto(QWidget* editor, const QString& text)
    {
        // The focus moves first and the event loop runs, so that what the change of editor sets
        // off is over before the text arrives.
        editor->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        auto* line = qobject_cast<QLineEdit*>(editor);
        // A failed check here leaves only this helper: the calling test is marked as failed but
        // goes on with its next line.
        QVERIFY(line);
        // With the old text selected, what comes next replaces it instead of being added to it.
        line->selectAll();
        if (text.isEmpty()) {
            // A line edit takes an empty commit string for no input and would keep the selected
            // text, so clearing goes through a key press.
            QTest::keyClick(line, Qt::Key_Backspace);
            return;
        }
        // The text arrives whole in one event, as from an input method, so the editor sees one
        // change rather than one per character, and no keyboard layout has a say in it.
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(line, &im);
    }

    // The tabs with a sum: its record, table and key, the editors of the
    // quantity, the price and the sum, and the calculate button.
    static void addSumTabs()
    {
        // The order of these names is the order of the values in each row below. "table" and "key"
        // go into SQL as they stand, the other five are object names in the window.
        // theSumFollowsQuantityAndPrice() leaves "button" unread.
        for (const char* c : {"sheet", "table", "key", "units", "price", "sum", "button"})
            QTest::addColumn<QString>(c);
        QTest::newRow("works") << "TabSheetWork"
                               << "Works"
                               << "ID_Work"
                               << "editWorkAmount"
                               << "editWorkCost"
                               << "editWorkSumma"
                               << "btnWorkCount";
        QTest::newRow("supply") << "TabSheetSupply"
                                << "Supply"
                                << "ID_Supply"
                                << "editSupplyAmount"
                                << "editSupplyPrice"
                                << "editSupplySumma"
                                << "btnCountSumSupply";
        QTest::newRow("consumption") << "TabSheetRasMat"
                                     << "RasMat"
                                     << "ID_RasMat"
                                     << "editRasMatAmount"
                                     << "editRasMatCost"
                                     << "editRasMatSumma"
                                     << "SpeedButton1";
        QTest::newRow("work done") << "TabSheetPersonalWork"
                                   << "WorkPerson"
                                   << "ID_WorkPerson"
                                   << "editWorkPersonAmount"
                                   << "editWorkPersonCost"
                                   << "editWorkPersonSumma"
                                   << "btnWorkPersonSumma";
    }

    // A new record of the tab (a supply with a material); its key.
    int newRecord(TJobForm* w, const QString& sheet, const QString& table, const QString& key)
    {
        // The sheet and the object come before the insert, since the new record belongs to the tab
        // and the object shown at that moment.
        f.show(the<kit::TabSheet>(w, sheet));
        f.select(3);
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        // The material with key 1 is picked before the caller types any amount, so the supply's
        // own editors are typed into with a material already set.
        if (sheet == QLatin1String("TabSheetSupply"))
            the<kit::DbLookupCombo>(w, "editSupplyMat")->pickKey(1);
        // The largest key in the table is taken for the new record's. That holds because the
        // insert has already stored the row by now and nothing else adds rows to this test's
        // database in between.
        return f.count(QStringLiteral("select max(%1) from %2").arg(key, table));
    }

    double stored(const QString& table, const QString& key, int id)
    {
        // Reads the row itself, not the editor, so it tells what has been saved rather than what
        // is on screen. A null sum would come back as 0.
        return f.scalar(QStringLiteral("select Summa from %1 where %2 = :id").arg(table, key), {{"id", id}})
            .toDouble();
    }

    // The widget lies whole in the scroll area's visible part.
    static bool inSight(QWidget* w, QScrollArea* area)
    {
        // The widget's rectangle is moved into the viewport's coordinates, so the scroll position
        // counts. A part cut off is enough for false: in a viewport 200 high, an editor 22 high at
        // y = 190 ends at 211 and is not in sight, while at y = 178 it ends at 199 and is. The
        // widget has to be a descendant of the viewport, as mapTo() demands.
        return area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()));
    }

private Q_SLOTS:
    // If this fails, Qt Test runs none of the tests, so they need not check the fixture's set-up
    // again.
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup()
    {
        // The host is a local of the test function and is gone by now, so the pointer to it is
        // dropped before the windows are taken down.
        SetFrameHost(nullptr);
        // The reference window goes before f.cleanup() closes the database under it. In tests that
        // never opened it the pointer is null and the delete does nothing.
        delete MaterialForm.data();
        f.cleanup();
    }

    void aNewRecordSurvivesItsEditorsPopups_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("button"); // its "..." button, else its list or calendar
        // The record's data set is named next to its table: the test compares the current row of
        // the one with the stored row of the other.
        const struct {
            const char* sheet;
            const char* table;
            const char* key;
            const char* record;
            QStringList editors;
        } tabs[] = {
            {"TabSheetWork",
             "Works",
             "ID_Work",
             "dsWork",
             {"editWorkBegin", "editWorkEnd", "editWorkUnit", "editWorkCur"}},
            {"TabSheetSupply",
             "Supply",
             "ID_Supply",
             "dsSupply",
             {"editSupplyMat", "editSupplyVendor", "editSupplyState", "editSupplyAsk", "editSupplySet",
              "editSupplyBuy", "editSupplyUnit", "editSupplyCurrency"}},
            {"TabSheetRasMat", "RasMat", "ID_RasMat", "dsRasMat", {"editRasMatMaterial", "editRasMatCur"}},
            {"TabSheetProblems", "Defects", "ID_Defect", "dsDefect", {"editDefectDate"}},
            {"TabSheetIncom",
             "Incom",
             "ID_Incom",
             "dsIncom",
             {"editIncomCur", "editIncomDate", "editIncomPerson"}},
            {"TabSheetPersonalWork",
             "WorkPerson",
             "ID_WorkPerson",
             "dsWorkPerson",
             {"editWorkPersonWork", "editWorkPersonPerson"}},
            {"TabSheetPersonalPay",
             "Pays",
             "ID_Pay",
             "dsPay",
             {"editPayPerson", "editPayCur", "editPayDate"}},
        };
        // One row per editor, tagged with the editor's name: each popup is tried on a new record
        // of its own, and the one that loses it shows in the failure.
        for (const auto& t : tabs)
            for (const QString& e : t.editors)
                QTest::addRow("%s", qPrintable(e)) << t.sheet << t.table << t.key << t.record << e << false;
        // These two editors have a row above for their lists as well; here their buttons are
        // pressed. The word "button" in the tag keeps the two rows apart.
        for (const char* e : {"editSupplyMat", "editSupplyState"})
            QTest::addRow("%s button", e) << "TabSheetSupply"
                                          << "Supply"
                                          << "ID_Supply"
                                          << "dsSupply" << e << true;
    }

    void aNewRecordSurvivesItsEditorsPopups()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, record);
        QFETCH(QString, editor);
        QFETCH(bool, button);
        // The host is set before the window opens, so the button's command finds it when it is
        // pressed.
        ReferenceFrame frame;
        SetFrameHost(&frame);
        TJobForm* w = f.open(QSize(1280, 800));
        f.show(the<kit::TabSheet>(w, sheet));
        f.select(3);
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        // The names are put into the text, while the key stays a bound parameter and is given at
        // the time of the check.
        const QString count = QStringLiteral("select count(*) from %1 where %2 = :id").arg(table, key);
        const int id = f.count(QStringLiteral("select max(%1) from %2").arg(key, table));
        // The starting point: the window's data set stands on the row just stored. Without this
        // the same comparison at the end could pass or fail for another reason than the popup.
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, record), qPrintable(key)), id);

        QWidget* e = the<QWidget>(w, editor);
        QPoint at;
        QWidget* target = clickTarget(e, button, at);
        QVERIFY(target);
        // A real mouse click at the spot, not a call that opens the list, so the focus and the
        // window's reactions run as they do for a user.
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        JobFormFixture::idle();
        if (button) {
            // ReferenceFrame makes the window only for OpenMaterial, so a visible one shows that
            // the button's command reached the host.
            QVERIFY2(MaterialForm && MaterialForm->isVisible(), "no reference window");
        } else {
            // The popup is closed without a choice. idle() has run once with it open and runs
            // again after, and neither pass may drop or leave the new record.
            QVERIFY2(QApplication::activePopupWidget(), "nothing dropped down");
            QApplication::activePopupWidget()->close();
            JobFormFixture::idle();
        }

        // Nothing was asked or reported, the row is still in the table exactly once, and the
        // window still stands on it. The last check is needed too: the row could survive while the
        // window moved to another.
        QCOMPARE(f.boxTexts(), QStringList());
        QCOMPARE(f.count(count, {{"id", id}}), 1);
        QCOMPARE(JobFormFixture::key(the<kit::DataSet>(w, record), qPrintable(key)), id);
    }

    void theSumFollowsQuantityAndPrice_data() { addSumTabs(); }

    void theSumFollowsQuantityAndPrice()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, units);
        QFETCH(QString, price);
        QFETCH(QString, sum);
        TJobForm* w = f.open(QSize(1280, 800));
        const int id = newRecord(w, sheet, table, key);
        auto* sumEditor = the<kit::DbEdit>(w, sum);
        // The product is 2.01 x 0.5 = 1.005, half a cent, and has to round up to 1.01. Multiplied
        // as doubles it falls slightly below 1.005 and would give 1.00. The two texts also use a
        // point and a comma, and both have to be read as the decimal sign.
        typeInto(the<QWidget>(w, units), QStringLiteral("2.01"));
        typeInto(the<QWidget>(w, price), QStringLiteral("0,5"));
        // As typed, before anything is left.
        QCOMPARE(sumEditor->text(), QStringLiteral("1.01"));
        // Now 4 x 0.5 = 2.00: a sum that was calculated is replaced when the quantity changes, and
        // upright type marks it as calculated.
        typeInto(the<QWidget>(w, units), QStringLiteral("4"));
        QCOMPARE(sumEditor->text(), QStringLiteral("2.00"));
        QVERIFY(!sumEditor->font().italic());
        // A sum typed by hand stays, marked, when the quantity changes after.
        typeInto(sumEditor, QStringLiteral("9"));
        // 3 x 0.5 would be 1.50, but the sum typed by hand wins and stays 9.00 in italics. The
        // calculated value goes into the tool tip, where the next check looks for it.
        typeInto(the<QWidget>(w, units), QStringLiteral("3"));
        QCOMPARE(sumEditor->text(), QStringLiteral("9.00"));
        QVERIFY(sumEditor->font().italic());
        QVERIFY2(sumEditor->toolTip().contains(TranslateFormat(QStringLiteral("TNS_SUM_BY_HAND"), {"1.50"})),
                 qPrintable(sumEditor->toolTip()));
        // Leaving the panel for the grid gets the record saved, so the typed 9 can be read back
        // from the table.
        the<QWidget>(w, sheet)->findChild<kit::DataGrid*>()->setFocus(Qt::OtherFocusReason);
        JobFormFixture::idle();
        QCOMPARE(f.boxTexts(), QStringList());
        QCOMPARE(stored(table, key, id), 9.0);
        // Shown again, still marked; cleared, it follows again.
        QVERIFY(sumEditor->font().italic());
        // An emptied sum no longer counts as typed by hand, so the next change of the price
        // calculates again: 3 x 2 = 6.00.
        typeInto(sumEditor, QString());
        typeInto(the<QWidget>(w, price), QStringLiteral("2"));
        QCOMPARE(sumEditor->text(), QStringLiteral("6.00"));
        QVERIFY(!sumEditor->font().italic());
    }

    void calculatingFromAnyEditor_data() { addSumTabs(); }

    void calculatingFromAnyEditor()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, units);
        QFETCH(QString, price);
        QFETCH(QString, sum);
        QFETCH(QString, button);
        TJobForm* w = f.open(QSize(1280, 800));
        const int id = newRecord(w, sheet, table, key);
        // The sum is typed first, so the amounts typed after it leave it at 7.00 and only the
        // button can replace it. The price comes last because the focus check below expects the
        // cursor there.
        typeInto(the<QWidget>(w, sum), QStringLiteral("7"));
        typeInto(the<QWidget>(w, units), QStringLiteral("3"));
        typeInto(the<QWidget>(w, price), QStringLiteral("1.25"));
        QCOMPARE(the<kit::DbEdit>(w, sum)->text(), QStringLiteral("7.00"));
        JobFormFixture::idle();
        // The action's state is brought up to date in idle(), so it is read only after that call;
        // a button with a disabled action would ignore the click.
        QAction* count = the<QToolButton>(w, button)->defaultAction();
        QVERIFY(count->isEnabled());
        the<QToolButton>(w, button)->click();
        JobFormFixture::idle();
        // 3 x 1.25 = 3.75 replaces the 7 typed by hand, in the table as well as in the editor,
        // with no further step to save it. The focus is still in the price, so the user can go on
        // typing.
        QCOMPARE(stored(table, key, id), 3.75);
        QCOMPARE(the<kit::DbEdit>(w, sum)->text(), QStringLiteral("3.75"));
        QCOMPARE(QApplication::focusWidget(), the<QWidget>(w, price));
        // Not from the grid.
        the<QWidget>(w, sheet)->findChild<kit::DataGrid*>()->setFocus(Qt::OtherFocusReason);
        // The action follows the focus only when the idle updates run, so they have to come
        // between the move and the check.
        JobFormFixture::idle();
        QVERIFY(!count->isEnabled());
    }

    void everyEditorIsInSightAt1280x800_data() { addRecordTabs(); }

    void everyEditorIsInSightAt1280x800()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, panel);
        TJobForm* w = f.open(QSize(1280, 800));
        f.show(the<kit::TabSheet>(w, sheet));
        f.select(3);
        auto* area = the<QScrollArea>(w, panel);
        // A scroll bar whose maximum is 0 has nowhere to go: the panel's whole content fits its
        // visible part in both directions.
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        int editors = 0;
        for (QWidget* e : area->widget()->findChildren<QWidget*>()) {
            if (!dynamic_cast<kit::DbEditorBase*>(e) && !qobject_cast<QToolButton*>(e) &&
                !qobject_cast<QLabel*>(e))
                continue;
            // Only direct children of the panel's content count, which leaves out the small
            // buttons inside the editors. isVisibleTo() leaves out the controls the window itself
            // hides.
            if (!e->isVisibleTo(area) || e->parentWidget() != area->widget())
                continue;
            ++editors;
            QVERIFY2(inSight(e, area), qPrintable(e->objectName()));
            // A button's caption shows whole.
            if (auto* b = qobject_cast<QToolButton*>(e))
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->objectName()));
        }
        // Guards the loop: had the filters let nothing through, the checks inside would never have
        // run and the test would pass for nothing. Labels and buttons are counted along with the
        // editors.
        QVERIFY(editors > 4);
        // The grid keeps rows to see.
        auto* grid = the<QWidget>(w, sheet)->findChild<kit::DataGrid*>();
        // At least three rows of the default height: with rows of 20 pixels the grid's visible
        // part has to be 60 high or more.
        QVERIFY(grid->viewport()->height() >= 3 * grid->verticalHeader()->defaultSectionSize());
    }

    void aNewOrAnotherRecordShowsItsFirstEditor_data() { addRecordTabs(); }

    void aNewOrAnotherRecordShowsItsFirstEditor()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, panel);
        QFETCH(QString, first);
        // Too low for the record panel: it scrolls.
        TJobForm* w = f.open(QSize(1000, 360));
        f.show(the<kit::TabSheet>(w, sheet));
        f.select(3);
        auto* area = the<QScrollArea>(w, panel);
        // The test means nothing unless the panel really scrolls: if all of it fitted, the first
        // editor would be in sight whatever the window did.
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QWidget* editor = the<QWidget>(w, first);

        // At the bottom the first editor is out of the way, so the window has to scroll back on
        // its own after the insert.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        the<QAction>(w, "Insert")->trigger();
        JobFormFixture::idle();
        QCOMPARE(QApplication::focusWidget(), editor);
        QVERIFY(inSight(editor, area));

        // Typing further down, then on to the first row.
        QWidget* last = nullptr;
        // Finds the lowest editor that Tab or code would reach, passing over those that take the
        // focus by a click only. Of two at the same height the one found first stays.
        for (QWidget* e : area->widget()->findChildren<QWidget*>())
            if (dynamic_cast<kit::DbEditorBase*>(e) && e->focusPolicy() != Qt::ClickFocus &&
                (!last || e->y() > last->y()))
                last = e;
        QVERIFY(last);
        last->setFocus(Qt::OtherFocusReason);
        JobFormFixture::idle();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // Confirms the panel is still scrolled down just before the move, after the focus change
        // has had its chance to shift it.
        QVERIFY(area->verticalScrollBar()->value() > 0);
        the<QAction>(w, "First")->trigger();
        JobFormFixture::idle();
        QCOMPARE(QApplication::focusWidget(), editor);
        QVERIFY(inSight(editor, area));
        // With the cursor in the grid, it stays there.
        auto* grid = the<QWidget>(w, sheet)->findChild<kit::DataGrid*>();
        grid->setFocus(Qt::OtherFocusReason);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        the<QAction>(w, "Last")->trigger();
        JobFormFixture::idle();
        // The focus stays in the grid, so the arrow keys go on working there, yet the panel
        // scrolls back to its first editor all the same.
        QCOMPARE(QApplication::focusWidget(), grid);
        QVERIFY(inSight(editor, area));
    }
};

// Makes the application object and runs the slots. The .moc file has to be included after the
// class, since the class is declared in a .cpp file and its meta-object code needs the full
// definition.
QTEST_MAIN(TestJobFormEntry)
#include "tst_jobform_entry.moc"
