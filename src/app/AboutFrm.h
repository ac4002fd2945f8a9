#pragma once
// The About window: picture, version, company and the maker's link.

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;
class TLinkLabel;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr); // FormCreate

    QLabel* Image1 = nullptr;
    QLabel* labVersion = nullptr;
    QLabel* labCorp = nullptr;
    TLinkLabel* labLink = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void FormCreate();
};

// Made at start, lives until the end.
extern TAboutForm* AboutForm;
