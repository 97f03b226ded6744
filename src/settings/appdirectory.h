#pragma once

#include <QString>

namespace tunetrawl {

// Where the program keeps its own files: beside the executable for a portable copy or
// a build (a writable directory that holds its own engine list, or has no installed
// one beside it), otherwise in the user's data directory, so nothing the user keeps
// is ever written into an installation.
struct AppPaths
{
    QString executableDir;
    QString userDataDir;          // ~/.local/share/TuneTrawl
    QString installedEngineList;  // <exe>/../share/tunetrawl; seeds the user's directory

    static AppPaths forThisProgram();
};

// "/" is appended when the path does not end in one.
QString addSlash(const QString &path);

// The application directory, ending in "/". Creates the user's data directory and
// copies the installed engine list there when it has none yet.
QString resolveAppDir(const AppPaths &paths);

} // namespace tunetrawl
