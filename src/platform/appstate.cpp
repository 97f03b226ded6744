/*
 * Holds the program-wide values and drives them once a second. The one-second timer calls tick,
 * which raises the inactivity count and pulses the shared Pulse. The two report functions turn a
 * file failure into the text that the fileFailure signal carries.
 */
#include "platform/appstate.h"

namespace tunetrawl {

AppState::AppState(QObject *parent) : QObject(parent)
{
    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, &AppState::tick);
}

void AppState::startTimer() { m_timer1.start(); }

void AppState::tick()
{
    ++inactivity;
    // The count never exceeds 32765: the tick that would make it 32766 sets it to 0 instead.
    if (inactivity > 32765)
        inactivity = 0;
    pulse.pulse();
}

void AppState::reportSaveFailure(const QString &fileName, const QString &reason)
{
    // The two-argument arg fills %1 and %2 in one pass, so a "%2" inside the file name is not
    // replaced by the reason.
    Q_EMIT fileFailure(QStringLiteral("The file %1 could not be saved:\n%2").arg(fileName, reason));
}

void AppState::reportLoadFailure(const QString &fileName, const QString &reason)
{
    Q_EMIT fileFailure(QStringLiteral("The file %1 could not be read:\n%2").arg(fileName, reason));
}

} // namespace tunetrawl
