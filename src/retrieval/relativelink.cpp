/*
 * Completes a link against its page's address by string cuts alone. The base first loses any query
 * and fragment. Then a "//" link takes the base's scheme, a "/" link the base's host, and any
 * other link the base's last directory.
 */
#include "retrieval/relativelink.h"

#include <algorithm>

namespace tunetrawl {

namespace {

// Where the host of an address begins: after "scheme://", or at the first character
// after "http://" when the address names no scheme that way.
qsizetype hostStart(const QString &address)
{
    const qsizetype separator = address.indexOf(u"://");
    return separator >= 0 ? separator + 3 : 7;
}

QString withoutQuery(const QString &address)
{
    const qsizetype start = std::min(hostStart(address), address.size());
    qsizetype end = address.size();
    for (const char16_t c : {u'?', u'#'}) {
        const qsizetype at = address.indexOf(QChar(c), start);
        if (at >= 0 && at < end)
            end = at;
    }
    return address.left(end);
}

QString withSlash(QString address)
{
    if (!address.endsWith(u'/'))
        address += u'/';
    return address;
}

} // namespace

QString completeRelativeLink(const QString &link, const QString &base)
{
    QString b = withoutQuery(base);
    if (link.startsWith(u"//")) {
        const qsizetype colon = b.indexOf(u':');
        return (colon >= 0 ? b.left(colon + 1) : QStringLiteral("http:")) + link;
    }
    if (link.startsWith(u'/')) {
        const qsizetype slash = b.indexOf(u'/', hostStart(b));
        if (slash >= 0)
            b.truncate(slash);
        return withSlash(b) + link.mid(1);
    }
    const QString rest = link.startsWith(u"./") ? link.mid(2) : link;
    if (b.count(u'/') > 2) {
        const qsizetype last = b.lastIndexOf(u'/');
        if (last > 0)
            b.truncate(last);
    }
    return withSlash(b) + rest;
}

} // namespace tunetrawl
