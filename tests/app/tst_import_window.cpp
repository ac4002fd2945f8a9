// The import window and its commands as a user meets them: the columns
// matched and changeable, the preview marking a bad cell, the import with
// its question and its message, Cancel half-way, the rights refusal, the
// grid menu's command, and each list's export imported into a new database.

#include "app/ImportCommand.h"
#include "framework/BaseGrid.h"
#include "framework/GridExport.h"
#include "import/ColumnMatch.h"
#include "import/ImportDialog.h"
#include "kit/grid/DataGrid.h"
#include "kit/grid/TableSource.h"
#include "kit/ui/Progress.h"
#include "reference/MaterialFrm.h"
#include "tst_jobform_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// A failed QVERIFY returns from this helper only: the test is marked as failed, but the calling
// slot goes on with its next line. The file is closed when f goes out of scope, so the text is on
// disk before the caller loads it.
void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString worksCsv()
{
    return QStringLiteral("Смета;;;\n"
                          "Работа;Объём;Расценка;Прораб\n"
                          "Стяжка пола;12,5;800 р.;Иванов\n"
                          "Грунтовка;abc;50;Петров\n"
                          "Шпаклёвка;30;120;Иванов\n");
}

// The rows of a table (or a select in brackets) as text, in key order, the
// named columns only.
QStringList rowsOf(kit::Connection* c, const QString& from, const QString& columns, const QString& key)
{
    // A select in brackets is a derived table and gets an alias; a plain name is put in square
    // brackets, so "Works" becomes "[Works]".
    const QString source = from.startsWith(QLatin1Char('(')) ? from + QStringLiteral(" as t")
                                                             : QLatin1Char('[') + from + QLatin1Char(']');
    QStringList out;
    for (const QVariantList& r :
         c->select(QStringLiteral("select %1 from %2 order by %3;").arg(columns, source, key)).rows) {
        QStringList cells;
        // Null is spelled out so that a comparison can tell it from empty text, which gives an
        // empty cell.
        for (const QVariant& v : r)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// One fixture serves all the slots. It is set up and cleaned around each of them, so a test starts
// without the rows or windows of the one before.
class TestImportWindow : public QObject {
    Q_OBJECT
    JobFormFixture f;
    // The pointer turns null when the window is deleted, so deleting it again does no harm and
    // referenceGrid() knows when to open a new one.
    QPointer<TBaseForm> m_reference;

    QString file(const QString& name) const { return f.dir.filePath(name); }

    // The list of a tab of the reference window.
    kit::DataGrid* referenceGrid(const char* tab, const char* grid)
    {
        // The window is opened on first use and kept for further calls until someone deletes it.
        if (!m_reference) {
            m_reference = new TMaterialForm;
            m_reference->resize(1100, 720);
            m_reference->show();
            f.idle();
        }
        f.show(the<kit::TabSheet>(m_reference, tab));
        return the<kit::DataGrid>(m_reference, grid);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.initCase()); }
    void init() { f.init(false); }
    void cleanup()
    {
        // The window goes before the fixture is cleaned up, so that it does not outlive what it
        // was opened on.
        delete m_reference.data();
        f.cleanup();
        // These three are global, so a value left here would carry over into the next test. The
        // hooks are set by the grid menu test.
        CurrentRoleId = 0;
        TBaseForm::ImportOffered = nullptr;
        TBaseForm::ImportRows = nullptr;
    }

    void theWindowAt1280x800ShowsTheMappingAndThePreview()
    {
        const int flat = f.program->rows().object(QStringLiteral("Дом/Кв. 1"));
        writeFile(file(QStringLiteral("works.csv")), worksCsv());
        TImportDialog dialog(f.conn, ImportList::Works, flat);
        QVERIFY(dialog.LoadFile(file(QStringLiteral("works.csv"))));
        dialog.resize(1280, 800);
        dialog.show();
        f.idle();
        auto* mapping = the<QTableWidget>(&dialog, "gridMapping");
        auto* preview = the<QTableWidget>(&dialog, "gridPreview");
        // Both tables are there side by side, each row of the small sheet in sight.
        QVERIFY(mapping->isVisible() && preview->isVisible());
        QVERIFY(mapping->width() > 250 && preview->width() > mapping->width());
        // Item (2, 0) belongs to the last of the three data rows. If its bottom edge lies within
        // the viewport, the rows above it are in sight too, without scrolling.
        QVERIFY(preview->visualItemRect(preview->item(2, 0)).bottom() < preview->viewport()->height());
        QVERIFY(the<QComboBox>(&dialog, "cbDelimiter")->isVisible());
        const QString shots = QStringLiteral(TERVANE_BINARY_DIR "/screenshots");
        QDir().mkpath(shots);
        QVERIFY(dialog.grab().save(shots + QStringLiteral("/import-works.png")));
        // Column 3 is "Прораб", which has no match of its own; sending it to the comments gives
        // the second picture one more field.
        dialog.SetFieldOfColumn(3, QStringLiteral("Comments"));
        QVERIFY(dialog.grab().save(shots + QStringLiteral("/import-works-changed.png")));
    }

    void theColumnsAreMatchedAndThePreviewMarksTheBadCell()
    {
        const int flat = f.program->rows().object(QStringLiteral("Дом/Кв. 1"));
        writeFile(file(QStringLiteral("works.csv")), worksCsv());
        TImportDialog dialog(f.conn, ImportList::Works, flat);
        QVERIFY(dialog.LoadFile(file(QStringLiteral("works.csv"))));
        // The title line above is passed over; the unknown column is left out.
        QCOMPARE(dialog.HeaderRow(), 1);
        // There is one entry for each column of the sheet, in sheet order, and an empty string
        // stands for a column that is not imported.
        QCOMPARE(dialog.Mapping(), (QStringList {"Name_Work", "Units", "UnitPrice", ""}));
        auto* mapping = the<QTableWidget>(&dialog, "gridMapping");
        QCOMPARE(mapping->rowCount(), 4);
        QCOMPARE(mapping->item(3, 0)->text(), QStringLiteral("Прораб"));
        // Each sheet column is a row of this table, with its title in cell 0 and the field chooser
        // in cell 1. Row 1 is "Объём", so its box must show the label of Units.
        auto* box = qobject_cast<QComboBox*>(mapping->cellWidget(1, 1));
        QCOMPARE(box->currentText(), TranslateKey("TNS_WORK_AMOUNT"));
        QCOMPARE(qobject_cast<QComboBox*>(mapping->cellWidget(3, 1))->currentText(),
                 TranslateKey("TNS_IMPORT_SKIP"));

        auto* preview = the<QTableWidget>(&dialog, "gridPreview");
        QCOMPARE(preview->rowCount(), 3);
        // Line, the three fields, the reason.
        QCOMPARE(preview->columnCount(), 5);
        // The preview shows line numbers as a user counts them in the file, from 1: title 1,
        // column titles 2, first data row 3. HeaderRow() above counts from 0.
        QCOMPARE(preview->item(0, 0)->text(), QStringLiteral("3"));
        // "12,5" is read as 12.5 and "800 р." as 800; both are shown with two decimals.
        QCOMPARE(preview->item(0, 2)->text(), QStringLiteral("12.50"));
        QCOMPARE(preview->item(0, 3)->text(), QStringLiteral("800.00"));
        const QString bad = TranslateFormat("TNS_IMPORT_BAD_NUMBER", {QStringLiteral("abc")});
        // The bad cell carries the reason as its tool tip, and the last column repeats it for the
        // whole row. A good row has an empty reason.
        QCOMPARE(preview->item(1, 2)->toolTip(), bad);
        QVERIFY(preview->item(1, 4)->text().contains(bad));
        QVERIFY(preview->item(0, 4)->text().isEmpty());

        // The user sends the foreman's column to the comments.
        dialog.SetFieldOfColumn(3, QStringLiteral("Comments"));
        // The new field adds one column: line, four fields, reason.
        QCOMPARE(preview->columnCount(), 6);
        // The answer has to be queued first, because the question comes up while ImportExecute()
        // is still running.
        f.dialogs->answerMessageBox(kit::IDNO); // the refused rows are not saved
        dialog.ImportExecute();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<kit::DialogCall> boxes = f.dialogs->messageBoxes();
        // The counts and the question about the refused rows share one box. The refused row is
        // named by its file line, 4.
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].text.contains(TranslateFormat("TNS_IMPORT_ADDED", {2})));
        QVERIFY(boxes[0].text.contains(TranslateFormat("TNS_IMPORT_REFUSED_LINE", {4})));
        // Summa is worked out on import: 12.5 * 800 = 10000 and 30 * 120 = 3600. The price written
        // with "р." is stored with ICurrency 1, the bare number with 2. The refused row is absent,
        // yet the good row after it is stored.
        QCOMPARE(rowsOf(f.conn, "Works", "Name_Work, Units, UnitPrice, Summa, ICurrency, Comments, IObject",
                        "ID_Work"),
                 (QStringList {QStringLiteral("Стяжка пола|12.5|800|10000|1|Иванов|%1").arg(flat),
                               QStringLiteral("Шпаклёвка|30|120|3600|2|Иванов|%1").arg(flat)}));
        // The next file with these titles starts from the user's choice.
        TImportDialog again(f.conn, ImportList::Works, flat);
        // This is a separate dialog object, so the choice must have been kept outside the first
        // one.
        QVERIFY(again.LoadFile(file(QStringLiteral("works.csv"))));
        QCOMPARE(again.Mapping().last(), QStringLiteral("Comments"));
    }

    void refusedRowsCanBeSavedToFixThem()
    {
        const int flat = f.program->rows().object(QStringLiteral("Дом"));
        writeFile(file(QStringLiteral("works.csv")), worksCsv());
        TImportDialog dialog(f.conn, ImportList::Works, flat);
        QVERIFY(dialog.LoadFile(file(QStringLiteral("works.csv"))));
        const QString refused = file(QStringLiteral("refused.csv"));
        // Two answers are queued in the order they are used: Yes to saving the refused rows, then
        // the name of the file to write.
        f.dialogs->answerMessageBox(kit::IDYES).answerFile(refused);
        dialog.ImportExecute();
        QFile in(refused);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // The file repeats the sheet's own titles, including that of the unmatched column, and
        // adds one for the reason. The refused cells keep their original text, so the user can
        // correct "abc" in place. The sheet's title line is not copied.
        QCOMPARE(lines[0],
                 QStringLiteral("Работа;Объём;Расценка;Прораб;") + TranslateKey("TNS_IMPORT_REASON"));
        QVERIFY(lines[1].startsWith(QStringLiteral("Грунтовка;abc;50;Петров;")));
    }

    void cancelHalfWayLeavesNothing()
    {
        const int flat = f.program->rows().object(QStringLiteral("Дом"));
        QString text = QStringLiteral("Наименование;Кол-во;Цена\n");
        // The row count is set from the threshold, so it stays well above it if that value
        // changes, and half of it is a point inside the run.
        const int rows = 2 * kit::Progress::threshold();
        for (int i = 0; i < rows; ++i)
            text += QStringLiteral("Работа %1;%2;100\n").arg(i).arg(i % 10 + 1);
        writeFile(file(QStringLiteral("long.csv")), text);
        TImportDialog dialog(f.conn, ImportList::Works, flat);
        QVERIFY(dialog.LoadFile(file(QStringLiteral("long.csv"))));
        // The scripted progress must exist before the import starts, as it records the task and
        // cancels it at the given row.
        kit::ScriptedProgress progress;
        progress.cancelAt = rows / 2;
        dialog.ImportExecute();
        QCOMPARE(progress.tasks.size(), 1);
        QVERIFY(progress.tasks[0].finished);
        QVERIFY(dialog.Result().cancelled);
        // About half of the rows had been worked through by then, so a count of zero shows that
        // cancelling keeps none of them.
        QCOMPARE(f.count(QStringLiteral("select count(*) from Works;")), 0);
        // The window stays for another try, after saying so.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(f.dialogs->messageBoxes().last().text, TranslateKey("TNS_IMPORT_CANCELLED"));
    }

    void aRoleWithoutAddIsRefusedByTheCommand()
    {
        // Neither of these two rights lets the role add rows, so the command must stop before it
        // does anything else.
        f.useRole({{0, "READ"}, {2, "RED"}});
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, "TabSheetWork"));
        ImportIntoList(w);
        const QList<kit::DialogCall> boxes = f.dialogs->messageBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, TranslateKey("TNS_NO_ACCESS"));
        // No file was asked for.
        QVERIFY(f.dialogs->calls(kit::DialogCall::Kind::OpenFile).isEmpty());
    }

    void theCommandShowsTheNewRowsSelected()
    {
        const int flat = f.program->rows().object(QStringLiteral("Дом"));
        // A row that was there before makes the check sharper: the list must end with 1 + 2 = 3
        // rows, but only two of them selected.
        f.program->rows().work(flat, QStringLiteral("Старая работа"));
        TJobForm* w = f.open();
        f.select(flat);
        f.show(the<kit::TabSheet>(w, "TabSheetWork"));
        writeFile(file(QStringLiteral("new.csv")),
                  QStringLiteral("Наименование;Кол-во;Цена\nОкна;3;5000\nДвери;2;7000\n"));
        f.dialogs->answerFile(file(QStringLiteral("new.csv")));
        // The user looks at the window and presses Import.
        QTimer::singleShot(0, this, [] {
            if (auto* d = qobject_cast<TImportDialog*>(QApplication::activeModalWidget()))
                d->ImportExecute();
        });
        ImportIntoList(w);
        QCOMPARE(f.dialogs->messageBoxes().last().text, TranslateFormat("TNS_IMPORT_ADDED", {2}));
        auto* grid = the<kit::DataGrid>(w, "gridWork");
        QCOMPARE(grid->dataSet()->recordCount(), 3);
        const QList<int> selected = grid->selectedRowNumbers();
        QCOMPARE(selected.size(), 2);
        QStringList names;
        for (int r : selected)
            names
                << grid->dataSet()->valueAt(r, grid->dataSet()->fieldByName("Name_Work")->index()).toString();
        // Sorted, because the order of the rows in the grid is not what is tested here.
        names.sort();
        QCOMPARE(names, (QStringList {"Двери", "Окна"}));
        // The current record must be one of the new rows too, not the old one.
        QVERIFY(names.contains(grid->dataSet()->fieldByName("Name_Work")->asString()));
    }

    void theGridMenuOffersImportOnTheListsThatTakeRows_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("offered");
        QTest::newRow("works") << "TabSheetWork" << true;
        QTest::newRow("supply") << "TabSheetSupply" << true;
        QTest::newRow("consumption") << "TabSheetRasMat" << false;
        QTest::newRow("defects") << "TabSheetProblems" << false;
    }
    void theGridMenuOffersImportOnTheListsThatTakeRows()
    {
        QFETCH(QString, tab);
        QFETCH(bool, offered);
        // The form reaches the import through these static hooks, so the test sets them before
        // opening the window; cleanup() clears them again.
        TBaseForm::ImportOffered = ImportOfferedFor;
        TBaseForm::ImportRows = ImportIntoList;
        TJobForm* w = f.open();
        f.show(the<kit::TabSheet>(w, tab.toLatin1().constData()));
        kit::DataGrid* grid = w->MainGrid();
        w->showGridMenu(grid, grid->mapToGlobal(QPoint(10, 10)));
        auto* menu = the<QMenu>(w, "PopupMenu1");
        QAction* import = the<QAction>(w, "Import1");
        QCOMPARE(import->isVisible(), offered);
        // The caption is checked even where the command is hidden.
        QCOMPARE(import->text(), TranslateKey("TNS_IMPORT"));
        menu->hide();
    }

    void anExportImportsBackIntoANewDatabase_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("filter");
        // Each list runs once per format, giving eight cases. Filter 2 is CSV here, which the file
        // extension below relies on.
        for (const char* list : {"works", "supply", "materials", "persons"}) {
            QTest::addRow("%s xlsx", list) << list << XlsxFilterIndex;
            QTest::addRow("%s csv", list) << list << 2;
        }
    }
    void anExportImportsBackIntoANewDatabase()
    {
        QFETCH(QString, list);
        QFETCH(int, filter);
        const ImportList into = *ImportListByName(list);
        struct Compared {
            const char* table;
            const char* columns;
            const char* key;
        };
        // The entries must stand in the order of the ImportList values, since the list's value is
        // the index. References are compared by name, because a new database may give the same
        // maker or state another ID. Rows are compared in ID order, so the import must also keep
        // the order of the file.
        const Compared compared[] = {
            {"Works",
             "Name_Work, BeginDate, EndDate, PersonAmountU, PersonAmountH, UnitWhat, Units, UnitPrice, "
             "Summa, ICurrency, Comments, Active, Commited",
             "ID_Work"},
            {"Supply",
             "(select Name_Material from Materials where ID_Material = IMaterial), Vendor, "
             "(select Name_State from SupplyState where ID_State = IState), AskDate, SetDate, BuyDate, "
             "Amount, Unit, UnitPrice, Summa, ICurrency, Comments, Active, Commited",
             "ID_Supply"},
            {"Materials",
             "Name_Material, Mark_Material, (select Name_Maker from Makers where ID_Maker = IMaker), "
             "(select Name_MatName from MatName where ID_MatName = IMatName), SrokGod, SrokSlu, Comments",
             "ID_Material"},
            {"Persons",
             "FIO, Address, Phone, Comments, "
             "(select Name_PersonStatus from PersonStatus where ID_PersonStatus = IPersonStatus)",
             "ID_Person"},
        };
        const Compared& c = compared[int(into)];
        // The demo firm's rows, exported from the list's own grid.
        f.cleanup();
        // init() has already prepared a database without the demo rows, so the fixture is cleaned
        // and set up again with them.
        f.init(true);
        const int object = f.program->scalar(QStringLiteral("select min(IObject) from Works;")).toInt();
        const QString path = file(QStringLiteral("export-%1.%2").arg(list, filter == 2 ? "csv" : "xlsx"));
        kit::DataGrid* grid = nullptr;
        if (into == ImportList::Works || into == ImportList::Supply) {
            TJobForm* w = f.open();
            f.select(object);
            const bool works = into == ImportList::Works;
            f.show(the<kit::TabSheet>(w, works ? "TabSheetWork" : "TabSheetSupply"));
            grid = the<kit::DataGrid>(w, works ? "gridWork" : "GridSupply");
        } else if (into == ImportList::Materials)
            grid = referenceGrid("TabSheet1", "gridMaterialView");
        else
            grid = referenceGrid("TabSheetPerson", "gridPerson");
        // With an empty list the test would compare nothing with nothing and pass.
        QVERIFY(grid->dataSet() && grid->dataSet()->recordCount() > 0);
        // As the user exports a whole list: select all, then save.
        grid->selectAll();
        const std::unique_ptr<kit::TableSource> table = grid->toTableSource();
        QCOMPARE(table->rowCount(), grid->dataSet()->recordCount());
        QVERIFY(ExportTableToFile(*table, path, filter, QStringLiteral("export")));
        QVERIFY(QFileInfo(path).size() > 0);
        const QString where =
            into == ImportList::Works ? QStringLiteral(" where IObject = %1").arg(object) : QString();
        // The expected rows are read while the demo database is still there. Only works are
        // narrowed to the one object; the other lists are taken whole. The bracketed select lets
        // rowsOf() take the condition along with the table.
        const QStringList before =
            rowsOf(f.conn, QStringLiteral("(select * from [%1]%2)").arg(c.table, where), c.columns, c.key);
        delete m_reference.data();
        const QString objectPath =
            f.program->scalar(QStringLiteral("select Path from ObjectTree where ID = %1;").arg(object))
                .toString();
        // coalesce turns a missing mark into empty text; otherwise rowsOf() would write the word
        // "null" and it would come back as a real mark.
        const QStringList materials =
            rowsOf(f.conn, "Materials", "Name_Material, coalesce(Mark_Material, '')", "ID_Material");

        // A new database with the object (and, for supplies, the catalogue).
        f.cleanup();
        f.init(false);
        const int target =
            f.program->rows().object(objectPath.isEmpty() ? QStringLiteral("Объект") : objectPath);
        // Supplies name their material, so the catalogue must exist before they are imported. Each
        // line is split at the bar: "Клей|" gives the name "Клей" and an empty mark, which is
        // stored as null again.
        if (into == ImportList::Supply)
            for (const QString& m : materials)
                f.program->rows().material(
                    m.section(QLatin1Char('|'), 0, 0),
                    m.section(QLatin1Char('|'), 1).isEmpty() ? QVariant() : m.section(QLatin1Char('|'), 1));
        // The exported file has to outlive the change of database.
        QVERIFY(QFileInfo::exists(path));
        Workbook book;
        try {
            book = ReadWorkbook(path);
        } catch (const std::exception& e) {
            // Caught here so that the failure names the file along with the reader's message.
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()))));
        }
        const Sheet& sheet = book.sheets.front();
        const int header = FindHeaderRow(sheet, into);
        QVERIFY(header >= 0);
        // The import steps are called directly, without the dialog: find the titles, match the
        // columns, prepare the rows, store them. Each step needs the result of the one before.
        const QList<ImportRow> rows = PrepareRows(sheet, header, MatchColumns(sheet, header, into), into);
        ImportOptions options;
        options.list = into;
        options.objectId = target;
        const ImportResult r = StoreRows(f.conn, rows, options);
        // The reasons are printed first, because a failing QVERIFY leaves the test at once.
        for (const ImportRefusal& x : r.refused)
            qWarning() << "refused line" << x.line << x.reason;
        QVERIFY(r.refused.isEmpty());
        QCOMPARE(r.added, before.size());
        // No condition on the object is needed this time: the new database holds no rows of this
        // list but the imported ones.
        QCOMPARE(rowsOf(f.conn, QString::fromLatin1(c.table), c.columns, c.key), before);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestImportWindow)
#include "tst_import_window.moc"
