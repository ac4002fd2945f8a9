#include "app/ImportCommand.h"

#include "app/DatabaseChoice.h"
#include "import/ColumnMatch.h"
#include "import/ImportRows.h"
#include "kit/data/Connection.h"
#include "kit/ui/Abort.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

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
