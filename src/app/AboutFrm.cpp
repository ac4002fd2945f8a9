/*
 * Builds the whole About window in FormCreate(), called once from the constructor: a picture on
 * top, then the version, company and link texts, then a panel with the OK button. The layout fixes
 * the window's size from its contents, and the window is then centred on the primary screen.
 */
#include "app/AboutFrm.h"

#include "app/LinkLabel.h"
#include "app/Pictures.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Null until other code assigns it; the constructor does not register the new form here.
TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    FormCreate();
}

void TAboutForm::FormCreate()
{
    setWindowTitle(TranslateKey(QStringLiteral("TNS_ABOUT_CAPTION")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Only the window colour changes; the text colours stay those of the current palette.
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    const QPixmap picture = AboutPicture();
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setPixmap(picture);
    m_picture->setFixedSize(picture.size());

    m_versionLabel =
        new QLabel(TranslateKey(QStringLiteral("TNS_VERSION")) + QLatin1Char(' ') + ProgramVersion, this);
    m_versionLabel->setObjectName(QStringLiteral("labVersion"));
    m_companyLabel = new QLabel(TranslateKey(QStringLiteral("TNS_CORP")), this);
    m_companyLabel->setObjectName(QStringLiteral("labCorp"));
    m_makerLink = new TLinkLabel(this);
    m_makerLink->setObjectName(QStringLiteral("labLink"));
    m_makerLink->setUrl(MakerHomeUrl());
    m_makerLink->setText(MakerHomeUrl().toString());
    // The cast gives the list one element type, since the link is handled here as a plain label.
    // Word wrap lets a long translation break into several lines.
    for (QLabel* l : {m_versionLabel, m_companyLabel, static_cast<QLabel*>(m_makerLink)}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }

    // A panel as wide as the picture holding the OK button in its middle.
    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("Panel1"));
    // The stretches on both sides of the button share the width left over equally, which keeps it
    // centred under the picture.
    m_buttonPanel->setFixedWidth(picture.width());
    m_okButton = new QPushButton(TranslateKey(QStringLiteral("TNS_BUTTON_OK")), m_buttonPanel);
    m_okButton->setObjectName(QStringLiteral("btnOK"));
    // Makes Enter close the window through OK.
    m_okButton->setDefault(true);
    auto* panelLayout = new QHBoxLayout(m_buttonPanel);
    panelLayout->addStretch();
    panelLayout->addWidget(m_okButton);
    panelLayout->addStretch();
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_picture);
    layout->addWidget(m_versionLabel);
    layout->addWidget(m_companyLabel);
    layout->addWidget(m_makerLink);
    layout->addWidget(m_buttonPanel);
    // Holds the window at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The size must be final before the centring below, which works from rect().
    adjustSize();

    // With no screen the position is left to the system. Example: a 300 x 200 window on a free
    // area of 1920 x 1040 at the origin gets its top left corner at 810, 420.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}
