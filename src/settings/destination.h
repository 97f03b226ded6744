#pragma once

#include "settings/appdirectory.h"

#include <QCoroTask>
#include <QString>

namespace tunetrawl {

class AppState;
class Dialogs;
class SettingsStore;
class Setup;

// The application directory and the destination directory that retrieved files go
// to: its default "Download" beside the program, the directory picker's opened
// directory (Setup::directory()), and the picker's Create Directory and Delete.
class Destination final
{
public:
    Destination(AppState &app, Setup &setup, const SettingsStore &store, Dialogs &dialogs,
                AppPaths paths);

    // Settles the application directory before anything reads a file of it.
    void getAppDir();
    // Settles the application directory, then the stored destination or the
    // "Download" directory (created when missing), opened in the picker.
    // Stops at the first step that fails.
    void setDefaultDir();
    // The picker opened `path`: it becomes the destination, ending in "/".
    void setDestDir(const QString &path);

    // Asks for a name and creates that directory inside `openedPath`; shows
    // "Could not create directory." when it cannot. false when nothing was created.
    QCoro::Task<bool> createDirectory(QString openedPath);
    // Removes an empty directory; anything else fails silently.
    static bool removeDirectory(const QString &path);

    // `openedPath` joined with `name` without doubling the separator.
    static QString subdirectoryPath(const QString &openedPath, const QString &name);

private:
    AppState &m_app;
    Setup &m_setup;
    const SettingsStore &m_store;
    Dialogs &m_dialogs;
    AppPaths m_paths;
};

} // namespace tunetrawl
