#include "shared/Scramble.h"

#include <QHash>

namespace {

// Never change either constant: stored records could no longer be read.
const QString kAlphabet = QString::fromUtf16(u"lВ(Az=nЭЪHДhгЯШБ6аbFсЬVРиSц)GН7УpХUswф,qеoi gЧм0Щэ"
                                             u"&\"1RёN*a#З8X!TАEМI+хЖvcЁ'пCfьС;YтыrBй:№OГвe$жMJТЦ"
                                             u"uъyячxз9оdшZЙщ.%ИjЮ?ПLФkЛ@дPD/н4кю_Q5уt2рЕmWЫ-блО3"
                                             u"KК");
const QString kKey = QStringLiteral("TQV");

// Zero-based position of the first occurrence of each character.
const QHash<QChar, int>& positions()
{
    static const QHash<QChar, int> table = [] {
        QHash<QChar, int> t;
        for (int i = 0; i < kAlphabet.size(); ++i)
            if (!t.contains(kAlphabet[i]))
                t.insert(kAlphabet[i], i);
        return t;
    }();
    return table;
}

} // namespace

const QString& ScrambleAlphabet()
{
    return kAlphabet;
}
const QString& ScrambleKey()
{
    return kKey;
}

QString CharsOutsideScrambleAlphabet(const QString& text)
{
    QString outside;
    for (QChar c : text)
        if (!positions().contains(c) && !outside.contains(c))
            outside += c;
    return outside;
}

bool ScrambleText(const QString& text, QString& result, int direction)
{
    result.clear();
    const QHash<QChar, int>& pos = positions();
    for (QChar c : text)
        if (!pos.contains(c))
            return false;

    // Row r of the table is the alphabet rotated left by the position of its
    // first character; the key character picks the row. Scrambling finds the
    // character in that row and takes the alphabet's character at the same
    // place, unscrambling the other way round.
    const int n = int(kAlphabet.size());
    QString out;
    out.reserve(text.size());
    for (int k = 0; k < text.size(); ++k) {
        const int shift = pos.value(kKey[k % kKey.size()]);
        const int i = pos.value(text[k]);
        const int m = direction == ScrambleForward ? (i - shift + n) % n : (i + shift) % n;
        out += kAlphabet[m];
    }
    result = out;
    return true;
}
