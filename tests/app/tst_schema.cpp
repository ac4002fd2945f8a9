// The database file a new installation gets: tables, views, seed rows, demo
// data, the timesheet statement and the creator itself.

#include "database/DatabaseCreator.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One QtSql connection to a database file, closed with the object.
class Db {
public:
    // The counter gives each object its own connection name, so several Db objects can be alive at
    // once, even on the same file. Adding a connection under a name already in use would replace
    // the older one.
    explicit Db(const QString& path)
        : m_name(QStringLiteral("tst_schema_%1").arg(++s_count))
    {
        // This local handle ends with the constructor and only the name is kept. Qt wants no
        // handle left over when the connection is removed.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Db()
    {
        // The false argument fetches the connection without reopening it. The temporary handle is
        // gone at the end of this statement, before removeDatabase() runs. Queries on the
        // connection must be gone too, so the tests declare them after their Db and they are
        // destroyed first.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // The returned handle refers to the shared connection, so it must not outlive this object.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Runs a statement with positional values; the query is left on its
    // first row when it returned any.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const
    {
        // Three outcomes look the same to a caller: a failed prepare, a failed execution and an
        // empty result all leave the query off any row, with isValid() false.
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return q;
        for (const auto& v : values)
            q.addBindValue(v);
        // The step onto the first row lets callers read value() at once. A loop with next() on the
        // result would start at the second row, which is why tests that walk all rows build their
        // own QSqlQuery from db().
        if (q.exec())
            q.next();
        return q;
    }
    QVariant value(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery q = run(sql, values);
        // No row and a failed statement both give an invalid QVariant, which toInt() turns into 0.
        return q.isValid() ? q.value(0) : QVariant();
    }
    bool exec(const QString& sql, const QVariantList& values = {}, QString* error = nullptr) const
    {
        QSqlQuery q(db());
        // After a failed prepare the values are still bound but the statement is not executed, so
        // lastError() keeps the reason for the failed prepare.
        bool ok = q.prepare(sql);
        for (const auto& v : values)
            q.addBindValue(v);
        ok = ok && q.exec();
        // The text is written on success as well, so a string reused across calls holds the
        // outcome of the latest one.
        if (error)
            *error = q.lastError().text();
        return ok;
    }
    QStringList columns(const QString& table) const
    {
        QStringList names;
        QSqlQuery q(db());
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (q.next())
            names << q.value(1).toString();
        // Names come back in the order the table or view defines them; result column 1 is the
        // name, column 0 the position.
        return names;
    }

private:
    // The count only rises, so a name is not used again even after its connection was removed.
    static inline int s_count = 0;
    QString m_name;
};

// A file that cannot be opened gives an empty array, while an empty file gives a full 32-byte
// digest, so the two cannot be mistaken for each other.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Empty parts are skipped so that long lists can be glued from several literals without care for
// doubled spaces where they meet.
QStringList split(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() first, and calls a
// test once per row of its _data slot. Tests that only read share the two files made at the start.
// A test that writes makes its own database in its own temporary directory, so the tests do not
// depend on each other's rows.
class tst_Schema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void everyTableAndViewHasItsColumns_data();
    void everyTableAndViewHasItsColumns();
    void seedRowsOfANewDatabase();
    void sqliteToolReadsTheFile();

    void creatorRefusesAnExistingFile_data();
    void creatorRefusesAnExistingFile();
    void creatorLeavesNothingWhenItCannotCreate();
    void commandLineCreatesOnceThenRefuses();

    void newRowsAreActiveAndNotCommited_data();
    void newRowsAreActiveAndNotCommited();
    void keysAreNeverReused();
    void textLongerThanItsColumnIsRefused_data();
    void textLongerThanItsColumnIsRefused();
    void awkwardTextRoundTrips();
    void workPersonViewStoresOnlyTheComment();
    void roleOperViewShowsTheLetters_data();
    void roleOperViewShowsTheLetters();
    void objectViewsKeepRowsWithoutPathOrObject();

    void demoFillsEveryListView();
    void demoTreeIsThreeLevelsWithPathsFromTheTree();
    void moneyViewsSkipSwitchedOffRows();
    void materialBalanceSumsPerMaterialAndUnit();
    void timesheetOfTheCurrentMonth();
    void timesheetAcceptsTheFilterRow();

private:
    // The directory and the shared databases in it are deleted with the test object, after the
    // last test.
    QTemporaryDir m_dir;
    QString m_plain; // schema only, shared by the read-only checks
    QString m_demo;  // schema and demo data, shared by the read-only checks
};

void tst_Schema::initTestCase()
{
    // A failure in this slot stops the whole run, so the later tests can rely on both paths being
    // set.
    QVERIFY(m_dir.isValid());
    m_plain = makeTestDatabase(m_dir.path(), false, QStringLiteral("plain.db"));
    m_demo = makeTestDatabase(m_dir.path(), true, QStringLiteral("demo.db"));
    QVERIFY(!m_plain.isEmpty() && !m_demo.isEmpty());
}

void tst_Schema::everyTableAndViewHasItsColumns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("exact"); // tables exactly; views may add columns after these

    // The table name serves both as the row's tag in the test output and as its first value.
    const auto table = [](const char* n, const char* cols) {
        QTest::newRow(n) << QString::fromLatin1(n) << split(cols) << true;
    };
    const auto view = [](const char* n, const char* cols) {
        QTest::newRow(n) << QString::fromLatin1(n) << split(cols) << false;
    };
    // The order of the names counts as well as their presence, since the lists are compared item
    // by item.
    table("ObjectTree", "ID OwnerID Type State Title Path");
    table("Works",
          "ID_Work IObject Name_Work BeginDate EndDate PersonAmountU PersonAmountH UnitWhat "
          "Units UnitPrice Summa ICurrency Comments Active Commited");
    table("Supply",
          "ID_Supply IMaterial Vendor IState AskDate SetDate BuyDate Amount Unit UnitPrice "
          "Summa ICurrency Comments Active Commited");
    table("RasMat", "ID_RasMat IObject ISupply Amount UnitPrice Summa ICurrency Comments Active Commited");
    table("Defects", "ID_Defect IObject NDate Name_Defect BriefCase Action");
    table("WorkPerson", "ID_WorkPerson IWork IPerson Amount Cost Summa Comments Active Commited");
    table("Pays", "ID_Pay Name_Pay Value_Pay ICurrency IPerson Date_Pay Comments Active Commited");
    table("Tabel", "ID_Tabel IPerson NDate Hours Comments");
    table("Incom",
          "ID_Incom IObject Name_Incom Value_Incom ICurrency IPerson Date_Incom Comments Active Commited");
    table("Materials",
          "ID_Material IMatName Name_Material Mark_Material IConstruct IMaker SrokGod SrokSlu Comments");
    table("MatName", "ID_MatName Name_MatName");
    table("Construct", "ID_Construct Name_Construct");
    table("Makers", "ID_Maker Name_Maker");
    table("SupplyState", "ID_State Name_State");
    table("Persons", "ID_Person IPersonStatus FIO Phone Address Comments");
    table("PersonStatus", "ID_PersonStatus Name_PersonStatus");
    table("Currency", "ID_Currency Name_Currency");
    table("DefaultCurrency", "ICurrency");
    table("Users", "ID_User FIO IRole Login Password");
    table("Roles", "ID_Role Name_Role");
    table("Oper", "ID_Oper CodeOper CodeTarget IRole");
    table("Targets", "ID_Target CodeTarget Name_Target");
    table("Info", "ID_Info Info_Name");

    // For a view the list is only the required beginning. New columns belong at the end; one put
    // in the middle shifts the rest and fails the check.
    view("WorkView",
         "Title Name_Work BeginDate EndDate PersonAmountU PersonAmountH UnitWhat Units UnitPrice "
         "Summa Name_Currency ID_Currency Comments Active Commited ID_Work ID_Object");
    view("SupplyView",
         "Name_Material Mark_Material Vendor Name_State AskDate SetDate BuyDate Amount Unit "
         "UnitPrice Summa Name_Currency Comments Active Commited ID_Supply ID_Material ID_State ID_Currency");
    view("RasMatView",
         "Title Name_Material Mark_Material Amount Unit UnitPrice SupplyUnitPrice Summa Name_Currency "
         "Comments Active Commited ID_RasMat ID_Supply ID_Material ID_Currency ID_Object");
    view("DefectView", "Title NDate Name_Defect BriefCase Action ID_Defect ID_Object");
    view("WorkPersonView",
         "Title Name_Work UnitWhat FIO Name_PersonStatus Amount Cost Summa Name_Currency "
         "ID_Currency Comments Active Commited ID_Work ID_WorkPerson ID_Person ID_Object");
    view("PayView",
         "FIO Name_PersonStatus Name_Pay Value_Pay Name_Currency Date_Pay Comments Active Commited "
         "ID_Pay ID_Currency");
    view("IncomView",
         "Title Name_Incom Value_Incom FIO Name_PersonStatus Name_Currency Comments Active Commited "
         "IObject Date_Incom ID_Incom ID_Person ID_Currency");
    view("PersonView", "Name_PersonStatus FIO Phone Address Comments ID_Person ID_PersonStatus");
    view("MaterialView",
         "Name_MatName Name_Material Mark_Material Name_Construct Name_Maker SrokGod SrokSlu "
         "Comments ID_Material ID_MatName ID_Maker ID_Construct");
    view("UserView", "FIO Name_Role Login Password ID_User ID_Role");
    view("RoleOperView",
         "Name_Role Name_Target CodeOper Read Edit Add Delete ID_Role ID_Target CodeTarget ID_Oper");
    // In is an SQL keyword, so statements that read this column have to quote it.
    view("PivotMaterial", "Name_Material Mark_Material Unit In Out Rest");
    view("PivotRasMat",
         "Title Mat Unit SupplyPrice RasMatPrice Navar Amount Profit Name_Currency SummaDoll "
         "SummaEuro SummaUE Commited ID_Object");
    // The view has more than these six columns: moneyViewsSkipSwitchedOffRows() also selects by
    // ID_Pay, which the inexact comparison lets pass.
    view("PayReport", "Name_Pay Date_Pay FIO SummaDoll SummaEuro SummaUE");
}

void tst_Schema::everyTableAndViewHasItsColumns()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QFETCH(bool, exact);

    Db db(m_plain);
    const QStringList actual = db.columns(name);
    // For a view the actual list is cut to the expected length: PayReport is compared on its first
    // six names and the rest is ignored. A view with too few columns, or a missing one, still
    // gives a shorter list and fails.
    QCOMPARE(exact ? actual : actual.mid(0, expected.size()), expected);
    // A view that compiles but fails when read would only show up later.
    QVERIFY2(db.exec(QStringLiteral("select * from %1").arg(name)), qPrintable(name));
}

void tst_Schema::seedRowsOfANewDatabase()
{
    Db db(m_plain);
    // Joining the rows into one string checks keys, names and the number of rows in one
    // comparison. The ordered inner select is there to fix the order in which they are joined.
    QSqlQuery q = db.run(QStringLiteral("select group_concat(ID_Currency || '=' || Name_Currency, ';') "
                                        "from (select * from [Currency] order by ID_Currency)"));
    QCOMPARE(q.value(0).toString(), QStringLiteral("1=Рубль;2=Доллар;3=Евро;4=У.е."));
    // Exactly one row is required, so that reading the default without a where clause has only one
    // possible answer.
    QCOMPARE(db.value(QStringLiteral("select count(*) from DefaultCurrency")).toInt(), 1);
    // Key 2 is the dollar in the list checked above.
    QCOMPARE(db.value(QStringLiteral("select ICurrency from DefaultCurrency")).toInt(), 2);

    QList<int> codes;
    // A separate query is used because run() would already stand on the first row and the loop
    // would miss code 0.
    QSqlQuery t(db.db());
    QVERIFY(t.exec(QStringLiteral("select CodeTarget, Name_Target from Targets order by CodeTarget")));
    while (t.next()) {
        codes << t.value(0).toInt();
        // A name made only of spaces counts as missing.
        QVERIFY(!t.value(1).toString().trimmed().isEmpty());
    }
    QList<int> expected;
    // The codes are 0 to 13 and 20 to 27, 22 in all. Because whole lists are compared, a code from
    // the gap 14 to 19 or a duplicate fails just like a missing one.
    for (int c = 0; c <= 13; ++c)
        expected << c;
    for (int c = 20; c <= 27; ++c)
        expected << c;
    QCOMPARE(codes, expected);

    // No version row and no administrator: the first start upgrades, nobody logs in.
    for (const char* table : {"Info", "Users", "Roles", "Oper", "ObjectTree"})
        QCOMPARE(db.value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 0);
}

// Reading the file with the separate command line tool shows that it does not depend on the Qt
// driver that wrote it.
void tst_Schema::sqliteToolReadsTheFile()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // A machine without the tool reports the test as skipped, not failed.
    if (tool.isEmpty())
        QSKIP("sqlite3 is not installed");
    QProcess p;
    // The tool runs its commands in the order given, so the row count is the last thing it prints.
    p.start(tool, {m_demo, QStringLiteral(".tables"), QStringLiteral("select count(*) from ObjectTree;")});
    // The wait also returns false when the program could not start. The output is read only after
    // it has ended, so it is complete.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* name : {"ObjectTree", "Works", "Tabel", "WorkView", "PivotRasMat", "PayReport"})
        QVERIFY2(out.contains(QLatin1String(name)), name);
    // The demo tree has 11 rows; adding or removing a demo object means changing this number.
    QVERIFY2(out.trimmed().endsWith(QLatin1String("11")), qPrintable(out));
}

void tst_Schema::creatorRefusesAnExistingFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a real database made first
    // A default-constructed QByteArray is null, whereas QByteArray("") in the last row is empty
    // but not null. The test tells these two rows apart by that difference alone.
    QTest::newRow("database") << QByteArray();
    QTest::newRow("not a database") << QByteArray("hello, this is a letter\n");
    QTest::newRow("empty file") << QByteArray("");
}

void tst_Schema::creatorRefusesAnExistingFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.db"));
    // This has to be isNull(): isEmpty() would also catch the "empty file" row and build a real
    // database for it.
    if (content.isNull()) {
        QString error;
        // The first file gets demo data and the second call asks for none, so a silent overwrite
        // would change the hash.
        QVERIFY2(CreateDatabaseFile(path, true, &error), qPrintable(error));
    } else {
        // The file object lives only in this block, so the content is flushed and closed before
        // the hash is taken. For the empty row, opening for writing is what creates the file.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QByteArray before = fileHash(path);

    QString error;
    QVERIFY(!CreateDatabaseFile(path, false, &error));
    // The message has to name the file as well as the reason.
    QVERIFY2(error.contains(QLatin1String("already exists")) && error.contains(path), qPrintable(error));
    QVERIFY(QFile::exists(path));
    // Equal hashes mean the refused call changed no byte, whether or not the file was a database.
    QCOMPARE(fileHash(path), before);
}

void tst_Schema::creatorLeavesNothingWhenItCannotCreate()
{
    QTemporaryDir dir;
    // None of the parent folders exist, so the file cannot be opened for creation.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/x.db"));
    QString error;
    QVERIFY(!CreateDatabaseFile(path, false, &error));
    QVERIFY(!error.isEmpty());
    // A failed call must not leave a partial file, because the next attempt at that path would
    // then be refused as already existing.
    QVERIFY(!QFile::exists(path));
}

void tst_Schema::commandLineCreatesOnceThenRefuses()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cli.db"));
    // TERVANE_BINARY_DIR has to be a string literal supplied by the build, since it is joined with
    // the next literal at compile time.
    const QString program = QStringLiteral(TERVANE_BINARY_DIR "/tervane");
    // Both branches make the same three calls and leave a demo database at the same path, so the
    // check at the end holds for either.
    if (!QFile::exists(program)) {
        // The program itself is another target; the routine is what it runs.
        QCOMPARE(RunCreateDatabase({QStringLiteral("--create-database"), path, QStringLiteral("--demo")}), 0);
        // The same path a second time gives exit code 1, and so does the option without a path
        // below.
        QCOMPARE(RunCreateDatabase({QStringLiteral("--create-database"), path}), 1);
        QCOMPARE(RunCreateDatabase({QStringLiteral("--create-database")}), 1);
    } else {
        // Each run replaces the error text, so a check on it refers to the run just before.
        const auto run = [&](const QStringList& args, QString* err) {
            QProcess p;
            p.start(program, args);
            p.waitForFinished(60000);
            *err = QString::fromUtf8(p.readAllStandardError());
            return p.exitCode();
        };
        QString err;
        QCOMPARE(run({QStringLiteral("--create-database"), path, QStringLiteral("--demo")}, &err), 0);
        QCOMPARE(run({QStringLiteral("--create-database"), path}, &err), 1);
        QVERIFY2(err.contains(QLatin1String("already exists")), qPrintable(err));
        QCOMPARE(run({QStringLiteral("--create-database")}, &err), 1);
        QVERIFY(!err.isEmpty());
    }
    Db db(path);
    // Works is empty in a database without demo data. Rows here show that --demo took effect and
    // that the later refused call left the file alone.
    QVERIFY(db.value(QStringLiteral("select count(*) from Works")).toInt() > 0);
}

// The rows cover the six tables that carry Active and Commited, each with the view that shows
// them.
void tst_Schema::newRowsAreActiveAndNotCommited_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("viewKey");
    QTest::newRow("Works") << "Works"
                           << "ID_Work"
                           << "WorkView"
                           << "ID_Work";
    QTest::newRow("Supply") << "Supply"
                            << "ID_Supply"
                            << "SupplyView"
                            << "ID_Supply";
    QTest::newRow("RasMat") << "RasMat"
                            << "ID_RasMat"
                            << "RasMatView"
                            << "ID_RasMat";
    QTest::newRow("WorkPerson") << "WorkPerson"
                                << "ID_WorkPerson"
                                << "WorkPersonView"
                                << "ID_WorkPerson";
    QTest::newRow("Pays") << "Pays"
                          << "ID_Pay"
                          << "PayView"
                          << "ID_Pay";
    QTest::newRow("Incom") << "Incom"
                           << "ID_Incom"
                           << "IncomView"
                           << "ID_Incom";
}

void tst_Schema::newRowsAreActiveAndNotCommited()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, view);
    QFETCH(QString, viewKey);
    QTemporaryDir dir;
    // The directory is declared before the connection, so the connection is closed before the
    // directory and its file are deleted.
    Db db(makeTestDatabase(dir.path()));
    QString error;
    // Only Comments is given, so both flags have to be filled in by the database, and the row is
    // left without references to other tables.
    QVERIFY2(db.exec(QStringLiteral("insert into %1 (Comments) values ('x')").arg(table), {}, &error),
             qPrintable(error));
    // The largest key belongs to the row just inserted, because keys only grow.
    const int id = db.value(QStringLiteral("select max(%1) from %2").arg(key, table)).toInt();
    QSqlQuery q =
        db.run(QStringLiteral("select Active, Commited from %1 where %2 = ?").arg(table, key), {id});
    // The table stores the flags as 1 and 0, while the view shows the same values as "+" and "-".
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 0);
    QSqlQuery v =
        db.run(QStringLiteral("select Active, Commited from %1 where %2 = ?").arg(view, viewKey), {id});
    // With its references unset, the row survives only if the view uses outer joins; an inner join
    // would drop it.
    QVERIFY2(v.isValid(), "a row without references is still in its view");
    QCOMPARE(v.value(0).toString(), QStringLiteral("+"));
    QCOMPARE(v.value(1).toString(), QStringLiteral("-"));
}

// In SQLite a plain integer key is handed out again once the highest row is deleted; AUTOINCREMENT
// prevents that. Here the rows get keys 1 and 2, key 2 is deleted, and the next insert must get 3.
// Otherwise an old reference to 2 would point at a different row.
void tst_Schema::keysAreNeverReused()
{
    QTemporaryDir dir;
    Db db(makeTestDatabase(dir.path()));
    QVERIFY(db.exec(QStringLiteral("insert into Works (Name_Work) values ('a')")));
    QVERIFY(db.exec(QStringLiteral("insert into Works (Name_Work) values ('b')")));
    // The highest key has to be the one deleted, since removing a lower one would not reveal
    // reuse.
    const int last = db.value(QStringLiteral("select max(ID_Work) from Works")).toInt();
    QVERIFY(db.exec(QStringLiteral("delete from Works where ID_Work = ?"), {last}));
    QVERIFY(db.exec(QStringLiteral("insert into Works (Name_Work) values ('c')")));
    QCOMPARE(db.value(QStringLiteral("select max(ID_Work) from Works")).toInt(), last + 1);
}

// Each width is the greatest number of characters the column accepts. The statement fills in that
// column alone, so the others must accept being left out.
void tst_Schema::textLongerThanItsColumnIsRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("width");
    QTest::newRow("ObjectTree.Title") << "ObjectTree"
                                      << "Title" << 100;
    QTest::newRow("ObjectTree.Path") << "ObjectTree"
                                     << "Path" << 255;
    QTest::newRow("Works.Name_Work") << "Works"
                                     << "Name_Work" << 250;
    QTest::newRow("Tabel.Comments") << "Tabel"
                                    << "Comments" << 10;
    QTest::newRow("Persons.FIO") << "Persons"
                                 << "FIO" << 50;
    QTest::newRow("Currency.Name_Currency") << "Currency"
                                            << "Name_Currency" << 25;
    QTest::newRow("Oper.CodeOper") << "Oper"
                                   << "CodeOper" << 4;
    QTest::newRow("Users.Login") << "Users"
                                 << "Login" << 8;
    QTest::newRow("Users.Password holds a hash") << "Users"
                                                 << "Password" << 128;
    QTest::newRow("Info.Info_Name") << "Info"
                                    << "Info_Name" << 255;
    // The date column takes any text up to its width; the test stores plain letters in it.
    QTest::newRow("Pays.Date_Pay") << "Pays"
                                   << "Date_Pay" << 50;
}

void tst_Schema::textLongerThanItsColumnIsRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, width);
    QTemporaryDir dir;
    Db db(makeTestDatabase(dir.path()));
    // Cyrillic letters: the width counts characters, not bytes.
    const QString fits(width, QChar(0x0416));
    // Info gets its key in the statement. coalesce() gives 1 for the empty table, and the second
    // insert computes 2, so its refusal cannot come from a key clash.
    const QString sql = table == QLatin1String("Info")
        ? QStringLiteral("insert into Info (ID_Info, Info_Name) "
                         "values ((select coalesce(max(ID_Info), 0) + 1 from Info), ?)")
        : QStringLiteral("insert into %1 (%2) values (?)").arg(table, column);
    QString error;
    // Text of exactly the full width must pass. For Tabel.Comments that is 10 letters, which take
    // 20 bytes in UTF-8, so a limit counted in bytes would fail here.
    QVERIFY2(db.exec(sql, {fits}, &error), qPrintable(error));
    // One character more, 11 in that example, must be refused.
    QVERIFY(!db.exec(sql, {fits + QLatin1Char('x')}, &error));
    // The refusal has to come from the CHECK constraint; otherwise a misspelt column or another
    // error would pass as a length check.
    QVERIFY2(error.contains(QLatin1String("CHECK"), Qt::CaseInsensitive), qPrintable(error));
}

void tst_Schema::awkwardTextRoundTrips()
{
    QTemporaryDir dir;
    Db db(makeTestDatabase(dir.path()));
    // The text mixes both kinds of quotes, the LIKE wildcards, a semicolon, a comment mark, both
    // line endings, brackets and Cyrillic, and still fits the 100 characters of Title.
    const QString text = QStringLiteral("O'Brien \"Кавычки\" 100% _под_ ; --\nвторая строка\r\n[x]");
    // Title and Path get the same text, so the view's Title compares equal whichever of the two it
    // is taken from.
    QVERIFY(db.exec(
        QStringLiteral("insert into ObjectTree (OwnerID, Type, State, Title, Path) values (0, 1, 0, ?, ?)"),
        {text, text}));
    // The largest ID is the object just inserted, which ties the work to it.
    QVERIFY(db.exec(QStringLiteral("insert into Works (IObject, Name_Work, Comments) "
                                   "values ((select max(ID) from ObjectTree), ?, ?)"),
                    {text, text}));
    QSqlQuery q = db.run(QStringLiteral("select Title, Name_Work, Comments from WorkView"));
    QVERIFY(q.isValid());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(q.value(i).toString(), text);
    // Compared as a bound value, the text finds exactly its own row.
    QCOMPARE(db.value(QStringLiteral("select count(*) from Works where Comments = ?"), {text}).toInt(), 1);
}

void tst_Schema::workPersonViewStoresOnlyTheComment()
{
    QTemporaryDir dir;
    // The test writes, so it makes its own demo database and leaves the shared one alone.
    Db db(makeTestDatabase(dir.path(), true));
    const QString note = QStringLiteral("Сделал за 2 дня, \"хорошо\"");
    QString error;
    // A data set writes back every column it holds; only the comment may stick.
    QVERIFY2(db.exec(QStringLiteral("update WorkPersonView set Comments = ?, Summa = 1, FIO = 'x' "
                                    "where ID_WorkPerson = 6"),
                     {note}, &error),
             qPrintable(error));
    // SQLite refuses to update a view unless an INSTEAD OF trigger handles it, so what is stored
    // depends on that trigger. The comment must arrive, while Summa keeps the demo value 168
    // although the statement set it to 1.
    QSqlQuery q = db.run(QStringLiteral("select Comments, Summa from WorkPerson where ID_WorkPerson = 6"));
    QCOMPARE(q.value(0).toString(), note);
    QCOMPARE(q.value(1).toDouble(), 168.0);
    // The 'x' given for FIO must not reach the name in Persons.
    QCOMPARE(db.value(QStringLiteral("select FIO from Persons where ID_Person = 4")).toString(),
             QStringLiteral("Морозов Дмитрий Андреевич"));
    // Exactly one row has the note, so the update kept to the key in its where clause.
    QCOMPARE(db.value(QStringLiteral("select count(*) from WorkPerson where Comments = ?"), {note}).toInt(),
             1);
    QCOMPARE(
        db.value(QStringLiteral("select Comments from WorkPersonView where ID_WorkPerson = 6")).toString(),
        note);
}

void tst_Schema::roleOperViewShowsTheLetters_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("flags"); // Read Edit Add Delete
    QTest::newRow("READ") << "READ"
                          << "++++";
    // Each flag asks whether its letter occurs in the code: R and E are there, A and D are not.
    QTest::newRow("RE") << "RE"
                        << "++--";
    // The flags keep their fixed order whatever the code, so E and D fill the second and fourth
    // places.
    QTest::newRow("ED") << "ED"
                        << "-+-+";
    QTest::newRow("empty") << ""
                           << "----";
    // The letters must be matched by case. SQLite's LIKE ignores case for ASCII by default and
    // would grant all four rights here.
    QTest::newRow("lower case grants nothing") << "read"
                                               << "----";
}

void tst_Schema::roleOperViewShowsTheLetters()
{
    QFETCH(QString, code);
    QFETCH(QString, flags);
    QTemporaryDir dir;
    Db db(makeTestDatabase(dir.path()));
    // Roles starts empty, so this row gets key 1, which the next insert and the query rely on.
    QVERIFY(db.exec(QStringLiteral("insert into Roles (Name_Role) values ('Прораб')")));
    QVERIFY(
        db.exec(QStringLiteral("insert into Oper (CodeOper, CodeTarget, IRole) values (?, 7, 1)"), {code}));
    // Add and Delete are SQL keywords and need quotes as column names. The four flags are joined
    // into one string to compare with the expected one; a null among them would make the whole
    // string null.
    QSqlQuery q =
        db.run(QStringLiteral("select Read || Edit || \"Add\" || \"Delete\", Name_Role, Name_Target, "
                              "CodeTarget from RoleOperView where ID_Role = 1"));
    QVERIFY(q.isValid());
    QCOMPARE(q.value(0).toString(), flags);
    QCOMPARE(q.value(1).toString(), QStringLiteral("Прораб"));
    // The name comes from the seeded Targets rows, where code 7 exists.
    QVERIFY(!q.value(2).toString().isEmpty());
    QCOMPARE(q.value(3).toInt(), 7);
}

void tst_Schema::objectViewsKeepRowsWithoutPathOrObject()
{
    QTemporaryDir dir;
    Db db(makeTestDatabase(dir.path()));
    // A database from before the paths were written: Path is null.
    QVERIFY(db.exec(QStringLiteral(
        "insert into ObjectTree (ID, OwnerID, Type, State, Title) values (5, 0, 1, 0, 'Дача')")));
    // Object 5 exists without a path and object 99 does not exist at all; the database must accept
    // both references.
    QVERIFY(db.exec(QStringLiteral("insert into Works (IObject, Name_Work) values (5, 'a'), (99, 'b')")));
    QVERIFY(db.exec(QStringLiteral("insert into Defects (IObject, Name_Defect) values (5, 'd')")));
    // With no path stored, the view falls back to the object's own title.
    QCOMPARE(db.value(QStringLiteral("select Title from WorkView where ID_Object = 5")).toString(),
             QStringLiteral("Дача"));
    QCOMPARE(db.value(QStringLiteral("select Title from DefectView where ID_Object = 5")).toString(),
             QStringLiteral("Дача"));
    // Both works are counted; an inner join to the tree would lose the one with object 99 and give
    // 1.
    QCOMPARE(db.value(QStringLiteral("select count(*) from WorkView")).toInt(), 2);
    // A missing row would read as null here too, so it is the count above that shows the row is
    // kept.
    QVERIFY(db.value(QStringLiteral("select Title from WorkView where ID_Object = 99")).isNull());
}

void tst_Schema::demoFillsEveryListView()
{
    Db db(m_demo);
    for (const char* view :
         {"WorkView", "SupplyView", "RasMatView", "DefectView", "WorkPersonView", "PayView", "IncomView",
          "PersonView", "MaterialView", "PivotMaterial", "PivotRasMat", "PayReport"}) {
        const int rows = db.value(QStringLiteral("select count(*) from %1").arg(QLatin1String(view))).toInt();
        // At least five rows are asked for, so demo rows can be added without touching this test.
        QVERIFY2(rows >= 5, view);
    }
    // Both flags occur both ways, so the lists show their colours.
    for (const char* view : {"WorkView", "RasMatView", "PayView", "IncomView", "WorkPersonView"}) {
        // The conditions use the signs the views show, not the 1 and 0 stored in the tables.
        for (const char* cond : {"Active = '-'", "Commited = '-'", "Active = '+' and Commited = '+'"}) {
            const auto sql = QStringLiteral("select count(*) from %1 where %2")
                                 .arg(QLatin1String(view), QLatin1String(cond));
            QVERIFY2(db.value(sql).toInt() > 0, qPrintable(sql));
        }
    }
    // Every reference of the demo rows points at a row that exists.
    for (const char* sql :
         {"select count(*) from WorkView where Title is null or Name_Currency is null",
          "select count(*) from RasMatView where Title is null or Name_Material is null",
          "select count(*) from WorkPersonView where FIO is null or Name_Work is null",
          "select count(*) from IncomView where FIO is null or Title is null",
          "select count(*) from MaterialView where Name_Maker is null or Name_MatName is null"})
        QVERIFY2(db.value(QString::fromLatin1(sql)).toInt() == 0, sql);
    // Demo data brings no user accounts either.
    QCOMPARE(db.value(QStringLiteral("select count(*) from Users")).toInt(), 0);
}

void tst_Schema::demoTreeIsThreeLevelsWithPathsFromTheTree()
{
    Db db(m_demo);
    struct Node {
        int owner;
        QString title, path;
    };
    // The whole tree is loaded first, because a path can only be checked once all its ancestors
    // are known.
    QMap<int, Node> nodes;
    QSqlQuery q(db.db());
    QVERIFY(q.exec(QStringLiteral("select ID, OwnerID, Title, Path from ObjectTree")));
    while (q.next())
        nodes.insert(q.value(0).toInt(), {q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});

    int deepest = 0;
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        // Titles from below the top-level ancestor down to the node.
        QStringList titles;
        int depth = 1;
        // The walk stops at the node whose owner is not in the map, and that node's title is left
        // out. A top-level node gives no titles and depth 1. For A > B > C, node C gives "B/C" and
        // depth 3. Indexing the map would insert a missing key, but the walk only visits ids
        // already known to be in it.
        for (int id = it.key(); nodes.contains(nodes[id].owner); id = nodes[id].owner, ++depth)
            titles.prepend(nodes[id].title);
        // An orphan would end the walk just like a top-level node, so the owner is checked here:
        // it must be 0 or an existing node.
        QVERIFY2(it->owner == 0 || nodes.contains(it->owner), qPrintable(it->title));
        // For a top-level node the expected path is empty.
        QCOMPARE(it->path, titles.join(QLatin1Char('/')));
        deepest = qMax(deepest, depth);
    }
    // The demo must reach the third level and go no deeper.
    QCOMPARE(deepest, 3);
}

void tst_Schema::moneyViewsSkipSwitchedOffRows()
{
    Db db(m_demo);
    const auto count = [&](const QString& sql) { return db.value(sql).toInt(); };
    // Equal counts mean one report row per active payment: none lost in a join, none doubled.
    QCOMPARE(count(QStringLiteral("select count(*) from PayReport")),
             count(QStringLiteral("select count(*) from Pays where Active")));
    QCOMPARE(count(QStringLiteral("select count(*) from PivotRasMat")),
             count(QStringLiteral("select count(*) from RasMat where Active")));
    // Without a switched-off payment in the demo, the comparison of counts above would prove
    // nothing.
    QVERIFY(count(QStringLiteral("select count(*) from Pays where not Active")) > 0);

    // Each amount sits in the column of its currency; roubles in none.
    QSqlQuery pay =
        db.run(QStringLiteral("select SummaDoll, SummaEuro, SummaUE from PayReport where ID_Pay = 3"));
    // Payment 3 is in euros, so only the middle column may hold a value.
    QVERIFY(pay.value(0).isNull() && pay.value(2).isNull());
    QCOMPARE(pay.value(1).toDouble(), 150.0);
    // Payment 6 is in roubles, which have no column. isValid() matters because a missing row would
    // also read as three nulls.
    pay = db.run(QStringLiteral("select SummaDoll, SummaEuro, SummaUE from PayReport where ID_Pay = 6"));
    QVERIFY(pay.isValid() && pay.value(0).isNull() && pay.value(1).isNull() && pay.value(2).isNull());

    // Consumption row 1: 18 m2 charged 15.00 from a supply bought at 12.50, in dollars.
    QSqlQuery r =
        db.run(QStringLiteral("select Mat, SupplyPrice, RasMatPrice, Navar, Profit, SummaDoll, SummaEuro, "
                              "Title from PivotRasMat where ID_RasMat = 1"));
    // The view joins name and mark with a space before the comma, and that spacing is part of the
    // expected text.
    QCOMPARE(r.value(0).toString(), QStringLiteral("Плитка настенная ,Белая 20x30"));
    QCOMPARE(r.value(1).toDouble(), 12.5);
    QCOMPARE(r.value(2).toDouble(), 15.0);
    // The markup per unit is 15.00 - 12.50 = 2.50.
    QCOMPARE(r.value(3).toDouble(), 2.5);
    // The profit is the markup times the amount, 2.50 * 18 = 45, and it appears again in the
    // dollar column.
    QCOMPARE(r.value(4).toDouble(), 45.0);
    QCOMPARE(r.value(5).toDouble(), 45.0);
    QVERIFY(r.value(6).isNull());
    // Title is the object's path, which starts below the top-level node as in the tree test.
    QCOMPARE(r.value(7).toString(), QStringLiteral("ул. Садовая, 12/Кв. 5"));
}

void tst_Schema::materialBalanceSumsPerMaterialAndUnit()
{
    Db db(m_demo);
    // Wall tile: two supplies (40 + 10 m2), handed over 18 + 20 + 6.
    QSqlQuery q = db.run(QStringLiteral("select \"In\", \"Out\", Rest from PivotMaterial "
                                        "where Name_Material = 'Плитка настенная' and Unit = 'м2'"));
    QVERIFY(q.isValid());
    QCOMPARE(q.value(0).toDouble(), 50.0);
    QCOMPARE(q.value(1).toDouble(), 44.0);
    // What is left is 50 - 44 = 6.
    QCOMPARE(q.value(2).toDouble(), 6.0);
    // One material in two units gives two rows.
    QCOMPARE(
        db.value(QStringLiteral("select count(*) from PivotMaterial where Name_Material = 'Кабель ВВГнг'"))
            .toInt(),
        2);
    // The switched-off supply (facade paint) is not in the balance.
    QCOMPARE(
        db.value(QStringLiteral("select count(*) from PivotMaterial where Name_Material = 'Краска фасадная'"))
            .toInt(),
        0);
}

void tst_Schema::timesheetOfTheCurrentMonth()
{
    Db db(m_demo);
    // The demo's month is the engine's "now", which is UTC.
    QSqlQuery now = db.run(QStringLiteral("select cast(strftime('%m','now') as integer), "
                                          "cast(strftime('%Y','now') as integer)"));
    const int mon = now.value(0).toInt(), year = now.value(1).toInt();
    // The first of the month serves for the weekday check and for stepping back to the month
    // before.
    const QDate first(year, mon, 1);

    const QString sql = tabelViewSql();
    // The line has to stand alone, because the filter row is put in by looking for exactly this
    // text.
    QVERIFY(sql.split(QLatin1Char('\n')).contains(QStringLiteral("1=1")));

    // Returns a query already executed for the given month, but not yet on a row. If prepare or
    // exec fails it is returned inactive, so callers check isActive() first. The pointer lets the
    // variable take over a second query later.
    const auto open = [&](int m, int y) {
        auto q = std::make_unique<QSqlQuery>(db.db());
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            return q;
        q->bindValue(QStringLiteral(":mon"), m);
        q->bindValue(QStringLiteral(":year"), y);
        q->exec();
        return q;
    };
    auto q = open(mon, year);
    QVERIFY2(q->isActive(), qPrintable(q->lastError().text()));

    QStringList expected {QStringLiteral("FIO")};
    // There are 31 day columns whatever the length of the month. With FIO in front, the day number
    // is also the column index, extSum is column 32 and ID_Person column 33.
    for (int d = 1; d <= 31; ++d)
        expected << QStringLiteral("ext%1").arg(d);
    expected << QStringLiteral("extSum") << QStringLiteral("ID_Person");
    QStringList names;
    for (int i = 0; i < q->record().count(); ++i)
        names << q->record().fieldName(i);
    QCOMPARE(names, expected);

    QStringList fios;
    QMap<int, QSqlRecord> byPerson;
    while (q->next()) {
        fios << q->value(0).toString();
        // The record is copied because a forward-only query cannot go back to an earlier row.
        byPerson.insert(q->value(33).toInt(), q->record());
    }
    // Every person has a row, with or without hours in the month.
    QCOMPARE(byPerson.size(), db.value(QStringLiteral("select count(*) from Persons")).toInt());
    QStringList sorted = fios;
    // QString compares by code unit. For these names that gives the same order as SQLite's default
    // comparison of bytes, so no locale is involved.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(fios, sorted);

    // Person 5: 6 h on day 3, 8 h on day 4, nothing else.
    const QSqlRecord p5 = byPerson.value(5);
    QCOMPARE(p5.value(QStringLiteral("ext3")).toDouble(), 6.0);
    QCOMPARE(p5.value(QStringLiteral("ext4")).toDouble(), 8.0);
    // A day without an entry is null, not 0.
    QVERIFY(p5.value(QStringLiteral("ext1")).isNull());
    QCOMPARE(p5.value(QStringLiteral("extSum")).toDouble(), 14.0);

    // Each worker's total is the sum of the day cells; day 1 is a working
    // day unless it is a Sunday.
    for (int id : {1, 2, 3, 4}) {
        const QSqlRecord r = byPerson.value(id);
        // Empty cells convert to 0, so only filled days add to the sum.
        double sum = 0;
        for (int d = 1; d <= 31; ++d)
            sum += r.value(QStringLiteral("ext%1").arg(d)).toDouble();
        // Without this check, a worker with no hours would pass the next comparison as 0 against
        // 0.
        QVERIFY(sum > 0);
        QCOMPARE(r.value(QStringLiteral("extSum")).toDouble(), sum);
        // The demo follows the current month, so the expected cell is worked out from the calendar
        // and the test holds in any month.
        QCOMPARE(r.value(QStringLiteral("ext1")).isNull(), first.dayOfWeek() == Qt::Sunday);
    }
    // A customer without timesheet rows is listed with empty cells.
    QVERIFY(byPerson.value(6).value(QStringLiteral("extSum")).isNull());

    // The row of the month before belongs to that month only.
    const QDate prev = first.addMonths(-1);
    // Month and year are passed together because the month before January lies in the previous
    // year.
    q = open(prev.month(), prev.year());
    QVERIFY(q->isActive());
    double prevSum = 0;
    // Column 32 is extSum, added up over all persons; the month before holds 8 hours in total.
    while (q->next())
        prevSum += q->value(32).toDouble();
    QCOMPARE(prevSum, 8.0);
}

void tst_Schema::timesheetAcceptsTheFilterRow()
{
    Db db(m_demo);
    // The filter row replaces the "1=1" line and what follows it.
    QStringList lines = tabelViewSql().split(QLatin1Char('\n'));
    // The line must be found and must not be the first, since the select comes before it.
    const qsizetype at = lines.indexOf(QStringLiteral("1=1"));
    QVERIFY(at > 0);
    // Only the ordering follows the marker, so cutting the statement there loses no condition.
    QCOMPARE(lines.mid(at + 1), QStringList {QStringLiteral("order by FIO;")});
    lines = lines.mid(0, at);
    // The filter names result columns, including the computed extSum, so the condition must stand
    // where those names are visible. The apostrophe in the name is doubled, as SQL text requires.
    lines << QStringLiteral("1=1 and FIO = 'О''Коннор Патрик' and extSum is null");
    QSqlQuery q(db.db());
    QVERIFY(q.prepare(lines.join(QLatin1Char('\n'))));
    // The demo has no hours that far back, so extSum is null and the condition holds for the
    // person named.
    q.bindValue(QStringLiteral(":mon"), 1);
    q.bindValue(QStringLiteral(":year"), 1990);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("ID_Person")).toInt(), 8);
    // Exactly one row passes, so the name condition really filters: the month alone would let
    // through everyone without hours.
    QVERIFY(!q.next());
}

// Expands to the main() that runs the slots. The class with Q_OBJECT is defined in a .cpp file, so
// the generated moc code has to be included after it.
QTEST_MAIN(tst_Schema)
#include "tst_schema.moc"
