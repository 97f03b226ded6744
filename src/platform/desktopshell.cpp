/*
 * Opens a file or address with the desktop's default application. plan turns the target into MIME
 * types to ask about, plus the argument for the opener. A non-file URL gives its scheme-handler
 * type; a file gives its own type and its ancestors, but not octet-stream. open asks the MIME
 * query program about each type in order through queryDefault and stops at the first that names an
 * application. It then starts the opener detached. The result is NotFound, Failed, NoApplication
 * or Started.
 */
#include "platform/desktopshell.h"

#include "platform/events.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace tunetrawl {

namespace {

// Every type derives from this one; an application for "any bytes" is no real association.
constexpr QLatin1String AnyBytes("application/octet-stream");

// How long a killed query tool gets to go away before we stop waiting for it.
constexpr std::chrono::milliseconds KillGrace(2000);

// The desktop file name of the default application, "" for none, nullopt on failure.
QCoro::Task<std::optional<QString>> queryDefault(QString program, QString mimeType,
                                                 std::chrono::milliseconds limit)
{
    // Input comes from the null device, so the tool cannot wait on a keyboard, and its error
    // output goes to ours.
    QProcess query;
    query.setProgram(program);
    query.setArguments({QStringLiteral("query"), QStringLiteral("default"), mimeType});
    query.setStandardInputFile(QProcess::nullDevice());
    query.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    QDeadlineTimer deadline(limit);
    query.start();
    bool killed = false;
    // Each wait ends on exit, on a process error or at the deadline.
    while (query.state() != QProcess::NotRunning) {
        Wakeup wake;
        wake.on(&query, &QProcess::finished);
        wake.on(&query, &QProcess::errorOccurred);
        wake.setTimeLimit(std::chrono::milliseconds(deadline.remainingTime()));
        co_await wake;
        // The first time-out kills the tool and allows KillGrace more; a second time-out stops
        // waiting.
        if (wake.timedOut()) {
            if (killed)
                break; // unkillable: the QProcess destructor reaps it
            query.kill();
            killed = true;
            deadline.setRemainingTime(KillGrace.count());
        }
    }
    // Any kill, start failure, crash or nonzero exit counts as failure, even if a killed tool did
    // exit.
    if (killed || query.state() != QProcess::NotRunning || query.error() == QProcess::FailedToStart ||
        query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        co_return std::nullopt;
    // An empty trimmed answer means the type has no default application.
    co_return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

} // namespace

DesktopShell::DesktopShell(QString mimeQueryProgram, QString openerProgram,
                           std::chrono::milliseconds queryTimeLimit)
    : m_mimeQuery(std::move(mimeQueryProgram)), m_opener(std::move(openerProgram)),
      m_queryLimit(queryTimeLimit)
{
}

std::optional<DesktopShell::Plan> DesktopShell::plan(const QString &givenTarget)
{
    // The target is cut at its first NUL. With none, indexOf gives -1 and left(-1) keeps the whole
    // string.
    const QString target = givenTarget.left(givenTarget.indexOf(QChar(0)));
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const auto match = schemePrefix.match(target);
    QString path = target;
    if (match.hasMatch()) {
        const QString scheme = match.captured(1).toLower();
        if (scheme != QLatin1String("file"))
            return Plan{{QStringLiteral("x-scheme-handler/") + scheme}, target};
        // A file URL becomes a local path and is then handled like a plain path.
        path = QUrl(target).toLocalFile();
    }

    // An empty target, or a file URL with no local path, ends here as NotFound.
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    Plan plan;
    plan.mimeTypes << type.name();
    // The file's own type is asked about first, then its ancestors, each only once.
    for (const QString &ancestor : type.allAncestors())
        if (ancestor != AnyBytes && !plan.mimeTypes.contains(ancestor))
            plan.mimeTypes << ancestor;
    // Absolute, so that a name beginning with "-" can never pass for an option.
    plan.openerArgument = info.absoluteFilePath();
    return plan;
}

QCoro::Task<ShellResult> DesktopShell::open(QString target) const
{
    // Copied before the first suspension: this object need not outlive the call.
    const QString mimeQuery = m_mimeQuery;
    const QString openerProgram = m_opener;
    const auto limit = m_queryLimit;

    const auto planned = plan(target);
    if (!planned)
        co_return ShellResult::NotFound;

    bool associated = false;
    // A failed query ends the whole open as Failed, even if later types might have answered.
    for (const QString &type : planned->mimeTypes) {
        const std::optional<QString> application = co_await queryDefault(mimeQuery, type, limit);
        if (!application)
            co_return ShellResult::Failed;
        if (!application->isEmpty()) {
            associated = true;
            break;
        }
    }
    if (!associated)
        co_return ShellResult::NoApplication;

    QProcess opener;
    opener.setProgram(openerProgram);
    opener.setArguments({planned->openerArgument});
    opener.setStandardInputFile(QProcess::nullDevice());
    // Only a failure to start the opener is reported; what the opener does afterwards is not
    // waited for.
    co_return opener.startDetached() ? ShellResult::Started : ShellResult::Failed;
}

} // namespace tunetrawl
