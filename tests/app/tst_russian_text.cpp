// Text as a Russian user types it, through the program's own windows and
// routines: grouping nodes that ignore letter case, lists in the Russian
// alphabet, a login in any case, and every message a user can provoke in
// the Russian texts (the engine's own text kept under them).
#include "access/PasswordHash.h"
#include "access/ui/Login.h"
#include "access/ui/PasswordFrm.h"
#include "framework/BaseGrid.h"
#include "reference/MaterialFrm.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestProgram.h"
#include "support/TestTableForm.h"

#include <kit/data/DataSet.h>
#include <kit/data/DbError.h>
#include <kit/data/KitTexts.h>
#include <kit/grid/FilterCondition.h>
#include <kit/grid/GridColumn.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/ScriptedDialogs.h>

#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Reads one column by row number, in the order the data set holds its rows, so the result can be
// compared with an expected list for order as well as content.
QStringList values(kit::DataSet* ds, const QString& field)
{
    QStringList out;
    const int f = ds->fieldByName(field)->index();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, f).toString();
    return out;
}

// Collects column 0 of the top-level items only, in tree order; child items are left out.
QStringList topTexts(QTreeWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(0);
    return out;
}

// The first line of a message, without the engine's text kept under it.
QString userPart(const QString& message)
{
    return message.section(QLatin1Char('\n'), 0, 0);
}

// Three Latin letters in a row count as English, so a short piece such as "ID" passes while
// "constraint" does not. The expression is static and is therefore built once.
bool hasEnglishWord(const QString& s)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    return word.match(s).hasMatch();
}

} // namespace

class TestRussianText : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::ScriptedDialogs> m_dialogs;

private Q_SLOTS:
    // The language must be open before any test runs, because expected texts are fetched through
    // TranslateKey. A failure here makes QtTest skip the test functions.
    void initTestCase()
    {
        QVERIFY(openTestLanguage());
        QCOMPARE(LanguageName, QStringLiteral("Russian"));
    }
    void cleanupTestCase() { CloseLanguageFile(); }
    // QtTest calls this before every test function and again for every data row, so each row
    // starts with an empty record of message boxes.
    void init() { m_dialogs = std::make_unique<kit::ScriptedDialogs>(); }
    void cleanup() { m_dialogs.reset(); }

    void groupingIgnoresLetterCase_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("nodes"); // the counts of the top nodes, in order
        QTest::addColumn<int>("firstShows");    // rows a click on the first node shows
        QTest::newRow("one brick in three cases")
            << QStringList {"Кирпич", "кирпич", "КИРПИЧ"} << QStringList {"3"} << 3;
        // The two spellings of ёлка share a node, while елка keeps its own and sorts first. Hence
        // the counts 1, 2, and a click on the first node shows one row.
        QTest::newRow("ё is not е") << QStringList {"ёлка", "Ёлка", "елка"} << QStringList {"1", "2"} << 1;
        // Inserted out of order on purpose. Sorting by character code would put capitals first and
        // split the pair, giving four nodes of 1; the alphabet without case gives Арматура with 2,
        // then цемент, then Шпаклёвка.
        QTest::newRow("alphabetical nodes") << QStringList {"цемент", "Арматура", "арматура", "Шпаклёвка"}
                                            << QStringList {"2", "1", "1"} << 2;
    }
    void groupingIgnoresLetterCase()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, nodes);
        QFETCH(int, firstShows);
        TestProgram program;
        QVERIFY(program.isValid());
        program.exec("create table Bricks (ID integer primary key, Name varchar(20));");
        for (const QString& n : names)
            program.exec("insert into Bricks (Name) values (:n);", {{"n", n}});

        auto f = std::make_unique<TTestTableForm>(QStringLiteral("select * from Bricks\n;"));
        f->resize(900, 600);
        f->show();
        f->FormActivate();
        // Runs the pending idle work at once, so the test need not wait for an event loop before
        // it touches the grid.
        kit::IdleUpdates::instance()->runNow();
        // The column to group by is chosen through the grid's current column, so this has to come
        // before GroupColExecute.
        the<TBaseGrid>(f, "gridPasport")
            ->setCurrentColumn(the<TBaseGrid>(f, "gridPasport")->columnByField(QStringLiteral("Name")));
        f->GroupColExecute();

        QStringList counts;
        // The count is what follows the last equals sign, less one closing character: a text
        // ending in "=3)" yields "3". Taking the last piece means an equals sign inside a name
        // does no harm.
        for (const QString& t : topTexts(the<QTreeWidget>(f, "GroupTree")))
            counts << t.section(QLatin1Char('='), -1).chopped(1);
        QCOMPARE(counts, nodes);
        // The handler is called directly, without a mouse event, so the current item must be set
        // first.
        the<QTreeWidget>(f, "GroupTree")->setCurrentItem(the<QTreeWidget>(f, "GroupTree")->topLevelItem(0));
        f->GroupTreeClick();
        QCOMPARE(f->MainDataSet()->recordCount(), firstShows);
    }

    void distinctValuesAndCatalogueListsInTheAlphabet()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        // Clears any names already in the table, so both lists below hold just the rows inserted
        // here.
        program.exec("delete from MatName;");
        for (const char* n : {"Шпаклёвка", "цемент", "ёмкость", "арматура", "Кабель", "Ёмкость", "Tikkurila"})
            program.exec("insert into MatName (Name_MatName) values (:n);", {{"n", QString::fromUtf8(n)}});
        // Seven rows give six distinct names, since ёмкость and Ёмкость are one value and the
        // capitalised spelling is the one expected. Ё stands between А and К, and the Latin name
        // follows the Cyrillic ones.
        const QStringList alphabet = {"арматура", "Ёмкость", "Кабель", "цемент", "Шпаклёвка", "Tikkurila"};
        QCOMPARE(DistinctValues(QStringLiteral("MatName"), QStringLiteral("Name_MatName")), alphabet);

        auto form = std::make_unique<TMaterialForm>();
        form->show();
        kit::IdleUpdates::instance()->runNow();
        // The page is opened before its data set is looked at; the idle run after it lets the
        // page's pending work finish.
        the<kit::PageControl>(form, "FormPanel")->setActivePageIndex(3); // material names
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(the<TZundADOQuery>(form.get(), "dsMatName")->isActive());
        QStringList listed =
            values(the<TZundADOQuery>(form.get(), "dsMatName"), QStringLiteral("Name_MatName"));
        // The form lists rows, not distinct values, so both spellings are present. indexOf
        // respects case and removes only the lower-case one, whichever of the two came first,
        // leaving the six names above.
        listed.removeAt(listed.indexOf(QStringLiteral("ёмкость")));
        QCOMPARE(listed, alphabet);
    }

    void loginInAnyCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("user");
        QTest::newRow("as stored") << "Мастер"
                                   << "Прорабов П.П.";
        QTest::newRow("lower case") << "мастер"
                                    << "Прорабов П.П.";
        QTest::newRow("upper case") << "МАСТЕР"
                                    << "Прорабов П.П.";
        QTest::newRow("latin login") << "IVAN"
                                     << "Иванов И.И.";
    }
    void loginInAnyCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, user);
        TestProgram program;
        QVERIFY(program.isValid());
        // Static, so the password is hashed once for all data rows. All three accounts share it,
        // which leaves the login name alone to decide who gets in.
        static const QString hash = HashPassword(QStringLiteral("секрет"));
        program.rows().administrator(QStringLiteral("Boss"), hash);
        program.rows().user(QStringLiteral("Прорабов П.П."), 7, QStringLiteral("Мастер"), hash);
        program.rows().user(QStringLiteral("Иванов И.И."), 8, QStringLiteral("ivan"), hash);
        QWidget mainWindow;
        TPasswordDlg dialog(&mainWindow);
        // Stands in for the modal dialog: it fills both fields and returns Accepted, so RunLogin
        // goes on without waiting for a user.
        SetLoginDialogExec([&](TPasswordDlg& d) {
            the<QLineEdit>(&d, "editName")->setText(typed);
            the<QLineEdit>(&d, "editPassword")->setText(QStringLiteral("секрет"));
            return int(QDialog::Accepted);
        });
        LoginShown = false;
        QVERIFY(RunLogin(&mainWindow));
        // The function holds a reference to a local of this test, so it must be dropped before the
        // test returns.
        SetLoginDialogExec({});
        QCOMPARE(CurrentUserName, user);
        QVERIFY(m_dialogs->messageBoxes().isEmpty());
        // These are globals that outlive the test; they are put back so the next row or test does
        // not start with someone logged in.
        CurrentRoleId = NobodyRoleId;
        CurrentUserName.clear();
        LoginShown = false;
    }

    // Every message a user can provoke, in the Russian texts.
    void messagesAreRussian()
    {
        // The six letters of Гвоздь go into a varchar(5) column. SQLite does not enforce the
        // declared length, but a server would refuse the insert.
        SKIP_ON_SERVER("a text longer than its column, which only a file stores");
        TestProgram program;
        QVERIFY(program.isValid());
        program.exec("create table Goods (ID integer primary key, Name varchar(5), Qty float);");
        program.exec("insert into Goods (ID, Name, Qty) values (1, 'Гвоздь', 2);");
        kit::DataSet ds;
        ds.setConnection(&program.conn());
        ds.setCommandText(QStringLiteral("select * from Goods;"));
        ds.open();
        // Labels differ from the column names so that a message naming a field can do it in
        // Russian; the last check expects Количество, not Qty.
        ds.fieldByName("Name")->setDisplayLabel(QStringLiteral("Название"));
        ds.fieldByName("Qty")->setDisplayLabel(QStringLiteral("Количество"));

        QStringList messages;
        // Adds exactly one message per action. An action that raises nothing still adds "no
        // error", so the positions used below stay fixed and the loop over the messages fails on
        // it.
        auto provoke = [&](const std::function<void()>& f) {
            try {
                f();
                messages << QStringLiteral("no error");
            } catch (const kit::DbError& e) {
                messages << e.message();
            }
            // A refused value or post can leave the data set in edit mode; cancelling lets the
            // next action begin with a fresh edit.
            if (ds.isEditing())
                ds.cancel();
        };
        provoke([&] {
            ds.edit();
            ds.fieldByName("Qty")->setAsString(QStringLiteral("два"));
        }); // letters in a number
        // Ten letters for a column declared with five.
        provoke([&] {
            ds.edit();
            ds.fieldByName("Name")->setAsString(QStringLiteral("Шуруповёрт"));
            ds.post();
        });
        // The row is deleted through the connection while the open data set still lists it, so the
        // update finds nothing to change.
        provoke([&] { // a refused post: the row went behind the list's back
            program.exec("delete from Goods where ID = 1;");
            ds.edit();
            ds.fieldByName("Qty")->setAsString(QStringLiteral("3"));
            ds.post();
        });
        // The second insert repeats primary key 5, so the engine itself raises the error.
        provoke([&] {
            program.exec("insert into Goods (ID) values (5);");
            program.exec("insert into Goods (ID) values (5);");
        });
        // No real lock is set up: the error is built from SQLite's own text for the busy code.
        provoke(
            [&] { throw kit::DbError(QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY))); }); // a locked database
        // A filter that cannot be parsed is not thrown but reported through errorText, so it
        // bypasses provoke. Here a word is given for a numeric field, and below a quote is left
        // open.
        const kit::FilterCondition bad =
            kit::FilterCondition::parse(QStringLiteral("много"), *ds.fieldByName("Qty"));
        messages << bad.errorText();
        const kit::FilterCondition unclosed =
            kit::FilterCondition::parse(QStringLiteral("'Гвоз"), *ds.fieldByName("Name"));
        messages << unclosed.errorText();

        // Five provoked errors and two filter errors; the fixed positions below rely on this
        // order.
        QCOMPARE(messages.size(), 7);
        for (const QString& m : messages) {
            QVERIFY2(!m.isEmpty() && m != QLatin1String("no error"), qPrintable(messages.join(" | ")));
            QVERIFY2(!hasEnglishWord(userPart(m)), qPrintable(m));
        }
        // The engine's words stay under the user's, for a support call.
        QVERIFY2(messages[3].contains(QLatin1String("constraint failed")), qPrintable(messages[3]));
        QVERIFY2(messages[4].contains(QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY))),
                 qPrintable(messages[4]));
        // Compares the whole message, with the typed text and the field's label filled in, so
        // nothing from the engine may follow it.
        QCOMPARE(messages[0], TranslateKey(QStringLiteral("TNS_KIT_NOT_A_NUMBER")).arg("два", "Количество"));
    }

    // The program's collation and functions live on its connections only:
    // the sqlite3 tool still reads every table and view of the file.
    void theSqliteToolReadsEveryTableAndView()
    {
        SKIP_ON_SERVER("the sqlite3 tool reads the file");
        TestProgram::Options demo;
        demo.demo = true;
        TestProgram program(demo);
        QVERIFY(program.isValid());
        // sqlite_master keeps the text of each create statement, so a match would mean a table,
        // view or index that depends on something registered only on the program's connections.
        QCOMPARE(program.count("select count(*) from sqlite_master where sql like '%usertext%' "
                               "or sql like '%same_text%';"),
                 0);
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (tool.isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        kit::DataSet names;
        names.setConnection(&program.conn());
        names.setCommandText(QStringLiteral("select name from sqlite_master where type in ('table', 'view') "
                                            "and name not like 'sqlite%';"));
        names.open();
        // Guards the loop below, which would pass without checking anything if the list were
        // empty.
        QVERIFY(names.recordCount() > 10);
        for (const QString& n : values(&names, QStringLiteral("name"))) {
            QProcess p;
            // Opened read-only, so the tool cannot alter the file the program still has open. The
            // name is quoted inside the SQL, and the arguments go as a list with no shell between.
            p.start(tool,
                    {QStringLiteral("-readonly"), program.databasePath(),
                     QStringLiteral("select * from \"%1\";").arg(n)});
            // Allows 30 seconds for each table or view; a tool that fails to start fails here too.
            QVERIFY(p.waitForFinished(30000));
            QVERIFY2(p.exitCode() == 0, qPrintable(n + ": " + QString::fromUtf8(p.readAllStandardError())));
        }
    }

    void everyKitTextHasARussianKey()
    {
        // Two checks per text: a key that comes back unchanged counts as untranslated, and the kit
        // must actually return the translation, not merely have one available.
        for (const kit::KitTextInfo& t : kit::kitTextList()) {
            const QString key = KitTextKey(t.id);
            QVERIFY2(TranslateKey(key) != key, qPrintable(key));
            QCOMPARE(kit::kitText(t.id), TranslateKey(key));
        }
    }
};

// Supplies main with an application object, which the forms and widgets above need. The moc
// include after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestRussianText)
#include "tst_russian_text.moc"
