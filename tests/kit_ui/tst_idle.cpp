/*
 * Tests callbacks that run each time the event loop is about to wait: their order, their tie to an
 * owner, nested rounds and what becomes of exceptions. IdleUpdates::instance() is shared by all
 * tests, and a callback leaves it when its owner is destroyed, so the owners here do not outlive
 * their test. The first test runs a real loop; the others start rounds directly through idlePoint.
 */
#include "kit/ui/Abort.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/ScriptedDialogs.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace kit;

namespace {

// Emits the dispatcher's own signal, on which IdleUpdates starts a round. The round is over when
// this returns, so tests can check its effects on the next line.
void idlePoint()
{
    Q_EMIT QAbstractEventDispatcher::instance()->aboutToBlock();
}

class Counter : public QObject {
public:
    int events = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            ++events;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

class TestIdle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsAfterThePendingEventsBeforeWaiting();
    void eachCallbackRunsOncePerIdlePointInOrder();
    void aNestedLoopDoesNotStartAnotherRound();
    void endsWithItsOwner();
    void ownerDestroyedDuringARoundIsSkipped();
    void errorIsReportedOnceUntilTheCallbackRecovers();
    void abortIsSilentAndOthersStillRun();
};

void TestIdle::runsAfterThePendingEventsBeforeWaiting()
{
    // Whatever the dispatcher, a round runs after the last events were handled
    // and before the loop waits: the loop below only ends from such a round.
    QObject owner;
    Counter target;
    QEventLoop loop;
    // A round that comes too early, with fewer than three events handled, does nothing; the loop
    // goes on until a later round sees all three.
    IdleUpdates::instance()->add(&owner, [&] {
        if (target.events == 3)
            loop.quit();
    });
    for (int i = 0; i < 3; ++i)
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // Only a guard against a hang.
    bool hung = false;
    // With loop as its context the timer is dropped when the loop object goes, so the lambda
    // cannot run later on dead locals.
    QTimer::singleShot(10000, &loop, [&] {
        hung = true;
        loop.quit();
    });
    loop.exec();
    QVERIFY(!hung);
}

void TestIdle::eachCallbackRunsOncePerIdlePointInOrder()
{
    QObject owner;
    QStringList order;
    IdleUpdates::instance()->add(&owner, [&] { order << "actions"; });
    IdleUpdates::instance()->add(&owner, [&] { order << "status"; });
    idlePoint();
    QCOMPARE(order, QStringList({"actions", "status"}));
    idlePoint();
    // Two callbacks in two rounds make four entries.
    QCOMPARE(order.size(), 4);
}

void TestIdle::aNestedLoopDoesNotStartAnotherRound()
{
    QObject owner;
    int runs = 0;
    IdleUpdates::instance()->add(&owner, [&] {
        ++runs;
        // As a modal box would: its loop reaches idle points of its own.
        idlePoint();
        // Both ways into a round are tried from inside one, the signal and the direct call. If
        // either started another round, the callback would call itself without end.
        IdleUpdates::instance()->runNow();
    });
    idlePoint();
    QCOMPARE(runs, 1);
    // The running mark must be cleared after the round, or no later round would start.
    QVERIFY(!IdleUpdates::instance()->isRunning());
}

void TestIdle::endsWithItsOwner()
{
    int runs = 0;
    // The shared instance may already hold other callbacks, so the count is compared with its
    // starting value and not with zero.
    const int before = IdleUpdates::instance()->count();
    auto* owner = new QObject;
    IdleUpdates::instance()->add(owner, [&] { ++runs; });
    QCOMPARE(IdleUpdates::instance()->count(), before + 1);
    delete owner;
    QCOMPARE(IdleUpdates::instance()->count(), before);
    idlePoint();
    QCOMPARE(runs, 0);
}

void TestIdle::ownerDestroyedDuringARoundIsSkipped()
{
    QObject first;
    auto* second = new QObject;
    int secondRuns = 0;
    // Added first, so it runs first and deletes second while that owner's callback is still due in
    // the same round. Calling it then would act for a dead owner.
    IdleUpdates::instance()->add(&first, [&] { delete second; });
    IdleUpdates::instance()->add(second, [&] { ++secondRuns; });
    idlePoint();
    QCOMPARE(secondRuns, 0);
}

void TestIdle::errorIsReportedOnceUntilTheCallbackRecovers()
{
    ScriptedDialogs dialogs;
    QObject owner;
    bool fail = true;
    IdleUpdates::instance()->add(&owner, [&] {
        if (fail)
            throw std::runtime_error("no such column: Summa");
    });
    for (int i = 0; i < 3; ++i)
        idlePoint();
    // Three failing rounds give one box; otherwise a lasting error would bring up a new box at
    // each idle point.
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QCOMPARE(dialogs.messageBoxes().first().text, QString("no such column: Summa"));

    fail = false;
    // One round without an error arms the report again. Of the two failures that follow only the
    // first is shown, so the total is 1 + 1 = 2.
    idlePoint();
    fail = true;
    idlePoint();
    idlePoint();
    QCOMPARE(dialogs.messageBoxes().size(), 2);
}

void TestIdle::abortIsSilentAndOthersStillRun()
{
    ScriptedDialogs dialogs(ScriptedDialogs::Unscripted::Strict);
    QObject owner;
    int after = 0;
    // The aborting callback comes first, so the count from the second proves that the round went
    // on past it.
    IdleUpdates::instance()->add(&owner, [] { kit::abort(); });
    IdleUpdates::instance()->add(&owner, [&] { ++after; });
    idlePoint();
    QCOMPARE(after, 1);
    QVERIFY(dialogs.calls().isEmpty());
}

QTEST_MAIN(TestIdle)
#include "tst_idle.moc"
