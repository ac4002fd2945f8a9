/*
 * Turns a menu or tool bar command into work on whatever is in use at that moment: the active
 * child window, the focused grid or the focused text editor. Handlers find that target themselves
 * when they run and mostly return quietly if it is missing. ActionUpdate looks for the same
 * targets at idle time to enable the actions, so its tests and those in the handlers have to
 * change together. The grid preview keeps its table, printer and window in members, and these must
 * be replaced in a fixed order. Role checks stand both here and in the idle update.
 */
#include "app/MainForm.h"
#include "framework/DataChanges.h"

#include <QGuiApplication>
#include <QScreen>

#include "access/Rights.h"
#include "access/ZundADOQuery.h"
#include "access/ui/AccessFrm.h"
#include "access/ui/Login.h"
#include "access/ui/PasswordFrm.h"
#include "access/ui/PatchFrm.h"
#include "app/AboutFrm.h"
#include "app/HelpTopics.h"
#include "app/LinkLabel.h"
#include "app/Pictures.h"
#include "database/UpgradeDatabase.h"
#include "framework/BaseFrm.h"
#include "framework/GridExport.h"
#include "framework/InputDateFrm.h"
#include "kit/data/Connection.h"
#include "kit/data/DbError.h"
#include "kit/data/Field.h"
#include "kit/grid/DataGrid.h"
#include "kit/grid/ExportTable.h"
#include "kit/grid/FindDialog.h"
#include "kit/grid/GridColumn.h"
#include "kit/grid/GridPrinter.h"
#include "kit/grid/PrintPreview.h"
#include "kit/grid/TableSource.h"
#include "kit/ui/Abort.h"
#include "kit/ui/Application.h"
#include "kit/ui/DialogService.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/WaitCursor.h"
#include "reference/MaterialFrm.h"
#include "reports/JobRpt.h"
#include "reports/MaterialRpt.h"
#include "reports/PivotRpt.h"
#include "reports/TabelRpt.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <cstdio>

// The main window's commands: what its menus and tool bar run, and when.

namespace {

// The table window behind a child window, when it is one.
TBaseForm* tableWindow(QWidget* child)
{
    // A null child gives null, as does a window that is not a TBaseForm, so callers can pass
    // ActiveChild() unchecked and test only the result.
    return dynamic_cast<TBaseForm*>(child);
}

// The focused line or text editor, when it is one.
QWidget* focusedEditor()
{
    QWidget* w = QApplication::focusWidget();
    // These three classes share no base with cut, copy and paste, so each helper and edit command
    // tests for them in turn. A new editor class must be added in all of those places.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return w;
    return nullptr;
}

// Null and other widgets count as having no selection, since qobject_cast turns a null pointer
// into null.
bool editorHasSelection(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->hasSelectedText();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->textCursor().hasSelection();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->textCursor().hasSelection();
    return false;
}

bool editorReadOnly(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->isReadOnly();
    // Anything that is not a known editor counts as read-only, which keeps cut and paste disabled
    // for it.
    return true;
}

} // namespace

// --- commands --------------------------------------------------------------------------

void TMainForm::OpenJobExecute()
{
    OpenChildWindow(0, QStringLiteral("TJobForm"), &TMainForm::CreateJobForm, JobForm);
}

void TMainForm::OpenMaterialExecute()
{
    OpenChildWindow(20, QStringLiteral("TMaterialForm"), &TMainForm::CreateMaterialForm, MaterialForm);
}

void TMainForm::OpenAccessExecute()
{
    // This window does not go through OpenChildWindow, so the role is tested here, and a refusal
    // is told to the user. An existing window is brought forward before a new one is made.
    if (CurrentRoleId != AdministratorRoleId) {
        ShowError(TranslateKey(QStringLiteral("TNS_ADMIN_RIGHTS")));
        return;
    }
    if (FindMDIChild(QStringLiteral("TAccessForm")))
        return;
    // The creation hook may return null; then AccessForm keeps its value and no window is added.
    if (QWidget* w = CreateAccessForm()) {
        AccessForm = w;
        AddChildWindow(w);
    }
}

void TMainForm::OpenAdminExecute()
{
    // Also open to the role that applies while no administrator is defined. Other roles get no
    // message.
    if (CurrentRoleId != NobodyRoleId && CurrentRoleId != AdministratorRoleId)
        return;
    if (PatchForm)
        PatchForm->exec();
}

namespace {

// The save dialog's filters, in the order of kit::ExportFormat.
kit::PrintPreview::Texts gridPreviewTexts()
{
    // The texts are translated anew for each preview, so they follow the language in use when it
    // opens.
    kit::PrintPreview::Texts t;
    t.caption = TranslateKey(QStringLiteral("TNS_PREVIEW"));
    t.print = TranslateKey(QStringLiteral("TNS_BUTTON_PRINT"));
    t.printSetup = TranslateKey(QStringLiteral("TNS_PRINT_SETUP"));
    t.savePdf = TranslateKey(QStringLiteral("TNS_SAVE_PDF"));
    t.savePdfCaption = t.savePdf;
    t.close = TranslateKey(QStringLiteral("TNS_BUTTON_CLOSE"));
    t.zoomIn = TranslateKey(QStringLiteral("TNS_PREVIEW_ZOOM_IN"));
    t.zoomOut = TranslateKey(QStringLiteral("TNS_PREVIEW_ZOOM_OUT"));
    t.fitWidth = TranslateKey(QStringLiteral("TNS_PREVIEW_FIT_WIDTH"));
    t.pageTexts = TranslateKey(QStringLiteral("TNS_PREVIEW_PAGE_TEXTS"));
    t.header = TranslateKey(QStringLiteral("TNS_PREVIEW_HEADER"));
    t.footer = TranslateKey(QStringLiteral("TNS_PREVIEW_FOOTER"));
    t.left = TranslateKey(QStringLiteral("TNS_PREVIEW_LEFT"));
    t.center = TranslateKey(QStringLiteral("TNS_PREVIEW_CENTER"));
    t.right = TranslateKey(QStringLiteral("TNS_PREVIEW_RIGHT"));
    t.pdfFileName = QStringLiteral("file1.pdf");
    return t;
}

} // namespace

void TMainForm::SaveAsExecute()
{
    // The active window's title goes along with the grid to the export; without a child window
    // that title is empty.
    kit::DataGrid* grid = FocusedGrid();
    QWidget* child = ActiveChild();
    ExportGridSelection(grid, child ? child->windowTitle() : QString());
}

// The grid must not be null, because it is used without a test. The caller gets the preview but
// does not own it: it deletes itself on closing.
kit::PrintPreview* TMainForm::PreviewGrid(kit::DataGrid* grid)
{
    kit::WaitCursor wait;
    // One preview at a time: it reads the table the printer is bound to.
    delete m_gridPreview;
    // The assignment frees the previous table while the printer still points to it. That works
    // only because the old preview is already deleted and setTable follows at once; keep these
    // three steps in this order.
    m_printTable = grid->toTableSource(kit::DataGrid::SelectionKind::All);
    m_gridPrinter->setTable(m_printTable.get());
    m_gridPrinter->setFont(grid->font());
    m_gridPrinter->setTodayWord(TranslateKey(QStringLiteral("TNS_TODAY")));
    auto* preview = new kit::PrintPreview(m_gridPrinter.get(), this);
    // Closing the window deletes it, and the QPointer in m_gridPreview then becomes null by
    // itself, so GridPreview() returns null afterwards.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setTexts(gridPreviewTexts());
    if (QWidget* child = ActiveChild())
        preview->setWindowTitle(preview->windowTitle() + QStringLiteral(" - ") + child->windowTitle());
    m_gridPreview = preview;
    // Nine tenths of the frame, but in neither direction below the size hint. A frame of 1000 by
    // 700 gives 900 by 630; with a hint of 950 by 600 the result is 950 by 630.
    preview->resize(QSize(width() * 9 / 10, height() * 9 / 10).expandedTo(preview->sizeHint()));
    preview->updatePreview();
    preview->show();
    preview->raise();
    return preview;
}

kit::PrintPreview* TMainForm::GridPreview() const
{
    return m_gridPreview.data();
}

void TMainForm::PreviewExecute()
{
    // A focused grid takes precedence; without one, the active table window prints through its own
    // PrintExecute.
    if (kit::DataGrid* grid = FocusedGrid()) {
        PreviewGrid(grid);
        return;
    }
    if (TBaseForm* form = tableWindow(ActiveChild())) {
        kit::WaitCursor wait;
        form->PrintExecute();
    }
}

void TMainForm::SwapExecute()
{
    TBaseForm* form = tableWindow(ActiveChild());
    if (form && form->CanSwap())
        form->SwapExecute();
}

void TMainForm::OpenTablePropExecute()
{
    TBaseForm* form = tableWindow(ActiveChild());
    kit::DataGrid* grid = FocusedGrid();
    // The same test enables the action in ActionUpdate. The grid may be null here, so
    // OffersTableProperties has to accept that.
    if (form && TBaseForm::OffersTableProperties(grid))
        form->OpenPropFormExecute();
}

void TMainForm::FindExecute()
{
    kit::DataGrid* grid = FocusedGrid();
    // The search runs on the data set, so a grid without one has nothing to search.
    if (!grid || !m_findDialog || !grid->dataSet())
        return;
    // The columns as shown, the current one selected; the text of the
    // current cell as the text to find.
    QList<kit::FindColumn> columns;
    int current = -1;
    kit::GridColumn* currentColumn = grid->currentColumn();
    for (kit::GridColumn* c : grid->columnsInPosition()) {
        if (!c->isVisible())
            continue;
        // The index counts visible columns only, as the dialog's list does. With columns A, hidden
        // B and current C, it becomes 1, not 2. It stays -1 when there is no current column or
        // that column is hidden.
        if (c == currentColumn)
            current = int(columns.size());
        columns.append({kit::exportTitleText(c->title()), c->fieldName()});
    }
    const QString text =
        grid->currentIndex().isValid() ? grid->currentIndex().data(Qt::DisplayRole).toString() : QString();
    // The dialog is shared by the whole program and can outlive the grid's window, so the callback
    // holds a guarded pointer and does nothing once the grid is gone.
    QPointer<kit::DataGrid> target(grid);
    // Each call replaces the callback, which ties the dialog to the latest grid. The column list
    // is captured by value, because the local one ends with this method.
    m_findDialog->onFound = [target, columns](int, int column) {
        // The data set stands on the row found; the cell cursor follows to
        // the column.
        if (!target || column < 0 || column >= columns.size())
            return;
        // The dialog's index is turned back into a column by field name, so the right column is
        // found even if columns were moved or hidden in the meantime.
        if (kit::GridColumn* c = target->columnByField(columns.at(column).fieldName))
            target->setCurrentColumn(c);
    };
    m_findDialog->showFor(grid->dataSet(), columns, current, text);
}

void TMainForm::SelectAllExecute()
{
    // A table window decides itself what to select; the focused grid is used directly only when
    // the active window is of another kind.
    if (TBaseForm* form = tableWindow(ActiveChild())) {
        form->SelectAllExecute();
        return;
    }
    if (kit::DataGrid* grid = FocusedGrid())
        grid->selectAll();
}

void TMainForm::PrintSmetaExecute()
{
    // Typed rows are saved before the report opens, and a false result cancels the command.
    // Without a report object nothing is saved either. The material and job reports follow the
    // same pattern.
    if (!PivotReport || !TDataChanges::instance()->SaveTypedRows())
        return;
    PivotReport->setTitle(TranslateKey(QStringLiteral("TNS_PIVOT_REPORT")));
    PivotReport->Preview(this);
}

void TMainForm::PrintMatExecute()
{
    if (!MaterialReport || !TDataChanges::instance()->SaveTypedRows())
        return;
    MaterialReport->setTitle(TranslateKey(QStringLiteral("TNS_MATERIAL_REPORT")));
    MaterialReport->Preview(this);
}

void TMainForm::PrintJobExecute()
{
    if (!JobReport || !TDataChanges::instance()->SaveTypedRows())
        return;
    JobReport->setTitle(TranslateKey(QStringLiteral("TNS_WORK_REPORT")));
    JobReport->Preview(this);
}

void TMainForm::PrintTabelExecute()
{
    // This report opens without the SaveTypedRows step of the other three.
    if (!TabelReport)
        return;
    TabelReport->setTitle(TranslateKey(QStringLiteral("TNS_TABEL")));
    TabelReport->Preview(this);
}

void TMainForm::CheckComplectExecute()
{
    // Brings the job window to the front when there is one.
    if (!FindMDIChild(QStringLiteral("TJobForm")))
        return;
    // FindMDIChild has just activated the job window, so the active child is now that window.
    TBaseForm* job = tableWindow(ActiveChild());
    if (!job)
        return;
    job->SetComplectVisible(!job->ComplectVisible());
    // The mark is read back from the window, so it shows the state the window really took, not the
    // one the click asked for.
    m_checkComplect->setChecked(job->ComplectVisible());
}

// Without a focused editor w is null, all three casts fail and nothing happens; copy and paste
// work alike.
void TMainForm::EditCutExecute()
{
    QWidget* w = focusedEditor();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->cut();
    else if (auto* text = qobject_cast<QTextEdit*>(w))
        text->cut();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->cut();
}

void TMainForm::EditCopyExecute()
{
    QWidget* w = focusedEditor();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->copy();
    else if (auto* text = qobject_cast<QTextEdit*>(w))
        text->copy();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->copy();
}

void TMainForm::EditPasteExecute()
{
    QWidget* w = focusedEditor();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->paste();
    else if (auto* text = qobject_cast<QTextEdit*>(w))
        text->paste();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->paste();
}

void TMainForm::FontEdit1Execute()
{
    // The dialog changes copies, so cancelling leaves the remembered font and colour as they were.
    // Until a colour has been chosen, the palette's text colour is the starting value.
    QFont f = m_lastFont;
    QColor color = m_lastFontColor.isValid() ? m_lastFontColor : palette().color(QPalette::WindowText);
    if (!kit::DialogService::instance()->getFont(f, 12, QString(), &color))
        return;
    m_lastFont = f;
    setFont(f);
    ApplyFontColor(color);
    kit::Application::setProgramFont(f);
    for (QWidget* child : ChildWindows()) {
        // The button column is laid out again for the new font.
        if (TBaseForm* form = tableWindow(child))
            form->RelayoutButtons();
        // A font set explicitly on a child is not replaced by one inherited from the frame, so
        // each open child gets the new font directly.
        child->setFont(f);
    }
}

void TMainForm::ApplyFontColor(const QColor& color)
{
    // An invalid colour changes nothing; a valid one is also remembered and becomes the next
    // starting value in the font dialog.
    if (!color.isValid())
        return;
    m_lastFontColor = color;
    // The frame's palette passes the colour on to every child window, those
    // opened later too.
    QPalette p = palette();
    // Only these three roles change; the palette is a copy of the current one, so its other
    // colours are kept.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, color);
    setPalette(p);
}

void TMainForm::OpenHelpExecute()
{
    // The program's own help window, at the page of the window or tab in
    // use: where the focus is, else the active child window's own focus.
    QWidget* child = ActiveChild();
    QWidget* at = QApplication::focusWidget();
    // Focus may lie outside the active child, for instance in the tool bar. Then the child's own
    // last focus widget decides the page, or the child itself if it has none. With no child
    // window, null is passed to HelpPageFor.
    if (child && (!at || !child->isAncestorOf(at)))
        at = child->focusWidget() ? child->focusWidget() : child;
    ShowHelp(this, HelpPageFor(child ? at : nullptr));
}

void TMainForm::HelpAbout1Execute()
{
    if (AboutForm)
        AboutForm->exec();
}

void TMainForm::UpdateDataBaseExecute()
{
    // Any statement may come from the file: the administrator's command.
    if (CurrentRoleId != NobodyRoleId && CurrentRoleId != AdministratorRoleId)
        return;
    // The upgrade comes before the file dialog, so cancelling the dialog skips only the script,
    // not the upgrade.
    UpgradeDatabase();
    const QString name = kit::DialogService::instance()->getOpenFileName(
        QString(), ProgramDir(), QStringList(), nullptr, QStringLiteral("sql"));
    if (name.isEmpty())
        return;
    QFile file(name);
    // A file that cannot be opened ends the command with an exception before any of its statements
    // runs.
    if (!file.open(QIODevice::ReadOnly))
        throw kit::DbError(file.errorString());
    QByteArray bytes = file.readAll();
    // The text ends at the first zero byte, and anything behind it is not run: the bytes "abc",
    // zero, "def" leave "abc".
    const int zero = int(bytes.indexOf('\0'));
    if (zero >= 0)
        bytes.truncate(zero);
    // The bytes are decoded in the same way as a language file, and the whole text is passed on in
    // one call.
    QueryField(TLangFile::decode(bytes), QString(), true);
}

void TMainForm::ActionUpdate()
{
    // With no client area the window was left empty, and the action pointers below may still be
    // null.
    if (!m_clientArea)
        return;
    QWidget* child = ActiveChild();
    TBaseForm* form = tableWindow(child);
    const bool children = !m_clientArea->subWindowList().isEmpty();
    for (QAction* a : {m_windowCascade, m_windowTileHorizontal, m_windowTileVertical, m_windowMinimizeAll})
        a->setEnabled(children);
    const bool administrator = CurrentRoleId == AdministratorRoleId;
    m_openAccess->setEnabled(administrator);
    m_openAdmin->setEnabled(CurrentRoleId == NobodyRoleId || administrator);
    // The file may hold any statement, so it is the administrator's (or
    // anybody's while no administrator is defined).
    m_updateDataBase->setEnabled(CurrentRoleId == NobodyRoleId || administrator);

    kit::DataGrid* grid = FocusedGrid();
    // These four commands need a focused grid; the pointer converts to true when there is one.
    m_saveAs->setEnabled(grid);
    m_preview->setEnabled(grid);
    m_selectAll->setEnabled(grid);
    m_find->setEnabled(grid);
    m_openTableProp->setEnabled(form && TBaseForm::OffersTableProperties(grid));
    m_swap->setEnabled(form && form->CanSwap());
    // The exact class name is compared, so a class derived from it would not count.
    const bool jobActive = form && QLatin1String(form->metaObject()->className()) == "TJobForm";
    m_checkComplect->setEnabled(jobActive);
    // The mark follows the job window even while another window is active; only the enabled state
    // depends on its being in front.
    if (TBaseForm* job = tableWindow(JobForm))
        m_checkComplect->setChecked(job->ComplectVisible());
    else
        m_checkComplect->setChecked(false);

    QWidget* editor = focusedEditor();
    const bool selection = editor && editorHasSelection(editor);
    // Cut needs a selection and a writable editor, copy only the selection. In a read-only editor
    // with selected text, copy is enabled and cut is not.
    m_editCut->setEnabled(selection && !editorReadOnly(editor));
    m_editCopy->setEnabled(selection);
    const QClipboard* clip = QApplication::clipboard();
    // Only text counts: a clipboard that holds just a picture leaves paste disabled.
    m_editPaste->setEnabled(editor && !editorReadOnly(editor) && clip && !clip->text().isEmpty());
}
