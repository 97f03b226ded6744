#pragma once

#include "search/pagereception.h"
#include "search/resultstree.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QDeadlineTimer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

namespace tunetrawl {

class AppState;
class Dialogs;
class HttpConnection;
class ItemList;
class MainView;
class Setup;

// One search at a time: sends the search text to every checked engine (and the maker's
// server) in batches over the HTTP connections and lets page reception fill the
// results tree while the pages arrive.
class SearchRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchRun)
public:
    // A result page still arriving this long after its request started is given up, so
    // that an engine sending a byte now and then cannot keep a search running.
    static constexpr std::chrono::milliseconds kPageTimeLimit{120'000};

    // tree = lstTree, requests = lstTemp, sites = lstHTML; `connections` are the 22
    // HTTP connections (not owned); `serverHost` is the maker's server, host[:port].
    SearchRun(AppState &app, MainView &view, Setup &setup, ItemList &tree, ItemList &requests,
              ItemList &sites, Dialogs &dialogs, QList<HttpConnection *> connections,
              QString serverHost = QStringLiteral(TUNETRAWL_SERVER_HOST),
              QObject *parent = nullptr);
    // A run still suspended ends quietly at its next resumption.
    ~SearchRun() override;

    // Runs one search to its end; returns at once when a search is already running.
    QCoro::Task<> runSearch();
    // Starts runSearch() without waiting for it (Search button, menu entry).
    void start();
    bool isRunning() const { return m_running; }
    // The Stop button: marks the run stopped and cancels every connection; the run
    // notices at its next check. Also right for shutdown.
    void stop();
    // Enter in the search box.
    void onSearchBoxEnter();
    // Appends the search box text to its history unless an entry already contains it.
    void RememberSearchText();

    void setPageTimeLimit(std::chrono::milliseconds limit) { m_pageTimeLimit = limit; }

    PageReception &reception() { return m_reception; }
    ResultsTree &results() { return m_results; }

Q_SIGNALS:
    // After the end steps of every run.
    void finished();
    // Stop was pressed (or the program closes): other work stops with the search.
    void stopped();

private:
    void beginRun();
    bool buildRequestList();
    QCoro::Task<> runBatches();
    QCoro::Task<> pollBatch(int batchSize);
    void onRequestEnded(int index, quint64 request);
    QCoro::Task<> endRun(bool reportNoResults);
    int batchSize(int pending) const;

    AppState &m_app;
    MainView &m_view;
    Setup &m_setup;
    ItemList &m_tree;
    ItemList &m_requests;
    ItemList &m_sites;
    Dialogs &m_dialogs;
    QList<HttpConnection *> m_connections;
    QString m_serverHost;
    ResultsTree m_results;
    PageReception m_reception;
    bool m_running = false;
    // Cleared on destruction; a suspended run checks it whenever it resumes.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The request each slot started in the current batch (0: none), and whether it ended.
    std::array<quint64, kConnectionSlots> m_request{};
    std::array<bool, kConnectionSlots> m_ended{};
    std::array<QDeadlineTimer, kConnectionSlots> m_deadline{};
    std::chrono::milliseconds m_pageTimeLimit = kPageTimeLimit;
    // Wakes the batch's wait when the next page runs out of time.
    QTimer m_deadlineWake;
};

} // namespace tunetrawl
