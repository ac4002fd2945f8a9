/*
 * Supplies the user's messages by id and puts them above the database engine's own errors. A
 * lookup takes the replacement set by the program if there is one, otherwise the English text from
 * a constant table. Texts come back with their placeholders still in them, for the caller to fill.
 * Replacements live in one hash for the whole process, without a lock, so they have to be set
 * before other threads ask for texts.
 */
#include "KitTexts.h"

#include <QHash>

#include <sqlite3.h>

namespace kit {

namespace {

// Searched by id, so the order of the rows is free, but an id without a row would give an empty
// text. A translation may move the placeholders but must keep their numbers, since values are
// filled in by number.
const QList<KitTextInfo> kTexts = {
    {KitText::NotWholeNumber, "NOT_WHOLE_NUMBER", "'%1' is not a whole number (field '%2')."},
    {KitText::NotNumber, "NOT_A_NUMBER",
     "'%1' is not a number (field '%2'); use a point for decimals, e.g. 12.50."},
    {KitText::NotYesNo, "NOT_YES_NO", "'%1' is not a yes/no value (field '%2')."},
    {KitText::NotDate, "NOT_A_DATE", "'%1' is not a valid date (field '%2'); write it as %3."},
    {KitText::InvalidValue, "INVALID_VALUE", "'%1' is not a valid value for field '%2'."},
    {KitText::DateEditNotDate, "DATE_EDIT_NOT_A_DATE", "'%1' is not a valid date; write it as %2."},
    {KitText::TooLong, "TOO_LONG", "'%1' is longer than %2 characters."},
    {KitText::RecordNotFound, "RECORD_NOT_FOUND",
     "The record was not found for updating; it may have been deleted by another user."},
    {KitText::EmptyDataSet, "EMPTY_DATA_SET", "Cannot perform this operation on an empty data set."},
    {KitText::ChangedByAnotherUser, "CHANGED_BY_ANOTHER_USER",
     "The record was changed by another user. It now shows their values; make your change again if it is "
     "still needed."},
    {KitText::DeletedByAnotherUser, "DELETED_BY_ANOTHER_USER", "The record was deleted by another user."},
    {KitText::FilterSyntax, "FILTER_SYNTAX", "Cannot read \"%1\"."},
    {KitText::FilterUnclosed, "FILTER_UNCLOSED", "An apostrophe is not closed."},
    {KitText::FilterMissingValue, "FILTER_MISSING_VALUE", "A value is missing."},
    {KitText::FilterBadNumber, "FILTER_BAD_NUMBER", "\"%1\" is not a number."},
    {KitText::FilterBadDate, "FILTER_BAD_DATE", "\"%1\" is not a date; write it as %2."},
    {KitText::FilterBadBoolean, "FILTER_BAD_BOOLEAN", "\"%1\" is not a yes/no value."},
    {KitText::FilterPatternNotText, "FILTER_PATTERN_NOT_TEXT", "\"%1\": * and % serve only in text columns."},
    {KitText::DbBusy, "DB_BUSY",
     "The database is busy: another user is writing to it. Try again in a moment."},
    {KitText::DbLocked, "DB_LOCKED", "A table of the database is locked. Try again in a moment."},
    {KitText::DbReadOnly, "DB_READ_ONLY",
     "The database cannot be written to: the file or its folder is read-only."},
    {KitText::DbNotADatabase, "DB_NOT_A_DATABASE", "The file is not a database of the program."},
    {KitText::DbCorrupt, "DB_CORRUPT", "The database file is damaged."},
    {KitText::DbFull, "DB_FULL", "The disk is full: the database cannot grow."},
    {KitText::DbConstraint, "DB_CONSTRAINT",
     "The record breaks a rule of the database (a value is missing, repeated or refers to nothing)."},
    {KitText::DbCannotOpen, "DB_CANNOT_OPEN", "The database file cannot be opened."},
    {KitText::ReadingRows, "READING_ROWS", "The rest of the rows are being read."},
};

// A function-local static is built at its first use, so a call during the start-up of another
// static object finds it ready.
QHash<int, QString>& overrides()
{
    static QHash<int, QString> t;
    return t;
}

} // namespace

const QList<KitTextInfo>& kitTextList()
{
    return kTexts;
}

QString kitText(KitText id)
{
    auto it = overrides().constFind(int(id));
    if (it != overrides().constEnd())
        return *it;
    for (const KitTextInfo& t : kTexts)
        if (t.id == id)
            return QString::fromUtf8(t.english);
    return {};
}

// A later call for the same id wins. An empty text counts as a replacement too: kitText() returns
// it and does not fall back to English.
void setKitText(KitText id, const QString& text)
{
    overrides()[int(id)] = text;
}

void resetKitTexts()
{
    overrides().clear();
}

QString describeEngineMessage(const QString& message)
{
    // The engine's texts for these codes are its own fixed words; asking the
    // library for them keeps the match right whatever version is loaded.
    static const struct {
        int code;
        KitText text;
    } failures[] = {
        {SQLITE_LOCKED, KitText::DbLocked},         {SQLITE_BUSY, KitText::DbBusy},
        {SQLITE_READONLY, KitText::DbReadOnly},     {SQLITE_NOTADB, KitText::DbNotADatabase},
        {SQLITE_CORRUPT, KitText::DbCorrupt},       {SQLITE_FULL, KitText::DbFull},
        {SQLITE_CONSTRAINT, KitText::DbConstraint}, {SQLITE_CANTOPEN, KitText::DbCannotOpen},
    };
    if (message.isEmpty())
        return message;
    // The first match wins. The engine's words are looked for inside the message because details
    // may surround them: "UNIQUE constraint failed: T.Code" contains "constraint failed".
    for (const auto& f : failures) {
        const QString engine = QString::fromUtf8(sqlite3_errstr(f.code));
        if (message.contains(engine, Qt::CaseInsensitive)) {
            const QString own = kitText(f.text);
            // A described message still contains the engine's words, so a second pass would add
            // the heading again. This test prevents that as long as the replacement text has not
            // changed in between.
            if (message.contains(own))
                return message; // already described
            return own + QStringLiteral("\n\n") + message;
        }
    }
    return message;
}

} // namespace kit
