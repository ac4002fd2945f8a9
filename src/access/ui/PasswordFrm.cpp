#include "access/ui/PasswordFrm.h"

#include "kit/grid/PropStorage.h"
#include "shared/Globals.h"
#include "shared/Translation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

namespace {
QPointer<TPasswordDlg> g_instance;
constexpr int kEditLeft = 18;
} // namespace

TPasswordDlg::TPasswordDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setFixedSize(303, 190);
    setWindowTitle(QString());

    labName = new QLabel(this);
    labName->setObjectName(QStringLiteral("labName"));
    labName->move(kEditLeft, 19);

    editName = new QLineEdit(this);
    editName->setObjectName(QStringLiteral("editName"));
    editName->setGeometry(kEditLeft, 41, 267, 21);

    labPassword = new QLabel(this);
    labPassword->setObjectName(QStringLiteral("labPassword"));
    labPassword->move(kEditLeft, 75);

    editPassword = new QLineEdit(this);
    editPassword->setObjectName(QStringLiteral("editPassword"));
    editPassword->setGeometry(kEditLeft, 97, 267, 21);
    editPassword->setEchoMode(QLineEdit::Password);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(88, 142, 89, 35);
    btnOk->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(192, 142, 89, 35);
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The form sees the keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(editName), static_cast<QWidget*>(editPassword),
                       static_cast<QWidget*>(btnOk), static_cast<QWidget*>(btnClose)})
        w->installEventFilter(this);

    PropStorageEh1 = std::make_unique<kit::PropStorage>(this, QStringLiteral("TPasswordDlg"), nullptr);
    PropStorageEh1->addStoredProp(QStringLiteral("editName.<P>.Text"));

    FormCreate();
    g_instance = this;
}

TPasswordDlg::~TPasswordDlg() = default;

TPasswordDlg* TPasswordDlg::instance()
{
    return g_instance;
}

void TPasswordDlg::FormCreate()
{
    labName->setText(TranslateKey(QStringLiteral("TNS_LOGIN")));
    labName->adjustSize();
    labPassword->setText(TranslateKey(QStringLiteral("TNS_PASSWORD")));
    labPassword->adjustSize();
    btnOk->setText(TranslateKey(QStringLiteral("TNS_BUTTON_OK")));
    btnClose->setText(TranslateKey(QStringLiteral("TNS_BUTTON_CLOSE")));
    restoreName();
}

void TPasswordDlg::FormShow()
{
    if (parentWidget())
        setFont(parentWidget()->font());
    const int w = width() - 2 * editName->x();
    editName->resize(w, editName->height());
    editPassword->resize(w, editPassword->height());
    editPassword->setFocus(Qt::OtherFocusReason);
}

bool TPasswordDlg::FormKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    btnOk->click();
    return true;
}

void TPasswordDlg::done(int result)
{
    storeName();
    QDialog::done(result);
}

void TPasswordDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TPasswordDlg::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event->key()))
        return;
    QDialog::keyPressEvent(event);
}

bool TPasswordDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The name typed last time; the word for administrator on the very first run.
void TPasswordDlg::restoreName()
{
    editName->setText(TranslateKey(QStringLiteral("TNS_ADMIN")));
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    PropStorageEh1->setSettings(&ini);
    PropStorageEh1->restore();
    PropStorageEh1->setSettings(nullptr);
}

// Only the name is kept: the password never leaves the dialog.
void TPasswordDlg::storeName()
{
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    PropStorageEh1->setSettings(&ini);
    PropStorageEh1->save();
    PropStorageEh1->setSettings(nullptr);
}
