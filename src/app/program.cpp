/*
 * Builds every part of a running program and wires them together. Program holds the shared state,
 * view, setup and lists, and each service gets references to them: the settings store and
 * controller, one HTTP connection per slot, the search, shell, downloaded files, finder, FTP
 * client and retrieval queue. The Environment's factories replace the connections, FTP client,
 * desktop opener and retrieval jobs. The calls go in order: startUp creates the verified sites and
 * loads the settings, shutDown stops and saves once, and the destructor tears parts down before
 * what they use. File failures from AppState become message boxes, and m_untoldFailures counts
 * those still open.
 */
#include "app/program.h"

#include "platform/dialogs.h"
#include "platform/downloadedfiles.h"
#include "platform/resultfinder.h"
#include "retrieval/ftpretrieval.h"
#include "retrieval/getrightlist.h"
#include "retrieval/httpretrieval.h"
#include "retrieval/qtftpclient.h"
#include "retrieval/verifiedsites.h"
#include "platform/settingsstore.h"
#include "search/connectionslot.h"
#include "search/qthttpconnection.h"
#include "search/searchrun.h"
#include "settings/settingscontroller.h"

namespace tunetrawl {

Program::Environment Program::Environment::forThisProgram()
{
    Environment env;
    env.paths = AppPaths::forThisProgram();
    // An empty or unset variable leaves the default paths and host in place.
    if (const QString dir = qEnvironmentVariable("TUNETRAWL_APP_DIR"); !dir.isEmpty()) {
        env.paths.executableDir = dir;
        // A directory named outright is used as it is, not taken for an installation.
        env.paths.installedEngineList.clear();
    }
    if (const QString host = qEnvironmentVariable("TUNETRAWL_SERVER_HOST"); !host.isEmpty())
        env.serverHost = host;
    return env;
}

// m_store is declared before m_settings, so it already exists when the controller takes *m_store.
// With no file named, the store's default location is used.
Program::Program(const Environment &environment, Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_dialogs(dialogs),
      m_store(environment.settingsFile.isEmpty()
                  ? std::make_unique<SettingsStore>()
                  : std::make_unique<SettingsStore>(environment.settingsFile)),
      m_settings(std::make_unique<SettingsController>(*m_store, m_state, m_view, m_setup,
                                                      m_dialogs, environment.paths))
{
    QList<HttpConnection *> connections;
    // The factory receives the slot index, and without a factory each slot gets a real connection
    // built for that index.
    for (int i = 0; i < kConnectionSlots; ++i) {
        m_http.push_back(environment.makeConnection ? environment.makeConnection(i)
                                                    : std::make_unique<QtHttpConnection>(i));
        // The search gets plain pointers, and Program keeps ownership in m_http.
        connections << m_http.back().get();
    }
    m_search = std::make_unique<SearchRun>(m_state, m_view, m_setup, m_tree, m_requests,
                                           m_siteList, m_dialogs, connections,
                                           environment.serverHost);
    m_shell = std::make_unique<ShellOpen>(m_state, m_view, environment.openOnDesktop);
    m_downloaded = std::make_unique<DownloadedFiles>(m_files, m_state, m_view, *m_shell);
    m_finder = std::make_unique<ResultFinder>(m_tree, m_view, *m_store);
    m_ftp = environment.makeFtpClient ? environment.makeFtpClient()
                                      : std::make_unique<QtFtpClient>();
    RetrievalQueue::JobFactory makeJob = environment.makeRetrievalJob;
    if (!makeJob) {
        // The default factory puts FTP jobs on the shared m_ftp client and everything else on HTTP
        // connection 1. Each names lambda holds a plain pointer to the retrieval its job owns, so
        // the two live and die together.
        makeJob = [this](RetrievalQueue::JobKind kind, QString link) {
            RetrievalQueue::Job job;
            if (kind == RetrievalQueue::JobKind::Ftp) {
                auto ftp = std::make_unique<FtpRetrieval>(m_state, m_view, *m_ftp, link);
                job.names = [ftp = ftp.get()] { return ftp->state(); };
                job.job = std::move(ftp);
            } else {
                auto http = std::make_unique<HttpRetrieval>(m_state, m_view, *m_http.at(1), link);
                // An HTTP retrieval fills only the file and local names, and the rest of
                // FtpRetrievalState keeps its defaults.
                job.names = [http = http.get()] {
                    FtpRetrievalState names;
                    names.fileName = http->fileName();
                    names.localName = http->localName();
                    return names;
                };
                job.job = std::move(http);
            }
            return job;
        };
    }
    // The queue gets lambdas rather than pointers for the verified sites and the search, so it
    // sees m_verified, which only startUp creates.
    m_queue = std::make_unique<RetrievalQueue>(RetrievalQueue::Services{
        .app = m_state,
        .view = m_view,
        .tree = m_tree,
        .siteList = m_siteList,
        .downloaded = *m_downloaded,
        .shell = *m_shell,
        .dialogs = m_dialogs,
        .makeJob = std::move(makeJob),
        .verifiedSites = [this] { return m_verified.get(); },
        .searchLink =
            [this](QString address) {
                // A link search takes the same path as the user entering the address in the search
                // box.
                m_view.setSearchText(address);
                m_search->onSearchBoxEnter();
            },
        .searchRunning = [this] { return m_search->isRunning(); },
    });
    // Each failure starts its own tellFileFailure coroutine, which runs without being awaited.
    connect(&m_state, &AppState::fileFailure, this, [this](const QString &text) { tellFileFailure(text); });
    // The verified sites file is read with the settings and written with them.
    m_settings->setSitesFile(
        [this] {
            // Both callbacks check m_verified because it is null until startUp. startUp creates it
            // before loadSettings, so the load finds it.
            if (m_verified)
                m_verified->loadAtStartup();
        },
        [this] {
            if (m_verified)
                m_verified->save();
        });
}

// Member destruction alone would also release these in reverse order. The resets spell out that
// the queue and client go before the search, and the search before the connections.
Program::~Program()
{
    // A retrieval still running refers to the client and the connections.
    m_queue.reset();
    m_ftp.reset();
    // The search refers to the connections; it goes first.
    m_search.reset();
    m_http.clear();
}

StoredGeometry Program::startUp()
{
    // Starts the one-second timer that drives the inactivity count and the pulse.
    m_state.startTimer();
    m_settings->setDefaultDir();
    // A list left by an earlier run is not offered again.
    DeleteGetRightList(m_state.appDir);
    // Must come before loadSettings, whose sites-file callback loads this list.
    m_verified = std::make_unique<VerifiedSites>(m_sites, m_state.appDir, &m_state);
    const StoredGeometry geometry = m_settings->loadSettings();
    m_settings->enableAll(true);
    m_settings->restoreViewOption();
    return geometry;
}

void Program::shutDown()
{
    // A second call, from any later close, returns at once, so settings are saved only once.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Running work is stopped before the settings are written.
    stop();
    m_settings->saveSettings();
}

void Program::stop()
{
    m_search->stop();
    m_queue->stop();
}

QCoro::Task<> Program::tellFileFailure(QString text)
{
    // The count stays raised while the box is open. Once it closes, the count drops and the signal
    // wakes any waiter.
    ++m_untoldFailures;
    co_await m_dialogs.message(QStringLiteral("TuneTrawl!"), MessageIcon::Critical, text);
    --m_untoldFailures;
    Q_EMIT fileFailureTold();
}

QCoro::Task<> Program::fileFailuresTold()
{
    // The count is checked again after every wake, because another box may have opened while this
    // one waited.
    while (m_untoldFailures > 0) {
        Wakeup told;
        told.on(this, &Program::fileFailureTold);
        co_await told;
    }
}

} // namespace tunetrawl
