#pragma once

#include "search/anchortext.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <string>

namespace tunetrawl {

class PageBuffer;

// Finds every anchor a browser would follow: "a" start tags with an href attribute,
// attributes in any order and quoting, character references decoded, nothing inside
// comments or raw-text elements (script, style, textarea, title, ...). A tokenizer
// for just what anchors need, resumable at any byte, so a page may be cut anywhere.
class ThoroughScanner final
{
public:
    static constexpr qsizetype kMaxAnchorText = 2048;

    // The address is the href value with its character references decoded; the text is
    // the anchor's text content without tags. Valid during the call only.
    using AnchorSink = std::function<void(QStringView address, QStringView text)>;
    // The same with the text decoded only when the sink asks for it.
    using LazyAnchorSink = std::function<void(QStringView address, AnchorText &text)>;

    // Hands on every anchor the page buffer completes (by "</a>" or by the next "<a")
    // and consumes what no later chunk needs.
    static void ExtractLinks(PageBuffer &page, const bool &stopFlag, const AnchorSink &sink);
    static void ExtractLinks(PageBuffer &page, const bool &stopFlag, const LazyAnchorSink &sink);
    // The page has ended: an anchor still open is handed on with the text it has.
    static void finish(PageBuffer &page, const AnchorSink &sink);
    static void finish(PageBuffer &page, const LazyAnchorSink &sink);

    // Character references of HTML text, or of an attribute value (where a reference
    // without ";" followed by "=" or a letter or digit stays as written).
    static QString decodeReferences(QStringView text, bool inAttribute);
    // The address a browser requests for an href value: blanks and controls at both
    // ends removed, tabs and line breaks inside removed.
    static QString followedAddress(QStringView href);
    // The same without a copy when nothing is removed, else in `scratch`.
    static QStringView followedAddress(QStringView href, QString &scratch);

    enum class Mode : std::uint8_t { Data, Tag, Comment, BogusComment, RawText, PlainText };
    enum class TagState : std::uint8_t {
        Name, BeforeAttribute, AttributeName, AfterAttributeName, BeforeValue,
        DoubleQuoted, SingleQuoted, Unquoted, AfterValue,
    };

    // Where the scan stands; positions index the page buffer's storage.
    struct State
    {
        Mode mode = Mode::Data;
        qsizetype pos = 0;
        qsizetype start = 0;        // "<" of the tag or comment being read
        qsizetype contentStart = 0; // of a comment
        int rawKind = -1;           // the raw-text element whose end tag is awaited
        // Inside a script: 0 plain, 1 after "<!--", 2 after "<!--" and "<script".
        int scriptEscape = 0;
        qsizetype escapeStart = 0;

        TagState tagState = TagState::Name;
        bool endTag = false;
        int tagKind = -1;
        qsizetype nameStart = 0;
        qsizetype attributeStart = 0;
        qsizetype valueStart = 0;
        bool attributeIsHref = false;
        bool hrefSeen = false;
        qsizetype hrefStart = 0;
        qsizetype hrefEnd = 0;

        bool anchorOpen = false;
        // The address in plainHref when plain ASCII, else decoded into href.
        bool hrefPlain = false;
        WideText plainHref;
        QString href;
        // The anchor's text as the page wrote it. A std::string: appending the short runs
        // between an anchor's tags to a QByteArray costs several times more.
        std::string text;
        QString decoded;     // reused for the text handed on
        WideText plainText;  // the same when plain ASCII

        void shift(qsizetype by)
        {
            pos -= by;
            start -= by;
            contentStart -= by;
            escapeStart -= by;
            nameStart -= by;
            attributeStart -= by;
            valueStart -= by;
            hrefStart -= by;
            hrefEnd -= by;
        }
    };
};

} // namespace tunetrawl
