#pragma once
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <vector>

struct sqlite3;

// Text as the user reads it: compared without regard to letter case and
// ordered alphabetically in the user's language. The engine (through the
// functions registered on each connection) and the client side (filter,
// sort, locate) use these same routines, so both give the same rows.
namespace kit::text {

// The names the program's statements use. Nothing stored in the database
// may name them: the file must stay readable without the program.
inline constexpr const char* kCollation = "usertext";
inline constexpr const char* kEqualFunction = "same_text";

// expr + " collate usertext": the program's order and equality for text.
QString collate(const QString& expr);

// The language whose alphabet orders text (the default locale until set).
void setLocale(const QLocale& locale);
QLocale locale();

// <0, 0, >0; case-blind, "ё" beside "е", digits and punctuation first.
int compare(QStringView a, QStringView b);
int compareUtf8(const char* a, int na, const char* b, int nb);
bool equal(QStringView a, QStringView b);
// Case-blind prefix test (by Unicode case folding).
bool startsWith(QStringView text, QStringView prefix);

// A key that orders as compare() does: for sorting many rows, each text
// converted once.
QCollatorSortKey sortKey(const QString& s);

// A LIKE pattern folded once, matched case-blind against many texts.
class LikePattern {
public:
    // SQL's pattern: % any text, _ one character, escape makes the next
    // character plain (0: no escape).
    static LikePattern sql(QStringView pattern, char32_t escape = 0);
    static LikePattern sqlUtf8(const char* pattern, int n, char32_t escape = 0);
    // The client filter's pattern: * and % any text, _ and ? one character.
    static LikePattern client(QStringView pattern);

    bool matches(QStringView value) const;
    bool matchesUtf8(const char* value, int n) const;
    char32_t escape() const { return m_escape; }

private:
    std::vector<char32_t> m_items; // folded code points or the two wildcards
    char32_t m_escape = 0;
};

// Registers the collation, the case-blind like (two and three arguments,
// the latter with the escape character) and same_text(a, b) on a handle.
// Returns the engine's result code (0 on success).
int registerOn(sqlite3* handle);

} // namespace kit::text

namespace kit {
// Called by the connection on every handle it opens.
inline int registerTextCompare(sqlite3* handle)
{
    return text::registerOn(handle);
}
} // namespace kit
