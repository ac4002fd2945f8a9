#pragma once
// The administrator setup dialog: stores the administrator's name and
// password (as a hash inside the scrambled record, Info row 3) or deletes
// the record.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kit {
class Query;
}

class TPatchForm : public QDialog {
    Q_OBJECT
public:
    explicit TPatchForm(QWidget* parent = nullptr);
    ~TPatchForm() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    // Escape closes the dialog; true when it was Escape.
    bool FormKeyDown(int key);
    // Enter in the name moves to the password; true when it was Enter.
    bool EditNameKeyDown(int key);
    // Enter in the password applies; true when it was Enter.
    bool EditPasswordKeyDown(int key);
    // Stores or deletes the record. A name or password with a character the
    // record cannot hold, or a name holding the password tag, is refused with
    // a message and nothing is stored; the dialog stays open.
    void Button1Click();
    void prepareQuery(const QString& sql);
    void storeRecord(const QString& record);

    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_okButton = nullptr; // "Button1"
    // Statements of this dialog only, on the main connection, without the
    // rights check.
    kit::Query* m_query = nullptr; // "ds"
};
