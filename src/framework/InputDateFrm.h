#pragma once
#include <QDate>
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The date range dialog: two dates typed as dd.mm.yy turned into a filter
// expression for one date column ("= '01.03.05'", ">= '01.03.05' and  <='05.03.05'").
// One instance lives for the whole run; the edits keep their texts between
// uses and Result keeps its value until the next OK or Cancel.
class TInputDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TInputDateForm(QWidget* parent = nullptr);

    // The filter expression; empty after creation and after Cancel. Closing
    // the window by its close box (or Escape) leaves it as it was.
    QString FilterText() const { return m_filterText; }

    // The text of an edit left empty.
    static QString EmptyDateText();
    // The expression for two edit texts as shown (blanks as spaces): each
    // text other than the empty one is converted to a date; the first one that
    // does not convert ends the conversion, so it and the ones after it count
    // as empty.
    static QString MakeFilterText(const QString& fromText, const QString& toText);
    // A dd.mm.yy text as a date; false when it is no date. Two-digit years
    // fall within fifty years either side of the current year.
    static bool TextToDate(const QString& text, QDate* date);
    // An edit's text as shown, its unfilled places as blanks.
    static QString EditText(const QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    void btnCancelClick();

    QString m_filterText;
    QFrame* m_datePanel = nullptr; // "Panel1"
    QLabel* m_fromLabel = nullptr; // "lab1"
    QLineEdit* m_fromDateEdit = nullptr;
    QLabel* m_toLabel = nullptr; // "lab2"
    QLineEdit* m_toDateEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

// The one dialog made at start; null before and after the run.
extern TInputDateForm* InputDateForm;
