#pragma once
// The users and roles window: the people who may log in, the roles and each
// role's rights string per rights target. Opened by the administrator only;
// its own rights are fixed to "READ" and its data sets have no rights
// handler, so nothing in it is ever refused.

#include "framework/BaseFrm.h"

#include <QSet>
#include <QString>
#include <QVariant>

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

    // --- data sets and sources (objectName = member name) -----------------------
    TZundADODataSet* dsUserView = nullptr;  // list of users (without the password column)
    TZundADODataSet* dsUsers = nullptr;     // the user being edited, follows srcUserView
    kit::DataSet* dsRoles = nullptr;        // list of the user's role editor
    TZundADODataSet* dsRole = nullptr;      // the roles grid
    kit::DataSet* dsRoleOperView = nullptr; // rights of the selected role, follows srcRole
    kit::DataSet* dsOper = nullptr;         // the Oper row behind the current rights row
    kit::DataSource *srcUserView = nullptr, *srcUsers = nullptr, *srcRoles = nullptr, *srcRole = nullptr,
                    *srcRoleOperView = nullptr, *srcOper = nullptr;

    // --- users tab (TabSheet1): record panel in ScrollBox1 ----------------------
    QWidget* UserPanel = nullptr; // the contents of ScrollBox1
    QLabel *labUserFIO = nullptr, *labUserRole = nullptr, *labUserLogin = nullptr, *labUserPassword = nullptr;
    kit::DbEdit* editUserFIO = nullptr;
    kit::DbLookupCombo* editUserRole = nullptr;
    kit::DbEdit* editUserLogin = nullptr;
    // Not bound to the stored value: it starts empty for every user; what is
    // typed is stored as a hash when the record is posted, and an empty
    // editor keeps the stored password.
    QLineEdit* editUserPassword = nullptr;

    // --- roles tab -----------------------------------------------------------------
    kit::TabSheet* TabSheetRoles = nullptr;
    QWidget* ScrollBox2 = nullptr;
    QSplitter* HSplitter = nullptr; // between RolesPanel and OperPanel
    QWidget* RolesPanel = nullptr;
    QLabel* labRoles = nullptr;
    TZundDBGrid* GridRoles = nullptr;
    QWidget* OperPanel = nullptr;
    QLabel* labTarget = nullptr;
    QToolButton* btnAdd = nullptr; // "+/-": switches the right of the current cell
    TZundDBGrid* GridOper = nullptr;

    // The target last selected in the rights grid; kept while the roles change.
    QString TargetName;

    // --- overrides -------------------------------------------------------------------
    void EditField(const QString& FieldName) override;
    // Reopens the role list of the user's role editor.
    void RefreshLookups() override;

    // --- handlers ------------------------------------------------------------------------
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
    void dsUsersAfterPost();
    void dsUsersAfterDelete();
    void ScrollBox1Exit();

    // The rights string after switching letter at position (1-based) of
    // rights: removed when present, else inserted there (at the end when the
    // text is shorter).
    static QString SwitchRight(const QString& rights, QChar letter, int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateDataSets();
    void CreateUsersPanel();
    void CreateRolesTab();
    void TranslateOwnTexts();
    void ApplyFieldLabels();
    void UsersTab(bool open);
    void RolesTab(bool open);
    void openOrClose(kit::DataSet* ds, bool open, const QString& what);
    void FocusChanged(QWidget* old, QWidget* now);

    QVariant m_userKey, m_roleKey; // rows of the lists while their tab is closed
    // Lists whose failing open was shown already: the tabs open again at every
    // activation, and the error box itself deactivates the window.
    QSet<const kit::DataSet*> m_unopened;
};
