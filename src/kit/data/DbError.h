#pragma once
#include <QString>
#include <stdexcept>

namespace kit {

// An error of the database engine or of the data kit; what() carries the
// engine's own message so the standard error box can show it unchanged.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kit
