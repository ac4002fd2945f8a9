/*
 * Writes a table as a BIFF8 workbook: a stream of small typed records inside a compound file. The
 * globals must stand before the sheets, yet they hold the shared strings and the sheet positions,
 * which are known only after each cell has been visited. WorkbookWriter therefore writes the
 * sheets first, through SheetWriter into a temporary file, while SharedStrings collects the texts.
 * It then builds the globals in memory, patches in the sheet positions and passes both parts,
 * globals first, to the compound file writer.
 */
#include "ExportXls.h"

#include "ExportCompoundFile.h"
#include "ExportSupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QTemporaryFile>
#include <QtEndian>
#include <cstring>

namespace kit {

double excelSerialDate(const QDateTime& dt)
{
    // Excel counts a 29 February 1900 that never existed. Starting at 30 December 1899 makes up
    // for that day, so results agree with Excel from 1 March 1900 on: that date gives 61, and noon
    // on it 61.5.
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(dt.date())) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

namespace {

constexpr int kMaxRecord = 8224; // body bytes of one BIFF8 record
constexpr int kMaxColumns = 256;
constexpr int kMaxRows = 65536;
constexpr int kMaxCellText = 32767;

// Record numbers.
enum : quint16 {
    rBOF = 0x0809,
    rEOF = 0x000A,
    rCODEPAGE = 0x0042,
    rWINDOW1 = 0x003D,
    rFONT = 0x0031,
    rXF = 0x00E0,
    rSTYLE = 0x0293,
    rBOUNDSHEET = 0x0085,
    rSST = 0x00FC,
    rCONTINUE = 0x003C,
    rEXTSST = 0x00FF,
    rDIMENSIONS = 0x0200,
    rCOLINFO = 0x007D,
    rNUMBER = 0x0203,
    rLABELSST = 0x00FD,
    rWINDOW2 = 0x023E
};

// Cell formats written after the 16 standard ones.
enum : quint16 { xfDefault = 15, xfGeneral = 16, xfMoney = 17, xfDate = 18, xfDateTime = 19, xfTitle = 20 };
// The built-in date formats: spreadsheet programs show them in the user's
// own short date (and time) format, and readers that know only the built-in
// formats still see dates.
constexpr quint16 fmtDate = 14, fmtDateTime = 22;

// Little-endian record bodies.
class Body {
public:
    Body& u8(quint8 v)
    {
        b.append(char(v));
        return *this;
    }
    Body& u16(quint16 v)
    {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
        return *this;
    }
    Body& u32(quint32 v)
    {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
        return *this;
    }
    Body& f64(double v)
    {
        char c[8];
        qToLittleEndian(v, c);
        b.append(c, 8);
        return *this;
    }
    Body& utf16(const QString& s)
    {
        // Writes UTF-16 code units, so a surrogate pair counts as two. That matches
        // QString::size(), which the length fields in front of the text are taken from.
        for (QChar ch : s)
            u16(ch.unicode());
        return *this;
    }
    // Unicode string with an 8-bit length (sheet and font names).
    Body& shortString(const QString& s) { return u8(quint8(s.size())).u8(1).utf16(s); }
    QByteArray b;
};

// Puts the four-byte header, type then body length, before the body. The length is not checked
// here: callers must keep the body within kMaxRecord, which is why the string table splits itself.
void appendRecord(QByteArray& out, quint16 type, const QByteArray& body)
{
    char h[4];
    qToLittleEndian(type, h);
    qToLittleEndian(quint16(body.size()), h + 2);
    out.append(h, 4);
    out.append(body);
}

// kind tells the two uses apart: 0x0005 opens the globals, 0x0010 a sheet.
QByteArray bof(quint16 kind)
{
    return Body().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006).b;
}

QByteArray font(bool bold)
{
    Body f;
    f.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(2).u8(1).u8(0);
    f.shortString(QStringLiteral("Arial"));
    return f.b;
}

QByteArray xf(quint16 fontIndex, quint16 format, bool style, quint8 used)
{
    return Body()
        .u16(fontIndex)
        .u16(format)
        .u16(style ? 0xFFF5 : 0x0001) // locked; style XFs have no parent
        .u8(0x20)                     // general, bottom
        .u8(0)
        .u8(0)
        .u8(used)
        .u32(0)
        .u32(0)
        .u16(0x20C0) // default fore- and background colours
        .b;
}

// Builds a name Excel accepts: forbidden characters become "_", a blank name becomes "Sheet", and
// the whole stays within 31 characters. The base is shortened rather than the suffix, so the names
// of continued sheets stay distinct: for index 1 the suffix " (2)" takes 4 characters and leaves
// 27 for the base.
QString sheetNameOf(const QString& base, int index)
{
    QString name = base;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet");
    QString suffix = index ? QStringLiteral(" (%1)").arg(index + 1) : QString();
    return name.left(31 - suffix.size()) + suffix;
}

// Unique texts of the workbook, written at the end as the shared string table.
class SharedStrings {
public:
    // Returns the text's position in the table, adding it at its first use. A repeated text gets
    // the old number, but m_total still rises, because the table's header states both the number
    // of uses and the number of unique texts.
    quint32 index(const QString& text)
    {
        ++m_total;
        auto it = m_index.constFind(text);
        if (it != m_index.constEnd())
            return *it;
        const quint32 i = quint32(m_strings.size());
        m_index.insert(text, i);
        m_strings.append(text);
        return i;
    }

    // SST with its CONTINUE records, then EXTSST. out is the start of the
    // workbook stream, so its size is the stream position.
    void write(QByteArray& out) const
    {
        const int count = int(m_strings.size());
        // Keeps the index to 128 entries at most, so EXTSST fits in one record: 10000 strings give
        // buckets of 79, hence 127 entries of 8 bytes.
        const int perBucket = qMax(8, count / 128 + 1);
        Body ext;
        ext.u16(quint16(perBucket));

        quint16 type = rSST;
        QByteArray rec = Body().u32(m_total).u32(quint32(count)).b;
        // Ends the current record. The first one goes out as SST, and each later one as CONTINUE.
        auto flush = [&] {
            appendRecord(out, type, rec);
            type = rCONTINUE;
            rec.clear();
        };
        for (int i = 0; i < count; ++i) {
            const QString& s = m_strings[i];
            // A string's header (length and flags) and its first character
            // stay in one record.
            if (rec.size() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecord)
                flush();
            // Notes where the bucket's first string begins, as a position in the stream and as an
            // offset within its record, both counting the 4-byte header that is not written yet.
            // This has to follow the flush above, which may move the string into a new record.
            if (i % perBucket == 0)
                ext.u32(quint32(out.size() + 4 + rec.size())).u16(quint16(4 + rec.size())).u16(0);
            Body head;
            head.u16(quint16(s.size())).u8(1);
            rec += head.b;
            int done = 0;
            while (done < s.size()) {
                // Counts whole UTF-16 units, so no unit is split between records. A
                // 10000-character text that comes first finds 8 + 3 bytes used and puts 4106
                // characters in the SST record; the next record, after its flag byte, takes 4111
                // and the third the last 1783. The check before the string's header ensures room
                // for at least one unit, so the loop always advances.
                const int room = (kMaxRecord - int(rec.size())) / 2;
                const int take = qMin(room, int(s.size()) - done);
                Body chars;
                chars.utf16(s.mid(done, take));
                rec += chars.b;
                done += take;
                if (done < s.size()) {
                    flush();
                    rec.append(char(1)); // the rest goes on in UTF-16 too
                }
            }
        }
        // Runs even with no strings, so the table's two counters are always written.
        flush();
        appendRecord(out, rEXTSST, ext.b);
    }

private:
    QHash<QString, quint32> m_index;
    QStringList m_strings;
    quint32 m_total = 0;
};

// Sheet records go to a temporary file through this buffer.
class SheetWriter {
public:
    explicit SheetWriter(QIODevice& dev)
        : m_dev(dev)
    { }
    void record(quint16 type, const QByteArray& body)
    {
        // Collects records and passes them on once more than 64 KB is waiting, which avoids a
        // device write for each cell. Whatever is left stays in the buffer until flush() is
        // called.
        appendRecord(m_buf, type, body);
        if (m_buf.size() > (1 << 16))
            flush();
    }
    // Includes bytes still in the buffer, so a sheet's start can be noted without flushing first.
    qint64 pos() const { return m_written + m_buf.size(); }
    void flush()
    {
        exportsupport::writeBytes(m_dev, m_buf);
        m_written += m_buf.size();
        m_buf.clear();
    }

private:
    QIODevice& m_dev;
    QByteArray m_buf;
    qint64 m_written = 0;
};

// Good for one write() only, since columnXf and strings grow during the run. It keeps references
// to the table and the options, so both must outlive it.
class WorkbookWriter {
public:
    WorkbookWriter(const TableSource& t, const ExportOptions& o)
        : table(t)
        , options(o)
    { }

    void write(QIODevice& out)
    {
        cols = table.columnCount();
        // Checked before any output, so a table that is too wide leaves the device untouched.
        if (cols > kMaxColumns)
            throw ExportError(QStringLiteral("%1 columns; a sheet holds %2").arg(cols).arg(kMaxColumns),
                              ExportError::Reason::TooManyColumns);
        for (int c = 0; c < cols; ++c) {
            const FieldType t = table.type(c);
            columnXf << (t == FieldType::Decimal ? xfMoney : xfGeneral);
        }

        QTemporaryFile sheets;
        if (!sheets.open())
            throw ExportError(sheets.errorString());
        SheetWriter w(sheets);
        // One row of each sheet goes to the titles, and the lower bound of 2 leaves room for at
        // least one line below them. The footer counts as a line: with a limit of 3, four rows and
        // a footer are 5 lines at 2 per sheet, giving 3 sheets, the last with the footer alone. A
        // table without lines still gets one sheet.
        const int perSheet = qBound(2, options.maxRowsPerSheet, kMaxRows) - 1;
        const qint64 rows = table.rowCount();
        const qint64 lines = rows + (table.hasFooter() ? 1 : 0);
        const int sheetCount = int(qMax<qint64>(1, (lines + perSheet - 1) / perSheet));
        QList<qint64> offsets;
        for (int s = 0; s < sheetCount; ++s) {
            // Relative to the first sheet; workbookGlobals adds the size of the globals later.
            offsets << w.pos();
            const qint64 first = qint64(s) * perSheet;
            const qint64 last = qMin(lines, first + perSheet); // exclusive
            writeSheet(w, s, first, last, rows);
        }
        // Without this, the last records would be missing from the temporary file.
        w.flush();

        // Must come after the sheet loop, which fills both the string table and the offsets.
        QByteArray globals = workbookGlobals(sheetCount, offsets);
        QBuffer globalsDev(&globals);
        globalsDev.open(QIODevice::ReadOnly);
        writeCompoundFile(out, QStringLiteral("Workbook"), {&globalsDev, &sheets});
    }

private:
    void writeSheet(SheetWriter& w, int index, qint64 first, qint64 last, qint64 rows)
    {
        w.record(rBOF, bof(0x0010));
        for (int c = 0; c < cols; ++c) {
            // Column widths are in 1/256 of a character, at about 7 pixels a character: 70 pixels
            // give 2560, that is 10 characters. The limits are 1 and 255 characters.
            const int chars256 = qBound(256, table.width(c) * 256 / 7, 255 * 256);
            w.record(
                rCOLINFO,
                Body().u16(quint16(c)).u16(quint16(c)).u16(quint16(chars256)).u16(xfDefault).u16(0).u16(0).b);
        }
        // One past the last used row: the title row plus this sheet's lines.
        const quint32 rowMac = quint32(1 + last - first);
        w.record(rDIMENSIONS, Body().u32(0).u32(rowMac).u16(0).u16(quint16(cols)).u16(0).b);

        for (int c = 0; c < cols; ++c)
            label(w, 0, c, xfTitle, exportTitleText(table.title(c)));
        for (qint64 line = first; line < last; ++line) {
            // Rows restart on each sheet; row 0 has the titles, so the sheet's first line lands in
            // row 1.
            const quint16 row = quint16(1 + line - first);
            if (line < rows) {
                for (int c = 0; c < cols; ++c)
                    cell(w, row, c, int(line));
            } else {
                for (int c = 0; c < cols; ++c)
                    footerCell(w, row, c);
            }
        }
        w.record(rWINDOW2,
                 Body().u16(index == 0 ? 0x06B6 : 0x00B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0).b);
        w.record(rEOF, {});
    }

    void label(SheetWriter& w, quint16 row, int col, quint16 xfIndex, const QString& text)
    {
        // An empty text leaves the cell out altogether and adds nothing to the string table.
        if (text.isEmpty())
            return;
        // Cutting before the lookup also keeps the length within the 16-bit field of the string
        // table.
        const quint32 isst = strings.index(text.left(kMaxCellText));
        w.record(rLABELSST, Body().u16(row).u16(quint16(col)).u16(xfIndex).u32(isst).b);
    }

    void number(SheetWriter& w, quint16 row, int col, quint16 xfIndex, double v)
    {
        w.record(rNUMBER, Body().u16(row).u16(quint16(col)).u16(xfIndex).f64(v).b);
    }

    // Writes a number or a date where the value allows it and otherwise falls back to the grid's
    // own text. Nulls, values that do not convert, infinities, NaN and dates before 1 March 1900
    // all take that last path.
    void cell(SheetWriter& w, quint16 row, int col, int r)
    {
        const QVariant v = table.value(r, col);
        const FieldType t = table.type(col);
        if (!v.isNull()) {
            if (exportsupport::isNumeric(t)) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok && qIsFinite(d))
                    return number(w, row, col, columnXf[col], d);
            } else if (t == FieldType::DateTime) {
                const QDateTime dt = v.toDateTime();
                static const QDate firstSerial(1900, 3, 1);
                if (dt.isValid() && dt.date() >= firstSerial) {
                    // A time of exactly midnight is taken as a date without a time.
                    const bool midnight = dt.time() == QTime(0, 0);
                    return number(w, row, col, midnight ? xfDate : xfDateTime, excelSerialDate(dt));
                }
            }
        }
        label(w, row, col, xfDefault, table.text(r, col));
    }

    // The footer exists only as text, so in numeric columns it is parsed back into a number and
    // gets its column's format. Text that does not parse, such as a caption, stays a label.
    void footerCell(SheetWriter& w, quint16 row, int col)
    {
        const QString text = table.footerText(col);
        if (exportsupport::isNumeric(table.type(col)) && !text.trimmed().isEmpty()) {
            bool ok = false;
            const double d = format::textToNumber(text.trimmed(), &ok);
            if (ok)
                return number(w, row, col, columnXf[col], d);
        }
        label(w, row, col, xfDefault, text);
    }

    // Builds the part of the stream that stands before the sheets. The order of the records
    // matters, as cells refer to XF records, and XF records to fonts, by position.
    QByteArray workbookGlobals(int sheetCount, const QList<qint64>& offsets)
    {
        QByteArray g;
        appendRecord(g, rBOF, bof(0x0005));
        appendRecord(g, rCODEPAGE, Body().u16(1200).b);
        appendRecord(
            g, rWINDOW1,
            Body().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258).b);
        // No DATEMODE record: its absence means the 1900 date system, and
        // some readers take any DATEMODE record for the 1904 system.
        // Fonts 0..3 and 5 (index 4 does not exist in the format); 5 is bold.
        for (int i = 0; i < 4; ++i)
            appendRecord(g, rFONT, font(false));
        appendRecord(g, rFONT, font(true));

        // These 21 records must stay in step with the xf constants: the first 15 are style
        // records, so the cell formats begin at xfDefault = 15.
        appendRecord(g, rXF, xf(0, 0, true, 0x00));
        for (int i = 1; i < 15; ++i)
            appendRecord(g, rXF, xf(0, 0, true, 0xF4));
        appendRecord(g, rXF, xf(0, 0, false, 0x00));           // 15: default cell
        appendRecord(g, rXF, xf(0, 0, false, 0xFC));           // 16: general
        appendRecord(g, rXF, xf(0, 2, false, 0xFC));           // 17: 0.00
        appendRecord(g, rXF, xf(0, fmtDate, false, 0xFC));     // 18
        appendRecord(g, rXF, xf(0, fmtDateTime, false, 0xFC)); // 19
        appendRecord(g, rXF, xf(5, 0, false, 0xFC));           // 20: titles
        appendRecord(g, rSTYLE, Body().u16(0x8000).u8(0).u8(0xFF).b);

        QList<int> patches;
        for (int s = 0; s < sheetCount; ++s) {
            // Remembers where the sheet's position field lies, just past the 4-byte record header;
            // the zero written there is a placeholder.
            patches << int(g.size()) + 4;
            appendRecord(g, rBOUNDSHEET,
                         Body().u32(0).u8(0).u8(0).shortString(sheetNameOf(options.sheetName, s)).b);
        }
        // The string index records positions taken from the size of g, so g must be the very start
        // of the stream, with nothing put before it later.
        strings.write(g);
        appendRecord(g, rEOF, {});
        // Possible only now that g has its final size. With globals of 3000 bytes, a sheet at
        // offset 50000 is entered as 53000. The patch overwrites bytes in place, so the positions
        // already stored stay right.
        for (int s = 0; s < sheetCount; ++s)
            qToLittleEndian(quint32(g.size() + offsets[s]), g.data() + patches[s]);
        return g;
    }

    const TableSource& table;
    const ExportOptions& options;
    int cols = 0;
    QList<quint16> columnXf;
    SharedStrings strings;
};

} // namespace

void writeXlsWorkbook(const TableSource& table, QIODevice& out, const ExportOptions& options)
{
    WorkbookWriter(table, options).write(out);
}

} // namespace kit
