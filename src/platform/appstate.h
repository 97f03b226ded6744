#pragma once

#include "platform/events.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace tunetrawl {

// The program-wide values that every long operation shares. Created once by the
// program's entry (tests create their own) and passed by reference.
class AppState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppState)
public:
    explicit AppState(QObject *parent = nullptr);

    bool stopFlag = false;
    // Seconds without incoming data; the retrieval time-out clock.
    qint32 inactivity = 0;
    // While set, data on the HTTP connections is a file transfer, not a result page.
    bool httpRetrieval = false;
    // 0 success, -1 failure found by the program, 255 busy reply, else the server's number.
    int ftpErrorCode = 0;
    quint8 connectionCount = 10;
    QString appDir;  // ends in "/"
    QString destDir; // ends in "/"
    QString currentAddress;

    // Pulsed by every notification, every timer tick and Stop.
    Pulse pulse;

    // Starts the one-second timer (the program's entry does; tests may tick() by hand).
    void startTimer();
    void tick();

    // A file the user's work lives in could not be written or read; the program tells
    // the user why (fileFailure carries the text to show).
    void reportSaveFailure(const QString &fileName, const QString &reason);
    void reportLoadFailure(const QString &fileName, const QString &reason);

Q_SIGNALS:
    void fileFailure(QString text);

private:
    QTimer m_timer1;
};

} // namespace tunetrawl
