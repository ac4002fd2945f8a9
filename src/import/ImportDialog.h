#pragma once
// The import window: the file (with its encoding and delimiter when it is a
// text file), the sheet and its header row, the columns matched to the
// list's fields (each match changeable), a preview of the first rows as
// they will be stored, and the import itself with its progress and Cancel.

#include "import/ImportLists.h"
#include "import/ImportRows.h"
#include "import/SheetReader.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kit {
class Connection;
}

class TImportDialog : public QDialog {
    Q_OBJECT
public:
    // objectId: the works' object to start with (0 none).
    TImportDialog(kit::Connection* connection, ImportList list, int objectId, QWidget* parent = nullptr);

    // Reads the file and shows what it holds; false (with the message shown)
    // when it cannot be read.
    bool LoadFile(const QString& path);
    ImportList List() const { return m_list; }
    const ImportResult& Result() const { return m_result; }
    // The field each column of the sheet goes to, as shown.
    QStringList Mapping() const;
    void SetFieldOfColumn(int column, const QString& field);
    int HeaderRow() const; // 0-based
    const Sheet* CurrentSheet() const;

    // The import button's work: stores the rows, tells the user what came of
    // it and closes the window unless the import was cancelled.
    void ImportExecute();

private:
    void BuildWidgets();
    void BrowseExecute();
    void ReadAgain(); // encoding or delimiter changed
    void SheetChanged();
    void HeaderRowChanged();
    void FillMapping();
    void FillPreview();
    void ListChanged();
    void FillObjects(int objectId);
    void ShowResult(const QList<ImportRow>& rows);

    kit::Connection* m_connection;
    ImportList m_list;
    QString m_path;
    Workbook m_book;
    QStringList m_fields;
    ImportResult m_result;
    bool m_filling = false;

    QLineEdit* editFile = nullptr;
    QPushButton* btnBrowse = nullptr;
    QComboBox* cbList = nullptr;
    QLabel* labObject = nullptr;
    QComboBox* cbObject = nullptr;
    QCheckBox* cbNewObjects = nullptr;
    QCheckBox* cbNewMaterials = nullptr;
    QComboBox* cbSheet = nullptr;
    QSpinBox* editHeaderRow = nullptr;
    QLabel* labEncoding = nullptr;
    QComboBox* cbEncoding = nullptr;
    QLabel* labDelimiter = nullptr;
    QComboBox* cbDelimiter = nullptr;
    QTableWidget* gridMapping = nullptr;
    QTableWidget* gridPreview = nullptr;
    QPushButton* btnImport = nullptr;
};
