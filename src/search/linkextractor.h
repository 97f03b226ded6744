#pragma once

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
    // Anchor texts are handed on up to this length. A text runs to the next "</A>" or
    // to the end of what has arrived, so on a page missing its closing tags one text
    // could otherwise hold most of the page, and every anchor before it the same.
    static constexpr qsizetype kMaxAnchorText = 2048;

    // The views point into the page buffer and are valid during the call only.
    using AnchorSink = std::function<void(QStringView address, QStringView text)>;

    // Hands every anchor that the page buffer completes to `sink` and consumes the
    // scanned text, keeping what a later chunk may complete. An anchor whose "=" has
    // arrived without any "</A>" after it is lost, as is an "A HREF" written inside
    // the address of an anchor already handed on.
    static void ExtractLinks(PageBuffer &page, const bool &stopFlag, const AnchorSink &sink);

    // Decodes the "%" escapes of a link in place: "%" and two hex digits become that
    // character (decoded again if it is a "%"); any other "%" and up to two characters
    // after it become one blank.
    static void CutandStore(QString &temp);
};

} // namespace tunetrawl
