#pragma once
#include <QList>
#include <QString>

// The server engine's messages to the user, kept like the kit's own texts
// (KitTexts.h): English here, the program's translations set at start by
// name, under the key "TNS_KIT_" + name. A "%s" stands for the server
// ("host:port") or the user, as noted.
namespace kit::pg {

enum class PgText {
    Unreachable,    // %s the server
    AuthFailed,     // %s the user
    PasswordNeeded, // %s the user
    UniqueViolation,
    LockTimeout,
    ConnectionLost,
};

struct PgTextInfo {
    PgText id;
    const char* name; // e.g. "PG_UNREACHABLE"
    const char* english;
};

const QList<PgTextInfo>& pgTextList();
QString pgText(PgText id);
// The text with its "%s" filled in.
QString pgText(PgText id, const QString& arg);
void setPgText(PgText id, const QString& text);
void resetPgTexts();

} // namespace kit::pg
