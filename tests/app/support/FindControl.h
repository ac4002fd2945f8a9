#pragma once
// Finds a window's control or data set by its object name, as stored layouts
// and accessible names know it; a missing one fails the test at once.

#include <QObject>
#include <QString>
#include <QTest>

#include <stdexcept>

template<typename T>
T* the(const QObject* root, const QString& name)
{
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found) {
        const QByteArray what =
            "no " + QByteArray(T::staticMetaObject.className()) + " named " + name.toUtf8();
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        // The test goes no further than the missing control.
        throw std::runtime_error(what.toStdString());
    }
    return found;
}

template<typename T>
T* the(const QObject* root, const char* name)
{
    return the<T>(root, QString::fromLatin1(name));
}
