// The program's SQLite statements as PostgreSQL runs them: one row per
// construct, each from a statement the program really runs (see
// ProgramStatements.h); the server runs them all in tst_pgschema.
#include <kit/data/DbError.h>
#include <kit/data/SqlDialect.h>
#include <kit/data/SqlSyntax.h>

#include "ProgramStatements.h"

#include <QFile>
#include <QtTest>

using namespace kit;

namespace {

QString readSource(const char* path)
{
    // The path is taken from the source tree and not from the working directory, so the test can
    // be started from anywhere. The slash joins the macro's literal at compile time.
    QFile f(QStringLiteral(TERVANE_SOURCE_DIR "/") + QLatin1String(path));
    // qFatal ends the whole program, since without the schema the expected spellings below could
    // not be met.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", path);
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Nearly all expected texts depend on m_dialect's catalogue, which initTestCase fills once and the
// later slots share. Tests that need a schema of their own, or none, build a local SqlDialect so
// that their tables don't reach the shared one.
class TestSqlDialect : public QObject {
    Q_OBJECT
    SqlDialect m_dialect;

private Q_SLOTS:
    // QtTest calls this slot once, before any test. The rewritten scripts are thrown away; what
    // counts is that the dialect learns the tables, columns and types from them.
    void initTestCase()
    {
        // The catalogue of the real schema, as a database made by it has.
        m_dialect.scriptToPostgres(readSource("src/database/schema.sql"));
        m_dialect.toPostgres(QString::fromUtf8(program::kPivotView));
    }

    // Each row is a statement and its exact rewrite, compared character by character, so spacing
    // counts. Where a word is dropped its surrounding spaces stay, which explains the double
    // spaces in some results; the ends are trimmed and the closing semicolon goes.
    void rewritesEachConstruct_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");

        // names
        QTest::newRow("brackets") << "select * from [Works] where ID_Work = :ID_Work;"
                                  << "select * from \"Works\" where \"ID_Work\" = :ID_Work";
        // PostgreSQL folds unquoted names to lower case and takes quoted ones exactly, so each
        // name must be quoted in the spelling the schema gave it.
        QTest::newRow("the schema's spelling whatever the statement's")
            << "select Info_name from info where id_info = 2;"
            << "select \"Info_Name\" from \"Info\" where \"ID_Info\" = 2";
        QTest::newRow("bracketed in another case") << "select '1' from [currency]"
                                                   << "select '1' from \"Currency\"";
        QTest::newRow("the kit's quoted names")
            << "update \"WorkPerson\" set \"Comments\" = :p0 where \"ID_WorkPerson\" = :k0;"
            << "update \"WorkPerson\" set \"Comments\" = :p0 where \"ID_WorkPerson\" = :k0";
        // The alias isn't in the schema, so it keeps the case in which it was written.
        QTest::newRow("an alias keeps its first spelling")
            << " SELECT count(*) as [count]  FROM Works WHERE Works.IObject = 3 ;"
            << "SELECT count(*) as \"count\"  FROM \"Works\" WHERE \"Works\".\"IObject\" = 3";
        // SQLite reads a double-quoted word as a text when no column has that name. PostgreSQL
        // would look for a column, so the word has to become a single-quoted literal.
        QTest::newRow("a double-quoted text")
            << "select  *  from PivotView where Category = \"Work payments\";"
            << "select  *  from \"PivotView\" where \"Category\" = 'Work payments'";
        // Line breaks inside the statement stay as they are, and the one before the semicolon is
        // trimmed with it. The doubled quote in the name must not end the text early.
        QTest::newRow("the filter line and its line breaks")
            << "select * from MatName\nwhere\r1=1 and Name_MatName collate usertext = 'O''Brien'\r;"
            << "select * from \"MatName\"\nwhere\r1=1 and \"Name_MatName\" collate usertext = 'O''Brien'";

        // functions
        QTest::newRow("iif")
            << "select iif(ID_Currency=2, Summa, null) as SummaDoll from WorkView where Active = '+'"
            << "select case when \"ID_Currency\"=2 then \"Summa\" else null end as \"SummaDoll\" from "
               "\"WorkView\" where \"Active\" = '+'";
        QTest::newRow("iif of two arguments")
            << "select iif(Units > 1, Units) from Works"
            << "select case when \"Units\" > 1 then \"Units\" else null end from \"Works\"";
        // SQLite takes any non-zero number as true, but PostgreSQL's when needs a yes/no value, so
        // a numeric condition is compared with 0.
        QTest::newRow("iif of a number")
            << "select iif(instr(CodeOper, 'R'), 1, 0) from Oper"
            << "select case when (strpos(\"CodeOper\", 'R')) <> 0 then 1 else 0 end from \"Oper\"";
        // The same word has two uses: isnull with one argument is a test for null, while ifnull
        // with two picks the first value that isn't null.
        QTest::newRow("ifnull and IsNull")
            << "select ifnull(Path, Title), IsNull(Path) from ObjectTree"
            << "select coalesce(\"Path\", \"Title\"), (\"Path\" is null) from \"ObjectTree\"";
        QTest::newRow("char of a control character")
            << "select * from PersonView where 1=1 and Comments collate usertext = 'a' || char(10) || 'b'"
            << "select * from \"PersonView\" where 1=1 and \"Comments\" collate usertext = 'a' || (chr(10)) "
               "|| 'b'";
        // When one branch is a text the other is cast to text. Otherwise PostgreSQL would look for
        // one type for both branches, and with a numeric column it would try to read '' as a
        // number.
        QTest::newRow("concatenation stays")
            << "select iif(Name_Material is null, '', Name_Material) || iif(Mark_Material is null, '', ' ,' "
               "|| Mark_Material) from SupplyView"
            << "select case when \"Name_Material\" is null then '' else cast(\"Name_Material\" as text) end "
               "|| case when \"Mark_Material\" is null then '' else cast(' ,' || \"Mark_Material\" as text) "
               "end from \"SupplyView\"";
        // SQLite's max is an ordinary function with two or more arguments and an aggregate with
        // one. Only the first kind changes its name; min(Units) stays an aggregate.
        QTest::newRow("max of two is greatest")
            << "select max(Units, UnitPrice), min(Units) from Works"
            << "select greatest(\"Units\", \"UnitPrice\"), min(\"Units\") from \"Works\"";
        // PostgreSQL rounds to a number of decimals only for numeric, not for double precision, so
        // the whole first argument is cast.
        QTest::newRow("round on exact numbers")
            << "select round(sum(Amount) - 1, 2) from Supply"
            << "select round(cast(sum(\"Amount\") - 1 as numeric), 2) from \"Supply\"";
        QTest::newRow("same_text") << "select same_text(Title, :t) from ObjectTree"
                                   << "select ((\"Title\") = (:t) collate usertext) from \"ObjectTree\"";
        // lastval() gives the number most recently drawn from a sequence in the session, which is
        // where identity keys come from.
        QTest::newRow("last_insert_rowid") << "select last_insert_rowid();"
                                           << "select lastval()";
        // The type names don't mean the same on both sides: PostgreSQL's real has four bytes where
        // SQLite's has eight, and SQLite's integer may need 64 bits, hence bigint.
        QTest::newRow("a cast to real is a double")
            << "select cast(sum(d.Hours) as real) as extSum, cast(:mon as integer) as m from Tabel d"
            << "select cast(sum(\"d\".\"Hours\") as double precision) as \"extSum\", cast(:mon as bigint) as "
               "\"m\" from \"Tabel\" \"d\"";

        // Subtree isn't in the schema, yet the name given by the with clause must be found again
        // inside its own body and in the outer select. The alias s is quoted just as the tables
        // are.
        QTest::newRow("a recursive walk in a subquery")
            << "select * from PivotView where ID_Object in (with recursive Subtree(ID) as (select ID from "
               "ObjectTree where ID = :id union select t.ID from ObjectTree t join Subtree s on t.OwnerID = "
               "s.ID) "
               "select ID from Subtree);"
            << "select * from \"PivotView\" where \"ID_Object\" in (with recursive \"Subtree\"(\"ID\") as "
               "(select "
               "\"ID\" from \"ObjectTree\" where \"ID\" = :id union select \"t\".\"ID\" from \"ObjectTree\" "
               "\"t\" join "
               "\"Subtree\" \"s\" on \"t\".\"OwnerID\" = \"s\".\"ID\") select \"ID\" from \"Subtree\")";

        // dates: "now" is UTC, as on SQLite
        QTest::newRow("date with a shift")
            << "select date('now', '-40 days')"
            << "select cast(((current_timestamp at time zone 'UTC') + interval '-40 day') as date)";
        // Modifiers apply from left to right: first the month is cut, then the days are added. The
        // second shift is known only when the statement runs, so it is cast to an interval and not
        // written as a literal.
        QTest::newRow("start of month and a computed shift")
            << "select date('now', 'start of month', '+' || n || ' days') from t"
            << "select cast((date_trunc('month', (current_timestamp at time zone 'UTC')) + cast('+' || \"n\" "
               "|| ' days' as interval)) as date) from \"t\"";
        // to_char gives a two-digit text such as '05', as strftime does, and the outer cast turns
        // it into 5.
        QTest::newRow("strftime of a day")
            << "select cast(strftime('%d', t.NDate) as integer) as Day from Tabel t"
            << "select cast(to_char(cast(\"t\".\"NDate\" as timestamp), 'DD') as bigint) as \"Day\" from "
               "\"Tabel\" \"t\"";
        // Characters that aren't field codes are put in double quotes, so that to_char copies them
        // out and doesn't look for a pattern in them.
        QTest::newRow("strftime's literal text")
            << "select strftime('%d.%m.%Y %H:%M:%S', 'now', '-33 days')"
            << "select to_char(((current_timestamp at time zone 'UTC') + interval '-33 day'), "
               "'DD\".\"MM\".\"YYYY\" \"HH24\":\"MI\":\"SS')";
        // Both sides count Sunday as 0. strftime gives a text, so the number is cast to text to be
        // compared with '0'.
        QTest::newRow("strftime's week day") << "select strftime('%w', NDate) <> '0' from Tabel"
                                             << "select cast(cast(extract(dow from cast(\"NDate\" as "
                                                "timestamp)) as integer) as text) <> '0' from \"Tabel\"";

        // case-blind text and the user's order
        QTest::newRow("like is case-blind, its escape kept")
            << "select * from WorkView where 1=1 and Name_Work like 'Пок%' escape '\\'"
            << "select * from \"WorkView\" where 1=1 and \"Name_Work\" ilike 'Пок%' escape '\\'";
        // PostgreSQL takes a backslash as the escape character unless told otherwise, while SQLite
        // has none by default. An empty escape keeps a backslash in the pattern an ordinary
        // character.
        QTest::newRow("like without escape has none")
            << "select * from Persons where FIO like '%ов'"
            << "select * from \"Persons\" where \"FIO\" ilike '%ов' escape ''";
        // The escape clause belongs after the whole pattern, so the rewriter must take in the
        // concatenation before adding it.
        QTest::newRow("like of a concatenation")
            << "select * from PivotView where Title like :path || '/%'"
            << "select * from \"PivotView\" where \"Title\" ilike :path || '/%' escape ''";
        // Here the pattern ends at the and, so the escape goes before it and not at the end of the
        // statement.
        QTest::newRow("not like")
            << "select * from PersonView where FIO not like 'О''%' and 1=1"
            << "select * from \"PersonView\" where \"FIO\" not ilike 'О''%' escape '' and 1=1";
        // ilike already ignores case, so the collation is dropped. The spaces that stood around it
        // remain.
        QTest::newRow("collate before like goes")
            << "select * from Persons where FIO collate usertext like 'а%'"
            << "select * from \"Persons\" where \"FIO\"   ilike 'а%' escape ''";
        QTest::newRow("collate usertext stays")
            << "select FIO, IRole, Password from Users where Login collate usertext = :Login;"
            << "select \"FIO\", \"IRole\", \"Password\" from \"Users\" where \"Login\" collate usertext = "
               ":Login";
        // An order by key without a word on nulls also gets one here, as in the other ordered
        // rows.
        QTest::newRow("collate nocase is usertext")
            << "select * from Roles order by Name_Role collate nocase"
            << "select * from \"Roles\" order by \"Name_Role\" collate usertext nulls first";
        // Grouping by a collated column doesn't allow PostgreSQL to show the bare column, since
        // 'KG' and 'kg' may share a group. min under "C" picks one by byte order, here 'KG', and
        // the alias keeps the result's column name.
        QTest::newRow("grouped case-blind: the listed value is one of the group's")
            << "select UnitWhat from WorkView where UnitWhat is not null group by UnitWhat collate usertext "
               "order by UnitWhat collate usertext;"
            << "select min(\"UnitWhat\" collate \"C\") as \"UnitWhat\" from \"WorkView\" where \"UnitWhat\" "
               "is not null group by \"UnitWhat\" collate usertext order by \"UnitWhat\" collate usertext "
               "nulls first";
        // min goes around the column alone, inside the concatenation. The expression already has
        // an alias, so none is added.
        QTest::newRow("grouped case-blind inside an expression")
            << "select  '''' || Name_Work || '''' as Name_Work from ( select * from WorkView where ID_Object "
               "= :ID ) group by Name_Work collate usertext order by Name_Work collate usertext;"
            << "select  '''' || min(\"Name_Work\" collate \"C\") || '''' as \"Name_Work\" from ( select * "
               "from \"WorkView\" where \"ID_Object\" = :ID ) as \"subquery1\" group by \"Name_Work\" "
               "collate usertext order by \"Name_Work\" collate usertext nulls first";
        // A column inside an aggregate such as count needs no min around it. SQLite's is with a
        // parameter also matches null to null, which = would not do, so it becomes is not distinct
        // from.
        QTest::newRow("grouping counts a text in place of null")
            << "select Title,count(iif(Units is null, '<empty>', Units)) from WorkView where Title collate "
               "usertext is :Title group by Title collate usertext order by Title collate usertext;"
            << "select min(\"Title\" collate \"C\") as \"Title\",count(case when \"Units\" is null then "
               "'<empty>' else cast(\"Units\" as text) end) from \"WorkView\" where \"Title\" collate "
               "usertext is not distinct from :Title group by \"Title\" collate usertext order by \"Title\" "
               "collate usertext nulls first";
        // With distinct, PostgreSQL orders only by expressions in the select list, and the
        // collated column isn't one of them. The distinct part moves into a subquery and the
        // ordering is done outside.
        QTest::newRow("distinct ordered case-blind")
            << "select distinct UnitWhat from Works where UnitWhat is not null order by UnitWhat collate "
               "usertext, UnitWhat;"
            << "select * from (select distinct \"UnitWhat\" from \"Works\" where \"UnitWhat\" is not null ) "
               "as \"subquery1\" order by \"UnitWhat\" collate usertext nulls first, \"UnitWhat\" nulls "
               "first";

        // nulls compared, limits, subqueries
        QTest::newRow("is between two values")
            << "select * from a join b on a.x IS b.x and a.y is not b.y where a.z is not null"
            << "select * from \"a\" join \"b\" on \"a\".\"x\" is not distinct from \"b\".\"x\" and "
               "\"a\".\"y\" is distinct from \"b\".\"y\" where \"a\".\"z\" is not null";
        // In SQLite's comma form the offset comes first: skip 10 rows, then give 20. The two
        // numbers therefore change places.
        QTest::newRow("limit offset, count")
            << "select * from Works order by ID_Work limit 10, 20"
            << "select * from \"Works\" order by \"ID_Work\" nulls first limit  20 offset  10";
        // PostgreSQL sorts nulls as larger than any value and SQLite as smaller, so each key
        // without its own nulls clause gets the one that keeps SQLite's order.
        QTest::newRow("nulls first as on SQLite, last when descending, as said when said")
            << "select * from Works order by Name_Work desc, Units, ID_Work nulls last"
            << "select * from \"Works\" order by \"Name_Work\" desc nulls last, \"Units\" nulls first, "
               "\"ID_Work\" nulls last";
        // A negative limit means no limit on SQLite, but PostgreSQL refuses it.
        QTest::newRow("limit -1") << "select * from Works limit -1"
                                  << "select * from \"Works\" limit all";
        // The generated name goes after the bracket that closes the entire union.
        QTest::newRow("a subquery gets a name")
            << "select sum(SummaDoll) as sd from ( select SummaDoll from PivotView union all select "
               "SummaDoll from PayReport );"
            << "select sum(\"SummaDoll\") as \"sd\" from ( select \"SummaDoll\" from \"PivotView\" union all "
               "select \"SummaDoll\" from \"PayReport\" ) as \"subquery1\"";
        // Only a subquery in from takes a name; the one after not in must stay without.
        QTest::newRow("a named subquery keeps its name")
            << "select * from (select IRole from Oper) o where o.IRole not in (select ID_Role from Roles)"
            << "select * from (select \"IRole\" from \"Oper\") \"o\" where \"o\".\"IRole\" not in (select "
               "\"ID_Role\" from \"Roles\")";

        // yes/no values
        QTest::newRow("a yes/no column against 0 and 1")
            << "select * from Works where 1=1 and (Active = 1 and Commited <> 0 and 1 = Active and ID_Work = "
               "1)"
            << "select * from \"Works\" where 1=1 and (\"Active\" = true and \"Commited\" <> false and true "
               "= \"Active\" and \"ID_Work\" = 1)";
        // Values are matched to the column list by position, in each bracketed row. IObject isn't
        // a yes/no column, so its 1 and 0 stay numbers while those of Active and Commited change.
        QTest::newRow("yes/no values written")
            << "insert into Works (Name_Work, IObject, Active, Commited) values ('x', 1, 0, 1), ('y', 0, 1, "
               "0);"
            << "insert into \"Works\" (\"Name_Work\", \"IObject\", \"Active\", \"Commited\") values ('x', 1, "
               "false, true), ('y', 0, true, false)";
        QTest::newRow("yes/no set") << "update Pays set Active = 0 where ID_Pay = 1"
                                    << "update \"Pays\" set \"Active\" = false where \"ID_Pay\" = 1";

        // writes
        QTest::newRow("insert or ignore")
            << "insert or ignore into Targets (CodeTarget, Name_Target) values (30, 'x');"
            << "insert   into \"Targets\" (\"CodeTarget\", \"Name_Target\") values (30, 'x') on conflict do "
               "nothing";
        // The conflict target is the table's primary key from the catalogue, and the key itself is
        // left out of the set list. Only the columns named in the insert are updated.
        QTest::newRow("insert or replace")
            << "insert or replace into Info (ID_Info, Info_Name) values (2, '2.2');"
            << "insert   into \"Info\" (\"ID_Info\", \"Info_Name\") values (2, '2.2') on conflict "
               "(\"ID_Info\") do update set \"Info_Name\" = excluded.\"Info_Name\"";
        // PostgreSQL has no rowid. The catalogue supplies the key of the table in from, so this
        // works only for a table it knows.
        QTest::newRow("rowid is the key") << "select * from \"Works\" where rowid = 5;"
                                          << "select * from \"Works\" where \"ID_Work\" = 5";
        QTest::newRow("a delete with a subquery")
            << "delete from WorkPerson where IWork in (select ID_Work from [Works] where IObject = 7);"
            << "delete from \"WorkPerson\" where \"IWork\" in (select \"ID_Work\" from \"Works\" where "
               "\"IObject\" = 7)";

        // transactions
        QTest::newRow("begin immediate") << "begin immediate;"
                                         << "begin";
        // Words after begin that name a kind of transaction are dropped, in whatever case they are
        // written.
        QTest::newRow("begin transaction") << "BEGIN TRANSACTION"
                                           << "begin";
        QTest::newRow("end") << "end transaction;"
                             << "commit";
        QTest::newRow("savepoint") << "savepoint kit_1;"
                                   << "savepoint kit_1";

        // the schema
        QTest::newRow("a new column") << "alter table ObjectTree add column Path varchar(255) null;"
                                      << "alter table \"ObjectTree\" add column \"Path\" varchar(255) null";
        // This row must stay after those that select from an unknown t. A create table teaches the
        // shared dialect its names, so with T known, the row for the computed shift would no
        // longer get "t" and "n". Note also that default 1 becomes true for the boolean column,
        // while the number in the check stays, and that a column without a type becomes text.
        QTest::newRow("column types")
            << "create table T (ID integer primary key autoincrement, N int, S varchar(20) check (length(S) "
               "<= 20), "
               "X text, M decimal(18,2), F real, B boolean default 1, D datetime, Y date, Z blob, U)"
            << "create table \"T\" (\"ID\" integer generated by default as identity primary key , \"N\" "
               "integer, "
               "\"S\" varchar(20) check (length(\"S\") <= 20), \"X\" text, \"M\" numeric(18,2), \"F\" double "
               "precision, "
               "\"B\" boolean default true, \"D\" timestamp(0), \"Y\" date, \"Z\" bytea, \"U\" text)";
    }

    void rewritesEachConstruct()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QCOMPARE(m_dialect.toPostgres(sqlite), postgres);
    }

    void catalogueFunctionsTheSchema()
    {
        // Lookups ignore case: "works" and "commited" find names that the schema spells with
        // capitals.
        const SqlCatalogue& c = m_dialect.catalogue();
        QCOMPARE(c.primaryKey("works"), QString("ID_Work"));
        QVERIFY(c.isBooleanColumn("commited"));
        // The views show the flags as '+' and '-': text, not yes/no.
        QVERIFY(!c.isBooleanColumn("ID_Work"));
        // relation() is tested before it is followed, so an unknown view fails the check and
        // doesn't crash. The next line relies on this one having passed.
        QVERIFY(c.relation("PivotView") && c.relation("PivotView")->view);
        QVERIFY(c.relation("PivotView")->column("SummaDoll"));
    }

    void aTriggerBecomesAFunctionAndATrigger()
    {
        // A dialect of its own keeps A and V out of the shared catalogue.
        SqlDialect d;
        d.scriptToPostgres("create table A (ID integer primary key, Note varchar(10)); create view V as "
                           "select ID as ID, Note as Note from A;");
        // SQLite keeps the statements in the trigger itself, but a PostgreSQL trigger only calls a
        // function. One statement therefore gives two, with the function first because the trigger
        // names it.
        const QStringList out = d.scriptToPostgres("CREATE TRIGGER VUpdate INSTEAD OF UPDATE ON V\nBEGIN\n  "
                                                   "UPDATE A SET Note = NEW.Note WHERE ID = OLD.ID;\nEND;");
        QCOMPARE(out.size(), 2);
        // The body is rewritten like any other statement, except that new and old stay unquoted,
        // being PostgreSQL's row variables. return new matters in an instead of trigger: returning
        // null would report the row as not changed.
        QCOMPARE(
            out[0],
            QString(
                "create or replace function \"VUpdate_fn\"() returns trigger language plpgsql as $trigger$\n"
                "begin\n  UPDATE \"A\" SET \"Note\" = new.\"Note\" WHERE \"ID\" = old.\"ID\";\n  return "
                "new;\nend\n$trigger$"));
        // SQLite's triggers fire for each row, whereas PostgreSQL's default is once per statement,
        // so for each row is written out.
        QCOMPARE(out[1],
                 QString("create or replace trigger \"VUpdate\" instead of update on \"V\" for each row "
                         "execute function \"VUpdate_fn\"()"));
    }

    void aRewriteKeptFromBeforeASchemaChangeIsNotUsed()
    {
        SqlDialect d;
        // The names are unknown so far and keep the statement's spelling. This call also puts the
        // rewrite where a later identical statement could find it.
        QCOMPARE(d.toPostgres("select kind from things"), QString("select \"kind\" from \"things\""));
        // The result isn't needed; the call is made for what it adds to the catalogue.
        d.toPostgres("create table Things (Kind varchar(5))");
        // The same text as before must now give the schema's spelling. Were the earlier rewrite
        // still used, the lower-case names would come back.
        QCOMPARE(d.toPostgres("select kind from things"), QString("select \"Kind\" from \"Things\""));
    }

    // The second column is a word the error message must contain, so that the reader of the error
    // learns which part was refused. For strftime that is the format code %W, since the function
    // itself is supported.
    void refusesWhatHasNoCounterpart_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("named");
        QTest::newRow("glob") << "select * from Works where Name_Work glob 'a*'"
                              << "glob";
        QTest::newRow("printf") << "select printf('%d', 1)"
                                << "printf";
        QTest::newRow("a pragma") << "pragma journal_mode = delete;"
                                  << "journal_mode";
        QTest::newRow("strftime's week of year") << "select strftime('%W', 'now')"
                                                 << "%W";
        QTest::newRow("a time modifier") << "select date('now', 'subsec')"
                                         << "subsec";
        QTest::newRow("collate rtrim") << "select * from Works order by Name_Work collate rtrim"
                                       << "rtrim";
        QTest::newRow("an unclosed text") << "select 'abc from Works"
                                          << "unclosed";
    }

    void refusesWhatHasNoCounterpart()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, named);
        // An empty catalogue is enough, because these refusals must not depend on the schema.
        SqlDialect d;
        try {
            d.toPostgres(sqlite);
            // Reached only when nothing was thrown. QFAIL records the failure and returns, so it
            // doesn't end up in the catch below.
            QFAIL("rewritten");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(named, Qt::CaseInsensitive), qPrintable(e.message()));
        }
    }

    void scriptsSplitAtTheirStatementsKeepingTriggerBodies()
    {
        // Every semicolon that must not split is here: in a comment, between the statements of a
        // trigger body, and inside a text. The end of the case expression must not be taken for
        // the end of the trigger, and the doubled semicolon must not yield an empty statement.
        const QStringList parts =
            sqlsyntax::splitStatements("-- a comment; with a semicolon\ncreate table a (x int);\n"
                                       "create trigger t after insert on a begin update a set x = case when "
                                       "x > 0 then 1 else 0 end; delete from a; end;\n"
                                       "insert into a values ('x;y');;\n");
        QCOMPARE(parts.size(), 3);
        // The semicolon that closes a statement isn't part of it, so the trigger's text finishes
        // with its last end.
        QVERIFY(parts[1].startsWith("create trigger") && parts[1].endsWith("end"));
        QCOMPARE(parts[2], QString("insert into a values ('x;y')"));
    }

    void everyProgramStatementIsRewritten()
    {
        // Nothing the program runs is refused, nor left with SQLite's words.
        SqlDialect d(m_dialect.catalogue());
        for (const program::Statement& s : program::statements()) {
            QString pg;
            try {
                pg = d.toPostgres(s.sql);
            } catch (const DbError& e) {
                // The statement's name goes into the message, as one slot covers the whole list
                // and stops at the first failure.
                QFAIL(qPrintable(s.name + ": " + e.message()));
            }
            // The opening bracket limits a match to a call of the function. The spaces around like
            // keep ilike from matching, because there an i and not a space stands before the l.
            for (const char* word : {"iif(", "ifnull(", "strftime(", "[", "instr(", " like "})
                QVERIFY2(!pg.contains(QLatin1String(word), Qt::CaseInsensitive),
                         qPrintable(s.name + ": " + pg));
        }
    }
};

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
