#include "kit/grid/DbLookupCombo.h"

#include "kit/data/DataSet.h"
#include "kit/data/DataSource.h"
#include "kit/data/Field.h"
#include "kit/ui/Application.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWheelEvent>

namespace kit {

namespace {
bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Null matches nothing, not even another null, so an empty key never finds a row. Two numbers are
// compared by value, whatever their types: an Int 5 equals a Double 5.0. Any other pair is
// compared as text, so the number 5 also matches the string "5".
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (isNullValue(a) || isNullValue(b))
        return false;
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

// Role under which the item in column 0 of each model row carries that row's key. Rows are
// identified by it rather than by position, since sorting the drop-down puts them in another order
// than the records.
constexpr int KeyRole = Qt::UserRole + 1;
} // namespace

DbLookupCombo::DbLookupCombo(QWidget* parent)
    : QComboBox(parent)
    , DbEditorBase(this)
{
    init();
}

DbLookupCombo::DbLookupCombo(DataSource* source, const QString& fieldName, QWidget* parent)
    : QComboBox(parent)
    , DbEditorBase(this)
{
    init();
    bind(source, fieldName);
}

// The connections are cut here, while the members still exist. QObject's destructor would cut them
// too, but only after this part of the object is gone, and a list signal in between would run
// listChanged on it.
DbLookupCombo::~DbLookupCombo()
{
    for (const auto& c : m_listConnections)
        disconnect(c);
}

void DbLookupCombo::init()
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_model = new QStandardItemModel(this);
    setModel(m_model);
    // No completer: inline completion changes what the user typed, and a
    // completer's popup swallows the focus-out that writes the value.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (beginEdit())
            userChanged();
    });
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!m_quiet)
            changed();
    });
    // activated comes from the user's choice only, not from the setCurrentIndex calls made here.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int row) {
        if (QStandardItem* it = m_model->item(row, 0))
            pickKey(it->data(KeyRole));
    });
    refresh();
}

// --- list ----------------------------------------------------------------------

DataSet* DbLookupCombo::listDataSet() const
{
    DataSet* ds = m_listSource ? m_listSource->dataSet() : nullptr;
    return ds && ds->isActive() ? ds : nullptr;
}

// The slots are lambdas, so the connection handles are kept to cut exactly these connections when
// the source is replaced. Setting a null source is allowed: the list is then empty and the text of
// a key goes blank.
void DbLookupCombo::setListSource(DataSource* source)
{
    if (m_listSource == source)
        return;
    for (const auto& c : m_listConnections)
        disconnect(c);
    m_listConnections.clear();
    m_listSource = source;
    if (source) {
        auto changedFn = [this] { listChanged(); };
        m_listConnections << connect(source, &DataSource::dataSetChanged, this, changedFn)
                          << connect(source, &DataSource::activeChanged, this, changedFn)
                          << connect(source, &DataSource::dataReset, this, changedFn)
                          << connect(source, &DataSource::rowChanged, this, changedFn);
    }
    listChanged();
}

void DbLookupCombo::setKeyField(const QString& name)
{
    m_keyField = name;
    listChanged();
}

void DbLookupCombo::setListField(const QString& name)
{
    m_listField = name;
    listChanged();
}

void DbLookupCombo::setLookup(DataSource* listSource, const QString& keyField, const QString& listField)
{
    m_keyField = keyField;
    m_listField = listField;
    m_listSource = nullptr; // so that setListSource connects even to the same source
    setListSource(listSource);
}

// The view has to exist before listChanged, because reloadList sets up its columns along with the
// rows.
void DbLookupCombo::setDropDownFields(const QStringList& fields)
{
    m_dropDownFields = fields;
    setupView();
    listChanged();
}

// Only marks the model as stale; filling it waits for listModel or the next focus-in, so a run of
// list signals costs one reload. The text can be refreshed at once because it is read from the
// data set, not from the model. Pending typing is left alone.
void DbLookupCombo::listChanged()
{
    m_modelDirty = true;
    // The text shown depends on the list as much as on the key.
    if (!isModified())
        refresh();
}

// Returns the zero-based record index of the first match, or -1 when the key is null, the list is
// closed or the key field is unknown. It reads by row number and leaves the list's current record
// where it is.
int DbLookupCombo::rowOfKey(const QVariant& key) const
{
    DataSet* ds = listDataSet();
    if (!ds || isNullValue(key))
        return -1;
    Field* kf = ds->findField(m_keyField);
    if (!kf)
        return -1;
    for (int r = 0; r < ds->recordCount(); ++r)
        if (sameKey(ds->valueAt(r, kf->index()), key))
            return r;
    return -1;
}

// A key without a row in the list gives an empty text. That changes only what is shown: the field
// keeps its key unless the user edits the text.
QString DbLookupCombo::textOfKey(const QVariant& key) const
{
    DataSet* ds = listDataSet();
    const int r = rowOfKey(key);
    Field* lf = ds ? ds->findField(m_listField) : nullptr;
    if (r < 0 || !lf)
        return QString();
    return ds->displayTextAt(r, lf->index());
}

// An exact match anywhere wins over an earlier one that differs in case. With rows "abc" and
// "ABC", typing "ABC" finds the second row, while "Abc" finds the first. An invalid variant means
// that no row matched.
QVariant DbLookupCombo::keyOfText(const QString& text) const
{
    DataSet* ds = listDataSet();
    Field* lf = ds ? ds->findField(m_listField) : nullptr;
    Field* kf = ds ? ds->findField(m_keyField) : nullptr;
    if (!lf || !kf)
        return QVariant();
    int caseless = -1;
    for (int r = 0; r < ds->recordCount(); ++r) {
        const QString t = ds->displayTextAt(r, lf->index());
        if (t == text)
            return ds->valueAt(r, kf->index());
        if (caseless < 0 && t.compare(text, Qt::CaseInsensitive) == 0)
            caseless = r;
    }
    return caseless >= 0 ? ds->valueAt(caseless, kf->index()) : QVariant();
}

QStandardItemModel* DbLookupCombo::listModel()
{
    if (m_modelDirty)
        reloadList();
    return m_model;
}

void DbLookupCombo::reloadList()
{
    const QString keep = lineEdit()->text();
    m_quiet = true;
    const bool blocked = blockSignals(true);
    m_model->clear();
    QStringList columns {m_listField};
    columns << m_dropDownFields;
    DataSet* ds = listDataSet();
    QStringList titles;
    QList<int> indexes;
    for (const QString& name : columns) {
        Field* f = ds ? ds->findField(name) : nullptr;
        titles << (f ? f->displayLabel() : name);
        indexes << (f ? f->index() : -1);
    }
    m_model->setColumnCount(int(columns.size()));
    m_model->setHorizontalHeaderLabels(titles);
    Field* kf = ds ? ds->findField(m_keyField) : nullptr;
    if (ds && kf) {
        for (int r = 0; r < ds->recordCount(); ++r) {
            QList<QStandardItem*> row;
            for (int c = 0; c < columns.size(); ++c) {
                auto* it = new QStandardItem(indexes[c] >= 0 ? ds->displayTextAt(r, indexes[c]) : QString());
                it->setEditable(false);
                row << it;
            }
            row[0]->setData(ds->valueAt(r, kf->index()), KeyRole);
            m_model->appendRow(row);
        }
    }
    setModelColumn(0);
    setCurrentIndex(-1);
    lineEdit()->setText(keep);
    blockSignals(blocked);
    m_quiet = false;
    m_modelDirty = false;
    if (m_grid) {
        m_grid->setColumnHidden(0, !m_dropDownFields.contains(m_listField));
        m_grid->header()->setSortIndicatorShown(false);
        for (int c = 1; c < columns.size(); ++c)
            m_grid->resizeColumnToContents(c);
    }
}

void DbLookupCombo::setupView()
{
    if (m_dropDownFields.isEmpty() || m_grid)
        return;
    m_grid = new QTreeView(this);
    m_grid->setRootIsDecorated(false);
    m_grid->setItemsExpandable(false);
    m_grid->setUniformRowHeights(true);
    m_grid->setAllColumnsShowFocus(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* h = m_grid->header();
    h->setVisible(true);
    h->setSectionsClickable(true);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(true);
    // Sorting by title: a click sorts by that column, a second click reverses.
    connect(h, &QHeaderView::sectionClicked, this, [this, h](int section) {
        Qt::SortOrder order = Qt::AscendingOrder;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == section &&
            h->sortIndicatorOrder() == Qt::AscendingOrder)
            order = Qt::DescendingOrder;
        h->setSortIndicatorShown(true);
        h->setSortIndicator(section, order);
        const QString keep = lineEdit()->text();
        m_quiet = true;
        m_model->sort(section, order);
        lineEdit()->setText(keep);
        m_quiet = false;
    });
    setView(m_grid);
}

void DbLookupCombo::showPopup()
{
    if (!canModify())
        return;
    listModel();
    if (m_grid) {
        int width = 0;
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!m_grid->isColumnHidden(c))
                width += m_grid->columnWidth(c);
        m_grid->setMinimumWidth(std::max(width + 24, this->width()));
    }
    // Open on the row shown.
    const int r = [&] {
        const QVariant k = keyValue();
        for (int i = 0; i < m_model->rowCount(); ++i)
            if (sameKey(m_model->item(i, 0)->data(KeyRole), k))
                return i;
        return -1;
    }();
    // Choosing the row would put its text into the edit. Typing that is still pending must survive
    // opening the list, so the text is restored without telling onChange.
    const QString keep = lineEdit()->text();
    m_quiet = true;
    const bool blocked = blockSignals(true);
    setCurrentIndex(r);
    lineEdit()->setText(keep);
    blockSignals(blocked);
    m_quiet = false;
    QComboBox::showPopup();
}

// --- key -------------------------------------------------------------------------

QVariant DbLookupCombo::keyValue() const
{
    if (!isBound())
        return m_key;
    Field* f = field();
    return f ? f->value() : QVariant();
}

// Leaves the edit with the given text, the caret at its start and no item chosen. onChange is held
// back during the steps and called once at the end, if the text really differs.
void DbLookupCombo::setTextQuietly(const QString& text)
{
    const bool changedText = lineEdit()->text() != text;
    // The same text with no item chosen: setting it again would only lay
    // it out again (on every move of the record).
    if (!changedText && currentIndex() == -1) {
        if (lineEdit()->hasSelectedText())
            lineEdit()->deselect();
        if (lineEdit()->cursorPosition() != 0)
            lineEdit()->setCursorPosition(0);
        return;
    }
    m_quiet = true;
    const bool blocked = blockSignals(true);
    // With no item chosen the combo would only blank the text (laying it
    // out) before it is set.
    if (currentIndex() != -1)
        setCurrentIndex(-1);
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(0);
    blockSignals(blocked);
    m_quiet = false;
    if (changedText)
        changed();
}

// Moves the list data set to the key's row when m_syncList is set. recNo counts from 1 and
// rowOfKey from 0, so row 4 is record 5. A list being edited stays where it is, and m_moving stops
// a refresh caused by the move from starting another one.
void DbLookupCombo::moveListTo(const QVariant& key)
{
    if (!m_syncList || m_moving)
        return;
    DataSet* ds = listDataSet();
    const int r = rowOfKey(key);
    if (!ds || r < 0 || ds->recNo() == r + 1 || ds->isEditing())
        return;
    m_moving = true;
    try {
        ds->setRecNo(r + 1);
    } catch (...) {
        m_moving = false;
        handleException(std::current_exception());
        return;
    }
    m_moving = false;
}

void DbLookupCombo::showKey(const QVariant& key)
{
    DataSet* ds = listDataSet();
    Field* lf = ds ? ds->findField(m_listField) : nullptr;
    const int length = lf && lf->dataType() == FieldType::String && lf->size() > 0 ? lf->size() : 32767;
    // The limit is set before the text, because a line edit cuts a text longer than its current
    // limit.
    if (lineEdit()->maxLength() != length)
        lineEdit()->setMaxLength(length);
    setTextQuietly(textOfKey(key));
    moveListTo(key);
}

void DbLookupCombo::showField(Field* f)
{
    if (m_keepTyped)
        return;
    if (!isBound()) {
        showKey(m_key);
        return;
    }
    showKey(f ? f->value() : QVariant());
}

void DbLookupCombo::writeKey(Field* f, const QVariant& key)
{
    f->setValue(key);
}

// Blank text writes a null key; text found in the list writes that row's key. Text not found
// either brings back the field's value or, with m_acceptTyped, writes null and stays visible. An
// exception from the write goes on to updateRecord, which reports it and keeps the input pending.
void DbLookupCombo::writeField(Field* f)
{
    const QString typed = lineEdit()->text();
    if (typed.trimmed().isEmpty()) {
        writeKey(f, QVariant());
        return;
    }
    const QVariant key = keyOfText(typed);
    if (!isNullValue(key)) {
        writeKey(f, key);
        // The row's own spelling, when it was found ignoring case.
        showKey(key);
        return;
    }
    if (!m_acceptTyped) {
        showKey(f->value());
        return;
    }
    // Unknown text: no key, but the text stays for the window to use.
    m_keepTyped = true;
    // A refresh set off by the write would show the new null key as an empty text; m_keepTyped
    // makes showField leave the edit alone meanwhile. It is cleared on both ways out, or the
    // editor would stop following the field.
    try {
        writeKey(f, QVariant());
    } catch (...) {
        m_keepTyped = false;
        throw;
    }
    m_keepTyped = false;
}

// For calls from code: an exception from the field reaches the caller, whereas pickKey handles it
// itself.
void DbLookupCombo::setKeyValue(const QVariant& key)
{
    if (!isBound()) {
        m_key = key;
        showKey(key);
        return;
    }
    if (!beginEdit())
        return;
    writeKey(field(), key);
    refresh();
}

// Writes a user's choice at once. The closing refresh also runs after a failed write, so the box
// shows what the field really holds, and it drops any pending typing.
void DbLookupCombo::pickKey(const QVariant& key)
{
    if (!isBound()) {
        m_key = key;
        showKey(key);
        return;
    }
    // The box reports the row it already shows again when it loses the
    // focus: nothing to write, so no edit is started (and no right asked).
    if (Field* f = field(); f && !isNullValue(key) && !f->isNull() && f->value() == key) {
        refresh();
        return;
    }
    if (!beginEdit())
        return;
    try {
        writeKey(field(), key);
    } catch (...) {
        handleException(std::current_exception());
    }
    refresh();
}

void DbLookupCombo::applyReadOnly(bool readOnly)
{
    lineEdit()->setReadOnly(readOnly);
}

void DbLookupCombo::focusInEvent(QFocusEvent* e)
{
    // onEnter runs first, so changes a window makes to the list there are included in the reload
    // below.
    focusEntered(e->reason());
    if (m_modelDirty)
        reloadList();
    QComboBox::focusInEvent(e);
}

void DbLookupCombo::focusOutEvent(QFocusEvent* e)
{
    // The combo finishes its own handling before focusLeft writes the pending input and calls
    // onExit.
    QComboBox::focusOutEvent(e);
    focusLeft(e->reason());
}

void DbLookupCombo::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
        if (!(e->modifiers() & Qt::AltModifier)) {
            // Stepping through the list chooses the neighbour row.
            if (canModify()) {
                listModel();
                int r = -1;
                const QVariant cur = keyValue();
                for (int i = 0; i < m_model->rowCount(); ++i)
                    if (sameKey(m_model->item(i, 0)->data(KeyRole), cur))
                        r = i;
                // The page keys step by a single row, just like the arrows.
                const int step = (k == Qt::Key_Up || k == Qt::Key_PageUp) ? -1 : 1;
                const int next = std::clamp(r < 0 ? 0 : r + step, 0, m_model->rowCount() - 1);
                if (next >= 0 && next != r)
                    pickKey(m_model->item(next, 0)->data(KeyRole));
            }
            e->accept();
            return;
        }
        if (canModify())
            showPopup();
        e->accept();
        return;
    }
    // Reached with Enter when the input was refused, or Escape when input was dropped; otherwise
    // the key goes on to the combo.
    if (handleKey(k)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DbLookupCombo::wheelEvent(QWheelEvent* e)
{
    e->ignore();
}

} // namespace kit
