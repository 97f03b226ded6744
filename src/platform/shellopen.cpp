/*
 * Checks a link or local path and hands it to the desktop opener, turning the opener's answer into
 * an Outcome. open() shortens the target first, so the check and the opener see the same text.
 * isAllowed() accepts three schemes, or a resolved regular file under the destination or
 * application directory, both read from AppState at each call. The busy pointer is raised only
 * around the awaited opener call. setBusy() counts overlapping calls so that they share one busy
 * period.
 */
#include "platform/shellopen.h"

#include "platform/appstate.h"
#include "platform/mainview.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace tunetrawl {

namespace {

constexpr std::array<QLatin1StringView, 3> kAllowedSchemes{
    QLatin1StringView("http"), QLatin1StringView("https"), QLatin1StringView("ftp")};

// The path a local target really names: symbolic links and ".." resolved, so that no
// spelling can reach outside an allowed directory. Empty when it cannot be resolved.
QString resolvedPath(const QString &target)
{
    const QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(target)));
    // An existing target must be a regular file, so a directory resolves to empty and is refused;
    // a target not yet present keeps its name under its parent's canonical path.
    if (info.exists())
        return info.isFile() ? info.canonicalFilePath() : QString();
    const QString parent = info.dir().canonicalPath();
    return parent.isEmpty() ? QString() : parent + QLatin1Char('/') + info.fileName();
}

bool isInside(const QString &path, const QString &directory)
{
    if (directory.isEmpty())
        return false; // an unset directory allows nothing (not the whole file system)
    const QString root = QFileInfo(directory).canonicalFilePath();
    if (root.isEmpty())
        return false;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // The strict length test excludes the directory itself, and the added "/" stops "/music2/x"
    // from passing for the directory "/music".
    return path.size() > prefix.size() && path.startsWith(prefix);
}

} // namespace

QString ShellOpen::Result::message() const
{
    if (outcome == Outcome::NoApplication)
        return QStringLiteral("Error Executing Application or File Not Found.");
    return {};
}

ShellOpen::ShellOpen(const AppState &state, MainView &view, Opener opener)
    : m_state(state), m_view(view), m_opener(std::move(opener))
{
    if (!m_opener)
        m_opener = [shell = DesktopShell()](QString target) { return shell.open(std::move(target)); };
}

QString ShellOpen::shortened(const QString &target)
{
    // With no code-0 character indexOf gives -1, and left(-1) keeps the whole text.
    QString result = target.left(target.indexOf(QChar(0)));
    const qsizetype ftp = result.indexOf(QLatin1StringView("FTP://"), 0, Qt::CaseInsensitive);
    if (ftp > 0)
        result.remove(0, ftp);
    return result;
}

bool ShellOpen::isAllowed(const QString &target) const
{
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch match = schemePrefix.match(target);
    if (match.hasMatch()) {
        const QString scheme = match.captured(1).toLower();
        for (QLatin1StringView allowed : kAllowedSchemes)
            if (scheme == allowed)
                return true;
        return false;
    }
    if (target.isEmpty())
        return false;
    const QString path = resolvedPath(target);
    return !path.isEmpty() && (isInside(path, m_state.destDir) || isInside(path, m_state.appDir));
}

QCoro::Task<ShellOpen::Result> ShellOpen::open(QString target)
{
    Result result{Outcome::Refused, shortened(target)};
    if (!isAllowed(result.target))
        co_return result;

    setBusy(true);
    // The busy pointer stays up across this await; another open() during it only raises
    // m_busyDepth.
    const ShellResult shell = co_await m_opener(result.target);
    setBusy(false);

    switch (shell) {
    case ShellResult::Started: result.outcome = Outcome::Started; break;
    case ShellResult::NoApplication: result.outcome = Outcome::NoApplication; break;
    case ShellResult::NotFound: result.outcome = Outcome::NotFound; break;
    case ShellResult::Failed: result.outcome = Outcome::Failed; break;
    }
    co_return result;
}

void ShellOpen::setBusy(bool on)
{
    // Overlapping calls share one busy period. A busy pointer that was already up belongs
    // to someone else (a search run), who takes it down when done.
    if (on) {
        if (m_busyDepth++ == 0) {
            m_busyBefore = m_view.busyCursor();
            m_view.setBusyCursor(true);
        }
    } else if (--m_busyDepth == 0 && !m_busyBefore) {
        m_view.setBusyCursor(false);
    }
}

} // namespace tunetrawl
