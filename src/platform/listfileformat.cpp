/*
 * Turns list items into tab-separated UTF-8 lines and back. appendLine escapes the caption and
 * second text and writes the number and icon in decimal. parse decides once, for the whole buffer,
 * whether it is read as strict UTF-8 or as Windows-1252, then splits it into lines. It skips blank
 * lines and lines starting with '#', and hands the rest to parseLine, which uses unescape and
 * parseInt32. Escaping on write and unescaping on read mirror each other, so a caption starting
 * with '#' or a byte order mark survives a round trip. Lines that fail to parse are dropped
 * without notice.
 */
#include "platform/listfileformat.h"

#include <QStringDecoder>

#include <limits>
#include <optional>

namespace tunetrawl {

namespace {

constexpr QChar ByteOrderMark(0xFEFF);

constexpr char HexDigits[] = "0123456789ABCDEF";

// Only the low byte of `code` is written, as two uppercase digits; for example 0x7F gives "\x7F".
void appendHexEscape(QByteArray &out, uint code)
{
    out.append("\\x", 2);
    out.append(HexDigits[(code >> 4) & 0xF]);
    out.append(HexDigits[code & 0xF]);
}

// Escapes backslash and every control character (C0, DEL and C1), so that a field never
// holds a raw tab or line break and the file stays readable in any editor.
void appendEscaped(QByteArray &out, const QString &text, bool escapeLeadingHash)
{
    const QByteArray utf8 = text.toUtf8();
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.constData());
    const qsizetype n = utf8.size();
    qsizetype plainFrom = 0;
    // Copies the run of bytes since the last escape with one append rather than byte by byte.
    auto flushPlain = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            out.append(utf8.constData() + plainFrom, upTo - plainFrom);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        // U+0080..U+009F are encoded as C2 80..C2 9F, so the two-byte pair is escaped by its code
        // point: C2 85 becomes "\x85", and unescape turns that back into U+0085.
        const bool c1 = c == 0xC2 && i + 1 < n && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F;
        // Every other byte of 0x80 or above passes through, so multibyte characters are copied
        // unchanged. A leading '#' in a caption becomes "\x23", so the loader does not take the
        // line for a comment.
        if (c >= 0x20 && c != 0x7F && c != '\\' && !c1 && !(i == 0 && c == '#' && escapeLeadingHash))
            continue;
        flushPlain(i);
        switch (c) {
        case '\\': out.append("\\\\", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case 0: out.append("\\0", 2); break;
        default:
            if (c1) {
                appendHexEscape(out, p[i + 1]);
                ++i;
            } else {
                appendHexEscape(out, c);
            }
        }
        // Also covers the skipped second byte of a C1 pair, since `i` has already moved past it.
        plainFrom = i + 1;
    }
    flushPlain(n);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Windows-1252 at 0x80..0x9F; the five unassigned codes keep their C1 value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        *out++ = QChar(c >= 0x80 && c <= 0x9F ? Cp1252High[c - 0x80] : char16_t(c));
    }
    return text;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        // E0 needs A0 or above (no overlong forms), and ED stops at 9F (no surrogates). F0 needs
        // 90 or above, and F4 stops at 8F (nothing above U+10FFFF). Lead bytes 80..C1 and F5..FF
        // are rejected below.
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // `n - i <= more` means the sequence is cut off at the end of the buffer.
        if (n - i <= more || p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k <= more; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// Unknown or cut-off escapes are kept as written, so a hand-edited backslash is not lost.
QString unescape(QByteArrayView field, bool utf8Text)
{
    QString text;
    if (utf8Text) {
        // fromUtf8() would drop a leading U+FEFF of every field.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        text = utf8.decode(field);
    } else {
        text = fromWindows1252(field);
    }
    // Without a backslash there is nothing to unescape, so the decoded text is returned as is.
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A backslash as the last character is kept.
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            out.append(c);
            continue;
        }
        const char16_t next = text.at(i + 1).unicode();
        switch (next) {
        case '\\': out.append(QLatin1Char('\\')); ++i; continue;
        case 't': out.append(QLatin1Char('\t')); ++i; continue;
        case 'n': out.append(QLatin1Char('\n')); ++i; continue;
        case 'r': out.append(QLatin1Char('\r')); ++i; continue;
        case '0': out.append(QChar(0)); ++i; continue;
        case 'x':
            // Exactly two hex digits must follow, so values stay within 0..255. A short "\x4" at
            // the end of a field is kept literally.
            if (i + 3 < n) {
                const int hi = hexValue(text.at(i + 2));
                const int lo = hexValue(text.at(i + 3));
                if (hi >= 0 && lo >= 0) {
                    out.append(QChar(char16_t(hi * 16 + lo)));
                    i += 3;
                    continue;
                }
            }
            break;
        default: break;
        }
        // An unknown escape such as "\q" keeps its backslash, and the next character is handled on
        // the next pass as ordinary text.
        out.append(c);
    }
    return out;
}

// A decimal 32-bit integer, blanks around it tolerated for hand-edited files.
std::optional<qint32> parseInt32(QByteArrayView field)
{
    const QByteArrayView t = field.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i >= t.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

// Splits off at most four fields: a line of millions of tabs costs no more than a short one.
std::optional<ListItem> parseLine(QByteArrayView line, bool utf8Text)
{
    // Text after a fourth tab is ignored: "a\tb\t5\t2\tx" gives icon 2. Missing fields keep their
    // defaults, so "abc" alone gives number 0 and icon -1.
    constexpr int MaxFields = 4;
    QByteArrayView fields[MaxFields];
    int count = 0;
    qsizetype from = 0;
    while (count < MaxFields) {
        const qsizetype tab = line.indexOf('\t', from);
        fields[count++] = line.sliced(from, (tab < 0 ? line.size() : tab) - from);
        if (tab < 0)
            break;
        from = tab + 1;
    }
    ListItem item;
    item.caption = unescape(fields[0], utf8Text);
    if (count > 1)
        item.text2 = unescape(fields[1], utf8Text);
    if (count > 2) {
        // A number or icon that is present but not a valid 32-bit integer drops the whole line.
        const auto number = parseInt32(fields[2]);
        if (!number)
            return std::nullopt;
        item.number = *number;
    }
    if (count > 3) {
        const auto icon = parseInt32(fields[3]);
        if (!icon)
            return std::nullopt;
        item.icon = *icon;
    }
    return item;
}

} // namespace

namespace ListFileFormat {

void appendLine(QByteArray &out, const ListItem &item, bool first)
{
    // The loader drops one leading byte order mark; a caption that really starts with one
    // gets an extra mark so that it survives.
    if (first && item.caption.startsWith(ByteOrderMark))
        out.append(QString(ByteOrderMark).toUtf8());
    appendEscaped(out, item.caption, true);
    out.append('\t');
    appendEscaped(out, item.text2, false);
    out.append('\t');
    // Written in plain decimal so that parseInt32 reads it back exactly.
    out.append(QByteArray::number(item.number));
    out.append('\t');
    out.append(QByteArray::number(item.icon));
    out.append('\n');
}

QList<ListItem> parse(const QByteArray &data)
{
    const QByteArray bom = QString(ByteOrderMark).toUtf8();
    // Files written by other programs may be in the old Western code page.
    const bool utf8Text = isValidUtf8(data);
    QList<ListItem> items;
    // The byte order mark is skipped only in UTF-8 mode; in Windows-1252 those bytes are read as
    // text.
    qsizetype start = utf8Text && data.startsWith(bom) ? bom.size() : 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        qsizetype lineEnd = end;
        // Handles CRLF line ends; a lone CR elsewhere stays in the field.
        if (lineEnd > start && data.at(lineEnd - 1) == '\r')
            --lineEnd;
        const QByteArrayView line = QByteArrayView(data).sliced(start, lineEnd - start);
        start = end + 1;
        // A saved item never yields an empty line, because appendLine always writes three tabs.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (auto item = parseLine(line, utf8Text))
            items.append(std::move(*item));
    }
    return items;
}

} // namespace ListFileFormat

} // namespace tunetrawl
