/*
 * Finds the message for a PgText id: a text set at run time comes first, the built-in English one
 * after it. The run-time texts sit in one hash shared by the whole process, so a change shows from
 * the next lookup on, and clearing the hash brings the English back.
 */
#include "PgTexts.h"

#include <QHash>

namespace kit::pg {

namespace {

const QList<PgTextInfo> kTexts = {
    {PgText::Unreachable, "PG_UNREACHABLE",
     "The database server %s cannot be reached: it is not running, or the network keeps it away."},
    {PgText::AuthFailed, "PG_AUTH_FAILED",
     "The database server refused the user %s: the name or the password is wrong."},
    {PgText::PasswordNeeded, "PG_PASSWORD_NEEDED",
     "The database server asks for the password of the user %s."},
    {PgText::UniqueViolation, "PG_UNIQUE_VIOLATION",
     "The record repeats a value that another record has already and that must stay unique."},
    {PgText::LockTimeout, "PG_LOCK_TIMEOUT",
     "Another user is changing the same records. Try again in a moment."},
    {PgText::ConnectionLost, "PG_CONNECTION_LOST",
     "The connection to the database server was lost; the change in hand was not saved."},
};

// Made on first use, so a text set while other static objects are still being built finds the hash
// ready.
QHash<int, QString>& overrides()
{
    static QHash<int, QString> t;
    return t;
}

} // namespace

const QList<PgTextInfo>& pgTextList()
{
    return kTexts;
}

QString pgText(PgText id)
{
    auto it = overrides().constFind(int(id));
    // An empty text that was set still counts as set; only a missing key falls through to the
    // English.
    if (it != overrides().constEnd())
        return *it;
    for (const PgTextInfo& t : kTexts)
        if (t.id == id)
            return QString::fromUtf8(t.english);
    return {};
}

QString pgText(PgText id, const QString& arg)
{
    QString t = pgText(id);
    const qsizetype at = t.indexOf(QLatin1String("%s"));
    if (at >= 0)
        t.replace(at, 2, arg);
    return t;
}

void setPgText(PgText id, const QString& text)
{
    overrides()[int(id)] = text;
}

void resetPgTexts()
{
    overrides().clear();
}

} // namespace kit::pg
