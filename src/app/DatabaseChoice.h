#pragma once
// Which database a run works on: the file next to the program, or a
// PostgreSQL server named by "--database ADDRESS" or by the [Database]
// section of the program's ini file (the argument first).
//
//     [Database]
//     Engine=PostgreSQL      ; or SQLite (the file; also when there is no section)
//     Host=server            ; a name, an address, or a socket folder ("/run/postgresql")
//     Port=5432              ; 5432 when left out
//     Name=tervane           ; the database
//     User=ivan              ; the system user when left out
//     SslMode=require        ; libpq's sslmode (prefer when left out); the
//                            ; address takes "?sslmode=..." or "sslmode=..."
//
// A password is never taken from either: libpq's password file has it, or
// the user types it when the server asks.

#include <QHash>
#include <QString>
#include <QStringList>

// The [Database] section as written; keys are found whatever their letter case.
struct DatabaseSection {
    bool present = false;
    QHash<QString, QString> values; // key in lower case -> value

    QString value(const QString& key) const { return values.value(key.toLower()).trimmed(); }
    void set(const QString& key, const QString& v)
    {
        values.insert(key.toLower(), v);
        present = true;
    }
};

struct DatabaseChoice {
    enum class Error {
        None,
        MissingAddress, // "--database" with nothing after it
        NotAnAddress,   // what follows "--database" is no server's address
        BadAddress,     // libpq cannot read the address
        PasswordGiven,  // in the address or the section
        UnknownEngine,
        MissingHost,
        MissingName,
        BadPort,
        BadSslMode, // not one of libpq's sslmode values
    };

    // What the connection opens: the file's path or the server's address.
    QString name;
    bool server = false;
    // The server's parts, defaults filled in, for the messages.
    QString host;
    QString port;
    QString database;
    QString user;
    QString sslMode; // as given; empty: libpq's default (prefer)
    Error error = Error::None;
    QString detail; // the value at fault (never a password)

    bool ok() const { return error == Error::None; }
    // "host:port", as the messages name the server.
    QString serverLabel() const { return host + QLatin1Char(':') + port; }
};

// arguments: the program's command line (the program's name may be first);
// filePath: the database file used when no server is named.
DatabaseChoice ChooseDatabase(const QStringList& arguments, const DatabaseSection& section,
                              const QString& filePath, const QString& systemUser);

// The choice of this run: the arguments, the section of ProgramIniPath(),
// DatabasePath() and the system user.
DatabaseChoice ProgramDatabaseChoice(const QStringList& arguments);

// The [Database] section of an ini file (not present when the file or the
// section is missing).
DatabaseSection ReadDatabaseSection(const QString& iniPath);

// The name the user logs in to the computer with (libpq's default user too).
QString SystemUserName();

// The address a section's parts make: a URL with each part percent-encoded,
// or libpq's words when the host is a socket folder.
QString ServerAddress(const QString& host, const QString& port, const QString& database, const QString& user,
                      const QString& sslMode = QString());

// Whether a text is one of libpq's sslmode values.
bool IsSslMode(const QString& mode);

// Whether the host names this machine: a socket folder, localhost, a
// loopback address or this machine's own name. Traffic to it never crosses
// the network.
bool IsLocalHost(const QString& host);

// The decision behind the one warning at start: a connection to a host that
// is not this machine, without encryption.
bool WarnUnencryptedConnection(const QString& host, bool encrypted);

// Reads a server's address as libpq does into choice's parts (defaults
// filled in); false with choice->error set when it cannot be read or holds
// a password.
bool ReadServerAddress(const QString& address, const QString& systemUser, DatabaseChoice* choice);

// The one message, in the interface language, for a choice that cannot be
// used; empty for a usable one.
QString DatabaseChoiceMessage(const DatabaseChoice& choice);

// How the database is named to the user: the file's path, or the server's
// database as "name (host:port)".
QString ShownDatabaseName(const QString& name);
