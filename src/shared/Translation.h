#pragma once

// Interface texts by key from the language file Lang.ini.
//
// The file holds one section per language; the first section is the
// language of the run. A key the section lacks is shown as the key itself,
// so a missing translation is visible but never fatal.

#include <kit/data/KitTexts.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A reader of Windows-style ini files, kept whole in memory.
// QSettings is not used: it rewrites keys, loses the order of the sections
// and knows nothing of Windows-1251.
class TLangFile {
public:
    // Longest value a lookup returns; longer values are cut.
    static constexpr int MaxValueLength = 2047;

    TLangFile() = default;

    // Reads the file; false (with a reason in *error) when it cannot be read.
    bool open(const QString& path, QString* error = nullptr);
    // Parses already decoded or raw file contents (UTF-8 or Windows-1251).
    void load(const QByteArray& bytes);
    void loadText(const QString& text);

    QString fileName() const { return m_fileName; }

    // Section names in file order (a repeated section is listed once).
    QStringList sections() const;
    bool hasSection(const QString& section) const;
    // Keys of a section in file order, as spelled in the file.
    QStringList keys(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;

    // The value of key in section, or defaultValue when either is missing.
    // Section and key are compared without regard to letter case.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    // The bytes as UTF-8 when they are valid UTF-8, else as Windows-1251.
    static QString decode(const QByteArray& bytes);
    static QString decodeWindows1251(const QByteArray& bytes);

private:
    struct Section {
        QString name;
        QStringList keyOrder;
        QHash<QString, QString> values; // folded key -> value
    };

    static QString fold(const QString& s) { return s.toCaseFolded(); }
    static QString cleanValue(const QString& raw);
    const Section* findSection(const QString& name) const;

    QString m_fileName;
    QList<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // folded name -> position
};

// Program-wide state: the reader of Lang.ini and the current language
// (the first section's name). Both live while the main window does.
extern TLangFile* LanguageFile;
extern QString LanguageName;

// Opens the language file and takes its first section as the language.
// Fails when the file is missing or unreadable, or has no section; the
// caller shows *error and stops the start. On failure no file stays open.
bool OpenLanguageFile(const QString& path, QString* error = nullptr);
void CloseLanguageFile();
// Gives the kit its texts (keys "TNS_KIT_" + the kit's name of each text;
// a key missing from the language keeps the kit's English) and the
// alphabet of the language. OpenLanguageFile runs it.
void TranslateKitTexts();
// The key of one of the kit's texts; its placeholders are %1, %2, %3.
QString KitTextKey(kit::KitText id);

// Section names of the open language file, in file order.
QStringList LanguageSections();

// The text of key in the current language, or the key itself.
QString TranslateKey(const QString& key);

// Delphi-style Format for the placeholders the language file uses:
// "%s" (text), "%d" (whole number) and "%%"; index, "-", width and
// precision ("%0:s", "%-10s", "%5d", "%.3d") are understood as well.
// Extra arguments are ignored; a placeholder without an argument, or one
// of an unknown kind, is left as it stands rather than failing, so a
// mistyped translation never stops the program.
QString FormatText(const QString& format, const QVariantList& args);

// FormatText over TranslateKey(key).
QString TranslateFormat(const QString& key, const QVariantList& args);
