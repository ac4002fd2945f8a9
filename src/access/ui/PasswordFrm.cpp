/*
 * Asks for a name and a password and keeps them for the caller, who reads them through UserName()
 * and TakePassword(). The constructor builds the controls and the ini storage, then FormCreate()
 * sets the captions and brings back the last name. Showing the dialog fits the fields and puts the
 * focus on the password. OK and Close both end in done(), which writes the name back to the ini
 * file.
 */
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
// QPointer turns null by itself when the dialog is destroyed, so instance() gives null then and
// not a dangling pointer.
QPointer<TPasswordDlg> g_instance;
constexpr int kEditLeft = 18;
} // namespace

TPasswordDlg::TPasswordDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setFixedSize(303, 190);
    setWindowTitle(QString());

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("labName"));
    m_nameLabel->move(kEditLeft, 19);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("editName"));
    m_nameEdit->setGeometry(kEditLeft, 41, 267, 21);

    m_passwordLabel = new QLabel(this);
    m_passwordLabel->setObjectName(QStringLiteral("labPassword"));
    m_passwordLabel->move(kEditLeft, 75);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("editPassword"));
    m_passwordEdit->setGeometry(kEditLeft, 97, 267, 21);
    m_passwordEdit->setEchoMode(QLineEdit::Password);

    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("btnOk"));
    m_okButton->setGeometry(88, 142, 89, 35);
    // Without this QDialog could pick a button for Enter by its own rules; here Enter is handled
    // by FormKeyDown() alone.
    m_okButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("btnClose"));
    m_closeButton->setGeometry(192, 142, 89, 35);
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The form sees the keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(m_nameEdit), static_cast<QWidget*>(m_passwordEdit),
                       static_cast<QWidget*>(m_okButton), static_cast<QWidget*>(m_closeButton)})
        w->installEventFilter(this);

    // Must exist before FormCreate(), because restoreName() uses it there.
    m_nameStorage = std::make_unique<kit::PropStorage>(this, QStringLiteral("TPasswordDlg"), nullptr);
    m_nameStorage->addStoredProp(QStringLiteral("editName.<P>.Text"));

    FormCreate();
    g_instance = this;
}

// Defined here, where PropStorage is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TPasswordDlg::~TPasswordDlg() = default;

TPasswordDlg* TPasswordDlg::instance()
{
    return g_instance;
}

void TPasswordDlg::FormCreate()
{
    m_nameLabel->setText(TranslateKey(QStringLiteral("TNS_LOGIN")));
    m_nameLabel->adjustSize();
    m_passwordLabel->setText(TranslateKey(QStringLiteral("TNS_PASSWORD")));
    m_passwordLabel->adjustSize();
    m_okButton->setText(TranslateKey(QStringLiteral("TNS_BUTTON_OK")));
    m_closeButton->setText(TranslateKey(QStringLiteral("TNS_BUTTON_CLOSE")));
    restoreName();
}

void TPasswordDlg::FormShow()
{
    if (parentWidget())
        setFont(parentWidget()->font());
    // Equal margins on both sides: 303 - 2 * 18 = 267.
    const int w = width() - 2 * m_nameEdit->x();
    m_nameEdit->resize(w, m_nameEdit->height());
    m_passwordEdit->resize(w, m_passwordEdit->height());
    m_passwordEdit->setFocus(Qt::OtherFocusReason);
}

bool TPasswordDlg::FormKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Goes through the button's clicked signal, so Enter and a mouse click take the same way to
    // accept(). This holds even while the Close button has the focus.
    m_okButton->click();
    return true;
}

QString TPasswordDlg::UserName() const
{
    return m_nameEdit->text();
}

QString TPasswordDlg::TakePassword()
{
    // The text is copied before the editor is cleared, so a second call returns an empty string.
    const QString password = m_passwordEdit->text();
    m_passwordEdit->clear();
    return password;
}

void TPasswordDlg::done(int result)
{
    // Runs for every result, so the name is kept after Close as well as after OK.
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
    // Returning true stops the key here; the focused control never gets it.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The name typed last time; the word for administrator on the very first run.
void TPasswordDlg::restoreName()
{
    // Set before restore(), so this word stays when the ini file holds no name yet.
    m_nameEdit->setText(TranslateKey(QStringLiteral("TNS_ADMIN")));
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    m_nameStorage->setSettings(&ini);
    m_nameStorage->restore();
    // The storage outlives the local ini object, so it must let go of the pointer before this
    // function returns.
    m_nameStorage->setSettings(nullptr);
}

// Only the name is kept: the password never leaves the dialog.
void TPasswordDlg::storeName()
{
    QSettings ini(ProgramIniPath(), QSettings::IniFormat);
    m_nameStorage->setSettings(&ini);
    m_nameStorage->save();
    m_nameStorage->setSettings(nullptr);
}
