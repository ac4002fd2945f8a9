#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QFontDialog;
class QInputDialog;
class QMessageBox;
class QAbstractButton;
class QPrinter;

namespace kit {

// Message box flags and results with the values of the Windows message box,
// so that callers keep the familiar MB_... / ID... spelling.
// Buttons (one of):
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
// Icons (one of):
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONSTOP = 0x10;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_ICONASTERISK = 0x40;
// Default button (one of; the first button when none is given):
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_TYPEMASK = 0x00F;
constexpr int MB_ICONMASK = 0x0F0;
constexpr int MB_DEFMASK = 0xF00;
// Results: the button pressed; 0 means no answer.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The one door to every message box, question, file, font and print dialog.
// The program calls DialogService::instance(); tests install a ScriptedDialogs
// so that no modal window ever waits for a person. This base class shows the
// real Qt dialogs.
class DialogService {
public:
    DialogService() = default;
    virtual ~DialogService();
    DialogService(const DialogService&) = delete;
    DialogService& operator=(const DialogService&) = delete;

    // The installed service, or the built-in one showing real dialogs.
    static DialogService* instance();
    // Not owned; nullptr goes back to the built-in service.
    static void setInstance(DialogService* service);

    // Shows text (a "\r" is a line break) with caption; flags = one MB_ button
    // set | one MB_ICON | optional MB_DEFBUTTONn. Returns the ID of the button
    // pressed; closing the box answers IDCANCEL where there is a Cancel button,
    // IDOK for an OK-only box, else 0.
    virtual int messageBox(const QString& text, const QString& caption, int flags);

    // Filters are "Description|*.a;*.b" (Windows style) or "Description (*.a *.b)".
    // filterIndex is 1-based, in: the filter selected at start (0 or null = first),
    // out: the filter chosen. An empty result means cancelled.
    virtual QString getOpenFileName(const QString& caption, const QString& dir, const QStringList& filters,
                                    int* filterIndex = nullptr, const QString& defaultSuffix = QString());
    // fileName: the initial file name, bare ("file1") or with a directory.
    virtual QString getSaveFileName(const QString& caption, const QString& fileName,
                                    const QStringList& filters, int* filterIndex = nullptr,
                                    const QString& defaultSuffix = QString());

    // Starts from font; on acceptance font takes the choice and true is returned.
    // maxPointSize > 0 limits the size: the dialog offers and takes no larger
    // one and the result is never larger. With color the dialog also offers
    // the text colour, starting from *color, and *color takes the choice.
    virtual bool getFont(QFont& font, int maxPointSize = 0, const QString& caption = QString(),
                         QColor* color = nullptr);

    // Asks for a password; what is typed is never shown. true = accepted, with
    // password set to what was typed (it may be empty); the dialog keeps
    // nothing of it.
    virtual bool getPassword(const QString& caption, const QString& label, QString& password);

    // Printer (paper and printer) setup, and the print dialog. true = accepted.
    virtual bool printSetup(QPrinter& printer);
    virtual bool printDialog(QPrinter& printer);

    // Building blocks of the real dialogs, public so that they can be checked
    // without running a modal loop.
    static QString displayText(const QString& text); // "\r\n", "\r" -> "\n"
    static QList<int> buttonsOf(int flags);          // IDs in the order shown
    static int defaultButtonOf(int flags);           // ID of the default button
    static void setupMessageBox(QMessageBox& box, const QString& text, const QString& caption, int flags);
    static int resultOf(const QMessageBox& box, QAbstractButton* clicked, int flags);
    static QStringList qtNameFilters(const QStringList& filters);
    // The password entry: the label as plain text, the typing hidden and
    // kept from input methods' dictionaries.
    static void setupPasswordDialog(QInputDialog& dialog, const QString& caption, const QString& label);
    static QFont clampFont(const QFont& font, int maxPointSize);
    static void limitFontDialog(QFontDialog* dialog, int maxPointSize);
    // Adds a colour choice (objectName "fontColorBox", item data = the
    // colour) to the dialog's effects, starting from color; the sample
    // shows the colour.
    static void addFontColorChoice(QFontDialog* dialog, const QColor& color);
    static QColor chosenFontColor(const QFontDialog* dialog);
};

} // namespace kit
