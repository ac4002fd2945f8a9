#pragma once
// Tells the open windows that rows of a table were changed elsewhere, so a
// window showing them reads them again without knowing who changed them.

#include <QObject>

class TDataChanges : public QObject {
    Q_OBJECT
public:
    static TDataChanges* instance();

    // Materials were added, changed, renamed or deleted.
    void MaterialsChanged();

Q_SIGNALS:
    void materialsChanged();

private:
    TDataChanges() = default;
};
