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
    // The stored rows are about to be read whole (a report): what a window
    // holds typed but not yet saved is saved first. False when a window
    // could not save it (it has told why).
    bool SaveTypedRows();

Q_SIGNALS:
    void materialsChanged();
    // Each window saves its typed record; one that fails clears ok.
    void typedRowsWanted(bool& ok);

private:
    TDataChanges() = default;
};
