#pragma once

#include "retrieval/retrievaljob.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>


namespace tunetrawl {

class AppState;
class HttpConnection;
class MainView;

// Fetches one file from a web server into the destination directory over one HTTP
// connection, then rejects what is really an error page: a file of MinimumSize bytes or
// less, or one below ErrorPageLimit bytes that mentions "HTML" (or is empty). The data
// lands in "<name>.part" and gets its final name only when accepted; a stopped transfer
// keeps the ".part" file, a rejected or failed one removes it. A link whose file name
// begins with "MAILTO" is not fetched: a file holding that name is written instead.
// The connection must outlive the job; the job cancels whatever it was doing.
class HttpRetrieval final : public RetrievalJob
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpRetrieval)
public:
    // Seconds on the inactivity clock; only StallBytes of data reset it.
    static constexpr int TimeLimit = 120;
    static constexpr qint64 MinimumSize = 500;
    static constexpr qint64 ErrorPageLimit = 10000;

    HttpRetrieval(AppState &app, MainView &view, HttpConnection &connection, QString link,
                  QObject *parent = nullptr);
    ~HttpRetrieval() override;

    void start() override;
    // The Stop button: sets the program's stop flag, which every wait tests.
    void stop() override;

    const QString &link() const { return m_link; }
    // The text after the link's last "/", as written in the link.
    const QString &fileName() const { return m_fileName; }
    // The decoded name in the destination directory; empty when the name was refused.
    const QString &localName() const { return m_localName; }

private:
    QCoro::Task<> GetHTTPFile();
    void end(int errorCode);
    void onDocument(int index, int transferState);
    void onError(int index, int code, const QString &description);
    void onChange();
    void release();

    AppState &m_app;
    MainView &m_view;
    HttpConnection &m_connection;
    const QString m_link;
    QString m_fileName;
    QString m_localName;

    bool m_started = false;
    bool m_transferFailed = false;
    QList<QMetaObject::Connection> m_connections;
    // Cleared on destruction; the suspended retrieval checks it whenever it resumes.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Whether a fetched file is really an error page: below HttpRetrieval::ErrorPageLimit
// bytes and holding "HTML" in any letter case, or empty, or unreadable.
bool isErrorPage(const QString &path);

} // namespace tunetrawl
