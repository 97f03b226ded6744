#pragma once

#include <QString>

namespace tunetrawl {

// Where the program keeps its own files: beside the executable when that directory
// is writable (portable use), otherwise in the user's data directory, so nothing
// the user keeps is written beside a read-only installation.
struct AppPaths
{
    QString executableDir;
    QString userDataDir;          // ~/.local/share/TuneTrawl
    QString installedEngineList;  // seeds the user's directory on first start

    static AppPaths forThisProgram();
};

// "/" is appended when the path does not end in one.
QString addSlash(const QString &path);

// The application directory, ending in "/". Creates the user's data directory and
// copies the installed engine list there when it has none yet.
QString resolveAppDir(const AppPaths &paths);

} // namespace tunetrawl
