#pragma once
// A cell read the way the person who typed it meant it, for one kind of
// field; a cell that cannot be read says why.

#include "import/ImportLists.h"
#include "import/SheetReader.h"

#include <QVariant>

#include <optional>

struct CellReading {
    QVariant value;              // null: nothing (the field keeps its default)
    std::optional<int> currency; // a currency written with an amount
    QString reason;              // not empty: the cell cannot be read
    bool ok() const { return reason.isEmpty(); }
};

// The currency id a sign or a name stands for ("р.", "₽", "$", "€", "у.е.",
// "руб", "USD", "EUR"); nothing when it stands for none of them.
std::optional<int> CurrencyOfSign(const QString& sign);

// A number as typed: "1 234,56" with spaces or no-break spaces between
// thousands, "1,234.56", "1.234,56", a leading minus; any currency sign
// around it goes to currency. Nothing when it is no number.
std::optional<double> ReadNumberText(const QString& text, std::optional<int>* currency = nullptr);
// "dd.mm.yyyy", "d.m.yy", "yyyy-mm-dd", "dd/mm/yyyy", or a serial day number.
QDate ReadDateText(const QString& text);
// A spreadsheet's serial day number (1900 system, as spreadsheets count).
QDate DateOfSerial(double serial);

CellReading ReadCell(const SheetCell* cell, const ImportField& field);
// What a cell shows, for titles and texts.
QString CellText(const SheetCell* cell);
