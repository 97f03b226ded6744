/*
 * Runs HttpRetrieval against a local HttpTestServer through QtHttpConnection and checks the job's
 * final code and text, the view's panels and cursor, the files left in a temporary directory, and
 * the server's request count. The cases cover the size threshold (500 bytes failing, 501 passing),
 * spotting error pages by an html marker in bodies under 10000 bytes, cut transfers, mailto links
 * written locally, existing files judged without a request, unsafe names, a stop mid-transfer, and
 * the 120-tick silence limit.
 */
#include "platform/appstate.h"
#include "platform/mainview.h"
#include "retrieval/httpretrieval.h"
#include "support/eventwait.h"
#include "search/qthttpconnection.h"
#include "support/httptestserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace tunetrawl;
using namespace std::chrono_literals;

namespace {

// A body of `size` bytes, with `marker` near its start.
QByteArray body(qsizetype size, const QByteArray &marker = {})
{
    // The marker overwrites as many bytes as it has, so the size stays `size`; body(600, "<html>")
    // holds "<html>" at bytes 10 to 15.
    QByteArray data(size, 'a');
    data.replace(10, marker.size(), marker);
    return data;
}

struct HttpJob : ::testing::Test
{
    QTemporaryDir dir;
    HttpTestServer server;
    QtHttpConnection connection{1, 10min};
    AppState app;
    MainView view;
    // `job` is last, so it is destroyed before the connection and server it uses.
    std::unique_ptr<HttpRetrieval> job;

    // The trailing slash matters because `dest` appends names directly.
    HttpJob() { app.destDir = dir.path() + u'/'; }
    ~HttpJob() override
    {
        if (job && !job->isFinished()) {
            job->stop();
            if (!waitUntil([this] { return job->isFinished(); }))
                ADD_FAILURE() << "the retrieval did not end";
        }
    }

    HttpRetrieval &start(const QString &link)
    {
        job = std::make_unique<HttpRetrieval>(app, view, connection, link);
        job->start();
        return *job;
    }
    HttpRetrieval &run(const QString &link)
    {
        start(link);
        EXPECT_TRUE(waitUntil([this] { return job->isFinished(); }, 10000));
        return *job;
    }
    QString dest(const QString &name) const { return app.destDir + name; }
    QStringList destEntries() const { return QDir(dir.path()).entryList(QDir::Files); }
    QByteArray contents(const QString &name) const
    {
        QFile file(dest(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void write(const QString &name, const QByteArray &data)
    {
        QFile file(dest(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
};

TEST_F(HttpJob, SizeAndErrorPageRules)
{
    HttpTestServer::Response cut;
    cut.head = HttpTestServer::head("200 OK", 20000);
    cut.parts = {body(6000)};

    struct Case
    {
        const char *target;
        HttpTestServer::Response response;
        int code;
        const char *text;
    };
    // "<HtMl>" in a 9999-byte body is treated as an error page, so the marker is matched in any
    // letter case, while a 10000-byte body with "<html>" passes. A 404 status gives the same text.
    // A body without a length passes once complete.
    const Case cases[] = {
        {"/500.mp3", HttpTestServer::stream(500), -1, "Error retrieving file."},
        {"/501.mp3", HttpTestServer::stream(501), 0, "Done"},
        {"/9999.mp3", HttpTestServer::page(body(9999, "<HtMl>")), -1, "Error 404 - File Not Found"},
        {"/10000.mp3", HttpTestServer::page(body(10000, "<html>")), 0, "Done"},
        {"/missing.mp3", HttpTestServer::page(body(2000, "<html>"), 1, {}, "404 Not Found"), -1,
         "Error 404 - File Not Found"},
        {"/unsized.mp3", HttpTestServer::stream(70000, false), 0, "Done"},
        // the server closes the connection 6000 bytes into a 20000-byte file
        {"/cut.mp3", cut, -1, "Error retrieving file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        server.setResponse(c.target, c.response);
        // The local name is the target without its leading slash.
        const QString name = QString::fromUtf8(c.target).mid(1);
        run(server.url(QString::fromUtf8(c.target)));
        EXPECT_EQ(job->errorCode(), c.code);
        EXPECT_EQ(job->text(), c.text);
        // In every case, panel1 repeats the final text, panel2 is cleared, the busy cursor is off
        // and app.httpRetrieval is set.
        EXPECT_EQ(view.panel1(), c.text);
        EXPECT_TRUE(view.panel2().isEmpty());
        EXPECT_FALSE(view.busyCursor());
        EXPECT_TRUE(app.httpRetrieval);
        EXPECT_EQ(QFile::exists(dest(name)), c.code == 0);
        // No part file survives, whatever the outcome; the final name exists only on success.
        EXPECT_FALSE(QFile::exists(dest(name + ".part")));
    }
    EXPECT_EQ(contents("501.mp3").size(), 501);
    // bytesReceived belongs to the last job, the cut one, which received 6000 bytes before the
    // close.
    EXPECT_EQ(job->bytesReceived(), 6000);
}

TEST_F(HttpJob, ProgressIsReported)
{
    server.setResponse("/big.mp3", HttpTestServer::stream(300000));
    qint64 lastTotal = 0;
    int reports = 0;
    start(server.url("/big.mp3"));
    // More than one report must arrive, and the last must carry the full 300000-byte total.
    QObject::connect(job.get(), &RetrievalJob::progressChanged, [&](qint64, qint64 total) {
        lastTotal = total;
        ++reports;
    });
    ASSERT_TRUE(waitUntil([this] { return job->isFinished(); }, 10000));
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_GT(reports, 1);
    EXPECT_EQ(lastTotal, 300000);
    EXPECT_EQ(job->bytesReceived(), 300000);
}

TEST_F(HttpJob, MailtoLinksWriteTheirNameInsteadOfFetching)
{
    // A MailTo: name is written to a file containing the name and a newline; no request is sent.
    run(server.url("/contact/MailTo:someone@example.com"));
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_EQ(job->text(), "Done");
    EXPECT_EQ(contents("MailTo:someone@example.com"), "MailTo:someone@example.com\n");
    EXPECT_EQ(destEntries(), QStringList{"MailTo:someone@example.com"});
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpJob, ExistingFilesAreNotFetchedButStillJudged)
{
    // A 600-byte plain file is reported as a duplicate with code 0.
    write("have.mp3", body(600));
    run(server.url("/have.mp3"));
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_EQ(job->text(), "Duplicate File.");

    // An error page already there fails the check, but a file we did not write stays.
    write("page.mp3", body(600, "<html>"));
    // An existing small file with an html marker fails the check but keeps its 600 bytes; neither
    // case sends a request.
    run(server.url("/page.mp3"));
    EXPECT_EQ(job->errorCode(), -1);
    EXPECT_EQ(job->text(), "Error 404 - File Not Found");
    EXPECT_EQ(contents("page.mp3").size(), 600);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpJob, UnsafeNamesFailWithoutARequest)
{
    // These give an empty name, "..", and a name containing a slash; each fails before any
    // request.
    for (const char *target : {"/dir/", "/%2e%2e", "/a%2Fb.mp3"}) {
        SCOPED_TRACE(target);
        run(server.url(QString::fromUtf8(target)));
        EXPECT_EQ(job->errorCode(), -1);
        EXPECT_EQ(job->text(), "Error retrieving file.");
    }
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(destEntries().isEmpty());
}

TEST_F(HttpJob, StopMidTransferKeepsThePartFile)
{
    // The page arrives slowly, so the stop lands mid-transfer. The job keeps the non-empty part
    // file, reports code 0 and disconnects.
    server.setResponse("/slow.mp3", HttpTestServer::page(body(20000), 40, 50ms));
    start(server.url("/slow.mp3"));
    ASSERT_TRUE(waitUntil([this] { return job->bytesReceived() > 0; }));
    job->stop();
    ASSERT_TRUE(waitUntil([this] { return job->isFinished(); }));
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_EQ(destEntries(), QStringList{"slow.mp3.part"});
    EXPECT_GT(contents("slow.mp3.part").size(), 0);
    EXPECT_EQ(connection.stateText(), "Disconnected");

    // A retry fetches the whole file again.
    app.stopFlag = false;
    server.setResponse("/slow.mp3", HttpTestServer::page(body(20000)));
    run(server.url("/slow.mp3"));
    EXPECT_EQ(job->errorCode(), 0);
    EXPECT_EQ(contents("slow.mp3").size(), 20000);
    EXPECT_EQ(destEntries(), QStringList{"slow.mp3"});
}

TEST_F(HttpJob, TwoMinutesWithoutDataFail)
{
    server.setResponse("/silent.mp3", HttpTestServer::neverAnswer());
    start(server.url("/silent.mp3"));
    ASSERT_TRUE(waitUntil([this] { return server.requestCount() == 1; }));
    // Events run only after the 120 ticks, so the job has handled them all before the check that
    // it is still waiting; the 121st tick ends it.
    for (int i = 0; i < 120; ++i)
        app.tick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(job->isFinished());
    app.tick();
    ASSERT_TRUE(waitUntil([this] { return job->isFinished(); }));
    EXPECT_EQ(job->errorCode(), -1);
    EXPECT_EQ(job->text(), "Error retrieving file.");
    EXPECT_TRUE(destEntries().isEmpty());
    // The timeout also disconnects and leaves no file.
    EXPECT_EQ(connection.stateText(), "Disconnected");
}

} // namespace
