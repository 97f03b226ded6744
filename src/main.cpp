/*
 * The program's entry point. It sets the application's identity and icon, turns on the desktop's
 * proxy settings, and builds the dialogs, the Program from the installed environment and the
 * window that renders it, then runs the event loop. The dialogs are declared first because Program
 * keeps a reference to them.
 */
#include "app/program.h"
#include "platform/oneheap.h"
#include "platform/terminationwatcher.h"
#include "ui/mainwindow.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QIcon>
#include <QNetworkProxyFactory>

using namespace tunetrawl;

int main(int argc, char **argv)
{
    useOneHeap();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TuneTrawl!"));
    QApplication::setOrganizationName(QStringLiteral("TuneTrawl!"));
    QApplication::setApplicationVersion(QStringLiteral("2.1"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tunetrawl.svg")));
    QApplication::setDesktopFileName(QStringLiteral("tunetrawl"));

    // Users behind a proxy set it for the whole desktop (http_proxy and friends).
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    QtDialogs dialogs;
    Program program(Program::Environment::forThisProgram(), dialogs);
    MainWindow window(program);
    // The window exists only now, so the dialogs can be given it as parent only after it is built.
    dialogs.setParent(&window);
    TerminationWatcher watcher;
    // A termination request closes the window, which takes the same path as the user closing it.
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &window, &QWidget::close);
    window.show();
    // The WarmHeap is held for as long as the event loop runs.
    const WarmHeap warmHeap(kSearchHeapReserve);
    return app.exec();
}
