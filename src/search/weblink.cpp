#include "search/weblink.h"

#include "search/textscan.h"

namespace tunetrawl {

namespace {

// Whether `scheme` (lower case ASCII) ends right before position `at`, letter case ignored.
bool schemeEndsAt(QStringView text, qsizetype at, QStringView scheme)
{
    if (at < scheme.size())
        return false;
    const QStringView before = text.sliced(at - scheme.size(), scheme.size());
    for (qsizetype i = 0; i < scheme.size(); ++i)
        if ((before[i].unicode() | 0x20) != scheme[i].unicode())
            return false;
    return true;
}

// Looks at each "://" once instead of folding the case of the whole text per scheme.
template <class Accept>
bool anySchemeSeparator(QStringView text, Accept accept)
{
    for (qsizetype at = TextScan::indexOf(text, 0, u':'); at >= 0 && at + 2 < text.size();
         at = TextScan::indexOf(text, at + 1, u':'))
        if (text[at + 1] == u'/' && text[at + 2] == u'/' && accept(at))
            return true;
    return false;
}

} // namespace

bool isWebLink(QStringView text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive)
        || text.startsWith(u"https://", Qt::CaseInsensitive);
}

bool containsWebLink(QStringView text)
{
    return anySchemeSeparator(text, [text](qsizetype at) {
        return schemeEndsAt(text, at, u"http") || schemeEndsAt(text, at, u"https");
    });
}

bool containsFtpLink(QStringView text)
{
    return anySchemeSeparator(text, [text](qsizetype at) { return schemeEndsAt(text, at, u"ftp"); });
}

} // namespace tunetrawl
