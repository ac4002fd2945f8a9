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

    QLabel* labName = nullptr;
    QLineEdit* editName = nullptr;
    QLabel* labPassword = nullptr;
    QLineEdit* editPassword = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    // Keeps the typed name in the program's ini file ("editName.<P>.Text").
    std::unique_ptr<kit::PropStorage> PropStorageEh1;

    void FormCreate();
    void FormShow();
    // Enter anywhere in the dialog presses btnOk; true when it was Enter.
    bool FormKeyDown(int key);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreName();
    void storeName();
};
