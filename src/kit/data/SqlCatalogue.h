#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kit {

// The names a database holds (tables, views, their columns) as the schema
// spells them, with what a statement rewrite needs to know of each column.
// SQLite finds names whatever their letter case; a server that keeps names
// case-sensitive is given the schema's own spelling from here. Lookups
// ignore letter case.
class SqlCatalogue {
public:
    struct Column {
        QString name;
        QString declaredType; // as the schema declares it, e.g. "DECIMAL(18,2)"
        bool boolean = false;
        bool primaryKey = false;
        bool identity = false; // the engine hands out its values
    };
    struct Relation {
        QString name;
        bool view = false;
        QList<Column> columns;
        const Column* column(const QString& name) const;
    };

    // Adds or replaces a table or a view; its names become known spellings.
    void addRelation(const Relation& r);
    void addColumn(const QString& relation, const Column& c);
    void dropRelation(const QString& name);
    // A name used in the schema without being a table's column (a view's
    // column alias, an index): its spelling is kept like the others.
    void addName(const QString& name);
    void clear();

    const Relation* relation(const QString& name) const;
    QList<Relation> relations() const { return m_relations; }
    // The schema's spelling of a name, or empty when the name is unknown.
    QString spelling(const QString& name) const;
    // Whether a table has a yes/no column of this name.
    bool isBooleanColumn(const QString& column) const;
    QString primaryKey(const QString& table) const;

private:
    void remember(const QString& name);
    QList<Relation> m_relations;
    QHash<QString, QString> m_spelling; // lower case -> first spelling met
};

} // namespace kit
