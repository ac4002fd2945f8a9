/*
 * Reads the language file into memory, answers key lookups from it and fills placeholders in the
 * texts found. Bytes are decoded, split into lines and stored by section under case-folded names;
 * lookups fold their arguments the same way. OpenLanguageFile puts the reader and the language
 * name into two globals that TranslateKey reads on each call, so a text asked for before opening
 * or after closing is just its key. Opening and closing also switch the texts of the kit library.
 */
#include "shared/Translation.h"

#include <kit/data/KitTexts.h>
#include <kit/data/TextCompare.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

TLangFile* LanguageFile = nullptr;
QString LanguageName;

namespace {

// Windows-1251, bytes 0x80..0xFF. 0x98 has no character in the code page;
// it maps to U+0098 as the WHATWG encoding standard does, so no byte is lost.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

} // namespace

// ---------------------------------------------------------------- TLangFile

QString TLangFile::decodeWindows1251(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The table starts at byte 0x80, so 0xC0 reads entry 64, U+0410; lower bytes are ASCII and
        // stand for themselves.
        out.append(b < 0x80 ? QChar(b) : QChar(kCp1251High[b - 0x80]));
    }
    return out;
}

QString TLangFile::decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Known only after the whole input has been converted. One malformed sequence sends all the
    // bytes through Windows-1251, so a file is never read half in one encoding and half in the
    // other.
    if (utf8.hasError())
        return decodeWindows1251(bytes);
    // Left in place, the mark would stand before the first "[" and that line would not be taken
    // for a section header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool TLangFile::open(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    load(file.readAll());
    // Set only on success: after a failed open the reader keeps its former name and contents.
    m_fileName = path;
    return true;
}

void TLangFile::load(const QByteArray& bytes)
{
    loadText(decode(bytes));
}

// Trims first and then takes off one pair of equal quotes, so blanks inside the quotes survive: a
// raw value of ' " a " ' without the outer marks becomes a blank, the letter and a blank. A single
// quote character alone is kept, since a pair needs two characters.
QString TLangFile::cleanValue(const QString& raw)
{
    QString v = raw.trimmed();
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == u'"' || q == u'\'') && v.back() == q)
            v = v.mid(1, v.size() - 2);
    }
    if (v.size() > MaxValueLength)
        v.truncate(MaxValueLength);
    return v;
}

void TLangFile::loadText(const QString& text)
{
    m_sections.clear();
    m_sectionIndex.clear();

    Section* current = nullptr;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(u'\r', u'\n');
    const QStringList lines = normalized.split(u'\n');

    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;

        if (line.startsWith(u'[')) {
            qsizetype close = line.indexOf(u']');
            // Without a closing bracket the length is -1 and the rest of the line is the name. For
            // "[Russian]" the bracket is at 8, so 7 characters are taken.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            const QString folded = fold(name);
            auto it = m_sectionIndex.constFind(folded);
            if (it != m_sectionIndex.constEnd()) {
                // A repeated header continues the first section of that name.
                current = &m_sections[*it];
            } else {
                // The size before the append is the position the new section will get.
                m_sectionIndex.insert(folded, int(m_sections.size()));
                m_sections.append(Section {name, {}, {}});
                // Appending may move the list's elements, so the pointer is taken afresh after it
                // and never kept across an append.
                current = &m_sections.back();
            }
            continue;
        }

        if (!current)
            continue; // a key outside any section means nothing

        // Only the first "=" divides the line, so a value may contain more of them. A line with
        // none, or with nothing before it, is skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        const QString folded = fold(key);
        if (current->values.contains(folded))
            continue; // the first occurrence wins, as in Windows
        current->keyOrder.append(key);
        current->values.insert(folded, cleanValue(line.mid(eq + 1)));
    }
}

const TLangFile::Section* TLangFile::findSection(const QString& name) const
{
    auto it = m_sectionIndex.constFind(fold(name.trimmed()));
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[*it];
}

QStringList TLangFile::sections() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section& s : m_sections)
        names.append(s.name);
    return names;
}

bool TLangFile::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

QStringList TLangFile::keys(const QString& section) const
{
    const Section* s = findSection(section);
    return s ? s->keyOrder : QStringList();
}

bool TLangFile::hasKey(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && s->values.contains(fold(key.trimmed()));
}

// A key that is present with an empty value gives the empty text, not the default.
QString TLangFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    if (!s)
        return defaultValue;
    auto it = s->values.constFind(fold(key.trimmed()));
    return it == s->values.constEnd() ? defaultValue : *it;
}

// ------------------------------------------------------- program-wide state

bool OpenLanguageFile(const QString& path, QString* error)
{
    // Comes before any check, so a failed opening leaves no earlier language in use.
    CloseLanguageFile();

    // Without a language file there is no text to speak in, so the reason is
    // given in both languages of the program.
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("Не найден файл языка %1.\nLanguage file %1 not found.").arg(path);
        return false;
    }
    auto* file = new TLangFile;
    QString reason;
    if (!file->open(path, &reason)) {
        delete file;
        if (error)
            *error =
                QStringLiteral("Не удалось прочитать файл языка %1: %2\nCannot read language file %1: %2")
                    .arg(path, reason);
        return false;
    }
    const QStringList names = file->sections();
    if (names.isEmpty()) {
        delete file;
        if (error)
            *error =
                QStringLiteral("В файле языка %1 нет ни одного раздела.\nLanguage file %1 has no section.")
                    .arg(path);
        return false;
    }
    LanguageFile = file;
    // The name and the reader must both be set before TranslateKitTexts, which looks its texts up
    // through them.
    LanguageName = names.first();
    TranslateKitTexts();
    return true;
}

void CloseLanguageFile()
{
    delete LanguageFile;
    LanguageFile = nullptr;
    LanguageName.clear();
    kit::resetKitTexts();
}

// Searches the kit's list for the id; an id that is not listed gives an empty key.
QString KitTextKey(kit::KitText id)
{
    for (const kit::KitTextInfo& t : kit::kitTextList())
        if (t.id == id)
            return QStringLiteral("TNS_KIT_") + QLatin1String(t.name);
    return {};
}

void TranslateKitTexts()
{
    // Starting from the kit's own texts keeps a key missing from this language from showing the
    // text of the language before.
    kit::resetKitTexts();
    for (const kit::KitTextInfo& t : kit::kitTextList()) {
        const QString key = KitTextKey(t.id);
        const QString text = TranslateKey(key);
        // TranslateKey returns the key itself when there is no entry, so equality means
        // untranslated. An entry with an empty value differs from its key and is set as empty
        // text.
        if (text != key)
            kit::setKitText(t.id, text);
    }
    // The alphabet of the interface language orders the lists; a section
    // named after no language Qt knows keeps the system's.
    QLocale locale;
    for (int l = QLocale::AnyLanguage + 1; l <= int(QLocale::LastLanguage); ++l) {
        const auto lang = QLocale::Language(l);
        if (QLocale::languageToString(lang).compare(LanguageName, Qt::CaseInsensitive) == 0) {
            locale = QLocale(lang);
            break;
        }
    }
    kit::text::setLocale(locale);
}

QStringList LanguageSections()
{
    return LanguageFile ? LanguageFile->sections() : QStringList();
}

QString TranslateKey(const QString& key)
{
    if (!LanguageFile)
        return key;
    return LanguageFile->readString(LanguageName, key, key);
}

// ------------------------------------------------------------------- Format

namespace {

QString pad(const QString& s, int width, bool left)
{
    // Width is a minimum: longer text is never cut.
    if (s.size() >= width)
        return s;
    const QString fill(width - s.size(), u' ');
    return left ? s + fill : fill + s;
}

// Whole-number text of an argument, or nothing when it is not a number.
bool integerText(const QVariant& arg, int precision, QString* out)
{
    bool ok = false;
    qlonglong n = 0;
    const int type = arg.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // 3.0 is a whole number, 3.5 is not.
        const double d = arg.toDouble();
        if (d != double(qlonglong(d)))
            return false;
        n = qlonglong(d);
    } else {
        n = arg.toLongLong(&ok);
        if (!ok)
            return false;
    }
    // Negating the smallest 64-bit value would overflow, so one is added before the negation and
    // again after it as unsigned. For -5 that is -(-4) = 4, then 5.
    const qulonglong magnitude = n < 0 ? qulonglong(-(n + 1)) + 1 : qulonglong(n);
    QString digits = QString::number(magnitude);
    // Precision is the least number of digits, and the sign is not counted: -5 with precision 3
    // becomes -005.
    if (precision > digits.size())
        digits = QString(precision - digits.size(), u'0') + digits;
    *out = n < 0 ? u'-' + digits : digits;
    return true;
}

} // namespace

// Goes over the format once and appends to the result, so a "%" inside an argument is never read
// as a placeholder.
QString FormatText(const QString& format, const QVariantList& args)
{
    QString out;
    out.reserve(format.size() + 16);
    int next = 0; // the argument an unindexed placeholder takes
    const qsizetype len = format.size();

    for (qsizetype i = 0; i < len; ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out.append(c);
            continue;
        }
        if (i + 1 < len && format.at(i + 1) == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }

        // %[index:][-][width][.precision]type
        qsizetype p = i + 1;
        // Reads at most six digits, which keeps the value within int. It writes 0 when there are
        // none, so "%.s" has precision 0 and yields empty text, while a missing "." leaves -1, no
        // limit.
        auto readNumber = [&](int* value) {
            const qsizetype start = p;
            int v = 0;
            while (p < len && format.at(p).isDigit() && p - start < 6)
                v = v * 10 + format.at(p++).digitValue();
            *value = v;
            return p > start;
        };
        int index = -1;
        int number = 0;
        const qsizetype mark = p;
        // Digits are an index only when ":" follows. In "%1:5s" the 1 is the index and 5 the
        // width; in "%5d" the position goes back and the 5 is read again as the width.
        if (readNumber(&number) && p < len && format.at(p) == u':')
            index = number, ++p;
        else
            p = mark;
        bool left = false;
        if (p < len && format.at(p) == u'-')
            left = true, ++p;
        int width = 0;
        readNumber(&width);
        int precision = -1;
        if (p < len && format.at(p) == u'.') {
            ++p;
            readNumber(&precision);
        }
        const QChar type = p < len ? format.at(p).toLower() : QChar();
        const int argNo = index >= 0 ? index : next;

        QString text;
        bool done = false;
        if ((type == u's' || type == u'd') && argNo < args.size()) {
            const QVariant& arg = args.at(argNo);
            if (type == u's') {
                text = arg.toString();
                if (precision >= 0 && text.size() > precision)
                    text.truncate(precision);
                done = true;
            } else {
                done = integerText(arg, precision, &text);
            }
        }
        if (!done) {
            // Not ours or no argument for it: keep the placeholder as written.
            out.append(format.mid(i, (p < len ? p + 1 : len) - i));
            // Continues after the type character, or ends the loop when the format broke off
            // inside the placeholder.
            i = p < len ? p : len - 1;
            // A known kind uses its argument up even when it could not be filled, so the later
            // ones keep theirs: "%d %s" with "abc" and "x" gives "%d x".
            if (type == u's' || type == u'd')
                next = argNo + 1;
            continue;
        }
        out.append(pad(text, width, left));
        // An index also moves the sequence: after "%1:s" a plain "%s" takes argument 2.
        next = argNo + 1;
        i = p;
    }
    return out;
}

QString TranslateFormat(const QString& key, const QVariantList& args)
{
    return FormatText(TranslateKey(key), args);
}
