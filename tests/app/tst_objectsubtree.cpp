// "An object and those below it" chosen by the tree's keys: objects whose
// paths read alike, titles holding "/", "%", "_", "\" and quotes, a path
// left stale by a move and a loop in the tree. Every selection is compared
// with the objects named in the table and with a walk of the tree written
// here.

#include "support/TestProgram.h"

#include "framework/ObjectSubtree.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/Field.h"
#include "reports/ReportHelpers.h"
#include "shared/Translation.h"

#include <QMap>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using Keys = QList<qint64>;

// The test's own walk down the tree: every object whose chain of owners
// reaches :id.
const char* const kWalk =
    "with recursive below(ID) as (select ID from ObjectTree where ID = :id "
    "union select child.ID from ObjectTree child, below where child.OwnerID = below.ID) "
    "select ID from below";

// Takes its list by value, so the caller's own order stays as it was. Duplicates are kept, which
// makes an object selected twice fail a comparison instead of passing unnoticed.
Keys sorted(Keys k)
{
    std::sort(k.begin(), k.end());
    return k;
}

} // namespace

// Builds one tree of objects whose stored paths are misleading and checks that each way of
// selecting a subtree goes by OwnerID alone. initTestCase() fills the database once and the tests
// only read it, so they do not depend on each other's order. addObject() records every object
// under a short handle, and the data tables name the expected objects by those handles. The SQL
// condition, ReadObjectSubtree, the summary view and the report statements are then run for the
// same object and compared as sorted keys or rows.
class TestObjectSubtree : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProgram> m_program;
    QMap<QString, qint64> m_id;     // handle -> key
    // Given by hand for each object and not derived from the owners, so it can disagree with the
    // tree on purpose.
    QMap<QString, QString> m_path;  // handle -> stored path
    QMap<QString, QString> m_title; // handle -> title
    // The one supply and the one person that the rows of every object refer to. Both must be set
    // before the first addObject() call.
    int m_supply = 0;
    int m_person = 0;

    // Adds an object together with one work, one work done, one consumption row and one income,
    // the four rows per object that the summary view check counts on. The owner must have been
    // added already: an unknown handle reads as key 0 and would quietly put the object at the top
    // of the tree.
    qint64 addObject(const QString& handle, const QString& title, const QString& owner, const QString& path)
    {
        const qint64 id = m_program->rows().insert(QStringLiteral("ObjectTree"),
                                                   {{"OwnerID", owner.isEmpty() ? 0 : m_id[owner]},
                                                    {"Type", 1},
                                                    {"State", 0},
                                                    {"Title", title},
                                                    {"Path", path}});
        m_id[handle] = id;
        m_path[handle] = path;
        m_title[handle] = title;
        // One row of each kind that belongs to an object: a work and its
        // work done, a consumption row and an income.
        const int work = m_program->rows().work(int(id), QStringLiteral("Работа ") + handle,
                                                {{"Units", 1}, {"UnitPrice", 10}, {"Summa", 10}});
        // Refers to the work and not to the object, so the summary view can reach the object of
        // this row only by way of the work.
        m_program->rows().insert(QStringLiteral("WorkPerson"),
                                 {{"IWork", work},
                                  {"IPerson", m_person},
                                  {"Amount", 1},
                                  {"Cost", 2},
                                  {"Summa", 2},
                                  {"Active", true}});
        m_program->rows().insert(QStringLiteral("RasMat"),
                                 {{"IObject", id},
                                  {"ISupply", m_supply},
                                  {"Amount", 1},
                                  {"UnitPrice", 3},
                                  {"Summa", 3},
                                  {"ICurrency", 2},
                                  {"Active", true}});
        m_program->rows().insert(QStringLiteral("Incom"),
                                 {{"IObject", id},
                                  {"Name_Incom", QStringLiteral("Оплата ") + handle},
                                  {"Value_Incom", 5},
                                  {"ICurrency", 2},
                                  {"Active", true}});
        return id;
    }

    // Runs a query and returns its first column as sorted keys, so the statement needs no order of
    // its own but must select the key first.
    Keys keys(const QString& sql, const QVariantMap& params = {})
    {
        kit::DataSet ds;
        ds.setConnection(&m_program->conn());
        ds.setCommandText(sql);
        ds.setParams(params);
        ds.open();
        Keys out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, 0).toLongLong();
        return sorted(out);
    }

    // The summary view's rows as "view:key", of the rows the condition keeps.
    QStringList pivotRows(const QString& condition, const QVariantMap& params)
    {
        // The table name is joined to the key because rows of different tables can share a number.
        // The sort is by text, which is enough for comparing two such lists.
        kit::DataSet ds;
        ds.setConnection(&m_program->conn());
        ds.setCommandText(QStringLiteral("select TableName, ID from PivotView where ") + condition +
                          QLatin1Char(';'));
        ds.setParams(params);
        ds.open();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, 0).toString() + QLatin1Char(':') + ds.valueAt(r, 1).toString();
        out.sort();
        return out;
    }

    // Describes the object as an open job window would. Only "root" is flagged as top level, and
    // that flag is what lifts the limit in the reports.
    ReportObject reportObject(const QString& handle) const
    {
        return ReportObject {.jobFormOpen = true,
                             .path = m_path[handle],
                             .title = m_title[handle],
                             .id = m_id[handle],
                             .topLevel = handle == QLatin1String("root")};
    }

    // The rows SetPivotStatement chooses for one category, as the objects' keys.
    Keys reportObjects(const QString& categoryKey, const ReportObject& object)
    {
        kit::DataSet ds;
        ds.setConnection(&m_program->conn());
        // Supplies the whole statement, so it has to come after the connection is set and before
        // the open.
        SetPivotStatement(ds, categoryKey, object);
        ds.open();
        // Found by name, since the position of the column is up to the statement that
        // SetPivotStatement chose.
        const int column = ds.fieldByName(QStringLiteral("ID_Object"))->index();
        Keys out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, column).toLongLong();
        return sorted(out);
    }

private Q_SLOTS:
    // The order matters: the person and the supply come before the objects whose rows use them,
    // and each owner before its children.
    void initTestCase()
    {
        QVERIFY(openTestLanguage());
        TestProgram::Options o;
        o.upgrade = true; // the summary view
        m_program = std::make_unique<TestProgram>(o);
        QVERIFY(m_program->isValid());
        m_person = m_program->rows().person(QStringLiteral("Петров"));
        m_supply = m_program->rows().supply(m_program->rows().material(QStringLiteral("Плитка")),
                                            {{"Amount", 100}, {"UnitPrice", 1}, {"Summa", 100}});
        // Rows of no object: they never belong to a subtree.
        m_program->rows().insert(QStringLiteral("Pays"),
                                 {{"Name_Pay", QStringLiteral("Аванс")},
                                  {"Value_Pay", 7},
                                  {"ICurrency", 2},
                                  {"IPerson", m_person},
                                  {"Active", true}});

        // The one object with an empty stored path; nearly all the others hang below it.
        addObject("root", QStringLiteral("Дом Петрова"), {}, {});
        // Two objects of one path: a title with a slash, and a folder with a child.
        addObject("slash", QStringLiteral("Ванная/Туалет"), "root", QStringLiteral("Ванная/Туалет"));
        addObject("slashShelf", QStringLiteral("Полка"), "slash", QStringLiteral("Ванная/Туалет/Полка"));
        addObject("bath", QStringLiteral("Ванная"), "root", QStringLiteral("Ванная"));
        addObject("toilet", QStringLiteral("Туалет"), "bath", QStringLiteral("Ванная/Туалет"));
        // Has the same title and the same stored path as slashShelf but another owner. Taking
        // everything under the path "Ванная/" would give "bath" five objects, itself, toilet,
        // shelf, slash and slashShelf, where the tree gives three.
        addObject("shelf", QStringLiteral("Полка"), "toilet", QStringLiteral("Ванная/Туалет/Полка"));
        // Titles a pattern would read as its own.
        addObject("percent", QStringLiteral("100%"), "root", QStringLiteral("100%"));
        addObject("percentRoof", QStringLiteral("Крыша"), "percent", QStringLiteral("100%/Крыша"));
        addObject("hundred", QStringLiteral("100 и больше"), "root", QStringLiteral("100 и больше"));
        // As a pattern, "100%/%" also matches "100 и больше/Крыша", because the first "%" swallows
        // " и больше". This row would then turn up below "percent".
        addObject("hundredRoof", QStringLiteral("Крыша"), "hundred", QStringLiteral("100 и больше/Крыша"));
        addObject("under", QStringLiteral("Corp_1"), "root", QStringLiteral("Corp_1"));
        addObject("underHall", QStringLiteral("Hall"), "under", QStringLiteral("Corp_1/Hall"));
        addObject("corpX", QStringLiteral("CorpX1"), "root", QStringLiteral("CorpX1"));
        // The "_" of a pattern stands for any one character, so "Corp_1/%" would match
        // "CorpX1/Hall" too.
        addObject("corpXHall", QStringLiteral("Hall"), "corpX", QStringLiteral("CorpX1/Hall"));
        addObject("quote", QStringLiteral("O'Brien \"A\""), "root", QStringLiteral("O'Brien \"A\""));
        // Holds both kinds of quote, which would end a string literal early if the path were
        // pasted into a statement.
        addObject("quoteFlat", QStringLiteral("Кв. 1"), "quote", QStringLiteral("O'Brien \"A\"/Кв. 1"));
        addObject("backslash", QStringLiteral("C:\\Дом"), "root", QStringLiteral("C:\\Дом"));
        addObject("flat1", QStringLiteral("Flat 1"), "root", QStringLiteral("Flat 1"));
        // Begins with the whole of "Flat 1", so a prefix compared without the separating slash
        // would put it below flat1.
        addObject("flat10", QStringLiteral("Flat 10"), "root", QStringLiteral("Flat 10"));
        // Moved below Flat 10; its stored path still names Flat 1.
        addObject("moved", QStringLiteral("Чулан"), "flat10", QStringLiteral("Flat 1/Чулан"));
        // Two objects owning each other, out of the root's reach.
        addObject("loopA", QStringLiteral("Петля A"), {}, QStringLiteral("Петля A"));
        addObject("loopB", QStringLiteral("Петля B"), "loopA", QStringLiteral("Петля A/Петля B"));
        // The loop takes two steps because each object needs the other's key. loopA is first added
        // without an owner, and once loopB exists it becomes the owner of loopA.
        m_program->exec(QStringLiteral("update ObjectTree set OwnerID = :b where ID = :a;"),
                        {{"a", m_id["loopA"]}, {"b", m_id["loopB"]}});
    }

    void cleanupTestCase() { m_program.reset(); }

    void eachObjectSelectsExactlyItsSubtree_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QStringList>("below"); // the object itself and those below it

        QTest::newRow("a title with a slash") << "slash" << QStringList {"slash", "slashShelf"};
        QTest::newRow("the folder of the same path") << "bath" << QStringList {"bath", "toilet", "shelf"};
        QTest::newRow("its child, of the slashed title's path")
            << "toilet" << QStringList {"toilet", "shelf"};
        QTest::newRow("a leaf of a doubled path") << "shelf" << QStringList {"shelf"};
        QTest::newRow("percent") << "percent" << QStringList {"percent", "percentRoof"};
        QTest::newRow("underscore") << "under" << QStringList {"under", "underHall"};
        QTest::newRow("quotes") << "quote" << QStringList {"quote", "quoteFlat"};
        QTest::newRow("a backslash") << "backslash" << QStringList {"backslash"};
        // Also guards against the stale path: "moved" still reads "Flat 1/Чулан" but must not be
        // found here.
        QTest::newRow("a longer sibling is not below") << "flat1" << QStringList {"flat1"};
        QTest::newRow("a stale path follows the tree") << "flat10" << QStringList {"flat10", "moved"};
        // A walk that did not drop objects already seen would go from loopA to loopB and back
        // without end.
        QTest::newRow("a loop ends") << "loopA" << QStringList {"loopA", "loopB"};
        // Twenty of the twenty-two objects; the two in the loop own each other and cannot be
        // reached from here.
        QTest::newRow("the root") << "root"
                                  << QStringList {"root",      "slash",       "slashShelf", "bath",
                                                  "toilet",    "shelf",       "percent",    "percentRoof",
                                                  "hundred",   "hundredRoof", "under",      "underHall",
                                                  "corpX",     "corpXHall",   "quote",      "quoteFlat",
                                                  "backslash", "flat1",       "flat10",     "moved"};
    }

    // Holds every way of selecting against the same hand-written list, so a failure shows which of
    // them strayed from the tree.
    void eachObjectSelectsExactlyItsSubtree()
    {
        QFETCH(QString, handle);
        QFETCH(QStringList, below);
        Keys expected;
        for (const QString& h : below)
            expected << m_id[h];
        expected = sorted(expected);
        const QVariantMap id {{QStringLiteral("id"), m_id[handle]}};

        QCOMPARE(keys(QStringLiteral("select ID from ObjectTree where ") +
                          InObjectSubtreeSql(QStringLiteral("ID")),
                      id),
                 expected);
        // Checks the walk itself against the table, since it serves as the yardstick for the
        // summary view below. Its "union" drops keys already found, which is what ends it on the
        // loop.
        QCOMPARE(keys(QLatin1String(kWalk), id), expected);
        // Compared without sorting, so the function has to return its keys in ascending order and
        // each of them once.
        QCOMPARE(ReadObjectSubtree(m_program->conn(), m_id[handle]), expected);

        // The summary view: four rows of every object of the subtree (work,
        // consumption, work done, income), and never a supply or a pay.
        const QStringList rows = pivotRows(InObjectSubtreeSql(QStringLiteral("ID_Object")), id);
        QCOMPARE(rows,
                 pivotRows(QStringLiteral("ID_Object in (") + QLatin1String(kWalk) + QLatin1Char(')'), id));
        // Catches what comparing the two selections cannot, such as a kind of row missing from the
        // view altogether. For "bath" it is 4 * 3 = 12 rows, for the root 4 * 20 = 80.
        QCOMPARE(rows.size(), 4 * below.size());

        // The reports' rows of the two categories they limit.
        for (const char* category : {"TNS_CATEGORY_WORK_PAMENTS", "TNS_CATEGORY_MATERIAL_DISTRIBUTION"}) {
            // The root is top level, so its report has no limit and covers all twenty-two objects,
            // the loop included, while the subtree has twenty. The keys in Works serve for both
            // categories because addObject() writes one work and one consumption row per object.
            QCOMPARE(reportObjects(QLatin1String(category), reportObject(handle)),
                     handle == QLatin1String("root") ? keys(QStringLiteral("select IObject from Works;"))
                                                     : expected);
        }
    }

    void aDeletedObjectHasNoRows()
    {
        // One past the highest key, so no object has it.
        const qint64 gone =
            m_program->scalar(QStringLiteral("select max(ID) + 1 from ObjectTree;")).toLongLong();
        QVERIFY(ReadObjectSubtree(m_program->conn(), gone).isEmpty());
        const ReportObject o {
            .jobFormOpen = true, .path = QString(), .title = QStringLiteral("Удалён"), .id = gone};
        // An object that is gone still counts as a limit. The report must come out empty and not
        // fall back to covering every object.
        QVERIFY(o.limited());
        QCOMPARE(reportObjects(QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"), o), Keys {});
    }

    // Each row lifts the limit for a different reason: no open job window, no current object, or
    // an object at the top level.
    void reportsWithoutALimitCoverEveryObject_data()
    {
        QTest::addColumn<bool>("jobFormOpen");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<bool>("topLevel");
        QTest::newRow("no job window") << false << "flat1" << false;
        // The empty handle is in none of the maps, so value() yields key 0 and an empty path and
        // title.
        QTest::newRow("no current object") << true << "" << false;
        QTest::newRow("a top-level object") << true << "root" << true;
    }

    void reportsWithoutALimitCoverEveryObject()
    {
        QFETCH(bool, jobFormOpen);
        QFETCH(QString, handle);
        QFETCH(bool, topLevel);
        const ReportObject o {.jobFormOpen = jobFormOpen,
                              .path = m_path.value(handle),
                              .title = m_title.value(handle),
                              .id = m_id.value(handle),
                              .topLevel = topLevel};
        QVERIFY(!o.limited());
        // With "flat1" and no job window the answer is the keys of all twenty-two objects,
        // although the same object with the window open gives only its own.
        QCOMPARE(reportObjects(QStringLiteral("TNS_CATEGORY_WORK_PAMENTS"), o),
                 keys(QStringLiteral("select IObject from Works;")));
    }
};

QTEST_MAIN(TestObjectSubtree)
#include "tst_objectsubtree.moc"
