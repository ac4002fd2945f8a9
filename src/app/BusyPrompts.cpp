/*
 * Gives a connection the four callbacks it uses while the database is busy: a cursor to show
 * waiting, a question whether to try again, an abort after giving up, and a question about a kept
 * record. All text is translated when a box is shown.
 */
#include "app/BusyPrompts.h"

#include "app/DatabaseChoice.h"
#include "kit/data/Connection.h"
#include "kit/ui/Abort.h"
#include "kit/ui/DialogService.h"
#include "shared/Translation.h"

#include <QCursor>
#include <QGuiApplication>

void InstallBusyPrompts(kit::Connection* connection)
{
    kit::Connection::BusyHooks hooks;
    hooks.waiting = [](bool waiting) {
        // The cast also fails when there is no application object, so a run without windows never
        // touches the cursor.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        // Qt keeps override cursors on a stack, so each call with true needs one later call with
        // false.
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    hooks.askRetry = [connection] {
        // The name is read when the question is asked. The lambda keeps a bare pointer, so the
        // connection must be alive whenever its hook runs.
        const QString text = TranslateFormat(QStringLiteral("TNS_DB_BUSY_RETRY"),
                                             {ShownDatabaseName(connection->databaseName())});
        return kit::DialogService::instance()->messageBox(text, TranslateKey(QStringLiteral("TNS_WARNING")),
                                                          kit::MB_RETRYCANCEL | kit::MB_ICONWARNING) ==
            kit::IDRETRY;
    };
    // The user has read the box: nothing more to say.
    hooks.gaveUp = [] { kit::abort(); };
    // Only a Yes gives true; any other answer counts as No.
    hooks.askSaveKept = [] {
        return kit::DialogService::instance()->messageBox(TranslateKey(QStringLiteral("TNS_DB_SAVE_KEPT")),
                                                          TranslateKey(QStringLiteral("TNS_WARNING")),
                                                          kit::MB_YESNO | kit::MB_ICONQUESTION) == kit::IDYES;
    };
    connection->setBusyHooks(hooks);
}
