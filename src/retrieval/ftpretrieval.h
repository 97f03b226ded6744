#pragma once

#include "retrieval/retrievaljob.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>


namespace tunetrawl {

class AppState;
class MainView;

class FtpClient;

// What one FTP retrieval took from its link, for the caller's bookkeeping (verified
// sites, downloaded files, GetRight list).
struct FtpRetrievalState
{
    QString fileName;  // the text after the link's last "/", as written in the link
    QString localName; // the decoded name in the destination directory; empty when refused
    QString serverDir;
    QString user;
    QString password;
    int port = -1; // -1: the link names none
    QString host;
};

// Fetches one file from an FTP server into the destination directory: connect, log in,
// get, quit, each stage with a limit counted by the program's inactivity clock. The data
// lands in "<name>.part" and gets its final name only when it is complete and larger than
// MinimumSize; a stopped transfer keeps the ".part" file, a failed one removes it.
//
// After a failure (not a stop) the server's last reply decides the code reported: its
// number, or 255 when it is one of the busy replies, and its text is what to show.
// The client must outlive the job; only one job may use the client at a time.
class FtpRetrieval final : public RetrievalJob
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FtpRetrieval)
public:
    // Seconds on the inactivity clock.
    static constexpr int ConnectLimit = 35;
    static constexpr int LoginLimit = 35;
    static constexpr int DataLimit = 30;
    // A file this small (or smaller) is an error message, not media.
    static constexpr qint64 MinimumSize = 5000;

    FtpRetrieval(AppState &app, MainView &view, FtpClient &client, QString link,
                 QObject *parent = nullptr);
    ~FtpRetrieval() override;

    void start() override;
    // The Stop button: sets the program's stop flag, which every wait tests.
    void stop() override;

    const QString &link() const { return m_link; }
    const FtpRetrievalState &state() const { return m_state; }

private:
    QCoro::Task<> GetFTPFile();
    void end();
    void onBusy(bool busy);
    void onError(int number, const QString &description);
    void onDocument(int transferState);
    void showTransferProgress();
    void release();

    AppState &m_app;
    MainView &m_view;
    FtpClient &m_client;
    const QString m_link;
    FtpRetrievalState m_state;

    bool m_started = false;
    bool m_contacted = false; // connect was called, so the client's reply is this server's
    bool m_quitDone = false;
    int m_errorCode = 0;
    bool m_loginBusy = false;
    bool m_transferBusy = false;
    QList<QMetaObject::Connection> m_connections;
    // Cleared on destruction; the suspended retrieval checks it whenever it resumes.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tunetrawl
