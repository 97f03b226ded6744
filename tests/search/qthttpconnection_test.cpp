/*
 * Drives QtHttpConnection against local test servers and checks the exact order of the
 * notifications it emits, the bytes it hands on and its state afterwards. Recorder subscribes to
 * every signal of one connection, turns each signal into an event name, and collects the text, the
 * byte counts and the last end record. Its waitDone spins a real event loop until the connection
 * reports idle. Each test first sets the server's canned responses, then creates a connection and
 * a Recorder for it, calls requestDocument, and compares the recorded events with Delivered,
 * FailedAtOnce or a list of its own. Helpers build multibyte pages, gzip bodies and heap readings
 * for the decompression and size-limit cases.
 */
#include "search/qthttpconnection.h"
#include "support/eventwait.h"
#include "support/httptestserver.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>
#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer the heap probe reads the allocator's count through this function;
// other builds use mallinfo2 from malloc.h instead.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace tunetrawl;

using namespace std::chrono_literals;

namespace {

// Records every notification of one connection in order and reads each chunk
// the way the page handler does.
class Recorder final : public QObject
{
public:
    // Every lambda is connected with this Recorder as its context, so destroying a Recorder drops
    // its connections, and the next Recorder on the same connection starts from an empty record.
    explicit Recorder(HttpConnection &connection) : m_connection(connection)
    {
        connect(&connection, &HttpConnection::busyNotified, this, [this](int index, bool busy) {
            check(index);
            events << (busy ? "busy" : "idle");
            // done follows the last busy notification: it is false on busy and true on idle, which
            // is what waitDone and the multi-connection tests wait for.
            done = !busy;
        });
        connect(&connection, &HttpConnection::stateNotified, this, [this](int index, int state) {
            check(index);
            events << QStringLiteral("state%1").arg(state);
        });
        connect(&connection, &HttpConnection::errorNotified, this,
                [this](int index, int code, const QString &description) {
                    check(index);
                    events << "error";
                    errorCode = code;
                    errorText = description;
                });
        connect(&connection, &HttpConnection::documentNotified, this, [this](int index, int state) {
            check(index);
            // The new entry is compared with the last entry only. Hundreds of Data notifications
            // in a row therefore give one doc entry, but a state that comes back after some other
            // event is listed again.
            if (events.isEmpty() || events.last() != QStringLiteral("doc%1").arg(state))
                events << QStringLiteral("doc%1").arg(state);
            if (state != HttpConnection::Data)
                return;
            // maxChunk is the largest growth of bytesSoFar between two Data notifications.
            // lastBytes starts at 0, so the first notification counts every byte received so far.
            // Tests compare maxChunk with ChunkLimit.
            maxChunk = std::max<qint64>(maxChunk, m_connection.bytesSoFar() - lastBytes);
            lastBytes = m_connection.bytesSoFar();
            // onData runs inside the notification itself, so a test can cancel or slow the
            // connection at a known byte count.
            if (onData)
                onData();
        });
        connect(&connection, &HttpConnection::received, this, [this](int index, const QByteArray &chunk) {
            check(index);
            // received counts the bytes handed on as text even when keepText is off, so the
            // huge-page test can check the total without holding the page.
            received += chunk.size();
            if (keepText)
                text += chunk;
        });
        connect(&connection, &HttpConnection::requestEnded, this,
                [this](int index, quint64, const RequestEnd &end) {
                    check(index);
                    // The array is indexed by the outcome's integer value, so the names must
                    // follow the order of RequestEnd's outcomes.
                    static const char *const names[] = {"end-document", "end-error", "end-cancelled"};
                    events << names[int(end.outcome)];
                    lastEnd = end;
                });
    }

    // A real event loop: QTest::qWaitFor naps 10 ms between rounds, which makes
    // a page sent in hundreds of parts crawl.
    bool waitDone(int ms = 10'000)
    {
        // The idle notification may already have been handled before the loop below connects to
        // it. Without this early return, waitDone would wait out the whole timeout.
        if (done)
            return true;
        QEventLoop loop;
        // The timer bounds the wait. On timeout the loop quits with done still false, so the
        // caller's ASSERT fails instead of hanging.
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        connect(&m_connection, &HttpConnection::busyNotified, &loop, [&loop](int, bool busy) {
            if (!busy)
                loop.quit();
        });
        loop.exec();
        return done;
    }

    QStringList events; // repeated document states are folded into one entry
    QByteArray text;
    bool keepText = true;
    qint64 received = 0;
    qint64 maxChunk = 0;
    qint64 lastBytes = 0;
    int errorCode = 0;
    QString errorText;
    bool done = false;
    RequestEnd lastEnd;
    std::function<void()> onData;

private:
    // Each notification must carry the index the connection was built with, for example 3 in the
    // first test.
    void check(int index) { EXPECT_EQ(index, m_connection.index()); }
    HttpConnection &m_connection;
};

// The full sequence for a request that ends with a document, with each run of repeated document
// states folded into one entry.
const QStringList Delivered = {"busy", "state4", "doc1", "doc3", "doc5", "state6", "idle", "end-document"};
// The sequence for a request that fails before any document state is reported.
const QStringList FailedAtOnce = {"busy", "error", "state6", "idle", "end-error"};

// Forty anchors whose links and texts carry multibyte UTF-8 characters, so that cutting the body
// into small parts splits characters between chunks.
QByteArray longMultibytePage()
{
    QByteArray body = "<html><body>";
    for (int i = 0; i < 40; ++i)
        body += "<a href=\"http://x.example/Mot\xc3\xb6rhead-\xe6\x97\xa5\xe6\x9c\xac-"
                + QByteArray::number(i) + ".mp3\">\xf0\x9f\x8e\xb5 song</a>\n";
    return body + "</body></html>";
}

// Heap bytes in use now (the resident size says little under the address
// sanitizer, which holds freed memory back).
qint64 liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // uordblks is the memory in use in the malloc arenas and hblkhd the memory in mmap'd blocks;
    // their sum is the heap the program holds.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// `data` as a gzip member (RFC 1952), from qCompress's zlib stream.
QByteArray gzip(const QByteArray &data)
{
    const QByteArray zlib = qCompress(data, 9).mid(4); // drop Qt's length prefix
    // Bitwise CRC-32 of the uncompressed input, which the gzip trailer carries. The mask is all
    // ones when the low bit is set and zero otherwise, so the polynomial is applied only in that
    // case.
    quint32 crc = 0xFFFFFFFF;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    crc = ~crc;
    // A fixed ten-byte member header; the explicit length keeps its NUL bytes from ending the
    // literal.
    QByteArray out("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    out += zlib.mid(2, zlib.size() - 6); // the raw deflate data between header and Adler-32
    // The trailer is the CRC-32 followed by the input size, each as four bytes, least significant
    // first. A 5-byte input gives the size bytes 05 00 00 00.
    for (const quint32 v : {crc, quint32(data.size())})
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    return out;
}

// Content-Length is the compressed size, and the whole body goes out as a single part.
HttpTestServer::Response gzipPage(const QByteArray &body, const QByteArray &status = "200 OK")
{
    HttpTestServer::Response r;
    r.head = HttpTestServer::head(status, body.size(),
                                  "Content-Type: text/html\r\nContent-Encoding: gzip\r\n");
    r.parts = {body};
    return r;
}

} // namespace

TEST(QtHttpConnection, PageInManySmallPartsArrivesWholeAndInOrder)
{
    HttpTestServer server;
    const QByteArray body = longMultibytePage();
    // Parts of 7 bytes split most multibyte characters across two chunks.
    server.setResponse("/page", HttpTestServer::page(body, int(body.size() / 7), 1ms));
    QtHttpConnection connection(3);
    Recorder recorder(connection);

    connection.requestDocument(server.url("/page"));
    // requestDocument starts the transfer at once, so the state has left Disconnected before any
    // notification is delivered.
    EXPECT_NE(connection.stateText(), "Disconnected");
    EXPECT_NE(connection.stateText(), "Disconnecting");
    EXPECT_TRUE(recorder.events.isEmpty()) << "notifications must come from the event loop";

    ASSERT_TRUE(recorder.waitDone());
    EXPECT_EQ(recorder.text, body);
    EXPECT_EQ(connection.charset(), "utf-8");
    EXPECT_EQ(recorder.events, Delivered);
    EXPECT_EQ(connection.stateText(), "Disconnected");
    EXPECT_EQ(connection.transferState(), HttpConnection::End);
    // totalBytes equals bytesSoFar here because the page came with a Content-Length.
    EXPECT_EQ(connection.bytesSoFar(), body.size());
    EXPECT_EQ(connection.totalBytes(), body.size());
    EXPECT_EQ(recorder.lastEnd.httpStatus, 200);
}

// Error status codes still deliver their body with the full Delivered sequence. One connection is
// reused, and each case gets a fresh Recorder.
TEST(QtHttpConnection, HttpErrorPagesAreDocuments)
{
    struct Case
    {
        QByteArray status;
        QByteArray body;
    };
    const Case cases[] = {
        {"404 Object Not Found", "<html><h1>HTTP/1.0 404 Object Not Found</h1></html>"},
        {"500 Internal Server Error", "<html>oops</html>"},
        {"403 Forbidden", "<html>go away</html>"},
        {"422 Unprocessable Entity", "<html>odd</html>"}, // Qt: UnknownContentError
    };
    HttpTestServer server;
    QtHttpConnection connection(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        server.setResponse("/missing", HttpTestServer::page(c.body, 2, 5ms, c.status));
        Recorder recorder(connection);
        connection.requestDocument(server.url("/missing"));
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(recorder.events, Delivered);
        EXPECT_EQ(recorder.text, c.body);
    }
}

TEST(QtHttpConnection, RequestsWithoutAnHttpAnswerReportAnError)
{
    HttpTestServer server;
    server.setResponse("/close", HttpTestServer::closeWithoutAnswer());
    server.setResponse("/silent", HttpTestServer::neverAnswer());
    HttpTestServer::Response cut;
    // The head announces 5000 bytes, but only two short parts are sent before the socket closes,
    // so the body is cut after the document states have begun.
    cut.head = HttpTestServer::head("200 OK", 5000);
    cut.parts = {"<html><a href=\"x.mp3\">", "only part of it"};
    cut.delay = 20ms;
    server.setResponse("/cut", cut);
    HttpTestServer::Response stalls;
    stalls.head = HttpTestServer::head("200 OK", 5000);
    stalls.parts = {"<html>"};
    // stayOpen keeps the socket open after the first part, so only the silence timeout ends this
    // request.
    stalls.stayOpen = true;
    server.setResponse("/stalls", stalls);
    // 24 MiB of zeros in 24 KiB: past Qt's decompression safety limit.
    server.setResponse("/bomb", gzipPage(gzip(QByteArray(24 << 20, '\0'))));

    struct Case
    {
        const char *name;
        QString address;
        int code;
        QStringList events;
    };
    // The cut and stalled bodies report doc1 and doc3 before the error because some data arrived.
    // The bomb fails right after doc1.
    const Case cases[] = {
        {"refused", QStringLiteral("http://127.0.0.1:%1/").arg(refusedPort()),
         QNetworkReply::ConnectionRefusedError, FailedAtOnce},
        {"closed without answer", server.url("/close"), QNetworkReply::RemoteHostClosedError,
         FailedAtOnce},
        {"never answers", server.url("/silent"), QNetworkReply::TimeoutError, FailedAtOnce},
        {"cut mid-body", server.url("/cut"), QNetworkReply::RemoteHostClosedError,
         {"busy", "state4", "doc1", "doc3", "error", "state6", "idle", "end-error"}},
        {"stalls mid-body", server.url("/stalls"), QNetworkReply::TimeoutError,
         {"busy", "state4", "doc1", "doc3", "error", "state6", "idle", "end-error"}},
        {"unsupported scheme", QStringLiteral("gopher://127.0.0.1/x"),
         QNetworkReply::ProtocolUnknownError, FailedAtOnce},
        {"decompression bomb", server.url("/bomb"), QNetworkReply::UnknownContentError,
         {"busy", "state4", "doc1", "error", "state6", "idle", "end-error"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 700 ms second argument keeps the silent and stalled cases short before they end in
        // TimeoutError.
        QtHttpConnection connection(7, 700ms);
        Recorder recorder(connection);
        connection.requestDocument(c.address);
        EXPECT_NE(connection.stateText(), "Disconnected");
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(recorder.errorCode, c.code);
        EXPECT_FALSE(recorder.errorText.isEmpty());
        // After a failure the connection is disconnected, and its transfer state is none of the
        // in-progress states.
        EXPECT_EQ(connection.stateText(), "Disconnected");
        EXPECT_NE(connection.transferState(), HttpConnection::Begin);
        EXPECT_NE(connection.transferState(), HttpConnection::Running);
        EXPECT_NE(connection.transferState(), HttpConnection::Data);
    }
}

TEST(QtHttpConnection, CompressedPageArrivesDecompressed)
{
    HttpTestServer server;
    // 200 000 identical bytes compress to a small gzip body. The text must be the decompressed
    // original, delivered with the normal sequence.
    const QByteArray body = "<html>" + QByteArray(200'000, 'z') + "</html>";
    server.setResponse("/gzip", gzipPage(gzip(body)));
    QtHttpConnection connection(0);
    Recorder recorder(connection);
    connection.requestDocument(server.url("/gzip"));
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_EQ(recorder.events, Delivered);
    EXPECT_EQ(recorder.text, QString::fromLatin1(body));
}

TEST(QtHttpConnection, RedirectsAreFollowed)
{
    HttpTestServer server;
    server.setResponse("/old", HttpTestServer::redirect(server.url("/new").toUtf8()));
    server.setResponse("/relative", HttpTestServer::redirect("/new", "301 Moved Permanently"));
    server.setResponse("/new", HttpTestServer::page("<html>the new place</html>", 3, 5ms));
    QtHttpConnection connection(1);
    // The same connection follows an absolute redirect target and a relative one sent with 301.
    for (const char *start : {"/old", "/relative"}) {
        SCOPED_TRACE(start);
        Recorder recorder(connection);
        connection.requestDocument(server.url(start));
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(recorder.events, Delivered);
        EXPECT_EQ(recorder.text, "<html>the new place</html>");
        // The server's last request line shows that the final GET went to /new.
        EXPECT_TRUE(server.requestLines().last().startsWith("GET /new "));
    }
}

TEST(QtHttpConnection, CancelSilencesTheConnectionAtOnce)
{
    HttpTestServer server;
    // 400 bytes in 40 parts sent 20 ms apart gives 10 bytes per part. The handler below therefore
    // cancels at the third part, long before the end.
    server.setResponse("/trickle", HttpTestServer::page(QByteArray(400, 'a'), 40, 20ms));
    server.setResponse("/quick", HttpTestServer::page("<html>quick</html>"));
    QtHttpConnection connection(2);
    connection.cancel(); // harmless when idle
    EXPECT_EQ(connection.stateText(), "Disconnected");

    {
        Recorder recorder(connection);
        // The cancel happens inside a Data notification. No error, state, idle or further doc
        // entry may follow it.
        recorder.onData = [&] {
            if (connection.bytesSoFar() >= 30)
                connection.cancel();
        };
        connection.requestDocument(server.url("/trickle"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return connection.stateText() == "Disconnected"; }, 5000));
        // The extra wait gives any late notification time to land in events before the check.
        QTest::qWait(200);
        EXPECT_EQ(recorder.events, (QStringList{"busy", "state4", "doc1", "doc3", "end-cancelled"}));
        EXPECT_LT(recorder.received, 400);
    }
    {
        // A cancel before the event loop ran leaves no trace but the request's end.
        Recorder recorder(connection);
        connection.requestDocument(server.url("/trickle"));
        connection.cancel();
        EXPECT_TRUE(recorder.events.isEmpty());
        QTest::qWait(100);
        EXPECT_EQ(recorder.events, QStringList{"end-cancelled"});
    }
    {
        // The connection is reusable, and a new request replaces a running one silently.
        Recorder recorder(connection);
        connection.requestDocument(server.url("/trickle"));
        // The second request replaces the first: the replaced request reports only end-cancelled,
        // followed by the new request's full sequence.
        connection.requestDocument(server.url("/quick"));
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(recorder.events, QStringList{"end-cancelled"} + Delivered);
        EXPECT_EQ(recorder.text, "<html>quick</html>");
    }
}

TEST(QtHttpConnection, OutputFileReceivesTheExactBytes)
{
    QTemporaryDir dir;
    HttpTestServer server;
    // Three MiB plus 17 bytes, so the size is not a whole number of large blocks and the last
    // piece is short.
    const qint64 size = 3 * 1024 * 1024 + 17;
    server.setResponse("/sized", HttpTestServer::stream(size, true));
    server.setResponse("/unsized", HttpTestServer::stream(size, false));
    // The expected file is rebuilt byte by byte from streamByte, the same generator the server
    // streams from.
    QByteArray expected(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        expected[i] = HttpTestServer::streamByte(i);

    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with Content-Length" : "without Content-Length");
        const QString path = dir.filePath(announced ? "sized.bin" : "unsized.bin");
        QtHttpConnection connection(1);
        Recorder recorder(connection);
        // The second argument sends the body to that file instead of handing it on as text.
        connection.requestDocument(server.url(announced ? "/sized" : "/unsized"), path);
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(recorder.events, Delivered);
        EXPECT_EQ(recorder.received, 0) << "file data is not handed on as text";
        EXPECT_LE(recorder.maxChunk, QtHttpConnection::ChunkLimit);
        EXPECT_EQ(connection.bytesSoFar(), size);
        // Without a Content-Length the total stays 0, while bytesSoFar still reaches the full
        // size.
        EXPECT_EQ(connection.totalBytes(), announced ? size : 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == expected);
    }
}

TEST(QtHttpConnection, OutputFileFailuresLeaveNoPartialFile)
{
    QTemporaryDir dir;
    HttpTestServer server;
    HttpTestServer::Response cut;
    // The head announces 100 000 bytes, but only 30 000 are sent before the socket closes.
    cut.head = HttpTestServer::head("200 OK", 100'000);
    cut.parts = {QByteArray(30'000, 'x')};
    server.setResponse("/cut", cut);
    server.setResponse("/fine", HttpTestServer::page("data"));

    QtHttpConnection connection(1);
    {
        Recorder recorder(connection);
        const QString path = dir.filePath("cut.bin");
        connection.requestDocument(server.url("/cut"), path);
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(recorder.errorCode, QNetworkReply::RemoteHostClosedError);
        EXPECT_FALSE(QFile::exists(path));
    }
    {
        Recorder recorder(connection);
        // The directory does not exist, so the output file cannot be opened. The request fails
        // before anything is sent.
        connection.requestDocument(server.url("/fine"), dir.filePath("no/such/dir/file.bin"));
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(recorder.events, FailedAtOnce);
        EXPECT_EQ(recorder.errorCode, QtHttpConnection::OutputFileError);
        // The one request the server counted is the earlier /cut.
        EXPECT_EQ(server.requestCount(), 1) << "nothing is fetched without a place to put it";
    }
}

TEST(QtHttpConnection, TwentyTwoConnectionsToOneHostRunAtOnce)
{
    constexpr int Count = 22;
    HttpTestServer server;
    HttpTestServer::Response gated = HttpTestServer::page("<html>answer</html>");
    // Nobody is answered before all 22 requests have arrived; fewer parallel
    // connections would stall until the silence limit ends them with errors.
    gated.holdUntilRequests = Count;
    // holdUntilRequests makes the server wait until all requests have arrived before answering any
    // of them.
    server.setResponse("/slow", gated);

    std::vector<std::unique_ptr<QtHttpConnection>> connections;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < Count; ++i) {
        // Each connection gets its own index and a 5 s limit. All requests are started before the
        // event loop runs.
        connections.push_back(std::make_unique<QtHttpConnection>(i, 5s));
        recorders.push_back(std::make_unique<Recorder>(*connections.back()));
        connections.back()->requestDocument(server.url(QStringLiteral("/slow?n=%1").arg(i)));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(recorders.begin(), recorders.end(), [](auto &r) { return r->done; }); },
        15'000));
    EXPECT_EQ(server.requestCount(), Count);
    for (const auto &recorder : recorders) {
        EXPECT_EQ(recorder->events, Delivered);
        EXPECT_EQ(recorder->text, "<html>answer</html>");
    }
}

TEST(QtHttpConnection, ConnectionsOfOneManagerOutliveEachOther)
{
    // Connections share network managers: one that goes away in the middle of its
    // transfer must not end its neighbours' transfers, and a new one takes its place.
    constexpr int Count = QtHttpConnection::ConnectionsPerManager + 1;
    const QByteArray body = QByteArray("<html>") + QByteArray(60'000, 'x') + "</html>";
    HttpTestServer server;
    server.setResponse("/page", HttpTestServer::page(body, 30, 5ms));

    std::vector<std::unique_ptr<QtHttpConnection>> connections(Count);
    std::vector<std::unique_ptr<Recorder>> recorders(Count);
    // start builds connection i with index i and a Recorder, then requests the page with a query
    // string of its own.
    const auto start = [&](int i) {
        connections[size_t(i)] = std::make_unique<QtHttpConnection>(i, 10s);
        recorders[size_t(i)] = std::make_unique<Recorder>(*connections[size_t(i)]);
        connections[size_t(i)]->requestDocument(server.url(QStringLiteral("/page?n=%1").arg(i)));
    };
    for (int i = 0; i < Count; ++i)
        start(i);
    constexpr int Leaving = 2;
    // Wait until the leaving connection has some data but has not ended, so that it is destroyed
    // mid-transfer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorders[Leaving]->received > 0; }, 10'000));
    ASSERT_FALSE(recorders[Leaving]->done);
    // The Recorder goes first because it holds a reference to the connection.
    recorders[Leaving].reset();
    connections[Leaving].reset();
    // A replacement with the same index starts while the others are still transferring.
    start(Leaving);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(recorders.begin(), recorders.end(), [](auto &r) { return r->done; }); },
        15'000));
    for (const auto &recorder : recorders) {
        EXPECT_EQ(recorder->events, Delivered);
        EXPECT_EQ(recorder->text, body);
    }
}

TEST(QtHttpConnection, ArbitraryBytesArriveUnchanged)
{
    QByteArray garbage(200'000, Qt::Uninitialized);
    // A fixed seed makes the bytes the same on every run.
    QRandomGenerator random(42);
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    // 300 NUL bytes at offset 1000 check that zero bytes are neither dropped nor taken as the end
    // of the text.
    garbage.replace(1000, 300, QByteArray(300, '\0'));
    garbage += "<a href=\"tail.mp3\">end</a>";

    struct Case
    {
        const char *name;
        QList<QByteArray> parts;
    };
    const Case cases[] = {
        {"random bytes with NULs", HttpTestServer::page(garbage, 97).parts},
        // A Latin-1 letter at the end of a chunk must not take the next "<" with it.
        {"latin-1 letter ends a chunk", {"<a href=\"caf\xe9", "\">x</a><a href=\"\xe2\x82", "<b>"}},
        {"truncated last character", {"<a href=\"x\">\xe2\x82"}},
    };
    HttpTestServer server;
    QtHttpConnection connection(5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray body;
        for (const QByteArray &part : c.parts)
            body += part;
        // The head comes from page(body) for the joined body. Its parts are then replaced by the
        // case's own split and sent 2 ms apart.
        HttpTestServer::Response response = HttpTestServer::page(body);
        response.parts = c.parts;
        response.delay = 2ms;
        server.setResponse("/garbage", response);
        Recorder recorder(connection);
        connection.requestDocument(server.url("/garbage"));
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(recorder.events, Delivered);
        EXPECT_EQ(connection.bytesSoFar(), body.size());
        EXPECT_EQ(recorder.text, body);
    }
}

TEST(QtHttpConnection, HugePageIsCutAtTheLimitWithoutAnError)
{
    // The server runs on its own thread, as a real one would, so that it can
    // outrun a slow reader; the connection must not take in more than it hands on.
    const qint64 size = 100LL * 1000 * 1000;
    // The promise hands the port over, so the request is sent only once the server is listening.
    std::promise<quint16> listening;
    std::thread server([&listening, size] {
        QTcpServer tcp;
        tcp.listen(QHostAddress::LocalHost, 0);
        listening.set_value(tcp.serverPort());
        if (!tcp.waitForNewConnection(30'000))
            return;
        std::unique_ptr<QTcpSocket> socket(tcp.nextPendingConnection());
        // Reads until a whole request line is buffered; the request itself is not inspected.
        while (!socket->canReadLine() && socket->waitForReadyRead(10'000)) {
        }
        socket->write(HttpTestServer::head("200 OK", size) + "\r\n");
        const QByteArray block(64 * 1024, 'x');
        // The loop stops early if the client disconnects, instead of pushing the full 100 MB.
        for (qint64 sent = 0; sent < size && socket->state() == QAbstractSocket::ConnectedState;
             sent += block.size()) {
            socket->write(block);
            // Blocks until each block is flushed, so the server sends at the pace the client
            // reads.
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(10'000)) {
            }
        }
    });
    const quint16 port = listening.get_future().get();

    QtHttpConnection connection(0);
    Recorder recorder(connection);
    // The text is not kept, so the Recorder itself does not grow with the page.
    recorder.keepText = false;
    const qint64 heapBefore = liveHeapBytes();
    qint64 heapPeak = heapBefore;
    // Samples the heap at each Data notification and sleeps 300 µs, which makes the reader slower
    // than the server.
    recorder.onData = [&heapPeak] {
        heapPeak = std::max(heapPeak, liveHeapBytes());
        QThread::usleep(300);
    };

    connection.requestDocument(QStringLiteral("http://127.0.0.1:%1/huge").arg(port));
    const bool done = recorder.waitDone(120'000);
    // Joined before the ASSERT, because a failing ASSERT returns from the test and destroying a
    // joinable std::thread ends the program.
    server.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(recorder.events, Delivered);
    // The page stops at PageLimit with the normal sequence and no error, while totalBytes still
    // reports the announced 100 MB.
    EXPECT_EQ(recorder.received, QtHttpConnection::PageLimit);
    EXPECT_EQ(connection.bytesSoFar(), QtHttpConnection::PageLimit);
    EXPECT_LE(recorder.maxChunk, QtHttpConnection::ChunkLimit);
    EXPECT_EQ(connection.totalBytes(), size);
    EXPECT_LT(heapPeak - heapBefore, 16 * 1024 * 1024) << "the body must not pile up in memory";
}
