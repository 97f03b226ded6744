// A hostile FTP control stream: fed whole or cut anywhere, the reader yields the same
// replies and the same verdict, and never holds more than its limits.
#include "fuzzcheck.h"
#include "retrieval/ftpreplyreader.h"

#include <QList>

#include <algorithm>
#include <cstdint>

using namespace tunetrawl;

namespace {

// What one reader produced from the stream: the replies in the order they came out, and whether it
// ended on a rejection.
struct Outcome
{
    QList<FtpReplyReader::Reply> replies;
    bool malformed = false;
};

// Takes every complete reply the reader now holds and stops when it asks for more bytes or rejects
// the stream. A rejection sets the verdict and must carry a problem text. Each accepted reply is
// checked for a three-digit code and for text no longer than ReplyLimit plus LineLimit before it
// is appended.
void drain(FtpReplyReader &reader, Outcome &out)
{
    FtpReplyReader::Reply reply;
    for (;;) {
        const auto status = reader.next(reply);
        if (status == FtpReplyReader::Status::NeedMore)
            return;
        if (status == FtpReplyReader::Status::Malformed) {
            out.malformed = true;
            fuzzCheck(!reader.problem().isEmpty(), "a rejection says why");
            return;
        }
        fuzzCheck(reply.code >= 100 && reply.code <= 999, "reply codes have three digits");
        fuzzCheck(reply.text.size() <= FtpReplyReader::ReplyLimit + FtpReplyReader::LineLimit,
                  "replies are bounded");
        out.replies.append(reply);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // With no bytes there is no seed byte for the cuts.
    if (size < 1)
        return 0;
    // The first byte chooses where the stream is cut.
    const unsigned cutSeed = data[0];
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    Outcome whole;
    FtpReplyReader one;
    one.feed(stream);
    drain(one, whole);

    Outcome pieces;
    FtpReplyReader many;
    // The seed byte only sets the generator's start, so the same input always gives the same cuts.
    unsigned state = cutSeed * 2654435761u + 1;
    // Feeding stops after a rejection, just as the whole-stream reader has stopped at its first
    // rejection.
    for (qsizetype at = 0; at < stream.size() && !pieces.malformed;) {
        state = state * 1103515245u + 12345u;
        // Pieces run from 1 to 17 bytes and are clipped to what is left. For example, a remainder
        // of 16 gives 17 bytes, but only 5 when 5 are left.
        const qsizetype piece = std::min<qsizetype>(1 + (state >> 16) % 17, stream.size() - at);
        many.feed(stream.sliced(at, piece));
        at += piece;
        drain(many, pieces);
    }

    // The whole feed and the cut feed must agree on the verdict and on every code and text, in
    // order.
    fuzzCheck(whole.malformed == pieces.malformed, "same verdict whatever the cuts");
    fuzzCheck(whole.replies.size() == pieces.replies.size(), "same number of replies");
    for (qsizetype i = 0; i < whole.replies.size(); ++i) {
        fuzzCheck(whole.replies[i].code == pieces.replies[i].code, "same codes");
        fuzzCheck(whole.replies[i].text == pieces.replies[i].text, "same texts");
    }
    return 0;
}
