#pragma once
// The users and roles window: the people who may log in, the roles and each
// role's rights string per rights target. Opened by the administrator only;
// its own rights are fixed to "READ" and its data sets have no rights
// handler, so nothing in it is ever refused.

#include "framework/BaseFrm.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;
class TZundDBGrid;

namespace kit {
class DataSet;
class DataSource;
class DbEdit;
class DbLookupCombo;
class TabSheet;
} // namespace kit

class TAccessForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TAccessForm(QWidget* parent = nullptr);
    ~TAccessForm() override;

    // --- overrides -------------------------------------------------------------------
    void EditField(const QString& FieldName) override;
    // Reopens the role list of the user's role editor.
    void RefreshLookups() override;

    // The rights string after switching letter at position (1-based) of
    // rights: removed when present, else inserted there (at the end when the
    // text is shorter).
    static QString SwitchRight(const QString& rights, QChar letter, int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- handlers ----------------------------------------------------------------
    void FormCanResize();
    void TabSheet1Show();
    void TabSheet1Hide();
    void TabSheetRolesShow();
    void TabSheetRolesHide();
    void dsRolesAfterScroll();
    void dsRoleOperViewBeforeRefresh();
    void GridOperDblClick();
    void GridOperDrawColumnCell(const kit::DataGrid::CellInfo& cell, QStyleOptionViewItem& option);
    void dsRoleBeforeDelete();
    void dsRoleAfterDelete();
    void dsRoleAfterPost();
    void InsertUpdate();
    void GridUsersExit();
    void dsUsersBeforeInsert();
    void dsUsersAfterInsert();
    void editUserPasswordUpdateData();
    // On a server: change runs with the server's roles and grants made to
    // match the rows, in one transaction (a failure undoes both). On a
    // file: change alone.
    void WithServerRights(const std::function<void()>& change);
    bool OnServer() const;
    void dsUsersAfterPost();
    void dsUsersBeforeDelete();
    void dsUsersAfterDelete();
    void ScrollBox1Exit();

    void CreateDataSets();
    void CreateUsersPanel();
    void CreateRolesTab();
    void TranslateOwnTexts();
    void ApplyFieldLabels();
    void UsersTab(bool open);
    void RolesTab(bool open);
    void openOrClose(kit::DataSet* ds, bool open, const QString& what);
    void FocusChanged(QWidget* old, QWidget* now);

    // --- data sets and sources (objectName = name without "m_") ---------------
    TZundADODataSet* m_dsUserView = nullptr;  // list of users (without the password column)
    TZundADODataSet* m_dsUsers = nullptr;     // the user being edited, follows srcUserView
    kit::DataSet* m_dsRoles = nullptr;        // list of the user's role editor
    TZundADODataSet* m_dsRole = nullptr;      // the roles grid
    kit::DataSet* m_dsRoleOperView = nullptr; // rights of the selected role, follows srcRole
    kit::DataSet* m_dsOper = nullptr;         // the Oper row behind the current rights row
    kit::DataSource* m_srcUserView = nullptr;
    kit::DataSource* m_srcUsers = nullptr;
    kit::DataSource* m_srcRoles = nullptr;
    kit::DataSource* m_srcRole = nullptr;
    kit::DataSource* m_srcRoleOperView = nullptr;
    kit::DataSource* m_srcOper = nullptr;

    // --- users tab (TabSheet1): record panel in ScrollBox1 ----------------------
    QWidget* m_userPanel = nullptr; // the contents of ScrollBox1
    QLabel* m_labUserFIO = nullptr;
    QLabel* m_labUserRole = nullptr;
    QLabel* m_labUserLogin = nullptr;
    QLabel* m_labUserPassword = nullptr;
    kit::DbEdit* m_editUserFIO = nullptr;
    kit::DbLookupCombo* m_editUserRole = nullptr;
    kit::DbEdit* m_editUserLogin = nullptr;
    // Not bound to the stored value: it starts empty for every user; what is
    // typed is stored as a hash when the record is posted, and an empty
    // editor keeps the stored password.
    QLineEdit* m_editUserPassword = nullptr;

    // --- roles tab ---------------------------------------------------------------
    kit::TabSheet* m_rolesSheet = nullptr;      // "TabSheetRoles"
    QWidget* m_rolesBox = nullptr;              // "ScrollBox2"
    QSplitter* m_rolesRightsSplitter = nullptr; // "HSplitter", between the two panels
    QWidget* m_rolesPanel = nullptr;
    QLabel* m_labRoles = nullptr;
    TZundDBGrid* m_gridRoles = nullptr;
    QWidget* m_rightsPanel = nullptr; // "OperPanel"
    QLabel* m_labTarget = nullptr;
    QToolButton* m_switchRightButton = nullptr; // "btnAdd", "+/-": switches the right of the current cell
    TZundDBGrid* m_gridRights = nullptr;        // "GridOper"

    // The target last selected in the rights grid; kept while the roles change.
    QString m_targetName;
    bool m_roleInserting = false; // the role being posted is a new one
    QVariant m_userKey;           // rows of the lists while their tab is closed
    QVariant m_roleKey;
};
