#pragma once
// The login of a run and the administrator record (Info row 3).
//
// The record is "Namep23" + name + "Passp23" + the Argon2id hash of the
// password, scrambled with ScrambleText. The hash string is made only of
// characters of the scrambler's alphabet, so it is stored as it is.

#include <QString>

#include <functional>

class QWidget;
class TPasswordDlg;

// Id of the administrator record in Info.
constexpr int AdminRecordInfoId = 3;
// The width of Info.Info_Name: a longer record is never written.
constexpr int AdminRecordMaxLength = 255;

// The record for name and password hash, scrambled; empty when one of them
// holds a character outside the scrambler's alphabet.
QString EncodeAdminRecord(const QString& name, const QString& passwordHash);

// Splits an unscrambled record: the name runs from after "Namep23" (the
// record is expected to begin with it) up to the first "Passp23", the hash
// is what follows. False, and both left empty, when a tag is missing.
bool SplitAdminRecord(const QString& plain, QString* name, QString* passwordHash);

// Unscrambles and splits a stored record. False, and both left empty, when
// it cannot be unscrambled or lacks a tag.
bool DecodeAdminRecord(const QString& scrambled, QString* name, QString* passwordHash);

// Shows the login dialog modally and returns its result (QDialog::Accepted
// or not). Tests put a function here that fills the dialog and answers at
// once; null restores the real modal run.
using LoginDialogExec = std::function<int(TPasswordDlg& dialog)>;
void SetLoginDialogExec(LoginDialogExec exec);

// The login step of a run. The first call for a main window reads the
// administrator record (through the shared query); while an administrator is
// defined it asks for a name and a password once, sets CurrentUserName and
// CurrentRoleId and extends the window's caption with the user. Later calls
// ask nothing. False means the program must end: the dialog was cancelled,
// a box left empty, nobody matched (TNS_NO_USER has been shown) or the user
// has no role (TNS_NO_ROLE has been shown). On a server the server has
// checked the password: a program login gets its user's role, and the
// database's owner is the administrator unless an administrator record
// says who is, without a question. The dialog used is
// TPasswordDlg::instance(), or one made here as a child of mainWindow.
// An error on the way (the database, the password library) is shown with
// ShowError and gives false as well: a broken login never leaves the run
// with the rights of role 0.
bool RunLogin(QWidget* mainWindow);
