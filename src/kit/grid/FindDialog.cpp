/*
 * Runs a non-modal text search over the rows of a data set and leaves its cursor on the row found.
 * setTarget gives it the data set and columns and takes the current cell as the starting point;
 * findNext then numbers the cells row by row, steps through those numbers and tests each text from
 * cellText with matches. m_lastRow and m_lastColumn carry the position from one find to the next.
 * The choice lists are built with empty entries and read by index, so setTexts can relabel them
 * without touching a setting.
 */
#include "kit/grid/FindDialog.h"

#include "kit/data/DataSet.h"
#include "kit/data/Field.h"
#include "kit/ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

namespace {
// Slot for the newest live dialog, returned by reference so that the constructor and destructor
// can assign it. It does not own the dialog.
FindDialog*& current()
{
    static FindDialog* d = nullptr;
    return d;
}
} // namespace

FindDialog* FindDialog::instance()
{
    return current();
}

FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setModal(false);
    if (!parent)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    m_textLabel = new QLabel(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("editFindText"));
    m_textLabel->setBuddy(m_edit);
    m_inLabel = new QLabel(this);
    m_in = new QComboBox(this);
    m_in->setObjectName(QStringLiteral("cbFindIn"));
    m_directionLabel = new QLabel(this);
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("cbDirection"));
    m_matchLabel = new QLabel(this);
    m_match = new QComboBox(this);
    m_match->setObjectName(QStringLiteral("cbMatch"));
    m_case = new QCheckBox(this);
    m_case->setObjectName(QStringLiteral("cbCaseSensitive"));
    m_format = new QCheckBox(this);
    m_format->setObjectName(QStringLiteral("cbFormatSensitive"));
    m_next = new QPushButton(this);
    m_next->setObjectName(QStringLiteral("btnFindNext"));
    m_next->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));

    // The entries must exist before setDirection and setMatchType below can select them;
    // applyTexts only renames existing entries.
    for (int i = 0; i < 3; ++i) {
        m_direction->addItem(QString());
        m_match->addItem(QString());
    }
    m_in->addItem(QString()); // all columns

    auto* fields = new QGridLayout;
    fields->addWidget(m_textLabel, 0, 0);
    fields->addWidget(m_edit, 0, 1);
    fields->addWidget(m_inLabel, 1, 0);
    fields->addWidget(m_in, 1, 1);
    fields->addWidget(m_directionLabel, 2, 0);
    fields->addWidget(m_direction, 2, 1);
    fields->addWidget(m_matchLabel, 3, 0);
    fields->addWidget(m_match, 3, 1);
    fields->addWidget(m_case, 4, 1);
    fields->addWidget(m_format, 5, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    connect(m_next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::hide);

    setDirection(FindDirection::All);
    setMatchType(FindMatch::AnyPart);
    current() = this;
}

FindDialog::~FindDialog()
{
    // A newer dialog may have taken the slot, and destroying an older one must not clear it.
    if (current() == this)
        current() = nullptr;
}

void FindDialog::setTexts(const FindDialogTexts& texts)
{
    m_texts = texts;
    applyTexts();
}

void FindDialog::applyTexts()
{
    setWindowTitle(m_texts.caption);
    m_textLabel->setText(m_texts.textToFind);
    m_inLabel->setText(m_texts.findIn);
    m_directionLabel->setText(m_texts.direction);
    m_matchLabel->setText(m_texts.matching);
    for (int i = 0; i < 3; ++i) {
        // value(i) gives an empty string when fewer than three texts were supplied, so a short
        // list leaves blank entries instead of reading out of bounds.
        m_direction->setItemText(i, m_texts.directions.value(i));
        m_match->setItemText(i, m_texts.matchTypes.value(i));
    }
    m_in->setItemText(0, m_texts.allColumns);
    m_case->setText(m_texts.caseSensitive);
    m_format->setText(m_texts.formatSensitive);
    m_next->setText(m_texts.findNext);
    m_cancel->setText(m_texts.cancel);
}

void FindDialog::setTarget(DataSet* dataSet, const QList<FindColumn>& columns, int currentColumn)
{
    m_dataSet = dataSet;
    m_columns = columns;
    // Entry 0, all columns, stays; the others are rebuilt so that entry n + 1 stands for
    // m_columns[n].
    while (m_in->count() > 1)
        m_in->removeItem(1);
    for (const FindColumn& c : columns)
        m_in->addItem(c.title);
    setSearchColumn(currentColumn);
    // Treating the current cell as the last find makes a search of several columns begin right
    // beside it, not at the neighbouring row.
    m_lastColumn = currentColumn >= 0 && currentColumn < columns.size() ? currentColumn : -1;
    m_lastRow = dataSet && dataSet->isActive() ? dataSet->recNo() - 1 : -1;
}

void FindDialog::showFor(DataSet* dataSet, const QList<FindColumn>& columns, int currentColumn,
                         const QString& text)
{
    setTarget(dataSet, columns, currentColumn);
    setFindText(text);
    show();
    raise();
    activateWindow();
    m_edit->setFocus();
    m_edit->selectAll();
}

QString FindDialog::findText() const
{
    return m_edit->text();
}
void FindDialog::setFindText(const QString& text)
{
    m_edit->setText(text);
}

int FindDialog::searchColumn() const
{
    return m_in->currentIndex() - 1;
}
void FindDialog::setSearchColumn(int column)
{
    // With 5 columns, 2 selects entry 3; -1 and 5 are out of range and select entry 0, all
    // columns.
    m_in->setCurrentIndex(column >= 0 && column < m_columns.size() ? column + 1 : 0);
}

FindDirection FindDialog::direction() const
{
    return FindDirection(std::clamp(m_direction->currentIndex(), 0, 2));
}
void FindDialog::setDirection(FindDirection d)
{
    m_direction->setCurrentIndex(int(d));
}
FindMatch FindDialog::matchType() const
{
    return FindMatch(std::clamp(m_match->currentIndex(), 0, 2));
}
void FindDialog::setMatchType(FindMatch m)
{
    m_match->setCurrentIndex(int(m));
}
bool FindDialog::isCaseSensitive() const
{
    return m_case->isChecked();
}
void FindDialog::setCaseSensitive(bool on)
{
    m_case->setChecked(on);
}
bool FindDialog::isFormatSensitive() const
{
    return m_format->isChecked();
}
void FindDialog::setFormatSensitive(bool on)
{
    m_format->setChecked(on);
}

// With WholeField an empty find text finds null values, since cellText gives them an empty text.
bool FindDialog::matches(const QString& text) const
{
    const QString needle = findText();
    const Qt::CaseSensitivity cs = isCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (matchType()) {
    case FindMatch::AnyPart:
        return text.contains(needle, cs);
    case FindMatch::WholeField:
        return text.compare(needle, cs) == 0;
    case FindMatch::FromBeginning:
        return text.startsWith(needle, cs);
    }
    return false;
}

// Needs a live data set: findNext checks it before calling, and the pointer is used here without a
// test.
QString FindDialog::cellText(int row, int fieldIndex) const
{
    if (isFormatSensitive())
        return m_dataSet->displayTextAt(row, fieldIndex);
    const QVariant v = m_dataSet->valueAt(row, fieldIndex);
    if (!v.isValid() || v.isNull())
        return QString();
    const Field* f = m_dataSet->field(fieldIndex);
    if (f->dataType() == FieldType::Decimal || f->dataType() == FieldType::Float)
        return format::numberToText(v.toDouble());
    return f->textOf(v);
}

bool FindDialog::findNext()
{
    DataSet* ds = m_dataSet;
    QList<int> cols;   // indexes into m_columns
    QList<int> fields; // their field indexes
    if (ds && ds->isActive()) {
        const int only = searchColumn();
        for (int c = 0; c < m_columns.size(); ++c) {
            if (only >= 0 && c != only)
                continue;
            // A column whose field is absent is left out of both lists, so one k indexes cols and
            // fields alike.
            if (Field* f = ds->findField(m_columns[c].fieldName)) {
                cols << c;
                fields << f->index();
            }
        }
    }
    const int rows = ds && ds->isActive() ? ds->recordCount() : 0;
    const int nc = int(cols.size());
    if (rows > 0 && nc > 0) {
        const int cur = std::max(0, ds->recNo() - 1);
        const FindDirection dir = direction();
        // The position searched from: the cell of the current row last found,
        // or one that makes the next step land on the neighbouring row.
        int cc = dir == FindDirection::Up ? 0 : nc - 1;
        // The last column counts only while the cursor is still on that row; once it has moved,
        // the search starts with the neighbouring row.
        if (nc > 1 && cur == m_lastRow && cols.contains(m_lastColumn))
            cc = int(cols.indexOf(m_lastColumn));
        // Cell k of row r has the number r * nc + k, in 64 bits because the product may exceed an
        // int. With 10 rows and 3 columns, going down from row 4, p0 is 14 and the first cell
        // tried is 15, row 5, k 0; going up, p0 is 12 and 11 is row 3, k 2.
        const qint64 total = qint64(rows) * nc;
        const qint64 p0 = qint64(cur) * nc + cc;
        const int step = dir == FindDirection::Up ? -1 : 1;
        // Down has total - 1 - p0 cells left, 15 in that example, and Up has p0, 12. All takes
        // total steps, so the last one wraps round to the starting cell itself.
        const qint64 count = dir == FindDirection::All ? total
            : dir == FindDirection::Down               ? total - 1 - p0
                                                       : p0;
        for (qint64 i = 1; i <= count; ++i) {
            qint64 p = p0 + step * i;
            if (dir == FindDirection::All)
                p %= total;
            const int row = int(p / nc);
            const int k = int(p % nc);
            if (!matches(cellText(row, fields[k])))
                continue;
            ds->setRecNo(row + 1);
            // Read back from the data set, as the next search compares it with recNo().
            m_lastRow = ds->recNo() - 1;
            m_lastColumn = cols[k];
            if (onFound)
                onFound(m_lastRow, m_lastColumn);
            return true;
        }
    }
    DialogService::instance()->messageBox(m_texts.notFound, m_texts.caption, MB_OK | MB_ICONINFORMATION);
    return false;
}

} // namespace kit
