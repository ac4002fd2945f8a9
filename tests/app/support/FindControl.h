#pragma once
// Finds a window's controls the way a user's tool does: by component name
// (objectName) or by accessible name. A missing control fails the test at
// once, naming what was looked for, instead of crashing on a null pointer.

#include <QAccessible>
#include <QByteArray>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace test_support {

// Thrown out of a test function so that the test stops at the missing control;
// Qt Test reports the exception's text.
class MissingControl : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template<class T>
T* the(const QObject* root, const char* name)
{
    if (!root) {
        QTest::qFail(qPrintable(QStringLiteral("no window to look for %1 in").arg(QLatin1String(name))),
                     __FILE__, __LINE__);
        throw MissingControl(std::string("no window to look for ") + name);
    }
    T* found = root->findChild<T*>(QLatin1String(name));
    if (!found) {
        const QString text =
            QStringLiteral("%1 has no %2 named %3")
                .arg(root->objectName(), QLatin1String(T::staticMetaObject.className()), QLatin1String(name));
        QTest::qFail(qPrintable(text), __FILE__, __LINE__);
        throw MissingControl(text.toStdString());
    }
    return found;
}

template<class T>
T* the(const QObject* root, const QString& name)
{
    return the<T>(root, name.toUtf8().constData());
}

// The same below a window held by a smart pointer.
template<class T, class P>
requires requires(const P& p)
{
    static_cast<const QObject*>(p.get());
}
T* the(const P& root, const char* name)
{
    return the<T>(static_cast<const QObject*>(root.get()), name);
}

// The control of that accessible name, as a screen reader finds it.
template<class T>
T* theNamed(const QObject* root, const QString& accessibleName)
{
    if (root)
        for (T* w : root->findChildren<T*>())
            if (w->accessibleName() == accessibleName)
                return w;
    const QString text = QStringLiteral("no %1 with the accessible name \"%2\"")
                             .arg(QLatin1String(T::staticMetaObject.className()), accessibleName);
    QTest::qFail(qPrintable(text), __FILE__, __LINE__);
    throw MissingControl(text.toStdString());
}

} // namespace test_support

using test_support::the;
using test_support::theNamed;

#include <QAction>

namespace test_support {

// Runs a command as its menu item or shortcut sends it. Unlike
// QAction::trigger it reaches a command that is disabled too, so that a test
// shows the command itself refusing (a stale menu, a shortcut before the idle
// update).
inline void fire(QAction* action)
{
    emit action->triggered(false);
}

} // namespace test_support

using test_support::fire;
