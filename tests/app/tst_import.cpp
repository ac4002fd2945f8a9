// Rows of spreadsheets into the lists: the same sheet written as csv (UTF-8
// and CP1251), xlsx, ods and xls by LibreOffice gives the same stored rows;
// a bad cell refuses its row with its line; a cancel or a missing right
// stores nothing; an export of a list imports back into a new database.

#include "import/CellReading.h"
#include "import/ColumnMatch.h"
#include "import/ImportRows.h"
#include "import/SheetReader.h"
#include "kit/ui/Abort.h"
#include "shared/Globals.h"
#include "shared/Translation.h"
#include "support/TestProgram.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

// On screen it looks like a plain space, so the texts below join it in by name.
const QChar kNbsp(0x00A0);

// Empty when the program is not on the search path; the tests that need it then skip their row.
QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// The works sheet: a title over the header, Cyrillic names, a quantity with
// a no-break space between thousands, a price with the rouble written after
// it, dates as text in two forms, as a date cell and as a serial number, a
// formula, an empty row and a bad quantity.
struct WorksSheet {
    // The order fixes the column indexes used by both writers: quantity is 2, price 3, sum 4,
    // begin 5 and end 6.
    static QStringList header()
    {
        return {"Наименование", "Ед. изм.", "Кол-во", "Цена", "Сумма", "Начало", "Окончание"};
    }
    // It stands in the first line, so the header is in the second and FindHeaderRow has to pass
    // over a line that names no fields.
    static QString title() { return QStringLiteral("Смета: дом на Лесной"); }
};

// Takes bytes already encoded and writes them without changing line ends. QVERIFY leaves with a
// bare return, which is why this returns nothing. The file is closed on return, so a reader may
// open it straight after.
void writeCsv(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Cells are joined without quotes, so the delimiter must not occur in any of them. A comma would
// not do: the quantity 234,56 would fall into two cells.
QString worksCsvText(QChar d)
{
    const QString q = QStringLiteral("1") + kNbsp + QStringLiteral("234,56");
    QStringList lines;
    lines << WorksSheet::title();
    lines << WorksSheet::header().join(d);
    lines << QStringList {"Штукатурка стен", "м²", q, "14 000 р.", "", "01.02.2024", "2024-03-05"}.join(d);
    // The sum is 2510 on purpose of the check below: 10 times 250,5 is 2505, so a stored 2510 can
    // only come from the sum cell. The number 45352 is a day serial and means 1 March 2024.
    lines << QStringList {"Покраска потолка", "м2", "10", "250,5", "2510", "45352", ""}.join(d);
    lines << QString();
    // Only the quantity is bad here; name, unit and price could be stored, so the refusal has to
    // come from abc.
    lines << QStringList {"Плитка", "шт", "abc", "100", "", "", ""}.join(d);
    // The currency stands before the price, and the sum is left empty: 2,5 times 40 gives 100.
    lines << QStringList {"Демонтаж", "м3", "2,5", "$ 40", "", "15.01.2024", ""}.join(d);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The same sheet as a workbook of its own: the title merged over the
// header, a real date cell, a serial number, a formula with its result.
bool writeWorksXlsx(const QString& path)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Работы");
    // The format belongs to the workbook and is released with it, so nothing is freed here.
    lxw_format* dateFormat = workbook_add_format(wb);
    // A date cell is a number with a date format; without the format this would be just another
    // serial number.
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    worksheet_merge_range(ws, 0, 0, 0, 6, WorksSheet::title().toUtf8().constData(), nullptr);
    const QStringList header = WorksSheet::header();
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(ws, 1, lxw_col_t(c), header[c].toUtf8().constData(), nullptr);
    auto text = [&](int r, int c, const QString& s) {
        worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), s.toUtf8().constData(), nullptr);
    };
    text(2, 0, QStringLiteral("Штукатурка стен"));
    text(2, 1, QStringLiteral("м²"));
    text(2, 2, QStringLiteral("1") + kNbsp + QStringLiteral("234,56"));
    text(2, 3, QStringLiteral("14 000 р."));
    // The begin of this row is a real date cell, while its end, written below, is text in ISO
    // form. Both must come out as dates of the same kind.
    lxw_datetime begin = {2024, 2, 1, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 5, &begin, dateFormat);
    text(2, 6, QStringLiteral("2024-03-05"));
    text(3, 0, QStringLiteral("Покраска потолка"));
    text(3, 1, QStringLiteral("м2"));
    worksheet_write_number(ws, 3, 2, 10, nullptr);
    worksheet_write_number(ws, 3, 3, 250.5, nullptr);
    // The library does not work formulas out, so the result is passed along with the formula. Row
    // index 3 is row 4 of the sheet: C4 is 10, D4 is 250.5, and 10 times 250.5 plus 5 is 2510.
    worksheet_write_formula_num(ws, 3, 4, "=C4*D4+5", nullptr, 2510);
    // No format is given, so the cell holds a bare number and nothing in it says that it is a
    // date.
    worksheet_write_number(ws, 3, 5, 45352, nullptr);
    text(5, 0, QStringLiteral("Плитка"));
    text(5, 1, QStringLiteral("шт"));
    text(5, 2, QStringLiteral("abc"));
    worksheet_write_number(ws, 5, 3, 100, nullptr);
    text(6, 0, QStringLiteral("Демонтаж"));
    text(6, 1, QStringLiteral("м3"));
    // A quantity as text with a decimal comma, where the painting row has a number cell.
    text(6, 2, QStringLiteral("2,5"));
    text(6, 3, QStringLiteral("$ 40"));
    text(6, 5, QStringLiteral("15.01.2024"));
    // The file is written only at this point, so its success is the success of the whole function.
    // The call also frees the workbook, which must not be used afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Stored works, one line each, in key order.
QStringList storedWorks(TestProgram& p)
{
    QStringList out;
    // Keys grow as rows are added, so key order is the order in which the rows were stored, and
    // the result can be compared with the sheet line by line.
    const kit::Connection::Rows rows = p.conn().select(
        QStringLiteral("select Name_Work, UnitWhat, Units, UnitPrice, Summa, ICurrency, BeginDate, "
                       "EndDate, IObject from Works order by ID_Work;"));
    for (const QVariantList& r : rows.rows) {
        QStringList cells;
        // A null is spelled out, so it differs from an empty string in the comparison.
        for (const QVariant& v : r)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Numbers, dates and titles are tested on the reading functions alone. The tests that store rows
// each make a TestProgram of their own, so no stored row passes from one test to the next; only
// the folder for the written files is shared, which is why their names differ. importFile runs the
// usual chain from a file to the database, and some tests take that chain apart to look at a step
// between.
class TestImport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_profile; // LibreOffice's own profile, so parallel runs do not meet
    QString m_files;
    int m_runs = 0;

    // LibreOffice converts source into format in folder; the new file's path.
    // A csv source is read with semicolons, UTF-8, en-US, formulas evaluated.
    QString convert(const QString& source, const QString& format, const QString& folder)
    {
        QDir().mkpath(folder);
        // A profile of its own for each run: a call that meets a LibreOffice
        // still running on the same profile is handed to it without the
        // import options.
        const QString profile = m_profile.filePath(QStringLiteral("run%1").arg(++m_runs));
        // LibreOffice takes the profile folder as a file URL, not as a plain path.
        QStringList args {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                          QStringLiteral("--headless")};
        // Text says nothing about its own encoding, delimiter or number format, so these are given
        // for a csv. A workbook carries its own and gets no options.
        if (source.endsWith(QLatin1String(".csv")))
            args << QStringLiteral("--infilter=CSV:59,34,76,1,,1033,false,true,false,false,false,-1,true");
        args << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << folder << source;
        QProcess p;
        p.start(soffice(), args);
        // Running over three minutes or ending with an error gives the empty path, which callers
        // treat as a failed conversion.
        if (!p.waitForFinished(180000) || p.exitCode() != 0)
            return {};
        // The new file keeps the source's name up to the last dot: works-formula.csv turned into
        // ods becomes works-formula.ods in the folder. Its presence is checked too, so a path that
        // is returned always names a file.
        const QString out =
            QDir(folder).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + format);
        return QFileInfo::exists(out) ? out : QString();
    }

    // Goes from the file to its first sheet, finds the header row, matches the columns to fields,
    // prepares the rows and stores them. The workbook must have at least one sheet. Materials are
    // not asked to be created, and no progress is given, so nothing cancels the run.
    ImportResult importFile(TestProgram& program, const QString& path, ImportList list, int object,
                            const TextFileOptions& text = {})
    {
        const Workbook book = ReadWorkbook(path, text);
        const Sheet& sheet = book.sheets.front();
        const int header = FindHeaderRow(sheet, list);
        const QStringList fields = MatchColumns(sheet, header, list);
        ImportOptions options;
        options.list = list;
        options.objectId = object;
        return StoreRows(&program.conn(), PrepareRows(sheet, header, fields, list), options);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The language is needed early: a table of titles further down takes one of its rows from
        // the translated texts.
        QVERIFY(openTestLanguage());
        QVERIFY(m_dir.isValid());
        m_files = m_dir.filePath(QStringLiteral("files"));
        QDir().mkpath(m_files);
    }

    void numbersAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("currency"); // 0: none written
        QTest::newRow("comma") << "250,5" << true << 250.5 << 0;
        QTest::newRow("point") << "250.5" << true << 250.5 << 0;
        // Spaces of all three kinds, plain, no-break and narrow no-break, separate thousands and
        // are dropped: 1 234,56 is 1234.56.
        QTest::newRow("space thousands") << "1 234,56" << true << 1234.56 << 0;
        QTest::newRow("no-break space")
            << QStringLiteral("1") + kNbsp + QStringLiteral("234,56") << true << 1234.56 << 0;
        QTest::newRow("narrow no-break space") << QStringLiteral("1\u202F234") << true << 1234.0 << 0;
        // With both signs present the last one marks the decimals: 1.234.567,8 and 1,234,567.8 are
        // the same number. A sign that repeats can only separate thousands, so 1,234,567 is whole,
        // while the one comma in 250,5 is decimal.
        QTest::newRow("point thousands, comma decimals") << "1.234.567,8" << true << 1234567.8 << 0;
        QTest::newRow("comma thousands, point decimals") << "1,234,567.8" << true << 1234567.8 << 0;
        QTest::newRow("commas only thousands") << "1,234,567" << true << 1234567.0 << 0;
        QTest::newRow("minus") << "-12,5" << true << -12.5 << 0;
        // The point after р belongs to the currency and must not be read as a decimal point. The
        // currency keys are 1 for roubles, 2 for dollars, 3 for euros and 4 for conventional
        // units.
        QTest::newRow("roubles р.") << "14 000 р." << true << 14000.0 << 1;
        QTest::newRow("roubles sign") << "14000₽" << true << 14000.0 << 1;
        QTest::newRow("roubles руб") << "99,90 руб." << true << 99.9 << 1;
        QTest::newRow("dollars before") << "$ 40" << true << 40.0 << 2;
        QTest::newRow("dollars after") << "40$" << true << 40.0 << 2;
        QTest::newRow("euros") << "€12,30" << true << 12.3 << 3;
        QTest::newRow("conventional units") << "5 у.е." << true << 5.0 << 4;
        QTest::newRow("letters") << "abc" << false << 0.0 << 0;
        // A range is refused as a whole; taking its first number would store a value nobody wrote.
        QTest::newRow("two numbers") << "12 - 14" << false << 0.0 << 0;
        QTest::newRow("unknown currency") << "12 XYZ" << false << 0.0 << 0;
        // Each of the two currencies would be accepted alone, but together they leave no single
        // answer.
        QTest::newRow("two currencies") << "$12 р." << false << 0.0 << 0;
        QTest::newRow("empty") << "  " << false << 0.0 << 0;
    }
    void numbersAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        QFETCH(int, currency);
        // Stays empty when the text names no currency, which the table writes as 0.
        std::optional<int> cur;
        const std::optional<double> v = ReadNumberText(text, &cur);
        QCOMPARE(v.has_value(), ok);
        // For refused text there is no value to compare, and its currency is left unchecked.
        if (!ok)
            return;
        QCOMPARE(*v, value);
        QCOMPARE(cur.value_or(0), currency);
    }

    void datesAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("dd.mm.yyyy") << "01.02.2024" << QDate(2024, 2, 1);
        QTest::newRow("d.m.yyyy") << "1.2.2024" << QDate(2024, 2, 1);
        // A year of two digits falls in this century here: 24 is 2024.
        QTest::newRow("dd.mm.yy") << "01.02.24" << QDate(2024, 2, 1);
        QTest::newRow("iso") << "2024-03-05" << QDate(2024, 3, 5);
        QTest::newRow("iso with a time") << "2024-03-05 10:30:00" << QDate(2024, 3, 5);
        // Slashes are read day first, so 05/03/2024 is 5 March and not 3 May.
        QTest::newRow("slashes") << "05/03/2024" << QDate(2024, 3, 5);
        QTest::newRow("serial") << "45352" << QDate(2024, 3, 1);
        // Spreadsheets count a 29 February 1900 that never was, as day 60. Serial 1 is 1 January,
        // but 61 is 1 March, really the 60th day of that year. A reader with a single base date
        // gets one of the two rows wrong.
        QTest::newRow("serial of 1 January 1900") << "1" << QDate(1900, 1, 1);
        QTest::newRow("serial after the false leap day") << "61" << QDate(1900, 3, 1);
        // Text that gives no date returns an invalid one, which equals the empty QDate of the
        // table.
        QTest::newRow("no month 13") << "01.13.2024" << QDate();
        QTest::newRow("words") << "вчера" << QDate();
    }
    void datesAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(ReadDateText(text), date);
    }

    void titlesMatchFields_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        // The list travels through the table as a number and is turned back into the enum in the
        // test.
        const int w = int(ImportList::Works), s = int(ImportList::Supply), m = int(ImportList::Materials),
                  p = int(ImportList::Persons);
        QTest::newRow("Наименование") << w << "Наименование"
                                      << "Name_Work";
        QTest::newRow("РАБОТА") << w << "РАБОТА"
                                << "Name_Work";
        QTest::newRow("ед.изм") << w << "ед.изм"
                                << "UnitWhat";
        // The title tested ends in a colon and has points and a space; ед.изм above has no space.
        // Both lead to the same field.
        QTest::newRow("Ед. изм.") << w << "Ед. изм.:"
                                  << "UnitWhat";
        QTest::newRow("Кол-во") << w << "Кол-во"
                                << "Units";
        // This title and the next differ in ё and е, and in the case of the first letter, and must
        // find the same field.
        QTest::newRow("Объём") << w << "Объём"
                               << "Units";
        QTest::newRow("Объем") << w << "объем"
                               << "Units";
        QTest::newRow("Расценка") << w << "Расценка"
                                  << "UnitPrice";
        QTest::newRow("Quantity") << w << "Quantity"
                                  << "Units";
        QTest::newRow("Unit price") << w << "Unit Price"
                                    << "UnitPrice";
        QTest::newRow("Сумма") << w << "Сумма"
                               << "Summa";
        QTest::newRow("Валюта") << w << "Валюта"
                                << "Name_Currency";
        // The title comes from the translation, so a list exported under the grid's own headings
        // is recognised on the way back.
        QTest::newRow("the works grid's own title") << w << TranslateKey("TNS_WORK_BEGINDATE") << "BeginDate";
        QTest::newRow("a field's name") << w << "PersonAmountH"
                                        << "PersonAmountH";
        // An unknown title gives an empty field name, the same mark that stands for a column left
        // out of the import.
        QTest::newRow("unknown") << w << "Прораб"
                                 << "";
        QTest::newRow("supply brand") << s << "Марка"
                                      << "Mark_Material";
        QTest::newRow("supply vendor") << s << "Поставщик"
                                       << "Vendor";
        QTest::newRow("material maker") << m << "Производитель"
                                        << "Name_Maker";
        QTest::newRow("person name") << p << "Ф.И.О."
                                     << "FIO";
        QTest::newRow("person phone") << p << "Тел."
                                      << "Phone";
    }
    void titlesMatchFields()
    {
        QFETCH(int, list);
        QFETCH(QString, title);
        QFETCH(QString, field);
        QCOMPARE(FieldOfTitle(ImportList(list), title), field);
    }

    void theSheetInEveryFormatStoresTheSameRows_data()
    {
        QTest::addColumn<QString>("format");
        // The format name chooses the way the file is made. With csv- in front, LibreOffice
        // converts the csv to the format after the dash; xlsx, ods and xls are converted from the
        // workbook of writeWorksXlsx.
        QTest::newRow("csv UTF-8, semicolons") << "csv";
        QTest::newRow("csv CP1251, tabs") << "csv1251";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx from the csv") << "csv-xlsx";
        QTest::newRow("ods from the csv") << "csv-ods";
    }
    void theSheetInEveryFormatStoresTheSameRows()
    {
        QFETCH(QString, format);
        QString path;
        if (format == QLatin1String("csv")) {
            path = m_dir.filePath(QStringLiteral("works.csv"));
            writeCsv(path, worksCsvText(QLatin1Char(';')).toUtf8());
        } else if (format == QLatin1String("csv1251")) {
            path = m_dir.filePath(QStringLiteral("works1251.txt"));
            // CP1251 has no "²" and no narrow spaces: the text with a plain "2".
            QString text = worksCsvText(QLatin1Char('\t'));
            text.replace(QStringLiteral("м²"), QStringLiteral("м2"));
            QByteArray bytes;
            // The text is encoded by hand. In CP1251 the letters from А to я lie in one run, so
            // U+0410 becomes 0xC0 and U+044F becomes 0xFF. The letter ё is outside that run, so a
            // new cell containing it would stop the test here.
            for (QChar ch : text) {
                const ushort u = ch.unicode();
                if (u < 0x80)
                    bytes.append(char(u));
                else if (u >= 0x410 && u <= 0x44F)
                    bytes.append(char(u - 0x410 + 0xC0));
                else if (u == 0xA0)
                    bytes.append(char(0xA0));
                else
                    QFAIL("a character CP1251 is not written for here");
            }
            writeCsv(path, bytes);
            // Both answers come from the bytes alone. importFile below is given no options for
            // this file either, so the reading depends on the same kind of detection.
            const TextFileOptions found = DetectTextFile(bytes);
            QCOMPARE(found.encoding, QStringLiteral("CP1251"));
            QCOMPARE(found.delimiter, QChar(QLatin1Char('\t')));
        } else if (format.startsWith(QLatin1String("csv-"))) {
            // Skips this row of the table only; the two csv rows still run without LibreOffice.
            if (soffice().isEmpty())
                QSKIP("soffice (LibreOffice) is not installed");
            // The sum of the second row as a formula LibreOffice works out.
            const QString source = m_dir.filePath(QStringLiteral("works-formula.csv"));
            // C4 is the quantity 10, and 10 times 250.5 plus 5 gives the same 2510. The price
            // stands in the formula itself, because D4 holds 250,5 and the en-US import does not
            // take a comma as the decimal sign.
            writeCsv(source,
                     worksCsvText(QLatin1Char(';'))
                         .replace(QStringLiteral(";2510;"), QStringLiteral(";=C4*250.5+5;"))
                         .toUtf8());
            // Cutting four characters turns csv-ods into ods. Each format has its own output
            // folder.
            path = convert(source, format.mid(4), m_dir.filePath(QStringLiteral("lo-") + format));
            QVERIFY2(!path.isEmpty(), "LibreOffice did not convert the csv");
        } else {
            if (soffice().isEmpty())
                QSKIP("soffice (LibreOffice) is not installed");
            const QString written = m_dir.filePath(QStringLiteral("works-source.xlsx"));
            QVERIFY(writeWorksXlsx(written));
            // Even xlsx goes through LibreOffice, so that row reads a workbook LibreOffice has
            // saved. The result has the source's name, and the separate folder keeps it from
            // overwriting the source.
            path = convert(written, format, m_dir.filePath(QStringLiteral("lo-") + format));
            QVERIFY2(!path.isEmpty(), "LibreOffice did not convert the workbook");
        }
        TestProgram program;
        QVERIFY(program.isValid());
        const int house = program.rows().object(QStringLiteral("Дом"));
        const ImportResult r = importFile(program, path, ImportList::Works, house);
        // Gathered first, so that a wrong count of added rows is reported along with the reasons
        // for the refusals.
        QStringList refusals;
        for (const ImportRefusal& x : r.refused)
            refusals << QStringLiteral("%1: %2").arg(x.line).arg(x.reason);
        QVERIFY2(r.added == 3, qPrintable(refusals.join(QLatin1String("; "))));
        QCOMPARE(r.refused.size(), 1);
        // The sheet's own line, with title, header and the empty line counted. It is the number a
        // user sees in the spreadsheet.
        QCOMPARE(r.refused.first().line, 6);
        QVERIFY2(r.refused.first().reason.contains(QStringLiteral("abc")),
                 qPrintable(r.refused.first().reason));
        QVERIFY(!r.cancelled);
        const QString h = QString::number(house);
        // Only the CP1251 text was written with a plain 2, so only there is the unit expected that
        // way; in the other formats the sign has to survive.
        const QString squareMetres =
            format == QLatin1String("csv1251") ? QStringLiteral("м2") : QStringLiteral("м²");
        // Fields follow the select in storedWorks. In the first row 1234.56 times 14000 gives
        // 17283840, and in the last 2.5 times 40 gives 100. Currency 1 comes from р. and 2 from
        // the dollar sign.
        const QStringList expected = {
            // The sum of a row without one: quantity times price.
            QStringLiteral("Штукатурка стен|%1|1234.56|14000|17283840|1|2024-02-01|2024-03-05|%2")
                .arg(squareMetres, h),
            // No currency written: the default one; the sum the formula gave,
            // except in xls: libfreexl (1.0) hands a formula cell over empty,
            // and the sum is then made from quantity and price.
            QStringLiteral("Покраска потолка|м2|10|250.5|%1|2|2024-03-01|null|%2")
                .arg(format == QLatin1String("xls") ? QStringLiteral("2505") : QStringLiteral("2510"), h),
            QStringLiteral("Демонтаж|м3|2.5|40|100|2|2024-01-15|null|%1").arg(h),
        };
        QCOMPARE(storedWorks(program), expected);
        // One new key for each row added; the refused row leaves none.
        QCOMPARE(r.newKeys.size(), 3);
    }

    void cancelHalfWayStoresNothing()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        const int house = program.rows().object(QStringLiteral("Дом"));
        QString text = QStringLiteral("Наименование;Материал;Марка;Кол-во\n");
        QList<ImportRow> rows;
        for (int i = 0; i < 40; ++i) {
            ImportRow row;
            row.line = i + 2;
            row.values.insert(QStringLiteral("Name_Material"), QStringLiteral("Кирпич %1").arg(i));
            row.values.insert(QStringLiteral("Amount"), 10);
            rows << row;
        }
        ImportOptions options;
        options.list = ImportList::Supply;
        // Materials are created along the way, so the cancel has rows of two tables to undo.
        options.createMaterials = true;
        // Returning false asks for a stop. It happens once 20 of the 40 rows are reported done,
        // when part of the work has already been carried out.
        options.progress = [](qint64 done, qint64) { return done < 20; };
        const ImportResult r = StoreRows(&program.conn(), rows, options);
        QVERIFY(r.cancelled);
        QCOMPARE(r.added, 0);
        // Zero rows, not twenty: the run is stored as a whole or not at all.
        QCOMPARE(program.count(QStringLiteral("select count(*) from Supply;")), 0);
        // The materials made for the first rows went with them.
        QCOMPARE(program.count(QStringLiteral("select count(*) from Materials;")), 0);
        Q_UNUSED(house);
    }

    void aRoleWithoutAddCannotImport_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("target");
        QTest::newRow("works") << int(ImportList::Works) << 2;
        QTest::newRow("supply") << int(ImportList::Supply) << 3;
        QTest::newRow("materials") << int(ImportList::Materials) << 21;
        QTest::newRow("persons") << int(ImportList::Persons) << 26;
    }
    void aRoleWithoutAddCannotImport()
    {
        QFETCH(int, list);
        QFETCH(int, target);
        TestProgram program;
        QVERIFY(program.isValid());
        const int house = program.rows().object(QStringLiteral("Дом"));
        // Reading and editing, everything else there.
        program.useRole({{target, QStringLiteral("RED")}});
        ImportRow row;
        row.line = 2;
        // One row carries a name for each of the four lists: works use Name_Work, supply and
        // materials Name_Material, persons FIO. Each list takes the one it knows, so the same row
        // serves the whole table.
        for (const char* f : {"Name_Work", "Name_Material", "FIO"})
            row.values.insert(QLatin1String(f), QStringLiteral("Новое"));
        ImportOptions options;
        options.list = ImportList(list);
        options.objectId = house;
        options.createMaterials = true;
        // A missing right stops the run with an exception; it is not reported as a refusal of
        // single rows.
        QVERIFY_THROWS_EXCEPTION(kit::Abort, StoreRows(&program.conn(), {row}, options));
        QCOMPARE(
            program.count(QStringLiteral("select count(*) from [%1];").arg(ImportTable(ImportList(list)))),
            0);
        // With "A" the same row goes in.
        program.exec(QStringLiteral("update Oper set CodeOper = 'READ' where IRole = 5;"));
        // The same connection and the same row are used again, so the letter A is the only thing
        // that changed between the refusal and the success.
        QCOMPARE(StoreRows(&program.conn(), {row}, options).added, 1);
    }

    void personsFoundByFullNameAreNotAddedTwice()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        // Stored beforehand with capitals, while the file has the name in small letters, so the
        // match must ignore case.
        program.rows().person(QStringLiteral("Иванов Иван Иванович"));
        const QString path = m_dir.filePath(QStringLiteral("people.csv"));
        writeCsv(path,
                 QStringLiteral("ФИО;Телефон;Адрес;Должность\n"
                                "иванов иван иванович;111;;Прораб\n"
                                "Петров Пётр;+7 900 000-00-00;ул. Лесная, 5;Прораб\n"
                                "Сидоров;;;Каменщик\n")
                     .toUtf8());
        // Persons are imported with 0 as the object. Of the three rows one is already there and
        // two are new.
        ImportResult r = importFile(program, path, ImportList::Persons, 0);
        QCOMPARE(r.added, 2);
        QCOMPARE(r.alreadyThere, 1);
        // A person already there is counted apart and is no refusal.
        QVERIFY(r.refused.isEmpty());
        // The same file again: the two rows added a moment ago are now found as well, so all three
        // are already there.
        r = importFile(program, path, ImportList::Persons, 0);
        QCOMPARE(r.added, 0);
        QCOMPARE(r.alreadyThere, 3);
        // The left join keeps persons without a status in the result, so none drops out of the
        // count of three.
        const kit::Connection::Rows rows = program.conn().select(QStringLiteral(
            "select FIO, Phone, Address, Name_PersonStatus from Persons left join PersonStatus on "
            "ID_PersonStatus = IPersonStatus order by ID_Person;"));
        QCOMPARE(rows.rows.size(), 3);
        // Row 0 is the person stored before the import, so the file's new rows start at 1.
        QCOMPARE(rows.rows[1], (QVariantList {"Петров Пётр", "+7 900 000-00-00", "ул. Лесная, 5", "Прораб"}));
        // Empty cells are stored as null, not as empty text.
        QCOMPARE(rows.rows[2], (QVariantList {"Сидоров", QVariant(), QVariant(), "Каменщик"}));
        // One status made for both rows that name it.
        QCOMPARE(program.count(
                     QStringLiteral("select count(*) from PersonStatus where Name_PersonStatus = 'Прораб';")),
                 1);
    }

    void suppliesFindTheirMaterialsByNameAndMark()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        // Two materials share a name and differ only in the mark. A search by name alone would
        // give one of them to both rows of the file.
        const int brick = program.rows().material(QStringLiteral("Кирпич"), QStringLiteral("М150"));
        const int brick200 = program.rows().material(QStringLiteral("Кирпич"), QStringLiteral("М200"));
        const QString path = m_dir.filePath(QStringLiteral("supply.csv"));
        writeCsv(path,
                 QStringLiteral("Материал;Марка;Поставщик;Кол-во;Ед. изм.;Цена;Валюта\n"
                                "кирпич;м200;Лесторг;1000;шт;12,5;Рубль\n"
                                "Кирпич;М150;Лесторг;500;шт;11;\n"
                                "Цемент;М500;Стройбаза;10;мешок;350;Евро\n")
                     .toUtf8());
        // The chain of importFile is taken apart here, because MissingMaterials looks at the
        // prepared rows before they are stored. The header is in the first line, hence the 0.
        const Workbook book = ReadWorkbook(path);
        const Sheet& sheet = book.sheets.front();
        const QStringList fields = MatchColumns(sheet, 0, ImportList::Supply);
        const QList<ImportRow> rows = PrepareRows(sheet, 0, fields, ImportList::Supply);
        // The bricks are found although one is written in small letters, so only the cement is
        // left to ask about.
        QCOMPARE(MissingMaterials(&program.conn(), rows),
                 (QList<QPair<QString, QString>> {{"Цемент", "М500"}}));
        ImportOptions options;
        options.list = ImportList::Supply;
        // Not agreed: the row of the unknown material is refused, the others go in.
        ImportResult r = StoreRows(&program.conn(), rows, options);
        QCOMPARE(r.added, 2);
        QCOMPARE(r.refused.size(), 1);
        QCOMPARE(r.refused.first().line, 4);
        // Still the two bricks from the start: the refused row has not created its material.
        QCOMPARE(program.count(QStringLiteral("select count(*) from Materials;")), 2);
        const kit::Connection::Rows stored = program.conn().select(QStringLiteral(
            "select IMaterial, Vendor, Amount, Unit, UnitPrice, Summa, ICurrency from Supply order by "
            "ID_Supply;"));
        // The file names mark 200 first, so its key is expected first. 1000 times 12.5 gives
        // 12500, and Рубль is currency 1. The next row leaves the currency empty and gets the
        // default 2, with 500 times 11 giving 5500.
        QCOMPARE(stored.rows[0], (QVariantList {brick200, "Лесторг", 1000, "шт", 12.5, 12500, 1}));
        QCOMPARE(stored.rows[1], (QVariantList {brick, "Лесторг", 500, "шт", 11, 5500, 2}));
        // Agreed: the material is made with its mark.
        program.exec(QStringLiteral("delete from Supply;"));
        // The rows prepared earlier are used again. With the supply table emptied before, all
        // three go in now, the cement too.
        options.createMaterials = true;
        r = StoreRows(&program.conn(), rows, options);
        QCOMPARE(r.added, 3);
        QCOMPARE(
            program.count(QStringLiteral("select count(*) from Materials where Name_Material = 'Цемент' and "
                                         "Mark_Material = 'М500';")),
            1);
    }

    void theRememberedMappingWins()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        const QString path = m_dir.filePath(QStringLiteral("remember.csv"));
        writeCsv(path,
                 QStringLiteral("Наименование;Примечание;Дата\nСтяжка;по договору;01.02.2024\n").toUtf8());
        const Workbook book = ReadWorkbook(path);
        const Sheet& sheet = book.sheets.front();
        // First without a remembered mapping, to show what the titles alone lead to: the date goes
        // to BeginDate.
        QCOMPARE(MatchColumns(sheet, 0, ImportList::Works),
                 (QStringList {"Name_Work", "Comments", "BeginDate"}));
        // The user sends the date to the end and leaves the note out.
        RememberMapping(ImportList::Works, sheet, 0, {"Name_Work", "", "EndDate"});
        // The remembered mapping is passed in by the caller and goes before the titles: the date
        // now leads to EndDate, and the empty entry keeps the note out although its title is
        // known.
        QCOMPARE(MatchColumns(sheet, 0, ImportList::Works, RememberedMapping(ImportList::Works)),
                 (QStringList {"Name_Work", "", "EndDate"}));
        // Another list keeps its own.
        QVERIFY(RememberedMapping(ImportList::Supply).isEmpty());
        // Opened anew from the file, so the group is known to have been written to the program's
        // settings, one group for a list.
        QSettings ini(ProgramIniPath(), QSettings::IniFormat);
        QVERIFY(ini.childGroups().contains(QStringLiteral("Import_works")));
    }

    void theCommandLineReportsRefusedRows()
    {
        TestProgram program;
        QVERIFY(program.isValid());
        const int house = program.rows().object(QStringLiteral("Дом"));
        // The run below is a process of its own with this folder as its data folder, so the
        // interface texts are laid there for it.
        QFile::copy(QStringLiteral(TERVANE_SOURCE_DIR "/resources/Lang.ini"),
                    QDir(program.dir()).filePath(QStringLiteral("Lang.ini")));
        const QString path = m_dir.filePath(QStringLiteral("cli.csv"));
        writeCsv(path, worksCsvText(QLatin1Char(';')).toUtf8());
        // Runs the built program once and returns its exit code, with the error output in err. The
        // caller's arguments are put after the common ones.
        auto run = [&](const QStringList& more, QString* err) {
            QProcess p;
            // The import has to work where no display is available.
            p.setProcessEnvironment(environmentWithoutDisplay());
            QStringList args = {"--import", path, "--into", "works", "--data-dir", program.dir()};
            // On a server the folder does not tell which database is meant, so its name is passed
            // too.
            if (testOnServer())
                args << "--database" << program.conn().databaseName();
            p.start(QStringLiteral(TERVANE_BINARY_DIR "/tervane"), args + more);
            p.waitForFinished(60000);
            *err = QString::fromUtf8(p.readAllStandardError());
            return p.exitCode();
        };
        QString err;
        // The object is found although its name is written in small letters. The code is 1 because
        // one row was refused, even though the other three were stored.
        QCOMPARE(run({"--object", "дом"}, &err), 1);
        QVERIFY2(err.contains(TranslateFormat("TNS_IMPORT_REFUSED_LINE", {6})), qPrintable(err));
        QCOMPARE(program.count(QStringLiteral("select count(*) from Works where IObject = %1;").arg(house)),
                 3);
        // An object that does not exist also gives 1, but nothing is stored: the count stays at
        // the three rows of the first run.
        QCOMPARE(run({"--object", "Нет такого"}, &err), 1);
        QCOMPARE(program.count(QStringLiteral("select count(*) from Works;")), 3);
        // The arguments now end in --into without a value. Bad usage has a code of its own, 2, so
        // a script can tell it from refused data.
        QCOMPARE(run({"--into"}, &err), 2);
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
