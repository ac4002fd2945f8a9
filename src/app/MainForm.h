#pragma once
// The main window: a multiple-document frame that owns the connection, the
// shared query and the commands of the program.

#include "framework/FrameHost.h"

#include <QFont>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QStatusBar;
class QTranslator;
class TInputDateForm;
class TScreenPlace;
class TLinkLabel;
class TPasswordDlg;
class TPatchForm;
class TZundADOQuery;
namespace kit {
class Connection;
class DataGrid;
class FindDialog;
class GridPrinter;
class PrintPreview;
class TableSource;
} // namespace kit

class TMainForm : public QMainWindow, public TFrameHost {
    Q_OBJECT
public:
    // Runs FormCreate. When the language file cannot be used the window stays
    // empty, startFailed() is true and the program must end; so it is when
    // the user cancels the database server's password.
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    bool startFailed() const { return m_startFailed; }
    // FormShow (or a command) decided that the program ends.
    bool closeRequested() const { return m_closeRequested; }

    // --- child windows -----------------------------------------------------------
    // Brings the first child window of that class (exact, case-sensitive) to
    // the front; false when there is none.
    bool FindMDIChild(const QString& className);
    // Puts a new table window into the frame and shows it.
    QMdiSubWindow* AddChildWindow(QWidget* window) override;
    QMdiArea* WorkingArea() const override { return m_clientArea; }
    bool TriggerCommand(const QString& name) override;
    // The active child window's widget, or null.
    QWidget* ActiveChild() const;
    // The grid that has the focus in the active child window (the focused
    // control is a grid of the grid kit or a part of one, such as its cell
    // editor), or null.
    kit::DataGrid* FocusedGrid() const;
    // The print preview of a grid through the frame's grid printer: all its
    // rows, the "today" substitution in the page texts. Not modal; one at a time.
    kit::PrintPreview* PreviewGrid(kit::DataGrid* grid);
    kit::PrintPreview* GridPreview() const;
    QList<QWidget*> ChildWindows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Arranges the child windows one over the other, the active one on top.
    void CascadeChildren();

    void ShowBanner(bool visible);
    // Centres the banner in the client area, the label 10 pixels below it.
    void FormCanResize();

    // Database file and version check, first-run windows. Runs on the first
    // showing.
    void FormShow();

    // The rights hook of the shared query.
    void qryCheckAccess(QObject* sender, const QString& state, bool& allow);

    // --- command handlers -----------------------------------------------------------
    void OpenJobExecute();
    void OpenMaterialExecute();
    void OpenAccessExecute();
    void OpenAdminExecute();
    void SaveAsExecute();
    void PreviewExecute();
    void SwapExecute();
    void OpenTablePropExecute();
    void FindExecute();
    void EditCutExecute();
    void EditCopyExecute();
    void EditPasteExecute();
    void SelectAllExecute();
    void FontEdit1Execute();
    void OpenHelpExecute();
    void HelpAbout1Execute();
    void PrintSmetaExecute();
    void PrintMatExecute();
    void PrintJobExecute();
    void PrintTabelExecute();
    void UpdateDataBaseExecute();
    void CheckComplectExecute();
    // Enabled states, run at every idle point.
    void ActionUpdate();

    void InstallToolkitTranslation();
    void FormCreate();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateBanner();
    void CreateFindDialog();
    void RestoreLayout();
    void StoreLayout();
    void Window1AboutToShow();
    void RequestClose();
    // The open-window pattern: rights, an existing window, or a new one.
    void OpenChildWindow(int target, const QString& className, QWidget* (TMainForm::*makeWindow)(),
                         QPointer<QWidget>& reference);
    // Creation hooks of the table windows; null until their units exist.
    QWidget* CreateJobForm();
    QWidget* CreateMaterialForm();
    QWidget* CreateAccessForm();

    QTranslator* m_qtTranslator = nullptr;
    bool m_startFailed = false;
    bool m_closeRequested = false;
    // What the start found wrong with the database file or server (its one
    // message), and whether the file opens read-only.
    QString m_databaseFault;
    bool m_databaseReadOnly = false;
    bool m_shown = false;
    QFont m_lastFont;
    QColor m_lastFontColor; // the font command's colour; invalid until chosen
    // The text colour of the frame and its child windows (the font's colour).
    void ApplyFontColor(const QColor& color);
    // The window's place on its screen, kept as the user gave it.
    TScreenPlace* m_place = nullptr;

    // --- components (objectName in quotes where the name differs) --------------
    kit::Connection* m_connection = nullptr; // "ADOConnection"
    TZundADOQuery* m_query = nullptr;        // "qry", the shared query
    QMdiArea* m_clientArea = nullptr;
    QToolBar* m_toolBar = nullptr; // "ToolBar2"
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_bannerImage = nullptr;        // "imageKorvat"
    TLinkLabel* m_bannerLink = nullptr;     // "labKorvat"
    QPointer<kit::FindDialog> m_findDialog; // the grid find dialog, one for the program
    // The printer of the focused grid's preview, with its page texts.
    std::unique_ptr<kit::GridPrinter> m_gridPrinter;

    QMenu* m_fileMenu = nullptr;    // "File1"
    QMenu* m_formsMenu = nullptr;   // "Forms1"
    QMenu* m_viewMenu = nullptr;    // "View"
    QMenu* m_partnerMenu = nullptr; // "CustomerOrContractor"
    QMenu* m_printMenu = nullptr;   // "Printsmeta1"
    QMenu* m_editMenu = nullptr;    // "Edit1"
    QMenu* m_optionsMenu = nullptr; // "Options1"
    QMenu* m_windowMenu = nullptr;  // "Window1"
    QMenu* m_helpMenu = nullptr;    // "Help1"

    // The commands; each action's objectName is the command's name
    // (TriggerCommand), such as "OpenJob" or "EditCut1".
    QAction* m_openJob = nullptr;
    QAction* m_openMaterial = nullptr;
    QAction* m_openAccess = nullptr;
    QAction* m_openAdmin = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_fileClose = nullptr;
    QAction* m_preview = nullptr;
    QAction* m_swap = nullptr;
    QAction* m_openTableProp = nullptr;
    QAction* m_find = nullptr;
    QAction* m_editCut = nullptr;
    QAction* m_editCopy = nullptr;
    QAction* m_editPaste = nullptr;
    QAction* m_selectAll = nullptr;
    QAction* m_fontEdit = nullptr;
    QAction* m_windowCascade = nullptr;
    QAction* m_windowTileHorizontal = nullptr;
    QAction* m_windowTileVertical = nullptr;
    QAction* m_windowMinimizeAll = nullptr;
    QAction* m_openHelp = nullptr;
    QAction* m_helpAbout = nullptr;
    QAction* m_fileExit = nullptr;
    QAction* m_printSmeta = nullptr;
    QAction* m_printMat = nullptr;
    QAction* m_printJob = nullptr;
    QAction* m_printTabel = nullptr;
    QAction* m_updateDataBase = nullptr;
    QAction* m_checkComplect = nullptr;
    QAction* m_customerMenu = nullptr;
    QAction* m_contractorMenu = nullptr;

    std::unique_ptr<kit::TableSource> m_printTable; // what m_gridPrinter prints
    QPointer<kit::PrintPreview> m_gridPreview;
};

// Windows made at start after the main window, in their order.
void CreateStartWindows(TMainForm* mainForm);

extern TMainForm* MainForm;
// Dialogs made at start, living until the end.
extern TPatchForm* PatchForm;
extern TPasswordDlg* PasswordDlg;
