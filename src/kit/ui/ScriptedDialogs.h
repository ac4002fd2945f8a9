#pragma once
#include "kit/ui/DialogService.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace kit {

// One dialog the program asked for, as a test sees it.
struct DialogCall {
    enum class Kind { MessageBox, OpenFile, SaveFile, Font, PrintSetup, Print, Password };
    Kind kind = Kind::MessageBox;
    QString text; // message box text as given ("\r" kept); password: the label
    QString caption;
    int flags = 0;       // message box flags
    QString path;        // open: the directory; save: the initial file name
    QStringList filters; // as given
    int filterIndex = 0; // the filter index asked with (0 = none)
    QString defaultSuffix;
    QFont font; // the font the font dialog started from
    int maxPointSize = 0;
    int result = 0;        // message box: the ID answered
    QString fileName;      // file dialogs: the name answered (empty = cancelled)
    bool accepted = false; // font, print, file and password dialogs
};

// The dialog service of tests: answers from queues scripted beforehand and
// records every call. It installs itself on construction and puts the previous
// service back on destruction.
//
// A dialog with no scripted answer left is decided by the policy:
//  - Strict:  always a failure;
//  - OkBoxes (default): a box whose only button is OK answers IDOK, anything
//    else is a failure;
//  - Lenient: a box answers its default button, the other dialogs are cancelled.
// A scripted message-box answer that the box does not offer is a failure too.
// A failure goes to the failure handler; the default one calls qFatal with the
// dialog's text, so a missing answer can never be swallowed by a catch in the
// program. A handler that returns makes the dialog answer 0 / cancel.
class ScriptedDialogs : public DialogService {
public:
    enum class Unscripted { Strict, OkBoxes, Lenient };

    explicit ScriptedDialogs(Unscripted policy = Unscripted::OkBoxes);
    ~ScriptedDialogs() override;

    void setPolicy(Unscripted policy) { m_policy = policy; }
    Unscripted policy() const { return m_policy; }
    void setFailureHandler(std::function<void(const QString& message)> handler);

    // Scripting; each call queues one answer, consumed in order per kind.
    ScriptedDialogs& answerMessageBox(int id);
    // File dialogs (open and save share one queue); filterIndex 0 keeps the
    // caller's index.
    ScriptedDialogs& answerFile(const QString& fileName, int filterIndex = 0);
    ScriptedDialogs& cancelFile();
    // A font larger than the caller's limit comes back clamped, as from the
    // real dialog.
    // color: the colour chosen when the caller asks for one (invalid = keep).
    ScriptedDialogs& answerFont(const QFont& font, const QColor& color = QColor());
    ScriptedDialogs& cancelFont();
    // Print setup and print dialogs share one queue.
    ScriptedDialogs& answerPrint(bool accept);
    // The password typed (not recorded in the calls), or Cancel.
    ScriptedDialogs& answerPassword(const QString& password);
    ScriptedDialogs& cancelPassword();

    // What was asked.
    const QList<DialogCall>& calls() const { return m_calls; }
    QList<DialogCall> calls(DialogCall::Kind kind) const;
    QList<DialogCall> messageBoxes() const { return calls(DialogCall::Kind::MessageBox); }
    DialogCall lastCall() const { return m_calls.isEmpty() ? DialogCall() : m_calls.constLast(); }
    void clearCalls() { m_calls.clear(); }
    // Scripted answers not used yet (a test may check that all were consumed).
    int pendingAnswers() const;
    QStringList failures() const { return m_failures; }

    int messageBox(const QString& text, const QString& caption, int flags) override;
    QString getOpenFileName(const QString& caption, const QString& dir, const QStringList& filters,
                            int* filterIndex = nullptr, const QString& defaultSuffix = QString()) override;
    QString getSaveFileName(const QString& caption, const QString& fileName, const QStringList& filters,
                            int* filterIndex = nullptr, const QString& defaultSuffix = QString()) override;
    bool getFont(QFont& font, int maxPointSize = 0, const QString& caption = QString(),
                 QColor* color = nullptr) override;
    bool printSetup(QPrinter& printer) override;
    bool printDialog(QPrinter& printer) override;
    bool getPassword(const QString& caption, const QString& label, QString& password) override;

private:
    struct FileAnswer {
        QString fileName;
        int filterIndex = 0;
    };
    struct FontAnswer {
        bool accept = false;
        QFont font;
        QColor color;
    };

    void fail(const QString& message);
    QString fileDialog(DialogCall call, int* filterIndex);
    bool printCall(DialogCall::Kind kind);

    DialogService* m_previous = nullptr;
    Unscripted m_policy;
    std::function<void(const QString&)> m_failureHandler;
    std::deque<int> m_boxAnswers;
    std::deque<FileAnswer> m_fileAnswers;
    std::deque<FontAnswer> m_fontAnswers;
    std::deque<bool> m_printAnswers;
    std::deque<std::optional<QString>> m_passwordAnswers; // nullopt: Cancel
    QList<DialogCall> m_calls;
    QStringList m_failures;
};

} // namespace kit
