// Refreshes that leave what is shown as it was: editors whose text stays
// still take the field's length and put the caret where they did, and a grid hidden with its page lays its
// columns out and finds its row when the page shows again.

#include "support/TestEngine.h"
#include <kit/data/DataSet.h>
#include <kit/grid/DataGrid.h>
#include <kit/grid/DbComboBox.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/GridColumn.h>

#include <QHeaderView>
#include <QLineEdit>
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
        items.next();   // 'one' again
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
        src.setDataSet(&items);   // reset while hidden, on the last row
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
};

QTEST_MAIN(TestQuietRefresh)
#include "tst_quietrefresh.moc"
