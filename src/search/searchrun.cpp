/*
 * Runs one search at a time through a fixed sequence of steps. beginRun resets the view and lists,
 * buildRequestList fills the request list, runBatches sends the requests over the connections in
 * batches, pollBatch waits for each batch, and endRun restores the view. Per-slot arrays record
 * the request id, whether it ended and its deadline; they are refilled for every batch. The app
 * pulse is the single wake-up for waits: a request's end, the deadline timer and Stop all fire it.
 * A shared alive flag is checked after every co_await, so a run whose SearchRun was destroyed
 * returns without touching members.
 */
#include "search/searchrun.h"

#include "platform/appstate.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/httpconnection.h"
#include "search/searchrequests.h"
#include "settings/setup.h"

#include <algorithm>

namespace tunetrawl {

namespace {

const QString kTitle = QStringLiteral("TuneTrawl!");
// The setup dialog's "Configuration" tab.
constexpr int kConfigurationTab = 1;
// One request more than the connection count may run at once, and there are 22.
constexpr int kMaxConnectionCount = kConnectionSlots - 1;
// The error code of a page given up for taking too long (the transfer time-out's).
constexpr int kPageTimedOut = 4;

} // namespace

SearchRun::SearchRun(AppState &app, MainView &view, Setup &setup, ItemList &tree,
                     ItemList &requests, ItemList &sites, Dialogs &dialogs,
                     QList<HttpConnection *> connections, QString serverHost, QObject *parent)
    : QObject(parent), m_app(app), m_view(view), m_setup(setup), m_tree(tree),
      m_requests(requests), m_sites(sites), m_dialogs(dialogs), m_connections(connections),
      m_serverHost(std::move(serverHost)), m_results(tree, sites, setup, view),
      m_reception(app, view, dialogs, m_results, std::move(connections))
{
    // The setup is asked on every call, so a change to the setting takes effect during a run.
    m_reception.setFindEveryLink([&setup] { return setup.findEveryLink(); });
    m_deadlineWake.setSingleShot(true);
    // The timer only wakes pollBatch's wait; pollBatch itself decides which pages have expired.
    connect(&m_deadlineWake, &QTimer::timeout, this, [this] { m_app.pulse.pulse(); });
    for (HttpConnection *c : std::as_const(m_connections))
        connect(c, &HttpConnection::requestEnded, this,
                [this](int index, quint64 request) { onRequestEnded(index, request); });
}

// Records the end of a request started in the current batch and wakes pollBatch.
void SearchRun::onRequestEnded(int index, quint64 request)
{
    // Only the id started in this batch counts, so a late end from a cancelled or earlier request
    // is ignored.
    if (index < 0 || index >= kConnectionSlots || m_request[size_t(index)] != request)
        return;
    m_ended[size_t(index)] = true;
    m_app.pulse.pulse();
}

SearchRun::~SearchRun()
{
    *m_alive = false;
}

void SearchRun::start()
{
    // Not awaited; runSearch repeats the running check itself, since it can also be awaited
    // directly.
    if (!m_running)
        runSearch(); // runs on by itself; the task frees itself when done
}

QCoro::Task<> SearchRun::runSearch()
{
    // The menu entry stays enabled during a run; a second run does not nest.
    if (m_running)
        co_return;
    m_running = true;
    // A copy of the flag outlives this object, so the checks after each co_await stay valid after
    // destruction.
    const std::shared_ptr<bool> alive = m_alive;
    beginRun();
    // False when the request list is empty, which is what sends the user to the setup dialog
    // instead.
    const bool haveRequests = buildRequestList();
    if (haveRequests) {
        co_await runBatches();
        if (!*alive)
            co_return;
    } else {
        m_view.setBusyCursor(false);
        co_await m_dialogs.message(
            kTitle, MessageIcon::Critical,
            QStringLiteral("Error : No Engines Selected. Please Select Search Engines."));
        if (!*alive)
            co_return;
        m_view.requestSetup(kConfigurationTab);
    }
    // Runs on both paths; the no-results message is possible only when requests were actually
    // sent.
    co_await endRun(haveRequests);
    if (!*alive)
        co_return;
    m_running = false;
    Q_EMIT finished();
}

void SearchRun::beginRun()
{
    m_view.setBusyCursor(true);
    m_view.setElementsCaption(QStringLiteral("Search Results Found (0)"));
    m_view.setSiteVisible(false);
    m_view.setWebPictureVisible(false);
    m_view.setSiteCaption(QStringLiteral("Click Here to Visit Website Location of File When Shown"));
    m_view.setPanel2({});
    m_view.setDownloadMenuEnabled(false);
    // Overwritten per request in runBatches; this holds the plain search text until then.
    m_app.currentAddress = m_view.searchText();
    m_app.stopFlag = false;
    m_app.httpRetrieval = false;
    m_tree.setDisplaySwitch1(false);
    m_tree.clear();
    m_view.setSearchBoxEnabled(false);
    m_view.setSearchButtonVisible(false);
    m_view.setStopButtonVisible(true);
    m_view.setDoCaption(QStringLiteral("Stop"));
    m_view.setTreeVisible(false);
    m_tree.setDisplaySwitch2(false);
    m_app.ftpErrorCode = 0;
    m_reception.clearResultLimit();
    m_requests.clear();
    m_sites.clear();
    RememberSearchText();
}

bool SearchRun::buildRequestList()
{
    m_setup.ensureLoaded();
    // In the media-files view, entries whose number is 1 are sent in engine-list order; the other
    // views query only the maker's server.
    if (m_view.viewOption() == MainView::ViewOption::MediaFiles) {
        // The server's entry keeps the position of the maker's entry in the engine list.
        const ItemList &engines = m_setup.engines();
        for (int i = 0; i < engines.count(); ++i) {
            if (engines.number(i) != 1)
                continue;
            if (engines.caption(i) == kServerEngineName)
                AddServerRequest(m_app, m_view, m_setup, m_requests, m_serverHost);
            else
                m_requests.append(engines.caption(i), engines.text2(i), 1);
        }
    } else {
        AddServerRequest(m_app, m_view, m_setup, m_requests, m_serverHost);
    }
    return m_requests.count() > 0;
}

// The batch takes the clamped connection count, except that one extra pending request joins rather
// than being left alone. With a count of 5: 7 pending gives 5, 6 pending gives all 6, 3 gives 3.
// The result never exceeds kConnectionSlots, since a full batch is at most count + 1.
int SearchRun::batchSize(int pending) const
{
    const int count = std::clamp<int>(m_app.connectionCount, 1, kMaxConnectionCount);
    return pending - 1 > count ? count : pending;
}

QCoro::Task<> SearchRun::runBatches()
{
    const std::shared_ptr<bool> alive = m_alive;
    while (m_requests.count() > 0 && !m_app.stopFlag) {
        const int pending = m_requests.count();
        m_view.setProgressMax(pending);
        m_view.setProgressValue(pending - 1);
        const int size = batchSize(pending);
        // Zeroing makes slots unused by this batch count as idle in pollBatch and in the reporting
        // loop below.
        m_request.fill(0);
        m_ended.fill(false);
        for (int i = 0; i < size && !m_app.stopFlag; ++i) {
            m_view.setProgressValue(pending - 1);
            const QString addressTemplate = m_requests.text2(i);
            // A template without "|" sends nothing; its slot keeps request 0 and the entry is
            // still removed after the batch.
            if (!addressTemplate.contains(u'|'))
                continue;
            const QString engineName = m_requests.caption(i);
            const QString terms = plusTerms(m_view.searchText());
            m_view.setSearchText(terms);
            m_app.currentAddress = requestAddress(addressTemplate, terms);

            // Cancelled before the slot is reset, so nothing of the old transfer counts.
            HttpConnection *connection = m_connections.at(i);
            connection->cancel();
            ConnectionSlot &slot = m_reception.slot(i);
            slot.addressTemplate = addressTemplate;
            slot.engineName = engineName;
            slot.page.clear();
            slot.errorCode = 0;
            slot.resultsKept = 0;
            m_view.setPanel1(QStringLiteral("Connecting : ") + engineName);
            m_request[size_t(i)] = connection->requestDocument(m_app.currentAddress);
            // Each page's time limit starts when its own request starts, not when the batch
            // starts.
            m_deadline[size_t(i)] = QDeadlineTimer(m_pageTimeLimit);
            co_await yieldOnce();
            if (!*alive)
                co_return;
        }
        m_app.inactivity = 0;
        co_await pollBatch(size);
        if (!*alive)
            co_return;
        // Each pass removes entry 0, so after the loop the batch's first `size` entries are gone
        // and the next batch starts at the following request.
        for (int i = 0; i < size; ++i) {
            m_connections.at(i)->cancel();
            // A slot that started nothing in this batch holds an older page: not news.
            if (!m_app.stopFlag && m_request[size_t(i)] != 0) {
                // Not reported after Stop; every started slot is reported, including pages marked
                // as timed out.
                co_await m_reception.ReportPageError(i);
                if (!*alive)
                    co_return;
            }
            m_reception.slot(i).page.clear(); // 22 pages need not stay in memory
            m_requests.remove(0);
        }
        co_await yieldOnce();
        if (!*alive)
            co_return;
    }
}

QCoro::Task<> SearchRun::pollBatch(int size)
{
    // Every request's end, timer tick and Stop pulses the wait, so it costs nothing
    // while the engines are slow.
    const std::shared_ptr<bool> alive = m_alive;
    // Ends when every started slot has ended, timed out or Stop sets the flag.
    while (!m_app.stopFlag) {
        bool busy = false;
        std::chrono::milliseconds nextDeadline = m_pageTimeLimit;
        for (int i = 0; i < size; ++i) {
            if (m_request[size_t(i)] == 0 || m_ended[size_t(i)])
                continue;
            ConnectionSlot &slot = m_reception.slot(i);
            const QDeadlineTimer &deadline = m_deadline[size_t(i)];
            // The expired page is cancelled and marked as ended so it is not examined again.
            if (deadline.hasExpired()) {
                // Reported after the batch like a page that could not be fetched.
                m_connections.at(i)->cancel();
                slot.errorCode = kPageTimedOut;
                m_ended[size_t(i)] = true;
                continue;
            }
            // Rounded up so that the wake comes at or after the expiry. With pages 30 s and 90 s
            // from their limits, the timer is set to 30000 ms.
            nextDeadline = std::min(nextDeadline, std::chrono::ceil<std::chrono::milliseconds>(
                                                      deadline.remainingTimeAsDuration()));
            busy = true;
            if (m_view.panel2() == u"Disconnected" && !m_view.panel1().contains(u"Waiting"))
                m_view.setPanel1(QStringLiteral("Waiting for response from ") + slot.engineName);
        }
        if (!busy)
            break;
        // Restarting the single-shot timer each pass replaces the previous deadline with the
        // nearest current one.
        m_deadlineWake.start(nextDeadline);
        co_await waitFor(m_app.pulse);
        if (!*alive)
            co_return;
    }
    // Stopped so that a leftover timeout cannot pulse the wait of a later batch.
    m_deadlineWake.stop();
}

QCoro::Task<> SearchRun::endRun(bool reportNoResults)
{
    // Stays silent after Stop, since an empty tree is then expected.
    if (reportNoResults && m_tree.count() == 0 && !m_app.stopFlag) {
        const std::shared_ptr<bool> alive = m_alive;
        co_await m_dialogs.message(QStringLiteral("No Results"), MessageIcon::Information,
                                   QStringLiteral("No results were returned.  Try modifying the search "
                                                  "(be more specific or more broad)"));
        if (!*alive)
            co_return;
    }
    m_view.setSiteVisible(true);
    m_view.setWebPictureVisible(true);
    m_view.setTreeVisible(true);
    m_tree.setDisplaySwitch2(true);
    m_view.setStopButtonVisible(false);
    m_view.setDoCaption(QStringLiteral("Search"));
    m_view.setSearchButtonVisible(true);
    m_view.setProgressValue(0);
    m_tree.setDisplaySwitch1(true);
    m_app.stopFlag = false;
    // Dropped links are worth a word when the user looks at the finished search.
    m_view.setPanel1(m_reception.resultLimitReached()
                         ? QStringLiteral("Done - ") + PageReception::kResultLimitText
                         : QStringLiteral("Done"));
    m_view.setSearchBoxEnabled(true);
    m_view.setDownloadMenuEnabled(true);
    m_view.setBusyCursor(false);
    m_view.requestLayout();
}

// Only sets the flag and cancels the transfers; runBatches and pollBatch see the flag on their
// next check, and endRun still runs.
void SearchRun::stop()
{
    m_view.setStopButtonVisible(false);
    m_view.setSearchButtonVisible(true);
    m_app.stopFlag = true;
    for (HttpConnection *c : std::as_const(m_connections))
        c->cancel();
    Q_EMIT stopped();
    m_view.setPanel1(QStringLiteral("Cancelled."));
    m_view.setPanel2({});
    // Wakes pollBatch at once rather than at its next deadline.
    m_app.pulse.pulse();
}

void SearchRun::onSearchBoxEnter()
{
    // The message is not awaited, so Enter returns immediately and no search starts.
    if (m_view.searchText().isEmpty()) {
        m_dialogs.message(kTitle, MessageIcon::None, QStringLiteral("Please enter Web Address."));
        return; // the box stays up on its own; nothing waits for it
    }
    m_app.currentAddress = m_view.searchText();
    m_view.requestSearchBoxFocus();
    start();
}

// The comparison ignores case and keeps whole entries. With "Blue Moon" in the history, "moon" is
// not added but "Blue Moon Live" is. An empty text is found in any entry, so it is added only to
// an empty history.
void SearchRun::RememberSearchText()
{
    const QString text = m_view.searchText();
    const QString upper = text.toUpper();
    QStringList history = m_view.history();
    for (const QString &entry : std::as_const(history))
        if (entry.toUpper().contains(upper))
            return;
    history.append(text);
    m_view.setHistory(history);
}

} // namespace tunetrawl
