#include "search/resultstree.h"

#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/linkextractor.h"
#include "search/textscan.h"
#include "search/weblink.h"
#include "settings/setup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tunetrawl {

namespace {

constexpr qsizetype kLongestExtension = 6;
// Captions up to this long are cut from their anchor texts on the stack.
constexpr qsizetype kCaptionOnStack = 512;

// An upper-case ASCII extension of at most six characters packed into one number, so
// that looking one up is a few integer compares.
template<typename Char>
constexpr quint64 packExtension(std::basic_string_view<Char> e)
{
    quint64 v = 0;
    for (Char c : e)
        v = v << 8 | quint64(c & 0xff);
    return v << 8 | quint64(e.size());
}

struct ExtensionSlot
{
    quint64 extension = 0; // 0: free (a packed extension holds its length)
    int typeCode = 0;
    MediaOption option{};
};

constexpr size_t kExtensionSlots = 128; // a power of two, well above the extensions

constexpr size_t slotOf(quint64 packed)
{
    return size_t((packed * 0x9E3779B97F4A7C15ULL) >> 57) & (kExtensionSlots - 1);
}

// Every extension of the media table in a small hash table built by the compiler: every
// anchor of a page is looked up. Inserted in table order, so of equal extensions the
// first in the table is found first.
constexpr auto kExtensions = [] {
    std::array<ExtensionSlot, kExtensionSlots> table{};
    for (const MediaOptionInfo &row : kMediaOptions)
        forEachExtension(row.extensions, [&](std::string_view e) {
            const quint64 packed = packExtension(e);
            size_t at = slotOf(packed);
            while (table[at].extension != 0)
                at = (at + 1) & (kExtensionSlots - 1);
            table[at] = {packed, row.typeCode, row.option};
        });
    return table;
}();

// The slot of a packed extension, or -1. Plain numbers are handed around on the hot
// path: small structs returned through the stack stall on store forwarding.
int slotOfExtension(quint64 packed)
{
    for (size_t at = slotOf(packed); kExtensions[at].extension != 0; at = (at + 1) & (kExtensionSlots - 1))
        if (kExtensions[at].extension == packed)
            return int(at);
    return -1;
}

std::optional<ResultsTree::MediaType> mediaTypeInSlot(int slot)
{
    if (slot < 0)
        return std::nullopt;
    return ResultsTree::MediaType{kExtensions[size_t(slot)].typeCode, kExtensions[size_t(slot)].option};
}

std::optional<ResultsTree::MediaType> lookUpExtension(quint64 packed)
{
    return mediaTypeInSlot(slotOfExtension(packed));
}

static_assert([] {
    bool fits = true;
    for (const MediaOptionInfo &row : kMediaOptions)
        forEachExtension(row.extensions, [&](std::string_view e) {
            fits = fits && qsizetype(e.size()) <= kLongestExtension;
            for (char c : e)
                fits = fits && c > ' ' && c < 0x7f && !(c >= 'a' && c <= 'z');
        });
    return fits;
}(), "the lookup packs upper-case ASCII extensions of at most six characters");

bool containsSiteMark(QStringView s)
{
    for (qsizetype at = TextScan::indexOf(s, 0, u'@'); at >= 0 && at + 2 < s.size();
         at = TextScan::indexOf(s, at + 1, u'@'))
        if (s[at + 1] == u'@' && s[at + 2] == u'@')
            return true;
    return false;
}

// Only blanks count, as everywhere in the program's texts.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.sliced(b, e - b);
}

// Scheme and host of an engine's template: cut before the first "/" from the ninth
// character on (behind "http://" and "https://"), one trailing "." dropped.
QStringView linkBase(QStringView addressTemplate)
{
    QStringView base = addressTemplate;
    const qsizetype slash = TextScan::indexOf(base, 8, u'/');
    if (slash >= 0)
        base.truncate(slash);
    if (base.endsWith(u'.'))
        base.chop(1);
    return base;
}

// The link as the tree keeps it: escapes decoded, and a link beginning with "/"
// completed with the scheme and host of the engine's template. `scratch` is reused.
// `asWritten` tells whether the link is `filen` unchanged.
QString completeLink(QStringView filen, QStringView addressTemplate, QString &scratch,
                     bool &asWritten)
{
    asWritten = false;
    // Nearly every link is free of escapes: then it is built in one allocation.
    if (TextScan::indexOf(filen, 0, u'%') < 0) {
        if (!filen.startsWith(u'/')) {
            asWritten = true;
            return filen.toString();
        }
        const QStringView base = linkBase(addressTemplate);
        QString link;
        link.reserve(base.size() + filen.size());
        link.append(base);
        link.append(filen);
        return link;
    }
    scratch.resize(0);
    LinkExtractor::appendDecodedEscapes(scratch, filen);
    if (!scratch.startsWith(u'/'))
        return QStringView(scratch).toString(); // a copy of its own: scratch is reused
    const QStringView base = linkBase(addressTemplate);
    QString link;
    link.reserve(base.size() + scratch.size());
    link.append(base);
    link.append(scratch);
    return link;
}

} // namespace

ResultsTree::ResultsTree(ItemList &tree, ItemList &sites, Setup &setup, const MainView &view)
    : m_tree(tree), m_sites(sites), m_setup(setup), m_view(view)
{
}

int ResultsTree::count() const { return m_tree.count(); }

int ResultsTree::keptCount() const { return m_tree.count() + m_sites.count(); }

ResultsTree::Batch::Batch(ResultsTree &results) : m_results(results)
{
    m_results.m_tree.beginBatch();
    m_results.m_sites.beginBatch();
}

ResultsTree::Batch::~Batch()
{
    m_results.m_sites.endBatch();
    m_results.m_tree.endBatch();
}

std::optional<ResultsTree::MediaType> ResultsTree::mediaType(QStringView upperExtension)
{
    if (upperExtension.size() > kLongestExtension)
        return std::nullopt;
    for (QChar c : upperExtension)
        if (c.unicode() >= 0x80)
            return std::nullopt; // every extension of the table is ASCII
    const quint64 packed =
        packExtension(std::u16string_view(upperExtension.utf16(), size_t(upperExtension.size())));
    return lookUpExtension(packed);
}

namespace {

// Index of the first "<" or ">" at or after `from`, or n.
qsizetype indexOfAngle(const char16_t *p, qsizetype from, qsizetype n)
{
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i open = _mm_set1_epi16(short(u'<'));
    const __m128i close = _mm_set1_epi16(short(u'>'));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, open), _mm_cmpeq_epi16(v, close));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hit)))
            return i + std::countr_zero(mask) / 2;
    }
#endif
    while (i < n && p[i] != u'<' && p[i] != u'>')
        ++i;
    return i;
}

// A caption as the tree keeps it, written into `out`, which has room for the whole name;
// returns the length written. HTML tags are removed: each "<" that comes before the first
// ">" after it is cut out up to that ">"; text after an unmatched "<" or a stray ">" stays
// as it is.
qsizetype cutTags(QStringView name, char16_t *out)
{
    // Each cut leaves a prefix without "<" or ">", so one pass decides every cut: text
    // is kept up to a "<", which opens a tag when a ">" follows it; a ">" met first, or a
    // "<" without any ">" after it, ends the cutting and the rest stays as it is.
    char16_t *const start = out;
    const char16_t *p = name.utf16();
    const qsizetype n = name.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype angle = indexOfAngle(p, i, n);
        // Runs between tags are short: copied here rather than by a library call.
        for (; i < angle; ++i)
            *out++ = p[i];
        if (i == n || p[i] == u'>')
            break;
        const qsizetype close = TextScan::indexOf(name, i + 1, u'>');
        if (close < 0)
            break;
        i = close + 1;
    }
    std::copy(p + i, p + n, out);
    return (out - start) + (n - i);
}

} // namespace

qint32 ResultsTree::newItemMark(int count)
{
    // The count-based mark would reach the retired mark with the twentieth file and
    // make it impossible to retrieve; a new item is never born retired.
    const qint32 mark = count - 1;
    return mark == kRetiredMark ? kRetiredMark + 1 : mark;
}

namespace {

// typeOfTail: the last six characters are not plain ASCII; look at the characters.
constexpr int kUnknownTail = -2;

// The last eight characters of a link as bytes, the last in the top byte and zero bytes
// before the link's start; a character beyond ASCII may be any byte with its top bit set.
// The dot of an extension lies in the last six. Returns the slot of its extension, -1
// for none, or kUnknownTail.
int typeOfTail(quint64 v)
{
    static_assert(kLongestExtension == 6);
    constexpr quint64 kTail = 0xFFFFFFFFFFFF0000ULL;
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    constexpr quint64 kLow = 0x7F7F7F7F7F7F7F7FULL;
    v &= kTail;
    if (v & kHigh)
        return kUnknownTail;
    // A top bit for each byte that is a ".": exact, as no byte carries into the next.
    const quint64 x = v ^ 0x2E2E2E2E2E2E2E2EULL;
    const quint64 dots = ~(((x & kLow) + kLow) | x | kLow) & kTail;
    if (dots == 0)
        return -1;
    const int dot = (63 - std::countl_zero(dots)) / 8; // the last "."
    const int length = 8 - dot;
    // Lower-case letters upper-cased: 'a' to 'z' are the bytes reaching 0x80 by adding
    // 0x1F but not by adding 5.
    const quint64 lower = (v + 0x1F1F1F1F1F1F1F1FULL) & ~(v + 0x0505050505050505ULL) & kHigh;
    v -= lower >> 2;
    // The extension's first character in its top byte, as packExtension has it.
    const quint64 packed = __builtin_bswap64(v) & ((quint64(1) << (8 * length)) - 1);
    return slotOfExtension(packed << 8 | quint64(length));
}

quint64 tailOf(QByteArrayView link)
{
    quint64 v = 0;
    const qsizetype n = link.size();
    if (n >= 8) {
        std::memcpy(&v, link.data() + n - 8, 8);
        if constexpr (std::endian::native == std::endian::big)
            v = __builtin_bswap64(v);
        return v;
    }
    for (qsizetype i = 0; i < n; ++i)
        v |= quint64(uchar(link[i])) << (8 * (8 - n + i));
    return v;
}

quint64 tailOf(QStringView link)
{
    quint64 v = 0;
    const qsizetype n = link.size();
    const char16_t *p = link.utf16();
#ifdef __SSE2__
    if (n >= 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 8));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(short(0xFF80))),
                                              _mm_setzero_si128());
        const __m128i bytes = _mm_or_si128(_mm_and_si128(c, ascii), _mm_andnot_si128(ascii, _mm_set1_epi16(0xFF)));
        return quint64(_mm_cvtsi128_si64(_mm_packus_epi16(bytes, bytes)));
    }
#endif
    for (qsizetype i = std::max<qsizetype>(0, n - 8); i < n; ++i)
        v |= quint64(p[i] < 0x80 ? p[i] : 0xFF) << (8 * (8 - n + i));
    return v;
}

} // namespace

std::optional<ResultsTree::MediaType> ResultsTree::mediaTypeOfLink(QStringView link)
{
    if (const int slot = typeOfTail(tailOf(link)); slot != kUnknownTail)
        return mediaTypeInSlot(slot);
    // A character beyond ASCII near the end: only the last few characters can hold the
    // dot of a table extension.
    const qsizetype stop = std::max<qsizetype>(0, link.size() - kLongestExtension);
    qsizetype dot = link.size() - 1;
    while (dot >= stop && link[dot] != u'.')
        --dot;
    if (dot < stop)
        return std::nullopt;
    const QStringView extension = link.sliced(dot);
    quint64 packed = 0;
    for (const QChar ch : extension) {
        const char16_t c = ch.unicode();
        if (c >= 0x80)
            return mediaType(extension.toString().toUpper());
        packed = packed << 8 | (c >= u'a' && c <= u'z' ? c - 0x20 : c);
    }
    return lookUpExtension(packed << 8 | quint64(extension.size()));
}

bool ResultsTree::AddtoTree(QStringView filen, QStringView name, const QString &slotTemplate)
{
    DecodedAnchorText text(name);
    return AddtoTree(filen, text, slotTemplate);
}

bool ResultsTree::AddtoTree(AnchorAddress &filen, AnchorText &name, const QString &slotTemplate)
{
    m_setup.ensureLoaded();
    // An ASCII end of the address reads the same in the page's bytes: an anchor of no
    // wanted type that cannot mark a site is dropped without decoding its address.
    if (filen.asciiBytesAreCharacters()) {
        if (const int slot = typeOfTail(tailOf(filen.bytes())); slot != kUnknownTail) {
            const bool wanted = slot >= 0 && m_setup.isSelected(kExtensions[size_t(slot)].option);
            if (!wanted && !name.mayContain('@'))
                return false;
            return addLink(filen.text(), name, slotTemplate, wanted ? kExtensions[size_t(slot)].typeCode : -1);
        }
    }
    return AddtoTree(filen.text(), name, slotTemplate);
}

bool ResultsTree::AddtoTree(QStringView filen, AnchorText &name, const QString &slotTemplate)
{
    m_setup.ensureLoaded();
    // A link of blanks has no extension.
    const std::optional<MediaType> type = mediaTypeOfLink(filen);
    return addLink(filen, name, slotTemplate, type && m_setup.isSelected(type->option) ? type->typeCode : -1);
}

bool ResultsTree::addLink(QStringView filen, AnchorText &name, const QString &slotTemplate, int wantedType)
{
    // "@@@" marks the maker's web-site anchors, whatever their address.
    if (name.mayContain('@') && containsSiteMark(name.text()))
        return addWebSite(filen, name.text());
    if (wantedType < 0)
        return false;
    // Duplicates are judged by the link as the page wrote it, before decoding.
    const ItemList::Text2Key written = m_tree.text2Key(filen);
    if (m_tree.findText2(written) >= 0)
        return false;

    bool asWritten = false;
    QString link = completeLink(filen, slotTemplate, m_linkScratch, asWritten);

    // Web links first: they are the most.
    if (!(m_setup.httpLinks() == Setup::Checked && containsWebLink(link))
        && !(m_setup.ftpLinks() == Setup::Checked && containsFtpLink(link)))
        return false;

    // Appended: the position "count - 1" asks for the end of the list.
    const int mark = newItemMark(m_tree.count());
    // Cut on the stack (a long text on the heap): most captions equal a recent one, whose
    // copy they share, and the others are allocated once at their final length.
    const QStringView text = name.text();
    char16_t onStack[kCaptionOnStack];
    std::unique_ptr<char16_t[]> onHeap;
    char16_t *buffer = onStack;
    if (text.size() > kCaptionOnStack) {
        onHeap = std::make_unique_for_overwrite<char16_t[]>(size_t(text.size()));
        buffer = onHeap.get();
    }
    QStringView caption(buffer, cutTags(text, buffer));
    if (caption.startsWith(u'\n'))
        caption = caption.sliced(1);
    TextScan::clearUpperVectorState(); // after the library's copies
    // Most links are kept as written: their key serves the list's index too.
    m_tree.appendSharing(caption, std::move(link), mark, wantedType,
                         asWritten ? &written : nullptr);
    return true;
}

bool ResultsTree::addWebSite(QStringView filen, QStringView name)
{
    QString caption = trimBlanks(name.first(name.indexOf(u"@@@"))).toString();
    if (caption.isEmpty())
        caption = QStringLiteral("Unspecified/See Website");
    const qsizetype at = filen.indexOf(u"@@@");
    const QString link = (at >= 0 ? trimBlanks(filen.first(at)) : filen).toString();

    if (m_view.viewOption() == MainView::ViewOption::MediaFiles) {
        m_sites.append(caption, link);
        return true;
    }
    if (m_tree.findCaption(caption) >= 0)
        return false;
    m_tree.append(caption, link, 0, kWebSiteIcon);
    return true;
}

} // namespace tunetrawl
