/*
 * Pins down which pages count as showing, and in what order show and hide handlers run, when a
 * PageControl switches, nests, hides a tab or loses pages. The handler tests hook a Log to the
 * sheets, make a change and compare the recorded lines with an exact list, so an extra or missing
 * run fails as surely as a wrong order. Taking the lines also empties the log, so a comparison
 * covers just what happened since the previous take. Nested supplies three levels of controls for
 * the tests where a parent's switch reaches pages further down.
 */
#include "kit/ui/PageControl.h"
#include "kit/ui/ScriptedDialogs.h"

#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using namespace kit;

namespace {

// Records handler runs as "+Name" / "-Name", optionally with what was showing
// at that moment.
struct Log {
    QStringList lines;
    QList<TabSheet*> watched;

    // Names come out in the order of watched, not the order in which pages were shown.
    QString showing() const
    {
        QStringList s;
        for (TabSheet* t : watched)
            if (t->isShowing())
                s << t->objectName();
        return s.join(',');
    }
    void hook(TabSheet* sheet, bool withShowing = false)
    {
        // The handlers keep a pointer to this Log and read the showing pages when they run, so the
        // Log must stay in place for as long as they can be called. Assigning here replaces any
        // handler the sheet had.
        sheet->onShow = [this, sheet, withShowing] {
            lines << "+" + sheet->objectName() + (withShowing ? " [" + showing() + "]" : QString());
        };
        sheet->onHide = [this, sheet, withShowing] {
            lines << "-" + sheet->objectName() + (withShowing ? " [" + showing() + "]" : QString());
        };
    }
    QStringList take() { return std::exchange(lines, {}); }
};

// A job-window-like nesting: Summary | Material(Supply | RasMat(Rest)) .
struct Nested {
    PageControl outer;
    TabSheet* summary;
    TabSheet* material;
    PageControl* inner;
    TabSheet* supply;
    TabSheet* rasMat;
    PageControl* innermost;
    TabSheet* rest;
    // Members are destroyed in reverse, so the log goes before outer and its pages; this relies on
    // teardown running no handlers.
    Log log;

    Nested()
    {
        summary = outer.addPage("Summary", "TabSheet1");
        material = outer.addPage("Material", "TabSheetMaterial");
        // The inner control sits in a container, not right in the page.
        auto* box = new QWidget(material);
        (new QVBoxLayout(material))->addWidget(box);
        inner = new PageControl(box);
        (new QVBoxLayout(box))->addWidget(inner);
        supply = inner->addPage("Supply", "TabSheetSupply");
        rasMat = inner->addPage("RasMat", "TabSheetRasMat");
        innermost = new PageControl(rasMat);
        rest = innermost->addPage("Rest", "TabSheetMatRest");
        // Hooked after the whole tree is built, so the log starts empty whatever page activation
        // happened on the way.
        for (TabSheet* t : {summary, material, supply, rasMat, rest})
            log.hook(t);
    }
};

} // namespace

class TestPageControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newPageIsShownBeforeTheOldIsHidden();
    void nestedPagesShowOnlyWhileTheirParentDoes();
    void parentSwitchRunsNestedHandlersInOrder();
    void nestedControlWithoutCascade();
    void hiddenTabsKeepTheirIndex();
    void hidingTheActiveTabMovesToTheNextVisible();
    void userChangeAsksOnChangingAndCallsOnChange();
    void failingShowHandlerStillHidesTheOldPage();
    void pagesGoingAwayRunNoHandlers();
};

void TestPageControl::newPageIsShownBeforeTheOldIsHidden()
{
    PageControl pc;
    Log log;
    TabSheet* a = pc.addPage("A", "A");
    TabSheet* b = pc.addPage("B", "B");
    TabSheet* c = pc.addPage("C", "C");
    log.watched = {a, b, c};
    for (TabSheet* t : log.watched)
        log.hook(t, true);
    QCOMPARE(pc.activePage(), a);
    QVERIFY(a->isShowing());

    pc.setActivePage(b);
    // The old page still counts as showing while the new one's handler runs.
    QCOMPARE(log.take(), QStringList({"+B [A,B]", "-A [B]"}));
    pc.setActivePageIndex(2);
    QCOMPARE(log.take(), QStringList({"+C [B,C]", "-B [C]"}));
    // Selecting the page that is already active must run no handlers.
    pc.setActivePage(c);
    QVERIFY(log.take().isEmpty());
    QCOMPARE(pc.tabBar()->currentIndex(), 2);
}

void TestPageControl::nestedPagesShowOnlyWhileTheirParentDoes()
{
    Nested n;
    // The parent of inner is the box, so its sheet has to be found further up the parent chain.
    QCOMPARE(n.inner->enclosingSheet(), n.material);
    QVERIFY(n.summary->isShowing());
    // Active is relative to the page's own control; showing also needs the enclosing pages to be
    // active. Supply is selected in inner, but Material is not selected in outer.
    QVERIFY(n.supply->isActive());
    QVERIFY(!n.supply->isShowing());

    // Switching inside a page that does not show runs nothing.
    n.inner->setActivePage(n.rasMat);
    QVERIFY(n.log.take().isEmpty());
    QVERIFY(!n.rest->isShowing());

    n.outer.setActivePage(n.material);
    QVERIFY(n.rasMat->isShowing());
    QVERIFY(n.rest->isShowing());
    QVERIFY(!n.supply->isShowing());
}

void TestPageControl::parentSwitchRunsNestedHandlersInOrder()
{
    Nested n;
    n.inner->setActivePage(n.rasMat);
    n.outer.setActivePage(n.material);
    // Show handlers run from the outside in, and the old page's hide handler comes last.
    QCOMPARE(n.log.take(),
             QStringList({"+TabSheetMaterial", "+TabSheetRasMat", "+TabSheetMatRest", "-TabSheet1"}));

    n.inner->setActivePage(n.supply);
    QCOMPARE(n.log.take(), QStringList({"+TabSheetSupply", "-TabSheetRasMat", "-TabSheetMatRest"}));

    n.outer.setActivePage(n.summary);
    // RasMat and Rest were already hidden by the inner switch, so leaving Material reports Supply
    // alone beneath it.
    QCOMPARE(n.log.take(), QStringList({"+TabSheet1", "-TabSheetMaterial", "-TabSheetSupply"}));
    QVERIFY(!n.supply->isShowing());
}

void TestPageControl::nestedControlWithoutCascade()
{
    Nested n;
    n.inner->setCascadeHandlers(false);
    n.outer.setActivePage(n.material);
    // Without the cascade, Supply becomes visible with Material but its show handler stays silent.
    QCOMPARE(n.log.take(), QStringList({"+TabSheetMaterial", "-TabSheet1"}));
    QVERIFY(n.supply->isShowing());
    // Its own switches still run the handlers.
    n.inner->setActivePage(n.rasMat);
    QCOMPARE(n.log.take(), QStringList({"+TabSheetRasMat", "+TabSheetMatRest", "-TabSheetSupply"}));
}

void TestPageControl::hiddenTabsKeepTheirIndex()
{
    PageControl pc;
    pc.addPage("A", "A");
    TabSheet* b = pc.addPage("B", "B");
    TabSheet* c = pc.addPage("C", "C");
    b->setTabVisible(false);
    QCOMPARE(pc.pageCount(), 3);
    QCOMPARE(b->pageIndex(), 1);
    QCOMPARE(c->pageIndex(), 2);
    QCOMPARE(pc.page(1), b);
    QVERIFY(!pc.tabBar()->isTabVisible(1));
    QVERIFY(pc.tabBar()->isTabVisible(2));
    b->setTabVisible(true);
    QVERIFY(pc.tabBar()->isTabVisible(1));
}

void TestPageControl::hidingTheActiveTabMovesToTheNextVisible()
{
    PageControl pc;
    Log log;
    TabSheet* a = pc.addPage("A", "A");
    TabSheet* b = pc.addPage("B", "B");
    TabSheet* c = pc.addPage("C", "C");
    for (TabSheet* t : {a, b, c})
        log.hook(t);
    // B is not active, so hiding it logs nothing. Hiding A then has to skip index 1 and land on C
    // at index 2.
    b->setTabVisible(false);
    a->setTabVisible(false);
    QCOMPARE(pc.activePage(), c);
    QCOMPARE(log.take(), QStringList({"+C", "-A"}));
}

void TestPageControl::userChangeAsksOnChangingAndCallsOnChange()
{
    PageControl pc;
    Log log;
    TabSheet* a = pc.addPage("A", "A");
    TabSheet* b = pc.addPage("B", "B");
    log.hook(a);
    log.hook(b);
    bool allow = false;
    QList<TabSheet*> asked;
    // The answer is read from allow by reference, so flipping it later changes the outcome of the
    // next click.
    pc.onChanging = [&](TabSheet* next) {
        asked << next;
        return allow;
    };
    pc.onChange = [&] { log.lines << "change"; };
    pc.resize(300, 200);
    pc.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pc));

    const QPoint tabB = pc.tabBar()->tabRect(1).center();
    QTest::mouseClick(pc.tabBar(), Qt::LeftButton, {}, tabB);
    // The refused click did ask about B, yet both the active page and the tab bar's selection must
    // still be at A.
    QCOMPARE(asked, QList<TabSheet*> {b});
    QCOMPARE(pc.activePage(), a);
    QCOMPARE(pc.tabBar()->currentIndex(), 0);
    QVERIFY(log.take().isEmpty());

    allow = true;
    QTest::mouseClick(pc.tabBar(), Qt::LeftButton, {}, tabB);
    QCOMPARE(pc.activePage(), b);
    QCOMPARE(log.take(), QStringList({"+B", "-A", "change"}));

    // A switch made by the program asks nobody.
    asked.clear();
    pc.setActivePage(a);
    QVERIFY(asked.isEmpty());
    // The exact list also shows that onChange is not called here, since it would have added
    // "change".
    QCOMPARE(log.take(), QStringList({"+A", "-B"}));
}

void TestPageControl::failingShowHandlerStillHidesTheOldPage()
{
    ScriptedDialogs dialogs;
    PageControl pc;
    TabSheet* a = pc.addPage("A", "A");
    TabSheet* b = pc.addPage("B", "B");
    bool hidden = false;
    b->onShow = [] { throw std::runtime_error("no such table: WorkView"); };
    a->onHide = [&] { hidden = true; };
    pc.setActivePage(b);
    // The exception must not escape setActivePage or stop the switch halfway; its text ends up in
    // exactly one recorded message box.
    QVERIFY(hidden);
    QVERIFY(!a->isShowing());
    QCOMPARE(pc.activePage(), b);
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QCOMPARE(dialogs.messageBoxes().first().text, QString("no such table: WorkView"));
}

void TestPageControl::pagesGoingAwayRunNoHandlers()
{
    auto* pc = new PageControl;
    Log log;
    TabSheet* a = pc->addPage("A", "A");
    TabSheet* b = pc->addPage("B", "B");
    TabSheet* c = pc->addPage("C", "C");
    for (TabSheet* t : {a, b, c})
        log.hook(t);
    pc->setActivePage(b);
    // Drops the lines of the switch to B, so the final check sees the deletions alone.
    log.take();

    // Deleting an inactive page shifts B from index 1 to 0 without changing the selection.
    delete a;
    QCOMPARE(pc->pageCount(), 2);
    QCOMPARE(b->pageIndex(), 0);
    QCOMPARE(pc->activePage(), b);
    // Deleting the active page hands the selection to C, and even C's show handler must not run.
    delete b;
    QCOMPARE(pc->activePage(), c);
    // The control is on the heap so that it can be destroyed while the log is still there to be
    // checked.
    delete pc;
    QVERIFY(log.take().isEmpty());
}

QTEST_MAIN(TestPageControl)
#include "tst_pagecontrol.moc"
