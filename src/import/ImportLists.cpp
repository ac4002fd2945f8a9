/*
 * Describes what can be imported: per list, the fields a sheet column may be mapped to, and the
 * names and numbers the list itself goes by. Small helpers build the field tables and fold their
 * synonyms with FoldTitle, so a sheet's title must pass through the same function before it is
 * compared. ImportFields builds all tables on its first call and keeps them, and FindImportField
 * points into them. The remaining functions use the ImportList value as an array index, so the
 * enum and the arrays must keep one order; the two reverse searches try each list in turn.
 */
#include "import/ImportLists.h"

#include <QRegularExpression>

namespace {

// Synonyms are folded once, as the tables are built, so a comparison has to fold just the sheet's
// title. They are read as UTF-8 because many are Russian; names and keys are plain ASCII, for
// which Latin-1 is enough.
QStringList folded(std::initializer_list<const char*> titles)
{
    QStringList out;
    for (const char* t : titles)
        out << FoldTitle(QString::fromUtf8(t));
    return out;
}

// The braces fill ImportField's members by position: after the synonyms come table, key,
// nameColumn and column, empty here. A member added in the middle of the struct shifts them.
ImportField text(const char* name, const char* key, int size, std::initializer_list<const char*> syn)
{
    return {QString::fromLatin1(name),
            FieldKind::Text,
            QString::fromLatin1(key),
            size,
            folded(syn),
            {},
            {},
            {},
            {}};
}

ImportField of(const char* name, FieldKind kind, const char* key, std::initializer_list<const char*> syn)
{
    return {QString::fromLatin1(name), kind, QString::fromLatin1(key), 0, folded(syn), {}, {}, {}, {}};
}

ImportField lookup(const char* name, const char* key, std::initializer_list<const char*> syn,
                   const char* table, const char* tableKey, const char* column)
{
    ImportField f = of(name, FieldKind::Lookup, key, syn);
    f.table = QString::fromLatin1(table);
    f.key = QString::fromLatin1(tableKey);
    // The field's name serves twice: as the column of the list's view and as the name column of
    // the catalogue. A catalogue that calls its column otherwise would need a parameter of its
    // own.
    f.nameColumn = QString::fromLatin1(name);
    f.column = QString::fromLatin1(column);
    return f;
}

// Titles that are the same for several lists.
#define UNIT_TITLES "ед. изм.", "ед.изм.", "ед изм", "ед.", "единица", "единица измерения", "unit", "uom"
// These are macros because they expand into the braces of an initializer list, which an array
// could not do.
#define PRICE_TITLES                                                                                         \
    "цена", "расценка", "цена за ед.", "цена за единицу", "стоимость единицы", "price", "unit price", "rate"
#define SUM_TITLES "сумма", "итого", "стоимость", "sum", "total"
#define CURRENCY_TITLES "валюта", "currency"
#define COMMENT_TITLES                                                                                       \
    "примечание", "примечания", "комментарий", "комментарии", "comments", "comment", "note", "notes"
// "объём" and "объем" fold to one title, as FoldTitle turns ё into е.
#define AMOUNT_TITLES "количество", "кол-во", "кол.", "объём", "объем", "quantity", "qty", "amount", "volume"

// Most names here go into the insert statement as column names, so their spelling, "Commited"
// included, has to match the table. Title and Name_Currency are stored as the keys IObject and
// ICurrency instead. Units is the quantity and UnitWhat the unit's text; StoreRows multiplies
// Units by UnitPrice.
QList<ImportField> works()
{
    return {
        text("Name_Work", "TNS_WORK_NAME", 250,
             {"наименование", "наименование работ", "наименование работы", "работа", "работы", "название",
              "вид работ", "описание", "name", "work", "works", "description"}),
        of("Title", FieldKind::Object, "TNS_OBJECT", {"объект", "путь", "object", "path"}),
        of("BeginDate", FieldKind::Date, "TNS_WORK_BEGINDATE",
           {"начало", "дата начала", "дата", "с", "start", "start date", "begin", "date"}),
        of("EndDate", FieldKind::Date, "TNS_WORK_ENDDATE",
           {"окончание", "конец", "дата окончания", "по", "end", "end date", "finish"}),
        of("PersonAmountU", FieldKind::Number, "TNS_WORK_PERSONAMOUNTU", {"людей", "человек", "people"}),
        of("PersonAmountH", FieldKind::Number, "TNS_WORK_PERSONAMOUNT", {"часов", "человеко-часы", "hours"}),
        of("UnitPrice", FieldKind::Money, "TNS_WORK_COST", {PRICE_TITLES}),
        of("Units", FieldKind::Number, "TNS_WORK_AMOUNT", {AMOUNT_TITLES}),
        text("UnitWhat", "TNS_WORK_UNIT", 25, {UNIT_TITLES}),
        of("Summa", FieldKind::Money, "TNS_WORK_SUMMA", {SUM_TITLES}),
        of("Name_Currency", FieldKind::Currency, "TNS_CURRENCY", {CURRENCY_TITLES}),
        text("Comments", "TNS_COMMENTS", 250, {COMMENT_TITLES}),
        of("Active", FieldKind::Flag, "TNS_ACTIVE", {"активна", "active"}),
        of("Commited", FieldKind::Flag, "TNS_COMMITED", {"выполнена", "выполнено", "committed", "done"}),
    };
}

// Name_Material and Mark_Material together pick a row of Materials, whose key is stored as
// IMaterial; neither is written to the supply row. The quantity is Amount here, not Units as in
// works.
QList<ImportField> supply()
{
    return {
        of("Name_Material", FieldKind::Material, "TNS_MATERIAL_NAME",
           {"материал", "наименование", "название", "наименование материала", "material", "name"}),
        text("Mark_Material", "TNS_MATERIAL_MARK", 50,
             {"марка", "бренд", "артикул", "mark", "brand", "model"}),
        text("Vendor", "TNS_RASMAT_VENDOR", 50,
             {"поставщик", "продавец", "магазин", "vendor", "supplier", "seller"}),
        lookup("Name_State", "TNS_RASMAT_STATE", {"состояние", "статус", "state", "status"}, "SupplyState",
               "ID_State", "IState"),
        of("AskDate", FieldKind::Date, "TNS_RASMAT_ASKDATE", {"заказано", "дата заказа", "заказ", "ordered"}),
        of("SetDate", FieldKind::Date, "TNS_RASMAT_SETDATE",
           {"получено", "дата получения", "поставка", "дата поставки", "received", "delivered"}),
        of("BuyDate", FieldKind::Date, "TNS_RASMAT_BUYDATE", {"оплачено", "дата оплаты", "оплата", "paid"}),
        of("Amount", FieldKind::Number, "TNS_AMOUNT", {AMOUNT_TITLES}),
        text("Unit", "TNS_UNIT", 25, {UNIT_TITLES}),
        of("UnitPrice", FieldKind::Money, "TNS_PRICE", {PRICE_TITLES}),
        of("Summa", FieldKind::Money, "TNS_WORK_SUMMA", {SUM_TITLES}),
        of("Name_Currency", FieldKind::Currency, "TNS_CURRENCY", {CURRENCY_TITLES}),
        text("Comments", "TNS_COMMENTS", 128, {COMMENT_TITLES}),
        of("Active", FieldKind::Flag, "TNS_ACTIVE", {"активна", "active"}),
        of("Commited", FieldKind::Flag, "TNS_COMMITED", {"выполнена", "committed", "done"}),
    };
}

// Name_Material is plain text here, since the row is itself the material, while in supply the same
// name refers to one. Kind, use and maker are catalogue rows, stored by key.
QList<ImportField> materials()
{
    return {
        text("Name_Material", "TNS_MATERIAL_NAME", 50,
             {"наименование", "название", "материал", "наименование материала", "товар", "name", "material",
              "product"}),
        text("Mark_Material", "TNS_MATERIAL_MARK", 50,
             {"марка", "бренд", "артикул", "mark", "brand", "model"}),
        lookup("Name_MatName", "TNS_MATERIAL_MATNAME", {"вид", "тип", "группа", "kind", "type", "group"},
               "MatName", "ID_MatName", "IMatName"),
        lookup("Name_Construct", "TNS_MATERIAL_CONSTRUCT", {"условия", "применение", "use", "conditions"},
               "Construct", "ID_Construct", "IConstruct"),
        lookup("Name_Maker", "TNS_MATERIAL_MAKER", {"производитель", "изготовитель", "maker", "manufacturer"},
               "Makers", "ID_Maker", "IMaker"),
        text("SrokGod", "TNS_MATERIAL_SROKGOD", 25, {"срок годности", "годен", "shelf life"}),
        text("SrokSlu", "TNS_MATERIAL_SROKSLU", 25, {"срок службы", "service life"}),
        text("Comments", "TNS_MATERIAL_COMMENTS", 255, {COMMENT_TITLES}),
    };
}

// FIO decides whether a person is already there: StoreRows skips a row whose name the table or an
// earlier row has.
QList<ImportField> persons()
{
    return {
        text("FIO", "TNS_FIO", 50,
             {"фио", "ф.и.о.", "ф. и. о.", "имя", "сотрудник", "работник", "фамилия имя отчество", "name",
              "full name", "person", "employee"}),
        text("Address", "TNS_ADDRESS", 50, {"адрес", "address"}),
        text("Phone", "TNS_PHONE", 25, {"телефон", "тел.", "тел", "phone", "telephone", "mobile"}),
        text("Comments", "TNS_COMMENTS", 250, {COMMENT_TITLES}),
        lookup("Name_PersonStatus", "TNS_STATUS", {"статус", "должность", "status", "position"},
               "PersonStatus", "ID_PersonStatus", "IPersonStatus"),
    };
}

} // namespace

// Brings different spellings of a title to one string: "Ед. изм.:" loses its case, then the colon,
// then the space and dots, and becomes "едизм". The result is for comparing, not for showing.
QString FoldTitle(const QString& title)
{
    QString s = title.toCaseFolded();
    // Case folding has already made Ё small, so one replacement covers both letters.
    s.replace(QChar(0x0451), QChar(0x0435)); // ё
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    s = s.simplified();
    // Trimming inside the loop lets marks separated by spaces go too: "цена * :" becomes "цена *"
    // and then "цена".
    while (!s.isEmpty() && (s.endsWith(QLatin1Char(':')) || s.endsWith(QLatin1Char('*'))))
        s = s.left(s.size() - 1).trimmed();
    // "Ед.изм" and "ед. изм." are one title.
    s.remove(QLatin1Char(' '));
    // Inner dots go as well, so "Ф.И.О." and "ФИО" are equal.
    s.remove(QLatin1Char('.'));
    return s;
}

// The array follows the order of ImportList. It is never changed after the first call, so
// references and pointers into it stay valid while the program runs.
const QList<ImportField>& ImportFields(ImportList list)
{
    static const QList<ImportField> lists[] = {works(), supply(), materials(), persons()};
    return lists[int(list)];
}

// Ignores case but does not fold: it expects a field's name such as "UnitPrice", not a sheet's
// title. Gives null for an unknown name, which callers have to check.
const ImportField* FindImportField(ImportList list, const QString& name)
{
    for (const ImportField& f : ImportFields(list))
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString ImportListName(ImportList list)
{
    static const char* const names[] = {"works", "supply", "materials", "persons"};
    return QString::fromLatin1(names[int(list)]);
}

// A list added to the enum must be added to this loop too, or its name is not found.
std::optional<ImportList> ImportListByName(const QString& name)
{
    for (ImportList l : {ImportList::Works, ImportList::Supply, ImportList::Materials, ImportList::Persons})
        if (ImportListName(l).compare(name, Qt::CaseInsensitive) == 0)
            return l;
    return std::nullopt;
}

// StoreRows asks for the user's rights with this number, so a wrong entry would check the rights
// of another list.
int ImportRightsTarget(ImportList list)
{
    static const int targets[] = {2, 3, 21, 26};
    return targets[int(list)];
}

// The reverse of ImportRightsTarget: 21 gives Materials, and a number outside the four gives
// nothing.
std::optional<ImportList> ImportListOfTarget(int target)
{
    for (ImportList l : {ImportList::Works, ImportList::Supply, ImportList::Materials, ImportList::Persons})
        if (ImportRightsTarget(l) == target)
            return l;
    return std::nullopt;
}

QString ImportTable(ImportList list)
{
    static const char* const tables[] = {"Works", "Supply", "Materials", "Persons"};
    return QString::fromLatin1(tables[int(list)]);
}

// Names the column a new row's key is read from; it has to belong to the table ImportTable gives
// for the same list.
QString ImportKey(ImportList list)
{
    static const char* const keys[] = {"ID_Work", "ID_Supply", "ID_Material", "ID_Person"};
    return QString::fromLatin1(keys[int(list)]);
}

QString ImportListCaptionKey(ImportList list)
{
    static const char* const keys[] = {"TNS_WORKS", "TNS_SUPPLY", "TNS_MATERIALS", "TNS_PERSONAL"};
    return QString::fromLatin1(keys[int(list)]);
}
