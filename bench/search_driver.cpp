// A whole search in the real main window: the program with real HTTP connections, an
// engine list of ENGINES engines whose address templates point at a loopback server,
// one run started as the Search button starts it, once the window is on screen. Prints,
// once the run has finished, its wall time in seconds, the number of results, and the
// CPU seconds of the main thread and of the whole process and the process's page faults
// in the run, then exits.
//
//   search_driver PORT [ENGINES]      (ENGINES defaults to 22; page k is /page<k>?q=...)
//
// Run it with QT_QPA_PLATFORM=offscreen; search_bench.sh times it against curl.
#include "app/program.h"
#include "platform/itemlist.h"
#include "platform/oneheap.h"
#include "search/searchrun.h"
#include "support/testprogram.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <tuple>

#include <sys/resource.h>

using namespace tunetrawl;

namespace {

// CPU seconds of a CPU-time clock.
double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The calling thread's: the search's own work, which a loaded machine stretches in wall
// time but hardly changes.
double mainThreadSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// Every thread's: Qt's network threads work beside the main thread, on the same
// processors as the server on a small machine.
double processSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// Each is a first touch of a fresh page of memory: what a search costs beyond its
// instructions when the process has not held that much memory before.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// With PERF_CTL naming the control FIFO of `perf record -D -1 --control=fifo:FIFO`,
// perf records the search alone: not the start-up, the shown window or the teardown.
void tellPerf(const char *command)
{
    const char *fifo = std::getenv("PERF_CTL");
    if (!fifo)
        return;
    if (FILE *f = std::fopen(fifo, "w")) {
        std::fprintf(f, "%s\n", command);
        std::fclose(f);
    }
}

// How long the window is shown before the search starts.
constexpr std::chrono::milliseconds kShownFor{300};

} // namespace

int main(int argc, char **argv)
{
    useOneHeap(); // as the program's main does
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int port = args.size() > 1 ? args.at(1).toInt(&ok) : 0;
    const int engines = args.size() > 2 ? args.at(2).toInt() : 22;
    if (!ok || port <= 0 || engines < 1 || engines > 22) {
        std::fprintf(stderr, "usage: search_driver PORT [ENGINES (1..22)]\n");
        return 2;
    }

    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    TestProgram files(TestProgram::Connections::Real, host);
    QList<std::tuple<QString, QString, int>> list;
    for (int k = 0; k < engines; ++k)
        list.append({QStringLiteral("Engine %1").arg(k),
                     QStringLiteral("http://%1/page%2?q=|").arg(host).arg(k), 1});
    files.writeEngines(list);

    Program program(files.environment(), files.dialogs);
    MainWindow window(program);
    window.show();
    const WarmHeap warmHeap(kSearchHeapReserve); // as the program's main does
    // Every engine in one batch, as curl fetches every page at once.
    program.state().connectionCount = 21;
    program.view().setSearchText(QStringLiteral("blue moon"));

    QElapsedTimer clock;
    double cpuAtStart = 0;
    double processAtStart = 0;
    long faultsAtStart = 0;
    QObject::connect(&program.search(), &SearchRun::finished, &app, [&] {
        tellPerf("disable");
        std::printf("%.3f %d %.3f %.3f %ld\n", double(clock.nsecsElapsed()) / 1e9,
                    program.tree().count(), mainThreadSeconds() - cpuAtStart,
                    processSeconds() - processAtStart, pageFaults() - faultsAtStart);
        std::fflush(stdout);
        app.quit();
    });
    // Started once the window is on screen, as a click starts it: the window's first
    // paint (fonts, layout) is not the search's work.
    QTimer::singleShot(kShownFor, &app, [&] {
        clock.start();
        cpuAtStart = mainThreadSeconds();
        processAtStart = processSeconds();
        faultsAtStart = pageFaults();
        tellPerf("enable");
        program.search().start();
    });
    const int rc = app.exec();
    if (!files.dialogs.texts().isEmpty()) {
        std::fprintf(stderr, "boxes shown: %s\n", qPrintable(files.dialogs.texts().join(u" | ")));
        return 1;
    }
    return rc;
}
