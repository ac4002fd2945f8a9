// The main window's commands: what they do and when they are offered.

#include "access/PasswordHash.h"
#include "access/ui/Login.h"
#include "access/ui/PasswordFrm.h"
#include "app/LinkLabel.h"
#include "app/MainForm.h"
#include "framework/BaseFrm.h"
#include "framework/BaseGrid.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/DataSource.h"
#include "kit/grid/DataGrid.h"
#include "kit/grid/DbEdit.h"
#include "kit/grid/FindDialog.h"
#include "kit/grid/GridColumn.h"
#include "kit/grid/GridPrinter.h"
#include "kit/grid/PrintPreview.h"
#include "kit/grid/TableSource.h"
#include "kit/report/Report.h"
#include "kit/report/ReportPreview.h"
#include "kit/ui/HelpViewer.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/ScriptedDialogs.h"
#include "reports/JobRpt.h"
#include "reports/MaterialRpt.h"
#include "reports/PivotRpt.h"
#include "reports/TabelRpt.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/FindControl.h"
#include "support/TestDb.h"
#include "support/TestEngine.h"
#include "support/TestStartFolder.h"
#include "support/TestTableForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// The fixed order by makes row numbers repeatable, so a test can select rows 0 and 2 and know
// which works they are.
const char* const kWorksSql = "select ID_Work, Name_Work, Summa from Works order by ID_Work;";
}

// A child window that is no table window: a grid and a record editor on the
// works of the demo database.
class TPlainChild : public QWidget {
    Q_OBJECT
public:
    // Both the grid and the editor hang on the one data source, so they show the same current
    // record. The query takes MainConnection() here in the constructor, which is why the tests
    // build this window only after start().
    TPlainChild()
    {
        setWindowTitle(QStringLiteral("Plain"));
        ds = new kit::Query(this);
        ds->setConnection(MainConnection());
        ds->setSql({QString::fromLatin1(kWorksSql)});
        src = new kit::DataSource(ds, this);
        grid = new kit::DataGrid(this);
        grid->setObjectName(QStringLiteral("gridWorks"));
        // The export test selects two separate rows, which needs multiple selection.
        grid->setMultiSelect(true);
        grid->setDataSource(src);
        edit = new kit::DbEdit(src, QStringLiteral("Name_Work"), this);
        edit->setObjectName(QStringLiteral("editWorkName"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        layout->addWidget(edit);
        // Opened last, once the grid and the editor are already attached to the source.
        ds->open();
        resize(500, 400);
    }
    // Each of these gets the window as its parent in the constructor, so tests use the pointers
    // only while the window lives.
    kit::Query* ds = nullptr;
    kit::DataSource* src = nullptr;
    kit::DataGrid* grid = nullptr;
    kit::DbEdit* edit = nullptr;
};

// A table window on the works; its grid may carry another name.
class TCommandForm : public TTestTableForm {
    Q_OBJECT
public:
    explicit TCommandForm(const QString& gridName = QStringLiteral("gridPasport"))
        : TTestTableForm(QStringLiteral("select ID_Work, Name_Work, Summa from Works where\n1=1\n;"))
    {
        // The main form tells grids apart by object name: a grid called gridTabel gets no table
        // properties, while gridPasport does.
        gridPasport->setObjectName(gridName);
        // A second name for the base form's editor, so that tests reach it as child->edit in both
        // kinds of window.
        edit = editFirst;
    }
    kit::DbEdit* edit = nullptr;
    // Counts the calls that reach SwapExecute(). The override does nothing else, so the count
    // shows only whether the Swap command was passed on to this window.
    int swaps = 0;
    void SwapExecute() override { ++swaps; }
};

// The job window as the object tree command sees it (its own class of the
// same name, kept to this file: the program has the real one).
namespace {
// Adds nothing to TCommandForm. A test turns an instance into the job window by assigning it to
// the global JobForm.
class TJobForm : public TCommandForm {
    Q_OBJECT
};
} // namespace

// Each test works in its own folder and follows one order: init() makes the folder, prepare()
// fills it with the language file, the database and the settings, and start() builds and shows the
// main window. Child windows come after that. Dialogs are answered in advance through m_dialogs
// and answerLogin(), because a command runs its dialog before trigger() returns. cleanup() takes
// everything down again.
class TestMainFormCommands : public TestStartFolder {
    Q_OBJECT

private:
    // Number of times the login dialog was run, counted by the function set in answerLogin() and
    // set back to zero by init().
    int m_logins = 0;
    // Addresses handed to the link opener that init() installs; the help test expects this list to
    // stay empty.
    QList<QUrl> m_opened;
    QString m_database; // the program's database: its file, or the server's database

    // Must run before start(), which reads what is laid down here. With firstRun set, no settings
    // are written, and the main window then opens the reference tables by itself; otherwise it
    // starts with no child windows.
    void prepare(bool firstRun = false)
    {
        // QFile::copy() refuses to overwrite, so a file already there has to go first.
        QFile::remove(file("Lang.ini"));
        QVERIFY(QFile::copy(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"), file("Lang.ini")));
        m_database = makeTestDatabase(m_dir->path(), true);
        QVERIFY(!m_database.isEmpty());
        if (!firstRun) {
            // The settings object lives only in this block, so its destructor has written the file
            // before start() looks for it.
            QSettings ini(file("tervane.ini"), QSettings::IniFormat);
            ini.setValue("TMainForm/Width", 900);
        }
    }

    // The program's start: the main window, the windows made at start, show.
    void start(bool waitActive = true)
    {
        // Pass waitActive as false when the window is expected to hide again during the start, as
        // after a cancelled login; waiting for it to become active would then fail.
        m_form = std::make_unique<TMainForm>();
        QVERIFY(!m_form->startFailed());
        CreateStartWindows(m_form.get());
        m_form->show();
        if (waitActive)
            QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // The login is not run inside show() but from the event loop, so this pass gives it the
        // chance to happen before the test goes on.
        QCoreApplication::processEvents();
    }

    // Puts the window into the main form and makes it the active child, then returns it with its
    // own type so that calls can be chained. AddChildWindow() wraps it in an MDI frame, so
    // parentWidget() is that frame only after the call.
    template<class W>
    W* addChild(W* w)
    {
        m_form->AddChildWindow(w);
        the<QMdiArea>(m_form.get(), "ClientArea")
            ->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        return w;
    }

    // Moves the focus and brings the commands up to date with it. Whether a command is enabled is
    // worked out in the idle updates, so without runNow() a test could still read the state from
    // before the move.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        kit::IdleUpdates::instance()->runNow();
    }

    // Defines an administrator, which makes the next start ask for a login. It needs m_database
    // from prepare() and must run before the main window is shown. It writes through a connection
    // of its own, as the program's may not exist yet.
    void storeAdmin(const QString& name, const QString& password)
    {
        kit::Connection c;
        c.setDatabaseName(m_database);
        c.open();
        c.exec(QStringLiteral("insert into Info (ID_Info, Info_Name) values (3, :r);"),
               {{QStringLiteral("r"), EncodeAdminRecord(name, HashPassword(password))}});
    }

    // Replaces the running of the login dialog: the fields are filled by object name and the
    // result is returned at once, so nothing waits for a user. The name, the password and accept
    // are copied into the function, which stays in force until the next call or cleanup().
    void answerLogin(const QString& name, const QString& password, bool accept = true)
    {
        SetLoginDialogExec([=, this](TPasswordDlg& d) {
            ++m_logins;
            the<QLineEdit>(&d, "editName")->setText(name);
            the<QLineEdit>(&d, "editPassword")->setText(password);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    // For windows that delete themselves when closed. Such a deletion is only posted, so it is
    // sent here explicitly; the QPointer turns null when the object is really gone. The window
    // must not be null.
    static void closeAndDelete(QWidget* w)
    {
        QPointer<QWidget> p(w);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!p);
    }

private Q_SLOTS:
    void init()
    {
        makeFolder();
        m_opened.clear();
        // Links are recorded instead of opened, and true reports success to the caller, so no test
        // starts a browser.
        TLinkLabel::urlOpener() = [this](const QUrl& url) {
            m_opened << url;
            return true;
        };
        m_logins = 0;
        // The default answer is a cancelled login. A test that does not expect one would notice
        // it, since the count rises and the main window does not stay up.
        answerLogin(QString(), QString(), false);
    }

    void cleanup()
    {
        // The window goes first, while the folder with its database and settings still exists; the
        // folder is removed last.
        m_form.reset();
        SetLoginDialogExec(nullptr);
        removeFolder();
    }

    // Filter numbers count from 1: 2 is the CSV entry, found at index 1 of the list, and 5 is the
    // XLS entry at index 4. An extension that already fits, in either case, is kept. "page.html"
    // does not end in the filter's .htm, so .htm is added and the result is "page.html.htm".
    void exportAppendsTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("csv, no extension") << "report" << 2 << "report.csv";
        QTest::newRow("csv, upper case") << "report.CSV" << 2 << "report.CSV";
        QTest::newRow("html with the HTML filter") << "page.html" << 3 << "page.html.htm";
        QTest::newRow("text") << "notes" << 1 << "notes.txt";
        QTest::newRow("workbook") << "book.xls" << 5 << "book.xls";
    }

    // The selected rows of the focused grid go to the file, under the name
    // the extension rule gives.
    void exportAppendsTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QString, written);
        prepare();
        start();
        auto* child = addChild(new TPlainChild);
        // Three rows are the least that work here: 0 and 2 are exported and 1 between them has to
        // stay out.
        QVERIFY(child->ds->recordCount() >= 3);
        focus(child->grid);
        QVERIFY(the<QAction>(m_form.get(), "SaveAs")->isEnabled());
        // Starts from an empty selection so that only the two rows chosen below are in it.
        child->grid->clearGridSelection();
        child->grid->selectRow(0);
        child->grid->selectRow(2);

        // The answer has to be in place before the command runs, because the file dialog opens and
        // returns within trigger().
        m_dialogs->answerFile(file(name), filter);
        the<QAction>(m_form.get(), "SaveAs")->trigger();

        // value(0) gives an empty record if no dialog was asked for, so the comparison below fails
        // instead of reading past the end.
        const kit::DialogCall asked = m_dialogs->calls(kit::DialogCall::Kind::SaveFile).value(0);
        QCOMPARE(asked.path, "file1");
        QCOMPARE(asked.filters.size(), 6);
        QVERIFY2(asked.filters.at(1).endsWith("|*.CSV"), qPrintable(asked.filters.at(1)));
        QVERIFY2(asked.filters.at(4).endsWith("|*.XLS"), qPrintable(asked.filters.at(4)));
        QVERIFY2(QFile::exists(file(written)), qPrintable(QDir(m_dir->path()).entryList().join(", ")));
        // When an extension was added, nothing may be left under the bare name. For "report.CSV"
        // both names are the same and the check does not apply.
        if (written != name)
            QVERIFY(!QFile::exists(file(name)));
        // Only the CSV rows are read back as text. The check looks for whole work names, so it
        // relies on the name in row 1 not being part of the names in rows 0 and 2.
        if (filter == 2) {
            QFile f(file(written));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            const int nameField = child->ds->fieldByName("Name_Work")->index();
            QVERIFY(text.contains(child->ds->valueAt(0, nameField).toString()));
            QVERIFY(text.contains(child->ds->valueAt(2, nameField).toString()));
            // Not the whole data set: the unselected row stays out.
            QVERIFY(!text.contains(child->ds->valueAt(1, nameField).toString()));
        }
    }

    void exportCancelledWritesNothing()
    {
        prepare();
        start();
        auto* child = addChild(new TPlainChild);
        focus(child->grid);
        // The list of files is taken just before the command, so the comparison shows only what
        // the cancelled export did.
        const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
        m_dialogs->cancelFile();
        fire(the<QAction>(m_form.get(), "SaveAs"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
    }

    // A file that cannot be written is reported with its name.
    void exportToAnUnwritablePlaceSaysSo()
    {
        prepare();
        start();
        auto* child = addChild(new TPlainChild);
        focus(child->grid);
        child->grid->selectRow(0);
        // The folder is never made, so opening the file fails whatever rights the user running the
        // tests has.
        const QString target = file("no such folder/report.csv");
        m_dialogs->answerFile(target, 2);
        fire(the<QAction>(m_form.get(), "SaveAs"));
        QVERIFY(!QFile::exists(target));
        const QList<kit::DialogCall> boxes = m_dialogs->messageBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(target), qPrintable(boxes.first().text));
        // The flags may hold other bits besides the icon, so only the icon part is compared.
        QCOMPARE(boxes.first().flags & kit::MB_ICONMASK, kit::MB_ICONERROR);
    }

    void gridCommandsFollowTheFocus_data()
    {
        QTest::addColumn<bool>("tableWindow");
        QTest::newRow("plain child window") << false;
        QTest::newRow("table window") << true;
    }

    // Preview, export, select all and find are for grids: an editor of the
    // record panel takes them away, the grid gives them back.
    void gridCommandsFollowTheFocus()
    {
        QFETCH(bool, tableWindow);
        prepare();
        start();
        // Brings the commands up to date once with no child window open, which is the first state
        // checked.
        kit::IdleUpdates::instance()->runNow();
        const QList<QAction*> gridCommands {
            the<QAction>(m_form.get(), "Preview"), the<QAction>(m_form.get(), "SaveAs"),
            the<QAction>(m_form.get(), "SelectAll"), the<QAction>(m_form.get(), "Find")};
        for (QAction* a : gridCommands)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName())); // no child window

        QWidget* grid;
        QWidget* edit;
        if (tableWindow) {
            auto* child = addChild(new TCommandForm);
            grid = the<TBaseGrid>(child, "gridPasport");
            edit = child->edit;
        } else {
            auto* child = addChild(new TPlainChild);
            grid = child->grid;
            edit = child->edit;
        }
        focus(edit);
        // Makes sure the editor really has the focus; otherwise the commands could be disabled for
        // another reason and the check would prove nothing.
        QCOMPARE(QApplication::focusWidget(), edit);
        for (QAction* a : gridCommands)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        focus(grid);
        for (QAction* a : gridCommands)
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // Table properties need more than a focused grid: the grid must also be in a table window,
        // so the expected value is tableWindow itself.
        QCOMPARE(the<QAction>(m_form.get(), "OpenTableProp")->isEnabled(), tableWindow);
        // Going back to the editor shows that the commands are switched off again and not only
        // enabled once.
        focus(edit);
        for (QAction* a : gridCommands)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!the<QAction>(m_form.get(), "OpenTableProp")->isEnabled());
    }

    void tablePropertiesNotForTheTimesheetGrid_data()
    {
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("gridPasport") << "gridPasport" << true;
        QTest::newRow("gridTabel") << "gridTabel" << false;
    }

    void tablePropertiesNotForTheTimesheetGrid()
    {
        QFETCH(QString, gridName);
        QFETCH(bool, enabled);
        prepare();
        start();
        // Both rows use the same form class and differ only in the grid's name, so the name alone
        // decides the result.
        auto* child = addChild(new TCommandForm(gridName));
        focus(child->MainGrid()); // named after the test row
        QCOMPARE(the<QAction>(m_form.get(), "OpenTableProp")->isEnabled(), enabled);
        QVERIFY(the<QAction>(m_form.get(), "Preview")->isEnabled()); // the other grid commands stay
    }

    void selectAll_data()
    {
        QTest::addColumn<bool>("tableWindow");
        QTest::newRow("plain child window") << false;
        QTest::newRow("table window") << true;
    }

    void selectAll()
    {
        QFETCH(bool, tableWindow);
        prepare();
        start();
        kit::DataGrid* grid;
        if (tableWindow)
            grid = the<TBaseGrid>(addChild(new TCommandForm), "gridPasport");
        else
            grid = addChild(new TPlainChild)->grid;
        focus(grid);
        the<QAction>(m_form.get(), "SelectAll")->trigger();
        // Select all is a selection kind of its own, and the table made from the grid must then
        // hold as many rows as the data set.
        QCOMPARE(grid->selectionKind(), kit::DataGrid::SelectionKind::All);
        QCOMPARE(grid->toTableSource()->rowCount(), grid->dataSet()->recordCount());
    }

    // Find opens the one dialog, translated, on the focused grid's current
    // column and cell.
    void findStartsFromTheCurrentCell()
    {
        prepare();
        start();
        kit::FindDialog* dlg = the<kit::FindDialog>(m_form.get(), "FindDialog");
        QVERIFY(dlg);
        QCOMPARE(dlg->texts().caption, TranslateKey("TNS_SEARCH_CAPTION"));
        // The lists count from 0 and the translation keys from 1, so index 2 goes with KIND_3 and
        // index 0 with MATCH_1.
        QCOMPARE(dlg->texts().directions.value(2), TranslateKey("TNS_SEARCH_KIND_3"));
        QCOMPARE(dlg->texts().matchTypes.value(0), TranslateKey("TNS_SEARCH_MATCH_1"));
        QCOMPARE(dlg->texts().cancel, TranslateKey("TNS_BUTTON_CANCEL"));
        QVERIFY(!dlg->texts().allColumns.isEmpty());
        QVERIFY(!dlg->texts().notFound.isEmpty());
        QCOMPARE(dlg->matchType(), kit::FindMatch::AnyPart);
        QCOMPARE(dlg->direction(), kit::FindDirection::All);

        auto* child = addChild(new TPlainChild);
        kit::DataGrid* grid = child->grid;
        kit::GridColumn* nameColumn = grid->columnByField("Name_Work");
        QVERIFY(nameColumn);
        // Leaves the first record, so a dialog that simply took the top row would show the wrong
        // text.
        child->ds->next();
        grid->setCurrentColumn(nameColumn);
        focus(grid);
        const QString cell = grid->currentIndex().data(Qt::DisplayRole).toString();
        // With an empty cell the comparison with findText() below would also pass for a dialog
        // that was never filled in.
        QVERIFY(!cell.isEmpty());

        the<QAction>(m_form.get(), "Find")->trigger();
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->isModal());
        QCOMPARE(dlg->target(), child->ds);
        QCOMPARE(dlg->findText(), cell);
        QCOMPARE(dlg->columns().value(dlg->searchColumn()).fieldName, "Name_Work");
        dlg->close();
    }

    // The focused grid's preview prints all its rows; the translated "today"
    // word is replaced in the page texts.
    void previewOfTheFocusedGrid()
    {
        prepare();
        start();
        auto* child = addChild(new TPlainChild);
        focus(child->grid);
        child->grid->clearGridSelection();
        // One row is selected on purpose: unlike the export, the preview must ignore the selection
        // and take every record.
        child->grid->selectRow(1);
        the<QAction>(m_form.get(), "Preview")->trigger();
        kit::PrintPreview* preview = m_form->GridPreview();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->texts().caption, TranslateKey("TNS_PREVIEW"));
        QVERIFY(preview->pageCount() >= 1);
        kit::GridPrinter* printer = preview->gridPrinter();
        QCOMPARE(printer->table()->rowCount(), child->ds->recordCount());
        // A fixed date, so that both substitutions below work with the same day.
        printer->setToday(QDate(2005, 3, 1));
        const QString word = "%[" + TranslateKey("TNS_TODAY") + "]";
        // Checked first, because two words that are both left as they were could also be equal
        // when the translation is the same as the English word.
        QVERIFY(printer->substitute(word) != word);
        QCOMPARE(printer->substitute(word), printer->substitute("%[Today]"));
        // A second preview replaces the first.
        fire(the<QAction>(m_form.get(), "Preview"));
        // The replaced preview may still be waiting for its deletion, and would be counted among
        // the children below until that is sent.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_form->GridPreview() != nullptr);
        QCOMPARE(m_form->findChildren<kit::PrintPreview*>().size(), 1);
        closeAndDelete(m_form->GridPreview());
    }

    void printCommandsOpenTheirReport_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("titleKey");
        QTest::newRow("summary") << "PrintSmeta"
                                 << "TNS_PIVOT_REPORT";
        QTest::newRow("materials") << "PrintMat"
                                   << "TNS_MATERIAL_REPORT";
        QTest::newRow("works") << "PrintJob"
                               << "TNS_WORK_REPORT";
        QTest::newRow("timesheet") << "PrintTabel"
                                   << "TNS_TABEL";
    }

    void printCommandsOpenTheirReport()
    {
        QFETCH(QString, action);
        QFETCH(QString, titleKey);
        prepare();
        start();
        // The global report pointers are read only here, after start(), so the map holds their
        // values for this run.
        const QHash<QString, kit::Report*> reports {{"PrintSmeta", PivotReport},
                                                    {"PrintMat", MaterialReport},
                                                    {"PrintJob", JobReport},
                                                    {"PrintTabel", TabelReport}};
        kit::Report* report = reports.value(action);
        QVERIFY(report);
        QAction* command = m_form->findChild<QAction*>(action);
        QVERIFY(command);
        // No child window has been added, so this also shows that the print commands do not depend
        // on one.
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(command->isEnabled());
        command->trigger();
        kit::ReportPreview* preview = report->currentPreview();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QVERIFY(preview->pageCount() >= 1);
        QCOMPARE(report->title(), TranslateKey(titleKey));
        QCOMPARE(m_dialogs->messageBoxes().size(), 0);
        closeAndDelete(preview);
    }

    void fontIsAtMostTwelvePoints()
    {
        prepare();
        start();
        auto* child = addChild(new TCommandForm);
        kit::IdleUpdates::instance()->runNow();
        // The buttons are laid out first, so that the flag turning false at the end can only come
        // from the change of font.
        child->ArrangeButtons();
        QVERIFY(child->ButtonsLaidOut());
        // 14 points are chosen with a limit of 12: the dialog is asked with that maximum, and the
        // main window and its child both end up at 12.
        m_dialogs->answerFont(QFont(QStringLiteral("Serif"), 14));
        the<QAction>(m_form.get(), "FontEdit1")->trigger();
        const kit::DialogCall asked = m_dialogs->lastCall();
        QCOMPARE(asked.kind, kit::DialogCall::Kind::Font);
        QCOMPARE(asked.maxPointSize, 12);
        QCOMPARE(m_form->font().pointSize(), 12);
        QCOMPARE(child->font().pointSize(), 12);
        QVERIFY(!child->ButtonsLaidOut()); // laid out again for the new font
    }

    void updateDatabaseIsTheAdministrators_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("enabled");
        // Role 0 may use the upgrade and OpenAdmin like the administrator, role 1000, but
        // OpenAccess is offered to 1000 alone. Any other role, here 5, gets none of the three.
        QTest::newRow("no administrator defined") << 0 << true;
        QTest::newRow("administrator") << 1000 << true;
        QTest::newRow("user") << 5 << false;
    }

    void updateDatabaseIsTheAdministrators()
    {
        QFETCH(int, role);
        QFETCH(bool, enabled);
        prepare();
        start();
        // Set after start(), since the start settles the role itself; the idle update then applies
        // the new one to the commands.
        CurrentRoleId = role;
        kit::IdleUpdates::instance()->runNow();
        QCOMPARE(the<QAction>(m_form.get(), "UpdateDataBase")->isEnabled(), enabled);
        QCOMPARE(the<QAction>(m_form.get(), "OpenAdmin")->isEnabled(), enabled);
        QCOMPARE(the<QAction>(m_form.get(), "OpenAccess")->isEnabled(), role == 1000);
    }

    // The upgrade, then the file's one statement, read up to a zero byte.
    void updateDatabaseRunsTheFilesStatement()
    {
        prepare();
        start();
        QFile script(file("rename.sql"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("update Currency set Name_Currency = 'Крона' where ID_Currency = 4;");
        // The length is given because the text begins with a zero byte and would otherwise count
        // as empty: 1 byte for the zero and 17 for the statement make 18.
        script.write(QByteArray("\0drop table Works;", 18));
        script.close();
        m_dialogs->answerFile(file("rename.sql"));
        the<QAction>(m_form.get(), "UpdateDataBase")->trigger();
        QCOMPARE(m_dialogs->lastCall().defaultSuffix, "sql");
        QCOMPARE(m_dialogs->messageBoxes().size(), 0);
        // A separate connection sees only what was committed, so the change is known to be in the
        // database and not just in the program's own transaction.
        kit::Connection c;
        c.setDatabaseName(MainConnection()->databaseName());
        c.open();
        QCOMPARE(c.scalar("select Name_Currency from Currency where ID_Currency = 4").toString(),
                 QString::fromUtf8("Крона"));
        // Works still has columns, so the drop statement after the zero byte was not run.
        QCOMPARE(int(!c.columnNames("Works").isEmpty()), 1);
        // A user cannot run it, even past the disabled command.
        CurrentRoleId = 5;
        // Forgets the dialogs of the first run, so that the zero below counts only the refused
        // attempt: not even the file dialog may appear.
        m_dialogs->clearCalls();
        fire(the<QAction>(m_form.get(), "UpdateDataBase"));
        QCOMPARE(m_dialogs->calls().size(), 0);
    }

    // The login waits for the window to be up, runs once, and a repaint asks
    // nothing.
    void loginRunsOnceAfterShow()
    {
        prepare();
        storeAdmin("boss", "secret");
        answerLogin("boss", "secret");
        // The steps of start() are written out here, because the number of logins is checked
        // between them.
        m_form = std::make_unique<TMainForm>();
        CreateStartWindows(m_form.get());
        QCOMPARE(m_logins, 0);
        m_form->show();
        QCOMPARE(m_logins, 0); // not from inside the showing
        QCoreApplication::processEvents();
        QCOMPARE(m_logins, 1);
        QCOMPARE(CurrentRoleId, 1000);
        QVERIFY2(m_form->windowTitle().endsWith(TranslateKey("TNS_ADMIN") + ")"),
                 qPrintable(m_form->windowTitle()));
        const QString caption = m_form->windowTitle();
        // Repainting, updating, hiding and showing again must neither ask a second time nor change
        // the caption.
        m_form->repaint();
        m_form->update();
        QCoreApplication::processEvents();
        m_form->hide();
        m_form->show();
        QCoreApplication::processEvents();
        QCOMPARE(m_logins, 1);
        QCOMPARE(m_form->windowTitle(), caption);
        QVERIFY(m_form->isVisible());
    }

    void cancelledLoginEndsTheProgram()
    {
        prepare();
        storeAdmin("boss", "secret");
        answerLogin("boss", "secret", false);
        // The cancelled login hides the window during the start, so there is no active window to
        // wait for.
        start(false);
        QCOMPARE(m_logins, 1);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(CurrentRoleId, 0);
    }

    void noAdministratorNoLogin()
    {
        prepare();
        start();
        // One more round of events, so that a login posted late would be counted too.
        QCoreApplication::processEvents();
        QCOMPARE(m_logins, 0);
        QVERIFY(m_form->isVisible());
        // On a server the database's owner is the administrator.
        if (testOnServer())
            QCOMPARE(CurrentRoleId, AdministratorRoleId);
        else
            QCOMPARE(m_form->windowTitle(), TranslateKey("TNS_PROGNAME") + " v" + ProgramVersion);
    }

    // The object tree command works on the active job window only.
    void checkComplectTogglesTheJobWindowsTree()
    {
        prepare();
        start();
        auto* job = addChild(new TJobForm);
        // Added second, so it becomes the active child. The command has to stay disabled although
        // JobForm is already set.
        auto* other = addChild(new TPlainChild);
        JobForm = job;
        auto* command = the<QAction>(m_form.get(), "CheckComplect");
        kit::IdleUpdates::instance()->runNow();
        QCOMPARE(m_form->ActiveChild(), other);
        QVERIFY(!command->isEnabled());
        the<QMdiArea>(m_form.get(), "ClientArea")
            ->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(job->parentWidget()));
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(command->isEnabled());
        QVERIFY(!command->isChecked());
        // The check mark is read straight after trigger(), without an idle update in between, so
        // the command itself must keep it in step with the tree.
        command->trigger();
        QVERIFY(job->ComplectVisible());
        QVERIFY(command->isChecked());
        command->trigger();
        QVERIFY(!job->ComplectVisible());
        QVERIFY(!command->isChecked());
    }

    // The toggle follows btnSwap, which no window shows.
    void swapFollowsTheToggleButton()
    {
        prepare();
        start();
        auto* child = addChild(new TCommandForm);
        kit::IdleUpdates::instance()->runNow();
        // The window is active but its btnSwap is hidden, and the command must then neither be
        // enabled nor reach SwapExecute().
        QVERIFY(!the<QAction>(m_form.get(), "Swap")->isEnabled());
        fire(the<QAction>(m_form.get(), "Swap"));
        QCOMPARE(child->swaps, 0);
        the<QToolButton>(child, "btnSwap")->show();
        kit::IdleUpdates::instance()->runNow();
        QVERIFY(the<QAction>(m_form.get(), "Swap")->isEnabled());
        the<QAction>(m_form.get(), "Swap")->trigger();
        QCOMPARE(child->swaps, 1);
    }

    void firstRunOpensTheReferenceTables()
    {
        // With no settings file written, the main window takes this for a first run.
        prepare(true);
        start();
        QStringList classes;
        for (QWidget* w : m_form->ChildWindows())
            classes << QString::fromLatin1(w->metaObject()->className());
        // Sorted because only the set of windows matters here; which one is on top is checked
        // separately.
        classes.sort();
        QCOMPARE(classes, (QStringList {"TJobForm", "TMaterialForm"}));
        // The job window opens last and stays on top.
        QCOMPARE(m_form->ActiveChild(), JobForm.data());
        QVERIFY(MaterialForm);
        // The commands bring the windows to the front instead of making others.
        fire(the<QAction>(m_form.get(), "OpenMaterial"));
        QCOMPARE(m_form->ActiveChild(), MaterialForm.data());
        fire(the<QAction>(m_form.get(), "OpenJob"));
        QCOMPARE(m_form->ActiveChild(), JobForm.data());
        QCOMPARE(m_form->ChildWindows().size(), 2);
        QCOMPARE(m_dialogs->messageBoxes().size(), 0);
    }

    // A window that sizes itself keeps a working size in its frame, not the
    // frame's size hint (which was a sliver of a grid row).
    void theReferenceTablesOpenAtAWorkingSize()
    {
        prepare();
        m_form.reset();
        // Written before start(), which reads it. The temporary object saves the value when it is
        // destroyed at the end of the statement. Together with the width from prepare(), the main
        // window is set to 900 by 800, which leaves room for the sizes checked below.
        QSettings(file("tervane.ini"), QSettings::IniFormat).setValue("TMainForm/Height", 800);
        start();
        QVERIFY(m_form->ChildWindows().isEmpty());
        fire(the<QAction>(m_form.get(), "OpenMaterial"));
        QVERIFY(MaterialForm);
        // The size that counts is that of the MDI frame around the form, not of the form inside
        // it.
        QWidget* frame = MaterialForm->parentWidget();
        QVERIFY(frame);
        QVERIFY2(frame->height() >= 400, qPrintable(QString::number(frame->height())));
        QVERIFY2(frame->width() >= 700, qPrintable(QString::number(frame->width())));
    }

    void usersAndRolesForTheAdministratorOnly()
    {
        prepare();
        start();
        // The handler checks the role as well as the command's state: role 5 gets a message and no
        // window.
        CurrentRoleId = 5;
        fire(the<QAction>(m_form.get(), "OpenAccess"));
        QCOMPARE(m_form->ChildWindows().size(), 0);
        QCOMPARE(m_dialogs->messageBoxes().value(0).text, TranslateKey("TNS_ADMIN_RIGHTS"));
        CurrentRoleId = AdministratorRoleId;
        fire(the<QAction>(m_form.get(), "OpenAccess"));
        // Fired twice on purpose: the second call must reuse the open window, so the count stays
        // at 1.
        fire(the<QAction>(m_form.get(), "OpenAccess"));
        QCOMPARE(m_form->ChildWindows().size(), 1);
        QCOMPARE(m_form->ChildWindows().value(0)->metaObject()->className(), "TAccessForm");
        QCOMPARE(AccessForm.data(), m_form->ChildWindows().value(0));
    }

    // The help is the program's own window over the pages next to it; no
    // browser is asked to open anything.
    void helpOpensTheProgramsHelpWindow()
    {
        prepare();
        // The page has to be in place before the command looks for it, so the folder is filled
        // before the start.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("help")));
        QVERIFY(QFile::copy(QStringLiteral(TERVANE_SOURCE_DIR "/resources/help/index.html"),
                            file("help/index.html")));
        start();
        the<QAction>(m_form.get(), "OpenHelp")->trigger();
        QVERIFY(m_opened.isEmpty());
        auto* help = m_form->findChild<kit::HelpViewer*>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        // The current page includes the anchor, so this checks the place within the page as well
        // as the file.
        QCOMPARE(help->currentPage(), QStringLiteral("index.html#ru-top"));
    }
};

// Supplies main() with a QApplication and runs the private slots, with init() and cleanup() around
// each data row. The .moc file is included because classes with Q_OBJECT are declared in this
// source file and not in a header.
QTEST_MAIN(TestMainFormCommands)
#include "tst_mainform_commands.moc"
