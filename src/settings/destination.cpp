#include "settings/destination.h"

#include "platform/appstate.h"
#include "platform/dialogs.h"
#include "platform/settingsstore.h"
#include "settings/setup.h"

#include <QDir>
#include <QFileInfo>

namespace tunetrawl {

Destination::Destination(AppState &app, Setup &setup, const SettingsStore &store,
                         Dialogs &dialogs, AppPaths paths)
    : m_app(app), m_setup(setup), m_store(store), m_dialogs(dialogs), m_paths(std::move(paths))
{
}

void Destination::getAppDir() { m_app.appDir = resolveAppDir(m_paths); }

void Destination::setDefaultDir()
{
    getAppDir();
    const QString stored = m_store.get("DestDir", QString());
    // Retrievals append the file name directly, so the separator must be there.
    m_app.destDir = stored.isEmpty() ? stored : addSlash(stored);
    if (m_app.destDir.isEmpty()) {
        const QString download = m_app.appDir + QStringLiteral("Download");
        if (!QFileInfo(download).isDir() && !QDir().mkdir(download))
            return;
        m_app.destDir = download + QLatin1Char('/');
    }
    // A stored directory that is gone stays the destination until the user opens
    // another one; the picker keeps what it showed.
    if (!QFileInfo(m_app.destDir).isDir())
        return;
    setDestDir(m_app.destDir);
}

void Destination::setDestDir(const QString &path)
{
    const QString dir = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    m_setup.setDirectory(dir);
    m_app.destDir = addSlash(dir);
}

QString Destination::subdirectoryPath(const QString &openedPath, const QString &name)
{
    return addSlash(openedPath) + name;
}

QCoro::Task<bool> Destination::createDirectory(QString openedPath)
{
    const std::optional<QString> name = co_await m_dialogs.input(
        QStringLiteral("Create Directory:"), QStringLiteral("Enter Directory Name:"), QString());
    if (!name || name->isEmpty())
        co_return false;
    // Only a directory inside the opened one: a name with a separator or a "."/".."
    // would create it somewhere else.
    const bool plainName = !name->contains(QLatin1Char('/')) && *name != QLatin1String(".")
                           && *name != QLatin1String("..");
    if (openedPath.isEmpty() || !plainName
        || !QDir().mkdir(subdirectoryPath(openedPath, *name))) {
        co_await m_dialogs.message(QStringLiteral("TuneTrawl!"), MessageIcon::Critical,
                                   QStringLiteral("Could not create directory."));
        co_return false;
    }
    co_return true;
}

bool Destination::removeDirectory(const QString &path)
{
    return !path.isEmpty() && QDir().rmdir(path);
}

} // namespace tunetrawl
