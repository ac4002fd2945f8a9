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

private:
    void FormCreate();

    QLabel* m_picture = nullptr; // "Image1"
    QLabel* m_versionLabel = nullptr;
    QLabel* m_companyLabel = nullptr;  // "labCorp"
    TLinkLabel* m_makerLink = nullptr; // "labLink"
    QWidget* m_buttonPanel = nullptr;  // "Panel1"
    QPushButton* m_okButton = nullptr;
};

// Made at start, lives until the end.
extern TAboutForm* AboutForm;
