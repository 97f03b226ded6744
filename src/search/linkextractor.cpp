#include "search/linkextractor.h"

#include "search/pagebuffer.h"
#include "search/textscan.h"

#include <algorithm>

namespace tunetrawl {

namespace {

// ASCII letters compared without regard to case; bytes of other characters never
// match the letters of the needles.
inline bool isLetter(char c, char lower) { return (c | 0x20) == lower; }

qsizetype findAnchorStart(QByteArrayView t, qsizetype from)
{
    // "A HREF": candidates are a blank followed by an "H".
    const char *p = t.data();
    const qsizetype n = t.size();
    for (qsizetype i = from + 2; i + 3 < n; ++i) {
        i = TextScan::indexOfLetterAfter(t, i, ' ', 'h');
        if (i < 0 || i + 3 >= n)
            return -1;
        if (isLetter(p[i - 2], 'a') && isLetter(p[i + 1], 'r') && isLetter(p[i + 2], 'e')
            && isLetter(p[i + 3], 'f'))
            return i - 2;
    }
    return -1;
}

qsizetype findClose(QByteArrayView t, qsizetype from)
{
    // "</A>"
    const char *p = t.data();
    const qsizetype n = t.size();
    for (qsizetype i = from; i + 3 < n; ++i) {
        i = TextScan::indexOfPair(t, i, '<', '/');
        if (i < 0 || i + 3 >= n)
            return -1;
        if (isLetter(p[i + 2], 'a') && p[i + 3] == '>')
            return i;
    }
    return -1;
}

template <char C>
qsizetype findChar(QByteArrayView t, qsizetype from)
{
    return TextScan::indexOf(t, from, C);
}

// The next occurrence at or after x, reusing what the previous search of this needle
// learnt: while x only moves forward, each byte is scanned about once.
template <class Find>
qsizetype nextFrom(PageBuffer::Search &s, QByteArrayView t, qsizetype x, qsizetype needleLength,
                   Find find)
{
    qsizetype start = x;
    if (x >= s.from) {
        if (s.found >= x)
            return s.found;
        if (s.found < 0)
            start = std::max(x, s.scanned - needleLength + 1);
    }
    s.from = x;
    s.found = find(t, start);
    s.scanned = t.size();
    return s.found;
}

inline bool isBlankOrQuote(char c) { return c == ' ' || c == '"'; }

// How far the quick search for an anchor's end looks before leaving it to the searches
// that remember their progress (no further than an anchor text is read).
constexpr qsizetype kQuickReach = 1024;

// Where the quick search found an anchor's parts.
struct QuickAnchor
{
    qsizetype gt;        // the ">" ending the address
    qsizetype quote;     // the first '"' behind the "=" if before gt, else -1
    qsizetype close;     // the first "</A>" behind gt
    bool siteMarkChar;   // an "@" may lie between gt and close
};

// One pass over the address and one over the text, within a short reach of bytes
// already here: what the searches below find for nearly every anchor, found at once.
// False when some part lies beyond the reach. `restClose` is what the search for a
// "</A>" behind the address learnt before.
bool quickAnchor(QByteArrayView t, qsizetype h, const PageBuffer::Search &restClose, QuickAnchor &q)
{
    const qsizetype end = t.size();
    const QByteArrayView address = t.first(std::min(end, h + kQuickReach));
    q.quote = -1;
    q.gt = TextScan::indexOfEither(address, h, '>', '"');
    if (q.gt >= 0 && t[q.gt] == '"') {
        q.quote = q.gt;
        q.gt = TextScan::indexOf(address, q.quote + 1, '>');
    }
    if (q.gt < 0)
        return false;
    const qsizetype textStart = q.gt + 1;
    if (restClose.from <= textStart) {
        // An anchor whose text runs on: that search knows where its "</A>" is, or that
        // none has arrived yet.
        if (restClose.found < 0)
            return false;
        if (restClose.found >= textStart) {
            q.close = restClose.found;
            q.siteMarkChar = true;
            return true;
        }
    }
    const QByteArrayView text = t.first(std::min(end, textStart + kQuickReach));
    const char *p = text.data();
    q.siteMarkChar = false;
    for (qsizetype i = textStart; i + 3 < text.size(); ++i) {
        i = TextScan::indexOfPairNoting(text, i, '<', '/', '@', q.siteMarkChar);
        if (i < 0 || i + 3 >= text.size())
            return false;
        if (isLetter(p[i + 2], 'a') && p[i + 3] == '>') {
            q.close = i;
            return true;
        }
    }
    return false;
}

int hexValue(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// An anchor's text as the page wrote it, decoded on demand.
class LiteralText final : public AnchorText
{
public:
    // `noSiteMarkChar`: the bytes surely hold no "@".
    LiteralText(PageBuffer &page, QByteArrayView bytes, bool cutAtEnd, bool noSiteMarkChar)
        : m_page(page), m_bytes(bytes), m_cutAtEnd(cutAtEnd), m_noSiteMarkChar(noSiteMarkChar)
    {
    }

    bool mayContain(char c) const override
    {
        // An ASCII byte decodes to that character and no other byte does, in the
        // charsets read as bytes.
        if (m_page.charset() == PageBuffer::Charset::Other)
            return true;
        if (c == '@' && m_noSiteMarkChar)
            return false;
        return TextScan::indexOf(m_bytes, 0, c) >= 0;
    }

    QStringView text() override
    {
        if (!m_decoded) {
            m_text = m_page.decodeText(m_bytes, LinkExtractor::kMaxAnchorText, m_cutAtEnd);
            if (m_text.size() == 1)
                m_text = m_text.first(0);
            m_decoded = true;
        }
        return m_text;
    }

private:
    PageBuffer &m_page;
    QStringView m_text;
    QByteArrayView m_bytes;
    bool m_cutAtEnd;
    bool m_noSiteMarkChar;
    bool m_decoded = false;
};

LinkExtractor::LazyAddressSink decodingAll(const LinkExtractor::AnchorSink &sink)
{
    return [&sink](AnchorAddress &address, AnchorText &text) { sink(address.text(), text.text()); };
}

LinkExtractor::LazyAddressSink decodingAddress(const LinkExtractor::LazyAnchorSink &sink)
{
    return [&sink](AnchorAddress &address, AnchorText &text) { sink(address.text(), text); };
}

} // namespace

void LinkExtractor::ExtractLinks(PageBuffer &page, const bool &stopFlag, const AnchorSink &sink)
{
    scan(page, stopFlag, decodingAll(sink), false);
}

void LinkExtractor::ExtractLinks(PageBuffer &page, const bool &stopFlag, const LazyAnchorSink &sink)
{
    scan(page, stopFlag, decodingAddress(sink), false);
}

void LinkExtractor::ExtractLinks(PageBuffer &page, const bool &stopFlag, const LazyAddressSink &sink)
{
    scan(page, stopFlag, sink, false);
}

void LinkExtractor::scan(PageBuffer &b, const bool &stopFlag, const LazyAddressSink &sink, bool pageEnded)
{
    // The chunk was just appended by a library copy.
    TextScan::clearUpperVectorState();
    const QByteArrayView t(b.m_bytes);
    const qsizetype end = t.size();
    while (!stopFlag) {
        const qsizetype a = nextFrom(b.m_anchor, t, std::max(b.m_head, b.m_anchorFrom), 6,
                                     findAnchorStart);
        if (a < 0) {
            // Nothing is pending: only the end of the rest can still matter.
            qsizetype keepFrom = std::max(b.m_head, end - PageBuffer::kKeptRest);
            if (b.m_charset == PageBuffer::Charset::Utf8)
                while (keepFrom < end && (uchar(t[keepFrom]) & 0xC0) == 0x80)
                    ++keepFrom; // not inside a character
            b.m_head = keepFrom;
            break;
        }
        b.m_head = b.m_anchorFrom = a;

        // Without "=" yet, the anchor stays whole for the next chunk.
        // Nearly always right behind the "A HREF".
        const qsizetype eq = a + 6 < end && t[a + 6] == '=' ? a + 6 : nextFrom(b.m_equals, t, a, 1, findChar<'='>);
        if (eq < 0)
            break;
        qsizetype h = b.m_valueEquals == eq ? b.m_valueFrom : eq + 1;
        const qsizetype skipFrom = h;
        while (h < end && isBlankOrQuote(t[h]))
            ++h;
        b.m_valueSkipSteps += h - skipFrom;
        b.m_valueEquals = eq;
        b.m_valueFrom = h;

        QuickAnchor q;
        qsizetype gt, quote, close;
        bool siteMarkChar = true;
        if (quickAnchor(t, h, b.m_restClose, q)) {
            // A "</A>" behind the address is one behind the "=" too.
            gt = q.gt;
            quote = q.quote;
            close = q.close;
            siteMarkChar = q.siteMarkChar;
        } else {
            // A "</A>" anywhere in the rest completes the anchor (its ">" implies one).
            // Until one arrives the anchor stays whole, from its "A HREF" on: where the
            // network happens to split a page must not decide which links are found.
            const qsizetype restClose = nextFrom(b.m_restClose, t, h, 4, findClose);
            if (restClose < 0)
                break;
            gt = nextFrom(b.m_addressEnd, t, h, 1, findChar<'>'>);
            quote = nextFrom(b.m_quote, t, h, 1, findChar<'"'>);
            // Nearly always the "</A>" just found: none lies between the address and it.
            close = restClose > gt ? restClose : nextFrom(b.m_textClose, t, gt + 1, 4, findClose);
        }

        qsizetype addressEnd = gt;
        while (addressEnd > h && isBlankOrQuote(t[addressEnd - 1]))
            --addressEnd;
        if (quote >= 0 && quote < addressEnd)
            addressEnd = quote;

        const qsizetype textStart = gt + 1;
        // A text without its "</A>" runs to the end of the page; it waits for more of
        // the page until no later byte could change it.
        const qsizetype textEnd = close >= 0 ? std::min(close, textStart + kMaxAnchorTextBytes)
                                             : std::min(end, textStart + kMaxAnchorTextBytes);
        if (close < 0 && !pageEnded && textEnd < textStart + kMaxAnchorTextBytes)
            break;
        b.m_head = h;
        // Both end at ASCII delimiters, so neither splits a character, except a text
        // cut at its longest.
        AnchorAddress address(b, t.sliced(h, addressEnd - h));
        LiteralText text(b, t.sliced(textStart, textEnd - textStart),
                         textEnd != close, !siteMarkChar);

        // The next search starts behind the address: the rest still begins at it.
        b.m_anchorFrom = textStart;
        sink(address, text);
        // The sink may have copied strings by library code.
        TextScan::clearUpperVectorState();
    }
    b.dropConsumed();
}

void LinkExtractor::finish(PageBuffer &page, const AnchorSink &sink)
{
    finish(page, decodingAll(sink));
}

void LinkExtractor::finish(PageBuffer &page, const LazyAnchorSink &sink)
{
    finish(page, decodingAddress(sink));
}

void LinkExtractor::finish(PageBuffer &page, const LazyAddressSink &sink)
{
    const bool noStop = false;
    scan(page, noStop, sink, true);
}

void LinkExtractor::CutandStore(QString &temp)
{
    if (TextScan::indexOf(QStringView(temp), 0, u'%') < 0)
        return;
    QString out;
    out.reserve(temp.size());
    appendDecodedEscapes(out, temp);
    temp = std::move(out);
}

void LinkExtractor::appendDecodedEscapes(QString &out, QStringView temp)
{
    const qsizetype n = temp.size();
    qsizetype i = TextScan::indexOf(temp, 0, u'%');
    if (i < 0) {
        out.append(temp);
        return;
    }
    // Each replacement is shorter than what it replaces: the result fits in the
    // link's length and is written in place.
    const qsizetype base = out.size();
    out.resize(base + n);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data()) + base;
    const char16_t *p = temp.utf16();
    // Runs between escapes are short: copied here rather than by a library call.
    char16_t *o = begin;
    for (qsizetype k = 0; k < i; ++k)
        *o++ = p[k];
    // The character now at position i: a replacement leaves its result in the last
    // position it covers, so a decoded "%" is decoded again with what follows it.
    char16_t current = u'%';
    for (;;) {
        if (current == u'%') {
            const int high = i + 1 < n ? hexValue(p[i + 1]) : -1;
            const int low = i + 2 < n ? hexValue(p[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                current = char16_t(high * 16 + low);
                i += 2;
            } else {
                current = u' ';
                i += std::min<qsizetype>(2, n - i - 1);
            }
            continue;
        }
        *o++ = current;
        if (++i >= n)
            break;
        const qsizetype next = TextScan::indexOf(temp, i, u'%');
        const qsizetype stop = next < 0 ? n : next;
        for (qsizetype k = i; k < stop; ++k)
            *o++ = p[k];
        if (next < 0)
            break;
        i = next;
        current = u'%';
    }
    out.resize(base + (o - begin));
}

} // namespace tunetrawl
