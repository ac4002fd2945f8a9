#include "app/MainForm.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

#include "access/Rights.h"
#include "access/ServerRights.h"
#include "access/ZundADOQuery.h"
#include "access/ui/AccessFrm.h"
#include "access/ui/Login.h"
#include "access/ui/PasswordFrm.h"
#include "access/ui/PatchFrm.h"
#include "app/AboutFrm.h"
#include "app/BackupCommand.h"
#include "app/BusyPrompts.h"
#include "app/DatabaseChoice.h"
#include "app/DatabaseFileCheck.h"
#include "app/DialogPlacement.h"
#include "app/ImportCommand.h"
#include "app/LinkLabel.h"
#include "app/Pictures.h"
#include "app/ProgramIcon.h"
#include "app/ScreenPlacement.h"
#include "app/ServerStart.h"
#include "database/UpgradeDatabase.h"
#include "framework/BaseFrm.h"
#include "framework/ChildPlacement.h"
#include "framework/InputDateFrm.h"
#include "jobs/JobFrm.h"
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

TMainForm* MainForm = nullptr;
TPatchForm* PatchForm = nullptr;
TPasswordDlg* PasswordDlg = nullptr;

namespace {

// The section of the main window in the program's ini file.
const char* const LayoutSection = "TMainForm";

// No ini file yet, or one that only names the database (written by hand
// before the first start on a server).
bool IsFirstRun()
{
    if (!QFileInfo::exists(ProgramIniPath()))
        return true;
    const QStringList groups = QSettings(ProgramIniPath(), QSettings::IniFormat).childGroups();
    return groups.size() == 1 && groups.first().compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0;
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    MainForm = this;
    SetFrameHost(this);
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The preview reads the printer and its table.
    delete m_gridPreview;
    kit::IdleUpdates::instance()->removeAll(this);
    // The user's decimal separator was never changed, so nothing is put back.
    SavedDecimalSeparator.clear();
    if (SharedQuery() == m_query)
        SetSharedQuery(nullptr);
    if (MainConnection() == m_connection)
        SetMainConnection(nullptr);
    if (kit::Connection::defaultConnection() == m_connection)
        kit::Connection::setDefaultConnection(nullptr);
    CloseLanguageFile();
    if (FrameHost() == this) {
        SetFrameHost(nullptr);
        kit::Application::resetProgramFont();
    }
    if (MainForm == this) {
        MainForm = nullptr;
        // The windows made at start are this window's children and go with it.
        InputDateForm = nullptr;
        AboutForm = nullptr;
        PivotReport = nullptr;
        MaterialReport = nullptr;
        JobReport = nullptr;
        TabelReport = nullptr;
        PatchForm = nullptr;
        PasswordDlg = nullptr;
    }
}

// --- creation ---------------------------------------------------------------------

// The toolkit's own texts (Yes/No buttons, the file dialogs) follow the
// interface language; a language the toolkit has no translation for keeps
// its English.
void TMainForm::InstallToolkitTranslation()
{
    static const struct {
        const char* section;
        const char* locale;
    } known[] = {{"Russian", "ru"}, {"English", "en"}};
    delete m_qtTranslator;
    m_qtTranslator = nullptr;
    for (const auto& k : known) {
        if (LanguageName != QLatin1String(k.section))
            continue;
        auto* t = new QTranslator(this);
        if (t->load(QStringLiteral("qtbase_") + QLatin1String(k.locale),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t);
            m_qtTranslator = t;
        } else {
            delete t;
        }
    }
}

void TMainForm::FormCreate()
{
    ResetProgramState();
    // The design size is the least; on a first run a larger screen gives most
    // of its room, so the table windows open at a working size. A stored
    // layout replaces this when the window is shown.
    resize(904, 674);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        const QSize wanted = QSize(avail.width() * 85 / 100, avail.height() * 85 / 100)
                                 .expandedTo(QSize(904, 674))
                                 .boundedTo(avail.size());
        resize(wanted);
        move(avail.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
    }
    m_place = new TScreenPlace(this);

    // 1. The language: the first section of Lang.ini.
    QString error;
    if (!OpenLanguageFile(LanguageFilePath(), &error)) {
        m_startFailed = true;
        QTextStream(stderr) << error << Qt::endl;
        AppMessageBox(error, QStringLiteral("Ardmoss Tervane"), kit::MB_OK | kit::MB_ICONERROR);
        return;
    }
    kit::Application::setErrorCaption(TranslateKey(QStringLiteral("TNS_ERROR")));
    InstallToolkitTranslation();

    m_clientArea = new QMdiArea(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    m_clientArea->setBackground(QColor(0xf0, 0xfa, 0xff));
    m_clientArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_clientArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_clientArea);
    m_statusBar = statusBar();
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    // Dialogs and other windows of the program open inside the working area.
    qApp->installEventFilter(new TDialogPlacement(this, m_clientArea));
    // Every window without an icon of its own shows the program's.
    QApplication::setWindowIcon(ProgramIcon());

    // 2. The banner speaks Russian only.
    CreateBanner();
    ShowBanner(LanguageName == QLatin1String("Russian"));

    // 3. The ini file is ProgramIniPath(); the layouts are read from it.

    // 4. The connection: on a server named by --database or the ini file's
    // [Database] section, else on the database file next to the program.
    const DatabaseChoice choice = ProgramDatabaseChoice(QCoreApplication::arguments());
    m_connection = new kit::Connection(this);
    m_connection->setObjectName(QStringLiteral("ADOConnection"));
    m_connection->close();
    if (!choice.server && !QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        ShowError(TranslateKey(QStringLiteral("TNS_NO_MDAC")));
    m_connection->setDatabaseName(choice.name);
    kit::Connection::setDefaultConnection(m_connection);
    SetMainConnection(m_connection);
    InstallBusyPrompts(m_connection);
    m_query = new TZundADOQuery(this);
    m_query->setObjectName(QStringLiteral("qry"));
    m_query->setConnection(m_connection);
    m_query->OnCheckAccess = [this](QObject* sender, const QString& state, bool& allow) {
        qryCheckAccess(sender, state, allow);
    };
    SetSharedQuery(m_query);

    // 5. The program uses "." for its numbers whatever the system says; the
    // user's settings are only looked at, never changed.
    SavedDecimalSeparator = QLocale::system().decimalPoint();

    // 6. Nobody is logged in yet.
    AdminName.clear();
    AdminPassword.clear();
    CurrentRoleId = NobodyRoleId;
    LoginShown = false;

    // 7. Version and caption.
    ProgramVersion = GetVersionString();
    setWindowTitle(TranslateKey(QStringLiteral("TNS_PROGNAME")) + QStringLiteral(" v") + ProgramVersion);

    // 8, 9. Commands, menus and tool bar with their texts (the help command
    // opens the help window over the folder of HelpFilePath()).
    CreateActions();
    CreateMenus();
    CreateToolBar();

    // 10. The grid find dialog.
    CreateFindDialog();

    // The printer of grid previews: 2 mm margins, page texts in the
    // dialog font of 13 pixels.
    m_gridPrinter = std::make_unique<kit::GridPrinter>();
    m_gridPrinter->setMarginsMm(QMarginsF(2, 2, 2, 2));
    QFont pageFont = QApplication::font();
    pageFont.setPixelSize(13);
    m_gridPrinter->setPageTextFont(pageFont);

    // 11.
    DatabaseUpgraded = false;

    // 12. The first use of the database: a failure is shown and the start goes
    // on. A file or a server that cannot be used is left to the showing,
    // which names it in the user's language once (the engine's message would
    // only repeat it). A server is opened here, asking for its password when
    // it wants one; Cancel ends the start without a word.
    bool usable = false;
    if (!choice.ok()) {
        m_databaseFault = DatabaseChoiceMessage(choice);
    } else if (choice.server) {
        const ServerOpening opening = OpenServerDatabase(*m_connection, choice);
        if (opening.outcome == ServerOpening::Outcome::Cancelled) {
            m_startFailed = true;
            return;
        }
        m_databaseFault = opening.message;
        usable = opening.outcome == ServerOpening::Outcome::Opened;
        if (usable && opening.unencrypted)
            ShowWarning(TranslateFormat(QStringLiteral("TNS_DB_SERVER_UNENCRYPTED"), {choice.serverLabel()}));
    } else {
        const DatabaseFileCheck fileCheck = CheckDatabaseFile(choice.name);
        m_databaseFault = DatabaseFileMessage(fileCheck, choice.name);
        m_databaseReadOnly = fileCheck.kind == DatabaseFileCheck::Kind::ReadOnly;
        usable = fileCheck.usable();
    }
    if (usable) {
        kit::runGuarded([] {
            kit::Field* f = QueryField(QStringLiteral("select ICurrency from DefaultCurrency;"),
                                       QStringLiteral("ICurrency"), true);
            DefaultCurrencyId = int(f->asInteger());
        });
    }

    m_lastFont = font();
    RestoreLayout();
    kit::IdleUpdates::instance()->add(this, [this] { ActionUpdate(); });
}

void TMainForm::CreateActions()
{
    QStyle* st = style();
    struct Def {
        QAction** action;
        const char* name;
        const char* caption;
        const char* hint; // null: none
        QKeySequence shortcut;
        QIcon icon;
    };
    const Def defs[] = {
        {&m_openMaterial, "OpenMaterial", "TNS_SPRAV", "TNS_SPRAV_HINT", {}, GlyphIcon(Glyph::Material)},
        {&m_openJob, "OpenJob", "TNS_WORKS", "TNS_WORK_HINT", {}, GlyphIcon(Glyph::Job)},
        {&m_openAccess, "OpenAccess", "TNS_ACCESS", "TNS_ACCESS_HINT", {}, {}},
        {&m_openAdmin, "OpenAdmin", "TNS_ADMIN", "TNS_ADMIN_HINT", {}, {}},
        {&m_saveAs,
         "SaveAs",
         "TNS_SAVEAS",
         "TNS_SAVEAS_HINT",
         {},
         st->standardIcon(QStyle::SP_DialogSaveButton)},
        {&m_fileClose, "FileClose", "TNS_CLOSE", "TNS_CLOSE_HINT", {}, {}},
        {&m_preview,
         "Preview",
         "TNS_PREVIEW",
         "TNS_PREVIEW_HINT",
         {},
         st->standardIcon(QStyle::SP_FileDialogContentsView)},
        {&m_swap, "Swap", "TNS_TOGGLE", "TNS_TOGGLE_HINT", {}, {}},
        {&m_openTableProp,
         "OpenTableProp",
         "TNS_TABLE_PROPERTIES",
         "TNS_TABLE_PROPERTIES_HINT",
         {},
         st->standardIcon(QStyle::SP_FileDialogDetailedView)},
        {&m_find, "Find", "TNS_FIND", "TNS_FIND_HINT", QKeySequence(Qt::CTRL | Qt::Key_F),
         GlyphIcon(Glyph::Find)},
        {&m_editCut, "EditCut1", "TNS_CUT", "TNS_CUT_HINT", QKeySequence(Qt::CTRL | Qt::Key_X),
         GlyphIcon(Glyph::Cut)},
        {&m_editCopy, "EditCopy1", "TNS_COPY", "TNS_COPY_HINT", QKeySequence(Qt::CTRL | Qt::Key_C),
         GlyphIcon(Glyph::Copy)},
        {&m_editPaste, "EditPaste1", "TNS_PASTE", "TNS_PASTE_HINT", QKeySequence(Qt::CTRL | Qt::Key_V),
         GlyphIcon(Glyph::Paste)},
        {&m_selectAll, "SelectAll", "TNS_SELECTALL", "TNS_SELECTALL_HINT", {}, {}},
        {&m_fontEdit, "FontEdit1", "TNS_SELECTFONT", "TNS_SELECTFONT_HINT", {}, {}},
        {&m_windowCascade, "WindowCascade1", "TNS_CASCADE", "TNS_CASCADE_HINT", {}, {}},
        {&m_windowTileHorizontal, "WindowTileHorizontal1", "TNS_TILEHORIZ", "TNS_TILEHORIZ_HINT", {}, {}},
        {&m_windowTileVertical, "WindowTileVertical1", "TNS_TILEVERT", "TNS_TILEVERT_HINT", {}, {}},
        {&m_windowMinimizeAll, "WindowMinimizeAll1", "TNS_MINIMIZE", "TNS_MINIMIZE_HINT", {}, {}},
        {&m_openHelp, "OpenHelp", "TNS_HELP_INDEX", "TNS_HELP_INDEX_HINT", QKeySequence(Qt::Key_F1),
         GlyphIcon(Glyph::Help)},
        {&m_helpAbout, "HelpAbout1", "TNS_HELP_ABOUT", "TNS_HELP_ABOUT_HINT", {}, {}},
        {&m_fileExit, "FileExit1", "TNS_EXIT", "TNS_EXIT_HINT", {}, {}},
        {&m_printSmeta, "PrintSmeta", "TNS_PIVOT_REPORT", "TNS_PIVOT_REPORT_HINT", {}, {}},
        {&m_printMat, "PrintMat", "TNS_MATERIAL_REPORT", "TNS_MATERIAL_REPORT_HINT", {}, {}},
        {&m_printJob, "PrintJob", "TNS_WORK_REPORT", "TNS_WORK_REPORT_HINT", {}, {}},
        {&m_printTabel, "PrintTabel", "TNS_TABEL", "TNS_TABEL_HINT", {}, {}},
        {&m_updateDataBase, "UpdateDataBase", "TNS_UPDATE_DATABASE", "TNS_UPDATE_DATABASE", {}, {}},
        {&m_checkComplect, "CheckComplect", "TNS_SHOWKIT", nullptr, {}, {}},
    };
    for (const Def& d : defs) {
        auto* a = new QAction(d.icon, TranslateKey(QLatin1String(d.caption)), this);
        a->setObjectName(QLatin1String(d.name));
        if (d.hint) {
            const QString hint = TranslateKey(QLatin1String(d.hint));
            // "short|long": the tool tip shows the short part, the status bar the long one.
            const int bar = hint.indexOf(QLatin1Char('|'));
            a->setToolTip(bar < 0 ? hint : hint.left(bar));
            a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        }
        if (!d.shortcut.isEmpty())
            a->setShortcut(d.shortcut);
        *d.action = a;
    }
    m_checkComplect->setCheckable(true);
    m_fileClose->setEnabled(false); // no command is bound to it
    m_swap->setEnabled(false);

    auto bind = [this](QAction* a, void (TMainForm::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind(m_openJob, &TMainForm::OpenJobExecute);
    bind(m_openMaterial, &TMainForm::OpenMaterialExecute);
    bind(m_openAccess, &TMainForm::OpenAccessExecute);
    bind(m_openAdmin, &TMainForm::OpenAdminExecute);
    bind(m_saveAs, &TMainForm::SaveAsExecute);
    bind(m_preview, &TMainForm::PreviewExecute);
    bind(m_swap, &TMainForm::SwapExecute);
    bind(m_openTableProp, &TMainForm::OpenTablePropExecute);
    bind(m_find, &TMainForm::FindExecute);
    bind(m_editCut, &TMainForm::EditCutExecute);
    bind(m_editCopy, &TMainForm::EditCopyExecute);
    bind(m_editPaste, &TMainForm::EditPasteExecute);
    bind(m_selectAll, &TMainForm::SelectAllExecute);
    bind(m_fontEdit, &TMainForm::FontEdit1Execute);
    bind(m_openHelp, &TMainForm::OpenHelpExecute);
    bind(m_helpAbout, &TMainForm::HelpAbout1Execute);
    bind(m_printSmeta, &TMainForm::PrintSmetaExecute);
    bind(m_printMat, &TMainForm::PrintMatExecute);
    bind(m_printJob, &TMainForm::PrintJobExecute);
    bind(m_printTabel, &TMainForm::PrintTabelExecute);
    bind(m_updateDataBase, &TMainForm::UpdateDataBaseExecute);
    bind(m_checkComplect, &TMainForm::CheckComplectExecute);
    connect(m_fileExit, &QAction::triggered, this, &QWidget::close);
    connect(m_windowCascade, &QAction::triggered, this, &TMainForm::CascadeChildren);
    connect(m_windowTileHorizontal, &QAction::triggered, this, [this] {
        // one above the other, each as wide as the frame
        const QList<QMdiSubWindow*> list = m_clientArea->subWindowList();
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* w : list)
            if (!w->isMinimized() && w->isVisible())
                shown << w;
        if (shown.isEmpty())
            return;
        const QRect area = m_clientArea->viewport()->rect();
        const int h = area.height() / int(shown.size());
        for (int i = 0; i < shown.size(); ++i) {
            shown[i]->showNormal();
            shown[i]->setGeometry(0, i * h, area.width(), h);
        }
    });
    connect(m_windowTileVertical, &QAction::triggered, this, [this] {
        // side by side, each as high as the frame
        const QList<QMdiSubWindow*> list = m_clientArea->subWindowList();
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* w : list)
            if (!w->isMinimized() && w->isVisible())
                shown << w;
        if (shown.isEmpty())
            return;
        const QRect area = m_clientArea->viewport()->rect();
        const int w = area.width() / int(shown.size());
        for (int i = 0; i < shown.size(); ++i) {
            shown[i]->showNormal();
            shown[i]->setGeometry(i * w, 0, w, area.height());
        }
    });
    connect(m_windowMinimizeAll, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* w : m_clientArea->subWindowList())
            w->showMinimized();
    });
}

void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [](QWidget* parent, const char* name, const char* caption, const char* hint) {
        auto* m = new QMenu(TranslateKey(QLatin1String(caption)), parent);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
        if (hint) {
            m->menuAction()->setToolTip(TranslateKey(QLatin1String(hint)));
            m->menuAction()->setStatusTip(TranslateKey(QLatin1String(hint)));
        }
        m->setToolTipsVisible(true);
        return m;
    };

    m_fileMenu = menu(this, "File1", "TNS_MENU_FILE", "TNS_MENU_FILE_HINT");
    m_formsMenu = menu(m_fileMenu, "Forms1", "TNS_OPEN_TABLE", "TNS_OPEN_TABLE_HINT");
    m_formsMenu->addAction(m_openJob);
    m_formsMenu->addAction(m_openMaterial);
    m_fileMenu->addMenu(m_formsMenu);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_saveAs);
    m_fileMenu->addAction(CreateImportAction(this));
    m_fileMenu->addAction(CreateBackupAction(this, m_connection));
    m_fileMenu->addAction(m_fileClose);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_preview);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_fileExit);

    m_viewMenu = menu(this, "View", "TNS_MENU_VIEW", "TNS_MENU_VIEW_HINT");
    m_partnerMenu = new QMenu(TranslateKey(QStringLiteral("TNS_VIEW_SIDE")), m_viewMenu);
    m_partnerMenu->setObjectName(QStringLiteral("CustomerOrContractor"));
    m_customerMenu = m_partnerMenu->addAction(TranslateKey(QStringLiteral("TNS_CUSTOMER")));
    m_customerMenu->setObjectName(QStringLiteral("CustomerMenu"));
    m_contractorMenu = m_partnerMenu->addAction(TranslateKey(QStringLiteral("TNS_CONTRACTOR")));
    m_contractorMenu->setObjectName(QStringLiteral("ContractorMenu"));
    auto* side = new QActionGroup(this);
    for (QAction* a : {m_customerMenu, m_contractorMenu}) {
        a->setCheckable(true);
        side->addAction(a);
    }
    m_customerMenu->setChecked(true);
    m_viewMenu->addMenu(m_partnerMenu);
    m_viewMenu->addAction(m_checkComplect);
    m_viewMenu->addAction(m_openTableProp);
    m_printMenu = menu(m_viewMenu, "Printsmeta1", "TNS_SMETA", nullptr);
    m_printMenu->addAction(m_printSmeta);
    m_printMenu->addAction(m_printJob);
    m_printMenu->addAction(m_printMat);
    m_viewMenu->addMenu(m_printMenu);
    m_viewMenu->addAction(m_printTabel);
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(m_find);

    m_editMenu = menu(this, "Edit1", "TNS_MENU_EDIT", "TNS_MENU_EDIT_HINT");
    m_editMenu->addAction(m_editCut);
    m_editMenu->addAction(m_editCopy);
    m_editMenu->addAction(m_editPaste);
    m_editMenu->addAction(m_selectAll);

    m_optionsMenu = menu(this, "Options1", "TNS_MENU_OPTIONS", "TNS_MENU_OPTIONS_HINT");
    m_optionsMenu->addAction(m_fontEdit);
    m_optionsMenu->addAction(m_openAccess);
    m_optionsMenu->addAction(m_openAdmin);
    m_optionsMenu->addAction(m_updateDataBase);

    m_windowMenu = menu(this, "Window1", "TNS_MENU_WINDOW", "TNS_MENU_WINDOW_HINT");
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TMainForm::Window1AboutToShow);
    Window1AboutToShow();

    m_helpMenu = menu(this, "Help1", "TNS_MENU_HELP", "TNS_MENU_HELP_HINT");
    m_helpMenu->addAction(m_openHelp);
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(m_helpAbout);

    for (QMenu* m : {m_fileMenu, m_viewMenu, m_editMenu, m_optionsMenu, m_windowMenu, m_helpMenu})
        bar->addMenu(m);
}

// The window menu: the frame commands, then one item per child window.
void TMainForm::Window1AboutToShow()
{
    m_windowMenu->clear();
    m_windowMenu->addAction(m_windowCascade);
    m_windowMenu->addAction(m_windowTileHorizontal);
    m_windowMenu->addAction(m_windowTileVertical);
    m_windowMenu->addAction(m_windowMinimizeAll);
    const QList<QMdiSubWindow*> children = m_clientArea->subWindowList();
    if (children.isEmpty())
        return;
    m_windowMenu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : children) {
        QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_clientArea->currentSubWindow());
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_clientArea->setActiveSubWindow(target);
        });
    }
}

void TMainForm::CreateToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("ToolBar2"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar2"));
    // Its title names it in the menu of the window's bars.
    m_toolBar->setWindowTitle(TranslateKey(QStringLiteral("TNS_TOOLBAR")));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->addAction(m_openJob);
    m_toolBar->addAction(m_openMaterial);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_editCut);
    m_toolBar->addAction(m_editCopy);
    m_toolBar->addAction(m_editPaste);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_openTableProp);
    m_toolBar->addAction(m_find);
    m_toolBar->addAction(m_preview);
    m_toolBar->addAction(m_saveAs);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_openHelp);
}

void TMainForm::CreateBanner()
{
    QWidget* client = m_clientArea->viewport();
    m_bannerImage = new QLabel(client);
    m_bannerImage->setObjectName(QStringLiteral("imageKorvat"));
    m_bannerImage->setPixmap(BannerPicture());
    m_bannerImage->adjustSize();
    m_bannerImage->setAttribute(Qt::WA_TranslucentBackground);
    m_bannerImage->setToolTip(TranslateKey(QStringLiteral("TNS_BANNER_HINT")));
    m_bannerLink = new TLinkLabel(client);
    m_bannerLink->setObjectName(QStringLiteral("labKorvat"));
    m_bannerLink->setText(TranslateKey(QStringLiteral("TNS_BANNER_LINK")));
    m_bannerLink->setUrl(MakerPriceListUrl());
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(20);
    f.setUnderline(true);
    m_bannerLink->setFont(f);
    m_bannerLink->adjustSize();
    // Behind every child window.
    m_bannerImage->lower();
    m_bannerLink->lower();
    client->installEventFilter(this);
}

void TMainForm::ShowBanner(bool visible)
{
    if (!m_bannerImage)
        return;
    m_bannerImage->setVisible(visible);
    m_bannerLink->setVisible(visible);
    FormCanResize();
}

void TMainForm::FormCanResize()
{
    if (!m_bannerImage)
        return;
    const QSize client = m_clientArea->viewport()->size();
    const QSize image = m_bannerImage->size();
    const int left = (client.width() - image.width()) / 2;
    const int top = (client.height() - image.height()) / 2;
    m_bannerImage->move(left, top);
    m_bannerLink->move((client.width() - m_bannerLink->width()) / 2, top + image.height() + 10);
}

void TMainForm::CreateFindDialog()
{
    // One dialog for every grid of the program; it works on the positions of
    // its lists, so the translation does not change what it does.
    m_findDialog = new kit::FindDialog(this);
    auto key = [](const char* k) { return TranslateKey(QLatin1String(k)); };
    kit::FindDialogTexts t;
    t.caption = key("TNS_SEARCH_CAPTION");
    t.textToFind = key("TNS_SEARCH_WHAT");
    t.findIn = key("TNS_SEARCH_WHERE");
    t.allColumns = TranslateKey(QStringLiteral("TNS_SEARCH_ALL_COLUMNS"));
    t.direction = key("TNS_SEARCH_KIND");
    t.directions = {key("TNS_SEARCH_KIND_1"), key("TNS_SEARCH_KIND_2"), key("TNS_SEARCH_KIND_3")};
    t.matching = key("TNS_SEARCH_MATCH");
    t.matchTypes = {key("TNS_SEARCH_MATCH_1"), key("TNS_SEARCH_MATCH_2"), key("TNS_SEARCH_MATCH_3")};
    t.caseSensitive = key("TNS_SEARCH_CASE");
    t.formatSensitive = key("TNS_SEARCH_FORMAT");
    t.findNext = key("TNS_SEARCH_NEXT");
    t.cancel = key("TNS_BUTTON_CANCEL");
    t.notFound = TranslateKey(QStringLiteral("TNS_SEARCH_NOT_FOUND"));
    m_findDialog->setTexts(t);
    m_findDialog->setMatchType(kit::FindMatch::AnyPart);
    m_findDialog->setDirection(kit::FindDirection::All);
}

// --- layout ---------------------------------------------------------------------------

void TMainForm::RestoreLayout()
{
    if (!QFileInfo::exists(ProgramIniPath()))
        return;
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    ini.beginGroup(QLatin1String(LayoutSection));
    if (ini.contains(QStringLiteral("Font"))) {
        QFont f;
        if (f.fromString(ini.value(QStringLiteral("Font")).toString())) {
            setFont(f);
            kit::Application::setProgramFont(f);
            m_lastFont = f;
        }
    }
    if (ini.contains(QStringLiteral("FontColor")))
        ApplyFontColor(QColor::fromString(ini.value(QStringLiteral("FontColor")).toString()));
    // Stored on another screen, perhaps a larger one: brought inside this one.
    QRect place = m_place->given();
    if (ini.contains(QStringLiteral("Width")) && ini.contains(QStringLiteral("Height"))) {
        const QSize size(ini.value(QStringLiteral("Width")).toInt(),
                         ini.value(QStringLiteral("Height")).toInt());
        if (size.isValid())
            place.setSize(size);
    }
    if (ini.contains(QStringLiteral("Left")) && ini.contains(QStringLiteral("Top")))
        place.moveTopLeft(
            QPoint(ini.value(QStringLiteral("Left")).toInt(), ini.value(QStringLiteral("Top")).toInt()));
    m_place->give(place);
    // 0 normal, 1 minimised, 2 maximised. A minimised start would hide the
    // login, so it comes back as normal.
    if (ini.value(QStringLiteral("WindowState")).toInt() == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    ini.endGroup();
}

void TMainForm::StoreLayout()
{
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    ini.beginGroup(QLatin1String(LayoutSection));
    // The place the user gave, also when the window shows smaller on this
    // screen or is maximised.
    const QPoint pos = m_place->given().topLeft();
    const QSize size = m_place->given().size();
    ini.setValue(QStringLiteral("Font"), font().toString());
    if (m_lastFontColor.isValid())
        ini.setValue(QStringLiteral("FontColor"), m_lastFontColor.name());
    ini.setValue(QStringLiteral("Left"), pos.x());
    ini.setValue(QStringLiteral("Top"), pos.y());
    ini.setValue(QStringLiteral("Width"), size.width());
    ini.setValue(QStringLiteral("Height"), size.height());
    int state = 0;
    if (windowState() & Qt::WindowMinimized)
        state = 1;
    else if (windowState() & Qt::WindowMaximized)
        state = 2;
    ini.setValue(QStringLiteral("WindowState"), state);
    ini.endGroup();
    ini.sync();
}

// --- showing, painting, closing ------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown || m_startFailed)
        return;
    m_shown = true;
    FormShow();
}

void TMainForm::FormShow()
{
    // 1. The database file: missing, empty, no database, damaged.
    if (!m_databaseFault.isEmpty()) {
        ShowError(m_databaseFault);
        RequestClose();
        return;
    }
    // Read-only: said once; nothing is written, so no upgrade either.
    if (m_databaseReadOnly)
        ShowWarning(ReadOnlyDatabaseMessage(m_connection->databaseName()));
    try {
        // 2. The version row.
        bool noRow = false;
        try {
            kit::Field* f = QueryField(QStringLiteral("select Info_name from info where id_info = 2;"),
                                       QStringLiteral("Info_name"), true);
            noRow = m_query->isEmpty();
            DatabaseVersion = noRow ? QString() : f->asString();
        } catch (const kit::Abort&) {
            throw;
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
            RequestClose();
            return;
        }
        if (m_databaseReadOnly) {
            // the schema stays as it is
        } else if (noRow) {
            QueryField(QStringLiteral("insert into info ( Id_info, Info_name ) values ( 2, ") +
                           SqlQuoted(ProgramVersion) + QStringLiteral(" );"),
                       QString(), true);
            UpgradeDatabaseKeepingServerRights();
        } else if (DatabaseVersion != ProgramVersion) {
            UpgradeDatabaseKeepingServerRights();
            QueryField(QStringLiteral("update info set Info_name = ") + SqlQuoted(ProgramVersion) +
                           QStringLiteral(" where ID_Info = 2;"),
                       QString(), true);
        }

        // 3. The first run opens the two main windows.
        if (IsFirstRun()) {
            OpenMaterialExecute();
            OpenJobExecute();
            CascadeChildren();
            // Each window takes the rest of the working area from its place,
            // so that its tabs and record panels show without scrolling.
            const QRect area = m_clientArea->viewport()->rect();
            for (QMdiSubWindow* w : m_clientArea->subWindowList())
                w->resize(w->size().expandedTo(area.size() - QSize(w->x(), w->y())));
        }
    } catch (...) {
        // A failed upgrade ends the showing steps, not the run.
        kit::handleException(std::current_exception());
    }

    // 4. The login, once the window is up and the event loop runs, never from
    // inside a paint. It is queued also after a failed upgrade: a run that
    // goes on must not go on without its login.
    QTimer::singleShot(0, this, [this] {
        if (!RunLogin(this))
            close();
    });
}

void TMainForm::RequestClose()
{
    m_closeRequested = true;
    close();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!m_startFailed) {
        delete m_findDialog;
        // A start that ended on the database keeps the next one a first run.
        if (!m_closeRequested)
            StoreLayout();
    }
    QMainWindow::closeEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_clientArea && watched == m_clientArea->viewport() && event->type() == QEvent::Resize)
        FormCanResize();
    return QMainWindow::eventFilter(watched, event);
}

// --- child windows ------------------------------------------------------------------

QList<QWidget*> TMainForm::ChildWindows() const
{
    QList<QWidget*> list;
    if (!m_clientArea)
        return list;
    for (QMdiSubWindow* w : m_clientArea->subWindowList(QMdiArea::CreationOrder))
        if (w->widget())
            list << w->widget();
    return list;
}

QWidget* TMainForm::ActiveChild() const
{
    if (!m_clientArea)
        return nullptr;
    QMdiSubWindow* w = m_clientArea->currentSubWindow();
    return w ? w->widget() : nullptr;
}

bool TMainForm::FindMDIChild(const QString& className)
{
    if (!m_clientArea)
        return false;
    for (QMdiSubWindow* w : m_clientArea->subWindowList(QMdiArea::CreationOrder)) {
        if (w->widget() && QLatin1String(w->widget()->metaObject()->className()) == className) {
            if (w->isMinimized())
                w->showNormal();
            else
                w->show();
            m_clientArea->setActiveSubWindow(w);
            w->raise();
            return true;
        }
    }
    return false;
}

void TMainForm::CascadeChildren()
{
    // Qt's own cascade shrinks the windows to their smallest size; here they
    // keep a working size, each one a title bar lower and to the right, the
    // active one on top.
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : m_clientArea->subWindowList(QMdiArea::StackingOrder))
        if (w->isVisible() && !w->isMinimized())
            shown << w;
    if (shown.isEmpty())
        return;
    const QRect area = m_clientArea->viewport()->rect();
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown.first()) + 4;
    const int n = int(shown.size());
    const QSize size(area.width() * 4 / 5, area.height() * 4 / 5);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = shown.at(i);
        if (w->isMaximized())
            w->showNormal();
        const QSize s =
            size.boundedTo(area.size() - QSize(i * step, i * step)).expandedTo(w->minimumSizeHint());
        w->setGeometry(QRect(QPoint(i * step, i * step), s));
        w->raise();
    }
}

QMdiSubWindow* TMainForm::AddChildWindow(QWidget* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFont(font());
    QMdiSubWindow* sub = m_clientArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The frame takes the size the window gave itself (the area would give it
    // the size hint, which may be a sliver), or a working size when it gave
    // none; a layout it stores overrides this when it is shown.
    {
        const QSize area = m_clientArea->viewport()->size();
        const QSize most(area.width() * 85 / 100, area.height() * 85 / 100);
        const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : sub->sizeHint();
        sub->resize(wanted.expandedTo(QSize(760, 480)).expandedTo(sub->minimumSizeHint()).boundedTo(most));
    }
    window->show();
    // Showing restored the stored layout, which may no longer fit the area,
    // nor a smaller one later.
    TChildPlace::keep(sub);
    return sub;
}

bool TMainForm::TriggerCommand(const QString& name)
{
    for (QAction* a : findChildren<QAction*>(name)) {
        if (!a->isEnabled())
            return false;
        a->trigger();
        return true;
    }
    return false;
}

void TMainForm::OpenChildWindow(int target, const QString& className, QWidget* (TMainForm::*makeWindow)(),
                                QPointer<QWidget>& reference)
{
    if (GetRights(target).isEmpty())
        return;
    if (FindMDIChild(className))
        return;
    QWidget* w = (this->*makeWindow)();
    if (!w)
        return;
    reference = w;
    AddChildWindow(w);
}

QWidget* TMainForm::CreateJobForm()
{
    return new TJobForm;
}

QWidget* TMainForm::CreateMaterialForm()
{
    return new TMaterialForm;
}

QWidget* TMainForm::CreateAccessForm()
{
    return new TAccessForm;
}

kit::DataGrid* TMainForm::FocusedGrid() const
{
    QWidget* child = ActiveChild();
    if (!child)
        return nullptr;
    // The cell editor and the filter cells are parts of their grid.
    for (QWidget* w = child->focusWidget(); w && w != child; w = w->parentWidget())
        if (auto* grid = qobject_cast<kit::DataGrid*>(w))
            return grid;
    return nullptr;
}

// --- rights ---------------------------------------------------------------------------

void TMainForm::qryCheckAccess(QObject*, const QString& state, bool& allow)
{
    CheckAccessThroughWindow(ActiveChild(), state, allow);
}

// --- the windows made at start ------------------------------------------------------
// Each hook makes one window of the start, owned by the application (parented
// to the main window, so it lives until the end). The units of the later
// windows fill their hooks in.

namespace {

void CreateInputDateForm(TMainForm* mainForm)
{
    InputDateForm = new TInputDateForm(mainForm);
}
void CreateAboutForm(TMainForm* mainForm)
{
    AboutForm = new TAboutForm(mainForm);
}
void CreatePivotReport(TMainForm* mainForm)
{
    PivotReport = new TPivotReport(mainForm);
}
void CreateMaterialReport(TMainForm* mainForm)
{
    MaterialReport = new TMaterialReport(mainForm);
}
void CreateJobReport(TMainForm* mainForm)
{
    JobReport = new TJobReport(mainForm);
}
void CreateTabelReport(TMainForm* mainForm)
{
    TabelReport = new TTabelReport(mainForm);
}
void CreatePatchForm(TMainForm* mainForm)
{
    PatchForm = new TPatchForm(mainForm);
}
void CreatePasswordDlg(TMainForm* mainForm)
{
    PasswordDlg = new TPasswordDlg(mainForm);
}

} // namespace

void CreateStartWindows(TMainForm* mainForm)
{
    CreateInputDateForm(mainForm);
    CreateAboutForm(mainForm);
    CreatePivotReport(mainForm);
    CreateMaterialReport(mainForm);
    CreateJobReport(mainForm);
    CreateTabelReport(mainForm);
    CreatePatchForm(mainForm);
    CreatePasswordDlg(mainForm);
}
