#pragma once

#include "search/connectionslot.h"

#include <QCoroTask>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace tunetrawl {

class AppState;
class Dialogs;
class HttpConnection;
struct RequestEnd;
class MainView;
class ResultsTree;

// The handlers of the HTTP connections' notifications: collect each slot's result page,
// extract its links as the chunks arrive, show progress and errors, and keep the slot
// errors that end the search's wait. While an HTTP retrieval runs, data notifications
// report the transfer's progress instead.
class PageReception final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageReception)
public:
    // Pages longer than this are shown cut in the debug window.
    static constexpr qsizetype kDebugTextLimit = 23000;
    // A hostile page cannot fill memory with results: links beyond these are dropped.
    static constexpr int kPageResultLimit = 10'000;
    static constexpr int kSearchResultLimit = 100'000;
    // Status panel 1 while links are being dropped.
    static const QString kResultLimitText;

    // `connections` are the 22 connections, index i for slot i (not owned).
    PageReception(AppState &app, MainView &view, Dialogs &dialogs, ResultsTree &results,
                  QList<HttpConnection *> connections, QObject *parent = nullptr);

    ConnectionSlot &slot(int i) { return m_slots.at(size_t(i)); }
    const ConnectionSlot &slot(int i) const { return m_slots.at(size_t(i)); }
    HttpConnection *connection(int i) const { return m_connections.at(i); }

    // Status panel 2 := the connection's state text.
    void ConnectionDone(int i);
    // Tells the user why slot i's page gave nothing (redirect, not found, no connection);
    // true when it showed a message.
    QCoro::Task<bool> ReportPageError(int i);

    // Asked at every chunk: whether pages are scanned for every link a browser follows.
    void setFindEveryLink(std::function<bool()> on) { m_findEveryLink = std::move(on); }
    // Results kept from one page and from one search (lowered by tests).
    void setResultLimits(int page, int search)
    {
        m_pageResultLimit = page;
        m_searchResultLimit = search;
    }
    // Whether links were dropped since the last clearResultLimit().
    bool resultLimitReached() const { return m_resultLimitReached; }
    void clearResultLimit() { m_resultLimitReached = false; }

    void onDocument(int i, int transferState);
    void onReceived(int i, const QByteArray &chunk);
    void onError(int i, int code, const QString &description);
    void onEnded(int i, const RequestEnd &end);

private:
    static bool isSlot(int i) { return i >= 0 && i < kConnectionSlots; }
    void showTransferProgress(int i);
    void receivePage(int i, const QByteArray &chunk);
    void ExtractLinks(int i, bool pageEnded = false);

    AppState &m_app;
    MainView &m_view;
    Dialogs &m_dialogs;
    ResultsTree &m_results;
    QList<HttpConnection *> m_connections;
    std::array<ConnectionSlot, kConnectionSlots> m_slots;
    std::function<bool()> m_findEveryLink;
    int m_pageResultLimit = kPageResultLimit;
    int m_searchResultLimit = kSearchResultLimit;
    bool m_resultLimitReached = false;
    QString m_addressScratch; // the thorough scanner's followed addresses
};

} // namespace tunetrawl
