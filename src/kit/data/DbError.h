#pragma once
#include "KitTexts.h"

#include <QString>
#include <stdexcept>

namespace kit {

// An error of the database engine or of the data kit. A common failure of
// the engine (locked, read-only, not a database...) gets the user's text
// first and keeps the engine's own message under it.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : DbError(describeEngineMessage(message), 0)
    { }
    QString message() const { return m_message; }

private:
    DbError(const QString& described, int)
        : std::runtime_error(described.toStdString())
        , m_message(described)
    { }
    QString m_message;
};

// A post or a delete met a row another user had changed or deleted since it
// was read. Nothing was written; the data set shows the row as it is now.
class DbConflictError : public DbError {
public:
    enum class Kind { Changed, Deleted };
    DbConflictError(Kind kind, const QString& message)
        : DbError(message)
        , m_kind(kind)
    { }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace kit
