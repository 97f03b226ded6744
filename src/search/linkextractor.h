#pragma once

#include "search/anchortext.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace tunetrawl {

class PageBuffer;

// Finds anchors by a plain text search for "A HREF" (any letter case), not by parsing
// HTML: its cutting rules decide which links a page yields. Runs in time linear in
// the page, however the page is cut into chunks.
class LinkExtractor final
{
public:
    // Anchor texts are handed on up to this length, decoded from at most
    // kMaxAnchorTextBytes. A text runs to the next "</A>" or to the end of the page, so
    // on a page missing its closing tags one text could otherwise hold most of the
    // page, and every anchor before it the same.
    static constexpr qsizetype kMaxAnchorText = 2048;
    static constexpr qsizetype kMaxAnchorTextBytes = 4 * kMaxAnchorText;

    // The views point into the page buffer and are valid during the call only.
    using AnchorSink = std::function<void(QStringView address, QStringView text)>;
    // The same with the text decoded only when the sink asks for it.
    using LazyAnchorSink = std::function<void(QStringView address, AnchorText &text)>;
    // The same with the address decoded only when the sink asks for it, too.
    using LazyAddressSink = std::function<void(AnchorAddress &address, AnchorText &text)>;

    // Hands every anchor that the page buffer completes to `sink` and consumes the
    // scanned text, keeping what a later chunk may complete, so the anchors found do
    // not depend on how the page was cut. An anchor whose "=" has arrived without any
    // "</A>" after it by the end of the page is lost, as is an "A HREF" written inside
    // the address of an anchor already handed on.
    static void ExtractLinks(PageBuffer &page, const bool &stopFlag, const AnchorSink &sink);
    static void ExtractLinks(PageBuffer &page, const bool &stopFlag, const LazyAnchorSink &sink);
    static void ExtractLinks(PageBuffer &page, const bool &stopFlag, const LazyAddressSink &sink);
    // At the end of the page: hands on an anchor still waiting for the rest of its text.
    static void finish(PageBuffer &page, const AnchorSink &sink);
    static void finish(PageBuffer &page, const LazyAnchorSink &sink);
    static void finish(PageBuffer &page, const LazyAddressSink &sink);

    // Decodes the "%" escapes of a link in place: "%" and two hex digits become that
    // character (decoded again if it is a "%"); any other "%" and up to two characters
    // after it become one blank.
    static void CutandStore(QString &temp);
    // The same, appending the decoded link to `out` (which `link` must not view).
    static void appendDecodedEscapes(QString &out, QStringView link);

private:
    static void scan(PageBuffer &page, const bool &stopFlag, const LazyAddressSink &sink, bool pageEnded);
};

} // namespace tunetrawl
