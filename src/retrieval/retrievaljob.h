#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace tunetrawl {

// One file fetched from one link into the destination directory: the common shape of
// FTP and HTTP retrieval, so the queue can drive either (and tests can drive fakes).
//
// Error codes: 0 success, -1 a failure the program found (no connection, time-out, file
// too small, unsafe name), 255 a busy reply, anything else the server's or the
// component's own number.
class RetrievalJob : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RetrievalJob)
public:
    // Data keeps a job's inactivity clock at zero only once this much has come since it was
    // last reset, so a server that drips a byte now and then still stalls the transfer at
    // the job's limit (4 KiB in FTP's 30 seconds is about 140 bytes a second; real links
    // are far faster).
    static constexpr qint64 StallBytes = 4096;

    explicit RetrievalJob(QObject *parent = nullptr) : QObject(parent) {}

    // Begins the transfer and returns at once; finished() follows exactly once, also
    // after stop() and also when the job fails before it sends anything.
    virtual void start() = 0;
    // Asks the job to end early; finished() still follows.
    virtual void stop() = 0;

    bool isFinished() const { return m_finished; }
    int errorCode() const { return m_errorCode; }
    // What the status bar's first panel should read at the end (may be empty).
    const QString &text() const { return m_text; }
    qint64 bytesReceived() const { return m_received; }
    qint64 totalBytes() const { return m_total; } // 0 when the size is not known

Q_SIGNALS:
    void progressChanged(qint64 received, qint64 total);
    void finished(int errorCode);

protected:
    // Whether a transfer at `bytesSoFar` has brought StallBytes since the last time this
    // said yes (or since restartStallCount): then the caller resets its inactivity clock.
    bool resetsStallClock(qint64 bytesSoFar)
    {
        if (bytesSoFar - m_bytesAtClockReset < StallBytes)
            return false;
        m_bytesAtClockReset = bytesSoFar;
        return true;
    }
    void restartStallCount() { m_bytesAtClockReset = 0; }

    void setProgress(qint64 received, qint64 total)
    {
        m_received = received;
        m_total = total;
        Q_EMIT progressChanged(received, total);
    }
    // Call once; later calls are ignored so that stop() racing an end cannot report twice.
    void finish(int errorCode, const QString &text = {})
    {
        if (m_finished)
            return;
        m_finished = true;
        m_errorCode = errorCode;
        m_text = text;
        Q_EMIT finished(errorCode);
    }

private:
    bool m_finished = false;
    int m_errorCode = 0;
    QString m_text;
    qint64 m_received = 0;
    qint64 m_total = 0;
    qint64 m_bytesAtClockReset = 0;
};

// Starts the job and suspends until it has finished; returns its error code.
QCoro::Task<int> runJob(RetrievalJob &job);

} // namespace tunetrawl
