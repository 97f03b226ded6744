/*
 * Tests the scanner that pulls link addresses and texts out of HTML bytes fed in pieces. Feeder
 * keeps one PageBuffer across calls. Each chunk is appended and ExtractLinks consumes what it can,
 * then finish reports what was held back; scan does this for a whole page in one chunk. The cases
 * cover anchor styles, comments and raw-text elements that hide anchors, and character references.
 * They also cover cutting a page at every byte, agreeing with the Gumbo HTML parser on random
 * pages, the stop flag, and limits on text length and buffer size.
 */
#include "search/pagebuffer.h"
#include "search/thoroughscanner.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QString>

#include "anchor.h"

#include <gtest/gtest.h>
#include <gumbo.h>

using namespace tunetrawl;

namespace {

// The state a caller carries between chunks: the buffer holding the unconsumed tail, the stop
// flag, and the anchors found so far. Call feed any number of times, then finish once.
struct Feeder
{
    PageBuffer page;
    // Passed by reference to every ExtractLinks call. While it is true nothing is reported and the
    // bytes stay in page for a later feed, as StopLeavesTheRestForLater shows.
    bool stop = false;
    QList<Anchor> anchors;

    void feed(QByteArrayView chunk)
    {
        // Appending before scanning lets an anchor split over two chunks be found whole once its
        // second part arrives. The callback copies both views into QStrings, so the stored anchors
        // do not depend on the views' storage.
        page.append(chunk);
        ThoroughScanner::ExtractLinks(page, stop, [this](QStringView address, QStringView text) {
            anchors.append({address.toString(), text.toString()});
        });
    }
    void finish()
    {
        // finish reports anchors that ExtractLinks held back waiting for more input, such as the
        // "never closed" case, whose text runs to the end of the page.
        ThoroughScanner::finish(page, [this](QStringView address, QStringView text) {
            anchors.append({address.toString(), text.toString()});
        });
    }
};

// The whole page as one chunk followed by finish. Other tests compare against this result.
QList<Anchor> scan(QByteArrayView page)
{
    // A fresh Feeder for each call, so no buffer or stop state leaks between cases.
    Feeder f;
    f.feed(page);
    f.finish();
    return f.anchors;
}

// A page and the anchors expected from it, in the order they appear.
struct Case
{
    const char *page;
    QList<Anchor> expected;
};

// The anchor styles of real pages, and malformed ones.
const QList<Case> kAnchorStyles{
    {"<a href=\"/music/x.mp3\">X-Song</a>", {{"/music/x.mp3", "X-Song"}}},
    {"<a class=\"t\" href=\"x.mp3\">X</a>", {{"x.mp3", "X"}}},
    {"<a href='x.mp3'>X</a>", {{"x.mp3", "X"}}},
    {"<a\nhref=\"x.mp3\">X</a>", {{"x.mp3", "X"}}},
    {"<a\thref=\"x.mp3\">X</a>", {{"x.mp3", "X"}}},
    {"<a  href = \"x.mp3\" >X</a>", {{"x.mp3", "X"}}},
    {"<a href=x.mp3 target=_blank>X</a>", {{"x.mp3", "X"}}},
    {"<a href=x.mp3>X</a>", {{"x.mp3", "X"}}},
    {"<a href=\"/get?a=1&amp;b=2\">X</a>", {{"/get?a=1&b=2", "X"}}},
    {"<A HREF=\"X.MP3\">X</A>", {{"X.MP3", "X"}}},
    {"<a target=\"_blank\" rel=\"nofollow\" href=\"x.mp3\">X</a>", {{"x.mp3", "X"}}},
    {"<a href=\"x.mp3\"/>X</a>", {{"x.mp3", "X"}}},
    {"<a href=\"x.mp3\"><b>Bold</b> <i>Song</i></a>", {{"x.mp3", "Bold Song"}}},
    {"<a href=\"x.mp3\" href=\"y.mp3\">X</a>", {{"x.mp3", "X"}}},
    {"<a title='a>b' href=\"x.mp3\">X</a>", {{"x.mp3", "X"}}},
    {"<a\r\n  data-x=1\r\n  href=\"x.mp3\">X</a>", {{"x.mp3", "X"}}},
    // malformed
    {"<a href=\"x.mp3>X</a> <a href=\"y.mp3\">Y</a>", {{"x.mp3>X</a> <a href=", "Y"}}},
    {"<a href>X</a>", {{"", "X"}}},
    {"<a href=>X</a>", {{"", "X"}}},
    {"<a xhref=\"x.mp3\">X</a>", {}},
    {"<abbr href=\"x.mp3\">X</abbr>", {}},
    {"<a name=\"top\">Top</a>", {}},
    {"<a href=x.mp3>X <a href=y.mp3>Y</a>", {{"x.mp3", "X"}, {"y.mp3", "Y"}}},
    {"<a href=\"x.mp3\">never closed", {{"x.mp3", "never closed"}}},
    {"<a href=\"x.mp3\"", {}},
};

// Each case is scanned on its own, and the page is streamed into the failure message so a mismatch
// names its case.
TEST(ThoroughScanner, AnchorStyles)
{
    for (const Case &c : kAnchorStyles)
        EXPECT_EQ(scan(c.page), c.expected) << c.page;
}

// Anchors inside comments, script, style, textarea, title, xmp, iframe, noembed and noframes are
// not reported, and plaintext swallows everything after it. Odd comment ends such as "<!-->" and
// "--!>" still end the comment. "</scriptx>" does not close a script. A bare "<" that opens no tag
// stays text.
TEST(ThoroughScanner, NothingInCommentsOrRawText)
{
    const QList<Case> cases{
        {"<!-- <a href=a.mp3>A</a> --><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<!--><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<!---><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<!-- x --!><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<!-- -> <a href=a.mp3>A</a> -->", {}},
        {"<!DOCTYPE html><?xml x?><![CDATA[ x ]]><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<script>var s = '<a href=\"a.mp3\">A</a>';</script ><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<script><!-- <script> </script> <a href=a.mp3> --></script><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<SCRIPT>x = '</scriptx> <a href=a.mp3>'</SCRIPT><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<style>a[href=\"<a href=a.mp3>\"]{}</style><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<textarea><a href=a.mp3>A</a></textarea><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<title><a href=a.mp3></title><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<xmp><a href=a.mp3></xmp><iframe><a href=a.mp3></iframe><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<noembed><a href=a.mp3></noembed><noframes><a href=a.mp3></noframes><a href=b.mp3>B</a>", {{"b.mp3", "B"}}},
        {"<a href=b.mp3>B</a><plaintext><a href=a.mp3>A</a>", {{"b.mp3", "B"}}},
        {"1 < 2 <a href=b.mp3>B <3</a>", {{"b.mp3", "B <3"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scan(c.page), c.expected) << c.page;
}

// Addresses and texts have named, decimal and hex references decoded. A zero, beyond-range or
// surrogate code point becomes U+FFFD, and a reference without ';' that is followed by a letter or
// '=' is kept as written.
TEST(ThoroughScanner, CharacterReferences)
{
    const QList<std::pair<const char *, const char *>> cases{
        {"a&amp;b", "a&b"},
        {"a&#47;b&#x2F;c&#X2f;d", "a/b/c/d"},
        {"&lt;&gt;&quot;&apos;&nbsp;", "<>\"'\u00a0"},
        {"&eacute;&copy", "\u00e9\u00a9"},
        {"a&ampb=1&amp=2", "a&ampb=1&amp=2"}, // no ";" and a letter or "=" next: kept
        {"&#128;&#0;&#x110000;&#xD800;", "\u20ac\ufffd\ufffd\ufffd"},
        {"&#38&unknown;&", "&&unknown;&"},
    };
    for (const auto &[in, out] : cases) {
        // Each input is placed in a double-quoted href, so only the address carries it; the link
        // text is always "T".
        const QString page = QStringLiteral("<a href=\"%1\">T</a>").arg(QString::fromUtf8(in));
        const QList<Anchor> found = scan(page.toUtf8());
        ASSERT_EQ(found.size(), 1) << in;
        EXPECT_EQ(found[0].address, QString::fromUtf8(out)) << in;
    }
    EXPECT_EQ(scan("<a href=x>Tom &amp; Jerry&#x21;</a>").value(0).text, u"Tom & Jerry!");
    EXPECT_EQ(ThoroughScanner::followedAddress(u" \thttp://h/a\nb.mp3 \r\n"), u"http://h/ab.mp3");
}

// Texts and addresses that are plain ASCII go a quicker way than the rest: both ways
// give what decoding and simplifying the whole text gives, whichever byte the blanks,
// references and other characters fall on.
TEST(ThoroughScanner, PlainAndDecodedTextsAgree)
{
    // Blanks of each kind, references with and without ';', a two-byte UTF-8 letter and a control
    // byte, each placed at many offsets below.
    const QList<QByteArray> pieces{
        " ", "  ", "\t", "\v", "\r\n", " x", "x ", "&amp;", "&amp", "&ampx;", "&lt;", "&nbsp;",
        "\xc3\xa9", "\x01", "a b", "a  b", " \n ",
    };
    const QByteArray filler = "abcdefghijklmnopqrstuvwxyz";
    // at shifts every piece so it starts at each offset from 0 to 18 of the text, with four
    // different tails after it.
    for (int at = 0; at <= 18; ++at) {
        for (const QByteArray &piece : pieces) {
            for (const QByteArray &after : {QByteArray(), QByteArray("tail"), QByteArray(" end "), QByteArray(" and a longer tail")}) {
                const QByteArray raw = filler.left(at) + piece + after;
                // The expected address is the raw text with CRLF turned into LF, then decoded with
                // true, the mode used for addresses.
                QString href = QString::fromUtf8(raw);
                href.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                // The expected text is decoded with false and then simplified. For example, at 2
                // with piece "a  b" and tail " end " the raw "aba  b end " gives "aba b end".
                const QString text = ThoroughScanner::decodeReferences(QString::fromUtf8(raw), false).simplified();
                // The same bytes serve as both the href and the link text, so one scan checks both
                // paths.
                const QList<Anchor> found = scan("<a href=\"" + raw + "\">" + raw + "</a>");
                ASSERT_EQ(found.size(), 1) << raw.constData();
                EXPECT_EQ(found[0].address, ThoroughScanner::decodeReferences(href, true)) << raw.constData();
                EXPECT_EQ(found[0].text, text) << raw.constData();
            }
        }
    }
}

// The results tree asks whether a text may hold a character before decoding it: never
// "no" for a text that holds it, wherever it stands.
TEST(ThoroughScanner, TextMayContainWhatItHolds)
{
    const QByteArray filler = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH";
    for (int length = 0; length <= 40; ++length) {
        // at == -1 leaves the text without '@'; every other value puts '@' at that position in
        // turn.
        for (int at = -1; at < length; ++at) {
            QByteArray text = filler.left(length);
            if (at >= 0)
                text[at] = '@';
            // The second form adds '@' again as the numeric reference &#64;, so the character is
            // present only after decoding.
            for (const QByteArray &written : {text, text + "&#64;"}) {
                PageBuffer page;
                page.append(QByteArrayView("<a href=x>" + written + "</a>"));
                int anchors = 0;
                const bool stop = false;
                // This callback form receives the text as an AnchorText; text() gives the decoded
                // string that mayContain is checked against.
                ThoroughScanner::ExtractLinks(page, stop, [&](QStringView, AnchorText &t) {
                    ++anchors;
                    const bool may = t.mayContain('@');
                    const bool holds = t.text().contains(u'@');
                    // mayContain may answer "yes" for a text lacking '@' only when the written
                    // text has an '&'. Without any '&' the answer must match the decoded text
                    // exactly.
                    EXPECT_TRUE(may || !holds) << written.constData();
                    EXPECT_TRUE(may == holds || written.contains('&')) << written.constData();
                });
                EXPECT_EQ(anchors, 1);
            }
        }
    }
}

// Every style with comments, scripts and multi-byte text around it, cut in two at
// every byte: the same anchors, and the unconsumed rest stays small.
TEST(ThoroughScanner, EveryCutFindsWhatTheWholePageFinds)
{
    // The page opens with an anchor inside a comment and one inside a script string, neither of
    // which may be found, and a two-byte letter so some cuts fall inside a character. Each style
    // then follows with a three-byte character and a newline.
    QByteArray page = "<html><!-- <a href=c.mp3> --><script>'<a href=s.mp3>'</script>\xc3\xa9";
    // Left out are the never-closed style, the one ending in an open tag and the unterminated
    // quote; each of them would change what the styles after it produce.
    for (const Case &c : kAnchorStyles)
        if (!QByteArray(c.page).contains("never closed") && !QByteArray(c.page).endsWith('"')
            && !QByteArray(c.page).contains("href=\"x.mp3>"))
            page += QByteArray(c.page) + " \xe2\x99\xaa\n";
    const QList<Anchor> whole = scan(page);
    // More than 15 anchors shows that the styles were really appended and found.
    ASSERT_GT(whole.size(), 15);
    // cut runs from 0 to size inclusive, so an empty first chunk and an empty second chunk are
    // both tried.
    for (qsizetype cut = 0; cut <= page.size(); ++cut) {
        Feeder f;
        f.feed(QByteArrayView(page).first(cut));
        f.feed(QByteArrayView(page).sliced(cut));
        f.finish();
        ASSERT_EQ(f.anchors, whole) << "cut at " << cut;
    }
    // One byte per feed is the finest split. Afterwards fewer than 8 bytes may remain in the
    // buffer, so consumed input must be dropped as it goes.
    Feeder bytewise;
    for (const char b : page)
        bytewise.feed(QByteArrayView(&b, 1));
    bytewise.finish();
    EXPECT_EQ(bytewise.anchors, whole);
    EXPECT_LT(bytewise.page.size(), 8);
}

// The href values of every "a" element an HTML parser builds.
void gumboHrefs(const GumboNode *node, QSet<QString> &out)
{
    // Text, comment and other node kinds have no children worth searching.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return;
    // Document nodes keep their children in v.document; for elements this is replaced below with
    // v.element.children.
    const GumboVector *children = &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT) {
        if (node->v.element.tag == GUMBO_TAG_A)
            if (const GumboAttribute *href = gumbo_get_attribute(&node->v.element.attributes, "href"))
                out.insert(QString::fromUtf8(href->value));
        children = &node->v.element.children;
    }
    for (unsigned i = 0; i < children->length; ++i)
        gumboHrefs(static_cast<const GumboNode *>(children->data[i]), out);
}

QSet<QString> parserHrefs(const QByteArray &page)
{
    // The same kGumboDefaultOptions is passed both to parse the page and to free the output.
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(), size_t(page.size()));
    QSet<QString> hrefs;
    gumboHrefs(output->document, hrefs);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return hrefs;
}

// Feeds the page in random chunks, half the time 1 to 8 bytes and otherwise 1 to 300, since
// bounded(n) yields 0 to n-1. Only the set of addresses is returned, because the parser side gives
// no order or texts.
QSet<QString> scannerHrefs(const QByteArray &page, QRandomGenerator &rng)
{
    Feeder f;
    for (qsizetype at = 0; at < page.size();) {
        const qsizetype n = std::min<qsizetype>(page.size() - at, 1 + rng.bounded(rng.bounded(2) ? 8 : 300));
        f.feed(QByteArrayView(page).sliced(at, n));
        at += n;
    }
    f.finish();
    QSet<QString> hrefs;
    for (const Anchor &a : std::as_const(f.anchors))
        hrefs.insert(a.address);
    return hrefs;
}

TEST(ThoroughScanner, FindsTheHrefsAnHtmlParserFinds)
{
    // A fixed seed, so a failing random page comes back on every run.
    QRandomGenerator rng(424242);
    // Every style, each with its own address.
    QByteArray generated = "<!DOCTYPE html><html><head><title>t</title><style>a{}</style></head><body>\n";
    for (int n = 0; n < 40; ++n)
        for (const Case &c : kAnchorStyles) {
            QByteArray a(c.page);
            // Numbering each copy gives every anchor its own address, so the set comparison
            // notices a single missing one.
            a.replace("x.mp3", "x" + QByteArray::number(n) + ".mp3");
            a.replace("X.MP3", "X" + QByteArray::number(n) + ".MP3");
            a.replace("y.mp3", "y" + QByteArray::number(n) + ".mp3");
            // The open-ended styles are closed here, so each stays within its own paragraph and
            // cannot swallow the next.
            if (a.contains("never closed"))
                a += "</a>";
            if (a.endsWith('"'))
                a += ">";
            generated += "<p>" + a + "</p>\n";
        }
    EXPECT_EQ(scannerHrefs(generated, rng), parserHrefs(generated));

    // Random pages of fragments meeting the tokenizer's rules.
    const QList<QByteArray> parts{
        "<a href=",    "<a href=\"", "<A HREF='", "<a\n", "<a\thref=", " href=",  "href", "=",
        "\"",          "'",          ">",         "</a>", "</A >",     "<",       "</",   "/",
        "x.mp3",       "&amp;",      "&#47;",     "&lt",  " ",         "\n",      "<b>",  "</b>",
        "<!--",        "-->",        "--!>",      "<!",   "<?x",       "<script>", "</script>",
        "<style>",     "</style>",   "<!--<script>", "<script>x</script>",   "<textarea>", "</textarea>", "<title>", "</title>", "\xc3\xa9",
        "target=_blank", "xhref=",  "<p>",       "<div class=\"c\">", "</div>", "text", "<br/>",
    };
    // 600 pages, each of 10 to 159 fragments.
    for (int round = 0; round < 600; ++round) {
        QByteArray page;
        const int tokens = 10 + int(rng.bounded(150));
        for (int t = 0; t < tokens; ++t)
            page += parts.at(int(rng.bounded(qsizetype(parts.size()))));
        // The whole failing page is printed so it can be reproduced.
        ASSERT_EQ(scannerHrefs(page, rng), parserHrefs(page)) << page.toStdString();
    }
}

TEST(ThoroughScanner, StopLeavesTheRestForLater)
{
    Feeder f;
    f.stop = true;
    f.feed("<a href=x.mp3>Ex</a>");
    EXPECT_TRUE(f.anchors.isEmpty());
    f.stop = false;
    // With stop cleared, an empty chunk is enough to scan the bytes the stopped feed left in the
    // buffer.
    f.feed("");
    EXPECT_EQ(f.anchors, (QList<Anchor>{{"x.mp3", "Ex"}}));
}

TEST(ThoroughScanner, LongTextsAreCutAndTheBufferStaysSmall)
{
    Feeder f;
    // 64 chunks of 16384 bytes put one mebibyte of text inside a single anchor.
    f.feed("<a href=x.mp3>");
    const QByteArray filler(16384, 'y');
    for (int i = 0; i < 64; ++i)
        f.feed(filler);
    f.feed("</a>");
    ASSERT_EQ(f.anchors.size(), 1);
    // The reported text is cut to kMaxAnchorText, and the buffer does not grow with the text.
    EXPECT_EQ(f.anchors[0].text.size(), ThoroughScanner::kMaxAnchorText);
    EXPECT_LT(f.page.size(), 16);

    // A comment that never ends is not kept.
    Feeder comment;
    // A comment with no end is likewise discarded as it is read rather than kept in the buffer.
    comment.feed("<!--");
    for (int i = 0; i < 64; ++i)
        comment.feed(filler);
    EXPECT_LT(comment.page.size(), 16);
}

} // namespace
