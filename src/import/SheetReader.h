#pragma once
// What a spreadsheet file holds, cell by cell, as the file's library read it:
// xlsx, ods and csv through liborcus, the old binary xls through libfreexl.

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// One cell as stored: a formula cell holds its cached result.
struct SheetCell {
    enum class Kind : unsigned char { Empty, Text, Number, Date, Bool };
    Kind kind = Kind::Empty;
    bool formula = false;
    double number = 0; // Number, Bool (0/1)
    QDate date;        // Date
    QString text;      // Text; the other kinds leave it empty
    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.trimmed().isEmpty()); }
};

struct Sheet {
    QString name;
    std::vector<std::vector<SheetCell>> rows; // rows[r][c], 0-based; short rows end early
    const SheetCell* cell(int r, int c) const
    {
        if (r < 0 || r >= int(rows.size()) || c < 0 || c >= int(rows[size_t(r)].size()))
            return nullptr;
        return &rows[size_t(r)][size_t(c)];
    }
    int columnCount() const;
};

// How a text file is read; empty or zero: found from the bytes.
struct TextFileOptions {
    QString encoding; // "UTF-8" or "CP1251"
    QChar delimiter;  // ';' ',' '\t'
};

struct Workbook {
    enum class Format { Unknown, Xlsx, Ods, Xls, Csv };
    Format format = Format::Unknown;
    std::vector<Sheet> sheets;
    // For a text file: what was used (found or given).
    TextFileOptions text;
};

// The format by the file's extension (.xlsx, .ods, .xls, .csv, .txt).
Workbook::Format WorkbookFormatOf(const QString& path);

// Reads every sheet. Throws std::runtime_error with a readable reason when
// the file cannot be read.
Workbook ReadWorkbook(const QString& path, const TextFileOptions& options = {});

// What a text file's bytes look like: UTF-8 when valid, else CP1251; the
// delimiter that splits the first lines most evenly.
TextFileOptions DetectTextFile(const QByteArray& bytes);
