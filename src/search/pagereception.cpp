/*
 * Routes the events of a fixed set of HTTP connections, indexed by slot number, into per-slot page
 * buffers. A document's Begin resets its slot and sets the page charset; each received chunk is
 * appended and scanned at once, and End scans again so that a still-open anchor is handed on.
 * ExtractLinks picks the thorough scanner or the literal extractor and enforces a per-page and a
 * per-search result limit. ReportPageError looks for known server error texts in the unconsumed
 * rest of the page, or else for a recorded connection error.
 */
#include "search/pagereception.h"

#include "platform/appstate.h"
#include "platform/dialogs.h"
#include "platform/mainview.h"
#include "search/httpconnection.h"
#include "search/linkextractor.h"
#include "search/resultstree.h"
#include "search/thoroughscanner.h"

#include <QtGlobal>

#include <array>
#include <cmath>
#include <string_view>

namespace tunetrawl {

namespace {

// The message is a prefix: ReportPageError appends the slot's engine name to it.
struct PageError
{
    std::string_view pageText; // found in the unconsumed rest of the page
    std::u16string_view message;
};

// Tested in this order; the first that applies is reported.
constexpr std::array<PageError, 4> kPageErrors{{
    {"302 Moved Temporarily", u"Error 302 : Document Moved Temporarily - "},
    {"301 Moved Permanently", u"Error 301 : Document Moved Permanently - "},
    {"404 Object Not Found", u"Error 404 : Object Not Found - "},
    {"404 File Not Found", u"Error 404 : File Not Found - "},
}};

} // namespace

const QString PageReception::kResultLimitText =
    QStringLiteral("Result limit reached: further links are skipped.");

PageReception::PageReception(AppState &app, MainView &view, Dialogs &dialogs,
                             ResultsTree &results, QList<HttpConnection *> connections,
                             QObject *parent)
    : QObject(parent), m_app(app), m_view(view), m_dialogs(dialogs), m_results(results),
      m_connections(std::move(connections))
{
    // The slot number `i` indexes both m_connections and m_slots, so their sizes must match.
    Q_ASSERT(m_connections.size() == kConnectionSlots);
    for (HttpConnection *c : m_connections) {
        connect(c, &HttpConnection::documentNotified, this, &PageReception::onDocument);
        connect(c, &HttpConnection::received, this, &PageReception::onReceived);
        connect(c, &HttpConnection::errorNotified, this, &PageReception::onError);
        // The end of a request stands for the disconnected state and busy false alike:
        // the panel is set once per request.
        connect(c, &HttpConnection::requestEnded, this,
                [this](int i, quint64, const RequestEnd &end) { onEnded(i, end); });
    }
}

void PageReception::ConnectionDone(int i)
{
    if (isSlot(i))
        m_view.setPanel2(m_connections.at(i)->stateText());
}

// Returns true only when a dialog was shown. A known page text takes precedence over the error
// code; for example, a rest containing "404 File Not Found" gives "Error 404 : File Not Found - "
// followed by the engine name.
QCoro::Task<bool> PageReception::ReportPageError(int i)
{
    if (!isSlot(i))
        co_return false;
    const ConnectionSlot &s = m_slots.at(size_t(i));
    QString message;
    for (const PageError &e : kPageErrors) {
        if (s.page.restContains(QByteArrayView(e.pageText.data(), qsizetype(e.pageText.size())))) {
            message = QStringView(e.message).toString() + s.engineName;
            break;
        }
    }
    // errorCode is set by onError, or to -1 by showTransferProgress when no total size is known.
    if (message.isEmpty() && s.errorCode != 0)
        message = QStringLiteral("Error : Could Not Connect - ") + s.engineName;
    if (message.isEmpty())
        co_return false;
    co_await m_dialogs.message(QStringLiteral("TuneTrawl!"), MessageIcon::Critical, message);
    co_return true;
}

void PageReception::onDocument(int i, int transferState)
{
    // Events that arrive while stopping are ignored, but the pulse below still fires.
    if (isSlot(i) && !m_app.stopFlag) {
        switch (transferState) {
        case HttpConnection::Begin:
            m_slots.at(size_t(i)).resultsKept = 0;
            m_slots.at(size_t(i)).page.clear();
            // clear() resets the charset to UTF-8, so setCharset must come after it.
            m_slots.at(size_t(i)).page.setCharset(m_connections.at(i)->charset());
            break;
        case HttpConnection::Data:
            // A file transfer's clock belongs to its retrieval job, which counts only
            // real progress (a dripping server must stall).
            if (m_app.httpRetrieval)
                showTransferProgress(i);
            else
                m_app.inactivity = 0;
            break;
        case HttpConnection::End:
            // An anchor left open at the end of the page still counts.
            if (!m_app.httpRetrieval)
                ExtractLinks(i, true);
            break;
        default:
            break;
        }
    }
    m_app.pulse.pulse();
}

void PageReception::onError(int i, int code, const QString &description)
{
    if (isSlot(i)) {
        m_view.setPanel2(QStringLiteral("ERROR : ") + description);
        m_slots.at(size_t(i)).errorCode = code;
    }
    m_app.pulse.pulse();
}

void PageReception::onReceived(int i, const QByteArray &chunk)
{
    // Chunks of a file retrieval are not parsed for links.
    if (isSlot(i) && !m_app.stopFlag && !m_app.httpRetrieval) {
        m_app.inactivity = 0;
        receivePage(i, chunk);
    }
}

void PageReception::onEnded(int i, const RequestEnd &end)
{
    // A cancelled request leaves the panel text as it was.
    if (end.outcome != RequestEnd::Outcome::Cancelled)
        ConnectionDone(i);
    m_app.pulse.pulse();
}

void PageReception::showTransferProgress(int i)
{
    const HttpConnection *c = m_connections.at(i);
    m_view.setProgressMin(0);
    const qint64 total = c->totalBytes();
    // A zero total marks the slot as failed and returns before the division below.
    if (total == 0) {
        m_slots.at(size_t(i)).errorCode = -1;
        return;
    }
    m_view.setProgressMax(double(total));
    m_view.setProgressValue(double(c->bytesSoFar()));
    // Whole percent, halves to even; a count beyond 255 % (more data than announced)
    // leaves the panel as it was.
    const double percent = std::nearbyint(double(c->bytesSoFar()) * 100.0 / double(total));
    // For example, 3000 bytes against an announced 1000 gives 300, which is outside the range, so
    // the panel is not updated.
    if (percent >= 0 && percent <= 255)
        m_view.setPanel2(QStringLiteral("Receiving (%") + QString::number(int(percent))
                         + QLatin1Char(')'));
}

void PageReception::receivePage(int i, const QByteArray &chunk)
{
    HttpConnection *c = m_connections.at(i);
    m_view.setPanel2(QStringLiteral("Receiving ") + QString::number(c->bytesSoFar())
                     + QStringLiteral(" Bytes"));
    ConnectionSlot &s = m_slots.at(size_t(i));
    s.page.append(chunk);
    // The debug text is decoded before extraction consumes the rest, and holds at most
    // kDebugTextLimit characters.
    if (m_view.debugOn())
        m_view.setDebugText(s.page.restText(kDebugTextLimit));
    ExtractLinks(i);
}

void PageReception::ExtractLinks(int i, bool pageEnded)
{
    ConnectionSlot &s = m_slots.at(size_t(i));
    m_view.setPanel1(QStringLiteral("Looking.. ") + s.engineName);
    // The chunk's links reach the views in one step.
    const ResultsTree::Batch batch(m_results);
    bool dropped = false;
    // Counted here: only the sinks below add to the results while the chunk is scanned.
    int kept = m_results.keptCount();
    // Only links that would be added count against the limits.
    const auto keep = [&](auto add) {
        // Once a limit is reached, AddtoTree is no longer called and `dropped` is set. For
        // example, with a page limit of 3 and resultsKept at 3, every further anchor on the page
        // is skipped. A link for which AddtoTree returns false does not count against either
        // limit.
        if (s.resultsKept >= m_pageResultLimit || kept >= m_searchResultLimit) {
            dropped = true;
            return;
        }
        if (add()) {
            ++s.resultsKept;
            ++kept;
        }
    };
    // An empty m_findEveryLink means the literal extractor is used.
    if (m_findEveryLink && m_findEveryLink()) {
        const ThoroughScanner::LazyAnchorSink sink = [&](QStringView href, AnchorText &text) {
            keep([&] {
                // The address given to AddtoTree is built by followedAddress from the href, with
                // m_addressScratch passed as its working string.
                return m_results.AddtoTree(ThoroughScanner::followedAddress(href, m_addressScratch), text,
                                           s.addressTemplate);
            });
        };
        if (pageEnded)
            ThoroughScanner::finish(s.page, sink);
        else
            ThoroughScanner::ExtractLinks(s.page, m_app.stopFlag, sink);
    } else {
        const LinkExtractor::LazyAddressSink sink = [&](AnchorAddress &address, AnchorText &text) {
            keep([&] { return m_results.AddtoTree(address, text, s.addressTemplate); });
        };
        if (pageEnded)
            LinkExtractor::finish(s.page, sink);
        else
            LinkExtractor::ExtractLinks(s.page, m_app.stopFlag, sink);
    }
    // The limit message replaces the "Looking.." text on panel 1.
    if (dropped) {
        m_resultLimitReached = true;
        m_view.setPanel1(kResultLimitText);
    }
    // The caption shows m_results.count(), which may differ from keptCount().
    m_view.setElementsCaption(QStringLiteral("Search Results (") + QString::number(m_results.count())
                              + QLatin1Char(')'));
}

} // namespace tunetrawl
