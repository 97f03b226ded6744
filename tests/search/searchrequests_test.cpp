/*
 * Checks how search addresses are built. plusTerms turns blanks into '+', requestAddress fills an
 * engine's address template with those terms, and AddServerRequest appends the built-in server's
 * entry to the request list. The table cases pin down how the template is filled and which
 * characters get encoded. The server cases show how the media option and the view option shape the
 * server address and the window.
 */
#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/searchrequests.h"
#include "settings/setup.h"

#include <QString>

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

TEST(SearchRequests, TemplateFilling)
{
    const struct
    {
        const char *addressTemplate;
        const char *text;
        const char *address;
    } cases[] = {
        {"http://e.example/find?q=|", "daft punk", "http://e.example/find?q=daft+punk"},
        {"http://e.example/mp3/_/|.html", "abba", "http://e.example/mp3/a/abba.html"},
        {"http://e.example/find?q=|", "my_song", "http://e.example/find?q=mymsong"},
        {"http://e.example/find?q=|", "two  blanks", "http://e.example/find?q=two++blanks"},
        {"http://e.example/_/|", " lead", "http://e.example/+/+lead"},
        {"http://e.example/find?q=|&x=|", "a b", "http://e.example/find?q=a+b&x=|"},
        {"http://e.example/_/|", "", "http://e.example/_/"},
        // What would end or split the query reaches the engine encoded, the rest as typed.
        {"http://e.example/find?q=|", "C# minor", "http://e.example/find?q=C%23+minor"},
        {"http://e.example/find?q=|&n=10", "100% rock & roll=1", "http://e.example/find?q=100%25+rock+%26+roll%3D1&n=10"},
        {"http://e.example/find?q=|", "ä/?\"", "http://e.example/find?q=%C3%A4/?%22"},
        {"http://e.example/_/|", "#1", "http://e.example/%23/%231"},
    };
    for (const auto &c : cases) {
        const QString terms = plusTerms(QString::fromUtf8(c.text));
        EXPECT_EQ(requestAddress(QString::fromUtf8(c.addressTemplate), terms),
                  QString::fromUtf8(c.address))
            << c.addressTemplate << " / " << c.text;
    }
    // Blanks at the ends are not trimmed: each blank becomes one '+'.
    EXPECT_EQ(plusTerms(QStringLiteral("blue moon ")), QStringLiteral("blue+moon+"));
}

struct ServerRequest : ::testing::Test
{
    AppState app;
    MainView view;
    ::Setup setup;
    ItemList requests;

    // Appends one server entry per call and returns the address of the entry just appended.
    QString build()
    {
        AddServerRequest(app, view, setup, requests, QStringLiteral("server.test:8080"));
        return requests.text2(requests.count() - 1);
    }
};

// The loop appends one entry per case, so the checks after it look at the first entry and at the
// last.
TEST_F(ServerRequest, MediaKeyOfTheSelectedOption)
{
    const struct
    {
        MediaOption option;
        const char *key;
    } cases[] = {
        {MediaOption::MP3, "MP3=1&"},   {MediaOption::VQF, "VQF=1&"},   {MediaOption::VOC, "VOC=1&"},
        {MediaOption::MIDI, "MID=1&"},  {MediaOption::WAV, "WAV=1&"},   {MediaOption::MOD, "MOD=1&"},
        {MediaOption::AU, "AU=1&"},     {MediaOption::ASX, "ASX=1&"},   {MediaOption::REAL, "RA=1&"},
        {MediaOption::QT, "MOV=1&"},    {MediaOption::AVI, "AVI=1&"},   {MediaOption::KAR, "KAR=1&"},
        {MediaOption::VIVO, "VIVO=1&"}, {MediaOption::AAC, "AAC=1&"},   {MediaOption::MP, "MPEG=1&"},
        {MediaOption::MP4, "MP4=1&"},   {MediaOption::MP2, "MP2=1&"},   {MediaOption::COMP, ""},
    };
    for (const auto &c : cases) {
        setup.setSelected(c.option, true);
        // The server address keeps '|' for the terms, and the media key closes it with '&'; COMP
        // adds no key at all.
        EXPECT_EQ(build(), QStringLiteral("http://server.test:8080/index.asp?T1=|&V=2&")
                               + QString::fromLatin1(c.key));
    }
    EXPECT_EQ(requests.caption(0), QStringLiteral("Corvane Laboratories"));
    EXPECT_EQ(requests.number(0), 0);
    EXPECT_TRUE(view.webPictureVisible());
    EXPECT_EQ(view.treeReserve(), 900);
    // currentAddress follows the last server address that was built.
    EXPECT_EQ(app.currentAddress, requests.text2(requests.count() - 1));
}

TEST_F(ServerRequest, WebsitesViewAsksForSitesWhateverTheMediaType)
{
    view.setViewOption(MainView::ViewOption::Websites);
    setup.setSelected(MediaOption::WAV, true);
    // In the Websites view the media key is replaced by H=1, the web picture is hidden, and the
    // tree's reserve drops from 900 to 400.
    EXPECT_EQ(build(), QStringLiteral("http://server.test:8080/index.asp?T1=|&V=2&H=1"));
    EXPECT_FALSE(view.webPictureVisible());
    EXPECT_EQ(view.treeReserve(), 400);
    EXPECT_EQ(requestAddress(requests.text2(0), QStringLiteral("blue+moon")),
              QStringLiteral("http://server.test:8080/index.asp?T1=blue+moon&V=2&H=1"));
}

} // namespace
