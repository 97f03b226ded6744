#pragma once

#include <QString>

namespace tunetrawl {

class ItemList;

// The addresses behind the main window's clickable site label and retailer panels.
// The retailer hosts are deployment values, compiled in unless a caller names its own.
class ShellLinks final
{
public:
    // The site label: the address of the first found web site whose name is the label's
    // text, else the text itself when it holds a web address, else nothing (empty).
    static QString siteTarget(const ItemList &siteList, const QString &caption);
    // The movie panel: the retailer's search page for the search box's text as typed.
    static QString movieSearch(const QString &searchText,
                               const QString &host = QStringLiteral(TUNETRAWL_MOVIE_HOST));
    // The music panel: the retailer's page; the search text plays no part.
    static QString musicPage(const QString &host = QStringLiteral(TUNETRAWL_MUSIC_HOST));
};

} // namespace tunetrawl
