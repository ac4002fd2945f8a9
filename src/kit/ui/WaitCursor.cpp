#include "kit/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace kit {

WaitCursor::WaitCursor()
{
    // Without a GUI application (console tools, some tests) there is no cursor.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (m_set && QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace kit
