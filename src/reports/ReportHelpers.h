#pragma once
#include "kit/report/Report.h"

#include <QColor>
// What the four printed reports share: the current object of the job
// window, the object limit of the summary view's statements, the currency
// heads, the money columns and the texts of the preview window.

#include <QString>
#include <functional>

namespace kit {
class DataSet;
class ReportBand;
class ReportLabel;
} // namespace kit

// The object the reports are about. jobFormOpen is false while the job
// window is not open; path and title are its current object's, for the eye
// only: the rows are chosen by the key, since two objects may show one path.
struct ReportObject {
    bool jobFormOpen = false;
    QString path;
    QString title;
    qint64 id = 0;         // the current object's key; 0 without one
    bool topLevel = false; // a top-level object: the reports cover every object

    // Whether the reports keep to the object and the objects below it.
    bool limited() const { return jobFormOpen && id > 0 && !topLevel; }
};

// The job window installs a provider when it opens (and removes it when it
// closes); without one every report covers all objects.
using CurrentObjectProvider = std::function<ReportObject()>;
void SetCurrentObjectProvider(CurrentObjectProvider provider);
ReportObject CurrentReportObject();

// labObject's text: the object's title, or TNS_ALL_OBJECTS.
QString ReportObjectText(const ReportObject& object);

// Points ds at the rows of PivotView of one category (the translated text of
// categoryKey): those of the object and of the objects below it when the
// object limits the reports (ReportObject::limited), else all. The category
// is a bound parameter; the subtree is read by the object's key over ds's
// connection (the default one when ds has none yet) as it is now.
void SetPivotStatement(kit::DataSet& ds, const QString& categoryKey, const ReportObject& object);

// The heads of the three money columns: the currency's name when its grand
// total over the whole summary view and all pays is above zero, else empty.
struct CurrencyHeads {
    QString doll;
    QString euro;
    QString ue;
};
CurrencyHeads ReadCurrencyHeads();

// The colour of the totals bands.
inline const QColor MoneyGreen {192, 220, 192};

// The money columns: dollars, euros, conventional units.
inline constexpr double MoneyLeft[3] = {154.1, 166.0, 177.8};
inline constexpr double MoneyWidth = 10.4;
QString MoneyField(int column); // "SummaDoll", "SummaEuro", "SummaUE"

// A right-aligned number field of two decimals that never cuts digits.
void AddNumberField(kit::ReportBand* band, const QString& field, double left, double top, double width,
                    double pointSize);
void AddMoneyFields(kit::ReportBand* band, double top, double pointSize);
// A right-aligned total label in a money column (never cut, see ReportTextItem).
kit::ReportLabel* AddMoneyLabel(kit::ReportBand* band, const QString& name, int column, double top,
                                double pointSize, bool bold);
// The currency's name over a money column, bold 8 pt.
kit::ReportLabel* AddCurrencyHead(kit::ReportBand* band, const QString& name, int column, double top);
// labObject: the object's title at the top of the first page, kept to the page.
void AddObjectLabel(kit::Report& report);
// A centred bold head over a column that grows with its text.
kit::ReportLabel* AddColumnHead(kit::ReportBand* band, const QString& name, double left, double width,
                                double top, double pointSize);

// Where the columns of a PivotView category stand: name, unit, quantity, price.
struct PivotColumns {
    double nameWidth;
    double whatLeft;
    double whatWidth;
    double amountLeft;
    double costLeft;
};
// The detail band of a category: its rows' name, unit, quantity, price and
// the three money columns, in 6-point type.
kit::ReportBand* AddPivotDetailBand(kit::Report& report, const QString& bandName, kit::DataSet* ds,
                                    const PivotColumns& columns);
// The heads over unit, quantity and price; names get the suffix ("labUnits2").
void AddPivotHeads(kit::ReportBand* band, const QString& suffix, const PivotColumns& columns, double top);

// The preview window's texts in the current language.
void ApplyPreviewTexts();
