/*
 * Turns the server's last reply after a failed FTP retrieval into the code to report and the text
 * to show. The number before the first blank replaces the caller's code. The first line loses its
 * reply code. A match against any busy text, in any letter case, forces kBusyCode.
 */
#include "retrieval/ftpreply.h"

#include "platform/textconv.h"
#include "retrieval/leadingnumber.h"

namespace tunetrawl {

namespace {

// True for a line that opens a multi-line reply: three ASCII digits and then a dash, as in "530-".
bool isContinuedCode(const QString &line)
{
    if (line.size() < 4 || line.at(3) != u'-')
        return false;
    for (int i = 0; i < 3; ++i)
        if (line.at(i) < u'0' || line.at(i) > u'9')
            return false;
    return true;
}

} // namespace

ReplyOutcome removeFromList(const QString &reply, int errorCode)
{
    ReplyOutcome outcome{errorCode, {}};
    if (errorCode == 0)
        return outcome;

    QString text = reply;
    if (!text.isEmpty()) {
        const qsizetype blank = text.indexOf(u' ');
        const double number = blank < 0 ? 0 : leadingNumber(QStringView(text).left(blank + 1));
        // A reply without a number must not turn the failure into a success.
        if (const auto code = TextConv::toInt16(number); code && *code != 0)
            outcome.errorCode = *code;
    }
    // Cutting at the first CR, LF or VT keeps only the reply's first line.
    for (const char16_t lineEnd : {u'\r', u'\n', u'\v'}) {
        if (const qsizetype at = text.indexOf(QChar(lineEnd)); at >= 0)
            text.truncate(at);
    }
    // Drop the reply code: "530 text", or "530-text" on the first line of a multi-line reply.
    if (isContinuedCode(text))
        text.remove(0, 4);
    else if (const qsizetype blank = text.indexOf(u' '); blank >= 0)
        text.remove(0, blank + 1);

    // Example: "421 Too many users - please try again later" gives 421 from its number, then
    // contains a busy entry, so the code becomes 255 and the text after "421 " is shown.
    const QString upper = text.toUpper();
    // Starts at 1 because entry 0 is empty and would match every text.
    for (size_t i = 1; i < kBusyReplies.size(); ++i) {
        const std::string_view busy = kBusyReplies[i];
        if (upper.contains(QString::fromLatin1(busy.data(), qsizetype(busy.size())).toUpper())) {
            outcome.errorCode = kBusyCode;
            break;
        }
    }
    outcome.panelText = text;
    return outcome;
}

} // namespace tunetrawl
