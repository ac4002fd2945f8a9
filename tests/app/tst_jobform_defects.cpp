// The defects and income tabs of the job window: their grids and panels,
// the defaults and the object of a new row, what bad input gets.

#include "tst_jobform_fixture.h"

#include "framework/ZundDBGrid.h"

#include <kit/grid/DbCheckBox.h>
#include <kit/grid/DbDateEdit.h>
#include <kit/grid/DbEdit.h>
#include <kit/grid/DbLookupCombo.h>
#include <kit/grid/DbMemo.h>
#include <kit/grid/GridColumn.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>

// Drives the defects and income tabs of the job window through the same helpers, so that one test
// body with a data column covers both. onTab opens the window, collects the chosen tab's parts in
// a Tab and selects an object; the tests then act through the actions, the editors or the view.
// Results are checked twice: in the database, by queries through the fixture, and on screen, by
// panelFollowsGrid, which ties the record panel to the grid's row. An edit is written when the
// focus leaves the panel, so typing is followed by leaveForGrid before anything stored is read.
class TestJobFormDefects : public QObject {
    Q_OBJECT

private:
    JobFormFixture f;

    // What the tests need of either tab.
    struct Tab {
        // The pointers are looked up in the window that is open now, so a Tab must be taken again
        // after another f.open().
        kit::TabSheet* sheet = nullptr;
        kit::DataSet* record = nullptr;
        kit::DataSet* view = nullptr;
        kit::DataSource* viewSource = nullptr;
        TZundDBGrid* grid = nullptr;
        QCheckBox* showAll = nullptr;
        QWidget* firstEditor = nullptr;
        QString tableName, key, nameField, dateField, newNameKey;
    };

    // The object names of either tab's parts, and its table's.
    struct Names {
        // Both tables below fill these members by position, so a new name has to go into the same
        // place in the struct and in each table.
        const char *record, *view, *viewSource, *grid, *showAll, *firstEditor;
        const char *tableName, *key, *nameField, *dateField, *newNameKey;
    };
    static constexpr Names DefectNames = {
        "dsDefect", "dsDefectView", "srcDefectView", "gridDefectView", "cbShowAllDefect", "editDefectName",
        "Defects",  "ID_Defect",    "Name_Defect",   "NDate",          "TNS_DEFECT_NEW"};
    static constexpr Names IncomeNames = {"dsIncom",        "dsIncomView",   "srcIncomView", "gridIncomView",
                                          "cbShowAllIncom", "editIncomName", "Incom",        "ID_Incom",
                                          "Name_Incom",     "Date_Incom",    "TNS_NEW_INCOM"};

    // Any name other than "defect" gives the income tab. The returned list fills Tab by position,
    // so its order must follow the members of Tab.
    Tab tab(const QString& which) const
    {
        TJobForm* w = f.form;
        const bool defect = which == QLatin1String("defect");
        const Names& n = defect ? DefectNames : IncomeNames;
        return {defect ? the<kit::TabSheet>(w, "TabSheetProblems") : the<kit::TabSheet>(w, "TabSheetIncom"),
                the<kit::DataSet>(w, n.record),
                the<kit::DataSet>(w, n.view),
                the<kit::DataSource>(w, n.viewSource),
                the<TZundDBGrid>(w, n.grid),
                the<QCheckBox>(w, n.showAll),
                the<QWidget>(w, n.firstEditor),
                n.tableName,
                n.key,
                n.nameField,
                n.dateField,
                n.newNameKey};
    }

    // The job window on one of the two tabs, with an object selected.
    Tab onTab(const QString& which, int object = 3)
    {
        // The window has to be open first, because tab() searches f.form. The object is selected
        // with the sheet already showing.
        f.open();
        Tab t = tab(which);
        f.show(t.sheet);
        f.select(object);
        return t;
    }

    // The key column differs between the tabs, so the name comes from the Tab. The same call
    // serves the view and the record.
    int key(const Tab& t, kit::DataSet* ds) const { return JobFormFixture::key(ds, qPrintable(t.key)); }

    // The record panel shows the row the grid stands on.
    void panelFollowsGrid(const Tab& t, const char* step)
    {
        // A failed check here returns only from this helper and the calling test runs on, though
        // it is still marked as failed; step tells which call it was. The key must be above 0 so
        // that two empty data sets do not pass as equal, which means the view needs a row. Record
        // numbers count from 1 and grid rows from 0: recNo 2 has to be grid row 1.
        QVERIFY2(t.record->masterSource() == t.viewSource, step);
        QCOMPARE(key(t, t.record), key(t, t.view));
        QVERIFY2(key(t, t.record) > 0, step);
        QCOMPARE(t.grid->currentIndex().row(), t.view->recNo() - 1);
    }

    // The key of the row stored last: the new one (no other user writes).
    int newest(const Tab& t)
    {
        // Relies on new keys being larger than those already in the table, so it is meaningful
        // only right after an insert.
        return f.count(QStringLiteral("select max(%1) from %2").arg(t.key, t.tableName));
    }

    // Column and table names cannot be bound as parameters, so they are put into the text, while
    // the id is bound. For a row that is gone the result is null, which the deletion test relies
    // on.
    QVariant stored(const Tab& t, const QString& column, int id)
    {
        return f.scalar(QStringLiteral("select %1 from %2 where %3 = :id").arg(column, t.tableName, t.key),
                        {{"id", id}});
    }

    // As the user types: a line edit takes the text as input, a memo as its
    // new contents.
    static void typeInto(QWidget* editor, const QString& text)
    {
        // The events are processed before the text goes in, so that whatever the editor does on
        // getting the focus is over by then. In a line edit everything is selected first, because
        // a committed string replaces the selection; otherwise the text would be added to the old
        // one. An editor of any other type gets the focus but no text.
        editor->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->selectAll();
            QInputMethodEvent im;
            im.setCommitString(text);
            QApplication::sendEvent(e, &im);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(editor)) {
            m->setPlainText(text);
        }
    }

    void leaveForGrid(const Tab& t)
    {
        // Moving the focus out of the panel is what makes the window store the edit or complain
        // about it. The checks that follow need the idle call, as the work may still be queued.
        t.grid->setFocus(Qt::OtherFocusReason);
        JobFormFixture::idle();
    }

    // Keeps the order of the grid's columns, so a comparison also catches a moved, missing or
    // extra column.
    static QStringList columnFields(const TZundDBGrid* grid)
    {
        QStringList out;
        for (kit::GridColumn* c : grid->columns())
            out << c->fieldName();
        return out;
    }

private Q_SLOTS:
    // Qt Test calls initTestCase once, but init and cleanup around every test function and every
    // data row. Each row therefore starts with its own init, and cleanup runs after a failed check
    // too.
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    void theDefectsGridAndPanel()
    {
        onTab("defect");
        TJobForm* w = f.form;
        auto* grid = the<TZundDBGrid>(w, "gridDefectView");
        QCOMPARE(columnFields(grid), (QStringList {"Title", "Name_Defect", "NDate", "BriefCase", "Action"}));
        // The column stays hidden while the grid holds one object's rows; showingEveryObjectsRows
        // checks that it appears with the box ticked.
        QVERIFY(!grid->columnByField("Title")->isVisible());
        QCOMPARE(grid->columnByField("Name_Defect")->width(), 112);
        QCOMPARE(grid->columnByField("BriefCase")->title(), TranslateKey("TNS_DEFECT_CASE"));
        QVERIFY(grid->multiSelect());
        QVERIFY(!grid->filterRowVisible());
        const std::pair<const char*, const char*> labels[] = {{"labDefectName", "TNS_DEFECT_NAME"},
                                                              {"labDefectDate", "TNS_DEFECT_DATE"},
                                                              {"labDefectCase", "TNS_DEFECT_CASE"},
                                                              {"labDefectAction", "TNS_DEFECT_ACTION"}};
        for (const auto& [label, k] : labels)
            QCOMPARE(the<QLabel>(w, label)->text(), TranslateKey(k));
        auto* name = the<kit::DbMemo>(w, "editDefectName");
        auto* cause = the<kit::DbMemo>(w, "editDefectCase");
        auto* measures = the<kit::DbMemo>(w, "editDefectAction");
        QCOMPARE(name->text(), QStringLiteral("Трещина в плитке у ванны"));
        QCOMPARE(measures->text(), QStringLiteral("Плитка заменена"));
        QVERIFY(the<kit::DbDateEdit>(w, "editDefectDate")->isDateOnly());
        // These three limits are the ones that tooLongTextsAreRefused types up to and beyond, so a
        // changed limit has to be changed in both places.
        QCOMPARE(name->maxLength(), 240);
        QCOMPARE(cause->maxLength(), 65);
        QCOMPARE(measures->maxLength(), 50);
        QCOMPARE(the<QLineEdit>(w, "editWorkNameDefect")->text(), QStringLiteral("ул. Садовая, 12/Кв. 5"));
        // The three texts keep equal margins when the window narrows.
        w->resize(1000, 700);
        // The new geometry is valid only after the layout has handled the resize.
        JobFormFixture::idle();
        // The left margin is x and the right one must equal it, so x + width + x has to give the
        // viewport's width. With x = 8 and a width of 384 the viewport must be 400 wide.
        for (QWidget* e :
             {static_cast<QWidget*>(name), static_cast<QWidget*>(cause), static_cast<QWidget*>(measures)})
            QCOMPARE(e->x() + e->width() + e->x(),
                     the<QScrollArea>(w, "ScrollBoxProblemForm")->viewport()->width());
    }

    void theIncomeGridAndPanel()
    {
        onTab("income");
        TJobForm* w = f.form;
        auto* grid = the<TZundDBGrid>(w, "gridIncomView");
        QCOMPARE(columnFields(grid),
                 (QStringList {"Title", "Name_Incom", "Value_Incom", "Date_Incom", "FIO", "Name_PersonStatus",
                               "Name_Currency", "Comments", "Active", "Commited"}));
        QVERIFY(!grid->columnByField("Title")->isVisible());
        // Sorting by a click on the title, tried below, is expected of each column and not only of
        // the amount.
        for (kit::GridColumn* c : grid->columns())
            QVERIFY2(c->titleButton(), qPrintable(c->fieldName()));
        const std::pair<const char*, const char*> labels[] = {
            {"labIncomName", "TNS_NAME_INCOM"}, {"labIncomSumma", "TNS_SUMMA"},
            {"labIncomPerson", "TNS_FIO"},      {"labIncomDate", "TNS_DATE"},
            {"labIncomCur", "TNS_CURRENCY"},    {"labIncomComments", "TNS_COMMENTS"}};
        for (const auto& [label, k] : labels)
            QCOMPARE(the<QLabel>(w, label)->text(), TranslateKey(k));
        QCOMPARE(the<kit::DbCheckBox>(w, "editIncomActive")->text(), TranslateKey("TNS_ACTIVE"));
        QCOMPARE(the<kit::DbCheckBox>(w, "editIncomCommited")->text(), TranslateKey("TNS_COMMITED"));
        QCOMPARE(the<kit::DbLookupCombo>(w, "editIncomCur")->text(), QStringLiteral("Доллар"));
        auto* person = the<kit::DbLookupCombo>(w, "editIncomPerson");
        QCOMPARE(person->text(), QStringLiteral("Смирнова Елена Игоревна"));
        QCOMPARE(person->dropDownFields(), (QStringList {"FIO", "Name_PersonStatus"}));
        QVERIFY(the<kit::DbDateEdit>(w, "editIncomDate")->isDateOnly());
        // A title click sorts the view (500 and 300 as stored).
        QHeaderView* h = grid->horizontalHeader();
        // The column's index serves as the header section to click, so it must be the index in the
        // grid and not the field's place in the data set.
        const int column = grid->columnByField("Value_Incom")->index();
        // Section positions are in the viewport's coordinates, so the click goes to the viewport
        // and not to the header itself. It lands 4 pixels inside the left edge of the section.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 4, 4));
        JobFormFixture::idle();
        QList<double> values;
        auto* view = the<kit::DataSet>(w, "dsIncomView");
        kit::Field* value = view->fieldByName("Value_Incom");
        // Walks the rows in the view's present order, which is what the click should have changed.
        for (int r = 0; r < view->recordCount(); ++r)
            values << view->valueAt(r, value->index()).toDouble();
        QCOMPARE(values, (QList<double> {300, 500}));
    }

    void theIncomePanelLeavesThePeopleListAlone()
    {
        onTab("income");
        TJobForm* w = f.form;
        // Puts the people list on person 4, someone other than the payer the panel is about to
        // show. The combo must find the name of person 7 without moving this list, so the list has
        // to be on 4 at the end as well.
        QVERIFY(the<TZundADODataSet>(w, "dsPersonals")->locate("ID_Person", 4));
        f.select(10); // incomes from person 7
        QCOMPARE(the<kit::DbLookupCombo>(w, "editIncomPerson")->text(), QStringLiteral("Орлов Виктор Ильич"));
        QCOMPARE(JobFormFixture::key(the<TZundADODataSet>(w, "dsPersonals"), "ID_Person"), 4);
    }

    // --- new rows --------------------------------------------------------------------------------------

    void aNewRowIsStoredAtOnce_data()
    {
        // Object 3 already has rows on both tabs and object 2 has none, so the insert is tried
        // from a filled and from an empty view.
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("object");
        QTest::newRow("defect") << "defect" << 3;
        QTest::newRow("first defect of an object") << "defect" << 2;
        QTest::newRow("income") << "income" << 3;
        QTest::newRow("first income of an object") << "income" << 2;
    }

    void aNewRowIsStoredAtOnce()
    {
        QFETCH(QString, which);
        QFETCH(int, object);
        // Set before the insert because the new income must take its currency from it; the test
        // expects the same 3 in ICurrency.
        DefaultCurrencyId = 3;
        const Tab t = onTab(which, object);
        const int rows = t.view->recordCount();
        // Two seconds of slack allow for a stored time without fractions. A row made at
        // 10:00:05.700 may read back as 10:00:05, which would otherwise lie before the start.
        const QDateTime started = QDateTime::currentDateTime().addSecs(-2);
        the<QAction>(f.form, "Insert")->trigger();
        JobFormFixture::idle();
        // No box may appear: the row is stored with its defaults, without a question or a
        // complaint about fields left empty.
        QCOMPARE(f.dialogs->messageBoxes().size(), 0);
        const int id = newest(t);
        QVERIFY(id > 0);
        QCOMPARE(stored(t, "IObject", id).toInt(), object);
        QCOMPARE(stored(t, t.nameField, id).toString(), TranslateKey(t.newNameKey));
        const QDateTime date = QDateTime::fromString(stored(t, t.dateField, id).toString(), Qt::ISODate);
        QVERIFY2(date >= started && date <= QDateTime::currentDateTime(), qPrintable(date.toString()));
        // An income has defaults that a defect lacks: a zero amount, the default currency, and a
        // person left null for the user to choose.
        if (which == QLatin1String("income")) {
            QCOMPARE(stored(t, "Value_Incom", id).toDouble(), 0.0);
            QCOMPARE(stored(t, "ICurrency", id).toInt(), 3);
            QVERIFY(stored(t, "IPerson", id).isNull());
        }
        // The grid and the panel stand on it, its name has the focus.
        QCOMPARE(t.view->recordCount(), rows + 1);
        QCOMPARE(key(t, t.view), id);
        panelFollowsGrid(t, "insert");
        // The user can type the real name over the default one without clicking first.
        QCOMPARE(QApplication::focusWidget(), t.firstEditor);
    }

    void showingEveryObjectsRows_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("other"); // a row of object 11
        QTest::addColumn<int>("otherObject");
        QTest::newRow("defect") << "defect" << 6 << 11;
        QTest::newRow("income") << "income" << 7 << 11;
    }

    void showingEveryObjectsRows()
    {
        QFETCH(QString, which);
        QFETCH(int, other);
        QFETCH(int, otherObject);
        const Tab t = onTab(which, 3);
        t.showAll->click();
        JobFormFixture::idle();
        // With the box ticked the view has to hold the whole table, whatever object the tree
        // stands on.
        QCOMPARE(t.view->recordCount(), f.count("select count(*) from " + t.tableName));
        QVERIFY(t.grid->columnByField("Title")->isVisible());
        // An edited row of another object keeps its object.
        QVERIFY(t.view->locate(t.key, other));
        JobFormFixture::idle();
        panelFollowsGrid(t, "show all");
        // The apostrophe would end a text literal in SQL, so the name comes back unchanged only if
        // it is passed to the database properly.
        typeInto(t.firstEditor, QStringLiteral("Трещина у окна (O'Brien \"A\")"));
        leaveForGrid(t);
        QCOMPARE(stored(t, t.nameField, other).toString(), QStringLiteral("Трещина у окна (O'Brien \"A\")"));
        // The tree is still on object 3 while the edited row belongs to 11. Storing the edit must
        // not write the selected object into the row.
        QCOMPARE(stored(t, "IObject", other).toInt(), otherObject);
        // A new row belongs to the object of the row the view stands on.
        the<QAction>(f.form, "Insert")->trigger();
        JobFormFixture::idle();
        const int id = newest(t);
        // The expected object is again 11, the object of the row just edited, and not the 3
        // selected in the tree.
        QCOMPARE(stored(t, "IObject", id).toInt(), otherObject);
        QCOMPARE(key(t, t.view), id);
        panelFollowsGrid(t, "new with show all");
        // Back to the selected object's own rows.
        t.showAll->click();
        JobFormFixture::idle();
        // The row just added belongs to object 11, so it must drop out of the view here.
        QCOMPARE(t.view->recordCount(),
                 f.count(QStringLiteral("select count(*) from %1 where IObject = 3").arg(t.tableName)));
        QVERIFY(!t.grid->columnByField("Title")->isVisible());
        panelFollowsGrid(t, "own rows again");
    }

    void thePanelFollowsTheGrid()
    {
        const Tab t = onTab("income", 3);
        panelFollowsGrid(t, "opened");
        // Needs at least two incomes on object 3; the panel has to follow a move made in the view,
        // not only one made in the grid.
        t.view->setRecNo(2);
        JobFormFixture::idle();
        panelFollowsGrid(t, "second row");
        // Object 2 has no incomes, so the view becomes empty between two filled ones. The check is
        // skipped for it because panelFollowsGrid requires a row, and going on to 3 shows that the
        // panel recovers.
        for (int object : {10, 2, 3}) {
            f.select(object);
            QCOMPARE(t.view->recordCount(),
                     f.count(QStringLiteral("select count(*) from Incom where IObject = %1").arg(object)));
            if (!t.view->isEmpty())
                panelFollowsGrid(t, "object");
        }
        // Leaves for another page and returns, since the link between panel and grid has to
        // survive the sheet being hidden.
        QVERIFY(
            the<kit::PageControl>(f.form, "FormPanel")->selectPage(the<kit::TabSheet>(f.form, "TabSheet1")));
        JobFormFixture::idle();
        f.show(t.sheet);
        panelFollowsGrid(t, "shown again");
    }

    void deletingAsksNothing_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("row");
        // The record number expected afterwards, counted from 1. Deleting row 2 of 2 steps back to
        // 1; deleting row 1 of 2 moves the other row up into place 1.
        QTest::addColumn<int>("after");
        QTest::newRow("defect, last of two") << "defect" << 2 << 1;
        QTest::newRow("income, first of two") << "income" << 1 << 1;
        QTest::newRow("income, last of two") << "income" << 2 << 1;
    }

    void deletingAsksNothing()
    {
        QFETCH(QString, which);
        QFETCH(int, row);
        QFETCH(int, after);
        // Gives object 3 a second defect, so that both tabs start with the two rows checked below.
        // It is inserted before the window opens and is therefore in the view from the start.
        f.conn->exec("insert into Defects (IObject, Name_Defect) values (3, 'Скол');");
        const Tab t = onTab(which, 3);
        QCOMPARE(t.view->recordCount(), 2);
        t.view->setRecNo(row);
        JobFormFixture::idle();
        // Taken before the deletion, because afterwards the view stands on another row.
        const int id = key(t, t.view);
        the<QAction>(f.form, "Delete")->trigger();
        JobFormFixture::idle();
        QCOMPARE(f.dialogs->messageBoxes().size(), 0);
        QVERIFY(stored(t, t.key, id).isNull());
        QCOMPARE(t.view->recNo(), after);
        panelFollowsGrid(t, "delete");
    }

    // --- bad input --------------------------------------------------------------------------------------

    void badInputIsNotStored_data()
    {
        // Each text looks partly right. "12abc" begins with a number, so a lenient conversion
        // would store 12; "31.02.2024" has a possible day and a possible month that do not go
        // together; in "45.01.2024" the day itself is out of range.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("letters in the amount") << "income"
                                               << "editIncomSumma"
                                               << "Value_Incom"
                                               << "12abc";
        QTest::newRow("impossible income date") << "income"
                                                << "editIncomDate"
                                                << "Date_Incom"
                                                << "31.02.2024";
        QTest::newRow("impossible defect date") << "defect"
                                                << "editDefectDate"
                                                << "NDate"
                                                << "45.01.2024";
    }

    void badInputIsNotStored()
    {
        QFETCH(QString, which);
        QFETCH(QString, editor);
        QFETCH(QString, column);
        QFETCH(QString, text);
        const Tab t = onTab(which, 3);
        const int id = key(t, t.record);
        // Read from the database rather than the editor, so the comparison at the end shows that
        // nothing was written.
        const QVariant before = stored(t, column, id);
        auto* e = the<QLineEdit>(f.form, qPrintable(editor));
        typeInto(e, text);
        leaveForGrid(t);
        // Exactly one message: the same mistake must not be reported again while the focus is
        // moving.
        QCOMPARE(f.boxTexts().size(), 1);
        // The editor keeps what was typed, so the user can correct it instead of starting over.
        QCOMPARE(e->text(), text);
        QCOMPARE(stored(t, column, id), before);
    }

    void tooLongTextsAreRefused_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("column");
        // Limits count characters, not bytes: the Cyrillic letter used below takes two bytes in
        // UTF-8, so 240 of them are 480 bytes and must still fit.
        QTest::addColumn<int>("limit");
        QTest::newRow("defect") << "defect"
                                << "editDefectName"
                                << "Name_Defect" << 240;
        QTest::newRow("cause") << "defect"
                               << "editDefectCase"
                               << "BriefCase" << 65;
        QTest::newRow("measures") << "defect"
                                  << "editDefectAction"
                                  << "Action" << 50;
        QTest::newRow("income name") << "income"
                                     << "editIncomName"
                                     << "Name_Incom" << 150;
    }

    void tooLongTextsAreRefused()
    {
        QFETCH(QString, which);
        QFETCH(QString, editor);
        QFETCH(QString, column);
        QFETCH(int, limit);
        const Tab t = onTab(which, 3);
        const int id = key(t, t.record);
        auto* e = the<QWidget>(f.form, qPrintable(editor));
        // The editor takes no more than fits.
        const QString full = QString(limit, QChar(u'ж'));
        // A text of exactly the limit has to be accepted whole.
        typeInto(e, full);
        // One character more, for example 51 where the limit is 50. The extra letter is the last
        // one, so after the cut the stored text must equal full.
        typeInto(e, full + QStringLiteral("я"));
        leaveForGrid(t);
        QCOMPARE(stored(t, column, id).toString(), full);
        // A text that comes past the editor gets the kit's message when the
        // panel is left; the record keeps it and stays in edit.
        typeInto(e, QStringLiteral("x"));
        // Setting the field directly gets round the editor's own limit. The typing just before
        // also brought the focus back into the panel; without that, the next leaveForGrid would
        // move no focus and nothing would be checked.
        t.record->fieldByName(column)->setValue(full + QStringLiteral("я"));
        leaveForGrid(t);
        QCOMPARE(f.boxTexts().size(), 1);
        QVERIFY(t.record->isEditing());
        // The database still has the earlier text, although the record holds the longer one.
        QCOMPARE(stored(t, column, id).toString(), full);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for its
// slots to be found.
QTEST_MAIN(TestJobFormDefects)
#include "tst_jobform_defects.moc"
