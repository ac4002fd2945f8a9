/*
 * Tests the language file reader TLangFile, the global functions that open a file and translate
 * keys through it, the text formatter, and the Lang.ini in the source tree. The behaviour tests
 * feed in small texts, either straight from memory or through files in a temporary directory. The
 * shipped tests read the real Lang.ini and hold it against two tables here: the keys the program
 * looks up and the keys whose texts are formats. The open language is global state, so it is
 * closed before and after each test. Adding a text therefore means a line in both sections of
 * Lang.ini, an entry in the key table unless the kit lists it, and a row in the format table if it
 * takes an argument.
 */
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "shared/Translation.h"

namespace {

// Every key the program looks up.
const char* const kProgramKeys[] = {
    "TNS_PROGNAME",
    "TNS_MENU_FILE",
    "TNS_MENU_FILE_HINT",
    "TNS_OPEN_TABLE",
    "TNS_OPEN_TABLE_HINT",
    "TNS_CLOSE",
    "TNS_CLOSE_HINT",
    "TNS_MENU_VIEW",
    "TNS_MENU_VIEW_HINT",
    "TNS_MENU_EDIT",
    "TNS_MENU_EDIT_HINT",
    "TNS_MENU_OPTIONS",
    "TNS_MENU_OPTIONS_HINT",
    "TNS_MENU_WINDOW",
    "TNS_MENU_WINDOW_HINT",
    "TNS_MENU_HELP",
    "TNS_MENU_HELP_HINT",
    "TNS_SMETA",
    "TNS_SPRAV",
    "TNS_SPRAV_HINT",
    "TNS_WORKS",
    "TNS_WORK_HINT",
    "TNS_ACCESS",
    "TNS_ACCESS_HINT",
    "TNS_ADMIN",
    "TNS_ADMIN_HINT",
    "TNS_SAVEAS",
    "TNS_SAVEAS_HINT",
    "TNS_PREVIEW",
    "TNS_PREVIEW_HINT",
    "TNS_TOGGLE",
    "TNS_TOGGLE_HINT",
    "TNS_TABLE_PROPERTIES",
    "TNS_TABLE_PROPERTIES_HINT",
    "TNS_FIND",
    "TNS_FIND_HINT",
    "TNS_CUT",
    "TNS_CUT_HINT",
    "TNS_COPY",
    "TNS_COPY_HINT",
    "TNS_PASTE",
    "TNS_PASTE_HINT",
    "TNS_SELECTALL",
    "TNS_SELECTALL_HINT",
    "TNS_SELECTFONT",
    "TNS_SELECTFONT_HINT",
    "TNS_CASCADE",
    "TNS_CASCADE_HINT",
    "TNS_TILEHORIZ",
    "TNS_TILEHORIZ_HINT",
    "TNS_TILEVERT",
    "TNS_TILEVERT_HINT",
    "TNS_MINIMIZE",
    "TNS_MINIMIZE_HINT",
    "TNS_HELP_INDEX",
    "TNS_HELP_INDEX_HINT",
    "TNS_HELP_ABOUT",
    "TNS_HELP_ABOUT_HINT",
    "TNS_HELP_CAPTION",
    "TNS_HELP_BACK",
    "TNS_HELP_FORWARD",
    "TNS_HELP_FIND",
    "TNS_HELP_FIND_NEXT",
    "TNS_HELP_FIND_PREVIOUS",
    "TNS_HELP_SEARCH",
    "TNS_HELP_PAGES",
    "TNS_HELP_NOT_FOUND",
    "TNS_HELP_PRINT",
    "TNS_HELP_MISSING",
    "TNS_EXIT",
    "TNS_EXIT_HINT",
    "TNS_PIVOT_REPORT",
    "TNS_PIVOT_REPORT_HINT",
    "TNS_MATERIAL_REPORT",
    "TNS_MATERIAL_REPORT_HINT",
    "TNS_WORK_REPORT",
    "TNS_WORK_REPORT_HINT",
    "TNS_TABEL",
    "TNS_TABEL_HINT",
    "TNS_UPDATE_DATABASE",
    "TNS_SHOWKIT",
    "TNS_TODAY",
    "TNS_NO_DB",
    "TNS_NO_MDAC",
    "TNS_ADMIN_RIGHTS",
    "TNS_SEARCH_CAPTION",
    "TNS_SEARCH_WHAT",
    "TNS_SEARCH_WHERE",
    "TNS_SEARCH_KIND",
    "TNS_SEARCH_KIND_1",
    "TNS_SEARCH_KIND_2",
    "TNS_SEARCH_KIND_3",
    "TNS_SEARCH_MATCH",
    "TNS_SEARCH_MATCH_1",
    "TNS_SEARCH_MATCH_2",
    "TNS_SEARCH_MATCH_3",
    "TNS_SEARCH_CASE",
    "TNS_SEARCH_FORMAT",
    "TNS_SEARCH_NEXT",
    "TNS_BUTTON_CANCEL",
    "TNS_ABOUT_CAPTION",
    "TNS_VERSION",
    "TNS_CORP",
    "TNS_ERROR",
    "TNS_LIST_NOT_OPENED",
    "TNS_LIST_NOT_CLOSED",
    "TNS_WARNING",
    "TNS_INFO",
    "TNS_MESSAGE_OBJECT_DEL",
    "TNS_MESSAGE_RASMAT_DEL",
    "TNS_MESSAGE_DEFECT_DEL",
    "TNS_MESSAGE_WORKPERSON_DEL",
    "TNS_SUPPLY_DEL_RASMAT",
    "TNS_INOUT_INCOMES",
    "TNS_INOUT_CHARGES",
    "TNS_TARGET_WORK",
    "TNS_TARGET_MATERIAL",
    "TNS_TARGET_OTHERS",
    "TNS_TARGET_INCOME",
    "TNS_CATEGORY_WORK_PAMENTS",
    "TNS_CATEGORY_MATERIAL_SUPPLY",
    "TNS_CATEGORY_MATERIAL_DISTRIBUTION",
    "TNS_CATEGORY_PERSONAL_PAYMENTS",
    "TNS_CATEGORY_PAYMENTS",
    "TNS_CATEGORY_MONEY",
    "TNS_DOLL",
    "TNS_RUB",
    "TNS_EURO",
    "TNS_UE",
    "TNS_NO_ACCESS",
    "TNS_NO_USER",
    "TNS_NO_ROLE",
    "TNS_USER_LOW",
    "TNS_LOGIN",
    "TNS_PASSWORD",
    "TNS_BUTTON_OK",
    "TNS_BUTTON_CLOSE",
    "TNS_CHANGE_ADMIN",
    "TNS_DEL_ADMIN",
    "TNS_ADDING",
    "TNS_DBL_CLICK_TO_CHANGE",
    "TNS_DELETING",
    "TNS_EDITING",
    "TNS_ITEM",
    "TNS_ITEMS",
    "TNS_READING",
    "TNS_ROLE",
    "TNS_ROLES",
    "TNS_USERS2",
    "TNS_USER_DEL",
    "TNS_USER_NEW",
    "TNS_MESSAGE_CANCEL",
    "TNS_FIO",
    "TNS_BUTTON_CLOSE_HINT",
    "TNS_BUTTON_DELETE",
    "TNS_BUTTON_DELETE_HINT",
    "TNS_BUTTON_FIRST",
    "TNS_BUTTON_FIRST_HINT",
    "TNS_BUTTON_INSERT",
    "TNS_BUTTON_INSERT_HINT",
    "TNS_BUTTON_LAST",
    "TNS_BUTTON_LAST_HINT",
    "TNS_BUTTON_NEXT",
    "TNS_BUTTON_NEXT_HINT",
    "TNS_BUTTON_PRINT",
    "TNS_BUTTON_PRINT_HINT",
    "TNS_BUTTON_PRIOR",
    "TNS_BUTTON_PRIOR_HINT",
    "TNS_BUTTON_SAME",
    "TNS_BUTTON_SAME_HINT",
    "TNS_BUTTON_TABLE_FORM",
    "TNS_CURRENT",
    "TNS_CUSTFILTER",
    "TNS_EMPTY",
    "TNS_GROUP",
    "TNS_GROUPBOX",
    "TNS_GROUPBY",
    "TNS_HIDECOLUMN",
    "TNS_NODATA",
    "TNS_NULL",
    "TNS_ROWCOUNT",
    "TNS_SORTASC",
    "TNS_SORTDESC",
    "TNS_SORTNONE",
    "TNS_TABNO",
    "TNS_UNGROUPBY",
    "TNS_AMOUNT",
    "TNS_FILTERROW",
    "TNS_CLEARFILTER",
    "TNS_COLUMNS",
    "TNS_ASC",
    "TNS_DESC",
    "TNS_GROUPING_COLUMNS",
    "TNS_PROPERTIES",
    "TNS_SORTING_COLUMNS",
    "TNS_SORTING_COLUMN_1",
    "TNS_SORTING_COLUMN_2",
    "TNS_TABLE",
    "TNS_VISIBLE_COLUMNS",
    "TNS_DATE_AND",
    "TNS_DATE_BETWEEN",
    "TNS_INPUTDATE",
    "TNS_ACCOUNT",
    "TNS_ACTIVE",
    "TNS_BTN_CLOSEKIT_HINT",
    "TNS_TREE_ADD",
    "TNS_TREE_ADD_HINT",
    "TNS_TREE_DELETE",
    "TNS_TREE_DELETE_HINT",
    "TNS_TREE_COPY_TO",
    "TNS_TREE_COPY_TO_HINT",
    "TNS_ROW_OFF_HINT",
    "TNS_ROW_NOT_COMMITTED_HINT",
    "TNS_TREE_HIDE",
    "TNS_CATEGORY",
    "TNS_COMMITED",
    "TNS_COST",
    "TNS_COUNT",
    "TNS_COUNT_SHORT",
    "TNS_SUM_BY_HAND",
    "TNS_CURRENCY",
    "TNS_DEFECTS",
    "TNS_DEFECT_ACTION",
    "TNS_DEFECT_CASE",
    "TNS_DEFECT_DATE",
    "TNS_DEFECT_NAME",
    "TNS_DEFECT_NEW",
    "TNS_DIRECTION",
    "TNS_ID",
    "TNS_INCOM",
    "TNS_KITSLIST",
    "TNS_MATERIAL",
    "TNS_MATPROFIT",
    "TNS_MATREST",
    "TNS_MESSAGE_CONTINUE",
    "TNS_MESSAGE_DELETE_KIT",
    "TNS_MESSAGE_DELETE_KIT_DOWN",
    "TNS_NAME",
    "TNS_NAME_INCOM",
    "TNS_NAVAR",
    "TNS_NEW_INCOM",
    "TNS_NO_EMPTY",
    "TNS_OBJECT",
    "TNS_PAY_NAME",
    "TNS_PAY_NEW",
    "TNS_PAY_VALUE",
    "TNS_PERFORMER",
    "TNS_PERSON",
    "TNS_PIVOT",
    "TNS_CHART_PAGE_TABLE",
    "TNS_CHART_PAGE",
    "TNS_CHART_WORKS",
    "TNS_CHART_MATERIALS",
    "TNS_CHART_INCOME",
    "TNS_CHART_BALANCE",
    "TNS_CHART_ALL_OBJECTS",
    "TNS_CHART_MONTH",
    "TNS_CHART_MENU",
    "TNS_CHART_SAVE",
    "TNS_CHART_PRINT",
    "TNS_CHART_TABLE",
    "TNS_CHART_SAVE_CAPTION",
    "TNS_CHART_SAVE_FAILED",
    "TNS_CHART_FILTER_PNG",
    "TNS_CHART_FILTER_SVG",
    "TNS_CHART_FILTER_PDF",
    "TNS_CHART_HOURS",
    "TNS_CHART_HOURS_MONTH",
    "TNS_CHART_HOURS_YEAR",
    "TNS_CHART_PERSON",
    "TNS_CHART_REPORT_OPTION",
    "TNS_PROFIT",
    "TNS_QUERY_COMPLETED",
    "TNS_RASMAT",
    "TNS_RASMAT_ASKDATE",
    "TNS_RASMAT_BUYDATE",
    "TNS_RASMAT_SETDATE",
    "TNS_RASMAT_STATE",
    "TNS_RASMAT_VENDOR",
    "TNS_SHARING_WORK",
    "TNS_SHOWALL",
    "TNS_SUMMA",
    "TNS_SUPPLY",
    "TNS_TARGET",
    "TNS_UNIT",
    "TNS_WORK",
    "TNS_WORK_AMOUNT",
    "TNS_WORK_BEGINDATE",
    "TNS_WORK_COST",
    "TNS_WORK_ENDDATE",
    "TNS_WORK_HOURS",
    "TNS_WORK_NEW",
    "TNS_WORK_PERSONAMOUNT",
    "TNS_WORK_PERSONAMOUNTU",
    "TNS_WORK_SUMMA",
    "TNS_WORK_UNIT",
    "TNS_CONSTRUCTS",
    "TNS_MAKERS",
    "TNS_MATERIAL_COMMENTS",
    "TNS_MATERIAL_CONSTRUCT",
    "TNS_MATERIAL_ID",
    "TNS_MATERIAL_MAKER",
    "TNS_MATERIAL_MATNAME",
    "TNS_MATERIAL_SROKGOD",
    "TNS_MATERIAL_SROKSLU",
    "TNS_MATNAMES",
    "TNS_RASMATSTATES",
    "TNS_ADDRESS",
    "TNS_COMMENTS",
    "TNS_MATERIALS",
    "TNS_MATERIAL_MARK",
    "TNS_PERSONAL",
    "TNS_PHONE",
    "TNS_STATUS",
    "TNS_ALL_OBJECTS",
    "TNS_DATE",
    "TNS_PAY",
    "TNS_PRICE",
    "TNS_REST",
    "TNS_WHOM",
    "TNS_SUM",
    "TNS_WORK_NAME",
    "TNS_MATERIAL_NAME",
    "TNS_PIVOT_TOTAL",
    "TNS_PIVOT_TOTAL_MATERIAL",
    "TNS_PIVOT_TOTAL_WORK",
    "TNS_PIVOTREPORT_PRICE",
    "TNS_PIVOTREPORT_TAXUNIT",
    "TNS_PIVOTREPORT_UNITS",
    "TNS_PIVOTREPORT_UNITWHAT",
    "TNS_PIVOT_INCOMES",
    "TNS_PIVOT_FROM",
    "TNS_PIVOT_REST_OBJECT",
    "TNS_REPORT_PRINTED",
    "TNS_REPORT_PAGE_OF",
    // Added by the program beyond the original list: the administrator dialog's refusals.
    "TNS_ADMIN_BAD_CHARS",
    "TNS_ADMIN_BAD_NAME",
    // The object tree's warnings.
    "TNS_TREE_DATASET_CLOSED",
    "TNS_TREE_ROOT_DELETE",
    // The banner, the side menu and the preview buttons.
    "TNS_BANNER_HINT",
    "TNS_TOOLBAR",
    "TNS_BANNER_LINK",
    "TNS_VIEW_SIDE",
    "TNS_CUSTOMER",
    "TNS_CONTRACTOR",
    "TNS_PRINT_SETUP",
    "TNS_SAVE_PDF",
    // The find dialog, the export filters and the grid preview.
    "TNS_SEARCH_ALL_COLUMNS",
    "TNS_SEARCH_NOT_FOUND",
    "TNS_EXPORT_FILTER_TXT",
    "TNS_EXPORT_FILTER_CSV",
    "TNS_EXPORT_FILTER_HTM",
    "TNS_EXPORT_FILTER_RTF",
    "TNS_EXPORT_FILTER_XLS",
    "TNS_PREVIEW_ZOOM_IN",
    "TNS_PREVIEW_ZOOM_OUT",
    "TNS_PREVIEW_FIT_WIDTH",
    "TNS_PREVIEW_PAGE_TEXTS",
    "TNS_PREVIEW_HEADER",
    "TNS_PREVIEW_FOOTER",
    "TNS_PREVIEW_LEFT",
    "TNS_PREVIEW_CENTER",
    "TNS_PREVIEW_RIGHT",
    // The users and roles window.
    "TNS_SWITCH_RIGHT_HINT",
    // The reference tables window.
    "TNS_MATERIAL_NEW",
    "TNS_PERSON_NEW",
    "TNS_MATERIAL_DEL_SUPPLY",
    "TNS_DELETE_RECORD",
    // A file the export could not write.
    "TNS_EXPORT_FAILED",
    // The job window's object names and paths that are too long.
    "TNS_OBJECT_TITLE_LONG",
    "TNS_OBJECT_PATH_LONG",
    // The sixth export filter and the progress bars of exports and reports.
    "TNS_EXPORT_FILTER_XLSX",
    "TNS_PROGRESS_EXPORT",
    "TNS_PROGRESS_REPORT",
    // The job window's supply, person card and timesheet messages.
    "TNS_SUPPLY_NEEDS_MATERIAL",
    "TNS_PERSON_CARD_HINT",
    "TNS_PERSON_FILTER_HINT",
    "TNS_TABEL_HOURS_RANGE",
    // A busy or bad database file; backups and the upgrade's copy.
    "TNS_DB_BUSY_RETRY",
    "TNS_DB_SAVE_KEPT",
    "TNS_DB_FILE_EMPTY",
    "TNS_DB_FILE_NOT_DB",
    "TNS_DB_FILE_DAMAGED",
    "TNS_DB_FILE_CANNOT_OPEN",
    "TNS_DB_FILE_ADVICE",
    "TNS_DB_READ_ONLY",
    "TNS_BACKUP",
    "TNS_BACKUP_HINT",
    "TNS_BACKUP_CAPTION",
    "TNS_BACKUP_FILTER",
    "TNS_BACKUP_PROGRESS",
    "TNS_BACKUP_DONE",
    "TNS_BACKUP_FAILED",
    "TNS_IMPORT",
    "TNS_IMPORT_HINT",
    "TNS_IMPORT_CAPTION",
    "TNS_IMPORT_FILE",
    "TNS_IMPORT_BROWSE",
    "TNS_IMPORT_FILTER",
    "TNS_IMPORT_SHEET",
    "TNS_IMPORT_HEADER_ROW",
    "TNS_IMPORT_ENCODING",
    "TNS_IMPORT_DELIMITER",
    "TNS_IMPORT_DELIM_SEMICOLON",
    "TNS_IMPORT_DELIM_COMMA",
    "TNS_IMPORT_DELIM_TAB",
    "TNS_IMPORT_INTO",
    "TNS_IMPORT_OBJECT",
    "TNS_IMPORT_NEW_MATERIALS_BOX",
    "TNS_IMPORT_NEW_OBJECTS_BOX",
    "TNS_IMPORT_MAPPING",
    "TNS_IMPORT_COLUMN",
    "TNS_IMPORT_FIELD",
    "TNS_IMPORT_SKIP",
    "TNS_IMPORT_PREVIEW",
    "TNS_IMPORT_LINE",
    "TNS_IMPORT_REASON",
    "TNS_IMPORT_START",
    "TNS_IMPORT_PROGRESS",
    "TNS_IMPORT_TOO_LONG",
    "TNS_IMPORT_BAD_NUMBER",
    "TNS_IMPORT_BAD_DATE",
    "TNS_IMPORT_BAD_FLAG",
    "TNS_IMPORT_NO_NAME",
    "TNS_IMPORT_TWO_CURRENCIES",
    "TNS_IMPORT_NO_CURRENCY",
    "TNS_IMPORT_NO_OBJECT",
    "TNS_IMPORT_NO_MATERIAL",
    "TNS_IMPORT_ASK_MATERIALS",
    "TNS_IMPORT_ADDED",
    "TNS_IMPORT_ALREADY",
    "TNS_IMPORT_REFUSED",
    "TNS_IMPORT_REFUSED_LINE",
    "TNS_IMPORT_SAVE_REFUSED",
    "TNS_IMPORT_SAVE_CAPTION",
    "TNS_IMPORT_CSV_FILTER",
    "TNS_IMPORT_CANCELLED",
    "TNS_IMPORT_CANNOT_READ",
    "TNS_IMPORT_NO_LIST",
    "TNS_UPGRADE_NO_COPY",
    "TNS_UPGRADE_COPY_KEPT",
    // The database server's common failures (kit/data/pg/PgTexts).
    "TNS_KIT_PG_UNREACHABLE",
    "TNS_KIT_PG_AUTH_FAILED",
    "TNS_KIT_PG_PASSWORD_NEEDED",
    "TNS_KIT_PG_UNIQUE_VIOLATION",
    "TNS_KIT_PG_LOCK_TIMEOUT",
    "TNS_KIT_PG_CONNECTION_LOST",
    // The database on a server: its choice, its opening, what only a file has.
    "TNS_DB_CHOICE_NO_ADDRESS",
    "TNS_DB_CHOICE_NOT_ADDRESS",
    "TNS_DB_CHOICE_BAD_ADDRESS",
    "TNS_DB_CHOICE_PASSWORD",
    "TNS_DB_CHOICE_ENGINE",
    "TNS_DB_CHOICE_INCOMPLETE",
    "TNS_DB_CHOICE_PORT",
    "TNS_DB_CHOICE_SSLMODE",
    "TNS_DB_SERVER_UNENCRYPTED",
    "TNS_DB_SERVER_UNREACHABLE",
    "TNS_DB_SERVER_REFUSED",
    "TNS_DB_SERVER_FAILED",
    "TNS_DB_SERVER_SCHEMA_FAILED",
    "TNS_DB_SERVER_PASSWORD_CAPTION",
    "TNS_DB_SERVER_PASSWORD",
    "TNS_DB_SERVER_PASSWORD_WRONG",
    "TNS_BACKUP_SERVER",
    // A record another copy of the program changed or deleted first.
    "TNS_KIT_CHANGED_BY_ANOTHER_USER",
    "TNS_KIT_DELETED_BY_ANOTHER_USER",
};

// Keys whose text is used as a format, with the placeholder each carries
// and how many times.
const struct {
    // Must exist in both sections of Lang.ini. A missing key reads as an empty text there, which
    // holds the placeholder 0 times and so fails the count.
    const char* key;
    // Searched for literally, so a text that writes "%4d" does not count as carrying "%d". It also
    // picks the kind of test argument: a number for "%d", a path for anything else.
    const char* placeholder;
    // The default lets the rows that need a single placeholder leave this out; TNS_REPORT_PAGE_OF
    // sets 2 because its text takes two numbers.
    int count = 1;
} kFormatKeys[] = {
    {"TNS_NO_DB", "%s"},
    {"TNS_CHART_SAVE_FAILED", "%s"},
    {"TNS_SUM_BY_HAND", "%s"},
    {"TNS_LIST_NOT_OPENED", "%s"},
    {"TNS_LIST_NOT_CLOSED", "%s"},
    {"TNS_ADMIN_BAD_CHARS", "%s"},
    {"TNS_MATERIAL_DEL_SUPPLY", "%d"},
    {"TNS_EXPORT_FAILED", "%s"},
    {"TNS_OBJECT_TITLE_LONG", "%d"},
    {"TNS_OBJECT_PATH_LONG", "%d"},
    {"TNS_MESSAGE_OBJECT_DEL", "%d"},
    {"TNS_MESSAGE_RASMAT_DEL", "%d"},
    {"TNS_MESSAGE_DEFECT_DEL", "%d"},
    {"TNS_MESSAGE_WORKPERSON_DEL", "%d"},
    {"TNS_SUPPLY_DEL_RASMAT", "%d"},
    {"TNS_USER_DEL", "%d"},
    {"TNS_DB_BUSY_RETRY", "%s"},
    {"TNS_DB_FILE_EMPTY", "%s"},
    {"TNS_DB_FILE_NOT_DB", "%s"},
    {"TNS_DB_FILE_DAMAGED", "%s"},
    {"TNS_DB_FILE_CANNOT_OPEN", "%s"},
    {"TNS_DB_READ_ONLY", "%s"},
    {"TNS_HELP_MISSING", "%s"},
    {"TNS_BACKUP_DONE", "%s"},
    {"TNS_IMPORT_TOO_LONG", "%d"},
    {"TNS_IMPORT_BAD_NUMBER", "%s"},
    {"TNS_IMPORT_BAD_DATE", "%s"},
    {"TNS_IMPORT_BAD_FLAG", "%s"},
    {"TNS_IMPORT_NO_CURRENCY", "%s"},
    {"TNS_IMPORT_NO_OBJECT", "%s"},
    {"TNS_IMPORT_NO_MATERIAL", "%s"},
    {"TNS_IMPORT_ASK_MATERIALS", "%d"},
    {"TNS_IMPORT_ADDED", "%d"},
    {"TNS_IMPORT_ALREADY", "%d"},
    {"TNS_IMPORT_REFUSED", "%d"},
    {"TNS_IMPORT_REFUSED_LINE", "%d"},
    {"TNS_IMPORT_CANNOT_READ", "%s"},
    {"TNS_BACKUP_FAILED", "%s"},
    {"TNS_UPGRADE_NO_COPY", "%s"},
    {"TNS_UPGRADE_COPY_KEPT", "%s"},
    {"TNS_KIT_PG_UNREACHABLE", "%s"},
    {"TNS_KIT_PG_AUTH_FAILED", "%s"},
    {"TNS_KIT_PG_PASSWORD_NEEDED", "%s"},
    {"TNS_DB_CHOICE_NOT_ADDRESS", "%s"},
    {"TNS_DB_CHOICE_BAD_ADDRESS", "%s"},
    {"TNS_DB_CHOICE_ENGINE", "%s"},
    {"TNS_DB_CHOICE_INCOMPLETE", "%s"},
    {"TNS_DB_CHOICE_PORT", "%s"},
    {"TNS_DB_CHOICE_SSLMODE", "%s"},
    {"TNS_DB_SERVER_UNENCRYPTED", "%s"},
    {"TNS_DB_SERVER_UNREACHABLE", "%s"},
    {"TNS_DB_SERVER_REFUSED", "%s"},
    {"TNS_DB_SERVER_FAILED", "%s"},
    {"TNS_DB_SERVER_SCHEMA_FAILED", "%s"},
    {"TNS_DB_SERVER_PASSWORD", "%s"},
    {"TNS_REPORT_PRINTED", "%s"},
    {"TNS_REPORT_PAGE_OF", "%d", 2},
};

// Points at the Lang.ini in the source tree, not at a copy beside the test program.
// TERVANE_SOURCE_DIR has to be defined by the build as a quoted string, because it is joined to
// the literal after it at compile time.
QString shippedLangIni()
{
    return QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini");
}

} // namespace

// Qt Test runs each private slot as a test; a slot with a partner ending in _data runs once for
// each row that partner adds. The temporary directory is a member, so it is shared by all tests
// and lasts as long as the object. File names in it can therefore meet between tests.
class TestTranslation : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Puts the raw bytes into the shared temporary directory and returns the full path. Truncating
    // lets rows reuse one name, as "Lang.ini" and "decode.ini" do, without leftovers from a longer
    // earlier file.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // Ends the whole run on failure. QVERIFY cannot be used here, since it expands to a plain
        // return and this method has to return a string.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        // The file object goes out of scope on return, which flushes and closes it, so the caller
        // can open the path at once.
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    // Runs before each test and each data row, also when no file is open, so closing twice in a
    // row has to be harmless. withoutFileTheKeyIsShown relies on this call for its starting state.
    void init() { CloseLanguageFile(); }
    // Runs even after a failed check has left the test early, so one failure does not carry an
    // open language into the next row.
    void cleanup() { CloseLanguageFile(); }

    void readValue_data();
    void readValue();
    void longValueIsCut_data();
    void longValueIsCut();
    void decoding_data();
    void decoding();
    void sectionsInFileOrder();

    void firstSectionIsTheLanguage_data();
    void firstSectionIsTheLanguage();
    void openFails_data();
    void openFails();
    void withoutFileTheKeyIsShown();

    void format_data();
    void format();
    void translateFormat();

    void shippedFileHasBothLanguages();
    void shippedFileHasEveryKey();
    void shippedFormatKeysCarryTheirPlaceholder();
    void shippedTextsThatCodeComparesAreDistinct();
    void shippedFileStartsInRussian();
};

// Each row gives a whole file as text, the section and key to ask for, and the result. Since
// readValue passes the key as its own default, a row that expects the key back says "not found",
// while a row that expects an empty text says "found, but empty".
void TestTranslation::readValue_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "[A]\nK=text"
                           << "A"
                           << "K"
                           << "text";
    // Blanks go on both sides of the equals sign and at the end of the line: the key "K " is read
    // as "K" and "   two words \t" as "two words". The blank inside the value stays.
    QTest::newRow("blanks dropped") << "[A]\nK =   two words \t"
                                    << "A"
                                    << "K"
                                    << "two words";
    // Quotes are how a file keeps blanks at the edges of a value; the enclosing pair itself is not
    // part of the result.
    QTest::newRow("double quotes keep blanks") << "[A]\nK=\"  x  \""
                                               << "A"
                                               << "K"
                                               << "  x  ";
    // Trimming comes first and the quotes second: "  ' x '  " becomes "' x '" and then " x ". In
    // the other order the outer blanks would hide the quotes.
    QTest::newRow("single quotes keep blanks") << "[A]\nK=  ' x '  "
                                               << "A"
                                               << "K"
                                               << " x ";
    // Only a pair that encloses the whole value is removed, so quotes in the middle of a sentence
    // survive.
    QTest::newRow("inner quotes kept") << "[A]\nK=say \"hi\" now"
                                       << "A"
                                       << "K"
                                       << "say \"hi\" now";
    QTest::newRow("unmatched quote kept") << "[A]\nK=\"open"
                                          << "A"
                                          << "K"
                                          << "\"open";
    // The first and last characters must be the same kind of quote to count as a pair.
    QTest::newRow("mixed quotes kept") << "[A]\nK=\"x'"
                                       << "A"
                                       << "K"
                                       << "\"x'";
    // Here one character is both the first and the last of the value. It must not be taken for a
    // pair, or the value would lose its only character.
    QTest::newRow("lone quote kept") << "[A]\nK=\""
                                     << "A"
                                     << "K"
                                     << "\"";
    // A pair around nothing is a real, empty value, so the result is the empty text and not the
    // default "K".
    QTest::newRow("empty quoted") << "[A]\nK=\"\""
                                  << "A"
                                  << "K"
                                  << "";
    // The key exists, so its empty value wins over the default; only an absent key falls back.
    QTest::newRow("empty value") << "[A]\nK="
                                 << "A"
                                 << "K"
                                 << "";
    // The line is split at its first equals sign and later ones belong to the value.
    QTest::newRow("equals in value") << "[A]\nK=a=b"
                                     << "A"
                                     << "K"
                                     << "a=b";
    // A semicolon starts a comment only at the beginning of a line, with or without blanks before
    // it; inside a value it is ordinary text.
    QTest::newRow("semicolon in value") << "[A]\nK=a; b"
                                        << "A"
                                        << "K"
                                        << "a; b";
    // Reading leaves placeholders alone; filling them is the separate job of FormatText.
    QTest::newRow("percent in value") << "[A]\nK=%d rows"
                                      << "A"
                                      << "K"
                                      << "%d rows";
    QTest::newRow("key case ignored") << "[A]\ntns_Key=v"
                                      << "A"
                                      << "TNS_KEY"
                                      << "v";
    QTest::newRow("section case ignored") << "[Russian]\nK=v"
                                          << "RUSSIAN"
                                          << "K"
                                          << "v";
    // Asks for the second key, so both the split into lines and the clean end of the last value
    // are covered.
    QTest::newRow("CRLF lines") << "[A]\r\nK=v\r\nL=w\r\n"
                                << "A"
                                << "L"
                                << "w";
    // A lone carriage return also ends a line. Otherwise the whole text would be one line and L
    // would not be found.
    QTest::newRow("CR lines") << "[A]\rK=v\rL=w"
                              << "A"
                              << "L"
                              << "w";
    QTest::newRow("indented lines") << "  [A]  \n   K=v"
                                    << "A"
                                    << "K"
                                    << "v";
    // The first of two equal keys wins, so a repeat further down the section has no effect on the
    // lookup.
    QTest::newRow("first of repeated keys") << "[A]\nK=1\nK=2"
                                            << "A"
                                            << "K"
                                            << "1";
    // A section header seen again adds to the earlier section instead of replacing it or being
    // skipped: L comes from the second [A] block.
    QTest::newRow("repeated section continues") << "[A]\nK=1\n[B]\nK=2\n[A]\nL=3"
                                                << "A"
                                                << "L"
                                                << "3";
    // The lookup stays inside the section asked for. L exists in [B] only, so asking [A] for it
    // gives the default.
    QTest::newRow("key in other section") << "[A]\nK=1\n[B]\nL=2"
                                          << "A"
                                          << "L"
                                          << "L";
    QTest::newRow("missing key") << "[A]\nK=v"
                                 << "A"
                                 << "TNS_NONE"
                                 << "TNS_NONE";
    QTest::newRow("missing section") << "[A]\nK=v"
                                     << "B"
                                     << "K"
                                     << "K";
    QTest::newRow("comment ignored") << "[A]\n;K=v\n  ; L=w"
                                     << "A"
                                     << "K"
                                     << "K";
    // A line above the first header belongs to no section, so it does not slip into [A], which
    // follows it.
    QTest::newRow("key before any section ignored") << "K=v\n[A]\nL=w"
                                                    << "A"
                                                    << "K"
                                                    << "K";
    QTest::newRow("line without equals ignored") << "[A]\nK\nL=w"
                                                 << "A"
                                                 << "K"
                                                 << "K";
    // The default is the empty key here, so the row expects an empty text; a stored "=v" would
    // show up as "v".
    QTest::newRow("empty key ignored") << "[A]\n=v"
                                       << "A"
                                       << ""
                                       << "";
}

// Uses loadText, which takes text that is already decoded, so encodings play no part in these
// rows. Passing the key as the default mirrors what TranslateKey shows for a missing key.
void TestTranslation::readValue()
{
    QFETCH(QString, ini);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    TLangFile file;
    file.loadText(ini);
    QCOMPARE(file.readString(section, key, key), expected);
}

// Rows around the length limit of a value. Lengths are built from TLangFile::MaxValueLength, so a
// changed limit moves these rows along with it; only the 5000 of "far over" is fixed and has to
// stay above the limit.
void TestTranslation::longValueIsCut_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("expectedLength");

    const QString a2047(TLangFile::MaxValueLength, u'a');
    QTest::newRow("at the limit") << a2047 << TLangFile::MaxValueLength;
    QTest::newRow("one over") << a2047 + u'b' << TLangFile::MaxValueLength;
    QTest::newRow("far over") << QString(5000, u'c') << TLangFile::MaxValueLength;
    // With its quotes this value is two characters over the limit, yet its full inner length is
    // expected. The quotes must come off before the cut; cutting first would lose the closing
    // quote and leave the opening one in the value.
    QTest::newRow("quoted, quotes not counted") << u'"' + a2047 + u'"' << TLangFile::MaxValueLength;
    QTest::newRow("short") << QStringLiteral("abc") << 3;
}

void TestTranslation::longValueIsCut()
{
    QFETCH(QString, written);
    QFETCH(int, expectedLength);

    TLangFile file;
    // The long value sits between a header and another key, so the check at the end can show that
    // the cut-off rest is dropped and the next line is still read as its own key.
    file.loadText(QStringLiteral("[A]\nK=") + written + QStringLiteral("\nNEXT=after"));
    const QString value = file.readString("A", "K", "K");
    QCOMPARE(value.size(), expectedLength);
    // Matters for the quoted row, where a quote left over from a cut made too early would show.
    QVERIFY(!value.contains(u'"'));
    // The result has to be an unbroken piece of what was written: shortened, but with no
    // characters changed or added.
    QVERIFY(written.contains(value));
    // The long line must not spill into the next key.
    QCOMPARE(file.readString("A", "NEXT", "NEXT"), QStringLiteral("after"));
}

// Rows pair raw bytes with the first section name and the value of K they should decode to. In the
// "mostly utf-8" row, C0 E1 is not valid UTF-8, so the file is read as Windows-1251 and gives
// "Аб", although D0 B0 on the next line would be a valid UTF-8 letter by itself.
void TestTranslation::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("value");

    // "[Русский]" / "K=Привет, Ёжик №1 «ё»" in Windows-1251.
    const QByteArray cp1251 = "[\xD0\xF3\xF1\xF1\xEA\xE8\xE9]\r\n"
                              "K=\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6\xE8\xEA \xB9"
                              "1 \xAB\xB8\xBB\r\n";
    // The byte literal above is split after \xB9 on purpose. A hex escape takes every hex digit
    // that follows, so joining the pieces would read \xB91, which does not fit in a char.
    QTest::newRow("windows-1251") << cp1251 << QStringLiteral("Русский")
                                  << QStringLiteral("Привет, Ёжик №1 «ё»");

    // Holds the same text as the Windows-1251 bytes and has no byte order mark, so the encoding
    // has to be found from the bytes alone.
    const QByteArray utf8 = QStringLiteral("[Русский]\nK=Привет, Ёжик №1 «ё»\n").toUtf8();
    QTest::newRow("utf-8") << utf8 << QStringLiteral("Русский") << QStringLiteral("Привет, Ёжик №1 «ё»");
    // The mark must be dropped before parsing. If it stayed, the first line would begin with
    // U+FEFF and not with the bracket of the section header.
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF") + utf8 << QStringLiteral("Русский")
                                    << QStringLiteral("Привет, Ёжик №1 «ё»");

    // One byte that cannot be UTF-8 makes the whole file Windows-1251.
    QTest::newRow("mostly utf-8 is still 1251")
        << QByteArray("[A]\nK=\xC0\xE1\nL=\xD0\xB0") << QStringLiteral("A") << QStringLiteral("Аб");
    // ASCII bytes mean the same in both encodings, so the result does not depend on which one is
    // chosen.
    QTest::newRow("ascii") << QByteArray("[English]\nK=Hello") << QStringLiteral("English")
                           << QStringLiteral("Hello");
}

// Goes through a real file because open is the call that receives bytes. The section is compared
// as well as the value, since its name is Cyrillic in several rows and a wrong decoding would also
// make the lookup miss.
void TestTranslation::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, value);

    TLangFile file;
    QString error;
    QVERIFY2(file.open(writeFile("decode.ini", bytes), &error), qPrintable(error));
    // value(0) gives an empty string when there are no sections, so a failed parse ends in a
    // readable mismatch instead of an index out of range.
    QCOMPARE(file.sections().value(0), section);
    QCOMPARE(file.readString(section, "K", "K"), value);
}

void TestTranslation::sectionsInFileOrder()
{
    TLangFile file;
    // The names are not in alphabetical order, so sorting would be noticed. [alpha] has no keys
    // and still counts, ";[Hidden]" is a comment, and [ZULU] continues [Zulu] under the spelling
    // seen first.
    file.loadText("x=1\n[Zulu]\na=1\n; note=1\n[alpha]\n[Mike]\n;[Hidden]\n[ZULU]\nb=2\n");
    QCOMPARE(file.sections(), QStringList({"Zulu", "alpha", "Mike"}));
    // The keys of both Zulu blocks come back as one list in file order, found by a name in yet
    // another letter case. The commented "note" is not among them.
    QCOMPARE(file.keys("zulu"), QStringList({"a", "b"}));
}

// The same two sections appear in both orders, and TNS_ONLY_RU exists in the Russian one only.
// That shows both which section is chosen and that the other one is not consulted.
void TestTranslation::firstSectionIsTheLanguage_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // Starts with a comment line, which must not keep [English] from being the first section.
    const QByteArray enFirst = QStringLiteral("; comment\n[English]\nTNS_PROGNAME=Tervane\n"
                                              "[Russian]\nTNS_PROGNAME=Тервейн\nTNS_ONLY_RU=Только здесь\n")
                                   .toUtf8();
    const QByteArray ruFirst = QStringLiteral("[Russian]\nTNS_PROGNAME=Тервейн\nTNS_ONLY_RU=Только здесь\n"
                                              "[English]\nTNS_PROGNAME=Tervane\n")
                                   .toUtf8();

    QTest::newRow("english first") << enFirst << "English"
                                   << "TNS_PROGNAME"
                                   << "Tervane";
    // There is no fallback to the second section: the Russian text exists, but with English first
    // the key itself is shown.
    QTest::newRow("key only in second section") << enFirst << "English"
                                                << "TNS_ONLY_RU"
                                                << "TNS_ONLY_RU";
    QTest::newRow("russian first") << ruFirst << "Russian"
                                   << "TNS_PROGNAME"
                                   << "Тервейн";
    QTest::newRow("russian first, own key") << ruFirst << "Russian"
                                            << "TNS_ONLY_RU"
                                            << "Только здесь";
    QTest::newRow("missing key") << ruFirst << "Russian"
                                 << "TNS_NOWHERE"
                                 << "TNS_NOWHERE";
}

// Works through the global functions, not through a TLangFile of its own. Opening sets
// LanguageFile and LanguageName together, and TranslateKey reads from them, so the open call has
// to come first.
void TestTranslation::firstSectionIsTheLanguage()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, text);

    QString error;
    QVERIFY2(OpenLanguageFile(writeFile("Lang.ini", contents), &error), qPrintable(error));
    QCOMPARE(LanguageName, language);
    QVERIFY(LanguageFile);
    QCOMPARE(TranslateKey(key), text);
    QCOMPARE(LanguageSections().value(0), language);
}

// The contents are not used in the "missing file" row, where no file is written.
void TestTranslation::openFails_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("missing file") << false << QByteArray();
    QTest::newRow("empty file") << true << QByteArray();
    // The file is readable and even has a key, but without a section there is no language to
    // choose, so opening must fail.
    QTest::newRow("no section") << true << QByteArray("; only a comment\nTNS_PROGNAME=Tervane\n");
}

void TestTranslation::openFails()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, contents);

    // A file that was open before must not linger after a failed open.
    QVERIFY(OpenLanguageFile(writeFile("good.ini", "[English]\nK=v\n"), nullptr));

    // The name "absent.ini" must not be written by any other test, because the temporary directory
    // is shared and the file has to be missing.
    const QString path = create ? writeFile("bad.ini", contents) : m_dir.filePath("absent.ini");
    QString error;
    QVERIFY(!OpenLanguageFile(path, &error));
    QVERIFY(!error.isEmpty());
    // The message has to hold the path just as it was passed in, so that the reader learns which
    // file failed.
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(!LanguageFile);
    QVERIFY(LanguageName.isEmpty());
    // The good file gave K the text "v". Getting "K" back shows that its texts went away along
    // with the global pointer and name.
    QCOMPARE(TranslateKey("K"), QStringLiteral("K"));
}

void TestTranslation::withoutFileTheKeyIsShown()
{
    // Holds because init closed whatever an earlier test had opened. Translation must still work
    // in this state and give the key itself, not an empty text.
    QVERIFY(!LanguageFile);
    QCOMPARE(TranslateKey("TNS_PROGNAME"), QStringLiteral("TNS_PROGNAME"));
    QVERIFY(LanguageSections().isEmpty());
}

// The rows together describe the placeholders FormatText knows: an optional index with a colon, an
// optional minus, width and precision, then d or s in either letter case. Whatever cannot be
// filled stays in the text as written, so a bad translation still shows something readable.
void TestTranslation::format_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << "File %s not found." << QVariantList {"/x/a b.db"}
                          << "File /x/a b.db not found.";
    QTest::newRow("number") << "Works: %d" << QVariantList {2} << "Works: 2";
    QTest::newRow("negative number") << "%d" << QVariantList {-15} << "-15";
    // Larger than 2147483647, so the number must not pass through 32 bits on its way to the text.
    // The cast makes the variant hold a 64-bit value.
    QTest::newRow("large number") << "%d" << QVariantList {qlonglong(9000000000LL)} << "9000000000";
    // A text is accepted for %d if it reads as a whole number; the row with "many" shows the
    // opposite case.
    QTest::newRow("number given as text") << "%d" << QVariantList {"42"} << "42";
    QTest::newRow("number to %s") << "[%s]" << QVariantList {7} << "[7]";
    // Arguments without a placeholder are dropped silently, which is also what happens when a
    // missing key is shown in place of its format.
    QTest::newRow("no placeholder") << "Continue?" << QVariantList {3} << "Continue?";
    QTest::newRow("no placeholder, no args") << "Plain" << QVariantList {} << "Plain";
    QTest::newRow("extra args ignored") << "%d of" << QVariantList {1, 2, 3} << "1 of";
    QTest::newRow("two in order") << "%s has %d" << QVariantList {"Role", 2} << "Role has 2";
    // A doubled percent sign gives one and uses up no argument.
    QTest::newRow("percent sign") << "%d%% done" << QVariantList {50} << "50% done";
    QTest::newRow("upper case type") << "%D/%S" << QVariantList {1, "x"} << "1/x";
    // Indexes count from 0, so %1 takes "b" and %0 takes "a". This lets a translation change the
    // word order.
    QTest::newRow("indexed") << "%1:s, %0:s" << QVariantList {"a", "b"} << "b, a";
    // An index also moves the position for what follows: after %1 the plain %s takes argument 2,
    // "c", and not argument 0.
    QTest::newRow("index then next") << "%1:s %s" << QVariantList {"a", "b", "c"} << "b c";
    // Width is a minimum, filled with blanks on the left: 7 becomes three blanks and the digit.
    QTest::newRow("width") << "[%4d]" << QVariantList {7} << "[   7]";
    // The minus sign moves the filling to the right of the text.
    QTest::newRow("left width") << "[%-4s]" << QVariantList {"ab"} << "[ab  ]";
    // For numbers, precision is the least number of digits, filled with zeros. For text, in the
    // next row, it is the greatest number of characters kept.
    QTest::newRow("precision digits") << "%.3d" << QVariantList {7} << "007";
    QTest::newRow("precision text") << "%.2s" << QVariantList {"abcdef"} << "ab";
    // The first %d uses up the only argument, so the second stays visible.
    QTest::newRow("missing argument kept") << "%d and %d" << QVariantList {1} << "1 and %d";
    QTest::newRow("no arguments at all") << "Path: %s" << QVariantList {} << "Path: %s";
    QTest::newRow("not a number kept") << "%d rows" << QVariantList {"many"} << "%d rows";
    // A value with a fraction is neither rounded nor cut; the placeholder stays. The next row
    // shows that 3.0 is accepted because nothing is lost.
    QTest::newRow("fraction is not a whole number") << "%d" << QVariantList {2.5} << "%d";
    QTest::newRow("whole double") << "%d" << QVariantList {3.0} << "3";
    // An unknown type is copied as it stands and uses no argument, so "a" is still there for the
    // %s.
    QTest::newRow("unknown kind kept") << "%x %s" << QVariantList {"a"} << "%x a";
    QTest::newRow("trailing percent") << "100%" << QVariantList {} << "100%";
    // A percent sign followed by a bracket is not a placeholder and has to come through unchanged
    // for the printer macros.
    QTest::newRow("printer macro untouched") << "%[Today]" << QVariantList {} << "%[Today]";
    QTest::newRow("cyrillic") << "Работ у объекта: %d." << QVariantList {3} << "Работ у объекта: 3.";
}

// FormatText works on the text it is given and needs no open language file, so these rows run with
// the language closed.
void TestTranslation::format()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    QCOMPARE(FormatText(format, args), expected);
}

void TestTranslation::translateFormat()
{
    QVERIFY(OpenLanguageFile(writeFile("fmt.ini", "[English]\nTNS_NO_DB=No file %s here\n"), nullptr));
    // Looks the text up first and fills it afterwards; the argument is inserted where the
    // translated text puts its placeholder.
    QCOMPARE(TranslateFormat("TNS_NO_DB", {"/a.db"}), QStringLiteral("No file /a.db here"));
    // A missing key is shown as the key, which has no placeholder.
    QCOMPARE(TranslateFormat("TNS_USER_DEL", {2}), QStringLiteral("TNS_USER_DEL"));
}

void TestTranslation::shippedFileHasBothLanguages()
{
    QFile raw(shippedLangIni());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Decodes the file separately because TLangFile would not complain: one bad byte makes it read
    // the whole file as Windows-1251 and open it without an error, with every Cyrillic text
    // garbled.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding happens when the result is converted to QString, so hasError can be asked only
    // after this line.
    const QString text = utf8(raw.readAll());
    QVERIFY2(!utf8.hasError(), "Lang.ini must be UTF-8");
    QVERIFY(!text.startsWith(QChar(0xFEFF)));

    TLangFile file;
    QVERIFY(file.open(shippedLangIni()));
    // The order matters as much as the names, since the first section becomes the language the
    // program starts in.
    QCOMPARE(file.sections(), QStringList({"Russian", "English"}));

    const QStringList ru = file.keys("Russian");
    const QStringList en = file.keys("English");
    // Compares spelling exactly, letter case included, although lookups ignore case. A key has to
    // be written the same way in both sections.
    QCOMPARE(QSet<QString>(ru.begin(), ru.end()), QSet<QString>(en.begin(), en.end()));
    // A set drops repeats, so equal sizes mean that no key is listed twice.
    QCOMPARE(ru.size(), QSet<QString>(ru.begin(), ru.end()).size());
    QCOMPARE(ru, en); // same order keeps the two halves easy to compare by eye

    for (const QString& section : file.sections())
        for (const QString& key : file.keys(section)) {
            // The default is an empty text here and not the key, so that an empty result cannot be
            // mistaken for a translation.
            const QString value = file.readString(section, key, QString());
            QVERIFY2(!value.isEmpty(), qPrintable(section + u'/' + key + " is empty"));
            // Quotes in the file could keep blanks at the edges of a value; this rules such texts
            // out for the shipped file.
            QVERIFY2(value == value.trimmed(), qPrintable(section + u'/' + key));
        }
}

// Checks both directions for each language. With A and B expected and B and C present, A is
// reported as lacking and C as unused. A key removed from the program must therefore leave both
// the table and Lang.ini, or this test fails.
void TestTranslation::shippedFileHasEveryKey()
{
    TLangFile file;
    QVERIFY(file.open(shippedLangIni()));

    QSet<QString> expected;
    for (const char* key : kProgramKeys)
        expected.insert(QString::fromLatin1(key));
    // The kit lists its own texts, so they are added from there. A new kit text needs no entry in
    // kProgramKeys, but it does need a line in each section of Lang.ini.
    for (const kit::KitTextInfo& t : kit::kitTextList())
        expected.insert(KitTextKey(t.id));

    for (const QString& section : file.sections()) {
        const QStringList keys = file.keys(section);
        const QSet<QString> present(keys.begin(), keys.end());
        const QSet<QString> missing = expected - present;
        const QSet<QString> unknown = present - expected;
        QVERIFY2(missing.isEmpty(),
                 qPrintable(section + " lacks " + QStringList(missing.values()).join(", ")));
        QVERIFY2(unknown.isEmpty(),
                 qPrintable(section + " has unused " + QStringList(unknown.values()).join(", ")));
    }
}

void TestTranslation::shippedFormatKeysCarryTheirPlaceholder()
{
    TLangFile file;
    QVERIFY(file.open(shippedLangIni()));

    // Collects the keys that may contain a percent sign. Both loops below fill it, so it is
    // complete before the check of the remaining texts uses it to skip them.
    QSet<QString> formatKeys;
    for (const auto& f : kFormatKeys) {
        const QString key = QString::fromLatin1(f.key);
        const QString placeholder = QString::fromLatin1(f.placeholder);
        formatKeys.insert(key);
        for (const QString& section : file.sections()) {
            const QString text = file.readString(section, key, QString());
            const QString where = section + u'/' + key + ": " + text;
            QVERIFY2(text.count(placeholder) == f.count, qPrintable(where));
            // With the expected placeholders taken out, no percent sign may be left. This catches
            // a second kind such as "%s" beside "%d", a width such as "%5d", and also a doubled
            // "%%".
            QString rest = text;
            rest.remove(placeholder);
            QVERIFY2(!rest.contains(u'%'), qPrintable(where));
            // Formatting really puts every argument in.
            QVariantList args;
            // Each argument gets its own value, 1234567 and 1234568 or "/dir/0.db", so a text with
            // two placeholders cannot pass by showing the first argument twice.
            for (int i = 0; i < f.count; ++i)
                args << (placeholder == "%d" ? QVariant(1234567 + i)
                                             : QVariant(QStringLiteral("/dir/%1.db").arg(i)));
            const QString formatted = FormatText(text, args);
            // as_const keeps the range loop from detaching the list and making a needless copy.
            for (const QVariant& arg : std::as_const(args))
                QVERIFY2(formatted.contains(arg.toString()), qPrintable(where));
        }
    }

    // The kit's texts carry the placeholders of its English ones, %1 and on
    // (they are filled by the kit, never spliced into printer macros).
    static const QRegularExpression placeholderRx(QStringLiteral("%\\d"));
    // Lists the placeholders in sorted order, repeats included. A translation may therefore move
    // them, since "%2 of %1" and "%1 of %2" both give %1, %2, but it may not drop, add or repeat
    // one. Only the first digit after the percent sign is matched.
    auto placeholders = [](const QString& t) {
        QStringList out;
        for (auto it = placeholderRx.globalMatch(t); it.hasNext();)
            out << it.next().captured();
        out.sort();
        return out;
    };
    for (const kit::KitTextInfo& t : kit::kitTextList()) {
        const QString key = KitTextKey(t.id);
        // Added whether or not the text has placeholders, so the ban on percent signs further down
        // does not apply to the kit's texts.
        formatKeys.insert(key);
        for (const QString& section : file.sections()) {
            const QString text = file.readString(section, key, QString());
            // The English text built into the kit is the measure for both sections, the English
            // one in Lang.ini included.
            QCOMPARE(placeholders(text), placeholders(QString::fromUtf8(t.english)));
        }
    }

    // Other texts are not formats, but some are spliced into printer macros
    // ("%[" + text + "]"), so a stray "%" or bracket would break them.
    for (const QString& section : file.sections())
        for (const QString& key : file.keys(section)) {
            // Formats and kit texts were checked above by their own rules, and a percent sign is
            // allowed in them.
            if (formatKeys.contains(key))
                continue;
            const QString text = file.readString(section, key, QString());
            QVERIFY2(!text.contains(u'%'), qPrintable(section + u'/' + key + ": " + text));
        }
    for (const QString& section : file.sections()) {
        const QString today = file.readString(section, "TNS_TODAY", QString());
        // Inside "%[" + text + "]" a closing bracket in the text would end the macro early: "a]b"
        // would give "%[a]b]".
        QVERIFY(!today.contains(u'[') && !today.contains(u']'));
    }
}

// Guards texts that are more than labels, because code compares or stores them; a translator
// cannot see that from Lang.ini. The checks run for each section by itself, as only one language
// is open at a time. The last one leaves TNS_USER_NEW at most 27 characters: 50 less 22 for the
// date and time and 1 for the blank.
void TestTranslation::shippedTextsThatCodeComparesAreDistinct()
{
    TLangFile file;
    QVERIFY(file.open(shippedLangIni()));

    for (const QString& section : file.sections()) {
        // Reads from the section of the current pass, which it captures by reference, and gives an
        // empty text for a missing key.
        auto text = [&](const char* key) { return file.readString(section, key, QString()); };

        // Grouping nodes are told apart by looking for these texts in them.
        const QString null = text("TNS_NULL"), empty = text("TNS_EMPTY"), amount = text("TNS_AMOUNT");
        // Being different is not enough when the code searches inside a text: "no" and "none"
        // differ, yet one contains the other. An empty text fails too, because every string
        // contains it.
        QVERIFY2(!null.contains(empty) && !empty.contains(null), qPrintable(section));
        // A node that shows the null or empty text must not also be taken for one that shows the
        // amount.
        QVERIFY2(!null.contains(amount) && !empty.contains(amount), qPrintable(section));

        // The sort rows of the table properties dialog carry one of these two.
        QVERIFY2(text("TNS_ASC") != text("TNS_DESC"), qPrintable(section));

        // The summary view's rows are selected by their category text.
        const QStringList categories = {text("TNS_CATEGORY_WORK_PAMENTS"),
                                        text("TNS_CATEGORY_MATERIAL_SUPPLY"),
                                        text("TNS_CATEGORY_MATERIAL_DISTRIBUTION"),
                                        text("TNS_CATEGORY_PERSONAL_PAYMENTS"),
                                        text("TNS_CATEGORY_PAYMENTS"),
                                        text("TNS_CATEGORY_MONEY")};
        // Equal texts fall together in the set, so matching sizes mean that all of them differ.
        // Two equal ones would select the same rows of the summary view.
        QCOMPARE(QSet<QString>(categories.begin(), categories.end()).size(), categories.size());
        QVERIFY2(text("TNS_INOUT_INCOMES") != text("TNS_INOUT_CHARGES"), qPrintable(section));

        // Currency names are stored in a column of 25 characters.
        for (const char* key : {"TNS_DOLL", "TNS_EURO", "TNS_UE"}) {
            // The size counts UTF-16 units, so a Cyrillic letter counts as one here, whatever it
            // takes up in the UTF-8 file.
            QVERIFY2(text(key).size() <= 25, key);
            QVERIFY2(!text(key).contains(u'"'), key);
        }
        // A new user's name is this text, a blank and a date and time (at
        // most about 22 characters), in a column of 50.
        QVERIFY(text("TNS_USER_NEW").size() + 1 + 22 <= 50);
    }
}

// Follows the whole path the program takes, from opening the real file to translated and formatted
// texts. It depends on the Russian section being first in Lang.ini.
void TestTranslation::shippedFileStartsInRussian()
{
    QString error;
    QVERIFY2(OpenLanguageFile(shippedLangIni(), &error), qPrintable(error));
    QCOMPARE(LanguageName, QStringLiteral("Russian"));
    QCOMPARE(TranslateKey("TNS_PROGNAME"), QStringLiteral("Тервейн"));
    // The currency names are fixed word for word. They are stored as data, so a new wording would
    // no longer match records saved under the old one.
    QCOMPARE(TranslateKey("TNS_DOLL"), QStringLiteral("Доллар"));
    QCOMPARE(TranslateKey("TNS_EURO"), QStringLiteral("Евро"));
    QCOMPARE(TranslateKey("TNS_UE"), QStringLiteral("У.е."));
    // Checks only that the number got into the text, which leaves the wording free to change.
    QVERIFY(TranslateFormat("TNS_USER_DEL", {2}).contains(u'2'));
}

// Supplies main, which creates the application object and runs the tests. The include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header, so its
// generated code has to be compiled here.
QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
