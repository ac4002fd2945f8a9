/*
 * Turns a reported error into one time-stamped line, keeps the newest lines in memory, sends each
 * to the debug output and, when a path is set, appends it to that file; the functions share one
 * state guarded by its mutex.
 */
#include "kit/log/Log.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

namespace kit {

namespace {

constexpr int MaxRecent = 500;

struct LogState {
    QMutex mutex;
    QString path;
    QStringList recent;
};

LogState& state()
{
    // Built on first use, so logging also works from the constructors of other static objects.
    static LogState s;
    return s;
}

} // namespace

void setLogFile(const QString& path)
{
    QMutexLocker lock(&state().mutex);
    state().path = path;
}

QString logFile()
{
    QMutexLocker lock(&state().mutex);
    return state().path;
}

void logError(const QString& where, const QString& message)
{
    QString text = message;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + where +
        QStringLiteral(": ") + text;
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.recent.append(line);
    // Each call adds one line, so dropping one keeps the list at 500.
    if (s.recent.size() > MaxRecent)
        s.recent.removeFirst();
    qWarning("%s", qPrintable(line));
    if (s.path.isEmpty())
        return;
    // Opened per line with the mutex still held, so lines of two threads cannot mix.
    QFile f(s.path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&f);
        out.setEncoding(QStringConverter::Utf8);
        out << line << '\n';
    }
}

QStringList recentLogLines()
{
    QMutexLocker lock(&state().mutex);
    return state().recent;
}

void clearRecentLogLines()
{
    QMutexLocker lock(&state().mutex);
    state().recent.clear();
}

} // namespace kit
