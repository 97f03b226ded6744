/*
 * Finds links in an HTML page whose bytes arrive in chunks. ExtractLinks runs a resumable state
 * machine over a PageBuffer, keeping its state in the buffer's thorough State, and decides through
 * tag, comment, raw-text (script with its escapes, style, title and the like) and plaintext modes
 * which bytes are text. An anchor start tag with an href opens an anchor. Its raw text bytes are
 * collected until the next anchor tag ends or finish is called, and then the address and the text
 * go to the sink. The text is decoded only when the sink asks for it, by a fast ASCII path or by
 * full charset and character-reference decoding. Each call resumes at the saved position and sets
 * the buffer's head to the first byte still needed.
 */
#include "search/thoroughscanner.h"

#include "search/pagebuffer.h"
#include "search/textscan.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tunetrawl {

namespace {

using Mode = ThoroughScanner::Mode;
using TagState = ThoroughScanner::TagState;

// Bit flags of a byte's classes. They are combined per byte in kClass, so one table lookup answers
// each question the tag reader asks.
enum : std::uint8_t {
    kSpace = 1,    // tab, line feed, form feed, carriage return, blank
    kNameEnd = 2,  // ends a tag name: space, "/", ">"
    kAttrEnd = 4,  // ends an attribute name: space, "/", ">", "="
    kValueEnd = 8, // ends an unquoted value: space, ">"
    kAlpha = 16,
    kSkipped = 32, // skipped before an attribute: space, "/"
    kRawFirst = 64, // begins the name of a raw-text element
};

// Builds the table at compile time. The upper-case form of each letter sits at l - 32. The first
// letters of raw-text names also get kRawFirst, which lets tagKind reject most names before any
// comparison.
constexpr std::array<std::uint8_t, 256> makeClasses()
{
    std::array<std::uint8_t, 256> c{};
    for (const unsigned char s : {'\t', '\n', '\f', '\r', ' '})
        c[s] = kSpace | kNameEnd | kAttrEnd | kValueEnd | kSkipped;
    c['/'] = kNameEnd | kAttrEnd | kSkipped;
    c['>'] = kNameEnd | kAttrEnd | kValueEnd;
    c['='] = kAttrEnd;
    for (int l = 'a'; l <= 'z'; ++l)
        c[size_t(l)] = c[size_t(l - 32)] = kAlpha;
    for (const int l : {'p', 's', 'x', 'i', 'n', 't'})
        c[size_t(l)] = c[size_t(l - 32)] = kAlpha | kRawFirst;
    return c;
}
constexpr std::array<std::uint8_t, 256> kClass = makeClasses();

// True when the byte has any bit of cls. The cast to unsigned char keeps bytes above 0x7F inside
// the table.
inline bool is(char c, std::uint8_t cls) { return kClass[static_cast<unsigned char>(c)] & cls; }

// Tag names that change how the following text is read. Index 0 is the anchor.
constexpr int kAnchor = 0;
constexpr int kPlainText = 1;
constexpr int kScript = 2;
// Order matters: a name's index is its kind. kAnchor and kPlainText are compared directly, and
// every index above kPlainText enters raw text and is later used by rawKind to find the end tag's
// name.
constexpr std::array<std::string_view, 11> kTagNames{
    "a", "plaintext", "script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title",
};

// Case-insensitive for ASCII letters by setting bit 0x20 of each byte, so `lower` must be written
// in lower case.
bool equalsLower(QByteArrayView bytes, std::string_view lower)
{
    if (size_t(bytes.size()) != lower.size())
        return false;
    for (size_t k = 0; k < lower.size(); ++k)
        if ((bytes[qsizetype(k)] | 0x20) != lower[k])
            return false;
    return true;
}

// Picks the single candidate by first letter and, where two names share it, by length: six letters
// means "script", else "style"; seven "noembed", else "noframes"; eight "textarea", else "title".
// It then compares the whole name, so a wrong guess still yields -1. Needs a non-empty name.
int rawTextKind(QByteArrayView name)
{
    const auto entry = [&](int k) { return equalsLower(name, kTagNames[size_t(k)]) ? k : -1; };
    switch (name[0] | 0x20) {
    case 'p': return entry(kPlainText);
    case 's': return name.size() == 6 ? entry(kScript) : entry(3);
    case 'x': return entry(4);
    case 'i': return entry(5);
    case 'n': return name.size() == 7 ? entry(6) : entry(7);
    case 't': return name.size() == 8 ? entry(8) : entry(9);
    default: return -1;
    }
}

// Every tag is looked up: the anchor and the names no entry can match are told at once,
// inline; the rest by their first letter.
inline int tagKind(QByteArrayView name)
{
    // A one-letter name can only be the anchor.
    if (name.size() == 1)
        return (name[0] | 0x20) == 'a' ? kAnchor : -1;
    // Three to nine letters spans "xmp" to "plaintext", so any other length, or a first letter
    // without kRawFirst, cannot match.
    if (name.size() < 3 || name.size() > 9 || !is(name[0], kRawFirst))
        return -1;
    return rawTextKind(name);
}

// The Latin-1 entity names, U+00A0 on; each may stand without its ";".
constexpr std::array<std::string_view, 96> kLatin1Names{
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct Entity
{
    std::string_view name;
    char32_t code;
    // Whether the name is recognised without a following ";", as "&amp" is in "&ampx".
    bool semicolonOptional;
};

constexpr std::array<Entity, 23> kOtherEntities{{
    {"amp", '&', true},     {"AMP", '&', true},     {"lt", '<', true},      {"LT", '<', true},
    {"gt", '>', true},      {"GT", '>', true},      {"quot", '"', true},    {"QUOT", '"', true},
    {"COPY", 0xA9, true},   {"REG", 0xAE, true},    {"apos", '\'', false},  {"euro", 0x20AC, false},
    {"ndash", 0x2013, false}, {"mdash", 0x2014, false}, {"lsquo", 0x2018, false},
    {"rsquo", 0x2019, false}, {"ldquo", 0x201C, false}, {"rdquo", 0x201D, false},
    {"hellip", 0x2026, false}, {"trade", 0x2122, false}, {"bull", 0x2022, false},
    {"laquo", 0xAB, true},  {"raquo", 0xBB, true},
}};

// Numeric references to these bytes mean their Windows-1252 characters.
constexpr std::array<char16_t, 32> kC1{
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

// The ASCII letters and digits that make up the run a named reference is read from.
bool isAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Case-sensitive and exact, so "AMP" and "amp" need separate entries.
bool sameName(QStringView s, std::string_view name)
{
    if (size_t(s.size()) != name.size())
        return false;
    for (size_t k = 0; k < name.size(); ++k)
        if (s[qsizetype(k)] != QLatin1Char(name[k]))
            return false;
    return true;
}

// Writes the character a reference stands for; returns the end of what it wrote.
char16_t *writeCode(char16_t *out, char32_t code)
{
    // NUL, values beyond Unicode and surrogates become U+FFFD. Values 0x80 to 0x9F take their kC1
    // entry, so 0x93 takes kC1[0x13].
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    else if (code >= 0x80 && code < 0xA0)
        code = kC1[code - 0x80];
    // Values above U+FFFF take a surrogate pair, so at most two units are ever written.
    if (QChar::requiresSurrogates(code)) {
        *out++ = QChar::highSurrogate(code);
        *out++ = QChar::lowSurrogate(code);
    } else {
        *out++ = char16_t(code);
    }
    return out;
}

// A named reference at `at` (just after "&"): its code and length, or length 0.
std::pair<char32_t, qsizetype> namedReference(QStringView s, qsizetype at, bool inAttribute)
{
    // The run is every ASCII letter and digit after "&". Its length bounds both lookups below.
    qsizetype end = at;
    while (end < s.size() && isAlnum(s[end].unicode()))
        ++end;
    const QStringView run = s.sliced(at, end - at);
    // With ";" the whole run must be a name. The short list first: it holds "&amp;",
    // and a name in both lists stands for the same character in both.
    if (end < s.size() && s[end] == u';') {
        for (const Entity &e : kOtherEntities)
            if (sameName(run, e.name))
                return {e.code, end - at + 1};
        for (size_t k = 0; k < kLatin1Names.size(); ++k)
            if (sameName(run, kLatin1Names[k]))
                return {char32_t(0xA0 + k), end - at + 1};
    }
    // Without it, the longest name that may stand alone and begins the run.
    char32_t code = 0;
    qsizetype length = 0;
    auto consider = [&](std::string_view name, char32_t c) {
        if (qsizetype(name.size()) > length && qsizetype(name.size()) <= run.size()
            && sameName(run.first(qsizetype(name.size())), name)) {
            code = c;
            length = qsizetype(name.size());
        }
    };
    // Latin-1 names are tried before the short list. The only names in both, laquo and raquo, have
    // the same code in each.
    for (size_t k = 0; k < kLatin1Names.size(); ++k)
        consider(kLatin1Names[k], char32_t(0xA0 + k));
    for (const Entity &e : kOtherEntities)
        if (e.semicolonOptional)
            consider(e.name, e.code);
    // No match: the caller writes the "&" literally and goes on after it.
    if (length == 0)
        return {0, 0};
    const qsizetype after = at + length;
    // In an attribute, a match without ";" followed by "=" or a letter or digit is left alone, so
    // "?a=1&copy=2" keeps "&copy". Matches ending in ";" returned above are always decoded.
    if (inAttribute && after < s.size() && (s[after] == u'=' || isAlnum(s[after].unicode())))
        return {0, 0};
    return {code, length};
}

// A numeric reference at `at` (just after "&#"): code and length, or length 0.
std::pair<char32_t, qsizetype> numericReference(QStringView s, qsizetype at)
{
    qsizetype i = at;
    // An "x" or "X" right after "&#" makes the digits hexadecimal.
    const bool hex = i < s.size() && (s[i] == u'x' || s[i] == u'X');
    if (hex)
        ++i;
    const qsizetype digits = i;
    char32_t value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && (c | 0x20) >= u'a' && (c | 0x20) <= u'f')
            d = (c | 0x20) - u'a' + 10;
        else
            break;
        // Clamped at 0x110000 on every step, so a long run of digits cannot overflow. writeCode
        // then turns the clamped value into U+FFFD.
        value = std::min<char32_t>(0x110000, value * (hex ? 16 : 10) + char32_t(d));
    }
    // "&#" or "&#x" with no digits is not a reference.
    if (i == digits)
        return {0, 0};
    // The ";" is optional and counted when present: for "x41;" the length is 4.
    if (i < s.size() && s[i] == u';')
        ++i;
    return {value, i - at};
}

// The state and bytes of one ExtractLinks call, shared with its text collection.
struct Scan
{
    ThoroughScanner::State &st;
    const char *p;
    qsizetype n;

    void collectText(qsizetype from, qsizetype to)
    {
        // Bytes beyond the cap are cut here. text() later cuts the decoded text to kMaxAnchorText.
        // Nothing is kept while no anchor is open.
        constexpr qsizetype cap = 4 * ThoroughScanner::kMaxAnchorText + 4;
        const qsizetype had = qsizetype(st.text.size());
        if (st.anchorOpen && had < cap && to > from)
            st.text.append(p + from, size_t(std::min(to - from, cap - had)));
    }
};

void appendDecodedReferences(QString &out, QStringView s, bool inAttribute)
{
    qsizetype amp = TextScan::indexOf(s, 0, u'&');
    if (amp < 0) {
        out.append(s);
        return;
    }
    // No reference is shorter than the characters it stands for (a surrogate pair takes
    // at least "&#x10000"), so the result fits in s.size(): written in place instead of
    // appended piece by piece.
    const qsizetype had = out.size();
    // Grows out by the input's length once, then writes through a raw pointer past the old end.
    out.resize(had + s.size());
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data()) + had;
    char16_t *o = begin;
    const char16_t *const in = s.utf16();
    qsizetype from = 0;
    while (amp >= 0) {
        // Copies the text before this "&" unchanged.
        o = std::copy(in + from, in + amp, o);
        std::pair<char32_t, qsizetype> ref{0, 0};
        if (amp + 1 < s.size() && s[amp + 1] == u'#') {
            ref = numericReference(s, amp + 2);
            // Adds the "#" so `from` lands past the reference. For "&#169;", numericReference
            // returns 4 for "169;", plus 1 gives 5, and from = amp + 6, just after ";".
            if (ref.second)
                ++ref.second; // the "#"
        } else {
            ref = namedReference(s, amp + 1, inAttribute);
        }
        // An unmatched "&" is copied alone and the scan resumes at the next character, so "&&amp;"
        // gives "&&".
        if (ref.second == 0) {
            *o++ = u'&';
            from = amp + 1;
        } else {
            o = writeCode(o, ref.first);
            from = amp + 1 + ref.second;
        }
        amp = TextScan::indexOf(s, from, u'&');
    }
    o = std::copy(in + from, in + s.size(), o);
    // Cuts out back to what was actually written.
    out.truncate(had + (o - begin));
}

} // namespace

// Without any "&" the input is copied. Otherwise the result is no longer than the input, so one
// reserve covers it.
QString ThoroughScanner::decodeReferences(QStringView s, bool inAttribute)
{
    if (TextScan::indexOf(s, 0, u'&') < 0)
        return s.toString();
    QString out;
    out.reserve(s.size());
    appendDecodedReferences(out, s, inAttribute);
    return out;
}

QString ThoroughScanner::followedAddress(QStringView href)
{
    // Copies the view before scratch goes out of scope.
    QString scratch;
    return followedAddress(href, scratch).toString();
}

// Trims characters at or below U+0020 at both ends and removes tab, line feed and carriage return
// inside, so " /a\tb \n" gives "/ab". The result views href, a slice of it, or scratch, so scratch
// must outlive the view and stay unchanged while it is used.
QStringView ThoroughScanner::followedAddress(QStringView href, QString &scratch)
{
    // Nearly every address has neither blanks nor controls.
    if (TextScan::indexOfAtMost(href, 0, u' ') < 0)
        return href;
    qsizetype from = 0, to = href.size();
    while (from < to && href[from].unicode() <= 0x20)
        ++from;
    while (to > from && href[to - 1].unicode() <= 0x20)
        --to;
    const QStringView trimmed = href.sliced(from, to - from);
    const auto removed = [](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r'; };
    if (std::none_of(trimmed.begin(), trimmed.end(), removed))
        return trimmed;
    // resize(0) empties scratch but keeps its capacity for the next address.
    scratch.resize(0);
    for (const QChar c : trimmed)
        if (!removed(c))
            scratch.append(c);
    return scratch;
}

namespace {

// Widens `raw` into `out` when every byte is ASCII above '\r' and its only references
// are "&amp;", as nearly every address is: nothing to replace, trim or look up then.
bool widenPlainAddress(QByteArrayView raw, WideText &out)
{
    const char *s = raw.data();
    const qsizetype n = raw.size();
    // The output is never longer than the input, because each "&amp;" shrinks by four, so n units
    // of room suffice.
    char16_t *const o = out.room(n);
    qsizetype i = 0; // read
    qsizetype w = 0; // written: behind i after an "&amp;"
#ifdef __SSE2__
    // Compared as signed bytes, every byte above 0x7F is negative and so below 0x0E as well.
    const __m128i low = _mm_set1_epi8(0x0E);
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i zero = _mm_setzero_si128();
    const auto store = [&](qsizetype at, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + at), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + at + 8), _mm_unpackhi_epi8(v, zero));
    };
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        // Signed: bytes beyond ASCII are below 0x0E too.
        const unsigned bad =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, low), _mm_cmpeq_epi8(v, amp))));
        // All sixteen widened bytes are stored before the check. Since w never passes i, the store
        // stays within the n units of room. Units after a bad byte are overwritten later or lie
        // beyond the final size.
        store(w, v); // w + 16 <= i + 16 <= n
        if (!bad) {
            i += 16;
            w += 16;
            continue;
        }
        // k is the first bad byte, and the bytes before it are already stored. Only "&amp;" may
        // stand there, written as one "&". A control, a non-ASCII byte or any other reference
        // fails the fast path.
        const int k = std::countr_zero(bad);
        i += k;
        w += k;
        if (s[i] != '&' || n - i < 5 || std::memcmp(s + i, "&amp;", 5) != 0)
            return false;
        o[w++] = u'&';
        i += 5;
    }
    // Only while no "&amp;" has shifted the output (w == i) can the last sixteen bytes be widened
    // in place, overlapping those already done. If they hold a bad byte, the scalar loop goes on
    // from i.
    if (i < n && w == i && n >= 16) {
        // The last sixteen, overlapping what is done.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + n - 16));
        if (!_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, low), _mm_cmpeq_epi8(v, amp)))) {
            store(n - 16, v);
            out.size = n;
            return true;
        }
    }
#endif
    while (i < n) {
        const auto c = static_cast<signed char>(s[i]);
        if (c == '&') {
            if (n - i < 5 || std::memcmp(s + i, "&amp;", 5) != 0)
                return false;
            o[w++] = u'&';
            i += 5;
            continue;
        }
        // As a signed char, a byte above 0x7F is negative and fails here too.
        if (c < 0x0E)
            return false;
        o[w++] = char16_t(c);
        ++i;
    }
    out.size = w;
    return true;
}

// The href value into st.plainHref or st.href; `scratch` is reused.
void decodeHref(const PageBuffer &b, QByteArrayView raw, ThoroughScanner::State &st, QString &scratch)
{
    // The fast path is tried only for charsets other than Other. hrefPlain tells emitAnchor which
    // of the two fields holds the address.
    st.hrefPlain = b.charset() != PageBuffer::Charset::Other && widenPlainAddress(raw, st.plainHref);
    if (st.hrefPlain)
        return;
    QString &href = st.href;
    // Decodes the raw bytes in the page's charset.
    b.decodeInto(scratch, raw);
    // Carriage returns and NULs are rare: one search rules both out.
    const bool controls = TextScan::indexOfAtMost(scratch, 0, u'\r') >= 0;
    if (!controls && TextScan::indexOf(scratch, 0, u'&') < 0) {
        // Swapping hands the old href storage to scratch for reuse on the next address.
        href.swap(scratch);
        return;
    }
    if (controls && scratch.contains(u'\r')) {
        // "\r\n" first, then any lone "\r", so each line break becomes exactly one "\n".
        scratch.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        scratch.replace(u'\r', u'\n');
    }
    if (controls && scratch.contains(QChar(0)))
        scratch.replace(QChar(0), QChar(0xFFFD));
    href.resize(0);
    // Attribute mode, so query parameters like "&copy=" stay undecoded.
    appendDecodedReferences(href, scratch, true);
}

// kPlain bytes are copied, kBlank bytes are collapsed, and kOther bytes need the full decoding.
enum : std::uint8_t { kPlain, kBlank, kOther };

constexpr std::array<std::uint8_t, 256> makeTextClasses()
{
    std::array<std::uint8_t, 256> c{};
    for (size_t k = 0x80; k < 256; ++k)
        c[k] = kOther;
    c['&'] = kOther;
    // The blanks of QChar::isSpace() within ASCII.
    for (const unsigned char b : {'\t', '\n', '\v', '\f', '\r', ' '})
        c[b] = kBlank;
    return c;
}
constexpr std::array<std::uint8_t, 256> kTextClass = makeTextClasses();

// Plain ASCII text, nearly every anchor's: widened and its blanks collapsed in one pass,
// as simplified() after decoding would. False when a byte needs the full decoding (a
// reference or a character beyond ASCII) before the result is complete.
bool simplifiedAscii(std::string_view raw, WideText &out)
{
    // A longer text would need cutting after decoding, so the full path takes it.
    if (raw.size() > size_t(ThoroughScanner::kMaxAnchorText))
        return false;
    const char *const s = raw.data();
    const qsizetype n = qsizetype(raw.size());
#ifdef __SSE2__
    const __m128i above = _mm_set1_epi8(0x20);
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i zero = _mm_setzero_si128();
    // valid masks the real bytes: n = 16 gives 0xFFFF and n = 0 gives 0, so the zero padding never
    // counts.
    if (n <= 16) {
        // Most texts: words and single blanks ' ' between them, read in one step from a
        // padded copy. A blank at either end is dropped.
        char padded[16] = {};
        std::memcpy(padded, s, size_t(n));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(padded));
        const unsigned valid = (1u << n) - 1;
        const __m128i spaces = _mm_cmpeq_epi8(v, space);
        const unsigned blanks = unsigned(_mm_movemask_epi8(spaces)) & valid;
        // Special bytes are those below 0x20 as signed (controls and every byte above 0x7F) and
        // "&". Tab and line feed count here too, so only " " blanks take this path.
        const unsigned special = unsigned(_mm_movemask_epi8(
                                     _mm_or_si128(_mm_andnot_si128(spaces, _mm_cmplt_epi8(v, above)),
                                                  _mm_cmpeq_epi8(v, amp))))
            & valid;
        // Needs no special byte and no two adjacent blanks. For " ab c " the blanks are bits 0 and
        // 5, so from = 1, to = 5, and the result is "ab c" of size 4.
        if (!special && !(blanks & (blanks >> 1))) {
            const qsizetype from = blanks & 1;
            const qsizetype to = n > 0 && (blanks >> (n - 1)) & 1 ? n - 1 : n;
            // Shifts down one byte to drop a leading blank. All sixteen units are stored, but only
            // out.size of them count.
            const __m128i kept = from ? _mm_srli_si128(v, 1) : v;
            char16_t *const o = out.room(16);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(kept, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(kept, zero));
            // A lone " " gives from 1 and to 0, hence the floor at zero.
            out.size = std::max<qsizetype>(0, to - from);
            return true;
        }
    }
#endif
    char16_t *const begin = out.room(n);
    char16_t *o = begin;
    bool blank = true; // blanks at the start are dropped
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight bytes at a time while they are words and single blanks ' ' between them.
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + i));
        // Signed: bytes beyond ASCII compare below ' ' too.
        const __m128i spaces = _mm_cmpeq_epi8(v, space);
        const unsigned special = unsigned(_mm_movemask_epi8(
                                     _mm_or_si128(_mm_andnot_si128(spaces, _mm_cmplt_epi8(v, above)),
                                                  _mm_cmpeq_epi8(v, amp))))
            & 0xFF;
        const unsigned blanks = unsigned(_mm_movemask_epi8(spaces)) & 0xFF;
        // Leaves the vector loop on a special byte, two blanks within the block, or a block that
        // starts with a blank right after a blank (or at the very start). The scalar loop finishes
        // from there.
        if (special || (blanks & (blanks << 1)) || (blank && (blanks & 1)))
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(v, zero));
        o += 8;
        // Whether the block's last byte was a blank, for the next block's check.
        blank = blanks >> 7;
    }
#endif
    for (; i < n; ++i) {
        const char ch = s[i];
        const std::uint8_t k = kTextClass[static_cast<unsigned char>(ch)];
        if (k == kOther)
            return false;
        // Every blank is written as one " ", kept only when a non-blank went before.
        const bool b = k == kBlank;
        *o = b ? u' ' : char16_t(ch);
        // Always writes but advances only past a non-blank or a first blank, so a dropped blank is
        // overwritten by the next byte.
        o += !(b && blank);
        blank = b;
    }
    // Drops a trailing blank.
    if (blank && o != begin)
        --o;
    out.size = o - begin;
    return true;
}

// Whether `s` holds `a` or `b`. Anchor texts are short: sixteen bytes a step, the last
// sixteen overlapping, and a shorter text from a padded copy.
bool containsEither(std::string_view s, char a, char b)
{
    const size_t n = s.size();
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const auto hit = [&](const char *at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
    };
    if (n < 16) {
        // The padding is the first of 0, 1, 2 that is neither a nor b, so it can never match.
        char pad = 0;
        while (pad == a || pad == b)
            ++pad;
        char padded[16];
        std::memset(padded, pad, sizeof padded);
        std::memcpy(padded, s.data(), n);
        return hit(padded);
    }
    // Checks whole blocks, then the last sixteen bytes, which may overlap the last block read.
    for (size_t i = 0; i + 16 <= n; i += 16)
        if (hit(s.data() + i))
            return true;
    return hit(s.data() + n - 16);
#else
    return s.find(a) != std::string_view::npos || s.find(b) != std::string_view::npos;
#endif
}

// The text of the anchor being handed on, decoded when asked for.
class ThoroughText final : public AnchorText
{
public:
    ThoroughText(const PageBuffer &page, ThoroughScanner::State &st) : m_page(page), m_st(st) {}

    // Only the Other charset forces true. Otherwise the raw bytes answer, and a "&" counts as a
    // possible match.
    bool mayContain(char c) const override
    {
        // A character reference may stand for any character.
        return m_page.charset() == PageBuffer::Charset::Other || containsEither(m_st.text, c, '&');
    }

    QStringView text() override
    {
        // Decodes once per anchor. The view points into st and is used only during the sink's
        // call.
        if (m_decoded)
            return m_plain ? m_st.plainText.view() : QStringView(m_st.decoded);
        m_decoded = true;
        // Plain ASCII text skips charset and reference decoding.
        m_plain = m_page.charset() != PageBuffer::Charset::Other && simplifiedAscii(m_st.text, m_st.plainText);
        if (m_plain)
            return m_st.plainText.view();
        constexpr qsizetype cap = 4 * ThoroughScanner::kMaxAnchorText + 4;
        QString &out = m_st.decoded;
        const QByteArrayView bytes(m_st.text.data(), qsizetype(m_st.text.size()));
        // The last argument says whether the collected bytes reached the cap, that is, whether
        // collectText may have cut them.
        m_page.decodeInto(out, bytes, -1, bytes.size() >= cap);
        // References are decoded before simplified(), so blanks they produce are collapsed too.
        // The result is then cut to kMaxAnchorText.
        if (TextScan::indexOf(out, 0, u'&') >= 0)
            out = ThoroughScanner::decodeReferences(out, false);
        out = std::move(out).simplified();
        out.truncate(ThoroughScanner::kMaxAnchorText);
        return out;
    }

private:
    const PageBuffer &m_page;
    ThoroughScanner::State &m_st;
    bool m_decoded = false;
    bool m_plain = false;
};

// anchorOpen is cleared first. The raw text is cleared only after the sink returns, because
// ThoroughText reads it during the call.
void emitAnchor(const PageBuffer &b, ThoroughScanner::State &st, const ThoroughScanner::LazyAnchorSink &sink)
{
    st.anchorOpen = false;
    ThoroughText text(b, st);
    sink(st.hrefPlain ? st.plainHref.view() : QStringView(st.href), text);
    st.text.clear(); // keeps its storage for the next anchor
}

ThoroughScanner::LazyAnchorSink decodingAll(const ThoroughScanner::AnchorSink &sink)
{
    // Captures sink by reference, so the result is used only within the call that made it.
    return [&sink](QStringView address, AnchorText &text) { sink(address, text.text()); };
}

// A tag read whole: what the state machine below finds, without its per-byte dispatch
// and with nothing to keep, for a tag that ends before the bytes do.
struct WholeTag
{
    int kind = -1;
    bool hrefSeen = false;
    // Byte offsets of the href value in p. They are equal when the href has no value, which gives
    // an empty address.
    qsizetype hrefStart = 0;
    qsizetype hrefEnd = 0;
    qsizetype end = 0; // the ">"
};

// The tag whose name begins at `at`, if its ">" is among the n bytes; else false, and
// the state machine reads it (once, resumably) instead.
bool readWholeTag(const char *p, qsizetype n, qsizetype at, bool endTag, WholeTag &t)
{
    // i is a copy, so on false the caller still holds the name's start for the state machine.
    qsizetype i = at;
    while (i < n && !is(p[i], kNameEnd))
        ++i;
    if (i == n)
        return false;
    t.kind = tagKind(QByteArrayView(p + at, i - at));
    // Only an anchor start tag looks for href.
    const bool wantHref = !endTag && t.kind == kAnchor;
    bool isHref = false;
    qsizetype attribute = i;
    for (;;) {
        // Before an attribute.
        for (;; ++i) {
            if (i == n)
                return false;
            if (!is(p[i], kSkipped))
                break;
        }
        if (p[i] == '>')
            break;
        // The first byte of an attribute name is taken whatever it is, even "=", just as the state
        // machine does.
        attribute = i++;
    attributeName:
        while (i < n && !is(p[i], kAttrEnd))
            ++i;
        if (i == n)
            return false;
        // Only the first href counts. isHref is recomputed for each attribute so a later value is
        // not taken.
        isHref = wantHref && !t.hrefSeen && equalsLower(QByteArrayView(p + attribute, i - attribute), "href");
        if (isHref) {
            t.hrefSeen = true;
            t.hrefStart = t.hrefEnd = i;
        }
        // After the name.
        while (i < n && is(p[i], kSpace))
            ++i;
        if (i == n)
            return false;
        // A "/" after a name goes back to before an attribute.
        if (p[i] == '/') {
            ++i;
            continue;
        }
        if (p[i] == '>')
            break;
        // Any other byte starts a new attribute, leaving this one without a value.
        if (p[i] != '=') {
            attribute = i++;
            goto attributeName;
        }
        // The value.
        ++i;
        while (i < n && is(p[i], kSpace))
            ++i;
        if (i == n)
            return false;
        // "href=>" ends the tag with an empty value.
        if (p[i] == '>')
            break;
        if (p[i] == '"' || p[i] == '\'') {
            // A quoted value may hold ">" and blanks. Its closing quote must be within the bytes.
            const qsizetype close = TextScan::indexOf(QByteArrayView(p, n), i + 1, p[i]);
            if (close < 0)
                return false;
            if (isHref) {
                t.hrefStart = i + 1;
                t.hrefEnd = close;
            }
            i = close + 1;
            // One more byte is needed to skip a single blank or "/" after the value, as AfterValue
            // does.
            if (i == n)
                return false;
            if (is(p[i], kSkipped))
                ++i;
            continue;
        }
        const qsizetype value = i;
        // An unquoted value ends only at a blank or ">", so quotes and "/" belong to it.
        while (i < n && !is(p[i], kValueEnd))
            ++i;
        if (i == n)
            return false;
        if (isHref) {
            t.hrefStart = value;
            t.hrefEnd = i;
        }
    }
    t.end = i;
    return true;
}

// "<script" or "</script" (with `slash`) and a delimiter at `at`.
bool scriptTagAt(const char *p, qsizetype at, bool slash)
{
    // Reads up to p[at + 8] with the slash, one less without it; every caller first makes sure ten
    // bytes follow `at`. Without the slash the first comparison always holds.
    const qsizetype name = at + (slash ? 2 : 1);
    if (p[at + 1] != (slash ? '/' : p[at + 1]))
        return false;
    return equalsLower(QByteArrayView(p + name, 6), "script") && is(p[name + 6], kNameEnd);
}

// Script text with its escapes: "</script" inside "<!--" and "<script" does not end
// it. Returns false when the next step needs more data; i stops where to go on.
bool scriptText(ThoroughScanner::State &st, const char *p, qsizetype n, qsizetype &i)
{
    // scriptEscape 0 is plain script, 1 is inside "<!--", and 2 is inside a "<script" met within
    // that escape.
    while (i < n) {
        if (st.scriptEscape == 0) {
            const void *hit = std::memchr(p + i, '<', size_t(n - i));
            if (!hit) {
                i = n;
                return true;
            }
            const qsizetype lt = static_cast<const char *>(hit) - p;
            // With fewer than ten bytes from "<", enough for "</script" and its delimiter, it
            // stops at the "<" so those bytes are kept and read again.
            if (n - lt < 10) {
                i = lt;
                return false;
            }
            if (p[lt + 1] == '!' && p[lt + 2] == '-' && p[lt + 3] == '-') {
                st.scriptEscape = 1;
                // A ">" check looks two bytes back. Because k is at least escapeStart, those bytes
                // start no earlier than the first "-" of "<!--", so "<!-->" ends the escape at
                // once.
                st.escapeStart = i = lt + 4;
            } else if (scriptTagAt(p, lt, true)) {
                // Stops at the "<" so Data mode reads "</script>" as an end tag.
                st.mode = Mode::Data;
                i = lt;
                return true;
            } else {
                i = lt + 1;
            }
            continue;
        }
        qsizetype k = i;
        while (k < n && p[k] != '<' && p[k] != '>')
            ++k;
        if (k == n) {
            i = n;
            return true;
        }
        if (p[k] == '>') {
            // "-->" returns to plain script from either escape state.
            if (k >= st.escapeStart && p[k - 1] == '-' && p[k - 2] == '-')
                st.scriptEscape = 0;
            i = k + 1;
            continue;
        }
        if (n - k < 10) {
            i = k;
            return false;
        }
        // In state 1, "</script" ends the script. In state 2 it only returns to state 1.
        if (st.scriptEscape == 1 && scriptTagAt(p, k, true)) {
            st.mode = Mode::Data;
            st.scriptEscape = 0;
            i = k;
            return true;
        }
        // i skips past "<script" and its delimiter; in state 2, past "</script" and its delimiter.
        if (st.scriptEscape == 1 && p[k + 1] != '/' && scriptTagAt(p, k, false)) {
            st.scriptEscape = 2;
            i = k + 8;
        } else if (st.scriptEscape == 2 && scriptTagAt(p, k, true)) {
            st.scriptEscape = 1;
            i = k + 9;
        } else {
            i = k + 1;
        }
    }
    return true;
}

// The tag st describes has ended: an anchor handed on or begun, raw text entered.
void tagEnded(const PageBuffer &b, const char *p, QString &addressScratch, ThoroughScanner::State &st,
              const ThoroughScanner::LazyAnchorSink &sink)
{
    st.mode = Mode::Data;
    // Any anchor tag, start or end, hands on the open anchor. A start tag with an href opens a new
    // one, so "<a href=x>1<a href=y>2" gives two anchors. A start tag without one only closes.
    if (st.tagKind == kAnchor) {
        if (st.anchorOpen)
            emitAnchor(b, st, sink);
        if (!st.endTag && st.hrefSeen) {
            // The href is read from p, which is why a tag's bytes are kept from its "<" while it
            // is unfinished.
            decodeHref(b, QByteArrayView(p + st.hrefStart, st.hrefEnd - st.hrefStart), st, addressScratch);
            st.anchorOpen = true;
        }
    } else if (!st.endTag && st.tagKind == kPlainText) {
        // From plaintext on nothing more is read.
        st.mode = Mode::PlainText;
    } else if (!st.endTag && st.tagKind > kPlainText) {
        // End tags of raw-text elements only return to Data.
        st.mode = Mode::RawText;
        st.rawKind = st.tagKind;
        st.scriptEscape = 0;
    }
}

} // namespace

void ThoroughScanner::ExtractLinks(PageBuffer &b, const bool &stopFlag, const AnchorSink &sink)
{
    ExtractLinks(b, stopFlag, decodingAll(sink));
}

void ThoroughScanner::ExtractLinks(PageBuffer &b, const bool &stopFlag, const LazyAnchorSink &sink)
{
    // The state lives in the buffer, so each call continues where the last one stopped.
    State &st = b.m_thorough;
    const char *p = b.m_bytes.constData();
    const qsizetype n = b.m_bytes.size();
    Scan scan{st, p, n};
    qsizetype i = std::max(st.pos, b.m_head);

    // stopFlag is read before each step, so a stop takes effect between steps and the position is
    // saved.
    while (!stopFlag && i < n) {
        switch (st.mode) {
        // Everything after plaintext is consumed without reading.
        case Mode::PlainText:
            i = n;
            break;
        case Mode::BogusComment: {
            const void *gt = std::memchr(p + i, '>', size_t(n - i));
            if (!gt) {
                i = n;
                break;
            }
            i = static_cast<const char *>(gt) - p + 1;
            st.mode = Mode::Data;
            break;
        }
        case Mode::Comment: {
            const void *hit = std::memchr(p + i, '>', size_t(n - i));
            if (!hit) {
                i = n;
                break;
            }
            const qsizetype gt = static_cast<const char *>(hit) - p;
            i = gt + 1;
            // A comment ends at "-->" or "--!>". contentStart limits the look-back so "<!-->" and
            // "<!--->" end it. The three bytes kept before i at done keep the look-back possible
            // after a chunk boundary.
            if ((gt >= st.contentStart && p[gt - 1] == '-' && p[gt - 2] == '-')
                || (gt - 3 >= st.contentStart && p[gt - 1] == '!' && p[gt - 2] == '-' && p[gt - 3] == '-'))
                st.mode = Mode::Data;
            break;
        }
        case Mode::RawText: {
            if (st.rawKind == kScript) {
                if (!scriptText(st, p, n, i))
                    goto done;
                break;
            }
            const std::string_view name = kTagNames[size_t(st.rawKind)];
            // Looks for "</" and then the raw-text element's own name.
            const qsizetype lt = TextScan::indexOfPair(QByteArrayView(p, n), i, '<', '/');
            if (lt < 0) {
                // A final "<" may begin "</", so it is kept. i < n here, so n is at least 1.
                i = p[n - 1] == '<' ? n - 1 : n;
                goto done;
            }
            const qsizetype delimiter = lt + 2 + qsizetype(name.size());
            // The name and the byte after it must both be present, or the bytes wait from "<".
            if (delimiter >= n) {
                i = lt;
                goto done;
            }
            // A match such as "</TITLE>" returns to Data at the "<" so it is read as a tag.
            // Anything else, like "</b>" inside a title, is skipped past "</".
            if (equalsLower(QByteArrayView(p + lt + 2, qsizetype(name.size())), name)
                && is(p[delimiter], kNameEnd)) {
                st.mode = Mode::Data;
                i = lt;
            } else {
                i = lt + 2;
            }
            break;
        }
        case Mode::Data: {
            qsizetype lt = TextScan::indexOf(QByteArrayView(p, n), i, '<');
            if (lt < 0)
                lt = n;
            // Text before the "<" goes to the open anchor.
            scan.collectText(i, lt);
            // p[lt + 1] and p[lt + 2] decide what the "<" opens. The text before it is already
            // collected, so resuming at lt collects nothing twice. When no "<" is found, lt = n
            // and everything is consumed.
            if (lt + 2 >= n) {
                // What follows the "<" decides; wait for it.
                i = lt;
                goto done;
            }
            const char c = p[lt + 1];
            // The "<" is kept while the tag is unfinished.
            st.start = lt;
            if (is(c, kAlpha)) {
                st.mode = Mode::Tag;
                st.endTag = false;
                st.nameStart = i = lt + 1;
            } else if (c == '/') {
                if (is(p[lt + 2], kAlpha)) {
                    st.mode = Mode::Tag;
                    st.endTag = true;
                    st.nameStart = i = lt + 2;
                } else if (p[lt + 2] == '>') {
                    // "</>" is skipped entirely.
                    i = lt + 3;
                } else {
                    st.mode = Mode::BogusComment;
                    i = lt + 2;
                }
            } else if (c == '!') {
                // "<!" not followed by "--", such as a doctype, is read as a bogus comment up to
                // ">".
                if (p[lt + 2] != '-') {
                    st.mode = Mode::BogusComment;
                    i = lt + 2;
                } else if (lt + 3 >= n) {
                    i = lt;
                    goto done;
                } else if (p[lt + 3] == '-') {
                    st.mode = Mode::Comment;
                    st.contentStart = i = lt + 4;
                } else {
                    st.mode = Mode::BogusComment;
                    i = lt + 2;
                }
            } else if (c == '?') {
                st.mode = Mode::BogusComment;
                i = lt + 1;
            } else {
                // Any other byte after "<" makes the "<" part of the text.
                scan.collectText(lt, lt + 1);
                i = lt + 1;
            }
            if (st.mode != Mode::Tag)
                break;
            // Fast path for a tag complete within the bytes.
            if (WholeTag t; readWholeTag(p, n, i, st.endTag, t)) {
                st.tagKind = t.kind;
                st.hrefSeen = t.hrefSeen;
                st.hrefStart = t.hrefStart;
                st.hrefEnd = t.hrefEnd;
                i = t.end + 1;
                // For a kind below zero, tagEnded would only set Data, so it is skipped.
                if (t.kind < 0)
                    st.mode = Mode::Data; // most tags change nothing
                else
                    tagEnded(b, p, b.m_addressScratch, st, sink);
                break;
            }
            // The state machine starts again at the name's first byte and can stop and resume at
            // any byte.
            st.tagState = TagState::Name;
            st.hrefSeen = false;
            st.attributeIsHref = false;
            // Straight on with the tag: nearly every "<" opens one.
            [[fallthrough]];
        }
        case Mode::Tag: {
            bool complete = false;
            while (i < n && !complete) {
                switch (st.tagState) {
                case TagState::Name:
                    while (i < n && !is(p[i], kNameEnd))
                        ++i;
                    if (i < n) {
                        // The kind is known only once the name ends. In a later chunk the name is
                        // read from nameStart.
                        st.tagKind = tagKind(QByteArrayView(p + st.nameStart, i - st.nameStart));
                        st.tagState = TagState::BeforeAttribute;
                    }
                    break;
                case TagState::BeforeAttribute:
                    while (i < n && is(p[i], kSkipped))
                        ++i;
                    if (i == n)
                        break;
                    if (p[i] == '>') {
                        complete = true;
                    } else {
                        // The first byte of a name is taken even when it is "=".
                        st.attributeStart = i++;
                        st.tagState = TagState::AttributeName;
                    }
                    break;
                case TagState::AttributeName:
                    while (i < n && !is(p[i], kAttrEnd))
                        ++i;
                    if (i < n) {
                        // Only the first href of an anchor start tag counts.
                        const bool href = !st.endTag && st.tagKind == kAnchor && !st.hrefSeen
                            && equalsLower(QByteArrayView(p + st.attributeStart, i - st.attributeStart), "href");
                        st.attributeIsHref = href;
                        if (href) {
                            st.hrefSeen = true;
                            st.hrefStart = st.hrefEnd = i;
                        }
                        st.tagState = TagState::AfterAttributeName;
                    }
                    break;
                case TagState::AfterAttributeName:
                    while (i < n && is(p[i], kSpace))
                        ++i;
                    if (i == n)
                        break;
                    if (p[i] == '/') {
                        ++i;
                        st.tagState = TagState::BeforeAttribute;
                    } else if (p[i] == '=') {
                        ++i;
                        st.tagState = TagState::BeforeValue;
                    } else if (p[i] == '>') {
                        complete = true;
                    } else {
                        st.attributeStart = i++;
                        st.tagState = TagState::AttributeName;
                    }
                    break;
                case TagState::BeforeValue:
                    // Blanks in a run: a page may put millions here.
                    while (i < n && is(p[i], kSpace))
                        ++i;
                    if (i == n)
                        break;
                    if (p[i] == '"' || p[i] == '\'') {
                        // The closing quote is chosen by the state, so the opening quote need not
                        // be kept.
                        st.tagState = p[i] == '"' ? TagState::DoubleQuoted : TagState::SingleQuoted;
                        st.valueStart = ++i;
                    } else if (p[i] == '>') {
                        complete = true;
                    } else {
                        st.valueStart = i;
                        st.tagState = TagState::Unquoted;
                    }
                    break;
                case TagState::DoubleQuoted:
                case TagState::SingleQuoted: {
                    const char quote = st.tagState == TagState::DoubleQuoted ? '"' : '\'';
                    const void *hit = std::memchr(p + i, quote, size_t(n - i));
                    if (!hit) {
                        i = n;
                        break;
                    }
                    i = static_cast<const char *>(hit) - p;
                    if (st.attributeIsHref) {
                        st.hrefStart = st.valueStart;
                        st.hrefEnd = i;
                    }
                    ++i;
                    st.tagState = TagState::AfterValue;
                    break;
                }
                case TagState::Unquoted:
                    while (i < n && !is(p[i], kValueEnd))
                        ++i;
                    if (i < n) {
                        if (st.attributeIsHref) {
                            st.hrefStart = st.valueStart;
                            st.hrefEnd = i;
                        }
                        st.tagState = TagState::BeforeAttribute;
                    }
                    break;
                case TagState::AfterValue:
                    // The loop guarantees i < n. One blank or "/" after a quoted value is skipped.
                    if (is(p[i], kSpace) || p[i] == '/')
                        ++i;
                    st.tagState = TagState::BeforeAttribute;
                    break;
                }
            }
            if (!complete)
                break; // i == n: the tag continues in the next chunk
            // Steps past the ">" before tagEnded, so parsing resumes after it.
            ++i; // the ">"
            tagEnded(b, p, b.m_addressScratch, st, sink);
            break;
        }
        }
    }
done:
    // The next call resumes here unless the head has moved past it.
    st.pos = i;
    // A tag is kept from its "<"; a comment's last bytes may begin its "-->".
    if (st.mode == Mode::Tag)
        b.m_head = st.start;
    else if (st.mode == Mode::Comment || st.mode == Mode::RawText)
        b.m_head = std::max(b.m_head, i - 3);
    else
        b.m_head = i;
    b.dropConsumed();
}

void ThoroughScanner::finish(PageBuffer &b, const AnchorSink &sink)
{
    finish(b, decodingAll(sink));
}

void ThoroughScanner::finish(PageBuffer &b, const LazyAnchorSink &sink)
{
    // An anchor still open when the page ends is handed on with the text collected so far.
    if (b.m_thorough.anchorOpen)
        emitAnchor(b, b.m_thorough, sink);
}

} // namespace tunetrawl
