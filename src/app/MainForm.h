#pragma once
// The main window: a multiple-document frame that owns the connection, the
// shared query and the commands of the program.

#include <QFont>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QStatusBar;
class TLinkLabel;
class TZundADOQuery;
namespace kit {
class Connection;
}

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Runs FormCreate. When the language file cannot be used the window stays
    // empty, startFailed() is true and the program must end.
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
    QPointer<QWidget> FindDlg;   // the grid find dialog, one for the program

    QMenu *File1 = nullptr, *Forms1 = nullptr, *View = nullptr, *CustomerOrContractor = nullptr,
          *Printsmeta1 = nullptr, *Edit1 = nullptr, *Options1 = nullptr, *Window1 = nullptr,
          *Help1 = nullptr;

    QAction *OpenJob = nullptr, *OpenMaterial = nullptr, *OpenAccess = nullptr,
            *OpenAdmin = nullptr, *SaveAs = nullptr, *FileClose = nullptr, *Preview = nullptr,
            *Swap = nullptr, *OpenTableProp = nullptr, *Find = nullptr, *EditCut1 = nullptr,
            *EditCopy1 = nullptr, *EditPaste1 = nullptr, *SelectAll = nullptr,
            *FontEdit1 = nullptr, *WindowCascade1 = nullptr, *WindowTileHorizontal1 = nullptr,
            *WindowTileVertical1 = nullptr, *WindowMinimizeAll1 = nullptr, *OpenHelp = nullptr,
            *HelpAbout1 = nullptr, *FileExit1 = nullptr, *PrintSmeta = nullptr,
            *PrintMat = nullptr, *PrintJob = nullptr, *PrintTabel = nullptr,
            *UpdateDataBase = nullptr, *CheckComplect = nullptr, *CustomerMenu = nullptr,
            *ContractorMenu = nullptr;

    // --- child windows -----------------------------------------------------------
    // Brings the first child window of that class (exact, case-sensitive) to
    // the front; false when there is none.
    bool FindMDIChild(const QString& className);
    // Puts a new table window into the frame and shows it.
    QMdiSubWindow* AddChildWindow(QWidget* window);
    // The active child window's widget, or null.
    QWidget* ActiveChild() const;
    QList<QWidget*> ChildWindows() const;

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
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateBanner();
    void TranslateFindDialog();
    void RestoreLayout();
    void StoreLayout();
    void FormPaint();
    void Window1AboutToShow();
    void RequestClose();
    // The open-window pattern: rights, an existing window, or a new one.
    void OpenChildWindow(int target, const QString& className, QWidget* (TMainForm::*create)(),
                         QPointer<QWidget>& reference);
    // Creation hooks of the table windows; null until their units exist.
    QWidget* CreateJobForm();
    QWidget* CreateMaterialForm();
    QWidget* CreateAccessForm();
    // The grid that has the focus in the active child window, or null.
    QWidget* FocusedGrid() const;

    bool m_startFailed = false;
    bool m_closeRequested = false;
    bool m_shown = false;
    QFont m_lastFont;
    QPoint m_normalPos;
    QSize m_normalSize;
};

// Windows made at start after the main window, in their order.
void CreateStartWindows(TMainForm* mainForm);

extern TMainForm* MainForm;
