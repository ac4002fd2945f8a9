#pragma once
// What the four printed reports share: the current object of the job
// window, the object limit of the summary view's statements, the money
// columns, the page heading and the texts of the preview window.

#include "framework/FormSupport.h"
#include "kit/data/Money.h"
#include "kit/report/Report.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace kit {
class DataSet;
class ReportBand;
class ReportLabel;
class ReportTextItem;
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

// labObject's text: the object's path, or TNS_ALL_OBJECTS.
QString ReportObjectText(const ReportObject& object);

// Points ds at the rows of PivotView of one category (the translated text of
// categoryKey): those of the object and of the objects below it when the
// object limits the reports (ReportObject::limited), else all. The category
// is a bound parameter; the subtree is read by the object's key over ds's
// connection (the default one when ds has none yet) as it is now.
void SetPivotStatement(kit::DataSet& ds, const QString& categoryKey, const ReportObject& object);

// Whether the report is about one object (and the objects below it) rather
// than the whole firm: the rows SetPivotStatement limits.
bool ReportCoversOneObject(const ReportObject& object);

// Points ds at the switched-on incomes of the object and of those below it
// (IncomView: Name_Incom, Date_Incom, FIO, Value_Incom, ID_Currency).
void SetIncomeStatement(kit::DataSet& ds, const ReportObject& object);

// The colour of the totals bands.

// The rows of a section that carry money: each row's amount and currency.
struct MoneyRows {
    kit::DataSet* dataSet = nullptr;
    QString amount;
    QString currency = QStringLiteral("ID_Currency");
};

// Sums per currency id, to the cent; a row without amount or currency
// counts nowhere.
using CurrencyTotals = QMap<int, kit::Money>;
CurrencyTotals SumByCurrency(const MoneyRows& rows);
CurrencyTotals operator+(CurrencyTotals a, const CurrencyTotals& b);
CurrencyTotals operator-(CurrencyTotals a, const CurrencyTotals& b);

// The money columns of one printing: a column for each currency that has an
// amount in the rows printed, in the Currency table's order, each as wide as
// its widest amount or total, standing side by side up to a right edge.
// The items it adds to the bands are its own; clear() takes them away
// before the next printing builds its columns.
class MoneyColumns {
public:
    struct Column {
        int currencyId = 0;
        QString head;   // the currency's name in the interface
        QString suffix; // of the item names: "Doll" gives labDoll, labSum1Doll
        QString field;  // name of the amount items: "SummaDoll", "Summa5"
        double left = 0;
        double width = 0;
    };
    static constexpr double MinWidth = 10.4;
    static constexpr double Gap = 1.5;
    static constexpr double RightSlack = 1.8; // from the printed area's right edge
    // Amounts and totals print at the report's font: 6 pt, totals bold.
    static constexpr double PointSize = 6.0;
    static constexpr double HeadPointSize = 8.0;

    // Removes the items added by the last printing.
    void clear();
    // The columns for these rows, widths from their amounts and totals.
    void choose(const QList<MoneyRows>& rows, const QList<CurrencyTotals>& totals);
    const QList<Column>& columns() const { return m_columns; }
    // Places the columns so that the last ends at right; the first's left.
    double place(double right);
    double left() const;
    double right() const;
    // Whether the last printing turned the paper for its columns.
    bool turnedPaper() const { return m_turnedPaper; }
    void setTurnedPaper(bool t) { m_turnedPaper = t; }

    // The amount of each row in its currency's column, right-aligned.
    void addFields(kit::ReportBand* band, const MoneyRows& rows, double top);
    // The currency names over the columns, bold 8 pt (prefix + suffix: "labDoll").
    void addHeads(kit::ReportBand* band, double top, const QString& prefix = QStringLiteral("lab"));
    // A line of totals (prefix + suffix: "labSum1Doll"), bold 6 pt.
    void addTotals(kit::ReportBand* band, const QString& prefix, const CurrencyTotals& totals, double top);

private:
    void added(kit::ReportBand* band, const QString& name);
    QList<Column> m_columns;
    double m_right = 0;
    bool m_turnedPaper = false;
    QList<QPair<kit::ReportBand*, QString>> m_items;
};

// A column of the printed lines left of the money and the items that stand
// in it: a text that narrows when the money needs the room, or a number as
// wide as its widest value. Heads are centred over it.
struct LineColumn {
    enum class Kind { Text, Number };
    Kind kind = Kind::Text;
    double left = 0; // as designed
    double width = 0;
    QList<kit::ReportTextItem*> items;
    QList<kit::ReportTextItem*> heads;
    // Numbers: the data sets and fields whose widest value it must hold
    // (more than one where sections share a column's width).
    QList<QPair<kit::DataSet*, QString>> values;
};
// Lays the columns out left of `right`: as designed when they fit, else the
// text columns narrowed in proportion (to a minimum) and the others moved
// left. False when even that does not fit.
bool PlaceLineColumns(QList<LineColumn>& columns, double right);
// The widest value of a number field at 6 pt, two decimals, in mm.
double WidestNumberMm(kit::DataSet* ds, const QString& field);

// A total's caption, bold 6 pt, at its designed left unless that would
// reach the money; then it ends just before it.
void PlaceTotalCaption(kit::ReportLabel* caption, double designLeft, double moneyLeft);

// The head over all the money columns ("Итого"), centred over them.
void PlaceMoneyHead(kit::ReportLabel* head, const MoneyColumns& money);

// The paper as wide as the money needs: upright up to five currencies when
// everything fits, else turned (paper the person turned stays so). `fits`
// places the lines left of the given edge and says whether they fit.
void ChooseOrientation(kit::Report& report, MoneyColumns& money, const std::function<bool(double)>& fits);

// A right-aligned number field of two decimals that never cuts digits.
void AddNumberField(kit::ReportBand* band, const QString& field, double left, double top, double width,
                    double pointSize);
// The head of every report's first page (the report's title, what it
// covers and the day it was printed) and the page numbers of every page.
void AddReportHeading(kit::Report& report);
// Its texts for this printing, laid across the paper chosen; an empty
// objectText leaves out the object's line.
void SetReportHeading(kit::Report& report, const QString& title, const QString& objectText);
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
// The detail band of a category: its rows' name, unit, quantity and price
// in 6-point type (the money columns are added for each printing).
kit::ReportBand* AddPivotDetailBand(kit::Report& report, const QString& bandName, kit::DataSet* ds,
                                    const PivotColumns& columns);
// The heads over unit, quantity and price; names get the suffix ("labUnits2").
void AddPivotHeads(kit::ReportBand* band, const QString& suffix, const PivotColumns& columns, double top);
// The line columns of a category's detail band and its header.
QList<LineColumn> PivotLineColumns(kit::ReportBand* header, const QString& suffix, kit::ReportBand* detail,
                                   const PivotColumns& columns);

// The preview window's texts in the current language.
void ApplyPreviewTexts();
