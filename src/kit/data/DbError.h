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
    explicit DbError(const QString& message) : DbError(describeEngineMessage(message), 0) {}
    QString message() const { return m_message; }

private:
    DbError(const QString& described, int)
        : std::runtime_error(described.toStdString()), m_message(described) {}
    QString m_message;
};

} // namespace kit
