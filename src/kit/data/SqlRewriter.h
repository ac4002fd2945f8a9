#pragma once
#include "SqlCatalogue.h"
#include "SqlSyntax.h"

#include <QHash>
#include <QStringList>

namespace kit::sqlsyntax {

// Rewrites one SQLite statement for PostgreSQL (see SqlDialect). One
// rewriter per statement: it keeps the statement's own spellings.
class Rewriter {
public:
    Rewriter(SqlCatalogue& catalogue, bool inTrigger)
        : m_cat(catalogue)
        , m_trigger(inTrigger)
    { }
    QStringList run(const QString& statement);

    // The column types of a table's definition and of casts.
    static QString columnType(const QString& declared);
    static QString castType(const QString& declared);

private:
    // statements of their own kind
    QStringList createTable(Seq& s, int tableWord);
    QStringList createTrigger(Seq& s, int triggerWord);
    QString pragma(const Seq& s, int first);
    void learnView(const Seq& s, int viewWord);
    void alterTable(Seq& s);
    void insertPass(Seq& s, int first);

    // the clauses of every query level
    void levelPass(Seq& s);
    void likePass(Seq& s);
    void limitPass(Seq& s);
    void orderNullsPass(Seq& s);
    void subqueryAliasPass(Seq& s);
    void groupCollatePass(Seq& s);
    bool distinctOrderPass(Seq& s);

    // writing out
    void collectNames(const Seq& s);
    QString render(const Seq& s);
    QString emitWord(const Seq& s, int& i);
    QString emitQuoted(const Seq& s, int i);
    QString booleanLiteral(const Seq& s, int i) const;
    bool isBooleanRef(const Seq& s, int i) const;
    bool isCallPosition(const Seq& s, int word, int group) const;
    QString isOperator(const Seq& s, int& i);
    QString call(const Seq& s, int word, int& i);
    QString condition(const Seq& cond);
    QString timeValue(const std::vector<Seq>& args, int from = 0);
    QString strftime(const std::vector<Seq>& args);
    QString tableInfo(const QString& tableArg) const;
    QString sqliteMaster() const;
    QString ident(const QString& name) const;

    struct ColumnDef;
    ColumnDef parseColumn(const Seq& item) const;
    Seq buildColumn(const Seq& item, const ColumnDef& d) const;

    SqlCatalogue& m_cat;
    bool m_trigger;
    bool m_createIndex = false;
    QHash<QString, QString> m_local; // lower case -> first spelling in the statement
    QString m_mainTable;
    int m_aliases = 0;
};

// Words SQLite's language keeps for itself (never quoted as names).
bool isKeyword(const QString& lower);
// Functions the rewrite knows (SQLite's, and the server's it writes).
bool isKnownFunction(const QString& lower);

} // namespace kit::sqlsyntax
