/*
 * Splits control-connection bytes into whole FTP replies. feed() appends raw bytes. Each next()
 * takes LF-ended lines from the front of the buffer, dropping a CR before the LF. takeLine() then
 * completes a reply or keeps a multi-line one open in m_text. Any violation goes through reject(),
 * which records the problem, empties the buffer and makes every later next() return Malformed
 * until reset().
 */
#include "retrieval/ftpreplyreader.h"

#include <utility>

namespace tunetrawl {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The reply code a line starts with, or 0. Codes run from 100 to 599.
int leadingCode(QByteArrayView line)
{
    // Only a first digit from 1 to 5 counts; "099" gives 0, which callers treat as no code.
    if (line.size() < 3 || line[0] < '1' || line[0] > '5' || !isDigit(line[1]) || !isDigit(line[2]))
        return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

} // namespace

void FtpReplyReader::feed(QByteArrayView bytes)
{
    // After a rejection input is dropped, so the buffer cannot grow while nothing reads it.
    if (!m_problem.isEmpty())
        return;
    m_buffer.append(bytes);
}

void FtpReplyReader::reset()
{
    *this = FtpReplyReader();
}

FtpReplyReader::Status FtpReplyReader::next(Reply &reply)
{
    if (!m_problem.isEmpty())
        return Status::Malformed;
    for (;;) {
        // Searching resumes at m_searched, so scanned bytes are not scanned again. Example: "220
        // Re" returns NeedMore with m_searched 6; after "ady\r\n" the search starts at 6, finds LF
        // at 10, and "220 Ready" completes code 220.
        const qsizetype end = m_buffer.indexOf('\n', m_searched);
        if (end < 0) {
            m_searched = m_buffer.size();
            // Lines are taken from the front; drop them so the buffer holds one open line.
            m_buffer.remove(0, m_consumed);
            m_searched -= m_consumed;
            m_consumed = 0;
            // A buffer past LineLimit with no LF can only hold one overlong line, so it is refused
            // before more arrives.
            if (m_buffer.size() > LineLimit)
                return reject(
                    QStringLiteral("A reply line is longer than %1 bytes").arg(LineLimit));
            return Status::NeedMore;
        }
        QByteArrayView line(m_buffer.constData() + m_consumed, end - m_consumed);
        m_consumed = end + 1;
        m_searched = m_consumed;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > LineLimit)
            return reject(QStringLiteral("A reply line is longer than %1 bytes").arg(LineLimit));
        const Status status = takeLine(line, reply);
        if (status != Status::NeedMore)
            return status;
    }
}

FtpReplyReader::Status FtpReplyReader::takeLine(QByteArrayView line, Reply &reply)
{
    if (m_openCode == 0) {
        // Some servers put blank lines between replies; they carry nothing.
        if (line.isEmpty())
            return Status::NeedMore;
        const int code = leadingCode(line);
        // A first line must be a code alone, or a code followed by a blank or a dash; "220" by
        // itself is accepted.
        if (code == 0 || (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
            return reject(QStringLiteral("The server sent something that is not an FTP reply"));
        if (line.size() > 3 && line[3] == '-') {
            m_openCode = code;
            m_lineCount = 1;
            m_text = line.toByteArray();
            return Status::NeedMore;
        }
        reply.code = code;
        reply.text = line.toByteArray();
        return Status::Complete;
    }

    if (m_lineCount >= LineCountLimit)
        return reject(QStringLiteral("A reply has more than %1 lines").arg(LineCountLimit));
    // Both limits are checked before appending, so m_text never grows past ReplyLimit.
    if (m_text.size() + 2 + line.size() > ReplyLimit)
        return reject(QStringLiteral("A reply is longer than %1 bytes").arg(ReplyLimit));
    ++m_lineCount;
    m_text.append("\r\n").append(line);
    // Inner lines may start with digits too; only the code followed by a blank (or
    // nothing) closes the reply.
    if (leadingCode(line) != m_openCode || (line.size() > 3 && line[3] != ' '))
        return Status::NeedMore;
    // Example: "230-Welcome", "230-Rules", "230 Done" give code 230 and the three lines joined by
    // CR LF.
    reply.code = m_openCode;
    reply.text = std::exchange(m_text, QByteArray());
    m_openCode = 0;
    m_lineCount = 0;
    return Status::Complete;
}

FtpReplyReader::Status FtpReplyReader::reject(const QString &problem)
{
    m_problem = problem;
    m_buffer.clear();
    m_consumed = 0;
    m_searched = 0;
    return Status::Malformed;
}

} // namespace tunetrawl
