#pragma once

#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "platform/shellopen.h"
#include "retrieval/retrievalqueue.h"
#include "settings/appdirectory.h"
#include "settings/setup.h"
#include "settings/windowgeometry.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tunetrawl {

class Dialogs;
class DownloadedFiles;
class FtpClient;
class HttpConnection;
class ResultFinder;
class SearchRun;
class SettingsController;
class SettingsStore;
class ShellOpen;
class VerifiedSites;

// Everything a running program has, built and wired in one place: the program-wide
// values, the view and setup models, the lists, the settings, the 22 HTTP connections
// and the search. The main window takes it by reference and only renders; tests build
// one with fake connections.
class Program final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Program)
public:
    using ConnectionFactory = std::function<std::unique_ptr<HttpConnection>(int index)>;
    using FtpClientFactory = std::function<std::unique_ptr<FtpClient>()>;

    // Where the program keeps its settings and files and whom it talks to; tests point
    // all of it at temporary places and loopback servers.
    struct Environment
    {
        QString settingsFile; // empty: the user's settings store
        AppPaths paths;
        QString serverHost = QStringLiteral(TUNETRAWL_SERVER_HOST); // the maker's search server
        ConnectionFactory makeConnection; // null: real HTTP connections
        // Hands files and addresses to the desktop; null: the real desktop.
        ShellOpen::Opener openOnDesktop;
        FtpClientFactory makeFtpClient; // null: the real FTP client
        // Builds the jobs of the retrieval queue; null: real FTP and HTTP retrievals on
        // the program's FTP client and HTTP connection 1.
        RetrievalQueue::JobFactory makeRetrievalJob;

        // The installed program; TUNETRAWL_APP_DIR and TUNETRAWL_SERVER_HOST override the
        // application directory and the maker's server (the demo run uses both).
        static Environment forThisProgram();
    };

    Program(const Environment &environment, Dialogs &dialogs, QObject *parent = nullptr);
    ~Program() override;

    AppState &state() { return m_state; }
    MainView &view() { return m_view; }
    Setup &setup() { return m_setup; }
    Dialogs &dialogs() { return m_dialogs; }
    ItemList &tree() { return m_tree; }         // lstTree
    ItemList &requests() { return m_requests; } // lstTemp
    ItemList &siteList() { return m_siteList; } // lstHTML
    ItemList &sites() { return m_sites; }       // lstSites
    ItemList &files() { return m_files; }       // lstFiles
    SettingsStore &store() { return *m_store; }
    SettingsController &settings() { return *m_settings; }
    SearchRun &search() { return *m_search; }
    ShellOpen &shell() { return *m_shell; }
    DownloadedFiles &downloadedFiles() { return *m_downloaded; }
    ResultFinder &finder() { return *m_finder; }
    // Exists from start-up on: its file lies in the application directory.
    VerifiedSites *verifiedSites() { return m_verified.get(); }
    HttpConnection &connection(int index) { return *m_http.at(size_t(index)); }
    FtpClient &ftpClient() { return *m_ftp; }
    RetrievalQueue &queue() { return *m_queue; }

    // The window's Stop button: stops the search and the retrieval, whichever runs.
    void stop();

    // The start-up steps that need no window, in their order; returns the stored
    // geometry for the window to apply. Starts the one-second timer.
    StoredGeometry startUp();
    // Every close: stops whatever runs and saves the settings. Runs once.
    void shutDown();
    // A file that could not be written or read is told in a box; this returns once every
    // such box has been closed (the window waits for it before the program ends).
    QCoro::Task<> fileFailuresTold();
    bool fileFailuresUntold() const { return m_untoldFailures > 0; }

Q_SIGNALS:
    void fileFailureTold();

private:
    QCoro::Task<> tellFileFailure(QString text);

    AppState m_state;
    MainView m_view;
    Setup m_setup;
    Dialogs &m_dialogs;
    ItemList m_tree;
    ItemList m_requests;
    ItemList m_siteList;
    ItemList m_sites;
    ItemList m_files;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<SettingsController> m_settings;
    std::vector<std::unique_ptr<HttpConnection>> m_http; // HTTP1(0..21)
    std::unique_ptr<SearchRun> m_search;
    std::unique_ptr<ShellOpen> m_shell;
    std::unique_ptr<DownloadedFiles> m_downloaded;
    std::unique_ptr<ResultFinder> m_finder;
    std::unique_ptr<VerifiedSites> m_verified;
    std::unique_ptr<FtpClient> m_ftp;
    std::unique_ptr<RetrievalQueue> m_queue;
    bool m_shutDown = false;
    int m_untoldFailures = 0;
};

} // namespace tunetrawl
