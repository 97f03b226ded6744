// Downloads one http:// or ftp:// link into a directory with the program's own retrieval
// jobs and prints "<seconds> <bytes>". A plain program (not a Google Benchmark): the
// comparison with curl is timed from outside by download_bench.sh.
//
//   download_driver LINK DIRECTORY

#include "platform/appstate.h"
#include "platform/mainview.h"
#include "platform/oneheap.h"
#include "retrieval/ftpretrieval.h"
#include "retrieval/httpretrieval.h"
#include "retrieval/qtftpclient.h"
#include "search/qthttpconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace tunetrawl;

int main(int argc, char *argv[])
{
    useOneHeap(); // as the program's main does
    QCoreApplication qapp(argc, argv);
    const WarmHeap warmHeap(kSearchHeapReserve); // as main does: the program's memory
    const QStringList args = qapp.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: download_driver LINK DIRECTORY\n");
        return 2;
    }
    const QString link = args.at(1);
    QString dir = args.at(2);
    if (!dir.endsWith(u'/'))
        dir += u'/';

    AppState app;
    app.destDir = dir;
    app.startTimer();
    MainView view;

    std::unique_ptr<QtHttpConnection> http;
    std::unique_ptr<QtFtpClient> ftp;
    std::unique_ptr<RetrievalJob> job;
    if (link.startsWith(u"http://", Qt::CaseInsensitive)) {
        http = std::make_unique<QtHttpConnection>(0);
        job = std::make_unique<HttpRetrieval>(app, view, *http, link);
    } else if (link.startsWith(u"ftp://", Qt::CaseInsensitive)) {
        ftp = std::make_unique<QtFtpClient>();
        job = std::make_unique<FtpRetrieval>(app, view, *ftp, link);
    } else {
        std::fprintf(stderr, "download_driver: only http:// and ftp:// links\n");
        return 2;
    }

    QElapsedTimer clock;
    QObject::connect(job.get(), &RetrievalJob::finished, &qapp, [&](int errorCode) {
        // Queued: the job may finish inside start(), before the event loop runs.
        QMetaObject::invokeMethod(&qapp, [errorCode] { QCoreApplication::exit(errorCode == 0 ? 0 : 1); },
                                  Qt::QueuedConnection);
    });
    clock.start();
    job->start();
    const int rc = qapp.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    const QString name = link.mid(link.lastIndexOf(u'/') + 1);
    const qint64 bytes = QFileInfo(dir + name).size();
    if (rc != 0) {
        std::fprintf(stderr, "download_driver: error %d: %s\n", job->errorCode(),
                     qPrintable(view.panel1()));
        return rc;
    }
    std::printf("%.3f %lld\n", seconds, static_cast<long long>(bytes));
    return 0;
}
