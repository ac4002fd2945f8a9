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
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    const QPixmap picture = AboutPicture();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->setFixedSize(picture.size());

    labVersion =
        new QLabel(TranslateKey(QStringLiteral("TNS_VERSION")) + QLatin1Char(' ') + ProgramVersion, this);
    labVersion->setObjectName(QStringLiteral("labVersion"));
    labCorp = new QLabel(TranslateKey(QStringLiteral("TNS_CORP")), this);
    labCorp->setObjectName(QStringLiteral("labCorp"));
    labLink = new TLinkLabel(this);
    labLink->setObjectName(QStringLiteral("labLink"));
    labLink->setUrl(MakerHomeUrl());
    labLink->setText(MakerHomeUrl().toString());
    for (QLabel* l : {labVersion, labCorp, static_cast<QLabel*>(labLink)}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }

    // A panel as wide as the picture holding the OK button in its middle.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(picture.width());
    btnOK = new QPushButton(TranslateKey(QStringLiteral("TNS_BUTTON_OK")), Panel1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->addStretch();
    panelLayout->addWidget(btnOK);
    panelLayout->addStretch();
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Image1);
    layout->addWidget(labVersion);
    layout->addWidget(labCorp);
    layout->addWidget(labLink);
    layout->addWidget(Panel1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}
