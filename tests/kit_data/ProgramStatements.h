/*
 * Holds a catalogue of SQL as plain data: two long texts as constants, and a function that lists
 * statements with their parameters and notes for comparing results. kPivotView stacks six selects
 * with UNION ALL, so their columns must keep the same number and order; a row with ID_Currency 3
 * and Summa 50 shows 50 in SummaEuro and null in SummaDoll. Entries such as "pivot sum" read that
 * view, so it must exist before they run. kTabelView turns daily hours into 31 columns, and its
 * left join keeps people without hours. It is itself an entry, whose month statements() fills in.
 */
#pragma once
// The statements the program runs, as it writes them for SQLite: the tests
// of the server engine rewrite each one and run it on both engines. The
// generated ones (the pivot view of the upgrade, the timesheet) are written
// out as the program generates them, with the English labels.
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace program {

// UpgradeDatabase.cpp: PivotViewSql() with the English texts.
inline const char* const kPivotView =
    R"sql(create view PivotView as select * from (select Title, 'Income' as InOut, 'Works' as Target, 'Work payments' as Category, Name_Work as Name, null as FIO, UnitWhat as What, Units as Amount, UnitPrice as Cost, Name_Currency, iif(ID_Currency=2, Summa, null) as SummaDoll, iif(ID_Currency=3, Summa, null) as SummaEuro, iif(ID_Currency=4, Summa, null) as SummaUE, Commited, 'WorkView' as TableName, ID_Work as ID, iif(ID_Currency=1, Summa, null) as SummaRub, Summa, ID_Currency, ID_Object from WorkView where Active = '+'
UNION ALL select null as Title, 'Expense' as InOut, 'Materials' as Target, 'Material supply' as Category, iif(Name_Material is null, '', Name_Material) || iif(Mark_Material is null, '', ' ,' || Mark_Material) as Name, null as FIO, Unit as What, Amount, UnitPrice as Cost, Name_Currency, iif(ID_Currency=2, Summa, null) as SummaDoll, iif(ID_Currency=3, Summa, null) as SummaEuro, iif(ID_Currency=4, Summa, null) as SummaUE, Commited, 'SupplyView' as TableName, ID_Supply as ID, iif(ID_Currency=1, Summa, null) as SummaRub, Summa, ID_Currency, null as ID_Object from SupplyView where Active = '+'
UNION ALL select Title, 'Income' as InOut, 'Materials' as Target, 'Material distribution' as Category, iif(Name_Material is null, '', Name_Material) || iif(Mark_Material is null, '', ' ,' || Mark_Material) as Name, null as FIO, Unit as What, Amount, UnitPrice as Cost, Name_Currency, iif(ID_Currency=2, Summa, null) as SummaDoll, iif(ID_Currency=3, Summa, null) as SummaEuro, iif(ID_Currency=4, Summa, null) as SummaUE, Commited, 'RasMatView' as TableName, ID_RasMat as ID, iif(ID_Currency=1, Summa, null) as SummaRub, Summa, ID_Currency, ID_Object from RasMatView where Active = '+'
UNION ALL select Title, 'Expense' as InOut, 'Works' as Target, 'Personnel payments' as Category, Name_Work as Name, FIO, UnitWhat as What, Amount, Cost, Name_Currency, iif(ID_Currency=2, Summa, null) as SummaDoll, iif(ID_Currency=3, Summa, null) as SummaEuro, iif(ID_Currency=4, Summa, null) as SummaUE, Commited, 'WorkPersonView' as TableName, ID_WorkPerson as ID, iif(ID_Currency=1, Summa, null) as SummaRub, Summa, ID_Currency, ID_Object from WorkPersonView where Active = '+'
UNION ALL select null as Title, 'Expense' as InOut, 'Other' as Target, 'Payments' as Category, Name_Pay as Name, FIO, null as What, null as Amount, Value_Pay as Cost, Name_Currency, iif(ID_Currency=2, Value_Pay, null) as SummaDoll, iif(ID_Currency=3, Value_Pay, null) as SummaEuro, iif(ID_Currency=4, Value_Pay, null) as SummaUE, Commited, 'PayView' as TableName, ID_Pay as ID, iif(ID_Currency=1, Value_Pay, null) as SummaRub, Value_Pay as Summa, ID_Currency, null as ID_Object from PayView where Active = '+'
UNION ALL select null as Title, 'Income' as InOut, 'Receipts' as Target, 'Money received' as Category, Name_Incom as Name, FIO, null as What, null as Amount, Value_Incom as Cost, Name_Currency, iif(ID_Currency=2, Value_Incom, null) as SummaDoll, iif(ID_Currency=3, Value_Incom, null) as SummaEuro, iif(ID_Currency=4, Value_Incom, null) as SummaUE, Commited, 'IncomView' as TableName, ID_Incom as ID, iif(ID_Currency=1, Value_Incom, null) as SummaRub, Value_Incom as Summa, ID_Currency, IObject as ID_Object from IncomView where Active = '+');)sql";

// DatabaseCreator.cpp: tabelViewSql() (":mon", ":year").
inline const char* const kTabelView = R"sql(select * from (
select p.FIO as FIO,
cast(sum(iif(d.Day = 1, d.Hours, null)) as real) as ext1,
cast(sum(iif(d.Day = 2, d.Hours, null)) as real) as ext2,
cast(sum(iif(d.Day = 3, d.Hours, null)) as real) as ext3,
cast(sum(iif(d.Day = 4, d.Hours, null)) as real) as ext4,
cast(sum(iif(d.Day = 5, d.Hours, null)) as real) as ext5,
cast(sum(iif(d.Day = 6, d.Hours, null)) as real) as ext6,
cast(sum(iif(d.Day = 7, d.Hours, null)) as real) as ext7,
cast(sum(iif(d.Day = 8, d.Hours, null)) as real) as ext8,
cast(sum(iif(d.Day = 9, d.Hours, null)) as real) as ext9,
cast(sum(iif(d.Day = 10, d.Hours, null)) as real) as ext10,
cast(sum(iif(d.Day = 11, d.Hours, null)) as real) as ext11,
cast(sum(iif(d.Day = 12, d.Hours, null)) as real) as ext12,
cast(sum(iif(d.Day = 13, d.Hours, null)) as real) as ext13,
cast(sum(iif(d.Day = 14, d.Hours, null)) as real) as ext14,
cast(sum(iif(d.Day = 15, d.Hours, null)) as real) as ext15,
cast(sum(iif(d.Day = 16, d.Hours, null)) as real) as ext16,
cast(sum(iif(d.Day = 17, d.Hours, null)) as real) as ext17,
cast(sum(iif(d.Day = 18, d.Hours, null)) as real) as ext18,
cast(sum(iif(d.Day = 19, d.Hours, null)) as real) as ext19,
cast(sum(iif(d.Day = 20, d.Hours, null)) as real) as ext20,
cast(sum(iif(d.Day = 21, d.Hours, null)) as real) as ext21,
cast(sum(iif(d.Day = 22, d.Hours, null)) as real) as ext22,
cast(sum(iif(d.Day = 23, d.Hours, null)) as real) as ext23,
cast(sum(iif(d.Day = 24, d.Hours, null)) as real) as ext24,
cast(sum(iif(d.Day = 25, d.Hours, null)) as real) as ext25,
cast(sum(iif(d.Day = 26, d.Hours, null)) as real) as ext26,
cast(sum(iif(d.Day = 27, d.Hours, null)) as real) as ext27,
cast(sum(iif(d.Day = 28, d.Hours, null)) as real) as ext28,
cast(sum(iif(d.Day = 29, d.Hours, null)) as real) as ext29,
cast(sum(iif(d.Day = 30, d.Hours, null)) as real) as ext30,
cast(sum(iif(d.Day = 31, d.Hours, null)) as real) as ext31,
cast(sum(d.Hours) as real) as extSum,
p.ID_Person as ID_Person
from Persons p
left join (select t.IPerson as IPerson,
cast(strftime('%d', t.NDate) as integer) as Day, t.Hours as Hours
from Tabel t,
(select cast(:mon as integer) as m, cast(:year as integer) as y) per
where cast(strftime('%m', t.NDate) as integer) = per.m
and cast(strftime('%Y', t.NDate) as integer) = per.y) d
on d.IPerson = p.ID_Person
group by p.ID_Person
) TabelView
where
1=1
order by FIO;)sql";

// A plain aggregate, filled by position in the list below, so adding or moving a field shifts the
// meaning of the existing entries. The last three fields have defaults, and a simple query stops
// after its parameters. An entry that needs `after` must first spell out the two flags, which is
// why the writes carry "false, true" before their check query. `sameText` is false for two
// entries: the value list that joins Summa to quotes, and the comment written through the view,
// where the engines differ in the number of changed rows and not in number formatting.
struct Statement {
    // The label is more than a description for one entry: statements() finds "timesheet" by this
    // exact text to give it a month and a year. If that entry is renamed without changing the
    // comparison there, :mon and :year are left without values. Labels that merely begin alike,
    // such as "timesheet rows" and "timesheet of a month", are not touched, because the whole
    // string is compared. Keep labels distinct, so that a result can be traced back to a single
    // statement.
    QString name; // where the program runs it
    QString sql;
    // Values by placeholder name, without the colon and in the same letter case as in the SQL:
    // :ID_Work takes the key "ID_Work", while :id takes "id". Statements with their numbers
    // written into the text, such as "count rows" with IObject = 3, leave the map empty. The value
    // types vary as well: keys are integers, while the bounds of "timesheet of a month" are
    // strings, to be compared with the NDate column. "timesheet" is empty in the list and gets its
    // values afterwards.
    QVariantMap params;
    // True only where the order by clause itself names collate usertext. An order by alone is not
    // enough: "currencies" sorts by Name_Currency without the collation and "grouping by a number"
    // sorts by ID_Currency, and both leave the flag false. When adding an entry, look at the order
    // by clause and not at the group by or where clause, since "filter: text" uses the collation
    // in its condition and promises no order at all.
    bool ordered = false; // its rows come in the user's alphabet (collate usertext)
    // Numbers made text come out as each engine writes them: 450 on SQLite,
    // 450.00 on the server (numeric keeps its scale).
    bool sameText = true;
    // For a write: a query whose rows both engines must give afterwards.
    QString after = QString();
};

// Builds the whole list anew on each call and then completes the one entry that depends on the
// current date. The vector keeps the order written here, and several entries rest on it when they
// run one after another on the same data. The version row is inserted before it is updated, and
// the administrator record is written, changed and then removed. For object 7 the work done goes
// first, because its delete finds the rows through Works, and nothing would be found once those
// works were gone. The object itself is deleted last.
inline std::vector<Statement> statements()
{
    // Shared by the four entries that select by :ID: the works of an object, its consumption with
    // and without a filter, and the value list built over its works. For these to compare more
    // than empty results, the data they run on needs rows under object 3. Other entries about the
    // same object, such as "delete where" and "object dependents", have the 3 in their text and do
    // not follow a change made here.
    const QVariantMap object3 = {{QStringLiteral("ID"), 3}};
    // Some details carry the point of an entry. The grouping queries count iif(x is null,
    // '<empty>', x) because count() skips nulls: a group of three rows without a unit gives 3,
    // where count(UnitWhat) would give 0. The second level compares with "is" and not "=", so a
    // null parameter can still open that group. "filter: a day" has an open upper bound, which
    // keeps every time of the last day. The check queries after the copying inserts leave out the
    // new row's own key and compare the copied values instead.
    std::vector<Statement> s = {
        // the job window's data sets (JobFrmDataSets.cpp, JobFrmTabs.cpp)
        {"object tree", "select ID, ID as ID_Object, OwnerID, Type, State, Title, Path from ObjectTree;", {}},
        {"pivot sum", "select * from PivotView where\r1=1\r;", {}},
        {"works of an object", "select * from WorkView where ID_Object = :ID;", object3},
        {"a work", "select * from [Works] where ID_Work = :ID_Work;", {{"ID_Work", 2}}},
        {"supplies", "select * from SupplyView where\r1=1\r;", {}},
        {"a supply", "select * from Supply where ID_Supply = :ID_Supply;", {{"ID_Supply", 2}}},
        {"consumption of an object", "select * from RasMatView where ID_Object = :ID;", object3},
        {"consumption, own and filtered",
         "select * from RasMatView where ID_Object = :ID and\r1=1 and Unit collate usertext = 'М2'\r;",
         object3},
        {"a consumption row", "select * from RasMat where ID_RasMat = :ID_RasMat;", {{"ID_RasMat", 1}}},
        {"material profit", "select * from PivotRasMat where\r1=1\r;", {}},
        {"material rest", "select * from PivotMaterial where\r1=1\r;", {}},
        {"defects", "select * from DefectView where\r1=1\r;", {}},
        {"a defect", "select * from Defects where ID_Defect = :ID_Defect;", {{"ID_Defect", 1}}},
        {"people", "select * from PersonView where\r1=1\r;", {}},
        {"work done", "select * from WorkPersonView where\r1=1\r;", {}},
        {"a work done",
         "select * from WorkPerson where ID_WorkPerson = :ID_WorkPerson ;",
         {{"ID_WorkPerson", 2}}},
        {"pays", "select * from PayView where\r1=1\r;", {}},
        {"a pay", "select * from Pays where ID_Pay = :ID_Pay;", {{"ID_Pay", 1}}},
        {"timesheet rows", "select * from Tabel;", {}},
        {"timesheet of a month",
         "select * from Tabel where NDate >= :first and NDate < :next;",
         {{"first", "2000-01-01"}, {"next", "2100-01-01"}}},
        {"incomes", "select * from IncomView where\r1=1\r;", {}},
        {"an income", "select * from Incom where ID_Incom = :ID_Incom;", {{"ID_Incom", 1}}},
        {"currencies", "select * from [Currency] order by Name_Currency;", {}},
        {"supply states", "select * from SupplyState order by Name_State;", {}},
        {"materials",
         "select ID_Material, Name_Material, Mark_Material from Materials order by Name_Material, "
         "Mark_Material;",
         {}},
        {"supplies to pick", "select ID_Supply, Name_Material, Mark_Material from SupplyView;", {}},
        {"works to pick",
         "select ID_Work, ID_Object, Title, Name_Work, UnitWhat, Name_Currency from WorkView "
         "where\r1=1\rorder by Name_Work;",
         {}},
        {"all works", "select * from WorkView where\r1=1\r;", {}},
        {"the material of a supply", "select IMaterial from Supply where ID_Supply = :id;", {{"id", 2}}},
        // the filter row's conditions (FilterCondition.cpp) on the list statements
        {"filter: text",
         "select * from WorkView where\r1=1 and Name_Work collate usertext = 'ПОКРАСКА СТЕН'\r;",
         {}},
        {"filter: pattern",
         "select * from WorkView where\r1=1 and (Name_Work like 'укл%' escape '\\' or Name_Work not like "
         "'%а%' escape '\\')\r;",
         {}},
        {"filter: number", "select * from WorkView where\r1=1 and (Summa >= 100 and Summa < 400.5)\r;", {}},
        {"filter: null", "select * from WorkView where\r1=1 and EndDate is null\r;", {}},
        {"filter: a day",
         "select * from Works where\r1=1 and (BeginDate >= '2000-01-01' and BeginDate < '2100-01-02')\r;",
         {}},
        {"filter: yes/no", "select * from Works where\r1=1 and (Active = 1 or Commited = 0)\r;", {}},
        {"filter: apostrophe",
         "select * from PersonView where\r1=1 and FIO collate usertext = 'о''коннор патрик'\r;",
         {}},
        {"filter: line break",
         "select * from Works where\r1=1 and Comments collate usertext = 'Заказчик просит \"матовую\" "
         "краску;' || char(10) || 'уточнить цвет'\r;",
         {}},
        // the grid's lists and the grouping (BaseFrmCommands.cpp, ZundDBGrid.cpp, BaseFrmGrouping.cpp)
        {"filter cell list",
         "select UnitWhat from WorkView where UnitWhat is not null group by UnitWhat collate usertext order "
         "by UnitWhat collate usertext;",
         {},
         true},
        {"filter value list",
         "select  '''' || Name_Work || '''' as Name_Work from ( select * from WorkView where ID_Object = :ID "
         ") group by Name_Work collate usertext order by Name_Work collate usertext;",
         object3, true},
        {"filter value list of numbers",
         "select  '''' || Summa || '''' as Summa from ( select * from WorkView where\r1=1\r ) group by Summa "
         "order by Summa;",
         {},
         false,
         false},
        {"grouping, first level",
         "select UnitWhat,count(iif(UnitWhat is null, '<empty>', UnitWhat)) from WorkView group by UnitWhat "
         "collate usertext order by UnitWhat collate usertext;",
         {},
         true},
        {"grouping, second level",
         "select UnitWhat,Name_Currency,count(iif(Name_Currency is null, '<empty>', Name_Currency)) from "
         "WorkView where UnitWhat collate usertext is :UnitWhat group by UnitWhat collate "
         "usertext,Name_Currency collate usertext order by UnitWhat collate usertext,Name_Currency collate "
         "usertext;",
         {{"UnitWhat", "м2"}},
         true},
        {"grouping by a number",
         "select ID_Currency,count(iif(ID_Currency is null, '<empty>', ID_Currency)) from WorkView group by "
         "ID_Currency order by ID_Currency;",
         {}},
        // shared routines (Functions.cpp)
        {"count rows", " SELECT count(*) as [count]  FROM Works WHERE Works.IObject = 3 ;", {}},
        {"max value", "select max( ID_Work ) as m from Works;", {}},
        {"distinct values",
         "select distinct UnitWhat from Works where UnitWhat is not null order by UnitWhat collate usertext, "
         "UnitWhat;",
         {},
         true},
        {"delete where",
         "delete from Defects where IObject = 3;",
         {},
         false,
         true,
         "select ID_Defect from Defects"},
        {"object dependents", " SELECT count(*) as [count]  FROM RasMat WHERE RasMat.IObject = 3 ;", {}},
        // copies and deletes of the job window (JobFrmWorks.cpp, JobFrmSupply.cpp, JobFrmWorkPerson.cpp, JobFrmObjectDelete.cpp)
        {"copy a work",
         "insert into [Works] "
         "(Name_Work,IObject,PersonAmountH,PersonAmountU,UnitWhat,UnitPrice,ICurrency,Comments) select "
         "Name_Work,IObject,PersonAmountH,PersonAmountU,UnitWhat,UnitPrice,ICurrency,Comments from [Works] "
         "where ID_Work = 2;",
         {},
         false,
         true,
         "select Name_Work, IObject, Units, UnitPrice, Active, Commited from Works"},
        {"copy works to an object",
         "insert into [Works] "
         "(Name_Work,IObject,PersonAmountH,PersonAmountU,UnitWhat,UnitPrice,ICurrency,Comments) select "
         "Name_Work,4,PersonAmountH,PersonAmountU,UnitWhat,UnitPrice,ICurrency,Comments from [Works] where "
         "ID_Work in (1,2);",
         {},
         false,
         true,
         "select Name_Work, IObject, PersonAmountH from Works"},
        {"copy a supply",
         "insert into [Supply] (IMaterial,Vendor,Unit,UnitPrice,ICurrency,Comments) select "
         "IMaterial,Vendor,Unit,UnitPrice,ICurrency,Comments from [Supply] where ID_Supply = 3;",
         {},
         false,
         true,
         "select IMaterial, Vendor, Amount, Unit, Active from Supply"},
        {"hand supplies over",
         "insert into RasMat (ISupply,IObject,UnitPrice,ICurrency) select ID_Supply,4,UnitPrice,ICurrency "
         "from [Supply] where ID_Supply in (1,3);",
         {},
         false,
         true,
         "select ISupply, IObject, UnitPrice, Amount, Active from RasMat"},
        {"copy a work done",
         "insert into [WorkPerson] (IWork,IPerson,Cost,Amount) select IWork,IPerson,Cost,Amount from "
         "[WorkPerson] where ID_WorkPerson = 2;",
         {},
         false,
         true,
         "select IWork, IPerson, Cost, Amount, Summa from WorkPerson"},
        {"a new material",
         "insert into Materials (Name_Material) values (:name);",
         {{"name", "Грунтовка"}},
         false,
         true,
         "select Name_Material, IMatName from Materials"},
        {"delete a supply", "delete from [Supply] where ID_Supply = :id;", {{"id", 10}}},
        {"delete a work", "delete from [Works] where ID_Work = :id;", {{"id", 12}}},
        {"delete an object's work done",
         "delete from WorkPerson where IWork in (select ID_Work from [Works] where IObject = 7);",
         {}},
        {"delete an object's works", "delete from [Works] where IObject = 7;", {}},
        {"delete an object's consumption", "delete from RasMat where IObject = 7;", {}},
        {"delete an object's defects", "delete from Defects where IObject = 7;", {}},
        {"delete an object's incomes", "delete from Incom where IObject = 7;", {}},
        {"delete an object",
         "delete from ObjectTree where ID = :id;",
         {{"id", 7}},
         false,
         true,
         "select ID, Title from ObjectTree"},
        // the work-done panel writes the comment through its view
        // (SQLite does not count the rows its trigger changed; the server does)
        {"comment through the view",
         "update \"WorkPersonView\" set \"Comments\" = :p0 where \"ID_WorkPerson\" = :k0;",
         {{"p0", "через вид"}, {"k0", 3}},
         false,
         false,
         "select ID_WorkPerson, Comments from WorkPerson"},
        // the main window, users and rights (MainForm.cpp, Login.cpp, PatchFrm.cpp, AccessFrm*.cpp, Rights.cpp)
        {"default currency", "select ICurrency from DefaultCurrency;", {}},
        {"database version", "select Info_name from info where id_info = 2;", {}},
        {"database version written",
         "insert into info ( Id_info, Info_name ) values ( 2, '2.2' );",
         {},
         false,
         true,
         "select ID_Info, Info_Name from Info"},
        {"database version changed", "update info set Info_name = '2.3' where id_info = 2;", {}},
        {"administrator record", "select Info_Name from Info where ID_Info = 3;", {}},
        {"administrator record written",
         "insert into Info ( ID_Info, Info_Name ) values ( 3, :Info_Name );",
         {{"Info_Name", "x"}}},
        {"administrator record changed",
         "update Info set Info_Name = :Info_Name where ID_Info = 3;",
         {{"Info_Name", "y"}}},
        {"administrator record removed", "delete from Info where ID_Info = 3;", {}},
        {"login",
         "select FIO, IRole, Password from Users where Login collate usertext = :Login;",
         {{"Login", "ADMIN"}}},
        {"users", "select FIO, Name_Role, Login, ID_User, ID_Role from UserView where 1=1 ;", {}},
        {"a user", "select * from Users where ID_User = :ID_User;", {{"ID_User", 1}}},
        {"roles", "select * from Roles where 1=1;", {}},
        {"roles in order", "select * from Roles order by Name_Role;", {}},
        {"rights of a role",
         "select * from RoleOperView where ID_Role = :ID_Role and 1=1 order by Name_Target ;",
         {{"ID_Role", 1}}},
        {"a right", "select * from Oper where ID_Oper = :ID_Oper;", {{"ID_Oper", 1}}},
        {"rights of deleted roles", "delete from Oper where IRole not in (select ID_Role from Roles);", {}},
        {"rights of new roles",
         "insert into Oper (CodeOper, CodeTarget, IRole) select 'READ', Targets.CodeTarget, Roles.ID_Role "
         "from Targets, Roles where Roles.ID_Role not in (select IRole from Oper where IRole is not null "
         "group by IRole);",
         {},
         false,
         true,
         "select CodeOper, CodeTarget, IRole from Oper"},
        {"a right checked", "select CodeOper from Oper where IRole = 1 and CodeTarget = 2;", {}},
        // reference tables (MaterialFrm*.cpp)
        {"material list", "select * from MaterialView ;", {}},
        {"a material",
         "select * from Materials where Materials.ID_Material = :ID_Material;",
         {{"ID_Material", 2}}},
        {"a material by its key", "select * from Materials where id_Material = 2;", {}},
        {"material names",
         "select * from MatName\nwhere\n1=1\norder by Name_MatName collate usertext;",
         {},
         true},
        {"constructions", "select * from Construct order by Name_Construct collate usertext;", {}, true},
        {"makers", "select * from Makers order by Name_Maker collate usertext;", {}, true},
        {"person statuses",
         "select * from PersonStatus order by Name_PersonStatus collate usertext;",
         {},
         true},
        {"person list", "select * from PersonView where 1=1 ;", {}},
        {"a person", "select  *  from Persons where ID_Person = :ID_Person;", {{"ID_Person", 8}}},
        // reports (PivotRpt.cpp, ReportHelpers.cpp, ObjectSubtree.cpp, TabelRpt.cpp)
        {"report: works", "select  *  from PivotView where Category = \"Work payments\";", {}},
        {"report: materials", "select  *  from PivotView where Category = \"Material distribution\";", {}},
        {"report: pays", "select  *  from PayReport;", {}},
        {"report: an object and those below it",
         "select ID from ObjectTree where ID in (with recursive Subtree(ID) as (select ID from ObjectTree "
         "where "
         "ID = :id union select t.ID from ObjectTree t join Subtree s on t.OwnerID = s.ID) select ID from "
         "Subtree);",
         {{"id", 2}}},
        {"report: an object's rows",
         "select  *  from PivotView where Category = :category and ID_Object in (2, 3, 4);",
         {{"category", "Work payments"}}},
        {"report: currency heads",
         "select sum(SummaDoll) as sd, sum(SummaEuro) as se, sum(SummaUE) as su from ( select SummaDoll, "
         "SummaEuro, SummaUE from PivotView union all select SummaDoll, SummaEuro, SummaUE from PayReport );",
         {}},
        {"report: timesheet blank",
         "select '1' from [currency]\nunion all \nselect '1' from [currency];",
         {}},
        {"timesheet", kTabelView, {}},
        // the upgrade (UpgradeDatabase.cpp)
        {"upgrade: has a column",
         "select count(*) as n from pragma_table_info('ObjectTree') where name = 'Path';",
         {}},
        {"upgrade: currency names",
         "update [Currency] set Name_Currency = 'Dollar' where ID_Currency = 2;",
         {},
         false,
         true,
         "select * from Currency"},
    };
    // The timesheet of the month the demo's rows are in.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // The entries are taken by reference, since a copy would lose the new parameters. The month is
    // that of today in UTC, so around midnight at the end of a month it can differ from the local
    // one, and demo rows have to be dated by the same clock. In March this binds mon = 3; the
    // statement casts strftime's '03' to the integer 3, so the two match. With a fixed month the
    // join would find no hours once the demo rows moved on, and the day columns would all be null.
    for (Statement& st : s)
        if (st.name == QLatin1String("timesheet"))
            st.params = {{QStringLiteral("mon"), today.month()}, {QStringLiteral("year"), today.year()}};
    // The caller gets a vector of its own, so changing an entry or its parameters has no effect on
    // a later call. A later call also reads the date again: a run that goes past the end of a
    // month in UTC and calls this twice gets two different timesheet months. Keep one result when
    // both engines are to be given the same parameters.
    return s;
}

} // namespace program
