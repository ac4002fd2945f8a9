#pragma once
#include <QString>
#include <QStringList>

#include <vector>

// The pieces of a statement of SQLite's language, for rewriting it into
// another engine's: tokens that keep their spelling and spacing, grouped by
// parentheses into a tree. Used by SqlDialect only.
namespace kit::sqlsyntax {

enum class Kind {
    Space,     // blanks and line breaks
    Comment,   // -- ... or /* ... */
    Word,      // a keyword, a function or a plain name
    Quoted,    // "name" (or a string, where SQLite finds no such name)
    Bracketed, // [name] or `name`
    String,    // 'text'
    Number,
    Param, // :name, ?, ?1, @name, $name
    Punct, // an operator or a comma, a point, a semicolon
    Group, // ( ... ): the children are the contents
    Raw,   // text of the target engine, written out as it is
};

struct Node {
    Kind kind = Kind::Raw;
    QString text;           // the token as written (Raw: the output)
    std::vector<Node> kids; // Group: what stands between the parentheses

    static Node raw(const QString& t) { return Node {Kind::Raw, t, {}}; }
    // Blanks, comments and nodes emptied by a rewrite do not count.
    bool significant() const
    {
        return kind != Kind::Space && kind != Kind::Comment && !(kind == Kind::Raw && text.isEmpty());
    }
    bool isWord(const char* lower) const;
    bool isWordIn(std::initializer_list<const char*> lower) const;
    bool isPunct(const char* p) const { return kind == Kind::Punct && text == QLatin1String(p); }
    // The name of a Word, Quoted or Bracketed token, without its quotes.
    QString name() const;
    bool isName() const { return kind == Kind::Word || kind == Kind::Quoted || kind == Kind::Bracketed; }
};

using Seq = std::vector<Node>;

// Throws DbError on an unclosed quote, comment or parenthesis.
Seq parse(const QString& sql);
// The statements of a script, split at the semicolons that end them (a
// trigger's body keeps its own); each without its semicolon, blank ones left out.
QStringList splitStatements(const QString& script);

// Index of the next (previous) significant node after (before) i; -1 when none.
int nextSig(const Seq& s, int i);
int prevSig(const Seq& s, int i);
// The nodes split at the commas of this level.
std::vector<Seq> splitCommas(const Seq& s);
// The text as written.
QString text(const Seq& s);
QString text(const Node& n);
// The significant nodes only, in lower case, for comparing expressions.
QString shape(const Seq& s, int from = 0, int to = -1);
// The text with blanks at both ends removed from the node list.
Seq trimmed(const Seq& s);

} // namespace kit::sqlsyntax
