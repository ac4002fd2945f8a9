// The names screen readers get for controls that carry no text of their own:
// found from the labels, boxes, pages and captions around them.

#include "kit/ui/Accessibility.h"
#include "kit/ui/NarrowPanel.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/TabSheet.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// Builds one window holding the ways a control can sit near its caption, and checks the names that
// the accessibility interfaces then report. initTestCase() installs the naming and fills the
// window with a panel placed by coordinates, one made of layouts, a page control and an MDI area;
// the tests share it and run in the order they are declared. That order matters, because
// givenNameFollowsItsSource() renames a label whose first text the table test expects. Names are
// read through QAccessible, and a control without an interface yields a text that cannot pass for
// the empty name some rows expect.
QString readName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// Returns the same pointer with its own type, so a widget can be created, named and handed to a
// layout in one expression. The tests find controls again by this name.
template<class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// No layout sizes these labels, so adjustSize() does it. Their edges matter as much as their
// positions: a label at y 8 has to end above an editor that starts at y 26.
QLabel* labelAt(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The height is fixed at 24, so an editor at y 32 ends at 56. The label positions on the panels
// are chosen around that.
QLineEdit* editAt(QWidget* parent, const char* name, int x, int y, int width = 200)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setGeometry(x, y, width, 24);
    return e;
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT

private:
    // Owns the whole widget tree through Qt's parent links; the two plain pointers below lead into
    // that tree and are valid only while it exists.
    std::unique_ptr<QWidget> m_window;
    QMdiArea* m_area = nullptr;
    QWidget* m_child = nullptr;

    // Gives nullptr for an unknown name, which the table test reports along with the name it
    // looked for.
    QWidget* find(const QString& name) const
    {
        if (m_child && m_child->objectName() == name)
            return m_child;
        return m_window->findChild<QWidget*>(name);
    }

    // A record panel placed by coordinates, as the table windows place theirs.
    static QWidget* recordPanel(QWidget* parent)
    {
        auto* p = named(new QWidget(parent), "recordPanel");
        p->setMinimumSize(520, 260);
        labelAt(p, QStringLiteral("Name"), 8, 8);
        editAt(p, "editName", 8, 32);
        // Lies between the end of editName at 56 and the start of editMark at 86, so the nearest
        // label above editMark is this one and not "Name" at y 8.
        labelAt(p, QStringLiteral("Mark"), 8, 64);
        editAt(p, "editMark", 8, 86);
        // Beside editCost, whose line runs from y 86 to 110, but also straight above editUnderCost
        // at y 114. Only the first of them may take it.
        labelAt(p, QStringLiteral("Cost"), 230, 90);
        editAt(p, "editCost", 290, 86, 120);
        // Nothing close above or beside: no name from a far label.
        editAt(p, "editLoose", 8, 200);
        // A buddy belongs to its own control only.
        auto* buddy = labelAt(p, QStringLiteral("Phone"), 230, 8);
        // The buddy is far off at (380, 150), while editBelowBuddy lies right under the label.
        // Going by place alone would name the wrong editor, so the buddy link has to win and also
        // keep the label from the other one.
        buddy->setBuddy(editAt(p, "editPhone", 380, 150, 120));
        editAt(p, "editBelowBuddy", 230, 32, 120);
        // A label beside a control on its line is not also the name of the
        // control under it.
        editAt(p, "editUnderCost", 230, 114, 50);
        // Named by the window's own code.
        editAt(p, "editOwn", 8, 150)->setAccessibleName(QStringLiteral("Own name"));
        // Sits just above editOwn, where a label would normally give the name; the name set
        // explicitly must be kept instead.
        labelAt(p, QStringLiteral("Ignored"), 8, 130);
        // Edit buttons inside an editor.
        auto* date = editAt(p, "editDate", 290, 230, 120);
        labelAt(p, QStringLiteral("Date"), 250, 234);
        // This action has no tip set, so its button offers only a sign, and the editor's name is
        // needed to tell it apart: "Date ...". The next action shows the same sign but has a tip,
        // which is read alone.
        date->addAction(new QAction(QStringLiteral("..."), date), QLineEdit::TrailingPosition);
        auto* pick = new QAction(QStringLiteral("..."), date);
        pick->setToolTip(QStringLiteral("Pick from the calendar"));
        date->addAction(pick, QLineEdit::TrailingPosition);
        // An icon-only button with a tip.
        auto* tool = named(new QToolButton(p), "btnIcon");
        // The button has neither text nor a label, which leaves the tip as the source of its name.
        tool->setToolTip(QStringLiteral("Refresh"));
        tool->setGeometry(480, 200, 24, 24);
        return p;
    }

    // Here the nearest label follows from the order of items in box, grid and form layouts, and
    // from the boxes around the editors, not from coordinates given by hand.
    static QWidget* layoutPanel(QWidget* parent)
    {
        auto* p = new QWidget(parent);
        auto* v = new QVBoxLayout(p);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Dates between"), p));
        row->addWidget(named(new QLineEdit(p), "editFrom"));
        // A stretch is a layout item without a widget. It parts the row into two label and editor
        // pairs, and editTo must be read as "and", not as "Dates between".
        row->addStretch();
        row->addWidget(new QLabel(QStringLiteral("and"), p));
        row->addWidget(named(new QLineEdit(p), "editTo"));
        v->addLayout(row);
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("Unit"), p), 0, 0);
        grid->addWidget(named(new QComboBox(p), "comboUnit"), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Comment"), p), 1, 0);
        // Row 2 has no label on its left, so the name comes from the cell above, in row 1 of the
        // same column.
        grid->addWidget(named(new QLineEdit(p), "editComment"), 2, 0);
        v->addLayout(grid);
        auto* form = new QFormLayout;
        auto* currency = named(new QComboBox(p), "comboCurrency");
        // Must come before lineEdit(), which returns nullptr for a combo that is not editable. The
        // inner editor is what takes the typing, so it has to answer with the combo's name.
        currency->setEditable(true);
        currency->lineEdit()->setObjectName(QStringLiteral("comboCurrencyEdit"));
        // addRow() creates the label itself and makes the combo its buddy.
        form->addRow(QStringLiteral("Currency"), currency);
        v->addLayout(form);
        // Its only control is one editor, so the box title describes that editor fully.
        auto* one = named(new QGroupBox(QStringLiteral("Find"), p), "boxOne");
        (new QVBoxLayout(one))->addWidget(named(new QLineEdit(one), "editFind"));
        v->addWidget(one);
        // Deeper in the box than Qt's own rule looks (the box's children).
        auto* two = named(new QGroupBox(QStringLiteral("Range"), p), "boxTwo");
        auto* inner = new QWidget(two);
        (new QVBoxLayout(two))->addWidget(inner);
        auto* twoLayout = new QHBoxLayout(inner);
        twoLayout->addWidget(named(new QLineEdit(inner), "editLow"));
        // With two editors in the box, the title "Range" would give both the same name and tell
        // neither apart, so editLow is expected to have none.
        twoLayout->addWidget(named(new QLineEdit(inner), "editHigh"));
        v->addWidget(two);
        // No label stands next to this editor, so the placeholder is what remains to be read.
        auto* hinted = named(new QLineEdit(p), "editHinted");
        hinted->setPlaceholderText(QStringLiteral("Type to search"));
        v->addWidget(hinted);
        return p;
    }

    static kit::PageControl* pages(QWidget* parent)
    {
        auto* pc = named(new kit::PageControl(parent), "pages");
        // One grid fills this page, so the page caption can serve as its name. The next page holds
        // a grid and a tree, and its caption would fit both, so gridFirst stays without a name.
        kit::TabSheet* single = pc->addPage(QStringLiteral("Materials"), QStringLiteral("pageSingle"));
        (new QVBoxLayout(single))->addWidget(named(new QTableView(single), "gridSingle"));
        kit::TabSheet* pair = pc->addPage(QStringLiteral("Works"), QStringLiteral("pagePair"));
        auto* l = new QVBoxLayout(pair);
        l->addWidget(named(new QTableView(pair), "gridFirst"));
        l->addWidget(named(new QTreeView(pair), "treeSecond"));
        return pc;
    }

private Q_SLOTS:
    void initTestCase()
    {
        kit::installAccessibleNames();
        kit::installAccessibleNames(); // a second call adds nothing
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("Reference tables"));
        auto* l = new QHBoxLayout(m_window.get());
        l->addWidget(recordPanel(m_window.get()));
        l->addWidget(layoutPanel(m_window.get()));
        l->addWidget(pages(m_window.get()));
        m_area = new QMdiArea(m_window.get());
        l->addWidget(m_area);
        // Created without a parent; addSubWindow() puts it into a subwindow of the area, so it is
        // deleted together with m_window.
        m_child = new QWidget;
        m_child->setObjectName(QStringLiteral("childWindow"));
        m_child->setWindowTitle(QStringLiteral("Works"));
        m_area->addSubWindow(m_child);
        m_window->resize(1600, 600);
        m_window->show();
        m_window->activateWindow();
        // If this fails, Qt Test skips the test functions, as it does after any failure in
        // initTestCase().
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Every page once, as the user goes through them.
        auto* pc = m_window->findChild<kit::PageControl*>();
        pc->setActivePageIndex(1);
        // Lets the events queued by the page change run before any name is read.
        QCoreApplication::processEvents();
    }

    void cleanupTestCase() { m_window.reset(); }

    // Each row pairs an object name with the name to be read. An empty one is a real expectation:
    // the control must get no name, as a wrong one would mislead more than silence.
    void controlIsNamedByWhatIsReadNextToIt_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("label above") << "editName"
                                     << "Name";
        QTest::newRow("label above, not the one over the editor above") << "editMark"
                                                                        << "Mark";
        QTest::newRow("label on the left, same line") << "editCost"
                                                      << "Cost";
        QTest::newRow("no label near") << "editLoose"
                                       << "";
        QTest::newRow("buddy label") << "editPhone"
                                     << "Phone";
        QTest::newRow("another's buddy is not taken") << "editBelowBuddy"
                                                      << "";
        QTest::newRow("a label beside another control is not taken") << "editUnderCost"
                                                                     << "";
        QTest::newRow("name of the window's own") << "editOwn"
                                                  << "Own name";
        QTest::newRow("icon button: its tip") << "btnIcon"
                                              << "Refresh";
        QTest::newRow("box layout, first") << "editFrom"
                                           << "Dates between";
        QTest::newRow("box layout, past a stretch") << "editTo"
                                                    << "and";
        QTest::newRow("grid layout, on the left") << "comboUnit"
                                                  << "Unit";
        QTest::newRow("grid layout, above") << "editComment"
                                            << "Comment";
        QTest::newRow("line edit of a combo: the combo's") << "comboCurrencyEdit"
                                                           << "Currency";
        QTest::newRow("group box it fills alone") << "editFind"
                                                  << "Find";
        QTest::newRow("group box shared") << "editLow"
                                          << "";
        QTest::newRow("placeholder") << "editHinted"
                                     << "Type to search";
        QTest::newRow("grid alone on a page") << "gridSingle"
                                              << "Materials";
        QTest::newRow("grid sharing its page") << "gridFirst"
                                               << "";
        QTest::newRow("window in the working area") << "childWindow"
                                                    << "Works";
    }

    void controlIsNamedByWhatIsReadNextToIt()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QWidget* w = find(control);
        QVERIFY2(w, qPrintable(control));
        QCOMPARE(readName(w), name);
    }

    // The buttons inside an editor: a sign is read after the editor's name,
    // a tip as it is.
    void editButtonsAreNamed()
    {
        auto* date = m_window->findChild<QLineEdit*>(QStringLiteral("editDate"));
        QStringList names;
        for (QToolButton* b : date->findChildren<QToolButton*>())
            names << readName(b);
        // The order of the child buttons is of no interest, so it is removed before comparing. The
        // comparison still fixes their number at two.
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("Date ..."), QStringLiteral("Pick from the calendar")}));
    }

    // A combo reads its label as its name and what it shows as its value; its
    // action opens and closes the list.
    void comboReadsNameAndValue()
    {
        auto* unit = m_window->findChild<QComboBox*>(QStringLiteral("comboUnit"));
        unit->addItems({QStringLiteral("m2"), QStringLiteral("pcs")});
        unit->setCurrentIndex(1);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(unit);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Unit"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("pcs"));
        // The list is the combo's first child, and the next check goes the other way, from that
        // child back to index 0.
        QCOMPARE(iface->child(0)->object(), unit->view());
        QCOMPARE(iface->indexOfChild(iface->child(0)), 0);

        auto* currency = m_window->findChild<QComboBox*>(QStringLiteral("comboCurrency"));
        // This combo has no items, so the value can only come from the typed text and not from a
        // current entry.
        currency->setEditText(QStringLiteral("USD"));
        QAccessibleInterface* typed = QAccessible::queryAccessibleInterface(currency);
        QCOMPARE(typed->text(QAccessible::Name), QStringLiteral("Currency"));
        QCOMPARE(typed->text(QAccessible::Value), QStringLiteral("USD"));
        QVERIFY(typed->state().editable);

        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(iface->state().collapsed);
        // The same action opens and closes the list, so the state is checked before and after the
        // first call. The popup may need a while to appear or go, hence the waiting checks.
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(unit->view()->isVisible());
        QVERIFY(iface->state().expanded);
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(!unit->view()->isVisible());
    }

    // A record panel folded for a narrow window keeps each label over its
    // own editor (labels sized to their text end above their editors), so
    // the names read from the places stay right.
    void foldedPanelKeepsEachLabelOverItsEditor()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        auto* content = new QWidget;
        QList<QLineEdit*> editors;
        for (int col = 0; col < 4; ++col) {
            // Columns start at 16, 196, 376 and 556, each 164 wide with a gap of 16. The last ends
            // at 720, which with a margin of 16 makes the minimum width of 736 below.
            labelAt(content, QStringLiteral("Label %1").arg(col), 16 + col * 180, 8);
            editors << editAt(content, "edit", 16 + col * 180, 26, 164);
        }
        content->setMinimumSize(736, 60);
        area.setWidget(content);
        auto* narrow = new kit::NarrowPanel(&area);
        // Two columns would need 360, so at a width of 300 only one fits and the panel has to
        // fold.
        area.resize(300, 400);
        area.show();
        QCoreApplication::processEvents();
        // Without this check the names could come out right on a panel that was never folded, and
        // the test would prove nothing.
        QVERIFY(narrow->folded());
        for (int col = 0; col < 4; ++col)
            QCOMPARE(kit::accessibleNameFor(editors[col]), QStringLiteral("Label %1").arg(col));
    }

    // A name the rule gave follows its label and the caption it came from;
    // a name set by the window's code stays.
    void givenNameFollowsItsSource()
    {
        auto* panel = m_window->findChild<QWidget*>(QStringLiteral("recordPanel"));
        auto* edit = m_window->findChild<QLineEdit*>(QStringLiteral("editName"));
        QLabel* label = nullptr;
        // The labels carry no object names, so this one is found by its text, which has to happen
        // before the text is changed.
        for (QLabel* l : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->text() == QStringLiteral("Name"))
                label = l;
        QVERIFY(label);
        label->setText(QStringLiteral("Full name"));
        // Focus events reach a widget only in the active window, and the scroll area shown by the
        // test before may have taken activation. The editor's name is read after it gains focus.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        edit->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(readName(edit), QStringLiteral("Full name"));

        // Unlike the editor, the window is read straight after its title changes, with no focus
        // change between.
        m_child->setWindowTitle(QStringLiteral("Works of flat 5"));
        QCOMPARE(readName(m_child), QStringLiteral("Works of flat 5"));

        auto* own = m_window->findChild<QLineEdit*>(QStringLiteral("editOwn"));
        // Goes through the same focus change that refreshed editName, to show that it does not
        // replace a name set by code.
        own->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(readName(own), QStringLiteral("Own name"));
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
