#include "platform/terminationwatcher.h"
#include "ui/mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TuneTrawl!"));
    QApplication::setOrganizationName(QStringLiteral("TuneTrawl!"));
    QApplication::setApplicationVersion(QStringLiteral("2.1"));

    MainWindow window;
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &window, &QWidget::close);
    window.show();
    return app.exec();
}
