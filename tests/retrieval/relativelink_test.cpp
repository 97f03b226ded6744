/*
 * Checks completeRelativeLink against a table of base addresses and links. The table covers plain,
 * root-relative, dot-relative and protocol-relative links, bases with and without a path or
 * trailing slash, and an upper-case scheme that is kept as given. It also covers bases whose query
 * or fragment contains slashes, which must not be taken as path directories.
 */
#include "retrieval/relativelink.h"

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

TEST(RelativeLink, CompletesAgainstTheCurrentAddress)
{
    struct Case
    {
        const char *base;
        const char *link;
        const char *result;
    };
    const Case cases[] = {
        {"http://h.org/dir/page.html", "x.mp3", "http://h.org/dir/x.mp3"},
        {"http://h.org/dir/page.html", "/x.mp3", "http://h.org/x.mp3"},
        {"http://h.org/dir/page.html", "./x.mp3", "http://h.org/dir/x.mp3"},
        {"http://h.org", "x.mp3", "http://h.org/x.mp3"},
        {"http://h.org", "/x.mp3", "http://h.org/x.mp3"},
        {"http://h.org/", "x.mp3", "http://h.org/x.mp3"},
        {"http://h.org/dir/", "sub/x.mp3", "http://h.org/dir/sub/x.mp3"},
        {"https://h.org/dir/page.html", "/x.mp3", "https://h.org/x.mp3"},
        {"https://h.org/dir/page.html", "x.mp3", "https://h.org/dir/x.mp3"},
        {"HTTPS://h.org", "/a/x.mp3", "HTTPS://h.org/a/x.mp3"},
        // the query of a search address is not part of its path
        {"http://h.org/search?q=AC/DC&n=10", "x.mp3", "http://h.org/x.mp3"},
        {"http://h.org?q=a/b", "/x.mp3", "http://h.org/x.mp3"},
        {"http://h.org/dir/p#top/x", "x.mp3", "http://h.org/dir/x.mp3"},
        {"https://h.org/dir/page", "//cdn.org/x.mp3", "https://cdn.org/x.mp3"},
    };
    for (const Case &c : cases) {
        // All rows share one EXPECT_EQ, so the trace names the failing base and link.
        SCOPED_TRACE(std::string(c.base) + " + " + c.link);
        EXPECT_EQ(completeRelativeLink(QString::fromUtf8(c.link), QString::fromUtf8(c.base)),
                  QString::fromUtf8(c.result));
    }
}

} // namespace
