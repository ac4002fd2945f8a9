#include "access/ui/AccessFrm.h"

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
constexpr int kEditWidth = 521;

void setLabel(kit::DataSet* ds, const char* field, const char* key)
{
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
    dsMain = dsUserView;

    FormCreate();

    // The insert button inserts into the tab's own data set.
    if (btnInsert && Insert)
        btnInsert->setDefaultAction(Insert);
    RefreshLookups();
    TranslateOwnTexts();
    ApplyFieldLabels();

    TabSheet1->onShow = [this] { TabSheet1Show(); };
    TabSheet1->onHide = [this] { TabSheet1Hide(); };
    TabSheetRoles->onShow = [this] { TabSheetRolesShow(); };
    TabSheetRoles->onHide = [this] { TabSheetRolesHide(); };

    // The window opens on the roles; the users tab's data sets stay closed
    // until it is shown.
    if (FormPanel->activePage() == TabSheetRoles)
        TabSheetRolesShow();
    else
        FormPanel->setActivePage(TabSheetRoles);

    kit::IdleUpdates::instance()->add(this, [this] { InsertUpdate(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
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
    if (srcUsers)
        srcUsers->removeUpdateRecordHook(editUserPassword);
    for (kit::DataSet* ds :
         {static_cast<kit::DataSet*>(dsOper), dsRoleOperView, static_cast<kit::DataSet*>(dsUsers)})
        if (ds)
            ds->setMasterSource(nullptr);
}

void TAccessForm::CreateDataSets()
{
    kit::Connection* conn = MainConnection();
    auto make = [&](kit::DataSet* ds, const char* name, const QString& sql) {
        ds->setObjectName(QString::fromLatin1(name));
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
    dsUserView = static_cast<TZundADODataSet*>(
        make(new TZundADODataSet(this), "dsUserView",
             QStringLiteral("select FIO, Name_Role, Login, ID_User, ID_Role from UserView where 1=1 ;")));
    dsUserView->setReadOnly(true);
    srcUserView = source(dsUserView, "srcUserView");

    dsUsers =
        static_cast<TZundADODataSet*>(make(new TZundADODataSet(this), "dsUsers",
                                           QStringLiteral("select * from Users where ID_User = :ID_User;")));
    dsUsers->setMasterSource(srcUserView);
    dsUsers->setMasterFields(QStringLiteral("ID_User"));
    srcUsers = source(dsUsers, "srcUsers");

    dsRoles = make(new kit::DataSet(this), "dsRoles", QStringLiteral("select * from Roles where 1=1;"));
    dsRoles->setReadOnly(true);
    srcRoles = source(dsRoles, "srcRoles");

    dsRole = static_cast<TZundADODataSet*>(
        make(new TZundADODataSet(this), "dsRole", QStringLiteral("select * from Roles order by Name_Role;")));
    srcRole = source(dsRole, "srcRole");

    dsRoleOperView = make(
        new kit::DataSet(this), "dsRoleOperView",
        QStringLiteral("select * from RoleOperView where ID_Role = :ID_Role and 1=1 order by Name_Target ;"));
    dsRoleOperView->setReadOnly(true);
    dsRoleOperView->setMasterSource(srcRole);
    dsRoleOperView->setMasterFields(QStringLiteral("ID_Role"));
    srcRoleOperView = source(dsRoleOperView, "srcRoleOperView");

    dsOper = make(new kit::DataSet(this), "dsOper",
                  QStringLiteral("select * from Oper where ID_Oper = :ID_Oper;"));
    dsOper->setMasterSource(srcRoleOperView);
    dsOper->setMasterFields(QStringLiteral("ID_Oper"));
    srcOper = source(dsOper, "srcOper");

    dsUsers->beforeInsert = [this](kit::DataSet&) { dsUsersBeforeInsert(); };
    dsUsers->afterInsert = [this](kit::DataSet&) { dsUsersAfterInsert(); };
    dsUsers->afterPost = [this](kit::DataSet&) { dsUsersAfterPost(); };
    dsUsers->afterDelete = [this](kit::DataSet&) { dsUsersAfterDelete(); };
    // The password editor belongs to the row shown: a new row, a cancel or
    // a post leaves it empty.
    auto clearPassword = [this](kit::DataSet&) {
        if (editUserPassword)
            editUserPassword->clear();
    };
    dsUsers->afterScroll = clearPassword;
    dsUsers->afterCancel = clearPassword;
    dsUsers->afterClose = clearPassword;

    dsRole->afterScroll = [this](kit::DataSet&) { dsRolesAfterScroll(); };
    dsRole->beforeDelete = [this](kit::DataSet&) { dsRoleBeforeDelete(); };
    dsRole->afterDelete = [this](kit::DataSet&) { dsRoleAfterDelete(); };
    dsRole->afterPost = [this](kit::DataSet&) { dsRoleAfterPost(); };
    dsRoleOperView->afterScroll = [this](kit::DataSet&) { dsRoleOperViewBeforeRefresh(); };
}

void TAccessForm::CreateUsersPanel()
{
    UserPanel = ScrollBox1->widget();
    if (!UserPanel) {
        UserPanel = new QWidget;
        ScrollBox1->setWidget(UserPanel);
    }
    // The record panel's colour (240, 251, 255).
    UserPanel->setAutoFillBackground(true);
    QPalette pal = UserPanel->palette();
    pal.setColor(QPalette::Window, QColor(240, 251, 255));
    UserPanel->setPalette(pal);
    UserPanel->setMinimumSize(kEditLeft * 2 + 120, 232);

    auto label = [&](QLabel*& l, const char* name, int top) {
        l = new QLabel(UserPanel);
        l->setObjectName(QString::fromLatin1(name));
        l->move(kEditLeft, top);
    };
    auto place = [&](QWidget* w, const char* name, int top) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(kEditLeft, top, kEditWidth, w->sizeHint().height());
    };

    label(labUserFIO, "labUserFIO", 8);
    editUserFIO = new kit::DbEdit(srcUsers, QStringLiteral("Fio"), UserPanel);
    place(editUserFIO, "editUserFIO", 32);

    label(labUserRole, "labUserRole", 64);
    editUserRole = new kit::DbLookupCombo(srcUsers, QStringLiteral("IRole"), UserPanel);
    editUserRole->setLookup(srcRoles, QStringLiteral("ID_Role"), QStringLiteral("Name_Role"));
    editUserRole->addEditButton(); // as designed: a button without an action
    place(editUserRole, "editUserRole", 86);

    label(labUserLogin, "labUserLogin", 120);
    editUserLogin = new kit::DbEdit(srcUsers, QStringLiteral("Login"), UserPanel);
    place(editUserLogin, "editUserLogin", 144);

    label(labUserPassword, "labUserPassword", 176);
    editUserPassword = new QLineEdit(UserPanel);
    editUserPassword->setEchoMode(QLineEdit::Password);
    editUserPassword->setMaxLength(64);
    place(editUserPassword, "editUserPassword", 200);
    // Typing a password is a change of the user's record.
    connect(editUserPassword, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty() || !dsUsers->isActive() || dsUsers->isEmpty() || dsUsers->isEditing())
            return;
        try {
            dsUsers->edit();
        } catch (const kit::Abort&) {
            // A refused edit says nothing of its own; what was typed goes.
            editUserPassword->clear();
        }
    });

    srcUsers->addUpdateRecordHook(editUserPassword, [this] { editUserPasswordUpdateData(); });

    ScrollBox1->viewport()->installEventFilter(this);

    // The users grid: no password column.
    gridPasport->addColumn(QStringLiteral("FIO"), QString(), 280);
    gridPasport->addColumn(QStringLiteral("Name_Role"), QString(), 180);
    gridPasport->addColumn(QStringLiteral("Login"), QString(), 140);
}

void TAccessForm::CreateRolesTab()
{
    TabSheetRoles = FormPanel->addPage(QStringLiteral("Roles"), QStringLiteral("TabSheetRoles"));

    auto* sheetLayout = new QVBoxLayout(TabSheetRoles);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBox2 = new QWidget(TabSheetRoles);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    sheetLayout->addWidget(ScrollBox2);
    auto* boxLayout = new QVBoxLayout(ScrollBox2);
    boxLayout->setContentsMargins(0, 0, 0, 0);

    HSplitter = new QSplitter(Qt::Vertical, ScrollBox2);
    HSplitter->setObjectName(QStringLiteral("HSplitter"));
    HSplitter->setChildrenCollapsible(false);
    boxLayout->addWidget(HSplitter);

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

    RolesPanel = new QWidget(HSplitter);
    RolesPanel->setObjectName(QStringLiteral("RolesPanel"));
    auto* rolesLayout = new QVBoxLayout(RolesPanel);
    rolesLayout->setContentsMargins(0, 0, 0, 0);
    rolesLayout->setSpacing(0);
    rolesLayout->addLayout(strip(RolesPanel, labRoles, "labRoles"));
    GridRoles = new TZundDBGrid(RolesPanel);
    GridRoles->setObjectName(QStringLiteral("GridRoles"));
    GridRoles->setDataSource(srcRole);
    GridRoles->addColumn(QStringLiteral("Name_Role"));
    GridRoles->setReadOnly(false);
    GridRoles->setMultiSelect(true);
    GridRoles->viewport()->installEventFilter(this);
    rolesLayout->addWidget(GridRoles, 1);

    OperPanel = new QWidget(HSplitter);
    OperPanel->setObjectName(QStringLiteral("OperPanel"));
    auto* operLayout = new QVBoxLayout(OperPanel);
    operLayout->setContentsMargins(0, 0, 0, 0);
    operLayout->setSpacing(0);
    QHBoxLayout* operStrip = strip(OperPanel, labTarget, "labTarget");
    btnAdd = new QToolButton(OperPanel);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setText(QStringLiteral("+/-"));
    btnAdd->setFocusPolicy(Qt::NoFocus); // the rights grid keeps the cell cursor
    operStrip->addWidget(btnAdd);
    operLayout->addLayout(operStrip);
    GridOper = new TZundDBGrid(OperPanel);
    GridOper->setObjectName(QStringLiteral("GridOper"));
    GridOper->setDataSource(srcRoleOperView);
    GridOper->addColumn(QStringLiteral("Name_Target"), QString(), 260)->setTitleButton(true);
    for (const char* f : {"Read", "Edit", "Add", "Delete"})
        GridOper->addColumn(QString::fromLatin1(f), QString(), 120);
    GridOper->setReadOnly(true);
    GridOper->setMultiSelect(true);
    operLayout->addWidget(GridOper, 1);

    HSplitter->addWidget(RolesPanel);
    HSplitter->addWidget(OperPanel);
    HSplitter->setStretchFactor(0, 0);
    HSplitter->setStretchFactor(1, 1);
    HSplitter->setSizes({113, 400});

    connect(GridOper, &kit::DataGrid::dblClicked, this, [this] { GridOperDblClick(); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { GridOperDblClick(); });
    GridOper->onDrawColumnCell = [this](const kit::DataGrid::CellInfo& cell, QStyleOptionViewItem& option) {
        GridOperDrawColumnCell(cell, option);
    };
}

void TAccessForm::TranslateOwnTexts()
{
    TabSheet1->setCaption(tr_("TNS_USERS2"));
    TabSheetRoles->setCaption(tr_("TNS_ROLES"));
    labUserFIO->setText(tr_("TNS_FIO"));
    labUserRole->setText(tr_("TNS_ROLE"));
    labUserLogin->setText(tr_("TNS_LOGIN"));
    labUserPassword->setText(tr_("TNS_PASSWORD"));
    for (QLabel* l : {labUserFIO, labUserRole, labUserLogin, labUserPassword})
        l->adjustSize();
    labRoles->setText(tr_("TNS_ROLES"));
    labTarget->setText(tr_("TNS_ITEMS"));
    btnAdd->setToolTip(tr_("TNS_SWITCH_RIGHT_HINT"));
    GridOper->setToolTip(tr_("TNS_DBL_CLICK_TO_CHANGE"));

    GridOper->column(0)->setTitle(tr_("TNS_ITEM"));
    GridOper->column(1)->setTitle(tr_("TNS_READING"));
    GridOper->column(2)->setTitle(tr_("TNS_EDITING"));
    GridOper->column(3)->setTitle(tr_("TNS_ADDING"));
    GridOper->column(4)->setTitle(tr_("TNS_DELETING"));
    GridRoles->column(0)->setTitle(tr_("TNS_ROLE"));
}

// Labels of fields exist once a data set has been opened; called again
// after each opening of a tab.
void TAccessForm::ApplyFieldLabels()
{
    setLabel(dsUserView, "FIO", "TNS_FIO");
    setLabel(dsUserView, "Name_Role", "TNS_ROLE");
    setLabel(dsUserView, "Login", "TNS_LOGIN");
    hideField(dsUserView, "ID_User");
    hideField(dsUserView, "ID_Role");

    setLabel(dsUsers, "Fio", "TNS_FIO");
    setLabel(dsUsers, "Login", "TNS_LOGIN");
    hideField(dsUsers, "ID_User");
    hideField(dsUsers, "IRole");
    hideField(dsUsers, "Password");

    setLabel(dsRole, "Name_Role", "TNS_ROLE");
    hideField(dsRole, "ID_Role");
    hideField(dsRoles, "ID_Role");

    setLabel(dsRoleOperView, "Name_Target", "TNS_ITEM");
    setLabel(dsRoleOperView, "Read", "TNS_READING");
    setLabel(dsRoleOperView, "Edit", "TNS_EDITING");
    setLabel(dsRoleOperView, "Add", "TNS_ADDING");
    setLabel(dsRoleOperView, "Delete", "TNS_DELETING");
    for (const char* f : {"CodeOper", "ID_Role", "ID_Target", "CodeTarget", "ID_Oper", "Name_Role"})
        hideField(dsRoleOperView, f);
}

void TAccessForm::EditField(const QString&) { }

// Opens or closes a list of a tab. A failing open is shown naming the tab and
// leaves the tab empty, the rest of the window working; while it goes on
// failing it is only written to the log, so that the box does not come back
// at every activation.
void TAccessForm::openOrClose(kit::DataSet* ds, bool open, const QString& what)
{
    if (!open) {
        CloseList(ds, what);
        return;
    }
    if (!m_unopened.contains(ds)) {
        if (!OpenList(ds, what))
            m_unopened.insert(ds);
        return;
    }
    try {
        ds->open();
    } catch (...) {
        kit::logException(what); // shown at the first failure
    }
    if (ds->isActive())
        m_unopened.remove(ds);
}

void TAccessForm::RefreshLookups()
{
    if (!dsRoles)
        return;
    openOrClose(dsRoles, false, TabSheetRoles->caption());
    openOrClose(dsRoles, true, TabSheetRoles->caption());
    ApplyFieldLabels();
}

// --- tabs -------------------------------------------------------------------------------

void TAccessForm::UsersTab(bool open)
{
    if (open && TabSheet1->isShowing()) {
        // The base form's sorting, grouping and filter work on dsMain: it is
        // the users list while its grid shows.
        dsMain = dsUserView;
        ShowTab(TabSheet1, dsUserView, QStringLiteral("READ"),
                {btnFirst, btnPrior, btnNext, btnLast, btnPrint, btnInsert, btnDelete}, srcUsers, srcUsers);
    }
    if (!open)
        m_userKey = keyOf(dsUserView, "ID_User");
    openOrClose(dsUserView, open, TabSheet1->caption());
    if (dsUsers->masterSource())
        openOrClose(dsUsers, open, TabSheet1->caption());
    if (open) {
        ApplyFieldLabels();
        goBackTo(dsUserView, "ID_User", m_userKey);
    }
}

void TAccessForm::RolesTab(bool open)
{
    if (open && TabSheetRoles->isShowing()) {
        dsMain = dsRole;
        ShowTab(TabSheetRoles, dsRole, QStringLiteral("READ"),
                {btnFirst, btnPrior, btnNext, btnLast, btnPrint, btnInsert, btnDelete}, srcRole, srcRole);
    }
    if (!open)
        m_roleKey = keyOf(dsRole, "ID_Role");
    openOrClose(dsRole, open, TabSheetRoles->caption());
    openOrClose(dsRoleOperView, open, TabSheetRoles->caption());
    if (open) {
        ApplyFieldLabels();
        goBackTo(dsRole, "ID_Role", m_roleKey);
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
    kit::DataSet* ds = srcMain ? srcMain->dataSet() : nullptr;
    const bool browsing = ds && ds->state() == kit::DataSetState::Browse;
    kit::DataSet* ins = InsertSource ? InsertSource->dataSet() : nullptr;
    kit::DataSet* del = DeleteSource ? DeleteSource->dataSet() : nullptr;
    if (Insert)
        Insert->setEnabled(browsing && ins && ins->isActive() && ins->canModify());
    if (Delete)
        Delete->setEnabled(browsing && del && del->isActive() && !del->isEmpty() && del->canModify());
}

void TAccessForm::FormCanResize()
{
    if (!ScrollBox1 || !editUserFIO)
        return;
    const int width = qMax(40, ScrollBox1->viewport()->width() - 2 * editUserFIO->x());
    for (QWidget* w : {static_cast<QWidget*>(editUserFIO), static_cast<QWidget*>(editUserRole),
                       static_cast<QWidget*>(editUserLogin), static_cast<QWidget*>(editUserPassword)})
        w->resize(width, w->height());
    // The roles grid's one column fills the grid.
    if (GridRoles && GridRoles->column(0)) {
        GridRoles->column(0)->setWidth(qMax(60, GridRoles->viewport()->width()));
    }
}

bool TAccessForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize &&
        (watched == ScrollBox1->viewport() || (GridRoles && watched == GridRoles->viewport())))
        FormCanResize();
    return TBaseForm::eventFilter(watched, event);
}

namespace {
bool inside(const QWidget* w, const QWidget* container)
{
    return w && container && (w == container || container->isAncestorOf(w));
}
} // namespace

// Leaving the record panel or the roles grid posts what is pending there.
void TAccessForm::FocusChanged(QWidget* old, QWidget* now)
{
    if (inside(old, ScrollBox1) && !inside(now, ScrollBox1))
        kit::runGuarded([this] { ScrollBox1Exit(); });
    if (inside(old, GridRoles) && !inside(now, GridRoles))
        kit::runGuarded([this] { GridUsersExit(); });
}
