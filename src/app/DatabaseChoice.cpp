/*
 * Decides which database the program works on and puts it into a DatabaseChoice, either a file
 * path or a server address with its parts. ProgramDatabaseChoice() gathers the ini section, the
 * default file path and the system user, and ChooseDatabase() applies the rules: the command line
 * first, then the ini section, then the file. Refusals are returned as an error code with a
 * detail, and DatabaseChoiceMessage() turns them into text. The remaining functions build, read
 * and judge server addresses, and ShownDatabaseName() makes a name fit to display.
 */
#include "app/DatabaseChoice.h"

#include "kit/data/Connection.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QUrl>

#include <libpq-fe.h>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

const char* const DatabaseGroup = "Database";
constexpr int DefaultPort = 5432;

// A failed choice carries only the error and its detail; no part of a half-read address goes with
// it.
DatabaseChoice failed(DatabaseChoice::Error error, const QString& detail = QString())
{
    DatabaseChoice c;
    c.error = error;
    c.detail = detail;
    return c;
}

// libpq's words take a value in apostrophes, with "\" and "'" escaped.
QString quotedWord(const QString& value)
{
    // Backslashes are doubled first. In the other order, the ones added before apostrophes would
    // be doubled as well. Example: it's becomes 'it\'s'.
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Encodes the characters that have a meaning in a URL: a user a@b becomes a%40b, so its @ does not
// end the user part. The result is plain ASCII, so reading it as Latin-1 loses nothing.
QString percentEncoded(const QString& part)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

// "--database ADDRESS" or "--database=ADDRESS"; found: the option was given.
QString addressArgument(const QStringList& arguments, bool* found)
{
    *found = false;
    // The first "--database" decides; later ones are not looked at.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--database")) {
            *found = true;
            // A following word that starts with dashes is another option, not the value. The
            // result is then empty with found set, which ChooseDatabase() reports as a missing
            // address.
            if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1String("--")))
                return arguments.at(i + 1).trimmed();
            return QString();
        }
        static const QString withValue = QStringLiteral("--database=");
        if (a.startsWith(withValue)) {
            *found = true;
            return a.mid(withValue.size()).trimmed();
        }
    }
    return QString();
}

// A variable that is set but empty counts as not set.
QString envOr(const char* variable, const QString& fallback)
{
    const QString v = qEnvironmentVariable(variable);
    return v.isEmpty() ? fallback : v;
}

} // namespace

QString SystemUserName()
{
#ifdef Q_OS_UNIX
    // Takes the account the process runs as, not what the environment claims; the variables are
    // asked only when the system has no name for it.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    return envOr("USER", qEnvironmentVariable("USERNAME"));
}

QString ServerAddress(const QString& host, const QString& port, const QString& database, const QString& user,
                      const QString& sslMode)
{
    // A URL cannot carry a socket folder unencoded; libpq's words can.
    if (host.startsWith(QLatin1Char('/'))) {
        // All four values go into one arg() call, which fills the places in a single pass, so a
        // "%1" inside a value is left alone.
        QString words = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                            .arg(quotedWord(host), quotedWord(port), quotedWord(database), quotedWord(user));
        if (!sslMode.isEmpty())
            words += QStringLiteral(" sslmode=") + quotedWord(sslMode);
        return words;
    }
    // An IPv6 host needs brackets, or its colons would be taken for the one before the port: ::1
    // becomes [::1].
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : percentEncoded(host);
    // Here too a single arg() call matters: with chained calls an encoded part such as %40 would
    // itself look like a place to fill.
    QString url = QStringLiteral("postgresql://%1@%2:%3/%4")
                      .arg(percentEncoded(user), shownHost, percentEncoded(port), percentEncoded(database));
    if (!sslMode.isEmpty())
        url += QStringLiteral("?sslmode=") + percentEncoded(sslMode);
    return url;
}

bool IsSslMode(const QString& mode)
{
    // The comparison is case-sensitive, so callers pass lower case, as ChooseDatabase() does.
    static const QStringList modes {QStringLiteral("disable"),   QStringLiteral("allow"),
                                    QStringLiteral("prefer"),    QStringLiteral("require"),
                                    QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes.contains(mode);
}

bool IsLocalHost(const QString& host)
{
    // An empty host counts as local, like a socket.
    const QString h = host.trimmed().toLower();
    if (h.isEmpty() || h.startsWith(QLatin1Char('/')) || h.startsWith(QLatin1Char('@')))
        return true; // a socket (folder or abstract name)
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    // The whole 127 block is loopback, not just 127.0.0.1.
    static const QRegularExpression loopback4(QStringLiteral("^127(\\.\\d{1,3}){3}$"));
    if (loopback4.match(h).hasMatch() || h == QLatin1String("::1") || h == QLatin1String("[::1]") ||
        h == QLatin1String("0:0:0:0:0:0:0:1"))
        return true;
    // The machine's own name counts with or without a domain: on a machine named box, both box and
    // box.lan match, but boxer does not, because a dot must follow. An empty machine name is
    // skipped, since every host starts with an empty string.
    const QString self = QSysInfo::machineHostName().toLower();
    return !self.isEmpty() && (h == self || h.startsWith(self + QLatin1Char('.')));
}

bool WarnUnencryptedConnection(const QString& host, bool encrypted)
{
    // Warns only when both hold: the link is not encrypted and it leaves this machine.
    return !encrypted && !IsLocalHost(host);
}

// Splits an address into host, port, user, database and SSL mode without connecting. On success
// the name and the server flag are left for the caller to set; on failure the whole choice is
// replaced by the error.
bool ReadServerAddress(const QString& address, const QString& systemUser, DatabaseChoice* choice)
{
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.toUtf8().constData(), &message);
    if (!options) {
        // The message may be null, and libpq owns its memory: the text is copied first and then
        // released with PQfreemem().
        QString why = message ? QString::fromUtf8(message).trimmed() : QString();
        if (message)
            PQfreemem(message);
        *choice = failed(DatabaseChoice::Error::BadAddress, why);
        return false;
    }
    QHash<QString, QString> given;
    // The array ends at an entry with a null keyword. Empty values are left out, so the defaults
    // below apply to them too.
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val)
            given.insert(QString::fromLatin1(o->keyword), QString::fromUtf8(o->val));
    // Everything needed has been copied by now, and freeing here covers both returns that follow.
    PQconninfoFree(options);
    if (given.contains(QStringLiteral("password"))) {
        *choice = failed(DatabaseChoice::Error::PasswordGiven);
        return false;
    }
    // What libpq fills in when the address leaves a part out.
    choice->host =
        given.value(QStringLiteral("host"),
                    given.value(QStringLiteral("hostaddr"), envOr("PGHOST", QStringLiteral("localhost"))));
    // Each part comes from the address first, then from libpq's environment variable, then from a
    // fixed default.
    choice->port = given.value(QStringLiteral("port"), envOr("PGPORT", QString::number(DefaultPort)));
    choice->user = given.value(QStringLiteral("user"), envOr("PGUSER", systemUser));
    // The database name falls back to the user name, so the user must be settled on the line
    // before.
    choice->database = given.value(QStringLiteral("dbname"), envOr("PGDATABASE", choice->user));
    // May stay empty, which means that neither the address nor the environment names a mode.
    choice->sslMode = given.value(QStringLiteral("sslmode"), qEnvironmentVariable("PGSSLMODE"));
    return true;
}

DatabaseChoice ChooseDatabase(const QStringList& arguments, const DatabaseSection& section,
                              const QString& filePath, const QString& systemUser)
{
    bool given = false;
    const QString address = addressArgument(arguments, &given);
    // An option on the command line settles the matter: even when its address is wrong, the ini
    // section is not tried instead.
    if (given) {
        if (address.isEmpty())
            return failed(DatabaseChoice::Error::MissingAddress);
        if (!kit::Connection::isServerAddress(address))
            return failed(DatabaseChoice::Error::NotAnAddress, address);
        DatabaseChoice c;
        // On failure the choice already holds the error, so it is returned as it is.
        if (!ReadServerAddress(address, systemUser, &c))
            return c;
        // Kept as typed and not rebuilt from the parts, so options that have no field here, such
        // as a timeout, are not lost.
        c.name = address;
        c.server = true;
        return c;
    }

    // The plain file is the answer when the ini has no section, and also when it names no engine
    // or SQLite.
    DatabaseChoice file;
    file.name = filePath;
    if (!section.present)
        return file;
    // Refused whatever the engine: the file must not keep it either way.
    if (!section.value(QStringLiteral("Password")).isEmpty())
        return failed(DatabaseChoice::Error::PasswordGiven);
    const QString engine = section.value(QStringLiteral("Engine"));
    if (engine.isEmpty() || engine.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return file;
    if (engine.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0 &&
        engine.compare(QLatin1String("Postgres"), Qt::CaseInsensitive) != 0)
        return failed(DatabaseChoice::Error::UnknownEngine, engine);

    // From here on the engine is PostgreSQL. Host and name are required, while port, user and SSL
    // mode may be left out.
    DatabaseChoice c;
    c.server = true;
    c.host = section.value(QStringLiteral("Host"));
    c.database = section.value(QStringLiteral("Name"));
    c.port = section.value(QStringLiteral("Port"));
    c.user = section.value(QStringLiteral("User"));
    if (c.host.isEmpty())
        return failed(DatabaseChoice::Error::MissingHost, QStringLiteral("Host"));
    if (c.database.isEmpty())
        return failed(DatabaseChoice::Error::MissingName, QStringLiteral("Name"));
    if (c.port.isEmpty()) {
        c.port = QString::number(DefaultPort);
    } else {
        bool number = false;
        const int p = c.port.toInt(&number);
        // Refuses text that is not a number and values outside 1 to 65535, such as 0 or 70000.
        if (!number || p < 1 || p > 65535)
            return failed(DatabaseChoice::Error::BadPort, c.port);
        // Written back from the number, so 05432 becomes 5432.
        c.port = QString::number(p);
    }
    if (c.user.isEmpty())
        c.user = systemUser;
    // Lower case for the check and for the address; the error detail below quotes the value as it
    // stands in the section.
    c.sslMode = section.value(QStringLiteral("SslMode")).toLower();
    if (!c.sslMode.isEmpty() && !IsSslMode(c.sslMode))
        return failed(DatabaseChoice::Error::BadSslMode, section.value(QStringLiteral("SslMode")));
    // Built last, when every part has been checked or given its default.
    c.name = ServerAddress(c.host, c.port, c.database, c.user, c.sslMode);
    return c;
}

DatabaseSection ReadDatabaseSection(const QString& iniPath)
{
    DatabaseSection section;
    // Without an ini file the section stays marked as not present, and ChooseDatabase() then takes
    // the file.
    if (!QFileInfo::exists(iniPath))
        return section;
    QSettings ini(iniPath, QSettings::IniFormat);
    for (const QString& group : ini.childGroups()) {
        // The group is matched without regard to case, so [database] works as well. The first
        // match is read and the loop ends there.
        if (group.compare(QLatin1String(DatabaseGroup), Qt::CaseInsensitive) != 0)
            continue;
        section.present = true;
        ini.beginGroup(group);
        for (const QString& key : ini.childKeys()) {
            // An unquoted north,south arrives as a list of two and is stored as "north, south".
            // Keys are stored in lower case, so their spelling in the file does not matter.
            const QVariant v = ini.value(key);
            // The ini reader splits an unquoted value at its commas.
            section.values.insert(key.toLower(),
                                  v.metaType().id() == QMetaType::QStringList
                                      ? v.toStringList().join(QStringLiteral(", "))
                                      : v.toString());
        }
        ini.endGroup();
        break;
    }
    return section;
}

DatabaseChoice ProgramDatabaseChoice(const QStringList& arguments)
{
    return ChooseDatabase(arguments, ReadDatabaseSection(ProgramIniPath()), DatabasePath(), SystemUserName());
}

QString DatabaseChoiceMessage(const DatabaseChoice& choice)
{
    using E = DatabaseChoice::Error;
    // There is no default branch, so that a compiler can warn when a new error has no text here.
    switch (choice.error) {
    case E::None:
        return QString();
    case E::MissingAddress:
        return TranslateKey(QStringLiteral("TNS_DB_CHOICE_NO_ADDRESS"));
    case E::NotAnAddress:
        return TranslateFormat(QStringLiteral("TNS_DB_CHOICE_NOT_ADDRESS"), {choice.detail});
    case E::BadAddress:
        return TranslateFormat(QStringLiteral("TNS_DB_CHOICE_BAD_ADDRESS"), {choice.detail});
    case E::PasswordGiven:
        return TranslateKey(QStringLiteral("TNS_DB_CHOICE_PASSWORD"));
    case E::UnknownEngine:
        return TranslateFormat(QStringLiteral("TNS_DB_CHOICE_ENGINE"), {choice.detail});
    case E::MissingHost:
    case E::MissingName:
        // Both cases share one text; the detail, "Host" or "Name", tells which ini key is empty.
        return TranslateFormat(QStringLiteral("TNS_DB_CHOICE_INCOMPLETE"), {choice.detail});
    case E::BadPort:
        return TranslateFormat(QStringLiteral("TNS_DB_CHOICE_PORT"), {choice.detail});
    case E::BadSslMode:
        return TranslateFormat(QStringLiteral("TNS_DB_CHOICE_SSLMODE"), {choice.detail});
    }
    return QString();
}

QString ShownDatabaseName(const QString& name)
{
    if (!kit::Connection::isServerAddress(name))
        return QDir::toNativeSeparators(name);
    DatabaseChoice parts;
    // An address that cannot be read, or that holds a password, gives an empty string, so that its
    // raw text never reaches the screen.
    if (!ReadServerAddress(name, SystemUserName(), &parts))
        return QString();
    // Shows the database name first and the server's label in brackets, instead of the full
    // address.
    return QStringLiteral("%1 (%2)").arg(parts.database, parts.serverLabel());
}
