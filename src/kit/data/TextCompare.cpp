#include "TextCompare.h"

#include <QCollator>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kit::text {

namespace {

// Qt's collator (over ICU on Debian): its case-insensitive mode compares at
// the secondary strength, so letter case is ignored while "ё" stays a letter
// of its own right after "е".
// Weights of the common alphabet (printable ASCII, the Russian letters)
// learnt from the collator itself, so that the engine's sorts compare most
// texts without a call into the library per comparison. 0: not learnt.
struct Weight {
    quint16 primary = 0;
    quint8 secondary = 0;
};
constexpr char32_t kCyrFirst = 0x0401, kCyrLast = 0x0451;

struct CollatorHolder {
    QLocale locale;
    std::unique_ptr<QCollator> collator;
    bool set = false;
    bool weightsTried = false;
    bool weightsKnown = false;
    Weight ascii[0x80];
    Weight cyrillic[kCyrLast - kCyrFirst + 1];
};

CollatorHolder& holder()
{
    static CollatorHolder h;
    return h;
}

CollatorHolder& learntHolder();

const QCollator& collator()
{
    CollatorHolder& h = holder();
    if (!h.collator) {
        // The C locale would make Qt compare code points; the common
        // alphabet of the library serves instead.
        QLocale l = h.set ? h.locale : QLocale();
        if (l.language() == QLocale::C)
            l = QLocale(QLocale::English, QLocale::UnitedStates);
        h.collator = std::make_unique<QCollator>(l);
        h.collator->setCaseSensitivity(Qt::CaseInsensitive);
        h.collator->setNumericMode(false);
        h.collator->setIgnorePunctuation(false);
    }
    return *h.collator;
}

Weight* weightSlot(CollatorHolder& h, char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return &h.ascii[c];
    if (c >= kCyrFirst && c <= kCyrLast && (c == 0x0401 || c == 0x0451 || (c >= 0x0410 && c <= 0x044F)))
        return &h.cyrillic[c - kCyrFirst];
    return nullptr;
}

// Sorts the alphabet's letters with the collator; letters it finds equal
// (case variants) share a weight. Two neighbours X < Y differ only at the
// secondary level ("е" and "ё") when X followed by "b" sorts after Y
// followed by "a". A text of these letters then compares as the collator
// compares it: primary weights first, secondary ones on a tie.
void learnWeights(CollatorHolder& h, const QCollator& c)
{
    QList<char32_t> letters;
    for (char32_t x = 0x20; x < 0x7F; ++x)
        letters << x;
    for (char32_t x = 0x0410; x <= 0x044F; ++x)
        letters << x;
    letters << 0x0401 << 0x0451;
    auto text = [](char32_t x) { return QString::fromUcs4(&x, 1); };
    std::stable_sort(letters.begin(), letters.end(),
                     [&](char32_t x, char32_t y) { return c.compare(text(x), text(y)) < 0; });
    quint16 primary = 0;
    quint8 secondary = 0;
    QString previous;
    for (char32_t x : letters) {
        const QString t = text(x);
        if (previous.isNull()) {
            primary = 1;
        } else if (c.compare(previous, t) != 0) {
            if (c.compare(previous + QLatin1Char('b'), t + QLatin1Char('a')) > 0) {
                if (++secondary == 0)
                    return; // more variants than a weight holds: the library decides
            } else {
                ++primary;
                secondary = 0;
            }
        }
        *weightSlot(h, x) = {primary, secondary};
        previous = t;
    }
    h.weightsKnown = true;
}

constexpr char32_t kAny = 0xFFFFFFFFu;
constexpr char32_t kOne = 0xFFFFFFFEu;

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Decodes UTF-8 one code point at a time; a broken sequence gives U+FFFD
// for its first byte, as the engine's own text routines do.
inline char32_t nextUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else
        return 0xFFFD;
    if (end - p < extra)
        return 0xFFFD;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return cp;
}

inline char32_t nextUtf16(const QChar*& p, const QChar* end)
{
    const char16_t c = (p++)->unicode();
    if (QChar::isHighSurrogate(c) && p < end && p->isLowSurrogate())
        return QChar::surrogateToUcs4(c, (p++)->unicode());
    return c;
}

// Wildcard match over folded code points: one backtracking point for the
// last "any" suffices, so the cost stays linear in practice.
bool matchItems(const std::vector<char32_t>& pat, const char32_t* s, size_t n)
{
    const size_t pn = pat.size();
    size_t pi = 0, si = 0, starP = size_t(-1), starS = 0;
    while (si < n) {
        if (pi < pn && (pat[pi] == kOne || pat[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (pi < pn && pat[pi] == kAny) {
            starP = pi++;
            starS = si;
        } else if (starP != size_t(-1)) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < pn && pat[pi] == kAny)
        ++pi;
    return pi == pn;
}

// Folded code points of a value; the buffer is reused across rows.
std::vector<char32_t>& scratch()
{
    static thread_local std::vector<char32_t> buf;
    buf.clear();
    return buf;
}

template<typename Next, typename Ptr>
void compilePattern(std::vector<char32_t>& out, Ptr p, Ptr end, Next next, char32_t escape,
                    bool clientWildcards)
{
    while (p < end) {
        const char32_t c = next(p, end);
        if (escape && c == escape) {
            if (p < end)
                out.push_back(fold(next(p, end)));
            else
                out.push_back(fold(c)); // a trailing escape stands for itself
            continue;
        }
        if (c == '%' || (clientWildcards && c == '*')) {
            if (out.empty() || out.back() != kAny)
                out.push_back(kAny);
        } else if (c == '_' || (clientWildcards && c == '?')) {
            out.push_back(kOne);
        } else {
            out.push_back(fold(c));
        }
    }
}

inline Weight weightOf(const CollatorHolder& h, char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return h.ascii[c];
    if (c >= kCyrFirst && c <= kCyrLast)
        return h.cyrillic[c - kCyrFirst];
    return {};
}

// The next letter of a text is learnt (or the text ends): a letter decided
// before it keeps its weight (no combining mark follows to change it).
inline bool settled(const CollatorHolder& h, const unsigned char* p, const unsigned char* end)
{
    return p >= end || weightOf(h, nextUtf8(p, end)).primary != 0;
}

// Both texts of the learnt alphabet: -1, 0, 1; 2 when the library must decide.
int fastCompare(const CollatorHolder& h, const char* a, int na, const char* b, int nb)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    const auto* ea = pa + na;
    const auto* eb = pb + nb;
    // A common prefix has the same weights on both sides: skipped bytewise,
    // back to the start of the letter where the texts part.
    const auto parted = std::mismatch(pa, pa + std::min(na, nb), pb);
    size_t same = size_t(parted.first - pa);
    while (same > 0 && (pa[same] & 0xC0) == 0x80)
        --same;
    pa += same;
    pb += same;
    int secondary = 0;
    while (pa < ea && pb < eb) {
        const Weight wa = weightOf(h, nextUtf8(pa, ea));
        const Weight wb = weightOf(h, nextUtf8(pb, eb));
        if (!wa.primary || !wb.primary)
            return 2;
        if (wa.primary != wb.primary)
            return settled(h, pa, ea) && settled(h, pb, eb) ? (wa.primary < wb.primary ? -1 : 1) : 2;
        if (!secondary && wa.secondary != wb.secondary)
            secondary = wa.secondary < wb.secondary ? -1 : 1;
    }
    if (pa < ea)
        return settled(h, pa, ea) ? 1 : 2;
    if (pb < eb)
        return settled(h, pb, eb) ? -1 : 2;
    return secondary;
}

// --- the engine's side -----------------------------------------------------------

int collationCallback(void*, int na, const void* a, int nb, const void* b)
{
    return compareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const unsigned char* pat = sqlite3_value_text(argv[0]);
    const int patBytes = sqlite3_value_bytes(argv[0]);
    const unsigned char* str = sqlite3_value_text(argv[1]);
    const int strBytes = sqlite3_value_bytes(argv[1]);
    if (!pat || !str)
        return; // null, as the built-in like gives
    if (patBytes > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const unsigned char* e = sqlite3_value_text(argv[2]);
        if (!e)
            return;
        const unsigned char* ep = e;
        const unsigned char* eend = e + sqlite3_value_bytes(argv[2]);
        if (ep < eend)
            escape = nextUtf8(ep, eend);
        if (ep != eend || escape == 0) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    // The pattern is the same on every row of a statement: folded once.
    auto* compiled = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled || compiled->escape() != escape) {
        sqlite3_set_auxdata(
            ctx, 0,
            new LikePattern(LikePattern::sqlUtf8(reinterpret_cast<const char*>(pat), patBytes, escape)),
            [](void* p) { delete static_cast<LikePattern*>(p); });
        compiled = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    }
    if (!compiled) {
        const LikePattern once = LikePattern::sqlUtf8(reinterpret_cast<const char*>(pat), patBytes, escape);
        sqlite3_result_int(ctx, once.matchesUtf8(reinterpret_cast<const char*>(str), strBytes));
        return;
    }
    sqlite3_result_int(ctx, compiled->matchesUtf8(reinterpret_cast<const char*>(str), strBytes));
}

void equalFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const unsigned char* a = sqlite3_value_text(argv[0]);
    const int na = sqlite3_value_bytes(argv[0]);
    const unsigned char* b = sqlite3_value_text(argv[1]);
    const int nb = sqlite3_value_bytes(argv[1]);
    if (!a || !b)
        return;
    sqlite3_result_int(
        ctx, compareUtf8(reinterpret_cast<const char*>(a), na, reinterpret_cast<const char*>(b), nb) == 0);
}

} // namespace

QString collate(const QString& expr)
{
    return expr + QStringLiteral(" collate ") + QLatin1String(kCollation);
}

void setLocale(const QLocale& l)
{
    CollatorHolder& h = holder();
    h.locale = l;
    h.set = true;
    h.collator.reset();
    h.weightsTried = false;
    h.weightsKnown = false;
    std::fill(std::begin(h.ascii), std::end(h.ascii), Weight {});
    std::fill(std::begin(h.cyrillic), std::end(h.cyrillic), Weight {});
}

QLocale locale()
{
    return holder().set ? holder().locale : QLocale();
}

namespace {
CollatorHolder& learntHolder()
{
    CollatorHolder& h = holder();
    if (!h.weightsTried) {
        h.weightsTried = true;
        learnWeights(h, collator());
    }
    return h;
}
} // namespace

int compare(QStringView a, QStringView b)
{
    const int c = collator().compare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareUtf8(const char* a, int na, const char* b, int nb)
{
    if (na == nb && std::memcmp(a, b, size_t(na)) == 0)
        return 0;
    CollatorHolder& h = learntHolder();
    if (h.weightsKnown) {
        const int fast = fastCompare(h, a, na, b, nb);
        if (fast != 2)
            return fast;
    }
    // Short texts are decoded on the stack: the engine calls this for every
    // comparison of a sort.
    constexpr int kStack = 256;
    if (na <= kStack && nb <= kStack) {
        QChar ba[kStack], bb[kStack];
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QChar* ea = dec.appendToBuffer(ba, QByteArrayView(a, na));
        const QChar* eb = dec.appendToBuffer(bb, QByteArrayView(b, nb));
        return compare(QStringView(ba, ea - ba), QStringView(bb, eb - bb));
    }
    return compare(QString::fromUtf8(a, na), QString::fromUtf8(b, nb));
}

bool equal(QStringView a, QStringView b)
{
    return a == b || compare(a, b) == 0;
}

bool startsWith(QStringView text, QStringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

QCollatorSortKey sortKey(const QString& s)
{
    return collator().sortKey(s);
}

LikePattern LikePattern::sql(QStringView pattern, char32_t escape)
{
    LikePattern p;
    p.m_escape = escape;
    compilePattern(p.m_items, pattern.begin(), pattern.end(), nextUtf16, escape, false);
    return p;
}

LikePattern LikePattern::sqlUtf8(const char* pattern, int n, char32_t escape)
{
    LikePattern p;
    p.m_escape = escape;
    const auto* b = reinterpret_cast<const unsigned char*>(pattern);
    compilePattern(p.m_items, b, b + n, nextUtf8, escape, false);
    return p;
}

LikePattern LikePattern::client(QStringView pattern)
{
    LikePattern p;
    compilePattern(p.m_items, pattern.begin(), pattern.end(), nextUtf16, 0, true);
    return p;
}

bool LikePattern::matches(QStringView value) const
{
    std::vector<char32_t>& s = scratch();
    const QChar* p = value.begin();
    const QChar* end = value.end();
    while (p < end)
        s.push_back(fold(nextUtf16(p, end)));
    return matchItems(m_items, s.data(), s.size());
}

bool LikePattern::matchesUtf8(const char* value, int n) const
{
    std::vector<char32_t>& s = scratch();
    const auto* p = reinterpret_cast<const unsigned char*>(value);
    const auto* end = p + n;
    while (p < end)
        s.push_back(fold(nextUtf8(p, end)));
    return matchItems(m_items, s.data(), s.size());
}

int registerOn(sqlite3* handle)
{
    if (!handle)
        return SQLITE_MISUSE;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc =
        sqlite3_create_collation_v2(handle, kCollation, SQLITE_UTF8, nullptr, collationCallback, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr,
                                        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr,
                                        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, kEqualFunction, 2, flags, nullptr, equalFunction, nullptr,
                                        nullptr, nullptr);
    return rc;
}

} // namespace kit::text
