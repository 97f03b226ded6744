#include "app/shelllinks.h"
#include "platform/itemlist.h"

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

TEST(ShellLinks, SiteLabelOpensTheNamedSiteOrAnAddressItHolds)
{
    ItemList sites;
    sites.append(QStringLiteral("Moon Music"), QStringLiteral("http://moon.example/"));
    sites.append(QStringLiteral("Moon Music"), QStringLiteral("http://second.example/"));
    sites.append(QStringLiteral("http://named.example/"), QStringLiteral("http://behind.example/"));

    struct Case
    {
        const char *caption;
        const char *target;
    };
    const Case cases[] = {
        {"Moon Music", "http://moon.example/"},           // the first of equal names
        {"moon music", ""},                               // names match exactly
        {"http://named.example/", "http://behind.example/"}, // the list before the text
        {"Site: HTTPS://other.example/a.mp3", "Site: HTTPS://other.example/a.mp3"},
        {"No Website Available.", ""},
        {"Click Here to Visit Website Location of File When Shown", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(ShellLinks::siteTarget(sites, QString::fromUtf8(c.caption)), QString::fromUtf8(c.target));
    }
}

TEST(ShellLinks, RetailerAddressesOnTheirHosts)
{
    EXPECT_EQ(ShellLinks::movieSearch(QStringLiteral("blue moon & co"), QStringLiteral("films.test")),
              QStringLiteral("http://films.test/cgi-bin/search/nph-movie.exe?COBRAND=3G21&STRING=blue moon & co"));
    EXPECT_EQ(ShellLinks::movieSearch({}, QStringLiteral("films.test")),
              QStringLiteral("http://films.test/cgi-bin/search/nph-movie.exe?COBRAND=3G21&STRING="));
    EXPECT_EQ(ShellLinks::musicPage(QStringLiteral("records.test:8080")),
              QStringLiteral("http://records.test:8080/cgi-bin/tw/40797_0_main.txt"));
}

} // namespace
