#include "search/resultstree.h"

#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/linkextractor.h"
#include "search/weblink.h"
#include "settings/setup.h"

#include <array>
#include <string_view>

namespace {

struct ExtensionRow
{
    std::u16string_view extension;
    int typeCode;
    MediaOption option;
};

// In the order of testing (a link has one extension, so the order only documents).
constexpr std::array<ExtensionRow, 40> kExtensions{{
    {u".RA", 6, MediaOption::REAL},   {u".RM", 6, MediaOption::REAL},
    {u".RAM", 6, MediaOption::REAL},  {u".RMM", 6, MediaOption::REAL},
    {u".MOD", 14, MediaOption::MOD},  {u".XM", 14, MediaOption::MOD},
    {u".S3M", 14, MediaOption::MOD},  {u".MP4", 1, MediaOption::MP4},
    {u".MP2", 17, MediaOption::MP2},  {u".MP3", 0, MediaOption::MP3},
    {u".MID", 3, MediaOption::MIDI},  {u".WAV", 4, MediaOption::WAV},
    {u".VQF", 2, MediaOption::VQF},   {u".KAR", 18, MediaOption::KAR},
    {u".SND", 5, MediaOption::AU},    {u".AAC", 10, MediaOption::AAC},
    {u".GZ", 12, MediaOption::COMP},  {u".TAR", 12, MediaOption::COMP},
    {u".SIT", 12, MediaOption::COMP}, {u".HQX", 12, MediaOption::COMP},
    {u".ZIP", 12, MediaOption::COMP}, {u".RAR", 12, MediaOption::COMP},
    {u".ZOO", 12, MediaOption::COMP}, {u".ARC", 12, MediaOption::COMP},
    {u".ASX", 13, MediaOption::ASX},  {u".AU", 5, MediaOption::AU},
    {u".VIV", 9, MediaOption::VIVO},  {u".AVI", 8, MediaOption::AVI},
    {u".MOV", 7, MediaOption::QT},    {u".MOVIE", 7, MediaOption::QT},
    {u".QT", 7, MediaOption::QT},     {u".MP", 11, MediaOption::MP},
    {u".MPG", 11, MediaOption::MP},   {u".MPEG", 11, MediaOption::MP},
    {u".VOC", 15, MediaOption::VOC},
}};
constexpr qsizetype kLongestExtension = 6;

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
QString linkBase(const QString &addressTemplate)
{
    QString base = addressTemplate;
    const qsizetype slash = base.indexOf(u'/', 8);
    if (slash >= 0)
        base.truncate(slash);
    if (base.endsWith(u'.'))
        base.chop(1);
    return base;
}

} // namespace

ResultsTree::ResultsTree(ItemList &tree, ItemList &sites, Setup &setup, const MainView &view)
    : m_tree(tree), m_sites(sites), m_setup(setup), m_view(view)
{
}

int ResultsTree::count() const { return m_tree.count(); }

std::optional<ResultsTree::MediaType> ResultsTree::mediaType(QStringView upperExtension)
{
    if (upperExtension.size() > kLongestExtension)
        return std::nullopt;
    for (const ExtensionRow &row : kExtensions)
        if (upperExtension == QStringView(row.extension))
            return MediaType{row.typeCode, row.option};
    return std::nullopt;
}

QString ResultsTree::withoutTags(QStringView name)
{
    // Each cut leaves a prefix without "<" or ">", so the next cut looks only at what
    // follows it: one pass.
    QString out;
    QStringView rest = name;
    for (;;) {
        const qsizetype open = rest.indexOf(u'<');
        if (open < 0)
            break;
        const qsizetype close = rest.indexOf(u'>');
        if (close < 0 || close < open)
            break;
        out.append(rest.first(open));
        rest = rest.sliced(close + 1);
    }
    out.append(rest);
    return out;
}

qint32 ResultsTree::newItemMark(int count)
{
    // The count-based mark would reach the retired mark with the twentieth file and
    // make it impossible to retrieve; a new item is never born retired.
    const qint32 mark = count - 1;
    return mark == kRetiredMark ? kRetiredMark + 1 : mark;
}

void ResultsTree::AddtoTree(QString filen, QString name, const QString &slotTemplate)
{
    m_setup.ensureLoaded();
    if (name.contains(u"@@@")) {
        addWebSite(std::move(filen), std::move(name));
        return;
    }

    if (trimBlanks(filen).isEmpty())
        return;
    const qsizetype dot = filen.lastIndexOf(u'.');
    if (dot < 0)
        return;
    const QStringView extension = QStringView(filen).sliced(dot);
    if (extension.size() > kLongestExtension)
        return;
    const std::optional<MediaType> type = mediaType(extension.toString().toUpper());
    if (!type || !m_setup.isSelected(type->option))
        return;
    // Duplicates are judged by the link as the page wrote it, before decoding.
    if (m_tree.findText2(filen) >= 0)
        return;

    LinkExtractor::CutandStore(filen);
    if (filen.startsWith(u'/'))
        filen = linkBase(slotTemplate) + filen;

    const bool ftpWanted = filen.contains(u"ftp://", Qt::CaseInsensitive)
        && m_setup.ftpLinks() == Setup::Checked;
    const bool webWanted = containsWebLink(filen) && m_setup.httpLinks() == Setup::Checked;
    if (!ftpWanted && !webWanted)
        return;

    QString caption = withoutTags(name);
    if (caption.startsWith(u'\n'))
        caption.remove(0, 1);
    // Appended: the position "count - 1" asks for the end of the list.
    const int count = m_tree.count();
    m_tree.append(caption, filen, newItemMark(count), type->typeCode);
}

void ResultsTree::addWebSite(QString filen, QString name)
{
    QString caption = trimBlanks(QStringView(name).first(name.indexOf(u"@@@"))).toString();
    if (caption.isEmpty())
        caption = QStringLiteral("Unspecified/See Website");
    const qsizetype at = filen.indexOf(u"@@@");
    if (at >= 0)
        filen = trimBlanks(QStringView(filen).first(at)).toString();

    if (m_view.viewOption() == MainView::ViewOption::MediaFiles) {
        m_sites.append(caption, filen);
        return;
    }
    if (m_tree.findCaption(caption) < 0)
        m_tree.append(caption, filen, 0, kWebSiteIcon);
}
