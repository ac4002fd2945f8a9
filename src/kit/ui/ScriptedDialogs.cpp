/*
 * Answers dialogs from queues filled beforehand, one queue per kind of answer, oldest first. A
 * request fills a DialogCall, pops its answer, appends the record to m_calls and hands the result
 * back through the return value and the caller's arguments. With an empty queue the policy chooses
 * between a quiet default and fail(), which notes the message and then calls the handler or ends
 * the program. Records are appended before fail() runs, so a throwing handler still leaves the
 * request in calls().
 */
#include "kit/ui/ScriptedDialogs.h"

#include <QtGlobal>

namespace kit {

namespace {

// Hexadecimal keeps the flag bits readable in a failure message: 36 comes out as 0x24.
QString describeFlags(int flags)
{
    return QStringLiteral("0x%1").arg(flags, 0, 16);
}

} // namespace

ScriptedDialogs::ScriptedDialogs(Unscripted policy)
    : m_previous(DialogService::instance())
    , m_policy(policy)
{
    // m_previous was read in the initializer list; reading it after this line would yield this
    // object itself.
    DialogService::setInstance(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // A service installed later and still current stays in place.
    if (DialogService::instance() == this)
        DialogService::setInstance(m_previous);
}

void ScriptedDialogs::setFailureHandler(std::function<void(const QString&)> handler)
{
    // An empty function brings qFatal back, since fail() tests the handler before calling it.
    m_failureHandler = std::move(handler);
}

ScriptedDialogs& ScriptedDialogs::answerMessageBox(int id)
{
    m_boxAnswers.push_back(id);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFile(const QString& fileName, int filterIndex)
{
    // fileDialog() takes an empty name as Cancel, whatever the filter index.
    m_fileAnswers.push_back({fileName, filterIndex});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelFile()
{
    return answerFile(QString());
}

ScriptedDialogs& ScriptedDialogs::answerFont(const QFont& font, const QColor& color)
{
    m_fontAnswers.push_back({true, font, color});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelFont()
{
    m_fontAnswers.push_back({false, QFont(), QColor()});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPrint(bool accept)
{
    m_printAnswers.push_back(accept);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPassword(const QString& password)
{
    // An empty password is still an accepted answer, unlike an empty file name; only nullopt means
    // Cancel.
    m_passwordAnswers.emplace_back(password);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelPassword()
{
    m_passwordAnswers.emplace_back(std::nullopt);
    return *this;
}

QList<DialogCall> ScriptedDialogs::calls(DialogCall::Kind kind) const
{
    QList<DialogCall> out;
    for (const DialogCall& c : m_calls)
        if (c.kind == kind)
            out << c;
    return out;
}

int ScriptedDialogs::pendingAnswers() const
{
    return int(m_boxAnswers.size() + m_fileAnswers.size() + m_fontAnswers.size() + m_printAnswers.size() +
               m_passwordAnswers.size());
}

void ScriptedDialogs::fail(const QString& message)
{
    // Noted before the handler runs, so failures() holds the message even if the handler throws.
    m_failures << message;
    if (m_failureHandler)
        m_failureHandler(message);
    else
        qFatal("ScriptedDialogs: %s", qPrintable(message));
}

int ScriptedDialogs::messageBox(const QString& text, const QString& caption, int flags)
{
    DialogCall call;
    call.kind = DialogCall::Kind::MessageBox;
    call.text = text;
    call.caption = caption;
    call.flags = flags;
    const QList<int> buttons = buttonsOf(flags);
    int result = 0;
    if (!m_boxAnswers.empty()) {
        // Popped before it is checked, so a wrong answer is used up: a queued IDYES for a box with
        // only OK fails, and the next box gets the next answer.
        result = m_boxAnswers.front();
        m_boxAnswers.pop_front();
        if (!buttons.contains(result)) {
            m_calls << call;
            // The number goes in first, then the three strings in one arg() call. That call
            // replaces them in a single pass, so a %1 inside the dialog's own text is not taken
            // for a placeholder.
            fail(QStringLiteral("scripted answer %1 is not a button of the message box \"%2\" "
                                "(caption \"%3\", flags %4)")
                     .arg(result)
                     .arg(text, caption, describeFlags(flags)));
            return 0;
        }
    } else if (m_policy == Unscripted::Lenient ||
               (m_policy == Unscripted::OkBoxes && buttons == QList<int> {IDOK})) {
        // OkBoxes gets here only when the button list is exactly OK; a box with OK and Cancel goes
        // to the failure below.
        result = defaultButtonOf(flags);
    } else {
        m_calls << call;
        fail(QStringLiteral("no scripted answer for the message box \"%1\" (caption \"%2\", "
                            "flags %3)")
                 .arg(text, caption, describeFlags(flags)));
        return 0;
    }
    call.result = result;
    m_calls << call;
    return result;
}

// call is a copy that is completed and recorded here, while filterIndex points at the caller's
// variable and may be null.
QString ScriptedDialogs::fileDialog(DialogCall call, int* filterIndex)
{
    call.filterIndex = filterIndex ? *filterIndex : 0;
    if (m_fileAnswers.empty()) {
        m_calls << call;
        if (m_policy != Unscripted::Lenient)
            fail(QStringLiteral("no scripted answer for the file dialog \"%1\" (%2)")
                     .arg(call.caption, call.path));
        return QString();
    }
    const FileAnswer a = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    call.fileName = a.fileName;
    call.accepted = !a.fileName.isEmpty();
    // The caller's index changes only on an accepted answer with a positive index. Asked with 2
    // and answered with 3, the caller ends up with 3 while the record keeps 2.
    if (call.accepted && filterIndex && a.filterIndex > 0)
        *filterIndex = a.filterIndex;
    m_calls << call;
    return a.fileName;
}

QString ScriptedDialogs::getOpenFileName(const QString& caption, const QString& dir,
                                         const QStringList& filters, int* filterIndex,
                                         const QString& defaultSuffix)
{
    DialogCall call;
    call.kind = DialogCall::Kind::OpenFile;
    call.caption = caption;
    call.path = dir;
    call.filters = filters;
    call.defaultSuffix = defaultSuffix;
    return fileDialog(call, filterIndex);
}

QString ScriptedDialogs::getSaveFileName(const QString& caption, const QString& fileName,
                                         const QStringList& filters, int* filterIndex,
                                         const QString& defaultSuffix)
{
    DialogCall call;
    call.kind = DialogCall::Kind::SaveFile;
    call.caption = caption;
    call.path = fileName;
    call.filters = filters;
    call.defaultSuffix = defaultSuffix;
    return fileDialog(call, filterIndex);
}

bool ScriptedDialogs::getFont(QFont& font, int maxPointSize, const QString& caption, QColor* color)
{
    DialogCall call;
    call.kind = DialogCall::Kind::Font;
    call.caption = caption;
    // Copied before the answer is applied, so the record keeps the starting font, not the chosen
    // one.
    call.font = font;
    call.maxPointSize = maxPointSize;
    if (m_fontAnswers.empty()) {
        m_calls << call;
        if (m_policy != Unscripted::Lenient)
            fail(QStringLiteral("no scripted answer for the font dialog \"%1\"").arg(caption));
        return false;
    }
    const FontAnswer a = m_fontAnswers.front();
    m_fontAnswers.pop_front();
    call.accepted = a.accept;
    m_calls << call;
    // On Cancel neither font nor color is written, so the caller keeps its values.
    if (a.accept)
        font = clampFont(a.font, maxPointSize);
    if (a.accept && color && a.color.isValid())
        *color = a.color;
    return a.accept;
}

bool ScriptedDialogs::printCall(DialogCall::Kind kind)
{
    DialogCall call;
    call.kind = kind;
    if (m_printAnswers.empty()) {
        m_calls << call;
        if (m_policy != Unscripted::Lenient)
            fail(kind == DialogCall::Kind::Print
                     ? QStringLiteral("no scripted answer for the print dialog")
                     : QStringLiteral("no scripted answer for the print setup dialog"));
        return false;
    }
    // The answer goes to whichever print dialog asks first, so scripts must queue setup and print
    // answers in the order of the requests.
    call.accepted = m_printAnswers.front();
    m_printAnswers.pop_front();
    m_calls << call;
    return call.accepted;
}

bool ScriptedDialogs::printSetup(QPrinter&)
{
    return printCall(DialogCall::Kind::PrintSetup);
}

bool ScriptedDialogs::printDialog(QPrinter&)
{
    return printCall(DialogCall::Kind::Print);
}

bool ScriptedDialogs::getPassword(const QString& caption, const QString& label, QString& password)
{
    DialogCall call;
    call.kind = DialogCall::Kind::Password;
    call.caption = caption;
    call.text = label;
    // Cleared before the queue is looked at, so a cancelled or unanswered dialog leaves it empty
    // rather than holding the caller's old text.
    password.clear();
    if (m_passwordAnswers.empty()) {
        m_calls << call;
        if (m_policy != Unscripted::Lenient)
            fail(
                QStringLiteral("no scripted answer for the password dialog \"%1\" (%2)").arg(caption, label));
        return false;
    }
    const std::optional<QString> a = m_passwordAnswers.front();
    m_passwordAnswers.pop_front();
    call.accepted = a.has_value();
    m_calls << call;
    if (a)
        password = *a;
    return call.accepted;
}

} // namespace kit
