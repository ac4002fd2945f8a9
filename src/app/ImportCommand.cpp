/*
 * Brings the rows of a workbook into one of the program's lists, from the command line or from a
 * menu action on the active window. The command line run reads the file, matches its columns and
 * prepares the rows before it opens the database, so an unreadable file never gets that far; then
 * it stores them, reports and returns an exit code. The interactive run checks access, leaves the
 * import to a dialog and selects the new rows in the window's grid. CreateImportAction also hands
 * the interactive functions to TBaseForm, through which forms can reach them.
 */
#include "app/ImportCommand.h"

#include "app/DatabaseChoice.h"
#include "app/MainForm.h"
#include "framework/BaseFrm.h"
#include "framework/BaseGrid.h"
#include "import/ColumnMatch.h"
#include "import/ImportDialog.h"
#include "import/ImportRows.h"
#include "jobs/JobFrm.h"
#include "kit/data/Connection.h"
#include "kit/data/DataSet.h"
#include "kit/data/Field.h"
#include "kit/grid/DataGrid.h"
#include "kit/ui/Abort.h"
#include "kit/ui/Application.h"
#include "kit/ui/DialogService.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

// Returns 2 for wrong usage, 1 when something could not be read, opened or found or when a row was
// refused, and 0 otherwise. Rows that were there already do not count as refused. Counts go to
// stdout, problems to stderr.
int RunImportCommandLine(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const char* usage = "Usage: tervane --import FILE --into works|supply|materials|persons [--object PATH]\n"
                        "                [--sheet NAME] [--new-materials] [--new-objects] [--data-dir DIR]\n"
                        "                [--database ADDRESS]\n";
    QString file, into, object, sheetName, dataDir;
    QStringList database;
    bool newMaterials = false, newObjects = false, bad = false;
    for (qsizetype i = 0; i < args.size() && !bad; ++i) {
        const QString& a = args[i];
        // An option that needs a value fails its test when it comes last and falls through to bad,
        // so a trailing "--import" prints the usage. The value is taken as it stands, even when it
        // looks like another option.
        const bool value = i + 1 < args.size();
        if (a == QLatin1String("--import") && value)
            file = args[++i];
        else if (a == QLatin1String("--into") && value)
            into = args[++i];
        else if (a == QLatin1String("--object") && value)
            object = args[++i];
        else if (a == QLatin1String("--sheet") && value)
            sheetName = args[++i];
        else if (a == QLatin1String("--data-dir") && value)
            dataDir = args[++i];
        else if (a == QLatin1String("--database") && value) {
            // The option is kept together with its value because ProgramDatabaseChoice expects
            // command line arguments. With no "--database" the list stays empty and the ini file's
            // section decides.
            database << a << args[i + 1];
            ++i;
        } else if (a == QLatin1String("--new-materials"))
            newMaterials = true;
        else if (a == QLatin1String("--new-objects"))
            newObjects = true;
        else
            bad = true;
    }
    const std::optional<ImportList> list = ImportListByName(into);
    if (bad || file.isEmpty() || !list) {
        err << usage;
        return 2;
    }
    // Done before the language file and the database are looked up, so that both can follow the
    // given folder.
    if (!dataDir.isEmpty())
        SetProgramLocation(dataDir);
    OpenLanguageFile(LanguageFilePath());
    const DatabaseChoice choice = ProgramDatabaseChoice(database);
    if (!choice.ok()) {
        err << DatabaseChoiceMessage(choice) << "\n";
        return 1;
    }
    Workbook book;
    try {
        book = ReadWorkbook(file);
    } catch (const std::exception& e) {
        err << TranslateFormat(QStringLiteral("TNS_IMPORT_CANNOT_READ"), {QDir::toNativeSeparators(file)})
            << " " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    const Sheet* sheet = nullptr;
    // Without "--sheet" the first sheet with a header row for this list is taken. With it the name
    // alone decides, and a sheet of that name without such a row is refused below.
    for (const Sheet& s : book.sheets)
        if (!sheet && (sheetName.isEmpty() ? FindHeaderRow(s, *list) >= 0 : s.name == sheetName))
            sheet = &s;
    const int header = sheet ? FindHeaderRow(*sheet, *list) : -1;
    if (!sheet || header < 0) {
        err << TranslateFormat(QStringLiteral("TNS_IMPORT_CANNOT_READ"), {QDir::toNativeSeparators(file)})
            << "\n";
        return 1;
    }
    const QStringList fields = MatchColumns(*sheet, header, *list, RememberedMapping(*list));
    const QList<ImportRow> rows = PrepareRows(*sheet, header, fields, *list);

    kit::Connection connection;
    connection.setDatabaseName(choice.name);
    // Both globals point at a local object, so every way out from here on must reset them before
    // the connection is destroyed, as the early return for an unknown object does.
    kit::Connection::setDefaultConnection(&connection);
    SetMainConnection(&connection);
    ImportResult result;
    try {
        connection.open();
        ImportOptions options;
        options.list = *list;
        options.createMaterials = newMaterials;
        options.createObjects = newObjects;
        if (!object.isEmpty()) {
            const std::optional<qint64> id = FindObjectByPath(&connection, object);
            if (!id) {
                err << TranslateFormat(QStringLiteral("TNS_IMPORT_NO_OBJECT"), {object}) << "\n";
                SetMainConnection(nullptr);
                kit::Connection::setDefaultConnection(nullptr);
                return 1;
            }
            options.objectId = int(*id);
        }
        result = StoreRows(&connection, rows, options);
    } catch (const kit::Abort&) {
        err << TranslateKey(QStringLiteral("TNS_NO_ACCESS")) << "\n";
        result.refused.append(ImportRefusal {0, QString()});
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << "\n";
        result.refused.append(ImportRefusal {0, QString()});
    }
    SetMainConnection(nullptr);
    kit::Connection::setDefaultConnection(nullptr);
    out << TranslateFormat(QStringLiteral("TNS_IMPORT_ADDED"), {result.added});
    if (result.alreadyThere > 0)
        out << " " << TranslateFormat(QStringLiteral("TNS_IMPORT_ALREADY"), {result.alreadyThere});
    out << Qt::endl;
    for (const ImportRefusal& r : result.refused)
        if (r.line > 0)
            err << TranslateFormat(QStringLiteral("TNS_IMPORT_REFUSED_LINE"), {r.line}) << ": " << r.reason
                << "\n";
    return result.refused.isEmpty() ? 0 : 1;
}

namespace {

// The list shows the new rows, selected, the first of them current: the
// grid shown on the window over rows of the list's table.
void ShowNewRows(TBaseForm* form, ImportList list, const QList<qint64>& keys)
{
    if (keys.isEmpty())
        return;
    kit::DataGrid* grid = nullptr;
    for (kit::DataGrid* g : form->findChildren<kit::DataGrid*>())
        if (!grid && g->isVisible() && g->dataSet() && g->dataSet()->isActive() &&
            g->dataSet()->findField(ImportKey(list)))
            grid = g;
    if (!grid)
        return;
    kit::DataSet* ds = grid->dataSet();
    // The rows were stored outside this data set, so it must be read again before their keys can
    // be found in it.
    ds->requery();
    const int key = ds->findField(ImportKey(list))->index();
    const QSet<qint64> added(keys.begin(), keys.end());
    grid->clearGridSelection();
    int first = -1;
    for (int r = 0; r < ds->recordCount(); ++r)
        if (added.contains(ds->valueAt(r, key).toLongLong())) {
            if (first < 0) {
                first = r;
                // Rows count from 0 here but record numbers from 1: row 4 is record 5. Only the
                // first match becomes current; the later ones are just selected.
                ds->setRecNo(r + 1);
            }
            grid->selectRow(r, true);
        }
}

} // namespace

bool ImportOfferedFor(int target)
{
    return ImportListOfTarget(target).has_value();
}

void ImportIntoList(TBaseForm* form)
{
    // A null form ends in the same message as a window whose target has no import list.
    const std::optional<ImportList> list = form ? ImportListOfTarget(form->ShownTarget()) : std::nullopt;
    if (!list) {
        ShowInfo(TranslateKey(QStringLiteral("TNS_IMPORT_NO_LIST")));
        return;
    }
    // The usual refusal, as an insert on the list would get it.
    bool allow = true;
    form->CheckAccess(form, QStringLiteral("A"), allow);
    if (!allow)
        return;
    const QString path = kit::DialogService::instance()->getOpenFileName(
        TranslateKey(QStringLiteral("TNS_IMPORT_CAPTION")), QDir::homePath(),
        {TranslateKey(QStringLiteral("TNS_IMPORT_FILTER"))});
    if (path.isEmpty())
        return;
    // Stays 0 for a window that is not a TJobForm.
    int object = 0;
    if (auto* job = qobject_cast<TJobForm*>(form))
        object = job->SelectedObjectId();
    TImportDialog dialog(MainConnection(), *list, object, form);
    if (!dialog.LoadFile(path))
        return;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The keys belong to the list the dialog reports, so the key field is looked up for that one
    // and not for the list found at the start.
    ShowNewRows(form, dialog.List(), dialog.Result().newKeys);
}

QAction* CreateImportAction(TMainForm* mainForm)
{
    auto* a = new QAction(TranslateKey(QStringLiteral("TNS_IMPORT")), mainForm);
    a->setObjectName(QStringLiteral("FileImport"));
    const QString hint = TranslateKey(QStringLiteral("TNS_IMPORT_HINT"));
    // The hint holds two texts around a bar: "Short|Long" has it at 5, so left(5) gives "Short"
    // for the tool tip and mid(6) gives "Long" for the status bar. Without a bar both get the
    // whole text.
    const int bar = hint.indexOf(QLatin1Char('|'));
    a->setToolTip(bar < 0 ? hint : hint.left(bar));
    a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    // The active window is looked up at each click. The cast gives null when there is none or it
    // is not a TBaseForm, which ImportIntoList answers with its message.
    QObject::connect(a, &QAction::triggered, mainForm, [mainForm] {
        kit::runGuarded([mainForm] { ImportIntoList(qobject_cast<TBaseForm*>(mainForm->ActiveChild())); });
    });
    TBaseForm::ImportOffered = ImportOfferedFor;
    TBaseForm::ImportRows = ImportIntoList;
    return a;
}
