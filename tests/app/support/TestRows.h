#pragma once
// The rows a test needs, each kind made in one call with what it depends on
// (an object's parents, a role's rights on the targets). Every call inserts
// at once and returns the new key; `more` sets further columns or overrides
// the defaults named in each comment (e.g. {{"ID_Work", 7}, {"Active", false}}).

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace kit {
class Connection;
}

class TestRows {
public:
    explicit TestRows(kit::Connection& conn)
        : m_conn(conn)
    { }

    // One row of any table; returns its key (the last insert id).
    qint64 insert(const QString& table, const QVariantMap& values);
    // Rows of one table in one call: the columns once, then the values of
    // each row in their order.
    void insertRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);

    // --- objects and their records ------------------------------------------
    // The object at "house/flat 1/kitchen", with each level that is missing
    // made under the one before (Title the level's name, Path the path so
    // far, Type 1, State 0). Returns the last level's ID; `more` applies to
    // the last level only.
    int object(const QString& path, const QVariantMap& more = {});
    // A work of the object: ICurrency 2 (the default currency), Active true
    // (yes/no columns take true and false: the server refuses 1 and 0).
    int work(int objectId, const QString& name, const QVariantMap& more = {});
    // A supply of the material: ICurrency 2, Active true.
    int supply(int materialId, const QVariantMap& more = {});

    // --- reference tables -----------------------------------------------------
    int currency(const QString& name);
    int person(const QString& fio, const QVariantMap& more = {});
    int material(const QString& name, const QVariant& mark = QVariant(), const QVariantMap& more = {});

    // --- access -----------------------------------------------------------------
    // A role with `everyTarget` as its rights on every target (the rows a
    // role made in the access window starts with); empty: no rights rows.
    int role(const QString& name, const QString& everyTarget = QStringLiteral("READ"));
    // A role with rights on the given targets only (target code -> rights).
    int roleWithRights(const QString& name, const QMap<int, QString>& rights, const QVariantMap& more = {});
    // One rights row (Oper) of a role on a target.
    void right(int roleId, int target, const QString& code);
    // A user; role may be null. The password column is stored as given:
    // pass a hash (HashPassword) for a user who can log in.
    int user(const QString& fio, const QVariant& role, const QVariant& login = QVariant(),
             const QVariant& passwordHash = QVariant());
    // The administrator record (Info row 3) for this name and hash.
    void administrator(const QString& name, const QString& passwordHash);

private:
    kit::Connection& m_conn;
};
