#pragma once
// Opening the run's database on a server: the password when the server asks
// for one, and the program's tables in a database that has none yet.

#include <QString>

#include <functional>

struct DatabaseChoice;

namespace kit {
class Connection;
}

struct ServerOpening {
    enum class Outcome { Opened, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString message;         // Failed: the one message for the user
    bool schemaMade = false; // the database was empty and got the tables
    // Opened over the network to another machine without encryption: the
    // start says so once.
    bool unencrypted = false;
};

// Whether the open connection's traffic is encrypted (TLS).
bool ServerConnectionEncrypted(const kit::Connection& connection);

// How many passwords the user may type before the start gives up.
constexpr int ServerPasswordTries = 3;

// Calls open(password), first with none, until it succeeds. The server
// asking for a password, or refusing one typed, asks the user (the
// dialog service's password entry), at most ServerPasswordTries times;
// Cancel ends quietly. A server that does not answer, or refuses the user
// without a typed password, gives one message. The password goes only to
// open.
ServerOpening OpenAskingPassword(const DatabaseChoice& choice,
                                 const std::function<void(const QString& password)>& open);

// The whole step on the run's connection, whose name is choice's address:
// opened as above; an empty database gets the program's tables (no demo
// rows: a new database starts empty, as a new file does) and is opened again.
ServerOpening OpenServerDatabase(kit::Connection& connection, const DatabaseChoice& choice);
