/*
 * Translates between Windows-style flags, IDs and filter strings and Qt's own dialogs, and runs
 * those dialogs modally. The virtual methods create a dialog on the stack, let static helpers set
 * it up, call exec() and read the answer before the dialog is destroyed. Callers reach the service
 * through instance(), which prefers the pointer in g_installed and otherwise falls back to one
 * built-in object. A font, colour or filter index passed in is written only after acceptance,
 * while a password is emptied on cancel.
 */
#include "kit/ui/DialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QIcon>
#include <QInputDialog>
#include <QIntValidator>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringListModel>

namespace kit {

namespace {

// Borrowed, and null while the built-in service is in use. The destructor clears it when the
// installed object dies, so instance() does not return a dead one.
DialogService* g_installed = nullptr;

DialogService& builtIn()
{
    static DialogService service;
    return service;
}

// An active modal dialog comes before the active window, so that a box opened from inside a dialog
// belongs to that dialog and stays above it. Null when no window is active.
QWidget* dialogParent()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

QMessageBox::StandardButton standardButtonOf(int id)
{
    switch (id) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

// Searches standardButtonOf() backwards over IDs 1 to 7, which relies on IDOK and IDNO being the
// ends of an unbroken range. Yes gives 6; a button outside the mapping gives 0.
int idOf(QMessageBox::StandardButton button)
{
    for (int id = IDOK; id <= IDNO; ++id)
        if (standardButtonOf(id) == button)
            return id;
    return 0;
}

QString runFileDialog(QFileDialog& dlg, const QStringList& filters, int* filterIndex,
                      const QString& defaultSuffix)
{
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList qtFilters = DialogService::qtNameFilters(filters);
    if (!qtFilters.isEmpty()) {
        dlg.setNameFilters(qtFilters);
        // The caller counts filters from 1, the list from 0: with three filters, 2 selects
        // qtFilters.at(1). A value out of range leaves the dialog's own starting filter.
        const int start = filterIndex ? *filterIndex : 0;
        if (start >= 1 && start <= qtFilters.size())
            dlg.selectNameFilter(qtFilters.at(start - 1));
    }
    if (!defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(defaultSuffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    // A filter not found gives -1 and so becomes 0. The position fits the caller's list because
    // qtNameFilters() returns one entry per input in the same order.
    if (filterIndex && !qtFilters.isEmpty())
        *filterIndex = int(qtFilters.indexOf(dlg.selectedNameFilter())) + 1;
    return dlg.selectedFiles().constFirst();
}

// The font dialog's size list: the list view whose entries are all numbers
// (it comes after the family and style lists).
QStringListModel* fontSizeModel(QFontDialog* dialog)
{
    QStringListModel* last = nullptr;
    for (QListView* view : dialog->findChildren<QListView*>()) {
        auto* model = qobject_cast<QStringListModel*>(view->model());
        if (!model)
            continue;
        last = model;
        const QStringList entries = model->stringList();
        // An empty list must not count as numeric, or one not yet filled would be taken for the
        // sizes.
        bool numbers = !entries.isEmpty();
        for (const QString& e : entries) {
            bool ok = false;
            e.toInt(&ok);
            numbers = numbers && ok;
        }
        if (numbers)
            return model;
    }
    return last;
}

// Goes from the bottom up, because removing a row shifts those below it and a downward walk would
// skip entries. With a limit of 20, 18 and 20 stay and 22 goes; text that is no number reads as 0
// and stays.
void dropSizesAbove(QStringListModel* model, int maxPointSize)
{
    for (int row = model->rowCount() - 1; row >= 0; --row)
        if (model->index(row).data().toString().toInt() > maxPointSize)
            model->removeRow(row);
}

// The sixteen colours of the classic font dialog.
const QList<QColor>& basicColors()
{
    static const QList<QColor> colors {
        QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
        QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255)};
    return colors;
}

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(28, 14);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

DialogService::~DialogService()
{
    if (g_installed == this)
        g_installed = nullptr;
}

DialogService* DialogService::instance()
{
    return g_installed ? g_installed : &builtIn();
}

void DialogService::setInstance(DialogService* service)
{
    g_installed = service;
}

// The pair has to be replaced first: handling the lone carriage return before it would turn one
// line break into two.
QString DialogService::displayText(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QList<int> DialogService::buttonsOf(int flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

// The default-button bits, shifted down by 8, are an index into buttonsOf(). MB_YESNO |
// MB_DEFBUTTON2 is 0x104, so n is 1 and the result is IDNO. An index past the end, such as the
// second button of an OK box, falls back to the first.
int DialogService::defaultButtonOf(int flags)
{
    const QList<int> buttons = buttonsOf(flags);
    const int n = (flags & MB_DEFMASK) >> 8;
    return n < buttons.size() ? buttons.at(n) : buttons.constFirst();
}

void DialogService::setupMessageBox(QMessageBox& box, const QString& text, const QString& caption, int flags)
{
    box.setWindowTitle(caption);
    // Messages carry database errors and user data: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QMessageBox::StandardButtons set;
    const QList<int> buttons = buttonsOf(flags);
    for (int id : buttons)
        set |= standardButtonOf(id);
    // The buttons must exist before the calls below, which look up the default and escape buttons
    // among those already added.
    box.setStandardButtons(set);
    box.setDefaultButton(standardButtonOf(defaultButtonOf(flags)));
    if (buttons.contains(IDCANCEL))
        box.setEscapeButton(box.button(QMessageBox::Cancel));
    else if (buttons.size() == 1)
        box.setEscapeButton(box.button(QMessageBox::Ok));
}

// A null clicked, or a button without an ID, is answered from the flags: with MB_YESNOCANCEL that
// gives IDCANCEL, with MB_YESNO it gives 0. The flags must be the ones the box was set up with.
int DialogService::resultOf(const QMessageBox& box, QAbstractButton* clicked, int flags)
{
    if (clicked) {
        const int id = idOf(box.standardButton(clicked));
        if (id)
            return id;
    }
    const QList<int> buttons = buttonsOf(flags);
    if (buttons.contains(IDCANCEL))
        return IDCANCEL;
    return buttons.size() == 1 ? IDOK : 0;
}

// Adds exactly one entry per input, as runFileDialog() converts positions between the two lists.
// "Text files (*.txt)|*.TXT" gives the patterns *.TXT and *.txt, loses its bracketed part and
// becomes "Text files (*.TXT *.txt)".
QStringList DialogService::qtNameFilters(const QStringList& filters)
{
    QStringList out;
    for (const QString& f : filters) {
        const qsizetype bar = f.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            out << f;
            continue;
        }
        // "Text files (*.txt)|*.TXT": the file system here is case-sensitive,
        // so offer the pattern in both cases.
        QStringList patterns;
        for (const QString& p : f.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            for (const QString& v : {t, t.toLower(), t.toUpper()})
                if (!patterns.contains(v))
                    patterns << v;
        }
        // The description usually names its pattern already ("Text files
        // (*.txt)"); the dialog shows the full list once, not twice.
        QString description = f.left(bar).trimmed();
        if (description.endsWith(QLatin1Char(')'))) {
            // Only a closing bracket part with a star in it is dropped, so "Reports (old)" keeps
            // its text. A description that starts with the bracket stays too, since cutting it
            // would leave nothing.
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open > 0 && description.mid(open).contains(QLatin1Char('*')))
                description = description.left(open).trimmed();
        }
        out << description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

void DialogService::setupPasswordDialog(QInputDialog& dialog, const QString& caption, const QString& label)
{
    dialog.setWindowTitle(caption);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(displayText(label));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    dialog.setTextValue(QString());
}

// Zero or less means no limit. With a limit of 20, sizes 20.5 and 72 both become 20. A font sized
// in pixels reports -1 points and comes back unchanged.
QFont DialogService::clampFont(const QFont& font, int maxPointSize)
{
    QFont f = font;
    if (maxPointSize > 0 && f.pointSizeF() > maxPointSize)
        f.setPointSize(maxPointSize);
    return f;
}

// Reaches into the dialog's child widgets, which is why getFont() turns the native dialog off
// first. A child that is not found is skipped, and getFont() clamps the result once more.
void DialogService::limitFontDialog(QFontDialog* dialog, int maxPointSize)
{
    if (!dialog || maxPointSize <= 0)
        return;
    // The size box only accepts numbers up to the limit ...
    for (QIntValidator* v : dialog->findChildren<QIntValidator*>())
        v->setTop(maxPointSize);
    // ... and a larger size picked from the list snaps back to the limit.
    QObject::connect(dialog, &QFontDialog::currentFontChanged, dialog,
                     [dialog, maxPointSize](const QFont& f) {
                         // setCurrentFont() raises this signal again, but by then the size is
                         // within the limit, so the second round does nothing.
                         if (maxPointSize > 0 && f.pointSizeF() > maxPointSize)
                             dialog->setCurrentFont(clampFont(f, maxPointSize));
                     });
    // The signal reports changes only, so a font that is already too large is brought down here.
    if (dialog->currentFont().pointSizeF() > maxPointSize)
        dialog->setCurrentFont(clampFont(dialog->currentFont(), maxPointSize));
    // The size list offers nothing larger; the dialog refills it on every
    // change of family or style.
    if (QStringListModel* sizes = fontSizeModel(dialog)) {
        // Trims the list as it stands; the connection handles later refills. Removing rows raises
        // no modelReset, so the handler does not trigger itself.
        dropSizesAbove(sizes, maxPointSize);
        QObject::connect(sizes, &QAbstractItemModel::modelReset, dialog,
                         [sizes, maxPointSize] { dropSizesAbove(sizes, maxPointSize); });
    }
}

// Finds its places by content: the first group box with check boxes takes the combo, and another
// group box supplies the sample line edit. Without the first, the combo is only a child of the
// dialog; without the second, no sample is coloured.
void DialogService::addFontColorChoice(QFontDialog* dialog, const QColor& color)
{
    if (!dialog)
        return;
    QGroupBox* effects = nullptr;
    QLineEdit* sample = nullptr;
    for (QGroupBox* box : dialog->findChildren<QGroupBox*>()) {
        if (!effects && !box->findChildren<QCheckBox*>().isEmpty())
            effects = box;
        else if (!sample)
            sample = box->findChild<QLineEdit*>();
    }
    auto* combo = new QComboBox(effects ? static_cast<QWidget*>(effects) : dialog);
    combo->setObjectName(QStringLiteral("fontColorBox"));
    // The dialog keeps its colour box, so that reading the choice needs no
    // search by name.
    dialog->setProperty("tervaneFontColorBox", QVariant::fromValue(static_cast<QObject*>(combo)));
    combo->setIconSize(QSize(28, 14));
    QList<QColor> colors = basicColors();
    // An invalid colour starts as black. One outside the basic sixteen is appended, so (10, 20,
    // 30) becomes the entry at index 16 and can be kept.
    const QColor start = color.isValid() ? color : QColor(Qt::black);
    if (!colors.contains(start))
        colors << start;
    for (const QColor& c : colors) {
        combo->addItem(swatch(c), QString(), c);
        combo->setItemData(combo->count() - 1, c.name(), Qt::ToolTipRole);
    }
    const auto showColor = [combo, sample] {
        if (!sample)
            return;
        QPalette p = sample->palette();
        p.setColor(QPalette::Text, combo->currentData().value<QColor>());
        sample->setPalette(p);
    };
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, showColor);
    combo->setCurrentIndex(int(colors.indexOf(start)));
    // For black the index is already 0 and setting it raises no signal, so the sample is coloured
    // by a direct call.
    showColor();
    if (effects && effects->layout())
        effects->layout()->addWidget(combo);
}

// Invalid when dialog is null or addFontColorChoice() was not called on it.
QColor DialogService::chosenFontColor(const QFontDialog* dialog)
{
    const auto* combo = dialog
        ? qobject_cast<QComboBox*>(dialog->property("tervaneFontColorBox").value<QObject*>())
        : nullptr;
    return combo ? combo->currentData().value<QColor>() : QColor();
}

int DialogService::messageBox(const QString& text, const QString& caption, int flags)
{
    QMessageBox box(dialogParent());
    setupMessageBox(box, text, caption, flags);
    box.exec();
    return resultOf(box, box.clickedButton(), flags);
}

QString DialogService::getOpenFileName(const QString& caption, const QString& dir, const QStringList& filters,
                                       int* filterIndex, const QString& defaultSuffix)
{
    QFileDialog dlg(dialogParent(), caption, dir);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dlg, filters, filterIndex, defaultSuffix);
}

QString DialogService::getSaveFileName(const QString& caption, const QString& fileName,
                                       const QStringList& filters, int* filterIndex,
                                       const QString& defaultSuffix)
{
    QFileDialog dlg(dialogParent(), caption);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!fileName.isEmpty()) {
        const QFileInfo fi(fileName);
        // For a bare name absolutePath() would be the working directory, so the dialog's directory
        // is left alone. "docs/file1" opens docs and fills in "file1".
        if (fileName.contains(QLatin1Char('/')))
            dlg.setDirectory(fi.absolutePath());
        dlg.selectFile(fi.fileName());
    }
    return runFileDialog(dlg, filters, filterIndex, defaultSuffix);
}

// The limit is applied to the starting font, to the dialog's controls and again to the result. The
// colour must be read before the dialog goes, because the combo box holding it is one of its
// children.
bool DialogService::getFont(QFont& font, int maxPointSize, const QString& caption, QColor* color)
{
    QFontDialog dlg(clampFont(font, maxPointSize), dialogParent());
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    limitFontDialog(&dlg, maxPointSize);
    if (color)
        addFontColorChoice(&dlg, *color);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    font = clampFont(dlg.selectedFont(), maxPointSize);
    if (color)
        *color = chosenFontColor(&dlg);
    return true;
}

// password is overwritten either way: cancelling empties what the caller passed in. An accepted
// empty entry differs from a cancel only in the return value.
bool DialogService::getPassword(const QString& caption, const QString& label, QString& password)
{
    QInputDialog dlg(dialogParent());
    setupPasswordDialog(dlg, caption, label);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    password = accepted ? dlg.textValue() : QString();
    dlg.setTextValue(QString());
    return accepted;
}

bool DialogService::printSetup(QPrinter& printer)
{
    QPageSetupDialog dlg(&printer, dialogParent());
    return dlg.exec() == QDialog::Accepted;
}

// Accepting only puts the choices into printer; the caller prints afterwards, as
// HelpViewer::print() does.
bool DialogService::printDialog(QPrinter& printer)
{
    QPrintDialog dlg(&printer, dialogParent());
    return dlg.exec() == QDialog::Accepted;
}

} // namespace kit
