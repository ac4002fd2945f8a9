// Two copies of the program on one database: a post writes only over the
// values it read, so neither copy's change is lost without a word.

#include "support/TestEngine.h"

#include <kit/data/Connection.h>
#include <kit/data/DataSet.h>

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace kit;

namespace {

// Values as another program writes them: three decimals of money, a date
// alone, a time with a space.
const char* kSchema = R"(
create table Work (
  ID_Work integer primary key autoincrement,
  Name varchar(40),
  Price decimal(18,2),
  Rate real,
  Day date,
  Stamp datetime,
  Done boolean,
  Qty integer,
  Note varchar(40));
insert into Work (Name, Price, Rate, Day, Stamp, Done, Qty, Note) values
  ('walls', 3, 0.5, '2023-12-01', '2023-12-01 08:00:00', 1, 1, 'n'),
  ('plaster', 1.005, 0.1, '2024-01-05', '2024-01-05 10:00:00', 0, 3, null),
  ('paint', 7.25, 2.5, '2024-02-01', '2024-02-01 09:30:00', 0, 2, 'm');
create table Part (ID_Part integer primary key autoincrement, IWork integer, Name varchar(40));
insert into Part (IWork, Name) values (2, 'bucket'), (2, 'brush'), (3, 'roller');
create view WorkView as select ID_Work, Name, Price from Work;
create trigger WorkViewUpdate instead of update on WorkView
begin
  update Work set Name = new.Name, Price = new.Price where ID_Work = old.ID_Work;
end;
)";

const qlonglong kEdited = 2; // the row both copies work on: not the first one

// One copy of the program: its own connection and a data set over the works,
// standing on the edited row.
struct Copy {
    Connection conn;
    DataSet ds;

    explicit Copy(const QString& path, const QString& from = QStringLiteral("Work"))
    {
        conn.setDatabaseName(path);
        conn.open();
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("select * from %1 order by ID_Work;").arg(from));
        if (from != QLatin1String("Work"))
            ds.setKeyField(QStringLiteral("ID_Work"));
        ds.open();
        if (!ds.locate(QStringLiteral("ID_Work"), kEdited))
            qFatal("the edited row is missing");
    }
    QVariant value(const QString& column) const { return ds.fieldByName(column)->value(); }
    qlonglong currentKey() const { return value(QStringLiteral("ID_Work")).toLongLong(); }
    void change(const QString& column, const QVariant& v)
    {
        ds.edit();
        ds.fieldByName(column)->setValue(v);
        ds.post();
    }
};

// What a step threw as a conflict, or nothing when it went through.
std::optional<DbConflictError> conflictOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const DbConflictError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

class TestLostUpdate : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

    // The edited row as a fresh read finds it on the file.
    QVariant stored(const QString& column)
    {
        Copy fresh(m_path);
        return fresh.value(column);
    }

    static void addColumnCases()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::newRow("text") << "Name" << QVariant("stucco") << QVariant("tiles");
        // Both read 1.005 as 1.01; a cent more is another user's change.
        QTest::newRow("money, a cent") << "Price" << QVariant(1.02) << QVariant(4.0);
        QTest::newRow("float") << "Rate" << QVariant(0.25) << QVariant(0.75);
        QTest::newRow("date") << "Day" << QVariant(QDateTime(QDate(2024, 1, 6), QTime(0, 0)))
                              << QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        QTest::newRow("date and time") << "Stamp" << QVariant(QDateTime(QDate(2024, 1, 5), QTime(10, 0, 1)))
                                       << QVariant(QDateTime(QDate(2024, 1, 5), QTime(11, 0)));
        // The same new value: the row still changed after this copy read it.
        QTest::newRow("yes/no") << "Done" << QVariant(true) << QVariant(true);
        QTest::newRow("whole number") << "Qty" << QVariant(4) << QVariant(5);
        QTest::newRow("null to a value") << "Note" << QVariant("a") << QVariant("b");
        QTest::newRow("a value to null") << "Name" << QVariant() << QVariant("tiles");
    }

private Q_SLOTS:
    void init()
    {
        static int n = 0;
        // Both copies on one database: a file, or one database of the server.
        m_path = testDatabaseName(m_dir.filePath(QStringLiteral("lost%1.db").arg(++n)));
        Connection c;
        c.setDatabaseName(m_path);
        c.openOrCreate();
        c.execScript(QString::fromUtf8(kSchema));
    }

    void sameColumnChangedByBothIsRefused_data() { addColumnCases(); }
    void sameColumnChangedByBothIsRefused()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        Copy one(m_path), two(m_path);
        const QVariant others = two.value(QStringLiteral("Qty"));

        one.change(column, first);
        const QVariant firstAsRead = one.value(column);
        const auto conflict = conflictOf([&] { two.change(column, second); });

        QVERIFY(conflict);
        QCOMPARE(conflict->kind(), DbConflictError::Kind::Changed);
        QCOMPARE(conflict->message(), kitText(KitText::ChangedByAnotherUser));
        // The edit is gone and the row shows the other user's value, still on it.
        QCOMPARE(two.ds.state(), DataSetState::Browse);
        QCOMPARE(two.currentKey(), kEdited);
        QCOMPARE(two.value(column), firstAsRead);
        QCOMPARE(stored(column), firstAsRead);
        if (column != QLatin1String("Qty"))
            QCOMPARE(stored(QStringLiteral("Qty")), others);
        // Made again over what it now shows, the change goes through.
        QVERIFY(!conflictOf([&] { two.change(column, second); }));
        QCOMPARE(stored(column), two.value(column));
    }

    // Nobody else wrote: a value stored in another form than the kit writes
    // (money to three decimals, a date alone, a time with a space) matches
    // what was read from it.
    void unchangedRowIsWritten_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << "Name" << QVariant("stucco");
        QTest::newRow("money stored as 1.005") << "Price" << QVariant(2.0);
        QTest::newRow("float") << "Rate" << QVariant(0.3);
        QTest::newRow("date stored alone") << "Day" << QVariant(QDateTime(QDate(2024, 2, 9), QTime(0, 0)));
        QTest::newRow("time stored with a space")
            << "Stamp" << QVariant(QDateTime(QDate(2024, 1, 5), QTime(12, 30)));
        QTest::newRow("yes/no") << "Done" << QVariant(true);
        QTest::newRow("whole number") << "Qty" << QVariant(9);
        QTest::newRow("null") << "Note" << QVariant("first note");
    }
    void unchangedRowIsWritten()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        Copy two(m_path);
        QVERIFY(!conflictOf([&] { two.change(column, value); }));
        QCOMPARE(two.ds.state(), DataSetState::Browse);
        QCOMPARE(stored(column), two.value(column));
    }

    void rowChangedElsewhereInAnotherColumnKeepsBoth()
    {
        Copy one(m_path), two(m_path);
        one.change(QStringLiteral("Price"), 2.5);
        QVERIFY(!conflictOf([&] { two.change(QStringLiteral("Name"), QStringLiteral("tiles")); }));
        QCOMPARE(stored(QStringLiteral("Price")), QVariant(2.5));
        QCOMPARE(stored(QStringLiteral("Name")), QVariant("tiles"));
        // And the other way round: the first copy's later change of the price
        // compares only the price, which it wrote itself.
        QVERIFY(!conflictOf([&] { one.change(QStringLiteral("Price"), 3.5); }));
        QCOMPARE(stored(QStringLiteral("Price")), QVariant(3.5));
        QCOMPARE(stored(QStringLiteral("Name")), QVariant("tiles"));
    }

    // Copy one deletes the row; copy two, still showing it, edits or deletes it.
    void rowDeletedElsewhere_data()
    {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("edit") << false;
        QTest::newRow("delete") << true;
    }
    void rowDeletedElsewhere()
    {
        QFETCH(bool, deleteIt);
        Copy one(m_path), two(m_path);
        one.ds.deleteRecord();

        const auto conflict = conflictOf([&] {
            if (deleteIt)
                two.ds.deleteRecord();
            else
                two.change(QStringLiteral("Name"), QStringLiteral("tiles"));
        });
        QVERIFY(conflict);
        QCOMPARE(conflict->kind(), DbConflictError::Kind::Deleted);
        QCOMPARE(conflict->message(), kitText(KitText::DeletedByAnotherUser));
        QCOMPARE(two.ds.state(), DataSetState::Browse);
        QCOMPARE(two.ds.recordCount(), 2);
        QVERIFY(!two.ds.locate(QStringLiteral("ID_Work"), kEdited));
        Connection c;
        c.setDatabaseName(m_path);
        c.open();
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Work;")).toInt(), 2);
    }

    // Copy two deletes the row, alone or with its parts in one transaction
    // as a before-delete handler does, after copy one changed it or when
    // nobody did; the row as stored (1.005, a date alone, a time with a
    // space) is the row as read.
    void deleteOfARowChangedSinceRead_data()
    {
        QTest::addColumn<bool>("withParts");
        QTest::addColumn<QString>("column"); // changed by copy one; empty: by nobody
        QTest::addColumn<QVariant>("value");
        QTest::newRow("nobody changed it") << false << "" << QVariant();
        QTest::newRow("text") << false << "Name" << QVariant("stucco");
        QTest::newRow("money, a cent") << false << "Price" << QVariant(1.02);
        QTest::newRow("date and time")
            << false << "Stamp" << QVariant(QDateTime(QDate(2024, 1, 5), QTime(10, 0, 1)));
        QTest::newRow("yes/no") << false << "Done" << QVariant(true);
        QTest::newRow("null to a value") << false << "Note" << QVariant("a");
        QTest::newRow("with its parts, nobody changed it") << true << "" << QVariant();
        QTest::newRow("with its parts, money") << true << "Price" << QVariant(1.02);
    }
    void deleteOfARowChangedSinceRead()
    {
        QFETCH(bool, withParts);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        Copy one(m_path), two(m_path);
        if (withParts)
            two.ds.beforeDelete = [&](DataSet& ds) {
                two.conn.writeTransaction([&] {
                    ds.checkRowAsRead();
                    const QVariantMap id {{QStringLiteral("id"), kEdited}};
                    two.conn.exec(QStringLiteral("delete from Part where IWork = :id;"), id);
                    two.conn.exec(QStringLiteral("delete from Work where ID_Work = :id;"), id);
                });
                ds.rowDeletedByHandler();
            };
        int conflicts = 0;
        two.ds.afterConflict = [&](DataSet&) { ++conflicts; };
        const bool changed = !column.isEmpty();
        if (changed)
            one.change(column, value);

        const auto conflict = conflictOf([&] { two.ds.deleteRecord(); });
        Connection c;
        c.setDatabaseName(m_path);
        c.open();
        auto stored = [&](const char* sql) {
            return c.scalar(QString::fromLatin1(sql), {{QStringLiteral("k"), kEdited}}).toInt();
        };
        QCOMPARE(bool(conflict), changed);
        QCOMPARE(stored("select count(*) from Work where ID_Work = :k;"), changed ? 1 : 0);
        QCOMPARE(stored("select count(*) from Part where IWork = :k;"), withParts && !changed ? 0 : 2);
        QCOMPARE(conflicts, int(changed));
        if (!changed) {
            QCOMPARE(two.ds.recordCount(), 2);
            return;
        }
        QCOMPARE(conflict->kind(), DbConflictError::Kind::Changed);
        QCOMPARE(conflict->message(), kitText(KitText::ChangedByAnotherUser));
        // Still on the row, which shows the other user's value.
        QCOMPARE(two.ds.state(), DataSetState::Browse);
        QCOMPARE(two.ds.recordCount(), 3);
        QCOMPARE(two.currentKey(), kEdited);
        QCOMPARE(two.value(column), one.value(column));
        // Asked again over what it now shows, the delete goes through.
        QVERIFY(!conflictOf([&] { two.ds.deleteRecord(); }));
        QCOMPARE(stored("select count(*) from Work where ID_Work = :k;"), 0);
        QCOMPARE(stored("select count(*) from Part where IWork = :k;"), withParts ? 0 : 2);
    }

    // Both copies insert at the same time: both rows are saved, each copy
    // stands on its own new row, and neither key is the other's.
    void bothInsertAtOnce()
    {
        Copy one(m_path), two(m_path);
        one.ds.append();
        two.ds.append();
        one.ds.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("tiles"));
        two.ds.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("floor"));
        one.ds.post();
        two.ds.post();
        const qlonglong a = one.currentKey(), b = two.currentKey();
        QVERIFY(a > 0 && b > 0 && a != b);
        QCOMPARE(one.value(QStringLiteral("Name")).toString(), QStringLiteral("tiles"));
        QCOMPARE(two.value(QStringLiteral("Name")).toString(), QStringLiteral("floor"));
        Connection c;
        c.setDatabaseName(m_path);
        c.open();
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from Work;")).toInt(), 5);
        QCOMPARE(
            c.scalar(QStringLiteral("select Name from Work where ID_Work = :k;"), {{QStringLiteral("k"), a}})
                .toString(),
            QStringLiteral("tiles"));
        QCOMPARE(
            c.scalar(QStringLiteral("select Name from Work where ID_Work = :k;"), {{QStringLiteral("k"), b}})
                .toString(),
            QStringLiteral("floor"));
    }

    // A before-delete handler that deletes the row itself, with what hangs
    // on it, is not another user.
    void rowDeletedByItsOwnHandler()
    {
        Copy one(m_path), two(m_path);
        int afterDeletes = 0;
        one.ds.beforeDelete = [&](DataSet& ds) {
            one.conn.exec(QStringLiteral("delete from Work where ID_Work = :id;"),
                          {{QStringLiteral("id"), kEdited}});
            ds.rowDeletedByHandler();
        };
        one.ds.afterDelete = [&](DataSet&) { ++afterDeletes; };
        QVERIFY(!conflictOf([&] { one.ds.deleteRecord(); }));
        QCOMPARE(afterDeletes, 1);
        QCOMPARE(one.ds.recordCount(), 2);
        QVERIFY(!one.ds.locate(QStringLiteral("ID_Work"), kEdited));
        // The word holds for that one delete only.
        one.ds.beforeDelete = nullptr;
        one.ds.first();
        two.ds.first();
        two.ds.deleteRecord();
        const auto conflict = conflictOf([&] { one.ds.deleteRecord(); });
        QVERIFY(conflict);
        QCOMPARE(conflict->kind(), DbConflictError::Kind::Deleted);
    }

    // A view written through its instead-of trigger counts the rows the
    // trigger wrote: an untouched row is written, a changed one refused.
    void viewWrittenByItsTrigger()
    {
        Copy one(m_path, QStringLiteral("WorkView")), two(m_path, QStringLiteral("WorkView"));
        QVERIFY(!conflictOf([&] { one.change(QStringLiteral("Price"), 5.0); }));
        QCOMPARE(stored(QStringLiteral("Price")), QVariant(5.0));

        const auto conflict = conflictOf([&] { two.change(QStringLiteral("Price"), 6.0); });
        QVERIFY(conflict);
        QCOMPARE(conflict->kind(), DbConflictError::Kind::Changed);
        QCOMPARE(two.value(QStringLiteral("Price")), QVariant(5.0));
        QCOMPARE(stored(QStringLiteral("Price")), QVariant(5.0));
    }
};

QTEST_GUILESS_MAIN(TestLostUpdate)
#include "tst_lostupdate.moc"
