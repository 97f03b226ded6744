#include "retrieval/ftpreply.h"

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

TEST(FtpReply, ReplyNumberBusyTextsAndFirstLine)
{
    struct Case
    {
        QString reply;
        int codeBefore;
        int code;
        QString panel;
    };
    const Case cases[] = {
        {"421 Too many users - please try again later", -1, 255,
         "Too many users - please try again later"},
        {"530 Login incorrect.", 530, 530, "Login incorrect."},
        // letter case is ignored, and the missing-file texts count as busy
        {"421 too many connections on this account", 421, 255,
         "too many connections on this account"},
        {"550 x.mp3: No such file or directory", 550, 255, "x.mp3: No such file or directory"},
        {"450 Please try again later...", -1, 255, "Please try again later..."},
        // only the first line is shown, and only it is searched
        {"530 Sorry.\r\n530 No more users allowed", -1, 530, "Sorry."},
        {"530 First\n530 Second", -1, 530, "First"},
        {"530 First\v530 Second", -1, 530, "First"},
        // the number is read up to the first blank; a reply without one keeps the code
        {"550-Denied here", -1, 550, "Denied here"},
        {"421-Too many users - please try again later\r\n421 Bye", -1, 255,
         "Too many users - please try again later"},
        {"Denied", 12, 12, "Denied"},
        {"Go away now", 12, 12, "away now"},
        // no reply: the code stays, nothing to show
        {"", -1, -1, ""},
        {"", 10060, 10060, ""},
        // a success keeps its code and shows nothing
        {"421 No more users allowed", 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        const ReplyOutcome outcome = removeFromList(c.reply, c.codeBefore);
        EXPECT_EQ(outcome.errorCode, c.code);
        EXPECT_EQ(outcome.panelText, c.panel);
    }
}

} // namespace
