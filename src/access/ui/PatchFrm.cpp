/*
 * Stores, replaces or deletes the administrator record, row 3 of Info. Button1Click() decides
 * which: with both fields filled it checks them, encodes the record and passes it to
 * storeRecord(); otherwise it goes on to the delete question. The statements share one query,
 * which prepareQuery() empties and reloads each time. Keys pressed in the controls reach
 * eventFilter() first, which tries Escape for the whole form and then Enter for the field it came
 * from.
 */
#include "access/ui/PatchFrm.h"

#include "access/PasswordHash.h"
#include "access/ui/Login.h"
#include "kit/data/DataSet.h"
#include "kit/data/DbError.h"
#include "kit/ui/DialogService.h"
#include "shared/Functions.h"
#include "shared/Globals.h"
#include "shared/Scramble.h"
#include "shared/Translation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kEditLeft = 16;
} // namespace

TPatchForm::TPatchForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PatchForm"));
    // This call replaces the whole set of flags, so Qt::Dialog has to be named again for the form
    // to stay a dialog window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(291, 174);

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("labName"));
    m_nameLabel->move(kEditLeft, 8);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("EditName"));
    m_nameEdit->setGeometry(kEditLeft, 32, 121, 22);
    // The editor cuts pasted text to this length too, so Button1Click() gets a name of at most 20
    // characters and, by the limit below, a password of at most 10.
    m_nameEdit->setMaxLength(20);

    m_passwordLabel = new QLabel(this);
    m_passwordLabel->setObjectName(QStringLiteral("labPassword"));
    m_passwordLabel->move(kEditLeft, 64);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("EditPassword"));
    m_passwordEdit->setGeometry(kEditLeft, 88, 121, 22);
    m_passwordEdit->setMaxLength(10);
    m_passwordEdit->setEchoMode(QLineEdit::Password);

    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("Button1"));
    m_okButton->setGeometry(141, 128, 131, 33);
    // Keeps QDialog from pressing this button on Enter by itself; Enter applies the form only from
    // the password field.
    m_okButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &TPatchForm::Button1Click);

    // Owned by the dialog through its parent. It gets its connection later, in prepareQuery().
    m_query = new kit::Query(this);
    m_query->setObjectName(QStringLiteral("ds"));

    // The form sees the keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(m_nameEdit), static_cast<QWidget*>(m_passwordEdit),
                       static_cast<QWidget*>(m_okButton)})
        w->installEventFilter(this);

    FormCreate();
}

TPatchForm::~TPatchForm() = default;

void TPatchForm::FormCreate()
{
    setWindowTitle(TranslateKey(QStringLiteral("TNS_ADMIN")));
    m_nameLabel->setText(TranslateKey(QStringLiteral("TNS_LOGIN")));
    m_nameLabel->adjustSize();
    m_passwordLabel->setText(TranslateKey(QStringLiteral("TNS_PASSWORD")));
    m_passwordLabel->adjustSize();
    m_okButton->setText(TranslateKey(QStringLiteral("TNS_BUTTON_OK")));
    // Equal margins on both sides: 291 - 2 * 16 = 259, which replaces the width of 121 given in
    // the constructor.
    const int w = width() - 2 * m_nameEdit->x();
    m_nameEdit->resize(w, m_nameEdit->height());
    m_passwordEdit->resize(w, m_passwordEdit->height());
}

bool TPatchForm::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    reject();
    return true;
}

bool TPatchForm::EditNameKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Enter in the name only moves on, so the form cannot be applied before the password field has
    // been visited this way.
    m_passwordEdit->setFocus(Qt::TabFocusReason);
    return true;
}

bool TPatchForm::EditPasswordKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Uses the button's own signal, so Enter and a click both run Button1Click().
    m_okButton->click();
    return true;
}

void TPatchForm::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event->key()))
        return;
    // Enter elsewhere must not close the dialog as a default button would.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

bool TPatchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Escape is tried before the field rules, so it closes the form from either field and from
        // the button.
        if (FormKeyDown(key))
            return true;
        if (watched == m_nameEdit && EditNameKeyDown(key))
            return true;
        if (watched == m_passwordEdit && EditPasswordKeyDown(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPatchForm::prepareQuery(const QString& sql)
{
    // With no main connection the query keeps the connection it has.
    if (MainConnection())
        m_query->setConnection(MainConnection());
    // The query is reused, so the old result is closed and the old text removed before the new
    // statement goes in.
    m_query->close();
    m_query->clearSql();
    m_query->addSql(sql);
}

void TPatchForm::storeRecord(const QString& record)
{
    // Only the presence of the row matters here, not its value: it chooses between update and
    // insert, so that ID 3 is never inserted a second time.
    prepareQuery(QStringLiteral("select Info_Name from Info where ID_Info = 3;"));
    m_query->open();
    const bool exists = !m_query->isEmpty();
    m_query->close();
    prepareQuery(exists
                     ? QStringLiteral("update Info set Info_Name = :Info_Name where ID_Info = 3;")
                     : QStringLiteral("insert into Info ( ID_Info, Info_Name ) values ( 3, :Info_Name );"));
    // Bound as a parameter, so that quotes or other special characters in the record cannot break
    // the statement.
    m_query->setParam(QStringLiteral("Info_Name"), record);
    m_query->execSQL();
    m_query->clearSql();
    // Puts a null value in place of the record, so that its text does not stay in the query after
    // it is stored.
    m_query->setParam(QStringLiteral("Info_Name"), QVariant());
}

void TPatchForm::Button1Click()
{
    const QString name = m_nameEdit->text();
    const QString password = m_passwordEdit->text();

    // Both fields must be filled to store a record. If even one of them is empty, control skips to
    // the delete question below.
    if (!name.isEmpty() && !password.isEmpty()) {
        // The name is scrambled and the password hashed; both are held to the
        // scrambler's alphabet so that what is typed here can be typed again
        // at the login. The offending characters are not shown: one of them
        // may belong to the password.
        if (!CharsOutsideScrambleAlphabet(name).isEmpty()) {
            // The message names the field by its caption only. Nothing has been written at this
            // point, and the dialog stays open with the focus on the field to correct.
            ShowError(TranslateFormat(QStringLiteral("TNS_ADMIN_BAD_CHARS"), {m_nameLabel->text()}));
            m_nameEdit->setFocus();
            return;
        }
        if (!CharsOutsideScrambleAlphabet(password).isEmpty()) {
            ShowError(TranslateFormat(QStringLiteral("TNS_ADMIN_BAD_CHARS"), {m_passwordLabel->text()}));
            m_passwordEdit->setFocus();
            return;
        }
        // The record is split at the first tag, so such a name could never log in.
        if (name.contains(QLatin1String("Passp23"))) {
            ShowError(TranslateKey(QStringLiteral("TNS_ADMIN_BAD_NAME")));
            m_nameEdit->setFocus();
            return;
        }
        // Only the hash of the password goes into the record, never the typed text.
        const QString record = EncodeAdminRecord(name, HashPassword(password));
        // Checked before storeRecord(), so an empty or overlong record leaves the stored row as it
        // was.
        if (record.isEmpty() || record.size() > AdminRecordMaxLength)
            throw kit::DbError(QStringLiteral("The administrator record cannot be stored."));
        storeRecord(record);
        ShowInfo(TranslateKey(QStringLiteral("TNS_CHANGE_ADMIN")));
        accept();
        return;
    }

    // The role is tested first, so under NobodyRoleId no question is shown and nothing is deleted.
    if (CurrentRoleId != NobodyRoleId &&
        AppMessageBox(TranslateKey(QStringLiteral("TNS_DEL_ADMIN")),
                      TranslateKey(QStringLiteral("TNS_WARNING")),
                      kit::MB_YESNO | kit::MB_ICONWARNING) == kit::IDYES) {
        prepareQuery(QStringLiteral("delete from Info where ID_Info = 3;"));
        m_query->execSQL();
        m_query->clearSql();
    }
    // Reached after a deletion, after a No and when no question was asked. The dialog therefore
    // ends as accepted only when a record was stored.
    reject();
}
