// Refreshes that leave what is shown as it was: editors whose text stays
// still take the field's length and put the caret where they did, and a grid hidden with its page lays its
// columns out and finds its row when the page shows again. Rows read again
// for another master row keep the grid's columns as they stand; a memo shows
// another record as if its text were set anew.

#include "support/TestEngine.h"
#include <kit/data/DataSet.h>
#include <kit/grid/DataGrid.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kit;

namespace {
const char* kSchema = R"(
create table Item (ID integer primary key, Name varchar(10), Flag varchar(1), Note varchar(20));
create table Narrow (ID integer primary key, Name varchar(5), Flag varchar(3), Note varchar(20));
insert into Item values (1, 'first', '+', 'one'), (2, 'second', '-', 'one'), (3, 'third', '+', 'three');
insert into Narrow values (1, 'first', '+', 'one');
create table Kind (ID integer primary key, Note varchar(20));
insert into Kind values (1, 'one'), (2, 'three');
create table Memo (ID integer primary key, Note varchar(2000));
)";
} // namespace

class TestQuietRefresh : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    void init()
    {
        static int n = 0;
        m_conn = std::make_unique<Connection>();
        Connection::setDefaultConnection(m_conn.get());
        m_conn->setDatabaseName(testDatabaseName(m_dir.filePath(QStringLiteral("q%1.db").arg(++n))));
        m_conn->openOrCreate();
        m_conn->execScript(QString::fromUtf8(kSchema));
        m_window = std::make_unique<QWidget>();
        new QVBoxLayout(m_window.get());
        m_window->resize(500, 400);
    }
    void cleanup()
    {
        m_window.reset();
        Connection::setDefaultConnection(nullptr);
        m_conn.reset();
    }

    // The same texts from fields of other sizes: the lengths follow.
    void sameTextTakesTheNewFieldsLength()
    {
        DataSet items, narrow;
        items.setCommandText("select * from Item order by ID;");
        narrow.setCommandText("select * from Narrow;");
        items.open();
        narrow.open();
        DataSource src(&items);
        auto* name = new DbEdit(&src, "Name", m_window.get());
        auto* flag = new DbComboBox(&src, "Flag", m_window.get());
        m_window->show();
        QCOMPARE(name->maxLength(), 10);
        QCOMPARE(flag->lineEdit()->maxLength(), 1);
        src.setDataSet(&narrow);
        QCOMPARE(name->text(), QStringLiteral("first"));
        QCOMPARE(name->maxLength(), 5);
        QCOMPARE(flag->lineEdit()->text(), QStringLiteral("+"));
        QCOMPARE(flag->lineEdit()->maxLength(), 3);
        src.setDataSet(&items);
        QCOMPARE(name->maxLength(), 10);
        QCOMPARE(flag->lineEdit()->maxLength(), 1);
    }

    // Showing a record with the same text leaves the caret where showing it
    // anew did: at the end of an edit (typing goes on after the text), at
    // the start of a combo.
    void caretAfterTheSameTextAgain()
    {
        DataSet items;
        items.setCommandText("select * from Item order by ID;");
        items.open();
        DataSource src(&items);
        auto* note = new DbEdit(&src, "Note", m_window.get());
        auto* combo = new DbComboBox(&src, "Note", m_window.get());
        m_window->show();
        note->setSelection(1, 1);
        combo->lineEdit()->setSelection(1, 2);
        items.next(); // 'one' again
        QCOMPARE(note->text(), QStringLiteral("one"));
        QCOMPARE(note->cursorPosition(), 3);
        QVERIFY(!note->hasSelectedText());
        QCOMPARE(combo->lineEdit()->text(), QStringLiteral("one"));
        QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
        QVERIFY(!combo->lineEdit()->hasSelectedText());
        items.next();
        QCOMPARE(note->text(), QStringLiteral("three"));
        QCOMPARE(note->cursorPosition(), 0);
        QCOMPARE(combo->lineEdit()->text(), QStringLiteral("three"));
        QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
    }

    // A grid on a page hidden after it showed keeps following its rows, and
    // shows them with its own column widths once the page is back.
    void hiddenGridCatchesUpWhenShown()
    {
        DataSet items, narrow;
        items.setCommandText("select * from Item order by ID;");
        narrow.setCommandText("select * from Narrow;");
        items.open();
        narrow.open();
        DataSource src(&items);
        auto* pages = new QStackedWidget(m_window.get());
        m_window->layout()->addWidget(pages);
        auto* grid = new DataGrid;
        pages->addWidget(grid);
        auto* other = new QWidget;
        pages->addWidget(other);
        grid->addColumn("Name", "Name", 120);
        grid->addColumn("Flag", "Flag", 40)->setVisible(false);
        grid->addColumn("Note", "Note", 90);
        grid->setDataSource(&src);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(grid->columnWidth(0), 120);

        pages->setCurrentWidget(other);
        QVERIFY(!grid->isVisible());
        items.last();
        src.setDataSet(&narrow);
        src.setDataSet(&items); // reset while hidden, on the last row
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->currentIndex().row(), 2);

        pages->setCurrentWidget(grid);
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->columnWidth(0), 120);
        QVERIFY(grid->isColumnHidden(1));
        QCOMPARE(grid->columnWidth(2), 90);
        QCOMPARE(grid->currentIndex().row(), 2);
        QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
    }

    // The items of a kind, read again at each move of the kinds: the grid
    // takes the new rows with its columns as they stand (a width the user
    // dragged stays); opening the items lays the columns out again. An
    // edit's new text after the reading shows with the caret at its end, as
    // the data set's scroll to the row leaves it; a scroll alone shows it
    // from the start.
    void rowsReadAgainKeepTheColumnsAndShowTheRow()
    {
        DataSet kinds, items;
        kinds.setCommandText("select * from Kind order by ID;");
        DataSource kindSource(&kinds);
        items.setCommandText("select * from Item where Note = :Note order by ID;");
        items.setMasterSource(&kindSource);
        items.setMasterFields("Note");
        kinds.open();
        items.open();
        DataSource src(&items);
        auto* grid = new DataGrid;
        m_window->layout()->addWidget(grid);
        grid->addColumn("Name", "Name", 120);
        grid->addColumn("Note", "Note", 90);
        grid->setDataSource(&src);
        auto* name = new DbEdit(&src, "Name", m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(grid->model()->rowCount(), 2);
        grid->horizontalHeader()->resizeSection(0, 200); // as the user's drag

        kinds.next(); // 'three'
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->data(grid->model()->index(0, 0)).toString(), QStringLiteral("third"));
        QCOMPARE(grid->columnWidth(0), 200);
        QCOMPARE(grid->columnWidth(1), 90);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(name->text(), QStringLiteral("third"));
        QCOMPARE(name->cursorPosition(), 5);

        kinds.prior(); // 'one' again: two rows, the caret after the reading
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->columnWidth(0), 200);
        QCOMPARE(name->text(), QStringLiteral("first"));
        QCOMPARE(name->cursorPosition(), 5);
        items.next();
        QCOMPARE(name->text(), QStringLiteral("second"));
        QCOMPARE(name->cursorPosition(), 0);
        QCOMPARE(grid->currentIndex().row(), 1);

        items.close();
        items.open();
        QCOMPARE(grid->columnWidth(0), 120);
        QCOMPARE(grid->columnWidth(1), 90);
    }

    // Another record's text in a memo: all of it, the caret at the start,
    // nothing to undo, not modified, the top in view, whatever the memo held
    // (nothing, typing, a text scrolled down with the caret at its end or
    // inside it).
    void memoShowsAnotherRecordAsNew()
    {
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines << QStringLiteral("line %1").arg(i);
        const QString longText = lines.join('\n');
        m_conn->exec("insert into Memo values (1, null), (2, :n), (3, :n || ' more'), (4, :n);",
                     {{"n", longText}});
        DataSet memos;
        memos.setCommandText("select * from Memo order by ID;");
        memos.open();
        DataSource src(&memos);
        auto* memo = new DbMemo(&src, "Note", m_window.get());
        memo->setFixedHeight(80);
        m_window->layout()->addWidget(memo);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(memo->text(), QString());
        QScrollBar* bar = memo->verticalScrollBar();
        auto shownAsNew = [&](const QString& text) {
            QCOMPARE(memo->text(), text);
            QCOMPARE(memo->document()->blockCount(), int(text.count('\n')) + 1);
            QCOMPARE(memo->textCursor().position(), 0);
            QVERIFY(!memo->textCursor().hasSelection());
            QVERIFY(!memo->document()->isUndoAvailable());
            QVERIFY(!memo->document()->isModified());
            QCOMPARE(bar->value(), bar->minimum());
        };

        memos.next(); // from nothing
        shownAsNew(longText);

        memo->setFocus();
        QTest::keyClicks(memo, "x");
        QVERIFY(memo->document()->isUndoAvailable());
        memos.cancel(); // the typing dropped
        shownAsNew(longText);

        QTextCursor caret = memo->textCursor();
        caret.movePosition(QTextCursor::End);
        memo->setTextCursor(caret);
        QVERIFY(bar->value() > bar->minimum());
        memos.next(); // the caret at the end of a text scrolled down
        shownAsNew(longText + QStringLiteral(" more"));

        caret.setPosition(int(longText.size()) / 2);
        memo->setTextCursor(caret);
        bar->setValue(bar->maximum());
        memos.next(); // the caret inside it
        shownAsNew(longText);

        memos.first(); // back to nothing
        shownAsNew(QString());
    }
};

QTEST_MAIN(TestQuietRefresh)
#include "tst_quietrefresh.moc"
