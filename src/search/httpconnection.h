#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace tunetrawl {

// How a request ended; every request started with requestDocument() ends exactly once.
struct RequestEnd
{
    enum class Outcome { Document, TransportError, Cancelled };
    Outcome outcome = Outcome::Document;
    int httpStatus = 0;  // with Document
    int errorCode = 0;   // with TransportError
    QString description; // with TransportError
};

// One HTTP connection of the 22. Notifications carry the connection index first.
// Any HTTP response is a document; errorNotified is only for a request that got
// no HTTP response at all.
class HttpConnection : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpConnection)
public:
    enum TransferState { Begin = 1, Running = 2, Data = 3, End = 5 };
    enum ConnectionState { Connected = 4, Disconnected = 6 };

    explicit HttpConnection(int index, QObject *parent = nullptr) : QObject(parent), m_index(index) {}
    int index() const { return m_index; }

    // Aborts any transfer; harmless on an idle connection.
    virtual void cancel() = 0;
    // Starts fetching and returns at once; the number names the request in requestEnded.
    // With an output file the component writes the document there itself; without one
    // the page's bytes arrive through received().
    virtual quint64 requestDocument(const QString &address, const QString &outputFile = {}) = 0;
    // "Disconnected" or "Disconnecting" when idle; something else while a transfer runs.
    virtual QString stateText() const = 0;

    // The transfer-state object of the document notification.
    virtual int transferState() const = 0;
    virtual qint64 totalBytes() const = 0; // 0 when no size was announced
    virtual qint64 bytesSoFar() const = 0;
    // The charset label of the current response's Content-Type; empty when it names none.
    virtual QByteArray charset() const = 0;

Q_SIGNALS:
    // A chunk of a page (not of a file) as it arrived, just before its
    // documentNotified(Data). A chunk may end inside a character.
    void received(int index, const QByteArray &chunk);
    // After the request's last notification; a cancelled request ends from the event
    // loop, after cancel() has returned.
    void requestEnded(int index, quint64 request, const RequestEnd &end);
    void documentNotified(int index, int transferState);
    void errorNotified(int index, int code, const QString &description);
    void stateNotified(int index, int state);
    void busyNotified(int index, bool busy);

private:
    const int m_index;
};

} // namespace tunetrawl
