#include "framework/FormSupport.h"

#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/ui/Application.h>

#include <QWidget>

namespace {

void say(const char* key, const QString& what)
{
    const QString reason = kit::exceptionMessage(std::current_exception());
    if (reason.isEmpty())
        return; // Abort: the user cancelled, or was told already
    kit::logException(what);
    try {
        kit::showErrorBox(TranslateFormat(QLatin1String(key), {what}) + QStringLiteral("\n\n") + reason);
    } catch (...) {
        // The box itself failed: the log above keeps the reason.
    }
}

} // namespace

bool IsInside(const QWidget* w, const QWidget* container)
{
    return w && container && (w == container || container->isAncestorOf(w));
}

bool OpenList(kit::DataSet* ds, const QString& what)
{
    if (!ds)
        return false;
    if (ds->isActive())
        return true;
    // Windows open their tabs' lists again at every activation, and the
    // error box itself takes the activation away: a list that goes on
    // failing is told once, then only logged, until it opens again.
    static const char* const told = "tervaneOpenFailureTold";
    try {
        ds->open();
    } catch (...) {
        if (ds->property(told).toBool())
            kit::logException(what);
        else if (!kit::exceptionMessage(std::current_exception()).isEmpty()) {
            ds->setProperty(told, true);
            say("TNS_LIST_NOT_OPENED", what);
        }
    }
    if (ds->isActive())
        ds->setProperty(told, QVariant());
    return ds->isActive();
}

void CloseList(kit::DataSet* ds, const QString& what)
{
    if (!ds)
        return;
    try {
        ds->close();
    } catch (...) {
        say("TNS_LIST_NOT_CLOSED", what);
    }
}
