#include "settings/appdirectory.h"

#include "settings/enginelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tunetrawl {

namespace {
const QString kEngineFile = QLatin1String(EngineList::kFileName);
}

AppPaths AppPaths::forThisProgram()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    return {exeDir,
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/TuneTrawl"),
            QDir(exeDir).absoluteFilePath(QStringLiteral("../share/tunetrawl/") + kEngineFile)};
}

QString addSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString resolveAppDir(const AppPaths &paths)
{
    // An executable with no engine list of its own while the installed one lies in its
    // share/ is an installation, even when its bin/ happens to be writable (root, a prefix
    // in the user's home): the user's files never go into the installation.
    const QFileInfo exeDir(paths.executableDir);
    const bool installed = !QFileInfo::exists(addSlash(paths.executableDir) + kEngineFile)
                           && QFileInfo::exists(paths.installedEngineList);
    if (!installed && exeDir.isDir() && exeDir.isWritable())
        return addSlash(paths.executableDir);

    const QString dir = addSlash(paths.userDataDir);
    QDir().mkpath(dir);
    if (!QFileInfo::exists(dir + kEngineFile) && QFileInfo::exists(paths.installedEngineList)) {
        QFile::copy(paths.installedEngineList, dir + kEngineFile);
        // The installed copy is read-only; the user's copy must be editable.
        QFile::setPermissions(dir + kEngineFile,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    return dir;
}

} // namespace tunetrawl
