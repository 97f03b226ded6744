/*
 * Fetches one file over HTTP through the shared HttpConnection as a coroutine. GetHTTPFile()
 * cancels any earlier transfer and waits for the connection to go idle. It then requests the link
 * into the part file and waits on the program's pulse while the transfer runs. The slots only
 * record failures, restart the stall clock and pulse. End state, size and an error-page test are
 * judged before the file gets its final name; end() cuts the connections and calls finish().
 */
#include "retrieval/httpretrieval.h"

#include "platform/appstate.h"
#include "platform/events.h"
#include "platform/filehelpers.h"
#include "platform/mainview.h"
#include "retrieval/ftpaddress.h"
#include "retrieval/localfile.h"
#include "search/httpconnection.h"

#include <QFile>
#include <QSaveFile>

#include <optional>

namespace tunetrawl {

namespace {

const QString kErrorRetrieving = QStringLiteral("Error retrieving file.");

bool isIdle(const QString &stateText)
{
    // The connection's state is read as text; only these two spellings count as idle.
    return stateText == u"Disconnected" || stateText == u"Disconnecting";
}

bool isTransferring(int transferState)
{
    return transferState == HttpConnection::Begin || transferState == HttpConnection::Running
        || transferState == HttpConnection::Data;
}

bool writeLine(const QString &path, const QString &line)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves no half line.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool isErrorPage(const QString &path)
{
    QFile file(path);
    // An unreadable file counts as an error page, so it is never accepted.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // Files of ErrorPageLimit bytes or more are taken as media unread; smaller ones are error
    // pages when empty or when "HTML" appears in any letter case.
    if (file.size() >= HttpRetrieval::ErrorPageLimit)
        return false;
    const QByteArray text = file.readAll();
    return text.isEmpty() || text.toUpper().contains("HTML");
}

HttpRetrieval::HttpRetrieval(AppState &app, MainView &view, HttpConnection &connection,
                             QString link, QObject *parent)
    : RetrievalJob(parent), m_app(app), m_view(view), m_connection(connection),
      m_link(std::move(link))
{
}

HttpRetrieval::~HttpRetrieval()
{
    *m_alive = false;
    if (m_started && !isFinished()) {
        release();
        m_connection.cancel();
    }
}

void HttpRetrieval::start()
{
    if (m_started)
        return;
    m_started = true;
    m_connections << connect(&m_connection, &HttpConnection::documentNotified, this,
                             &HttpRetrieval::onDocument)
                  << connect(&m_connection, &HttpConnection::errorNotified, this,
                             &HttpRetrieval::onError)
                  << connect(&m_connection, &HttpConnection::stateNotified, this,
                             &HttpRetrieval::onChange)
                  << connect(&m_connection, &HttpConnection::busyNotified, this,
                             &HttpRetrieval::onChange);
    GetHTTPFile(); // runs on by itself; the task frees itself when done
}

void HttpRetrieval::stop()
{
    m_app.stopFlag = true;
    m_app.pulse.pulse();
}

QCoro::Task<> HttpRetrieval::GetHTTPFile()
{
    const std::shared_ptr<bool> alive = m_alive;
    m_view.setBusyCursor(true);
    // Clearing the stop flag here keeps a stop from an earlier job from ending this one at once.
    m_app.stopFlag = false;
    m_app.httpRetrieval = true;
    int errorCode = 0;

    m_fileName = GetFileName(m_link);
    m_view.setPanel1(QStringLiteral("Retrieving File : ") + m_fileName);
    const std::optional<LocalFile> local = LocalFile::forLink(m_app.destDir, m_fileName);
    if (!local) {
        m_view.setPanel1(kErrorRetrieving);
        end(-1);
        co_return;
    }
    m_localName = local->name();

    if (local->exists()) {
        m_view.setPanel1(QStringLiteral("Duplicate File."));
        // A file already there is judged like a fetched one, but it is not ours to delete.
        if (isErrorPage(local->path())) {
            m_view.setPanel1(QStringLiteral("Error 404 - File Not Found"));
            errorCode = -1;
        }
        end(errorCode);
        co_return;
    }

    // A MAILTO link is not fetched: its name is written as one line into the part file, which then
    // faces only the error-page test and acceptance.
    if (m_fileName.startsWith(u"MAILTO", Qt::CaseInsensitive)) {
        if (!writeLine(local->partPath(), m_fileName))
            errorCode = -1;
    } else {
        m_app.inactivity = 0;
        // Cancelling and then waiting until idle makes the request below start on an idle
        // connection.
        m_connection.cancel();
        while (!isIdle(m_connection.stateText()) && !m_app.stopFlag) {
            co_await waitFor(m_app.pulse);
            if (!*alive)
                co_return;
        }
        restartStallCount();
        if (!m_app.stopFlag)
            m_connection.requestDocument(m_link, local->partPath());
        while (m_app.inactivity <= TimeLimit && isTransferring(m_connection.transferState())
               && !m_app.stopFlag && errorCode == 0) {
            co_await waitFor(m_app.pulse);
            if (!*alive)
                co_return;
        }
        if (m_app.inactivity >= TimeLimit)
            errorCode = -1;
        // Only a transfer that reached its end is a whole file.
        if (!m_app.stopFlag && m_connection.transferState() != HttpConnection::End)
            errorCode = -1;
        if (m_transferFailed && !m_app.stopFlag)
            errorCode = -1;
        // A stopped or abandoned transfer must not go on writing.
        if (m_app.stopFlag || errorCode != 0)
            m_connection.cancel();
        if (errorCode != 0)
            local->discardPart();
        const qint64 size = local->partSize();
        // A part file with a size below 0 is an error even after a stop; a stopped part of
        // MinimumSize or less is kept.
        if (size < 0 || (size <= MinimumSize && !m_app.stopFlag)) {
            local->discardPart();
            errorCode = -1;
            m_view.setPanel1(kErrorRetrieving);
        }
    }

    if (errorCode == 0 && !m_app.stopFlag) {
        if (isErrorPage(local->partPath())) {
            local->discardPart();
            errorCode = -1;
            m_view.setPanel1(QStringLiteral("Error 404 - File Not Found"));
        } else if (!local->accept()) {
            local->discardPart();
            errorCode = -1;
            m_view.setPanel1(kErrorRetrieving);
        } else {
            m_view.setPanel1(QStringLiteral("Done"));
        }
    }
    end(errorCode);
}

void HttpRetrieval::end(int errorCode)
{
    release();
    m_view.setProgressValue(0);
    m_view.setPanel2({});
    m_view.setBusyCursor(false);
    finish(errorCode, m_view.panel1());
}

void HttpRetrieval::release()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void HttpRetrieval::onDocument(int, int transferState)
{
    // Progress is reported only for Data states of an unstopped transfer; every state still
    // pulses.
    if (transferState == HttpConnection::Data && !m_app.stopFlag) {
        // Every chunk used to reset the clock: a byte a second kept the job, and the
        // queue behind it, going for ever.
        if (resetsStallClock(m_connection.bytesSoFar()))
            m_app.inactivity = 0;
        setProgress(m_connection.bytesSoFar(), m_connection.totalBytes());
    }
    m_app.pulse.pulse();
}

void HttpRetrieval::onError(int, int, const QString &)
{
    // Only marked here; the wait ends once the transfer state leaves Begin, Running or Data, and
    // the flag then fails an unstopped job.
    m_transferFailed = true;
    m_app.pulse.pulse();
}

void HttpRetrieval::onChange() { m_app.pulse.pulse(); }

} // namespace tunetrawl
