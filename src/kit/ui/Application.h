#pragma once
#include <QApplication>
#include <QFont>
#include <QString>

#include <exception>
#include <functional>

namespace kit {

// The application object: an exception that leaves an event handler ends up
// here. The silent Abort is swallowed; any other exception is shown in the
// standard error box with its own message. It also names the controls of
// every window for screen readers (installAccessibleNames).
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Caption of the standard error box ("Error" until the program sets its
    // translated text). Static, so that it also serves without an Application.
    static QString errorCaption();
    static void setErrorCaption(const QString& caption);
    // Message for an exception that is not a std::exception.
    static QString unknownErrorText();
    static void setUnknownErrorText(const QString& text);
    // The font the program's windows use: the font command's choice, else
    // the application's default.
    static QFont programFont();
    static void setProgramFont(const QFont& font);
    static void resetProgramFont();
};

// The message an exception would show: what() (UTF-8) of a std::exception,
// the unknown-error text otherwise, empty for Abort.
QString exceptionMessage(std::exception_ptr error);

// What notify does, for code outside an event handler: Abort is swallowed,
// any other exception is shown with showErrorBox. Never throws.
void handleException(std::exception_ptr error = std::current_exception());

// Writes the message of the exception being handled (or of error) to the
// program's log; the silent Abort is not written. Never throws.
void logException(const QString& where, std::exception_ptr error = std::current_exception());

// Runs fn; an exception is handled by handleException. True when fn returned
// normally.
bool runGuarded(const std::function<void()>& fn);

// The standard error box: the message with errorCaption(), an OK button and
// the error icon, through the dialog service.
void showErrorBox(const QString& message);

} // namespace kit
