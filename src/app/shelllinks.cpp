/*
 * Works out the addresses behind the main window's site label and retailer panels. For the label,
 * a site whose caption matches is looked up in the list of found sites, and failing that the
 * caption itself is used if it holds a web address. The retailer addresses are fixed paths on the
 * given host.
 */
#include "app/shelllinks.h"

#include "platform/itemlist.h"
#include "search/weblink.h"

namespace tunetrawl {

QString ShellLinks::siteTarget(const ItemList &siteList, const QString &caption)
{
    // A matching found site wins even when the caption itself also holds a web address.
    if (const int index = siteList.findCaption(caption); index >= 0)
        return siteList.text2(index);
    if (containsWebLink(caption))
        return caption;
    return {};
}

QString ShellLinks::movieSearch(const QString &searchText, const QString &host)
{
    // The search text is appended exactly as typed, without encoding; "a b" keeps its space.
    return QStringLiteral("http://") + host
        + QStringLiteral("/cgi-bin/search/nph-movie.exe?COBRAND=3G21&STRING=") + searchText;
}

QString ShellLinks::musicPage(const QString &host)
{
    return QStringLiteral("http://") + host + QStringLiteral("/cgi-bin/tw/40797_0_main.txt");
}

} // namespace tunetrawl
