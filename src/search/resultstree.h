#pragma once

#include "search/anchortext.h"
#include "settings/mediatable.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tunetrawl {

class ItemList;
class MainView;
class Setup;

// Decides what becomes of each anchor a result page yields: a media file of a wanted
// type in the results tree, a web site of the maker's server, or nothing.
class ResultsTree final
{
public:
    // Icon slot of a web site; the media type codes are those of kMediaOptions.
    static constexpr int kWebSiteIcon = kWebSiteSlot;
    // A tree item with this mark has been tried and is not offered again.
    static constexpr qint32 kRetiredMark = 18;

    struct MediaType
    {
        int typeCode;
        MediaOption option; // must be on for the link to be wanted
    };

    // tree = lstTree, sites = lstHTML (paired with the tree by position in "Media Files").
    ResultsTree(ItemList &tree, ItemList &sites, Setup &setup, const MainView &view);

    // filen = the anchor's address, name = its text; slotTemplate = the address template
    // of the engine whose page held the anchor (completes links beginning with "/").
    // True when the anchor was kept (in the tree or as a web site).
    bool AddtoTree(QStringView filen, QStringView name, const QString &slotTemplate);
    // The same with the text decoded only if the link is kept (or may be a web site).
    bool AddtoTree(QStringView filen, AnchorText &name, const QString &slotTemplate);
    // The same with the address decoded only if the link may be kept.
    bool AddtoTree(AnchorAddress &filen, AnchorText &name, const QString &slotTemplate);

    int count() const;
    // Everything kept: the tree's entries and the web sites beside it.
    int keptCount() const;

    // While it lives, the links added reach the tree's and the sites' views as one
    // insertion each (links of one chunk, say). Duplicates are judged as without it.
    class Batch final
    {
    public:
        explicit Batch(ResultsTree &results);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        ResultsTree &m_results;
    };

    // The media type of an upper-cased extension (dot included), if it is one.
    static std::optional<MediaType> mediaType(QStringView upperExtension);
    // The same for the extension of a link: from its last "." on, upper-cased.
    static std::optional<MediaType> mediaTypeOfLink(QStringView link);
    // Mark of a media file added to a tree of `count` items.
    static qint32 newItemMark(int count);

private:
    // `wantedType`: the type code of the link's media type if that is wanted, else -1.
    bool addLink(QStringView filen, AnchorText &name, const QString &slotTemplate, int wantedType);
    bool addWebSite(QStringView filen, QStringView name);

    ItemList &m_tree;
    ItemList &m_sites;
    Setup &m_setup;
    const MainView &m_view;
    QString m_linkScratch; // links being decoded
};

} // namespace tunetrawl
