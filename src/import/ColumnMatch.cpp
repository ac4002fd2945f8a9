/*
 * Turns the titles of a sheet's header row into field names and keeps the user's choices between
 * runs. FieldOfTitle judges one title; FindHeaderRow counts its hits row by row, and MatchColumns
 * applies it to the columns that have no remembered choice. RememberMapping writes the ini group
 * that RememberedMapping reads back. Writing and lookup both pass titles through FoldTitle and
 * iniKey, so changing either function can orphan choices already stored.
 */
#include "import/ColumnMatch.h"

#include "import/CellReading.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QSettings>

namespace {

constexpr int kHeaderSearchRows = 30;

QString iniGroup(ImportList list)
{
    return QStringLiteral("Import_") + ImportListName(list);
}

// QSettings keys may not hold "/" or "\".
QString iniKey(const QString& folded)
{
    QString k = folded;
    k.replace(QLatin1Char('/'), QLatin1Char('|'));
    k.replace(QLatin1Char('\\'), QLatin1Char('|'));
    return k;
}

} // namespace

QString FieldOfTitle(ImportList list, const QString& title)
{
    const QString t = FoldTitle(title);
    if (t.isEmpty())
        return {};
    // The list's own titles (as its grid and its export show them) first,
    // then the field names, then the usual words.
    for (const ImportField& f : ImportFields(list))
        if (FoldTitle(TranslateKey(f.labelKey)) == t)
            return f.name;
    for (const ImportField& f : ImportFields(list))
        if (FoldTitle(f.name) == t)
            return f.name;
    // The synonyms are compared as they stand, so ImportFields must list them already folded.
    for (const ImportField& f : ImportFields(list))
        if (f.synonyms.contains(t))
            return f.name;
    return {};
}

int FindHeaderRow(const Sheet& sheet, ImportList list)
{
    int best = -1, bestCount = 0;
    const int rows = std::min(int(sheet.rows.size()), kHeaderSearchRows);
    for (int r = 0; r < rows; ++r) {
        int n = 0;
        for (int c = 0; c < int(sheet.rows[size_t(r)].size()); ++c)
            if (!FieldOfTitle(list, CellText(sheet.cell(r, c))).isEmpty())
                ++n;
        // Strictly greater, so the topmost row wins a tie: counts of 0, 4 and 4 give row 1. A
        // count of 0 never beats the start value, which leaves -1.
        if (n > bestCount) {
            best = r;
            bestCount = n;
        }
    }
    return best;
}

QStringList MatchColumns(const Sheet& sheet, int headerRow, ImportList list,
                         const QHash<QString, QString>& remembered)
{
    const int columns = sheet.columnCount();
    QStringList fields(columns);
    QSet<QString> taken;
    auto take = [&](int c, const QString& f) {
        if (f.isEmpty() || taken.contains(f) || !FindImportField(list, f))
            return false;
        fields[c] = f;
        taken.insert(f);
        return true;
    };
    // Marks the columns whose title has a remembered choice, even when that choice is "" or take
    // refuses it. The second loop then leaves them empty instead of matching the title again.
    QList<bool> decided(columns, false);
    for (int c = 0; c < columns; ++c) {
        const QString key = iniKey(FoldTitle(CellText(sheet.cell(headerRow, c))));
        if (!key.isEmpty() && remembered.contains(key)) {
            decided[c] = true;
            take(c, remembered.value(key));
        }
    }
    for (int c = 0; c < columns; ++c)
        if (!decided[c])
            take(c, FieldOfTitle(list, CellText(sheet.cell(headerRow, c))));
    return fields;
}

QHash<QString, QString> RememberedMapping(ImportList list)
{
    QHash<QString, QString> out;
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    ini.beginGroup(iniGroup(list));
    for (const QString& k : ini.childKeys())
        out.insert(k, ini.value(k).toString());
    return out;
}

// Empty fields are stored too, so a skipped column stays skipped next time. When two columns share
// a title, the later one's field is kept.
void RememberMapping(ImportList list, const Sheet& sheet, int headerRow, const QStringList& fields)
{
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    ini.beginGroup(iniGroup(list));
    for (int c = 0; c < fields.size(); ++c) {
        const QString key = iniKey(FoldTitle(CellText(sheet.cell(headerRow, c))));
        if (!key.isEmpty())
            ini.setValue(key, fields[c]);
    }
}
