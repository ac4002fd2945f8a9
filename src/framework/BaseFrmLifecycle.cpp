// The window's life: layout storage, show, activation, close and
// destruction, and the requery that keeps the row.
#include "framework/BaseFrm.h"

#include "access/Rights.h"
#include "access/ZundADOQuery.h"
#include "framework/BaseGrid.h"
#include "framework/TablePropFrm.h"
#include "framework/msDBTreeView.h"
#include "kit/ui/Application.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/grid/GridPrinter.h>
#include <kit/grid/PropStorage.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>
#include <kit/ui/IdleUpdates.h>
#include <kit/ui/PageControl.h>
#include <kit/ui/TabSheet.h>
#include <kit/ui/WaitCursor.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString tr_(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

} // namespace

// --- life cycle ------------------------------------------------------------------------------------------

void TBaseForm::SaveLayout()
{
    // Set even when there is nothing to store, so FormDestroy does not try again after a normal
    // close.
    m_layoutSaved = true;
    if (PropStorageEh1->storedProps().isEmpty())
        return;
    m_settings = std::make_unique<QSettings>(ProgramIniPath(), QSettings::IniFormat);
    // The storage gets a plain pointer while m_settings keeps ownership, so the settings object
    // has to live as long as the storage uses it.
    PropStorageEh1->setSettings(m_settings.get());
    // The section was named while the descendant was whole: from the base
    // destructor (the program closing with the window open) the class name
    // would be the base's, and every window would write over one section.
    if (PropStorageEh1->section().isEmpty())
        PropStorageEh1->setSection(QString::fromLatin1(metaObject()->className()));
    PropStorageEh1->save();
    m_settings->sync();
}

void TBaseForm::RestoreLayout()
{
    if (PropStorageEh1->storedProps().isEmpty())
        return;
    m_settings = std::make_unique<QSettings>(ProgramIniPath(), QSettings::IniFormat);
    PropStorageEh1->setSettings(m_settings.get());
    // Naming the section here, while the window is complete, is what SaveLayout depends on later.
    PropStorageEh1->setSection(QString::fromLatin1(metaObject()->className()));
    try {
        PropStorageEh1->restore();
    } catch (...) {
        // An unreadable section leaves the designed layout.
        kit::logException(QStringLiteral("layout of %1").arg(QString::fromLatin1(metaObject()->className())));
    }
}

// Gives the grid the window's font again, so a font that came in with the stored properties does
// not stay.
void TBaseForm::PropStorageEh1AfterLoadProps()
{
    gridPasport->setFont(font());
}

// The set-up runs once, on the first show made by the program; a show caused by the window system,
// such as restoring a minimised window, is passed over. The activation hook comes last, because it
// may call FormActivate at once and the data should be open by then.
void TBaseForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_shownOnce)
        return;
    m_shownOnce = true;
    RestoreLayout();
    // The tabs on screen take their data source and rights first, so that
    // FormShow reads the main data set with the rights of the tab shown.
    RunTabHandlers(false);
    kit::runGuarded([this] { FormShow(); });
    HookMdiArea();
}

void TBaseForm::FormShow()
{
    if (m_showTreeOnFirstShow)
        SetComplectVisible(true);
    if (dsMain) {
        // Read at creation: read again only when the database changed since,
        // also when showing the first tab closed it.
        const kit::DataSet::ReuseUnchanged reuse;
        if (!dsMain->isActive())
            dsMain->open();
        RequeryKeepPosition();
    }
    ButtonsArranged = false;
    ArrangeButtons();
}

// Finds the MDI frame around this window and turns the area's activation signal into FormActivate
// and FormDeactivate. Outside an MDI area m_mdiHooked stays false and changeEvent does this work
// instead.
void TBaseForm::HookMdiArea()
{
    if (m_mdiHooked)
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (QMdiArea* area = sub->mdiArea()) {
                m_mdiHooked = true;
                QPointer<QMdiSubWindow> mine(sub);
                connect(area, &QMdiArea::subWindowActivated, this, [this, mine](QMdiSubWindow* s) {
                    const bool active = mine && s == mine;
                    // The signal is sent for every change of active window in the area. Comparing
                    // with the last state lets through only changes that concern this window:
                    // going from B to C does nothing in A.
                    if (active == m_wasActive)
                        return;
                    m_wasActive = active;
                    kit::runGuarded([this, active] { active ? FormActivate() : FormDeactivate(); });
                });
                // The frame may have become active before the connection was made, so that first
                // activation is delivered by hand.
                if (area->activeSubWindow() == sub && !m_wasActive) {
                    m_wasActive = true;
                    kit::runGuarded([this] { FormActivate(); });
                }
            }
            return;
        }
}

void TBaseForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Used for a separate top-level window only; together with the MDI hook it would report one
    // activation twice.
    if (event->type() == QEvent::ActivationChange && isWindow() && !m_mdiHooked) {
        const bool active = isActiveWindow();
        if (active != m_wasActive) {
            m_wasActive = active;
            kit::runGuarded([this, active] { active ? FormActivate() : FormDeactivate(); });
        }
    }
    if (event->type() == QEvent::FontChange) {
        gridPasport->setFont(font());
        SizeButtons();
    }
}

void TBaseForm::RunTabHandlers(bool hide)
{
    for (auto* sheet : findChildren<kit::TabSheet*>())
        if (sheet->metaObject() == &kit::TabSheet::staticMetaObject && sheet->isShowing())
            hide ? sheet->doHide() : sheet->doShow();
}

void TBaseForm::FormActivate()
{
    // The lists and the tabs' data sets are closed and opened again; those
    // whose rows nothing changed since their read keep them.
    const kit::DataSet::ReuseUnchanged reuse;
    RefreshLookups();
    for (auto* sheet : findChildren<kit::TabSheet*>())
        if (sheet->metaObject() == &kit::TabSheet::staticMetaObject && sheet->isShowing()) {
            sheet->doHide();
            sheet->doShow();
        }
}

void TBaseForm::PostOpenDataSets()
{
    for (auto* ds : findChildren<kit::DataSet*>())
        if (ds != dsMain && ds->isActive() && ds->isEditing())
            ds->post();
}

// The main row is posted first. If that fails, the exception leaves the method and the other data
// sets keep their edits.
void TBaseForm::FormDeactivate()
{
    if (dsMain && dsMain->isActive() && dsMain->isEditing())
        dsMain->post();
    PostOpenDataSets();
}

void TBaseForm::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    if (!kit::runGuarded([this] { FormClose(); })) {
        // A row the database refuses keeps the window open rather than losing it.
        m_closing = false;
        event->ignore();
        return;
    }
    event->accept();
    // Closed from inside (its Close button) the window would leave its
    // frame behind, empty and open.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        QTimer::singleShot(0, sub, [sub] {
            if (sub->isVisible())
                sub->close();
        });
}

// Posting comes first because it can fail: the exception then ends the method with the layout
// unsaved and the main data set still open, and closeEvent keeps the window.
void TBaseForm::FormClose()
{
    PostOpenDataSets();
    SaveLayout();
    if (dsMain)
        dsMain->close();
    if (PropForm)
        PropForm->close();
}

// Covers a window destroyed without a close event, where the layout has not been saved yet. Saving
// must precede the deletion of PropStorageEh1, which it uses.
void TBaseForm::FormDestroy()
{
    if (!m_layoutSaved)
        SaveLayout();
    ClearGroupSources(GroupSources);
    if (PropForm)
        PropForm->close();
    delete PrintDBGridEh1;
    PrintDBGridEh1 = nullptr;
    delete PropStorageEh1;
    PropStorageEh1 = nullptr;
}

void TBaseForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    FormPaint();
}

void TBaseForm::FormPaint()
{
    const QFont f = kit::Application::programFont();
    // Setting a font asks for another paint, so without this comparison the window would keep
    // repainting itself. A real change reaches the grid and the buttons through changeEvent.
    if (font() != f)
        setFont(f);
}

void TBaseForm::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // childAt returns null only where no child widget lies under the pointer, so this reacts to
    // clicks on the bare window.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()))
        FormMouseDown();
}

void TBaseForm::FormMouseDown()
{
    ShowPlainMessage(tr_("TNS_TABNO"));
}

void TBaseForm::btnCloseClick()
{
    close();
}

// Keeps the row by its number, not by a key: if rows were added or removed above it, another
// record becomes current. The grid's data set supplies the number, and the main data set is moved.
void TBaseForm::RequeryKeepPosition()
{
    if (!dsMain)
        return;
    kit::DataSet* gridDs = gridPasport->dataSet();
    const int n = gridDs && gridDs->isActive() ? gridDs->recNo() : 0;
    kit::WaitCursor wait;
    dsMain->disableControls();
    try {
        dsMain->requery();
        dsMain->first();
        // first() stands on row 1, so row 5 is reached by moving 4. A number of 0 or 1 leaves the
        // first row current.
        if (n > 1)
            dsMain->moveBy(n - 1);
    } catch (...) {
        // disableControls needs its matching call on the failure path as well, or the attached
        // controls would stay switched off.
        dsMain->enableControls();
        throw;
    }
    dsMain->enableControls();
}
