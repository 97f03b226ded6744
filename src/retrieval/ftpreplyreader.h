#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tunetrawl {

// Cuts the bytes of an FTP control connection into replies: single-line ("220 Ready")
// and multi-line ("230-Welcome" ... "230 Done") ones. Knows nothing of sockets, so any
// split of the stream can be fed to it. Bounded: whatever a server sends, the reader
// holds at most about LineLimit + ReplyLimit bytes plus the last piece fed to it.
class FtpReplyReader final {
public:
    static constexpr qsizetype LineLimit = 64 * 1024;
    static constexpr int LineCountLimit = 1000;
    static constexpr qsizetype ReplyLimit = 256 * 1024;

    struct Reply {
        int code = 0;
        // Every line of the reply, joined by CR LF, without the last line end.
        QByteArray text;
    };

    enum class Status { NeedMore, Complete, Malformed };

    void feed(QByteArrayView bytes);
    // Takes the next complete reply. Once Malformed, the reader stays so until reset().
    Status next(Reply &reply);
    void reset();

    // Why the stream was rejected.
    const QString &problem() const { return m_problem; }
    // The first lines of the reply that was being read when the stream was rejected.
    const QByteArray &partialText() const { return m_text; }

private:
    Status reject(const QString &problem);
    // Adds one line (line end removed); true when it completed a reply.
    Status takeLine(QByteArrayView line, Reply &reply);

    QByteArray m_buffer;
    // Bytes of m_buffer already taken as lines, and already searched for a line end.
    qsizetype m_consumed = 0;
    qsizetype m_searched = 0;
    // The code of the multi-line reply being read; 0 between replies.
    int m_openCode = 0;
    int m_lineCount = 0;
    QByteArray m_text;
    QString m_problem;
};

} // namespace tunetrawl
