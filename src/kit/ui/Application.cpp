/*
 * Turns an exception that escapes an event handler or a guarded function into an error box. notify
 * and runGuarded catch it and pass it as an exception_ptr to handleException, which drops Abort,
 * gets the text from exceptionMessage and shows it. The captions, texts and font sit in
 * function-local statics, built on first use, so they work before an application object exists.
 */
#include "kit/ui/Application.h"

#include "kit/log/Log.h"
#include "kit/ui/Abort.h"
#include "kit/ui/Accessibility.h"
#include "kit/ui/DialogService.h"

#include <QtGlobal>

#include <optional>

namespace kit {

namespace {

QString& errorCaptionRef()
{
    static QString caption = QStringLiteral("Error");
    return caption;
}

QString& unknownErrorRef()
{
    static QString text = QStringLiteral("Unknown error");
    return text;
}

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Needs qApp, which the base constructor has set by now; without it the call would do nothing.
    installAccessibleNames();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The handler of last resort: an exception must not leave the event
        // loop, so it is shown here.
        handleException(std::current_exception());
        return false;
    }
}

QString Application::errorCaption()
{
    return errorCaptionRef();
}

void Application::setErrorCaption(const QString& caption)
{
    errorCaptionRef() = caption;
}

QString Application::unknownErrorText()
{
    return unknownErrorRef();
}

void Application::setUnknownErrorText(const QString& text)
{
    unknownErrorRef() = text;
}

namespace {
// Empty means no font was chosen; programFont then asks QApplication::font() on each call and so
// follows later changes of the default.
std::optional<QFont>& programFontRef()
{
    static std::optional<QFont> font;
    return font;
}
} // namespace

QFont Application::programFont()
{
    return programFontRef() ? *programFontRef() : QApplication::font();
}

void Application::setProgramFont(const QFont& font)
{
    programFontRef() = font;
}

void Application::resetProgramFont()
{
    programFontRef().reset();
}

QString exceptionMessage(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined, so it is ruled out first.
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        // Abort derives from std::exception, so this clause must stay first, or "Operation
        // aborted" would be shown.
        return QString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return unknownErrorRef();
    }
}

void showErrorBox(const QString& message)
{
    DialogService::instance()->messageBox(message, errorCaptionRef(), MB_OK | MB_ICONERROR);
}

namespace {
// Whether error is the silent Abort (nothing to show or write).
bool isAbort(std::exception_ptr error)
{
    // error must not be null here; both callers test that first.
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

void handleException(std::exception_ptr error)
{
    if (!error || isAbort(error))
        return;
    // Fetched outside the try so that the catch below can still log it.
    const QString message = exceptionMessage(error);
    try {
        showErrorBox(message);
    } catch (...) {
        // The box itself failed; nowhere left to show it.
        logError(QStringLiteral("error box"), message);
    }
}

void logException(const QString& where, std::exception_ptr error)
{
    if (!error || isAbort(error))
        return;
    logError(where, exceptionMessage(error));
}

bool runGuarded(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        handleException(std::current_exception());
        // Abort gives false too, though no box appeared.
        return false;
    }
}

} // namespace kit
