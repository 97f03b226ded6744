#pragma once

#include <QObject>

class QSocketNotifier;

namespace tunetrawl {


// Turns SIGTERM, SIGINT and SIGHUP into a signal on the event loop, so that a
// session logout or a kill ends the program through its normal close path
// (settings saved) instead of dying on the spot.
class TerminationWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationWatcher)
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

Q_SIGNALS:
    void terminationRequested();

private:
    void onReadable();
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tunetrawl
