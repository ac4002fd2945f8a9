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

    // --- components ------------------------------------------------------------
    kit::Connection* ADOConnection = nullptr;
    TZundADOQuery* qry = nullptr;
    QMdiArea* ClientArea = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* imageKorvat = nullptr;
    TLinkLabel* labKorvat = nullptr;
    QPointer<kit::FindDialog> FindDlg; // the grid find dialog, one for the program
    // The printer of the focused grid's preview, with its page texts.
    std::unique_ptr<kit::GridPrinter> PrintDBGridEh1;

    QMenu *File1 = nullptr, *Forms1 = nullptr, *View = nullptr, *CustomerOrContractor = nullptr,
          *Printsmeta1 = nullptr, *Edit1 = nullptr, *Options1 = nullptr, *Window1 = nullptr, *Help1 = nullptr;

    QAction *OpenJob = nullptr, *OpenMaterial = nullptr, *OpenAccess = nullptr, *OpenAdmin = nullptr,
            *SaveAs = nullptr, *FileClose = nullptr, *Preview = nullptr, *Swap = nullptr,
            *OpenTableProp = nullptr, *Find = nullptr, *EditCut1 = nullptr, *EditCopy1 = nullptr,
            *EditPaste1 = nullptr, *SelectAll = nullptr, *FontEdit1 = nullptr, *WindowCascade1 = nullptr,
            *WindowTileHorizontal1 = nullptr, *WindowTileVertical1 = nullptr, *WindowMinimizeAll1 = nullptr,
            *OpenHelp = nullptr, *HelpAbout1 = nullptr, *FileExit1 = nullptr, *PrintSmeta = nullptr,
            *PrintMat = nullptr, *PrintJob = nullptr, *PrintTabel = nullptr, *UpdateDataBase = nullptr,
            *CheckComplect = nullptr, *CustomerMenu = nullptr, *ContractorMenu = nullptr;

    // --- child windows -----------------------------------------------------------
    // Brings the first child window of that class (exact, case-sensitive) to
    // the front; false when there is none.
    bool FindMDIChild(const QString& className);
    // Puts a new table window into the frame and shows it.
    QMdiSubWindow* AddChildWindow(QWidget* window) override;
    QMdiArea* WorkingArea() const override { return ClientArea; }
    bool TriggerCommand(const QString& name) override;
    // The active child window's widget, or null.
    QWidget* ActiveChild() const;
    // The grid that has the focus in the active child window (the focused
    // control is a grid of the grid kit or a part of one, such as its cell
    // editor), or null.
    kit::DataGrid* FocusedGrid() const;
    // The print preview of a grid through PrintDBGridEh1: all its rows, the
    // "today" substitution in the page texts. Not modal; one at a time.
    kit::PrintPreview* PreviewGrid(kit::DataGrid* grid);
    kit::PrintPreview* GridPreview() const;
    QList<QWidget*> ChildWindows() const;

    // Arranges the child windows one over the other, the active one on top.
    void CascadeChildren();

    void ShowBanner(bool visible);
    // Centres the banner in the client area, the label 10 pixels below it.
    void FormCanResize();

    // Database file and version check, first-run windows. Runs on the first
    // showing; public for tests.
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

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InstallToolkitTranslation();
    QTranslator* m_qtTranslator = nullptr;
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
    QPoint m_normalPos;
    QSize m_normalSize;
    std::unique_ptr<kit::TableSource> m_printTable; // what PrintDBGridEh1 prints
    QPointer<kit::PrintPreview> m_gridPreview;
};

// Windows made at start after the main window, in their order.
void CreateStartWindows(TMainForm* mainForm);

extern TMainForm* MainForm;
// Dialogs made at start, living until the end.
extern TPatchForm* PatchForm;
extern TPasswordDlg* PasswordDlg;
