/*
 * Copies a grid's column order, visibility, grouping and sort markers into three lists, lets the
 * buttons rearrange the lists, and writes them back to the grid on Apply. Attach sets the form and
 * grid and calls FillLists, which runs again whenever the window becomes active and so drops
 * changes not yet applied. Sort rows and columns are matched by the label from labelOf, while
 * grouping items carry their field name as data. Form and grid are guarded pointers that turn null
 * when their objects go, so the code that uses them later checks them first. The window's layout
 * is restored at the first show and saved on closing.
 */
#include "framework/TablePropFrm.h"

#include "framework/BaseFrm.h"
#include "framework/BaseGrid.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/grid/DataGrid.h>
#include <kit/grid/GridColumn.h>
#include <kit/grid/PropStorage.h>
#include <kit/ui/Application.h>
#include <kit/ui/WaitCursor.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>

namespace {

QString tr_(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// The column as the grid shows it: its title, else its field's label.
QString labelOf(const kit::GridColumn* c)
{
    QString t = c->title();
    // A title "Size|Width" is listed as "Size Width". Apply compares list texts with this same
    // function, so both sides must go through it or no column would match.
    t.replace(QLatin1Char('|'), QLatin1Char(' '));
    return t.isEmpty() ? c->fieldName() : t;
}

// The window's own layout, as the table windows keep theirs.
QStringList storedLayout()
{
    // closeEvent saves and showEvent restores by this one list, so an entry added here takes part
    // in both.
    return {QStringLiteral("<P>.Height"),
            QStringLiteral("<P>.Left"),
            QStringLiteral("<P>.Top"),
            QStringLiteral("<P>.Width"),
            QStringLiteral("ColumnListPanel.<P>.Width"),
            QStringLiteral("Panel1.Panel2.<P>.Height")};
}

} // namespace

TTablePropForm::~TTablePropForm() = default;

bool TTablePropForm::Attach(TBaseForm* form)
{
    // Stored before the grid is checked: close() below runs closeEvent, which needs m_form to tell
    // the form that its dialog has gone.
    m_form = form;
    m_grid = form ? form->ActiveGrid() : nullptr;
    if (!m_grid) {
        close();
        return false;
    }
    setWindowTitle(tr_("TNS_TABLE") + QStringLiteral(" <") + form->windowTitle() + QStringLiteral("> ") +
                   tr_("TNS_PROPERTIES"));
    // Only the form's main grid can be grouped. Apply and FillLists make the same test, so the
    // hidden grouping list is neither filled nor applied for another grid.
    const bool base = m_grid == static_cast<kit::DataGrid*>(form->MainGrid());
    m_groupingSection->setVisible(base);
    FillLists();
    return true;
}

void TTablePropForm::FillLists()
{
    // An activation can arrive after the form or its grid was destroyed; the lists then stay as
    // they are.
    if (!m_grid || !m_form)
        return;
    m_columnList->clear();
    for (kit::GridColumn* c : m_grid->columnsInPosition()) {
        auto* item = new QListWidgetItem(labelOf(c), m_columnList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c->isVisible() ? Qt::Checked : Qt::Unchecked);
        // The column's index travels with the item, so the column can still be found after the
        // items have been moved in the list.
        item->setData(Qt::UserRole, c->index());
    }
    // Wide enough for the longest title without a horizontal scroll bar
    // (up to a half of the screen's usual width).
    // Panel margins and frames take the rest.
    const int need = m_columnList->sizeHintForColumn(0) +
        m_columnList->verticalScrollBar()->sizeHint().width() + 2 * m_columnList->frameWidth() + 20;
    // A minimum only, so the panel may still be made wider. A need of 320 is taken as it is, one
    // of 640 is cut to 500.
    m_columnListPanel->setMinimumWidth(qMin(need, 500));
    if (m_grid == static_cast<kit::DataGrid*>(m_form->MainGrid())) {
        m_fieldList->clear();
        kit::DataSet* ds = m_grid->dataSet();
        for (const QString& name : m_form->GroupingFields()) {
            kit::Field* f = ds ? ds->findField(name) : nullptr;
            // A field the data set does not know is listed under its plain name. The name is kept
            // as data in both cases, and Apply reads that, not the label.
            auto* item = new QListWidgetItem(f ? f->displayLabel() : name, m_fieldList);
            item->setData(Qt::UserRole, name);
        }
    }
    m_sortList->setRowCount(0);
    const QList<kit::GridColumn*> cols = m_grid->columns();
    // Sort indexes count from 1, so walking the positions upwards lists the columns in sort order:
    // with B at 1 and A at 2 the rows are B, A. Hidden and unmarked columns get no row.
    for (int pos = 1; pos <= cols.size(); ++pos)
        for (kit::GridColumn* c : cols)
            if (c->isVisible() && c->sortIndex() == pos && c->sortMarker() != kit::SortMarker::None)
                AddSortRow(m_sortList->rowCount(), labelOf(c),
                           c->sortMarker() == kit::SortMarker::Down ? tr_("TNS_ASC") : tr_("TNS_DESC"));
    UpdateSortListEnabled();
}

// --- sort rows ---------------------------------------------------------------------------

int TTablePropForm::SortRowCount() const
{
    return m_sortList->rowCount();
}

QString TTablePropForm::SortKey(int row) const
{
    QTableWidgetItem* i = m_sortList->item(row, 0);
    // A row without an item answers with an empty text instead of failing; SortValue does the same
    // for a missing combo box.
    return i ? i->text() : QString();
}

QString TTablePropForm::SortValue(int row) const
{
    auto* combo = qobject_cast<QComboBox*>(m_sortList->cellWidget(row, 1));
    return combo ? combo->currentText() : QString();
}

void TTablePropForm::SetSortValue(int row, const QString& value)
{
    if (auto* combo = qobject_cast<QComboBox*>(m_sortList->cellWidget(row, 1)))
        combo->setCurrentIndex(qMax(0, combo->findText(value)));
}

// The table takes over the item and the combo box and deletes them with their row. The new row
// becomes the current one, so a caller adding several rows must keep its own insert position.
void TTablePropForm::AddSortRow(int at, const QString& key, const QString& value)
{
    m_sortList->insertRow(at);
    auto* k = new QTableWidgetItem(key);
    m_sortList->setItem(at, 0, k);
    auto* combo = new QComboBox(m_sortList);
    combo->addItems({tr_("TNS_ASC"), tr_("TNS_DESC")});
    combo->setEditable(false);
    combo->setCurrentIndex(qMax(0, combo->findText(value)));
    m_sortList->setCellWidget(at, 1, combo);
    m_sortList->setCurrentCell(at, 0);
    UpdateSortListEnabled();
}

void TTablePropForm::SwapSortRows(int a, int b)
{
    // The texts change places while the items and combo boxes stay in their rows, since a cell
    // widget cannot be taken from one cell to another without being replaced. Row a is copied
    // first because it is overwritten first. The current row follows the moved entry to b.
    const QString ka = SortKey(a), va = SortValue(a);
    m_sortList->item(a, 0)->setText(SortKey(b));
    SetSortValue(a, SortValue(b));
    m_sortList->item(b, 0)->setText(ka);
    SetSortValue(b, va);
    m_sortList->setCurrentCell(b, 0);
}

bool TTablePropForm::SortListHas(const QString& key) const
{
    for (int r = 0; r < m_sortList->rowCount(); ++r)
        if (SortKey(r) == key)
            return true;
    return false;
}

void TTablePropForm::UpdateSortListEnabled()
{
    m_sortList->setEnabled(m_sortList->rowCount() > 0);
}

// --- column list -------------------------------------------------------------------------------

void TTablePropForm::SwapColumnItems(int a, int b)
{
    // Text, check mark and column index must move together; otherwise a check mark or index would
    // end up with another column's title.
    QListWidgetItem* ia = m_columnList->item(a);
    QListWidgetItem* ib = m_columnList->item(b);
    const QString text = ia->text();
    const Qt::CheckState check = ia->checkState();
    const QVariant index = ia->data(Qt::UserRole);
    ia->setText(ib->text());
    ia->setCheckState(ib->checkState());
    ia->setData(Qt::UserRole, ib->data(Qt::UserRole));
    ib->setText(text);
    ib->setCheckState(check);
    ib->setData(Qt::UserRole, index);
    ia->setSelected(false);
    ib->setSelected(true);
    // NoUpdate moves only the current item and leaves the selection as the two lines above set it.
    m_columnList->setCurrentItem(ib, QItemSelectionModel::NoUpdate);
}

void TTablePropForm::btnColumnUpClick()
{
    const int r = m_columnList->currentRow();
    // The current row counts only while it is selected. The test for r > 0 covers both the first
    // row and -1, when there is no current row.
    if (r > 0 && m_columnList->item(r)->isSelected())
        SwapColumnItems(r, r - 1);
}

void TTablePropForm::btnColumnDownClick()
{
    const int r = m_columnList->currentRow();
    if (r >= 0 && r < m_columnList->count() - 1 && m_columnList->item(r)->isSelected())
        SwapColumnItems(r, r + 1);
}

// --- grouping ------------------------------------------------------------------------------------

bool TTablePropForm::FieldListHas(const QString& text) const
{
    // Compares the shown labels, so of two columns with one label only the first gets into the
    // grouping list.
    for (int i = 0; i < m_fieldList->count(); ++i)
        if (m_fieldList->item(i)->text() == text)
            return true;
    return false;
}

namespace {
QString fieldNameOfItem(kit::DataGrid* grid, QListWidgetItem* item)
{
    // Looks the column up by the index FillLists stored. Without a grid or column the name is
    // empty.
    kit::GridColumn* c = grid ? grid->column(item->data(Qt::UserRole).toInt()) : nullptr;
    return c ? c->fieldName() : QString();
}
} // namespace

void TTablePropForm::btnGroupRightClick()
{
    for (int i = 0; i < m_columnList->count(); ++i) {
        QListWidgetItem* it = m_columnList->item(i);
        // The new item adds itself at the end of m_fieldList, which then owns it. The check is
        // made for each item, so a label added earlier in this same loop is found too.
        if (it->isSelected() && !FieldListHas(it->text()))
            (new QListWidgetItem(it->text(), m_fieldList))
                ->setData(Qt::UserRole, fieldNameOfItem(m_grid, it));
    }
}

void TTablePropForm::btnGroupAllRightClick()
{
    for (int i = 0; i < m_columnList->count(); ++i) {
        QListWidgetItem* it = m_columnList->item(i);
        if (!FieldListHas(it->text()))
            (new QListWidgetItem(it->text(), m_fieldList))
                ->setData(Qt::UserRole, fieldNameOfItem(m_grid, it));
    }
}

void TTablePropForm::btnGroupLeftClick()
{
    const int r = m_fieldList->currentRow();
    if (r < 0)
        return;
    // takeItem only takes the item out of the list and hands over ownership, so it has to be
    // deleted here.
    delete m_fieldList->takeItem(r);
    // Keeps the current row in place so that repeated clicks remove one item after another.
    // Removing row 2 of three leaves rows 0 and 1, and qMin(2, 1) picks row 1.
    if (m_fieldList->count() > 0)
        m_fieldList->setCurrentRow(qMin(r, m_fieldList->count() - 1));
}

void TTablePropForm::btnGroupAllLeftClick()
{
    m_fieldList->clear();
}

void TTablePropForm::SwapFieldItems(int a, int b)
{
    QListWidgetItem* ia = m_fieldList->item(a);
    QListWidgetItem* ib = m_fieldList->item(b);
    // Label and field name are exchanged as a pair: the label is what is seen, the name is what
    // Apply hands to the form.
    const QString t = ia->text();
    const QVariant d = ia->data(Qt::UserRole);
    ia->setText(ib->text());
    ia->setData(Qt::UserRole, ib->data(Qt::UserRole));
    ib->setText(t);
    ib->setData(Qt::UserRole, d);
    m_fieldList->setCurrentRow(b);
}

void TTablePropForm::btnGroupUpClick()
{
    const int r = m_fieldList->currentRow();
    if (r > 0)
        SwapFieldItems(r, r - 1);
}

void TTablePropForm::btnGroupDownClick()
{
    const int r = m_fieldList->currentRow();
    // With no current row r is -1 and nothing happens; the last row has no neighbour below to
    // change places with.
    if (r >= 0 && r < m_fieldList->count() - 1)
        SwapFieldItems(r, r + 1);
}

// --- sorting -------------------------------------------------------------------------------------

void TTablePropForm::btnSortRightClick()
{
    // New rows go in before the current one, or at the top when there is none. Counting at upwards
    // keeps the column order: with row 1 current, A and B land in rows 1 and 2, and the old row 1
    // becomes row 3.
    int at = m_sortList->currentRow();
    if (at < 0)
        at = 0;
    for (int i = 0; i < m_columnList->count(); ++i) {
        QListWidgetItem* it = m_columnList->item(i);
        if (it->isSelected() && it->checkState() == Qt::Checked && !SortListHas(it->text())) {
            AddSortRow(at, it->text(), tr_("TNS_ASC"));
            ++at;
        }
    }
}

void TTablePropForm::btnSortAllRightClick()
{
    for (int i = 0; i < m_columnList->count(); ++i) {
        QListWidgetItem* it = m_columnList->item(i);
        // Labels already listed keep their row and direction; the others follow at the end in the
        // order of the column list, ascending.
        if (!SortListHas(it->text()))
            AddSortRow(m_sortList->rowCount(), it->text(), tr_("TNS_ASC"));
    }
}

void TTablePropForm::btnSortLeftClick()
{
    // With two or more rows only the current one goes, and nothing when there is none. A single
    // row is removed even if it is not current.
    if (m_sortList->rowCount() >= 2) {
        const int r = m_sortList->currentRow();
        if (r >= 0)
            m_sortList->removeRow(r);
    } else {
        m_sortList->setRowCount(0);
    }
    UpdateSortListEnabled();
}

void TTablePropForm::btnSortAllLeftClick()
{
    if (m_sortList->rowCount() > 0 && !SortKey(0).isEmpty())
        m_sortList->setRowCount(0);
    UpdateSortListEnabled();
}

void TTablePropForm::btnSortUpClick()
{
    const int r = m_sortList->currentRow();
    if (r > 0)
        SwapSortRows(r, r - 1);
}

void TTablePropForm::btnSortDownClick()
{
    const int r = m_sortList->currentRow();
    // Up and down change only the order of the rows; Apply turns that order into sort indexes.
    if (r >= 0 && r < m_sortList->rowCount() - 1)
        SwapSortRows(r, r + 1);
}

// --- apply and close --------------------------------------------------------------------------------

void TTablePropForm::btnApplyClick()
{
    if (!m_grid || !m_form)
        return;
    kit::WaitCursor wait;
    const bool base = m_grid == static_cast<kit::DataGrid*>(m_form->MainGrid());
    if (base) {
        QStringList fields;
        // The names are gathered in the order of the list, so moving an item up or down changes
        // the order given to the form.
        for (int i = 0; i < m_fieldList->count(); ++i)
            fields << m_fieldList->item(i)->data(Qt::UserRole).toString();
        m_form->SetGroupingFields(fields);
        m_form->BuildGroupTree();
    }

    // Markers: the ascending text gives the ascending (down) marker. Columns
    // are matched by label; two columns with one label both take the row.
    const bool multi = m_grid->multiSortMarking();
    // Several columns may get a marker below, so multiple marking is switched on for that time.
    // The grid's own setting is put back after the last marker.
    m_grid->setMultiSortMarking(true);
    const QList<kit::GridColumn*> cols = m_grid->columns();
    for (kit::GridColumn* c : cols) {
        bool found = false;
        for (int r = 0; r < m_sortList->rowCount() && !found; ++r)
            found = SortKey(r) == labelOf(c);
        // Columns without a sort row lose their marker first, so no old one remains beside the new
        // set.
        if (!found)
            m_grid->setSortMarker(c, kit::SortMarker::None);
    }
    for (int r = 0; r < m_sortList->rowCount(); ++r) {
        const kit::SortMarker m =
            SortValue(r) == tr_("TNS_ASC") ? kit::SortMarker::Down : kit::SortMarker::Up;
        for (kit::GridColumn* c : cols)
            if (SortKey(r) == labelOf(c))
                m_grid->setSortMarker(c, m, r + 1);
    }
    m_grid->setMultiSortMarking(multi);
    if (!base)
        m_grid->applyKitSort();

    // Going from position 0 upwards puts each column in its final place in turn. For columns A, B,
    // C and the list C, A, B, C goes to 0, A to 1 and B to 2. The loop runs over cols, a list
    // taken before the moves.
    for (int p = 0; p < m_columnList->count(); ++p) {
        QListWidgetItem* it = m_columnList->item(p);
        for (kit::GridColumn* c : cols)
            if (labelOf(c) == it->text()) {
                c->setVisible(it->checkState() == Qt::Checked);
                m_grid->moveColumn(c, p);
            }
    }
    m_form->MainGrid()->viewport()->update();
}

void TTablePropForm::btnCloseClick()
{
    // Ends in closeEvent like every other way of closing; changes in the lists that were not
    // applied are lost.
    close();
}

void TTablePropForm::closeEvent(QCloseEvent* event)
{
    if (m_form)
        m_form->TablePropDialogClosed(this);
    QSettings settings(ProgramIniPath(), QSettings::IniFormat);
    kit::PropStorage storage(this, QStringLiteral("TTablePropForm"), &settings);
    storage.setStoredProps(storedLayout());
    // A dialog that Attach closes before it was ever shown has not restored its layout yet; saving
    // then would overwrite the stored one with starting sizes.
    if (isVisible())
        storage.save();
    QWidget::closeEvent(event);
    // Closed from inside (Cancel, or its table window closing) the dialog
    // would leave its frame behind, empty and open.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        QTimer::singleShot(0, sub, [sub] {
            // Runs once the current close has finished. As sub is the timer's context, the call is
            // dropped if the frame is destroyed first, and a frame already hidden is not closed
            // again.
            if (sub->isVisible())
                sub->close();
        });
}

void TTablePropForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The frame is looked for among the parents, and it may be put around the dialog only after
    // construction. Each show tries again until the hook is in place.
    HookActivation();
    if (m_restored)
        return;
    // Only the first show restores; later ones keep the size and place the window has by then.
    m_restored = true;
    QSettings settings(ProgramIniPath(), QSettings::IniFormat);
    kit::PropStorage storage(this, QStringLiteral("TTablePropForm"), &settings);
    storage.setStoredProps(storedLayout());
    storage.restore();
}

void TTablePropForm::HookActivation()
{
    if (m_hooked)
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (QMdiArea* area = sub->mdiArea()) {
                // Set only once an area is found, so a failed search is repeated at the next show
                // and a successful one never connects twice, which would fill the lists twice per
                // activation.
                m_hooked = true;
                QPointer<QMdiSubWindow> mine(sub);
                connect(area, &QMdiArea::subWindowActivated, this, [this, mine](QMdiSubWindow* s) {
                    // The area signals a null window when none is active. Without the first test,
                    // a null s would equal a mine whose frame is gone.
                    if (mine && s == mine)
                        kit::runGuarded([this] { FillLists(); });
                });
            }
            return;
        }
}

void TTablePropForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Serves the dialog as a window of its own; inside an area it is no window and the hook above
    // does the refill. The event comes on losing activation too, hence the test for the active
    // window.
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        kit::runGuarded([this] { FillLists(); });
}

bool TTablePropForm::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}
