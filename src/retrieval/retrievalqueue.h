#pragma once

#include "retrieval/ftpretrieval.h"
#include "retrieval/retrievaljob.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tunetrawl {

class AppState;
class Dialogs;
class DownloadedFiles;
class ItemList;
class MainView;
class ShellOpen;
class VerifiedSites;

// The one way into retrieval: turns the user's actions on the results tree into FTP and
// HTTP retrievals (or a search on an item's address) and keeps the lists up to date with
// their outcome: the tree's markers and retired marks, the downloaded files, the verified
// FTP sites and the GetRight list.
//
// Only one retrieval runs at a time, and none while a search runs: an action that would
// start one then is ignored, because every retrieval shares the program's stop flag and
// status display (and FTP the one client).
class RetrievalQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RetrievalQueue)
public:
    enum class JobKind { Ftp, Http };

    // A job for one link, and how to read what it took from the link once it has finished
    // (for HTTP only the file names are filled in).
    struct Job
    {
        std::unique_ptr<RetrievalJob> job;
        std::function<FtpRetrievalState()> names;
    };
    using JobFactory = std::function<Job(JobKind kind, QString link)>;

    // What the queue works with; everything referred to must outlive the queue.
    struct Services
    {
        AppState &app;
        MainView &view;
        ItemList &tree;     // lstTree
        ItemList &siteList; // lstHTML
        DownloadedFiles &downloaded;
        ShellOpen &shell;
        Dialogs &dialogs;
        JobFactory makeJob;
        // Null until the program has started up.
        std::function<VerifiedSites *()> verifiedSites;
        // Puts an address into the search box and submits it as Enter does.
        std::function<void(QString address)> searchLink;
        std::function<bool()> searchRunning;
    };

    explicit RetrievalQueue(Services services, QObject *parent = nullptr);
    // A retrieval still suspended ends quietly at its next resumption.
    ~RetrievalQueue() override;

    bool isRunning() const { return m_running; }

    // One item: refuses a retired one, makes a relative link absolute and fetches it, or
    // with searchFlag searches on a web or relative address instead.
    QCoro::Task<> RetrieveItem(int index, bool searchFlag);
    // "Retrieve Selected Items" and F2: every selected item in index order; Stop ends the
    // queue, leaving the stopped item and those after it selected.
    QCoro::Task<> retrieveSelected();
    // Double-click and Enter on the tree.
    QCoro::Task<> activate();
    // Single click on the tree: shows the link and names the item's web site.
    void click();
    // Right button on the tree: opens the item's web site and searches on its address.
    QCoro::Task<> rightClick();
    void selectAll();
    void deselectAll();
    // "Export to GetRight" and "Export Selected Items to GetRight".
    QCoro::Task<> exportList();
    QCoro::Task<> exportSelected();

    // The Stop button: ends the retrieval in progress and with it the queue.
    void stop();

Q_SIGNALS:
    // After every action that ran retrievals (not after an ignored one).
    void finished();

private:
    bool busy() const;
    QCoro::Task<> retrieveOne(int index, bool searchFlag);
    struct Finished
    {
        int code;
        FtpRetrievalState names;
        bool stopped;
    };
    // Runs one job to its end; nothing when the queue went away meanwhile.
    QCoro::Task<std::optional<Finished>> runOne(JobKind kind, QString link);
    QCoro::Task<> RetrieveFTPItem(QString link, int index);
    QCoro::Task<> RetrieveHTTPItem(QString link, int index);
    QCoro::Task<> openWithDesktop(QString target);
    void setMarker(int index, QChar status);

    Services m_s;
    bool m_running = false;
    RetrievalJob *m_job = nullptr; // the job in progress, owned by its coroutine
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tunetrawl
