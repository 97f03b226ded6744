/*
 * Drives one FTP download as a coroutine over the shared FtpClient. GetFTPFile() connects, logs in
 * and gets the file, suspending on the program's pulse between checks. onBusy, onError and
 * onDocument record what the client reports and pulse so the waiting loop rechecks at once. Every
 * exit goes through end(), which quits the client once, cuts the signal connections, lets the
 * server's reply refine the code and calls finish().
 */
#include "retrieval/ftpretrieval.h"

#include "platform/appstate.h"
#include "platform/events.h"
#include "platform/mainview.h"
#include "retrieval/ftpaddress.h"
#include "retrieval/ftpclient.h"
#include "retrieval/ftpreply.h"
#include "retrieval/localfile.h"

#include <chrono>
#include <optional>

namespace tunetrawl {

namespace {

using namespace std::chrono_literals;

// The client announces no phase change, so the connect wait also looks on its own this
// often instead of only at the next tick of the one-second clock.
constexpr auto kConnectPoll = 100ms;

const QString kErrorRetrieving = QStringLiteral("Error retrieving file.");

// Resumes at the next pulse or once limit has passed, whichever comes first.
QCoro::Task<> waitForPulseOr(Pulse &pulse, std::chrono::milliseconds limit)
{
    Wakeup wake;
    wake.on(&pulse, &Pulse::pulsed);
    wake.setTimeLimit(limit);
    co_await wake;
}

// part / whole in per cent, rounded to the nearest whole number, halves to even.
qint64 percentHalfEven(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0;
    const qint64 scaled = part * 100;
    qint64 quotient = scaled / whole;
    const qint64 twiceRest = 2 * (scaled % whole);
    if (twiceRest > whole || (twiceRest == whole && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

} // namespace

FtpRetrieval::FtpRetrieval(AppState &app, MainView &view, FtpClient &client, QString link,
                           QObject *parent)
    : RetrievalJob(parent), m_app(app), m_view(view), m_client(client), m_link(std::move(link))
{
}

FtpRetrieval::~FtpRetrieval()
{
    *m_alive = false;
    if (m_started && !isFinished()) {
        release();
        m_client.quit();
    }
}

void FtpRetrieval::start()
{
    if (m_started)
        return;
    m_started = true;
    m_connections << connect(&m_client, &FtpClient::busyNotified, this, &FtpRetrieval::onBusy)
                  << connect(&m_client, &FtpClient::errorNotified, this, &FtpRetrieval::onError)
                  << connect(&m_client, &FtpClient::documentNotified, this,
                             &FtpRetrieval::onDocument);
    GetFTPFile(); // runs on by itself; the task frees itself when done
}

void FtpRetrieval::stop()
{
    m_app.stopFlag = true;
    m_app.pulse.pulse();
}

QCoro::Task<> FtpRetrieval::GetFTPFile()
{
    // The coroutine frame holds its own copy of the flag, so it stays readable after this object
    // is destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    m_errorCode = 0;
    m_state.serverDir = GetFTPDir(m_link);
    m_state.fileName = GetFileName(m_link);
    const FtpLogin login = GetFTPLogin(m_link);
    m_state.user = login.user;
    m_state.password = login.password;
    m_state.port = login.port;
    m_state.host = GetFTPHost(m_link);

    m_view.setBusyCursor(true);
    m_view.setPanel2({});

    // An empty link or a host of seven characters or fewer fails with -1 before any contact, so
    // end() does not read the client's reply.
    if (m_link.isEmpty() || m_state.host.size() <= 7) {
        m_errorCode = -1;
        end();
        co_return;
    }
    const std::optional<LocalFile> local = LocalFile::forLink(m_app.destDir, m_state.fileName);
    if (!local) {
        m_errorCode = -1;
        m_view.setPanel1(kErrorRetrieving);
        end();
        co_return;
    }
    m_state.localName = local->name();
    // An existing file ends the job with code 0 and "Duplicate File." shown; nothing is fetched.
    if (local->exists()) {
        m_view.setPanel1(QStringLiteral("Duplicate File."));
        end();
        co_return;
    }

    // Connect.
    m_view.setPanel1(QStringLiteral("Connecting via FTP : ") + m_state.host);
    m_app.inactivity = 0;
    m_view.setProgressMin(0);
    m_view.setProgressMax(ConnectLimit + 1);
    // Ports 0 and below name nothing to connect to; the client keeps its last one then.
    if (m_state.port > 0)
        m_client.setRemotePort(quint16(m_state.port));
    m_contacted = true;
    m_client.connectToHost(m_state.host);
    while (m_client.phase() != FtpClient::LoggedOut && m_app.inactivity < ConnectLimit
           && !m_app.stopFlag && m_errorCode == 0) {
        m_view.setProgressValue(m_app.inactivity);
        co_await waitForPulseOr(m_app.pulse, kConnectPoll);
        if (!*alive)
            co_return;
    }
    // A time limit, a stop or an error notification all end here with -1 and "Error Connecting";
    // end() may still replace -1 with the server reply's number.
    if (m_client.phase() != FtpClient::LoggedOut || m_app.stopFlag || m_errorCode != 0) {
        m_errorCode = -1;
        m_view.setPanel1(QStringLiteral("Error Connecting"));
        end();
        co_return;
    }

    // Log in. Past the limit only the progress display stops: the login goes on until the
    // client reports its end, which its own reply limit guarantees.
    m_view.setPanel1(QStringLiteral("Logging in to FTP Site"));
    m_view.setProgressValue(0);
    m_client.authenticate(m_state.user, m_state.password);
    // Setting it after the call is enough, since the client never notifies from inside
    // authenticate().
    m_loginBusy = true;
    m_app.inactivity = 0;
    while (m_loginBusy && !m_app.stopFlag && m_errorCode == 0 && m_app.inactivity < LoginLimit) {
        m_view.setProgressValue(m_app.inactivity);
        co_await waitFor(m_app.pulse);
        if (!*alive)
            co_return;
    }
    m_view.setProgressValue(0);
    while (m_loginBusy && m_errorCode == 0) {
        co_await waitFor(m_app.pulse);
        if (!*alive)
            co_return;
    }
    // A refused login reaches here with the reply number that onError stored.
    if (m_app.stopFlag || m_errorCode != 0) {
        end();
        co_return;
    }

    // Get. The data limit counts from the request, so a slow login does not use it up.
    m_view.setPanel1(QStringLiteral("Retrieving File : ") + m_state.fileName);
    // Set before getFile() so the wait runs until End clears it, even before Begin has arrived.
    m_transferBusy = true;
    m_app.inactivity = 0;
    restartStallCount();
    m_client.getFile(m_state.serverDir + m_state.fileName, local->partPath());
    while (m_transferBusy && !m_app.stopFlag && m_errorCode == 0
           && m_app.inactivity < DataLimit) {
        co_await waitFor(m_app.pulse);
        if (!*alive)
            co_return;
    }
    // The client lets go of the partial file before it is judged.
    m_quitDone = true;
    m_client.quit();
    if (m_app.inactivity >= DataLimit)
        m_errorCode = -1;
    m_view.setProgressValue(0);
    if (m_errorCode != 0)
        local->discardPart();
    // A stopped transfer larger than MinimumSize keeps its part file; any smaller one is removed
    // and reported as -1.
    const qint64 size = local->partSize();
    if (size <= MinimumSize) {
        m_errorCode = -1;
        local->discardPart();
        m_view.setPanel1(kErrorRetrieving);
    } else if (m_errorCode == 0 && !m_app.stopFlag && !local->accept()) {
        m_errorCode = -1;
        local->discardPart();
        m_view.setPanel1(kErrorRetrieving);
    }
    end();
}

void FtpRetrieval::end()
{
    // The transfer stage has already quit, so the client gets quit() at most once per job.
    if (!m_quitDone) {
        m_quitDone = true;
        m_client.quit();
    }
    release();
    m_view.setProgressValue(0);
    m_view.setBusyCursor(false);

    // Example: a refused login stores 530; a reply "530 Login incorrect." keeps 530 and shows
    // "Login incorrect.". A stopped job reports its code unchanged.
    int code = m_errorCode;
    // A reply is only this server's when this retrieval reached out to it.
    if (code != 0 && !m_app.stopFlag && m_contacted) {
        const ReplyOutcome outcome = removeFromList(m_client.replyText(), code);
        code = outcome.errorCode;
        if (!outcome.panelText.isEmpty())
            m_view.setPanel1(outcome.panelText);
    }
    m_app.ftpErrorCode = code;
    finish(code, m_view.panel1());
}

void FtpRetrieval::release()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void FtpRetrieval::onBusy(bool busy)
{
    m_loginBusy = busy;
    m_app.pulse.pulse();
}

void FtpRetrieval::onError(int number, const QString &)
{
    // A zero number becomes -1 so a reported failure never reads as success.
    m_errorCode = number != 0 ? number : -1;
    m_app.pulse.pulse();
}

void FtpRetrieval::onDocument(int transferState)
{
    // While stopped the states are ignored, but the pulse still wakes the wait so it sees the stop
    // flag.
    if (!m_app.stopFlag) {
        switch (transferState) {
        case FtpClient::Begin:
            m_transferBusy = true;
            break;
        case FtpClient::Data:
            if (resetsStallClock(m_client.bytesSoFar()))
                m_app.inactivity = 0;
            showTransferProgress();
            break;
        case FtpClient::End:
            m_transferBusy = false;
            break;
        default:
            break;
        }
    }
    m_app.pulse.pulse();
}

void FtpRetrieval::showTransferProgress()
{
    const qint64 total = m_client.totalBytes();
    const qint64 soFar = m_client.bytesSoFar();
    m_view.setProgressMin(0);
    // Example: total 10000 with 2500 received shows "Retrieving File (%25)"; with no size given,
    // total 0, any data fails the test and shows "Receiving 2500 Bytes".
    m_view.setProgressMax(double(total + 1));
    if (total + 1 > soFar) {
        m_view.setProgressValue(double(soFar));
        m_view.setPanel2(QStringLiteral("Retrieving File (%")
                         + QString::number(percentHalfEven(soFar, total)) + u')');
    } else {
        m_view.setPanel2(QStringLiteral("Receiving ") + QString::number(soFar)
                         + QStringLiteral(" Bytes"));
    }
    setProgress(soFar, total);
}

} // namespace tunetrawl
