/*
 * Checks how ResultsTree::AddtoTree sorts the links found on a result page. A media link goes to
 * the tree when its extension maps to a selected option and the ftp and http link settings allow
 * it. Links beginning with "/" are completed from the engine template. Anchors marked with "@@@"
 * become web-site entries, in the site list or in the tree depending on the view. The Tree fixture
 * gives each test fresh lists, setup and view wired to one ResultsTree, and its add helper fills
 * in a default caption and engine. Further tests pin down the extension table, the six-character
 * extension rule, duplicate detection, caption cleaning and item numbering.
 */
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/pagebuffer.h"
#include "search/resultstree.h"
#include "settings/setup.h"

#include <QString>

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

// The engine template that links starting with "/" are completed from.
const QString kEngine = QStringLiteral("http://engine.example/find?q=|");

struct Tree : ::testing::Test
{
    ItemList tree;
    ItemList sites;
    ::Setup setup;
    MainView view;
    // results is declared last because it takes references to the members above, which are
    // constructed first in declaration order.
    ResultsTree results{tree, sites, setup, view};

    void select(MediaOption option) { setup.setSelected(option, true); }
    void add(const QString &link, const QString &text = QStringLiteral("name"),
             const QString &engine = kEngine)
    {
        results.AddtoTree(link, text, engine);
    }
};

// mediaType takes an upper-case extension including its dot. Each entry gives a type code and the
// option that must be selected for it.
TEST_F(Tree, ExtensionTableGivesTypeAndOption)
{
    struct Case
    {
        const char *extension;
        int type;
        MediaOption option;
    };
    const Case cases[] = {
        {".RA", 6, MediaOption::REAL},  {".RMM", 6, MediaOption::REAL}, {".XM", 14, MediaOption::MOD},
        {".S3M", 14, MediaOption::MOD}, {".MP4", 1, MediaOption::MP4},  {".MP2", 17, MediaOption::MP2},
        {".MP3", 0, MediaOption::MP3},  {".MID", 3, MediaOption::MIDI}, {".WAV", 4, MediaOption::WAV},
        {".VQF", 2, MediaOption::VQF},  {".KAR", 18, MediaOption::KAR}, {".SND", 5, MediaOption::AU},
        {".AU", 5, MediaOption::AU},    {".AAC", 10, MediaOption::AAC}, {".GZ", 12, MediaOption::COMP},
        {".ARC", 12, MediaOption::COMP}, {".ASX", 13, MediaOption::ASX}, {".VIV", 9, MediaOption::VIVO},
        {".AVI", 8, MediaOption::AVI},  {".MOVIE", 7, MediaOption::QT}, {".QT", 7, MediaOption::QT},
        {".MP", 11, MediaOption::MP},   {".MPEG", 11, MediaOption::MP}, {".VOC", 15, MediaOption::VOC},
    };
    for (const Case &c : cases) {
        const auto type = ResultsTree::mediaType(QString::fromLatin1(c.extension));
        ASSERT_TRUE(type.has_value()) << c.extension;
        EXPECT_EQ(type->typeCode, c.type) << c.extension;
        EXPECT_EQ(type->option, c.option) << c.extension;
    }
    // Lower case, unlisted extensions, a trailing query or path, and a bare dot all give no type.
    for (const char *other : {".HTML", ".MIDI", ".JPG", ".MP3?ID=4", ".OLD/README", ".", ".mp3"})
        EXPECT_FALSE(ResultsTree::mediaType(QString::fromLatin1(other)).has_value()) << other;
}

// The extension of a link: from its last "." within the last six characters, upper-cased
// the Unicode way (a dotless i or a long s becomes an ASCII letter).
std::optional<ResultsTree::MediaType> referenceTypeOfLink(const QString &link)
{
    const qsizetype dot = link.lastIndexOf(u'.');
    // A dot more than six characters from the end is too far. In "a.moviee" the dot starts seven
    // characters from the end and is rejected, while "a.movie" is accepted.
    if (dot < 0 || dot < link.size() - 6)
        return std::nullopt;
    return ResultsTree::mediaType(link.mid(dot).toUpper());
}

// mediaTypeOfLink must agree with the reference on empty, dotless, mixed-case, non-ASCII, NUL and
// space-padded links; only the type code is compared.
TEST_F(Tree, LinkExtensionsAreReadFromTheirLastSixCharacters)
{
    const QString links[] = {
        "", ".", "mp3", ".mp3", "a.mp3", "A.MP3", "ab.Mp3", "abc.mp3", "abcd.mp3", "abcde.mp3",
        "http://h/a.mpeg", "http://h/a.movie", "http://h/a.moviee", "http://h/a.mp3/", "a.b.mp3",
        "a.mp3.x", "a.mp3?", "http://h/x.mid", QString::fromUtf16(u"http://h/x.m\u0131d"), QString::fromUtf16(u"x.\u017f3m"),
        QString::fromUtf16(u"x\uFF0Emp3"), QString::fromUtf16(u"\u00e9t\u00e9.mp3"), QString::fromUtf16(u"\u00e9.mp3"),
        QString::fromUtf16(u"http://h/caf\u00e9"), QString::fromUtf16(u"a.mp3\u00e9"), QString::fromUtf16(u"a.\U0001F3B5"),
        QString::fromUtf16(u"\u8000\u8000.wav"), QStringLiteral("http://h/a.m\0p3"), "  .au", "a.AU ",
    };
    for (const QString &link : links) {
        const auto expected = referenceTypeOfLink(link);
        const auto type = ResultsTree::mediaTypeOfLink(link);
        ASSERT_EQ(type.has_value(), expected.has_value()) << link.toStdString();
        if (expected) {
            EXPECT_EQ(type->typeCode, expected->typeCode) << link.toStdString();
        }
    }
}

// Links handed on as the page's bytes are judged as their decoded form is.
TEST_F(Tree, ABytesAddressIsJudgedAsItsDecodedForm)
{
    struct Case
    {
        const char *address;
        const char *text;
    };
    const Case cases[] = {
        {"http://h/a.mp3", "Song"},
        {"http://h/a.wav", "Song"},
        {"http://h/a.html", "Page"},
        {"http://h/caf\xc3\xa9.mp3", "Caf\xc3\xa9"},
        {"http://h/x.m\xc4\xb1" "d", "Dotless"},
        {"http://h/x.\xc5\xbf" "3m", "Long s"},
        {"http://h/\xe9t\xe9.mp3", "Latin-1"},
        {"http://h/x.mp\xe2\x82", "Cut"},
        {"http://site.example/", "Site @@@ x"},
        {"http://site.example/a.wav", "@@@"},
        {"http://h/b.mp3", "mail@example"},
        {"   ", "Blank"},
        {"", "Empty"},
    };
    // The three charsets decode non-ASCII bytes differently, so both paths decode with the same
    // PageBuffer.
    for (const char *charset : {"utf-8", "windows-1252", "iso-8859-15"}) {
        for (const MediaOption option : {MediaOption::MP3, MediaOption::MIDI, MediaOption::MOD}) {
            select(option);
            for (const Case &c : cases) {
                PageBuffer page;
                page.setCharset(charset);
                const QByteArrayView bytes(c.address);
                const QString decoded = page.decode(bytes);
                const QString text = page.decode(QByteArrayView(c.text));

                // Both lists are cleared before each path, so each comparison sees only what that
                // one call stored.
                tree.clear();
                sites.clear();
                DecodedAnchorText expectedText(text);
                const bool expected = results.AddtoTree(decoded, expectedText, kEngine);
                // An empty list is recorded as an empty string, so an added entry and a missing
                // one compare differently.
                const QStringList expectedLinks{tree.count() ? tree.text2(0) : QString(),
                                                sites.count() ? sites.text2(0) : QString()};

                tree.clear();
                sites.clear();
                AnchorAddress address(page, bytes);
                DecodedAnchorText anchorText(text);
                EXPECT_EQ(results.AddtoTree(address, anchorText, kEngine), expected)
                    << charset << ' ' << c.address;
                const QStringList links{tree.count() ? tree.text2(0) : QString(),
                                        sites.count() ? sites.text2(0) : QString()};
                EXPECT_EQ(links, expectedLinks) << charset << ' ' << c.address;
            }
        }
    }
}

// Each case sets the option and the ftp and http link settings, then expects either nothing or the
// stored link with an icon equal to the extension's type code.
TEST_F(Tree, MediaLinksNeedTheirOptionAFilterAndAnAbsoluteForm)
{
    struct Case
    {
        const char *link;
        MediaOption option;
        int ftp, http;
        const char *stored; // nullptr: nothing added
        int icon;
    };
    const Case cases[] = {
        {"http://h/a.mp3", MediaOption::MP3, 1, 1, "http://h/a.mp3", 0},
        {"HTTPS://h/a.MP3", MediaOption::MP3, 1, 1, "HTTPS://h/a.MP3", 0},
        {"http://h/a.mp3", MediaOption::WAV, 1, 1, nullptr, 0},
        {"song.MP3", MediaOption::MP3, 1, 1, nullptr, 0},
        {"ftp://host/a%20b.mp2", MediaOption::MP2, 1, 0, "ftp://host/a b.mp2", 17},
        {"ftp://host/a.mp2", MediaOption::MP2, 0, 1, nullptr, 0},
        {"http://h/a.mp3", MediaOption::MP3, 1, 0, nullptr, 0},
        {"https://h/a.mp3", MediaOption::MP3, 1, 2, nullptr, 0}, // greyed is not checked
        {"http://h/a.mp3?id=4", MediaOption::MP3, 1, 1, nullptr, 0},
        {"ftp://host/dir.old/readme", MediaOption::MP3, 1, 1, nullptr, 0},
        {"   ", MediaOption::MP3, 1, 1, nullptr, 0},
        {"http://h/nodot", MediaOption::MP3, 1, 1, nullptr, 0},
        {"http://h/tune.ZIP", MediaOption::COMP, 1, 1, "http://h/tune.ZIP", 12},
        {"x http://h/a.mp3", MediaOption::MP3, 1, 1, "x http://h/a.mp3", 0}, // "contains" test
    };
    for (const Case &c : cases) {
        tree.clear();
        select(c.option);
        // In these cases the value 1 allows a scheme, while 0, or 2 for https, blocks it.
        setup.setFtpLinks(c.ftp);
        setup.setHttpLinks(c.http);
        add(QString::fromLatin1(c.link));
        if (!c.stored) {
            EXPECT_EQ(tree.count(), 0) << c.link;
            continue;
        }
        ASSERT_EQ(tree.count(), 1) << c.link;
        EXPECT_EQ(tree.text2(0), QString::fromLatin1(c.stored));
        EXPECT_EQ(tree.icon(0), c.icon) << c.link;
    }
}

// The link keeps the engine's scheme, host and port. A trailing dot on the host is dropped, and
// the template's path and query are left out.
TEST_F(Tree, LinksBeginningWithSlashTakeSchemeAndHostOfTheEngine)
{
    const struct
    {
        const char *engine;
        const char *expected;
    } cases[] = {
        {"http://engine.example/find?q=|", "http://engine.example/files/song.mp3"},
        {"https://secure.example/find?q=|", "https://secure.example/files/song.mp3"},
        {"http://engine.example./x?q=|", "http://engine.example/files/song.mp3"},
        {"http://engine.example:8080/x/y?q=|", "http://engine.example:8080/files/song.mp3"},
        // no "/" behind the host: the whole template is the base
        {"http://a.example?q=|", "http://a.example?q=|/files/song.mp3"},
    };
    for (const auto &c : cases) {
        tree.clear();
        add(QStringLiteral("/files/song.mp3"), QStringLiteral("S"), QString::fromLatin1(c.engine));
        ASSERT_EQ(tree.count(), 1) << c.engine;
        EXPECT_EQ(tree.text2(0), QString::fromLatin1(c.expected));
        EXPECT_EQ(tree.icon(0), 0);
    }
}

TEST_F(Tree, DuplicatesAreJudgedByTheRawLink)
{
    add(QStringLiteral("http://engine.example/x.mp3"));
    add(QStringLiteral("http://engine.example/x.mp3"));
    EXPECT_EQ(tree.count(), 1);
    // The completed form is stored, so the raw "/x.mp3" is not found and comes again.
    add(QStringLiteral("/x.mp3"));
    EXPECT_EQ(tree.count(), 2);
    // The "a%20b" link is stored decoded as "a b", so the second raw link matches it and the count
    // stays at 3.
    add(QStringLiteral("http://h/a%20b.mp3"));
    add(QStringLiteral("http://h/a b.mp3"));
    EXPECT_EQ(tree.count(), 3);
}

// Tags are stripped unless a ">" comes before the first "<". An unclosed "<" stays as text, and
// one leading newline is removed, so "\n\nTwo" keeps one.
TEST_F(Tree, CaptionsLoseTheirTags)
{
    const QList<std::pair<QString, QString>> cases{
        {"<b>B-side Song</b>", "B-side Song"},
        {"2 < 3", "2 < 3"},
        {"a > b <i>c</i>", "a > b <i>c</i>"}, // a ">" before the first "<" stops the cleaning
        {"x<br>y<img src=z>", "xy"},
        {"open <tag", "open <tag"},
        {"\n<b>Line</b>", "Line"},
        {"<b>\n</b>Line", "Line"},
        {"\n\nTwo", "\nTwo"},
    };
    int n = 0;
    for (const auto &[text, caption] : cases) {
        add(QStringLiteral("http://h/%1.mp3").arg(n++), text);
        EXPECT_EQ(tree.caption(tree.count() - 1), caption) << text.toStdString();
    }
}

TEST_F(Tree, NewItemsAreNeverBornRetired)
{
    for (int i = 0; i < 25; ++i)
        add(QStringLiteral("http://h/%1.mp3").arg(i));
    ASSERT_EQ(tree.count(), 25);
    // Numbers run one below the index, so the first item is -1 and the sixth is 4, and none equals
    // the retired mark.
    EXPECT_EQ(tree.number(0), -1);
    EXPECT_EQ(tree.number(5), 4);
    for (int i = 0; i < 25; ++i)
        EXPECT_NE(tree.number(i), ResultsTree::kRetiredMark) << i;
    // appended in the order found
    EXPECT_EQ(tree.text2(24), QStringLiteral("http://h/24.mp3"));
}

// In the media files view, "@@@" anchors go only to the site list. The link is trimmed and cut
// before " @@@", and the caption is the trimmed text before "@@@"; an empty caption becomes
// "Unspecified/See Website".
TEST_F(Tree, WebSiteAnchorsFillTheSiteListInMediaFilesView)
{
    view.setViewOption(MainView::ViewOption::MediaFiles);
    add(QStringLiteral(" http://site.example/ @@@42"), QStringLiteral("  Great Site @@@ more"));
    add(QStringLiteral("http://other.example/"), QStringLiteral("@@@"));
    add(QStringLiteral("http://other.example/"), QStringLiteral("@@@"));
    EXPECT_EQ(tree.count(), 0);
    ASSERT_EQ(sites.count(), 3); // no duplicate test here
    EXPECT_EQ(sites.caption(0), QStringLiteral("Great Site"));
    EXPECT_EQ(sites.text2(0), QStringLiteral("http://site.example/"));
    EXPECT_EQ(sites.caption(1), QStringLiteral("Unspecified/See Website"));
}

// In the websites view these anchors go to the tree with the web-site icon. b gets the same
// caption as a, and d the same as c once trimmed, and both are dropped.
TEST_F(Tree, WebSiteAnchorsGoToTheTreeOnceEachInWebsitesView)
{
    view.setViewOption(MainView::ViewOption::Websites);
    add(QStringLiteral("http://a.example/"), QStringLiteral("@@@x"));
    add(QStringLiteral("http://b.example/"), QStringLiteral("@@@y"));
    add(QStringLiteral("http://c.example/"), QStringLiteral("Site C@@@"));
    add(QStringLiteral("http://d.example/"), QStringLiteral("Site C @@@"));
    EXPECT_EQ(sites.count(), 0);
    ASSERT_EQ(tree.count(), 2);
    EXPECT_EQ(tree.caption(0), QStringLiteral("Unspecified/See Website"));
    EXPECT_EQ(tree.text2(0), QStringLiteral("http://a.example/"));
    EXPECT_EQ(tree.icon(0), ResultsTree::kWebSiteIcon);
    EXPECT_EQ(tree.caption(1), QStringLiteral("Site C"));
    EXPECT_EQ(tree.text2(1), QStringLiteral("http://c.example/"));
}

// The WAV option is selected between two identical calls: the first adds nothing, and the second
// stores the link with type code 4 as its icon.
TEST_F(Tree, OptionsAreReadAtEveryCall)
{
    add(QStringLiteral("http://h/a.wav"));
    EXPECT_EQ(tree.count(), 0);
    select(MediaOption::WAV);
    add(QStringLiteral("http://h/a.wav"));
    EXPECT_EQ(tree.count(), 1);
    EXPECT_EQ(tree.icon(0), 4);
}

} // namespace
