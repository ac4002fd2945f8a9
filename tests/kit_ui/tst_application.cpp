/*
 * Checks that an exception leaving event handling ends as one recorded error box, while
 * kit::abort() ends the operation with no box. Events reach the receivers directly, through the
 * posted queue or as button clicks, and the handler throws on the way back through
 * kit::Application. The boxes land in the ScriptedDialogs that init() sets up before each test, so
 * the tests read text, caption and flags without a window to close. The same rules are checked for
 * runGuarded() and handleException(), which work without an event loop.
 */
#include "kit/ui/Abort.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScriptedDialogs.h"
#include "kit/ui/WaitCursor.h"

#include <QPushButton>
#include <QtTest>

#include <stdexcept>

using namespace kit;

namespace {

enum class Throw { Abort, Runtime, Utf8, NotStd };

void throwKind(Throw kind)
{
    // No case has a break because each one leaves by throwing. The Abort case relies on
    // kit::abort() not returning: otherwise control would fall into the next case and a "disk
    // full" box would appear.
    switch (kind) {
    case Throw::Abort:
        kit::abort();
    case Throw::Runtime:
        throw std::runtime_error("disk full");
    case Throw::Utf8:
        throw std::runtime_error(QString::fromUtf8("нет такой таблицы: Works").toStdString());
    case Throw::NotStd:
        throw 42;
    }
}

// An object whose event handler fails the way the test asks.
class Thrower : public QObject {
public:
    Throw kind = Throw::Runtime;
    int handled = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Counted before the throw, so handled == 1 proves the event arrived once even though the
        // handler did not finish.
        ++handled;
        throwKind(kind);
        return true;
    }
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void eventHandlerExceptions_data();
    void eventHandlerExceptions();
    void exceptionFromAButtonSlotIsReportedEachTime();
    void postedEventExceptionIsReported();
    void guardedCallsOutsideTheEventLoop();
    void waitCursorComesBackAfterAThrow();

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestApplication::init()
{
    // OkBoxes answers plain OK boxes with IDOK without a script, so an error report neither blocks
    // nor counts as a failure.
    m_dialogs = std::make_unique<ScriptedDialogs>(ScriptedDialogs::Unscripted::OkBoxes);
    Application::setErrorCaption(QString::fromUtf8("Ошибка"));
}

void TestApplication::eventHandlerExceptions_data()
{
    // The enum travels as an int, which QTest can store without registering a new type; the test
    // casts it back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message"); // empty: no box at all
    QTest::newRow("abort is silent") << int(Throw::Abort) << QString();
    QTest::newRow("own message") << int(Throw::Runtime) << QString("disk full");
    QTest::newRow("utf-8 message") << int(Throw::Utf8) << QString::fromUtf8("нет такой таблицы: Works");
    QTest::newRow("not a std::exception") << int(Throw::NotStd) << Application::unknownErrorText();
}

void TestApplication::eventHandlerExceptions()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    Thrower t;
    t.kind = Throw(kind);
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&t, &e);
    QCOMPARE(t.handled, 1);

    const QList<DialogCall> boxes = m_dialogs->messageBoxes();
    if (message.isEmpty()) {
        QVERIFY(boxes.isEmpty());
        return;
    }
    // The count is checked first: QCOMPARE leaves the test on a mismatch, so boxes[0] is not read
    // from an empty list.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, message);
    QCOMPARE(boxes[0].caption, QString::fromUtf8("Ошибка"));
    QCOMPARE(boxes[0].flags, MB_OK | MB_ICONERROR);
}

void TestApplication::exceptionFromAButtonSlotIsReportedEachTime()
{
    QPushButton button("Go");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        throw std::runtime_error("constraint failed");
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // notify answers "not handled" for the event that threw.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not accepted by receiving widget"));
    // Each ignoreMessage() covers one warning, and an expected warning that does not come fails
    // the test, so two clicks need exactly two calls.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not accepted by receiving widget"));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    // The second click shows that the first throw left the button usable and that a repeated
    // message is reported again, not merged.
    QCOMPARE(clicks, 2);
    QCOMPARE(m_dialogs->messageBoxes().size(), 2);
    QCOMPARE(m_dialogs->messageBoxes().last().text, QString("constraint failed"));
}

void TestApplication::postedEventExceptionIsReported()
{
    Thrower t;
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    // Delivers the queued event at once, with no event loop running. The queue owns the posted
    // event, which is why it is made with new.
    QCoreApplication::sendPostedEvents(&t, QEvent::User);
    QCOMPARE(t.handled, 1);
    QCOMPARE(m_dialogs->messageBoxes().size(), 1);
    QCOMPARE(m_dialogs->messageBoxes().first().text, QString("disk full"));
}

void TestApplication::guardedCallsOutsideTheEventLoop()
{
    // The result tells whether the callable ran to its end: true here, false for both an abort and
    // an error.
    QVERIFY(runGuarded([] {}));
    QVERIFY(!runGuarded([] { kit::abort(); }));
    QVERIFY(m_dialogs->messageBoxes().isEmpty());
    QVERIFY(!runGuarded([] { throw std::logic_error("bad state"); }));
    QCOMPARE(m_dialogs->messageBoxes().size(), 1);
    QCOMPARE(m_dialogs->messageBoxes().first().text, QString("bad state"));

    // Neither a null pointer nor an Abort may add a box, so the count stays at the one from "bad
    // state".
    handleException(nullptr);
    handleException(std::make_exception_ptr(Abort()));
    QCOMPARE(m_dialogs->messageBoxes().size(), 1);
    QCOMPARE(exceptionMessage(std::make_exception_ptr(Abort())), QString());
}

void TestApplication::waitCursorComesBackAfterAThrow()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    runGuarded([] {
        WaitCursor outer;
        {
            WaitCursor inner;
        }
        // The inner cursor has already gone, yet the outer one must still show: nested wait
        // cursors end one level at a time.
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Unwinding destroys outer before runGuarded() returns, and that is what clears the
        // override cursor checked below.
        throw std::runtime_error("locked");
    });
    QVERIFY(!QGuiApplication::overrideCursor());
}

// QTEST_MAIN would make a plain QApplication; these tests need ours.
int main(int argc, char** argv)
{
    kit::Application app(argc, argv);
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
