/*
 * Asks for a from and a to date in two masked edits and turns them into a text condition. OK reads
 * both edits through EditText, MakeFilterText converts them with TextToDate and picks the
 * operator, and the result is kept in m_filterText, which Cancel clears. The static helpers share
 * one text form: an unfilled place is a space and the dots stay, so an untouched edit equals
 * EmptyDateText exactly.
 */
#include "framework/InputDateFrm.h"

#include "shared/Translation.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A date of the edit: two digits each of day, month and year, literals kept,
// unfilled places shown as "_".
const char* const kDateMask = "99.99.99;_";

// The object name is set from the caller's text; the parent owns the edit.
QLineEdit* makeDateEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setInputMask(QString::fromLatin1(kDateMask));
    e->setMaxLength(8);
    return e;
}
} // namespace

TInputDateForm* InputDateForm = nullptr;

TInputDateForm::TInputDateForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InputDateForm"));

    m_datePanel = new QFrame(this);
    m_datePanel->setObjectName(QStringLiteral("Panel1"));
    m_fromLabel = new QLabel(m_datePanel);
    m_fromLabel->setObjectName(QStringLiteral("lab1"));
    m_fromDateEdit = makeDateEdit(m_datePanel, "editFromDate");
    m_toLabel = new QLabel(m_datePanel);
    m_toLabel->setObjectName(QStringLiteral("lab2"));
    m_toDateEdit = makeDateEdit(m_datePanel, "editToDate");
    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("btnOk"));
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));

    auto* row = new QHBoxLayout(m_datePanel);
    row->addWidget(m_fromLabel);
    row->addWidget(m_fromDateEdit);
    row->addWidget(m_toLabel);
    row->addWidget(m_toDateEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_datePanel);
    top->addStretch();
    top->addLayout(buttons);

    setFixedSize(334, 153);
    // The dialog sees the key presses of both edits first, so eventFilter can turn Enter into a
    // move to the next field.
    m_fromDateEdit->installEventFilter(this);
    m_toDateEdit->installEventFilter(this);
    // focusNextChild in eventFilter follows this order too: from date, to date, OK, Cancel.
    setTabOrder(m_fromDateEdit, m_toDateEdit);
    setTabOrder(m_toDateEdit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &TInputDateForm::btnOkClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &TInputDateForm::btnCancelClick);

    m_filterText.clear();
    setWindowTitle(TranslateKey(QStringLiteral("TNS_INPUTDATE")));
    m_fromLabel->setText(TranslateKey(QStringLiteral("TNS_DATE_BETWEEN")));
    m_toLabel->setText(TranslateKey(QStringLiteral("TNS_DATE_AND")));
    m_okButton->setText(TranslateKey(QStringLiteral("TNS_BUTTON_OK")));
    m_cancelButton->setText(TranslateKey(QStringLiteral("TNS_BUTTON_CANCEL")));
}

QString TInputDateForm::EmptyDateText()
{
    // Must stay equal to what EditText makes of the blank mask: "__.__.__" becomes two spaces, a
    // dot, two spaces, a dot, two spaces. A change of kDateMask needs the same change here.
    return QStringLiteral("  .  .  ");
}

QString TInputDateForm::EditText(const QLineEdit* edit)
{
    // text() would leave out the unfilled places of the mask; displayText() keeps them, so the
    // eight positions stay in place.
    QString t = edit->displayText();
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    return t;
}

bool TInputDateForm::TextToDate(const QString& text, QDate* date)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        const QString p = parts[i].trimmed();
        bool ok = false;
        n[i] = p.toInt(&ok);
        // toInt accepts a sign, so "-5" and "+5" are turned away here. Blanks around a number are
        // trimmed before, so a day with one digit filled still converts.
        if (!ok || p.isEmpty() || p.startsWith(QLatin1Char('-')) || p.startsWith(QLatin1Char('+')))
            return false;
    }
    int year = n[2];
    if (parts[2].trimmed().size() <= 2) {
        // The century window: fifty years either side of now.
        const int pivot = QDate::currentDate().year() - 50;
        // Puts the year into the pivot's century, then moves it on by one if it falls before the
        // pivot. With a current year of 2030 the pivot is 1980: 85 gives 1985, while 10 gives 1910
        // and then 2010. The range is 1980 to 2079.
        year += pivot / 100 * 100;
        if (year < pivot)
            year += 100;
    }
    const QDate d(year, n[1], n[0]);
    // Catches days that do not exist, such as 31.02. The caller's date is written only on success.
    if (!d.isValid())
        return false;
    *date = d;
    return true;
}

QString TInputDateForm::MakeFilterText(const QString& fromText, const QString& toText)
{
    QDate from, to;
    bool hasFrom = false, hasTo = false;
    // The conversion stops at the first text that is no date.
    bool stopped = false;
    // The empty text is tested before converting because it would fail like a wrong date, set
    // stopped and so drop a valid to date.
    if (fromText != EmptyDateText()) {
        hasFrom = TextToDate(fromText, &from);
        stopped = !hasFrom;
    }
    if (!stopped && toText != EmptyDateText())
        hasTo = TextToDate(toText, &to);

    // Also reached when the from text is no date, whatever the to text holds: the condition is
    // then empty.
    if (!hasFrom && !hasTo)
        return QString();
    if (hasFrom && !hasTo)
        return QStringLiteral(">= '") + fromText + QStringLiteral("'");
    if (!hasFrom)
        return QStringLiteral("<= '") + toText + QStringLiteral("'");
    if (from == to)
        return QStringLiteral("= '") + fromText + QStringLiteral("'");
    if (from < to)
        return QStringLiteral(">= '") + fromText + QStringLiteral("' and ") + QStringLiteral(" <='") +
            toText + QStringLiteral("'");
    // Dates typed in reverse are exchanged: from 05.03.05 to 01.03.05 gives a condition from
    // 01.03.05 up to 05.03.05. The dates decide the order, the texts go in as typed.
    return QStringLiteral(">= '") + toText + QStringLiteral("' and ") + QStringLiteral(" <= '") + fromText +
        QStringLiteral("'");
}

void TInputDateForm::btnOkClick()
{
    // Stored before accept(), so whoever reacts to the closing already finds the new condition.
    m_filterText = MakeFilterText(EditText(m_fromDateEdit), EditText(m_toDateEdit));
    accept();
}

void TInputDateForm::btnCancelClick()
{
    m_filterText.clear();
    reject();
}

bool TInputDateForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_fromDateEdit || watched == m_toDateEdit) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps Enter from reaching the dialog, which would otherwise press its
        // default button while the dates are still being typed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TInputDateForm::showEvent(QShowEvent* event)
{
    // Take the font of the main window's active child, when there is one.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == this)
            continue;
        for (QMdiArea* area : top->findChildren<QMdiArea*>()) {
            if (QMdiSubWindow* sub = area->activeSubWindow()) {
                setFont(sub->widget() ? sub->widget()->font() : sub->font());
                break;
            }
        }
    }
    // The same dialog is shown again and again, so the focus is put back on the first date each
    // time.
    m_fromDateEdit->setFocus();
    QDialog::showEvent(event);
}
