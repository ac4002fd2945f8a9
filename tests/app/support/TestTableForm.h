#pragma once
// A small table window over one statement, for the tests of the base form.

#include "framework/BaseFrm.h"

#include <QStringList>

class TZundADODataSet;
namespace kit {
class DbEdit;
}

class TTestTableForm : public TBaseForm {
    Q_OBJECT
public:
    // sql: the main data set's command text; storedProps: the layout kept.
    explicit TTestTableForm(const QString& sql, const QStringList& storedProps = {},
                            QWidget* parent = nullptr);

    TZundADODataSet* dsTest = nullptr;
    kit::DbEdit* editFirst = nullptr; // a record panel editor on the first field

    // Rights the tab takes when shown (instead of GetRights of its tag).
    QString TabRights = QStringLiteral("READ");

    QStringList editedFields;
    int refreshLookupsCalls = 0;
    int tabShows = 0;

    // The rights of the tab shown, as a tab's show handler sets them.
    void SetRights(const QString& rights) { Rights = rights; }

    void EditField(const QString& FieldName) override;
    void RefreshLookups() override;
    void TabSheet1Show();
};
