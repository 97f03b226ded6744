/*
 * Checks that FtpReplyReader returns the same replies however the network splits the bytes. The
 * `read` helper feeds the stream in fixed-size pieces and, after each piece, calls `next` until it
 * stops returning Complete. It records each finished reply and, on Malformed, the reader's partial
 * text. Each parameterized case is run at four piece sizes. The bounds tests push past LineLimit,
 * LineCountLimit and ReplyLimit and expect Malformed instead of endless buffering.
 */
#include "retrieval/ftpreplyreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tunetrawl;

using tunetrawl::FtpReplyReader;

namespace {

// Holds what one pass collected: the completed replies in order, whether the reader reported
// Malformed, and the partial text it held at that moment.
struct Outcome {
    std::vector<FtpReplyReader::Reply> replies;
    bool malformed = false;
    QByteArray partial;
};

// Feeds the stream in pieces of `piece` bytes and takes every reply as it completes.
Outcome read(const QByteArray &stream, qsizetype piece)
{
    FtpReplyReader reader;
    Outcome outcome;
    // Feeding stops at the first Malformed, so no bytes after the error ever reach the reader.
    for (qsizetype at = 0; at < stream.size() && !outcome.malformed; at += piece) {
        // The last piece is clamped to what is left; an 11-byte stream read 7 at a time is fed as
        // 7 bytes, then 4.
        reader.feed(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
        FtpReplyReader::Reply reply;
        FtpReplyReader::Status status;
        // One piece can finish several replies, so `next` is drained until it returns something
        // other than Complete, which means either more bytes are needed or the input is Malformed.
        while ((status = reader.next(reply)) == FtpReplyReader::Status::Complete)
            outcome.replies.push_back(reply);
        if (status == FtpReplyReader::Status::Malformed) {
            outcome.malformed = true;
            outcome.partial = reader.partialText();
            // A Malformed status must always come with a non-empty description of the problem.
            EXPECT_FALSE(reader.problem().isEmpty());
        }
    }
    return outcome;
}

struct Case {
    const char *name;
    QByteArray stream;
    std::vector<std::pair<int, QByteArray>> replies;
    bool malformed = false;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class FtpReplyReaderTest : public ::testing::TestWithParam<Case> { };

TEST_P(FtpReplyReaderTest, SameRepliesWhateverTheNetworkSplit)
{
    const Case &c = GetParam();
    // Byte by byte, a few odd sizes, and all at once.
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), c.stream.size() + 1}) {
        SCOPED_TRACE(piece);
        const Outcome outcome = read(c.stream, piece);
        // Asserted rather than expected, so the loop below never indexes past the shorter list.
        ASSERT_EQ(outcome.replies.size(), c.replies.size());
        for (size_t i = 0; i < c.replies.size(); ++i) {
            EXPECT_EQ(outcome.replies[i].code, c.replies[i].first);
            EXPECT_EQ(outcome.replies[i].text, c.replies[i].second);
        }
        EXPECT_EQ(outcome.malformed, c.malformed);
    }
}

// The expected text keeps the inner line ends of a multi-line reply but drops the final one. In
// not_a_reply, the good reply is still delivered before the bad line is flagged.
INSTANTIATE_TEST_SUITE_P(
    Replies, FtpReplyReaderTest,
    ::testing::Values(
        Case{"single", "220 Ready\r\n", {{220, "220 Ready"}}},
        Case{"several_in_one_piece",
             "331 Password\r\n230 In\r\n",
             {{331, "331 Password"}, {230, "230 In"}}},
        Case{"code_alone", "200\r\n", {{200, "200"}}},
        Case{"bare_line_feed", "220 Ready\n", {{220, "220 Ready"}}},
        Case{"multi_line",
             "230-Welcome\r\n230-to the archive\r\n230 Logged in\r\n",
             {{230, "230-Welcome\r\n230-to the archive\r\n230 Logged in"}}},
        // Inner lines may start with digits, another code, or the same code and a hyphen.
        Case{"inner_lines_look_like_replies",
             "220-Hello\r\n 123 indented\r\n421 not the end\r\n220-still going\r\n220 End\r\n",
             {{220,
               "220-Hello\r\n 123 indented\r\n421 not the end\r\n220-still going\r\n220 End"}}},
        Case{"multi_line_ends_with_code_alone",
             "211-Features\r\n SIZE\r\n211\r\n",
             {{211, "211-Features\r\n SIZE\r\n211"}}},
        Case{"blank_lines_between_replies", "\r\n220 Ready\r\n\r\n", {{220, "220 Ready"}}},
        Case{"incomplete_reply_waits", "220-Hello\r\n220 End", {}},
        Case{"not_a_reply", "220 Ready\r\nHello there\r\n", {{220, "220 Ready"}}, true},
        Case{"code_out_of_range", "620 What\r\n", {}, true},
        Case{"code_glued_to_text", "220Ready\r\n", {}, true}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The stream is 4 + LineLimit + 10 bytes with no line end, so the reader can only give up once it
// has more than LineLimit bytes of one line.
TEST(FtpReplyReaderBounds, OverlongLineIsRejectedBeforeItsEnd)
{
    // No line end ever comes: the reader must give up rather than keep buffering.
    const QByteArray stream = "220 " + QByteArray(FtpReplyReader::LineLimit + 10, 'x');
    const Outcome outcome = read(stream, 4096);
    EXPECT_TRUE(outcome.malformed);
    EXPECT_TRUE(outcome.replies.empty());
}

// The reply opens with "220-" and is followed by LineCountLimit + 5 continuation lines but never a
// closing line, so only the line-count limit can end it.
TEST(FtpReplyReaderBounds, EndlessReplyKeepsItsFirstLines)
{
    QByteArray stream = "220-First line\r\n";
    for (int i = 0; i < FtpReplyReader::LineCountLimit + 5; ++i)
        stream += " more\r\n";
    const Outcome outcome = read(stream, 1000);
    EXPECT_TRUE(outcome.malformed);
    EXPECT_TRUE(outcome.partial.startsWith("220-First line\r\n more"));
    // The partial text may hold at most LineCountLimit line feeds, and it starts with the first
    // lines received.
    EXPECT_LE(outcome.partial.count('\n'), FtpReplyReader::LineCountLimit);
}

// Each of the ten lines is LineLimit - 1 bytes, so no single line breaks the line limit; only the
// total reply size, ReplyLimit, can stop it.
TEST(FtpReplyReaderBounds, HugeReplyOfLongLinesStopsAtTheByteLimit)
{
    QByteArray stream = "220-Start\r\n";
    const QByteArray line(FtpReplyReader::LineLimit - 1, 'y');
    for (int i = 0; i < 10; ++i)
        stream += line + "\r\n";
    const Outcome outcome = read(stream, 64 * 1024);
    EXPECT_TRUE(outcome.malformed);
    EXPECT_LE(outcome.partial.size(), FtpReplyReader::ReplyLimit);
}

} // namespace
