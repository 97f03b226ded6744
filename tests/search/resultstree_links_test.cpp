#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/resultstree.h"
#include "settings/setup.h"

#include <QString>

#include <gtest/gtest.h>

using namespace tunetrawl;

// Links are decoded before the "/" test, and the extension is read from the link's end.
TEST(ResultsTreeLinks, DecodingCompletionAndExtensionAtTheEnd)
{
    const QString engine = QStringLiteral("http://engine.example/find?q=|");
    const struct
    {
        const char *link;
        MediaOption option;
        const char *stored; // nullptr: nothing added
    } cases[] = {
        {"/get/blue%20moon.mp3", MediaOption::MP3, "http://engine.example/get/blue moon.mp3"},
        {"%2Fget/x.mp3", MediaOption::MP3, "http://engine.example/get/x.mp3"}, // "/" by decoding
        {"http://h/%2Fx.mp3", MediaOption::MP3, "http://h//x.mp3"},
        {"http://h/clip.movie", MediaOption::QT, "http://h/clip.movie"}, // six characters
        {"http://h/clip.moviex", MediaOption::QT, nullptr},
        {"http://h/a.mp3.txt", MediaOption::MP3, nullptr}, // the last "." counts
        {"http://h/x.mp3/abcdef", MediaOption::MP3, nullptr},
        {"http://h/a.mp", MediaOption::MP, "http://h/a.mp"},
        {".mp3", MediaOption::MP3, nullptr}, // no scheme
        {"http://h/a\u00e9.mp3", MediaOption::MP3, "http://h/a\u00e9.mp3"},
        {"http://h/a.mp\u00e9", MediaOption::MP3, nullptr},
    };
    for (const auto &c : cases) {
        ItemList tree;
        ItemList sites;
        ::Setup setup;
        MainView view;
        ResultsTree results(tree, sites, setup, view);
        setup.setSelected(c.option, true);
        const QString link = QString::fromUtf8(c.link);
        results.AddtoTree(link, u"name", engine);
        if (!c.stored) {
            EXPECT_EQ(tree.count(), 0) << c.link;
            continue;
        }
        ASSERT_EQ(tree.count(), 1) << c.link;
        EXPECT_EQ(tree.text2(0), QString::fromUtf8(c.stored)) << c.link;
        // The duplicate test looks at the raw link: found only where it was stored as it came.
        results.AddtoTree(link, u"name", engine);
        EXPECT_EQ(tree.count(), tree.text2(0) == link ? 1 : 2) << c.link;
    }
}
