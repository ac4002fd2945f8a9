/*
 * Turns the opening of a server database into one result for the caller: opened, cancelled, or
 * failed with a message. OpenAskingPassword runs the caller's open step in a loop and asks the
 * user between attempts. OpenServerDatabase gives it a step that sets the password on the
 * connection, then looks at the catalogue; when that is empty it closes the connection, has the
 * tables made and opens it again. Database errors thrown while opening come back as a Failed
 * result.
 */
#include "app/ServerStart.h"

#include "app/DatabaseChoice.h"
#include "database/DatabaseCreator.h"
#include "kit/data/Connection.h"
#include "kit/data/SqlDialect.h"
#include "kit/data/pg/PgError.h"
#include "kit/data/pg/PgSession.h"
#include "kit/ui/DialogService.h"
#include "shared/Translation.h"

#include <libpq-fe.h>

namespace {

ServerOpening failure(const QString& text, const QString& engine)
{
    ServerOpening r;
    r.outcome = ServerOpening::Outcome::Failed;
    // The server's own words help whoever looks after it.
    r.message = engine.trimmed().isEmpty() ? text : text + QStringLiteral("\n\n") + engine.trimmed();
    return r;
}

// Overwrites what the string held before letting it go.
void forget(QString& secret)
{
    secret.fill(QChar(u'\0'));
    secret.clear();
}

} // namespace

ServerOpening OpenAskingPassword(const DatabaseChoice& choice,
                                 const std::function<void(const QString& password)>& open)
{
    using Kind = kit::pg::PgError::Kind;
    const QString server = choice.serverLabel();
    QString password;
    // Counts the passwords entered, not the attempts: the first attempt has none, so with three
    // tries open() runs at most four times.
    int typed = 0;
    for (;;) {
        try {
            open(password);
            forget(password);
            ServerOpening r;
            r.outcome = ServerOpening::Outcome::Opened;
            return r;
        } catch (const kit::pg::PgError& e) {
            forget(password);
            const bool refused = e.kind() == Kind::AuthFailed;
            if (e.kind() == Kind::Unreachable)
                return failure(TranslateFormat(QStringLiteral("TNS_DB_SERVER_UNREACHABLE"), {server}),
                               e.engineMessage());
            // Past this test the server either wants a password or has refused one; another kind
            // of error would not change with a new password.
            if (e.kind() != Kind::PasswordNeeded && !refused)
                return failure(TranslateFormat(QStringLiteral("TNS_DB_SERVER_FAILED"), {server}),
                               e.engineMessage());
            // Refused before anything was typed: the password file's is
            // wrong, or the user is not let in at all.
            if ((refused && typed == 0) || typed >= ServerPasswordTries)
                return failure(TranslateFormat(QStringLiteral("TNS_DB_SERVER_REFUSED"), {choice.user}),
                               e.engineMessage());
            QString label =
                TranslateFormat(QStringLiteral("TNS_DB_SERVER_PASSWORD"), {choice.user + u'@' + server});
            if (refused)
                label =
                    TranslateKey(QStringLiteral("TNS_DB_SERVER_PASSWORD_WRONG")) + QLatin1Char('\n') + label;
            if (!kit::DialogService::instance()->getPassword(
                    TranslateKey(QStringLiteral("TNS_DB_SERVER_PASSWORD_CAPTION")), label, password)) {
                forget(password);
                // Cancelling carries no message, so the caller has nothing to show.
                ServerOpening r;
                r.outcome = ServerOpening::Outcome::Cancelled;
                return r;
            }
            ++typed;
        } catch (const kit::DbError& e) {
            forget(password);
            return failure(TranslateFormat(QStringLiteral("TNS_DB_SERVER_FAILED"), {server}), e.message());
        }
    }
}

bool ServerConnectionEncrypted(const kit::Connection& connection)
{
    // Without a server session or a live handle the answer is no; libpq reports 1 when the
    // connection uses TLS.
    const kit::pg::PgSession* s = connection.serverSession();
    return s && s->handle() && PQsslInUse(s->handle()) == 1;
}

namespace {

// The host the connection reached (of several in the address, the one
// that answered).
void noteEncryption(const kit::Connection& connection, ServerOpening& r)
{
    const kit::pg::PgSession* s = connection.serverSession();
    if (s && s->isOpen())
        r.unencrypted = WarnUnencryptedConnection(s->host(), ServerConnectionEncrypted(connection));
}

} // namespace

ServerOpening OpenServerDatabase(kit::Connection& connection, const DatabaseChoice& choice)
{
    // Kept only while this step runs: the tables are made over a connection
    // of their own, and the run's connection opens again afterwards.
    QString password;
    // The step keeps a copy of the password, since CreateServerDatabase needs it for its own
    // connection. Each attempt replaces the copy, so after success it holds the one that worked.
    ServerOpening r = OpenAskingPassword(choice, [&](const QString& typed) {
        password = typed;
        connection.setPassword(typed);
        connection.open();
    });
    if (r.outcome != ServerOpening::Outcome::Opened) {
        forget(password);
        return r;
    }
    // Asked while the first connection is open, as the host comes from its session; the answer
    // stays in r through the second opening.
    noteEncryption(connection, r);
    // A connection without a dialect counts as not empty, so tables are made only where the
    // catalogue was read and listed no relations.
    const bool empty = connection.dialect() && connection.dialect()->catalogue().relations().isEmpty();
    if (!empty) {
        forget(password);
        return r;
    }
    connection.close();
    QString error;
    if (!CreateServerDatabase(choice.name, false, &error, password)) {
        forget(password);
        return failure(TranslateFormat(QStringLiteral("TNS_DB_SERVER_SCHEMA_FAILED"), {choice.serverLabel()}),
                       error);
    }
    r.schemaMade = true;
    try {
        connection.setPassword(password);
        forget(password);
        connection.open();
    } catch (const kit::DbError& e) {
        return failure(TranslateFormat(QStringLiteral("TNS_DB_SERVER_FAILED"), {choice.serverLabel()}),
                       e.message());
    }
    return r;
}
