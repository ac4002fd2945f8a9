#pragma once
#include "kit/data/DbError.h"

namespace kit::pg {

// A failure of the server or of the way to it. message() is the user's text
// (a translated kit text where the failure is a common one) with the
// server's own message under it.
class PgError : public DbError {
public:
    enum class Kind {
        Other,
        Unreachable,    // no server answers at that address
        AuthFailed,     // the server refused the user or the password
        PasswordNeeded, // the server asks for a password nobody gave
        UniqueViolation,
        Constraint,  // another rule of the database: not null, check, reference
        LockTimeout, // another user's lock did not go in time (or a deadlock)
        ConnectionLost,
    };

    PgError(Kind kind, const QString& described, const QString& sqlState, const QString& engineMessage)
        : DbError(described)
        , m_kind(kind)
        , m_sqlState(sqlState)
        , m_engine(engineMessage)
    { }
    Kind kind() const { return m_kind; }
    // The five characters of the SQL standard's state ("23505"); empty for
    // a failure to connect.
    QString sqlState() const { return m_sqlState; }
    QString engineMessage() const { return m_engine; }

private:
    Kind m_kind;
    QString m_sqlState;
    QString m_engine;
};

} // namespace kit::pg
