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
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(291, 174);

    labName = new QLabel(this);
    labName->setObjectName(QStringLiteral("labName"));
    labName->move(kEditLeft, 8);

    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setGeometry(kEditLeft, 32, 121, 22);
    EditName->setMaxLength(20);

    labPassword = new QLabel(this);
    labPassword->setObjectName(QStringLiteral("labPassword"));
    labPassword->move(kEditLeft, 64);

    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setGeometry(kEditLeft, 88, 121, 22);
    EditPassword->setMaxLength(10);
    EditPassword->setEchoMode(QLineEdit::Password);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(141, 128, 131, 33);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TPatchForm::Button1Click);

    ds = new kit::Query(this);
    ds->setObjectName(QStringLiteral("ds"));

    // The form sees the keys before its controls do.
    for (QWidget* w : {static_cast<QWidget*>(EditName), static_cast<QWidget*>(EditPassword),
                       static_cast<QWidget*>(Button1)})
        w->installEventFilter(this);

    FormCreate();
}

TPatchForm::~TPatchForm() = default;

void TPatchForm::FormCreate()
{
    setWindowTitle(TranslateKey(QStringLiteral("TNS_ADMIN")));
    labName->setText(TranslateKey(QStringLiteral("TNS_LOGIN")));
    labName->adjustSize();
    labPassword->setText(TranslateKey(QStringLiteral("TNS_PASSWORD")));
    labPassword->adjustSize();
    Button1->setText(TranslateKey(QStringLiteral("TNS_BUTTON_OK")));
    const int w = width() - 2 * EditName->x();
    EditName->resize(w, EditName->height());
    EditPassword->resize(w, EditPassword->height());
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
    EditPassword->setFocus(Qt::TabFocusReason);
    return true;
}

bool TPatchForm::EditPasswordKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    Button1->click();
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
        if (FormKeyDown(key))
            return true;
        if (watched == EditName && EditNameKeyDown(key))
            return true;
        if (watched == EditPassword && EditPasswordKeyDown(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPatchForm::prepareQuery(const QString& sql)
{
    if (MainConnection())
        ds->setConnection(MainConnection());
    ds->close();
    ds->clearSql();
    ds->addSql(sql);
}

void TPatchForm::storeRecord(const QString& record)
{
    prepareQuery(QStringLiteral("select Info_Name from Info where ID_Info = 3;"));
    ds->open();
    const bool exists = !ds->isEmpty();
    ds->close();
    prepareQuery(exists
                     ? QStringLiteral("update Info set Info_Name = :Info_Name where ID_Info = 3;")
                     : QStringLiteral("insert into Info ( ID_Info, Info_Name ) values ( 3, :Info_Name );"));
    ds->setParam(QStringLiteral("Info_Name"), record);
    ds->execSQL();
    ds->clearSql();
    ds->setParam(QStringLiteral("Info_Name"), QVariant());
}

void TPatchForm::Button1Click()
{
    const QString name = EditName->text();
    const QString password = EditPassword->text();

    if (!name.isEmpty() && !password.isEmpty()) {
        // The name is scrambled and the password hashed; both are held to the
        // scrambler's alphabet so that what is typed here can be typed again
        // at the login. The offending characters are not shown: one of them
        // may belong to the password.
        if (!CharsOutsideScrambleAlphabet(name).isEmpty()) {
            ShowError(TranslateFormat(QStringLiteral("TNS_ADMIN_BAD_CHARS"), {labName->text()}));
            EditName->setFocus();
            return;
        }
        if (!CharsOutsideScrambleAlphabet(password).isEmpty()) {
            ShowError(TranslateFormat(QStringLiteral("TNS_ADMIN_BAD_CHARS"), {labPassword->text()}));
            EditPassword->setFocus();
            return;
        }
        // The record is split at the first tag, so such a name could never log in.
        if (name.contains(QLatin1String("Passp23"))) {
            ShowError(TranslateKey(QStringLiteral("TNS_ADMIN_BAD_NAME")));
            EditName->setFocus();
            return;
        }
        const QString record = EncodeAdminRecord(name, HashPassword(password));
        if (record.isEmpty() || record.size() > AdminRecordMaxLength)
            throw kit::DbError(QStringLiteral("The administrator record cannot be stored."));
        storeRecord(record);
        ShowInfo(TranslateKey(QStringLiteral("TNS_CHANGE_ADMIN")));
        accept();
        return;
    }

    if (CurrentRoleId != NobodyRoleId &&
        AppMessageBox(TranslateKey(QStringLiteral("TNS_DEL_ADMIN")),
                      TranslateKey(QStringLiteral("TNS_WARNING")),
                      kit::MB_YESNO | kit::MB_ICONWARNING) == kit::IDYES) {
        prepareQuery(QStringLiteral("delete from Info where ID_Info = 3;"));
        ds->execSQL();
        ds->clearSql();
    }
    reject();
}
