#pragma once
#include <QList>
#include <QString>

// The kit's own messages. The kit has English texts; the program replaces
// them at start with its translations (setKitText), found by each text's
// name. Placeholders are %1, %2, %3 as noted.
namespace kit {

enum class KitText {
    // editors and fields: %1 the text typed, %2 the field
    NotWholeNumber,
    NotNumber,
    NotYesNo,
    NotDate, // %3 the date format
    InvalidValue,
    DateEditNotDate, // %1 the text, %2 the date format
    // posting: %1 the field, %2 the size
    TooLong,
    RecordNotFound,
    EmptyDataSet,
    // another copy of the program got there first
    ChangedByAnotherUser,
    DeletedByAnotherUser,
    // filter cells: %1 the part, %2 the date format
    FilterSyntax,
    FilterUnclosed,
    FilterMissingValue,
    FilterBadNumber,
    FilterBadDate,
    FilterBadBoolean,
    FilterPatternNotText,
    // the engine's common failures; the engine's own text follows under them
    DbBusy,
    DbLocked,
    DbReadOnly,
    DbNotADatabase,
    DbCorrupt,
    DbFull,
    DbConstraint,
    DbCannotOpen,
    // a grid while the rest of a list's rows come in
    ReadingRows,
};

struct KitTextInfo {
    KitText id;
    const char* name; // e.g. "NOT_A_NUMBER"
    const char* english;
};

const QList<KitTextInfo>& kitTextList();
QString kitText(KitText id);
void setKitText(KitText id, const QString& text);
// Back to the English texts.
void resetKitTexts();

// An engine message of a common failure as the user's text with the
// engine's own under it; any other message comes back unchanged.
QString describeEngineMessage(const QString& message);

} // namespace kit
