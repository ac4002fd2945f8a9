/*
 * Runs the window in which users, roles and the rights of roles are listed and changed, on two
 * tabs. Data sets are chained through master sources: the users list drives the one Users row in
 * the record panel, the roles grid drives the rights list, and that list drives one Oper row. The
 * constructor makes the data sets, then the panels bound to them, then runs the base FormCreate,
 * and only then sets the tabs' show and hide handlers. Those open and close a tab's data sets and
 * keep the current key in between.
 */
#include "access/ui/AccessFrm.h"

#include "access/ServerRights.h"
#include "framework/BaseGrid.h"
#include "framework/FormSupport.h"
#include "framework/ZundDBGrid.h"
#include "kit/data/DataSet.h"
#include "kit/data/DataSource.h"
#include "kit/data/Field.h"
#include "kit/grid/DbEdit.h"
#include "kit/grid/DbLookupCombo.h"
#include "kit/grid/PropStorage.h"
#include "kit/ui/Abort.h"
#include "kit/ui/Application.h"
#include "kit/ui/IdleUpdates.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/TabSheet.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString tr_(const char* key)
{
    return TranslateKey(QString::fromLatin1(key));
}

// Layout of the record panel (pixels, as designed).
constexpr int kEditLeft = 24;
// A starting width only: FormCanResize replaces it with what the panel has room for.
constexpr int kEditWidth = 521;

void setLabel(kit::DataSet* ds, const char* field, const char* key)
{
    // A field that is not there is passed over, so the labels can be applied while some of the
    // data sets are still closed.
    if (kit::Field* f = ds->findField(QString::fromLatin1(field)))
        f->setDisplayLabel(tr_(key));
}

void hideField(kit::DataSet* ds, const char* field)
{
    if (kit::Field* f = ds->findField(QString::fromLatin1(field)))
        f->setVisible(false);
}

// The tabs are closed and opened again at every activation of the window:
// the list comes back on the row it was on.
QVariant keyOf(kit::DataSet* ds, const char* key)
{
    // A closed or empty list has no current row; the invalid QVariant returned then makes goBackTo
    // do nothing.
    if (!ds->isActive() || ds->isEmpty())
        return {};
    kit::Field* f = ds->findField(QString::fromLatin1(key));
    return f ? f->value() : QVariant();
}

void goBackTo(kit::DataSet* ds, const char* key, const QVariant& value)
{
    if (value.isValid() && !value.isNull() && ds->isActive())
        ds->locate(QString::fromLatin1(key), value);
}

} // namespace

TAccessForm::TAccessForm(QWidget* parent)
    : TBaseForm(parent)
{
    // The order matters: the editors and grids of the two panels are bound to the data sources
    // made here, and FormCreate below needs the finished controls and dsMain.
    CreateDataSets();
    CreateUsersPanel();
    CreateRolesTab();

    // Creation: the window's own rights, caption and layout before the base code.
    Rights = QStringLiteral("READ");
    setWindowTitle(tr_("TNS_ACCESS"));
    if (PropStorageEh1) {
        for (const char* path :
             {"<P>.Height", "<P>.Left", "<P>.PixelsPerInch", "<P>.Top", "<P>.Width",
              "FormPanel.TabSheet1.GridPanel.<P>.Height",
              "FormPanel.TabSheet1.GridPanel.gridPasport.<P>.Columns.<ForAllItems>.Width",
              "FormPanel.TabSheetRoles.ScrollBox2.OperPanel.GridOper.<P>.Columns.<ForAllItems>.Width",
              "FormPanel.TabSheetRoles.ScrollBox2.RolesPanel.<P>.Height",
              "FormPanel.TabSheetRoles.ScrollBox2.RolesPanel.GridRoles.<P>.Columns.<ForAllItems>.Width"})
            PropStorageEh1->addStoredProp(QString::fromLatin1(path));
    }
    // A start value for the base code in FormCreate; UsersTab and RolesTab put their own list here
    // when their page shows.
    dsMain = m_dsUserView;

    FormCreate();

    // The insert button inserts into the tab's own data set.
    if (btnInsert && Insert)
        btnInsert->setDefaultAction(Insert);
    RefreshLookups();
    TranslateOwnTexts();
    ApplyFieldLabels();

    // Assigned before the opening page is chosen below. If the roles page is already active its
    // handler is called by hand, since no page change will follow; otherwise the page change is
    // left to raise onShow.
    TabSheet1->onShow = [this] { TabSheet1Show(); };
    TabSheet1->onHide = [this] { TabSheet1Hide(); };
    m_rolesSheet->onShow = [this] { TabSheetRolesShow(); };
    m_rolesSheet->onHide = [this] { TabSheetRolesHide(); };

    // The window opens on the roles; the users tab's data sets stay closed
    // until it is shown.
    if (FormPanel->activePage() == m_rolesSheet)
        TabSheetRolesShow();
    else
        FormPanel->setActivePage(m_rolesSheet);

    // Whether Insert and Delete are enabled depends on data set states, and it is worked out anew
    // at idle time instead of after each single change.
    kit::IdleUpdates::instance()->add(this, [this] { InsertUpdate(); });
    // The signal belongs to the application and reports focus moves in other windows too;
    // FocusChanged picks out those that leave this window's panels.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
    // The first fitting of the editors and the roles column; later ones come from eventFilter when
    // a viewport changes its size.
    FormCanResize();
    // The tab bar got its tabs and captions while hidden; its layout may
    // still hold the height it had without them.
    FormPanel->tabBar()->updateGeometry();
}

TAccessForm::~TAccessForm()
{
    // Focus moves while the children are taken down; it must not reach
    // this part of the window any more.
    disconnect(qApp, nullptr, this, nullptr);
    // The hook is registered under the password editor and its lambda uses this window, so it is
    // taken off while both still exist.
    if (m_srcUsers)
        m_srcUsers->removeUpdateRecordHook(m_editUserPassword);
    // Cuts the details from their masters first, so that a master or its source going away, in
    // whatever order the children are destroyed, no longer reaches a detail.
    for (kit::DataSet* ds :
         {static_cast<kit::DataSet*>(m_dsOper), m_dsRoleOperView, static_cast<kit::DataSet*>(m_dsUsers)})
        if (ds)
            ds->setMasterSource(nullptr);
}

void TAccessForm::CreateDataSets()
{
    kit::Connection* conn = MainConnection();
    // Hands back the pointer it was given, but as kit::DataSet*. Callers that need the
    // access-checking class cast it back, which holds because the object was created as that class
    // in the same expression.
    auto make = [&](kit::DataSet* ds, const char* name, const QString& sql) {
        ds->setObjectName(QString::fromLatin1(name));
        // With no main connection the data sets are still made and linked, only unconnected, so
        // the panels have something to bind to.
        if (conn)
            ds->setConnection(conn);
        ds->setCommandText(sql);
        return ds;
    };
    auto source = [&](kit::DataSet* ds, const char* name) {
        auto* s = new kit::DataSource(ds, this);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };

    // The stored password (a hash) is not even read into the list.
    m_dsUserView = static_cast<TZundADODataSet*>(
        make(new TZundADODataSet(this), "dsUserView",
             QStringLiteral("select FIO, Name_Role, Login, ID_User, ID_Role from UserView where 1=1 ;")));
    m_dsUserView->setReadOnly(true);
    m_srcUserView = source(m_dsUserView, "srcUserView");

    // The users list is read-only, so changes go to this set. It holds the one Users row the list
    // stands on: with the list on ID_User 12, the parameter :ID_User is 12.
    m_dsUsers =
        static_cast<TZundADODataSet*>(make(new TZundADODataSet(this), "dsUsers",
                                           QStringLiteral("select * from Users where ID_User = :ID_User;")));
    m_dsUsers->setMasterSource(m_srcUserView);
    m_dsUsers->setMasterFields(QStringLiteral("ID_User"));
    m_srcUsers = source(m_dsUsers, "srcUsers");

    // Roles is read twice. This read-only set feeds the role combo of the record panel, and
    // m_dsRole below feeds the editable roles grid, so a lookup in the combo does not move the
    // grid's cursor or touch a row being typed there.
    m_dsRoles = make(new kit::DataSet(this), "dsRoles", QStringLiteral("select * from Roles where 1=1;"));
    m_dsRoles->setReadOnly(true);
    m_srcRoles = source(m_dsRoles, "srcRoles");

    m_dsRole = static_cast<TZundADODataSet*>(
        make(new TZundADODataSet(this), "dsRole", QStringLiteral("select * from Roles order by Name_Role;")));
    m_srcRole = source(m_dsRole, "srcRole");

    // The rights of the role the grid stands on: on role 7 only the rows with ID_Role 7 are
    // listed.
    m_dsRoleOperView = make(
        new kit::DataSet(this), "dsRoleOperView",
        QStringLiteral("select * from RoleOperView where ID_Role = :ID_Role and 1=1 order by Name_Target ;"));
    m_dsRoleOperView->setReadOnly(true);
    m_dsRoleOperView->setMasterSource(m_srcRole);
    m_dsRoleOperView->setMasterFields(QStringLiteral("ID_Role"));
    m_srcRoleOperView = source(m_dsRoleOperView, "srcRoleOperView");

    // The last link of the chain: the stored row behind the current line of the read-only rights
    // list, found by that line's ID_Oper.
    m_dsOper = make(new kit::DataSet(this), "dsOper",
                    QStringLiteral("select * from Oper where ID_Oper = :ID_Oper;"));
    m_dsOper->setMasterSource(m_srcRoleOperView);
    m_dsOper->setMasterFields(QStringLiteral("ID_Oper"));
    m_srcOper = source(m_dsOper, "srcOper");

    m_dsUsers->beforeInsert = [this](kit::DataSet&) { dsUsersBeforeInsert(); };
    m_dsUsers->afterInsert = [this](kit::DataSet&) { dsUsersAfterInsert(); };
    m_dsUsers->afterPost = [this](kit::DataSet&) { dsUsersAfterPost(); };
    m_dsUsers->beforeDelete = [this](kit::DataSet&) { dsUsersBeforeDelete(); };
    m_dsUsers->afterDelete = [this](kit::DataSet&) { dsUsersAfterDelete(); };
    // On a server the user's login and role change with his row, in the
    // row's own transaction: a change the server refuses saves nothing.
    if (OnServer())
        m_dsUsers->afterWrite = [](kit::DataSet& ds) { SyncServerRights(*ds.connection()); };
    // The password editor belongs to the row shown: a new row, a cancel or
    // a post leaves it empty.
    auto clearPassword = [this](kit::DataSet&) {
        // The data sets are made before the record panel, so these events must allow for an editor
        // that does not exist yet.
        if (m_editUserPassword)
            m_editUserPassword->clear();
    };
    m_dsUsers->afterScroll = clearPassword;
    m_dsUsers->afterCancel = clearPassword;
    m_dsUsers->afterClose = clearPassword;

    m_dsRole->afterScroll = [this](kit::DataSet&) { dsRolesAfterScroll(); };
    m_dsRole->beforeDelete = [this](kit::DataSet&) { dsRoleBeforeDelete(); };
    m_dsRole->afterDelete = [this](kit::DataSet&) { dsRoleAfterDelete(); };
    // The insert state is over once the row is posted, so whether the role is new has to be noted
    // before the post.
    m_dsRole->beforePost = [this](kit::DataSet& ds) {
        m_roleInserting = ds.state() == kit::DataSetState::Insert;
    };
    m_dsRole->afterPost = [this](kit::DataSet&) { dsRoleAfterPost(); };
    m_dsRoleOperView->afterScroll = [this](kit::DataSet&) { dsRoleOperViewBeforeRefresh(); };
}

void TAccessForm::CreateUsersPanel()
{
    // The scroll area may already hold a widget, which is then used as it is. A new one is made
    // without a parent because setWidget takes ownership of it.
    m_userPanel = ScrollBox1->widget();
    if (!m_userPanel) {
        m_userPanel = new QWidget;
        ScrollBox1->setWidget(m_userPanel);
    }
    // The record panel's colour (240, 251, 255).
    m_userPanel->setAutoFillBackground(true);
    QPalette pal = m_userPanel->palette();
    pal.setColor(QPalette::Window, QColor(240, 251, 255));
    m_userPanel->setPalette(pal);
    // The least width is 24 * 2 + 120 = 168 pixels: the left margin on both sides and 120 for an
    // editor. The height of 232 leaves room under the last editor, which starts at 200.
    m_userPanel->setMinimumSize(kEditLeft * 2 + 120, 232);

    auto label = [&](QLabel*& l, const char* name, int top) {
        l = new QLabel(m_userPanel);
        l->setObjectName(QString::fromLatin1(name));
        l->move(kEditLeft, top);
    };
    // The height comes from the widget's own size hint, so the editors follow the font and style
    // in use; only the position and the starting width are fixed.
    auto place = [&](QWidget* w, const char* name, int top) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(kEditLeft, top, kEditWidth, w->sizeHint().height());
    };

    label(m_labUserFIO, "labUserFIO", 8);
    m_editUserFIO = new kit::DbEdit(m_srcUsers, QStringLiteral("Fio"), m_userPanel);
    place(m_editUserFIO, "editUserFIO", 32);

    label(m_labUserRole, "labUserRole", 64);
    m_editUserRole = new kit::DbLookupCombo(m_srcUsers, QStringLiteral("IRole"), m_userPanel);
    // The user's row stores the role's number in IRole; the combo looks it up as ID_Role and shows
    // Name_Role.
    m_editUserRole->setLookup(m_srcRoles, QStringLiteral("ID_Role"), QStringLiteral("Name_Role"));
    m_editUserRole->addEditButton(); // as designed: a button without an action
    place(m_editUserRole, "editUserRole", 86);

    label(m_labUserLogin, "labUserLogin", 120);
    m_editUserLogin = new kit::DbEdit(m_srcUsers, QStringLiteral("Login"), m_userPanel);
    place(m_editUserLogin, "editUserLogin", 144);

    label(m_labUserPassword, "labUserPassword", 176);
    m_editUserPassword = new QLineEdit(m_userPanel);
    m_editUserPassword->setEchoMode(QLineEdit::Password);
    m_editUserPassword->setMaxLength(64);
    place(m_editUserPassword, "editUserPassword", 200);
    // Typing a password is a change of the user's record.
    connect(m_editUserPassword, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes from typing only, so the clear() calls on this editor do not lead back
        // here. The first character typed puts the row into the edit state, and the next ones
        // return at once because the set is already editing. Without a row there is nothing to
        // edit.
        if (text.isEmpty() || !m_dsUsers->isActive() || m_dsUsers->isEmpty() || m_dsUsers->isEditing())
            return;
        try {
            m_dsUsers->edit();
        } catch (const kit::Abort&) {
            // A refused edit says nothing of its own; what was typed goes.
            m_editUserPassword->clear();
        }
    });

    // The password box is a plain QLineEdit bound to no field, so its text gets to the record
    // through this hook and not by itself as with the DbEdit controls.
    m_srcUsers->addUpdateRecordHook(m_editUserPassword, [this] { editUserPasswordUpdateData(); });
    // On a server the server checks the password: the rows keep none.
    if (OnServer()) {
        // Hidden instead of left out, so the code that sizes, translates or clears the two can use
        // them without asking where the data lives.
        m_labUserPassword->hide();
        m_editUserPassword->hide();
    }

    // The viewport is watched, not the scroll area, because its width also changes when a scroll
    // bar appears or goes.
    ScrollBox1->viewport()->installEventFilter(this);

    // The users grid: no password column.
    gridPasport->addColumn(QStringLiteral("FIO"), QString(), 280);
    gridPasport->addColumn(QStringLiteral("Name_Role"), QString(), 180);
    gridPasport->addColumn(QStringLiteral("Login"), QString(), 140);
}

void TAccessForm::CreateRolesTab()
{
    m_rolesSheet = FormPanel->addPage(QStringLiteral("Roles"), QStringLiteral("TabSheetRoles"));

    auto* sheetLayout = new QVBoxLayout(m_rolesSheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    m_rolesBox = new QWidget(m_rolesSheet);
    m_rolesBox->setObjectName(QStringLiteral("ScrollBox2"));
    sheetLayout->addWidget(m_rolesBox);
    auto* boxLayout = new QVBoxLayout(m_rolesBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);

    m_rolesRightsSplitter = new QSplitter(Qt::Vertical, m_rolesBox);
    m_rolesRightsSplitter->setObjectName(QStringLiteral("HSplitter"));
    m_rolesRightsSplitter->setChildrenCollapsible(false);
    boxLayout->addWidget(m_rolesRightsSplitter);

    // The returned row has no parent yet; the caller must add it to a layout, which then owns it.
    // It is returned so that more can be appended: the rights panel puts its button after the
    // stretch, which places it at the right edge.
    auto strip = [](QWidget* panel, QLabel*& lab, const char* name) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(4, 2, 4, 2);
        lab = new QLabel(panel);
        lab->setObjectName(QString::fromLatin1(name));
        QFont f = lab->font();
        f.setBold(true);
        lab->setFont(f);
        row->addWidget(lab);
        row->addStretch(1);
        return row;
    };

    m_rolesPanel = new QWidget(m_rolesRightsSplitter);
    m_rolesPanel->setObjectName(QStringLiteral("RolesPanel"));
    auto* rolesLayout = new QVBoxLayout(m_rolesPanel);
    rolesLayout->setContentsMargins(0, 0, 0, 0);
    rolesLayout->setSpacing(0);
    rolesLayout->addLayout(strip(m_rolesPanel, m_labRoles, "labRoles"));
    m_gridRoles = new TZundDBGrid(m_rolesPanel);
    m_gridRoles->setObjectName(QStringLiteral("GridRoles"));
    m_gridRoles->setDataSource(m_srcRole);
    m_gridRoles->addColumn(QStringLiteral("Name_Role"));
    // Role names are typed straight into this grid. The rights grid below stays read-only, and its
    // cells are changed through GridOperDblClick.
    m_gridRoles->setReadOnly(false);
    m_gridRoles->setMultiSelect(true);
    m_gridRoles->viewport()->installEventFilter(this);
    rolesLayout->addWidget(m_gridRoles, 1);

    m_rightsPanel = new QWidget(m_rolesRightsSplitter);
    m_rightsPanel->setObjectName(QStringLiteral("OperPanel"));
    auto* operLayout = new QVBoxLayout(m_rightsPanel);
    operLayout->setContentsMargins(0, 0, 0, 0);
    operLayout->setSpacing(0);
    QHBoxLayout* operStrip = strip(m_rightsPanel, m_labTarget, "labTarget");
    m_switchRightButton = new QToolButton(m_rightsPanel);
    m_switchRightButton->setObjectName(QStringLiteral("btnAdd"));
    m_switchRightButton->setText(QStringLiteral("+/-"));
    m_switchRightButton->setFocusPolicy(Qt::NoFocus); // the rights grid keeps the cell cursor
    operStrip->addWidget(m_switchRightButton);
    operLayout->addLayout(operStrip);
    m_gridRights = new TZundDBGrid(m_rightsPanel);
    m_gridRights->setObjectName(QStringLiteral("GridOper"));
    m_gridRights->setDataSource(m_srcRoleOperView);
    m_gridRights->addColumn(QStringLiteral("Name_Target"), QString(), 260)->setTitleButton(true);
    for (const char* f : {"Read", "Edit", "Add", "Delete"})
        m_gridRights->addColumn(QString::fromLatin1(f), QString(), 120);
    m_gridRights->setReadOnly(true);
    m_gridRights->setMultiSelect(true);
    operLayout->addWidget(m_gridRights, 1);

    // Both panels are already children of the splitter; adding them here settles their order,
    // roles above rights.
    m_rolesRightsSplitter->addWidget(m_rolesPanel);
    m_rolesRightsSplitter->addWidget(m_rightsPanel);
    // Extra height goes to the rights panel (factor 1), while the roles panel (factor 0) keeps its
    // height as the window grows.
    m_rolesRightsSplitter->setStretchFactor(0, 0);
    m_rolesRightsSplitter->setStretchFactor(1, 1);
    m_rolesRightsSplitter->setSizes({113, 400});

    // A switch the database refuses is shown, not passed into the event loop.
    const auto switchRight = [this] {
        try {
            GridOperDblClick();
        } catch (...) {
            kit::handleException(std::current_exception());
        }
    };
    // The double click and the button share one handler, so both act on the rights grid's current
    // cell and show errors alike.
    connect(m_gridRights, &kit::DataGrid::dblClicked, this, switchRight);
    connect(m_switchRightButton, &QToolButton::clicked, this, switchRight);
    m_gridRights->onDrawColumnCell = [this](const kit::DataGrid::CellInfo& cell,
                                            QStyleOptionViewItem& option) {
        GridOperDrawColumnCell(cell, option);
    };
}

void TAccessForm::TranslateOwnTexts()
{
    TabSheet1->setCaption(tr_("TNS_USERS2"));
    m_rolesSheet->setCaption(tr_("TNS_ROLES"));
    m_labUserFIO->setText(tr_("TNS_FIO"));
    m_labUserRole->setText(tr_("TNS_ROLE"));
    m_labUserLogin->setText(tr_("TNS_LOGIN"));
    m_labUserPassword->setText(tr_("TNS_PASSWORD"));
    // These labels are placed by hand and not by a layout, so each must be fitted to its new text
    // or a longer translation would be cut off.
    for (QLabel* l : {m_labUserFIO, m_labUserRole, m_labUserLogin, m_labUserPassword})
        l->adjustSize();
    m_labRoles->setText(tr_("TNS_ROLES"));
    m_labTarget->setText(tr_("TNS_ITEMS"));
    m_switchRightButton->setToolTip(tr_("TNS_SWITCH_RIGHT_HINT"));
    m_gridRights->setToolTip(tr_("TNS_DBL_CLICK_TO_CHANGE"));

    // The columns are addressed by position, so these numbers must follow the order in which
    // CreateRolesTab adds them: 0 is Name_Target, then 1 Read, 2 Edit, 3 Add and 4 Delete.
    m_gridRights->column(0)->setTitle(tr_("TNS_ITEM"));
    m_gridRights->column(1)->setTitle(tr_("TNS_READING"));
    m_gridRights->column(2)->setTitle(tr_("TNS_EDITING"));
    m_gridRights->column(3)->setTitle(tr_("TNS_ADDING"));
    m_gridRights->column(4)->setTitle(tr_("TNS_DELETING"));
    m_gridRoles->column(0)->setTitle(tr_("TNS_ROLE"));
}

// Labels of fields exist once a data set has been opened; called again
// after each opening of a tab.
void TAccessForm::ApplyFieldLabels()
{
    setLabel(m_dsUserView, "FIO", "TNS_FIO");
    setLabel(m_dsUserView, "Name_Role", "TNS_ROLE");
    setLabel(m_dsUserView, "Login", "TNS_LOGIN");
    hideField(m_dsUserView, "ID_User");
    hideField(m_dsUserView, "ID_Role");

    setLabel(m_dsUsers, "Fio", "TNS_FIO");
    setLabel(m_dsUsers, "Login", "TNS_LOGIN");
    hideField(m_dsUsers, "ID_User");
    hideField(m_dsUsers, "IRole");
    hideField(m_dsUsers, "Password");

    setLabel(m_dsRole, "Name_Role", "TNS_ROLE");
    hideField(m_dsRole, "ID_Role");
    hideField(m_dsRoles, "ID_Role");

    setLabel(m_dsRoleOperView, "Name_Target", "TNS_ITEM");
    setLabel(m_dsRoleOperView, "Read", "TNS_READING");
    setLabel(m_dsRoleOperView, "Edit", "TNS_EDITING");
    setLabel(m_dsRoleOperView, "Add", "TNS_ADDING");
    setLabel(m_dsRoleOperView, "Delete", "TNS_DELETING");
    // Hidden but still needed in the query: m_dsOper, for one, is linked through ID_Oper.
    for (const char* f : {"CodeOper", "ID_Role", "ID_Target", "CodeTarget", "ID_Oper", "Name_Role"})
        hideField(m_dsRoleOperView, f);
}

void TAccessForm::EditField(const QString&) { }

// Opens or closes a list of a tab; a failing open is named once (OpenList).
void TAccessForm::openOrClose(kit::DataSet* ds, bool open, const QString& what)
{
    if (open)
        OpenList(ds, what);
    else
        CloseList(ds, what);
}

void TAccessForm::RefreshLookups()
{
    if (!m_dsRoles)
        return;
    // Closing first makes the next opening run the query again, which brings in roles added or
    // renamed since the last one.
    openOrClose(m_dsRoles, false, m_rolesSheet->caption());
    openOrClose(m_dsRoles, true, m_rolesSheet->caption());
    ApplyFieldLabels();
}

// --- tabs -------------------------------------------------------------------------------

void TAccessForm::UsersTab(bool open)
{
    // Only the page in front takes over dsMain and the buttons. The data sets below are opened
    // either way, so an opening of a page that is not showing leaves the other tab's buttons
    // alone.
    if (open && TabSheet1->isShowing()) {
        // The base form's sorting, grouping and filter work on dsMain: it is
        // the users list while its grid shows.
        dsMain = m_dsUserView;
        // The list is the tab's main set but cannot be written, so the editable m_srcUsers is
        // passed for the last two arguments. RolesTab passes m_srcRole there, since its list is
        // itself editable.
        ShowTab(TabSheet1, m_dsUserView, QStringLiteral("READ"),
                {btnFirst, btnPrior, btnNext, btnLast, btnPrint, btnInsert, btnDelete}, m_srcUsers,
                m_srcUsers);
    }
    // Must come before the close, because keyOf finds no row in a closed set.
    if (!open)
        m_userKey = keyOf(m_dsUserView, "ID_User");
    openOrClose(m_dsUserView, open, TabSheet1->caption());
    // The detail follows its master, so that an ID_User is known when it opens. Once the master
    // source is taken away, :ID_User would have no value, and the set is left alone.
    if (m_dsUsers->masterSource())
        openOrClose(m_dsUsers, open, TabSheet1->caption());
    if (open) {
        ApplyFieldLabels();
        // Moving the list back to the kept user also moves the record panel, which follows the
        // list through its master source.
        goBackTo(m_dsUserView, "ID_User", m_userKey);
    }
}

void TAccessForm::RolesTab(bool open)
{
    if (open && m_rolesSheet->isShowing()) {
        dsMain = m_dsRole;
        ShowTab(m_rolesSheet, m_dsRole, QStringLiteral("READ"),
                {btnFirst, btnPrior, btnNext, btnLast, btnPrint, btnInsert, btnDelete}, m_srcRole, m_srcRole);
    }
    if (!open)
        m_roleKey = keyOf(m_dsRole, "ID_Role");
    openOrClose(m_dsRole, open, m_rolesSheet->caption());
    // After the roles, because this list takes its ID_Role from the current role.
    openOrClose(m_dsRoleOperView, open, m_rolesSheet->caption());
    if (open) {
        ApplyFieldLabels();
        goBackTo(m_dsRole, "ID_Role", m_roleKey);
        // Called by hand because goBackTo may move nothing, when no key was kept or the role is
        // already the current one, and then no scroll event has to follow.
        dsRolesAfterScroll();
    }
}

void TAccessForm::TabSheet1Show()
{
    RefreshLookups(); // roles added on the other tab are offered at once
    UsersTab(true);
}

void TAccessForm::TabSheet1Hide()
{
    UsersTab(false);
}
void TAccessForm::TabSheetRolesShow()
{
    RolesTab(true);
}
void TAccessForm::TabSheetRolesHide()
{
    RolesTab(false);
}

// --- window -----------------------------------------------------------------------------

// Insert and delete only while the tab's list is browsing (a role being
// typed in the roles grid is saved first).
void TAccessForm::InsertUpdate()
{
    // A source or its data set may be missing; each such gap ends as a disabled action.
    kit::DataSet* ds = srcMain ? srcMain->dataSet() : nullptr;
    const bool browsing = ds && ds->state() == kit::DataSetState::Browse;
    kit::DataSet* ins = InsertSource ? InsertSource->dataSet() : nullptr;
    kit::DataSet* del = DeleteSource ? DeleteSource->dataSet() : nullptr;
    // Insert needs an open set that can be changed, and Delete needs a row as well: on an empty
    // but writable list Insert is enabled and Delete is not.
    if (Insert)
        Insert->setEnabled(browsing && ins && ins->isActive() && ins->canModify());
    if (Delete)
        Delete->setEnabled(browsing && del && del->isActive() && !del->isEmpty() && del->canModify());
}

void TAccessForm::FormCanResize()
{
    // The four editors are made together in CreateUsersPanel, so the first one stands for them
    // all.
    if (!ScrollBox1 || !m_editUserFIO)
        return;
    // The left margin is kept on the right too: a viewport 569 wide gives 569 - 2 * 24 = 521. One
    // only 60 wide would give 12, which is raised to 40.
    const int width = qMax(40, ScrollBox1->viewport()->width() - 2 * m_editUserFIO->x());
    for (QWidget* w : {static_cast<QWidget*>(m_editUserFIO), static_cast<QWidget*>(m_editUserRole),
                       static_cast<QWidget*>(m_editUserLogin), static_cast<QWidget*>(m_editUserPassword)})
        w->resize(width, w->height());
    // The roles grid's one column fills the grid.
    if (m_gridRoles && m_gridRoles->column(0)) {
        // Taken from the viewport and not the grid, so that the frame and a vertical scroll bar
        // are left out of the width.
        m_gridRoles->column(0)->setWidth(qMax(60, m_gridRoles->viewport()->width()));
    }
}

bool TAccessForm::eventFilter(QObject* watched, QEvent* event)
{
    // The roles grid is tested for null because the filter on ScrollBox1 is installed before
    // CreateRolesTab makes the grid.
    if (event->type() == QEvent::Resize &&
        (watched == ScrollBox1->viewport() || (m_gridRoles && watched == m_gridRoles->viewport())))
        FormCanResize();
    // The resize is only observed here: the event still goes on to the base form, whose answer
    // decides.
    return TBaseForm::eventFilter(watched, event);
}

namespace {
bool inside(const QWidget* w, const QWidget* container)
{
    // Qt reports a null widget when the focus goes to another program or comes from one. Null
    // counts as outside, so switching to another program from an editor is a leaving as well.
    return w && container && (w == container || container->isAncestorOf(w));
}
} // namespace

// Leaving the record panel or the roles grid posts what is pending there.
void TAccessForm::FocusChanged(QWidget* old, QWidget* now)
{
    // Only crossing the border counts: going from the name to the login inside the panel posts
    // nothing. An exception must not leave a Qt slot, hence runGuarded.
    if (inside(old, ScrollBox1) && !inside(now, ScrollBox1))
        kit::runGuarded([this] { ScrollBox1Exit(); });
    // A cell editor opened inside the grid is a descendant of it and counts as inside, so starting
    // to type a role name does not end the editing.
    if (inside(old, m_gridRoles) && !inside(now, m_gridRoles))
        kit::runGuarded([this] { GridUsersExit(); });
}
