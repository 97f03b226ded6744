#include "search/pagebuffer.h"

#include "search/anchortext.h"

#include <QStringDecoder>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace tunetrawl {

namespace {

// Windows-1252 where it differs from Latin-1; 0 marks the five unassigned bytes, which
// stay the C1 controls of the same number.
constexpr std::array<char16_t, 32> kWindows1252{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr std::array<std::string_view, 16> kWindows1252Labels{
    "windows-1252", "cp1252",   "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
    "l1",           "us-ascii", "ascii",    "cp819",      "ibm819",    "iso-ir-100",
    "csisolatin1",  "iso_8859-1:1987",      "ansi_x3.4-1968",
};

constexpr std::array<std::string_view, 3> kUtf8Labels{"utf-8", "utf8", "unicode-1-1-utf-8"};

// Where UTF-8 bytes can be cut without splitting a sequence: before a lead byte near
// the end whose sequence is not complete yet.
qsizetype completeUtf8Prefix(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<uchar>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// Widens ASCII bytes to UTF-16, sixteen a step; false at a byte that is not ASCII
// (`to` is then partly written).
bool widenAscii(const char *from, qsizetype n, char16_t *to)
{
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        if (_mm_movemask_epi8(v))
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i + 8), _mm_unpackhi_epi8(v, zero));
    }
    if (i < n && n >= 16) {
        // The last sixteen bytes, overlapping what is done.
        i = n - 16;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        if (_mm_movemask_epi8(v))
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i + 8), _mm_unpackhi_epi8(v, zero));
        return true;
    }
#endif
    uchar any = 0;
    for (; i < n; ++i) {
        any |= static_cast<uchar>(from[i]);
        to[i] = static_cast<uchar>(from[i]);
    }
    return any < 0x80;
}

} // namespace

void PageBuffer::clear()
{
    *this = PageBuffer();
}

void PageBuffer::setCharset(QByteArrayView label)
{
    const QByteArray name = label.trimmed().toByteArray().toLower();
    const std::string_view n(name.constData(), size_t(name.size()));
    m_charsetName.clear();
    m_charset = Charset::Utf8;
    if (n.empty() || std::find(kUtf8Labels.begin(), kUtf8Labels.end(), n) != kUtf8Labels.end())
        return;
    if (std::find(kWindows1252Labels.begin(), kWindows1252Labels.end(), n) != kWindows1252Labels.end()) {
        m_charset = Charset::Windows1252;
        return;
    }
    // Only charsets that keep ASCII as ASCII can be scanned as bytes.
    QStringDecoder probe(name.constData());
    if (probe.isValid() && QString(probe(QByteArrayView("<a href=\"x\">"))) == u"<a href=\"x\">") {
        m_charset = Charset::Other;
        m_charsetName = name;
    }
}

QString PageBuffer::decode(QByteArrayView b, qsizetype maxChars, bool cutAtEnd) const
{
    switch (m_charset) {
    case Charset::Utf8: {
        // A character takes at most four bytes, so this many hold the characters wanted.
        if (maxChars >= 0 && b.size() > 4 * maxChars + 4) {
            b = b.first(4 * maxChars + 4);
            cutAtEnd = true;
        }
        if (cutAtEnd)
            b = b.first(completeUtf8Prefix(b));
        QString s = QString::fromUtf8(b);
        if (maxChars >= 0 && s.size() > maxChars)
            s.truncate(maxChars);
        return s;
    }
    case Charset::Windows1252: {
        if (maxChars >= 0 && b.size() > maxChars)
            b = b.first(maxChars);
        QString s(b.size(), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(s.data());
        for (const char c : b) {
            const auto u = static_cast<uchar>(c);
            *out++ = (u >= 0x80 && u < 0xA0 && kWindows1252[u - 0x80]) ? kWindows1252[u - 0x80] : u;
        }
        return s;
    }
    case Charset::Other:
        break;
    }
    QStringDecoder decoder(m_charsetName.constData(), QStringDecoder::Flag::Stateless);
    QString s = decoder(b);
    if (maxChars >= 0 && s.size() > maxChars)
        s.truncate(maxChars);
    return s;
}

void PageBuffer::decodeInto(QString &out, QByteArrayView b, qsizetype maxChars, bool cutAtEnd) const
{
    // ASCII reads the same in UTF-8 and in Windows-1252, one character a byte; a cut
    // behind it (an incomplete character at the end) never reaches into it.
    if (m_charset != Charset::Other) {
        const qsizetype n = maxChars >= 0 ? std::min(b.size(), maxChars) : b.size();
        out.resize(n);
        if (widenAscii(b.data(), n, reinterpret_cast<char16_t *>(out.data())))
            return;
    }
    out = decode(b, maxChars, cutAtEnd);
}

inline QStringView PageBuffer::decodeVia(WideText &wide, QString &scratch, QByteArrayView b, qsizetype maxChars,
                                         bool cutAtEnd)
{
    if (m_charset != Charset::Other) {
        const qsizetype n = maxChars < 0 ? b.size() : std::min(b.size(), maxChars);
        if (widenAscii(b.data(), n, wide.room(n))) {
            wide.size = n;
            return wide.view();
        }
    }
    scratch = decode(b, maxChars, cutAtEnd);
    return scratch;
}

QStringView PageBuffer::decodeAddress(QByteArrayView b)
{
    return decodeVia(m_wideAddress, m_addressScratch, b, -1, false);
}

QStringView PageBuffer::decodeText(QByteArrayView b, qsizetype maxChars, bool cutAtEnd)
{
    return decodeVia(m_wideText, m_textScratch, b, maxChars, cutAtEnd);
}

QStringView AnchorAddress::text()
{
    if (!m_decoded) {
        m_text = m_page.decodeAddress(m_bytes);
        m_decoded = true;
    }
    return m_text;
}

QStringView PageBuffer::rest() const
{
    m_decodedRest = decode(bytes());
    return m_decodedRest;
}

QString PageBuffer::restText(qsizetype maxChars) const
{
    return decode(bytes(), maxChars, true);
}

bool PageBuffer::restContains(QByteArrayView needle) const
{
    return bytes().indexOf(needle) >= 0;
}

qsizetype PageBuffer::dropConsumed()
{
    // Copy the rest only when it is no bigger than what it frees: amortised O(1) per
    // consumed byte, and the buffer stays below twice the rest.
    if (m_head == 0 || m_head < size())
        return 0;
    const qsizetype shift = m_head;
    const qsizetype rest = size();
    // Moved to the front in place: the storage is reused by the next chunk instead of
    // being allocated again for every chunk.
    char *data = m_bytes.data();
    std::memmove(data, data + shift, size_t(rest));
    m_bytes.truncate(rest);
    // Give back what a long stretch without cuttable anchors made the buffer grow to.
    if (m_bytes.capacity() > kKeptCapacity && m_bytes.capacity() > 4 * rest)
        m_bytes.squeeze();
    m_head = 0;
    m_anchorFrom = std::max<qsizetype>(0, m_anchorFrom - shift);
    for (Search *s : {&m_anchor, &m_equals, &m_restClose, &m_addressEnd, &m_textClose, &m_quote}) {
        s->from = std::max<qsizetype>(0, s->from - shift);
        s->scanned = std::max<qsizetype>(0, s->scanned - shift);
        if (s->found >= 0) {
            s->found -= shift;
            if (s->found < 0) // behind the rest: forget it
                *s = Search();
        }
    }
    if (m_valueEquals >= 0) {
        m_valueEquals -= shift;
        m_valueFrom -= shift;
        if (m_valueEquals < 0)
            m_valueEquals = -1;
    }
    m_thorough.shift(shift);
    return shift;
}

} // namespace tunetrawl
