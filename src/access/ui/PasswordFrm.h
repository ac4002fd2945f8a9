#pragma once
// The login dialog: a name and a password, asked once per run while an
// administrator is defined.

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kit {
class PropStorage;
}

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);
    ~TPasswordDlg() override;

    // The dialog of the run (the last one created and not yet destroyed).
    static TPasswordDlg* instance();

    // The name as typed.
    QString UserName() const;
    // The password as typed; the editor is emptied so that the secret does
    // not stay in the dialog.
    QString TakePassword();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    // Enter anywhere in the dialog presses the OK button; true when it was Enter.
    bool FormKeyDown(int key);
    void restoreName();
    void storeName();

    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    // Keeps the typed name in the program's ini file ("editName.<P>.Text").
    std::unique_ptr<kit::PropStorage> m_nameStorage;
};
