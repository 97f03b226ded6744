#pragma once

#include "search/httpconnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tunetrawl {

// A scripted HTTP connection. It records what the logic asks of it and delivers
// notifications either when the test calls the notify functions or, for a request,
// from a scripted reply played back one notification per event-loop round (so during
// the logic's yields and waits).
class FakeHttpConnection final : public HttpConnection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeHttpConnection)
public:
    struct Reply
    {
        QStringList chunks;   // page data, one data notification each
        qint64 totalBytes = 0; // announced size; 0 = none
        int errorCode = 0;     // not 0: an error notification instead of the page
        QString errorText;
        bool hang = false;     // stays busy until cancelled

        static Reply page(QStringList chunks) { return {std::move(chunks), 0, 0, {}, false}; }
        static Reply failure(int code, QString text) { return {{}, 0, code, std::move(text), false}; }
        static Reply hanging() { return {{}, 0, 0, {}, true}; }
    };

    explicit FakeHttpConnection(int index, QObject *parent = nullptr);

    void cancel() override;
    quint64 requestDocument(const QString &address, const QString &outputFile = {}) override;
    QString stateText() const override
    {
        ++stateReads;
        return m_state;
    }
    int transferState() const override { return m_transferState; }
    qint64 totalBytes() const override { return m_total; }
    qint64 bytesSoFar() const override { return m_soFar; }
    QByteArray charset() const override { return m_charset; }
    void setCharset(const QByteArray &label) { m_charset = label; }

    // "cancel" or "request <address>", in order.
    QStringList calls;
    QStringList requestedAddresses() const;
    // How often the state text was read (a polling loop that spins reads it endlessly).
    mutable int stateReads = 0;
    int cancelCount() const;

    // Replies for the next requests in order; when none is left, `defaultReply` is
    // played, and without one the request hangs.
    QList<Reply> replies;
    std::optional<Reply> defaultReply;

    // Direct scripting.
    void setStateText(const QString &text) { m_state = text; }
    void notifyBegin();
    void notifyData(const QByteArray &chunk, qint64 totalBytes = 0);
    // The text as UTF-8.
    void notifyData(const QString &chunk, qint64 totalBytes = 0)
    {
        notifyData(chunk.toUtf8(), totalBytes);
    }
    // Transfer finished: state "Disconnected", document end, state 6, busy false and
    // the request's end.
    void notifyEnd(int httpStatus = 200);
    void notifyError(int code, const QString &description);

private:
    void playStep(quint64 generation, Reply reply, int step);

    QString m_state = QStringLiteral("Disconnected");
    int m_transferState = 0;
    qint64 m_total = 0;
    qint64 m_soFar = 0;
    quint64 m_generation = 0;
    quint64 m_openRequest = 0;
    QByteArray m_charset;
};

using FakeConnections = std::vector<std::unique_ptr<FakeHttpConnection>>;
// One fake for each of the window's 22 connections, index i on slot i.
FakeConnections makeFakeConnections();
// The fakes as the logic takes them (not owned).
QList<HttpConnection *> asConnections(const FakeConnections &fakes);

} // namespace tunetrawl
