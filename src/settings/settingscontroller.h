#pragma once

#include "settings/appdirectory.h"
#include "settings/destination.h"
#include "settings/enginelist.h"
#include "settings/windowgeometry.h"

#include <QStringView>
#include <functional>

namespace tunetrawl {

class AppState;
class Dialogs;
class MainView;
class SettingsStore;
class Setup;

// Loads and saves the program's settings and runs the setup dialog's logic: its
// load sequence (installed as the Setup model's loader), OK, close and toolbar.
// The main window calls setDefaultDir(), loadSettings(), enableAll() and
// restoreViewOption() at start-up and saveSettings() when it closes.
class SettingsController final
{
    Q_DISABLE_COPY_MOVE(SettingsController)
public:
    SettingsController(SettingsStore &store, AppState &app, MainView &view, Setup &setup,
                       Dialogs &dialogs, AppPaths paths = AppPaths::forThisProgram());
    ~SettingsController();

    // Supplies the main window's current geometry to every save (also the dialog's OK).
    void setGeometrySource(std::function<WindowGeometry()> source);
    // The verified FTP sites file: `loadAndRewrite` runs at the end of loadSettings(),
    // `write` at the end of saveSettings().
    void setSitesFile(std::function<void()> loadAndRewrite, std::function<void()> write);

    // Start-up: loads the setup model (hidden dialog) and sets the destination.
    void setDefaultDir();
    // Start-up: connection count, FindAll, the search text; returns the geometry to
    // apply (a value that did not convert is absent).
    StoredGeometry loadSettings();
    void enableAll(bool on);
    // Start-up: "Media" 1 selects "Media Files", anything else "Websites with Media".
    void restoreViewOption();
    // Shutdown and the dialog's OK: every setting, written in one go. A file that could not
    // be written is reported to AppState.
    void saveSettings();

    bool findAll() const { return m_findAll; }
    void setFindAll(bool on) { m_findAll = on; }

    // The dialog's OK: commit the edit fields, save the settings and the engine list.
    void confirmSetup();
    // The dialog's close box: OK, then the model reloads itself on its next use.
    void closeSetup();
    // Toolbar buttons, by their texts "New", "Save", "Delete", "All", "None".
    void toolbarClick(QStringView key);
    // Enter in, or focus leaving, the connection field.
    void validateConnections();

    Setup &setup() { return m_setup; }
    SettingsStore &store() { return m_store; }
    EngineList &engineList() { return m_engines; }
    Destination &destination() { return m_destination; }

private:
    void loadSetup();
    QString read(std::string_view key) const;
    void storeSettings(); // one write of the store, at the end of the batch
    void reportStoreFailure();
    void saveEngineList();
    void markAllOn() { m_engines.markAll(1); }
    void markAllOff() { m_engines.markAll(0); }
    void newEngine() { m_engines.newEngine(); }
    void deleteEngine() { m_engines.deleteEngine(); }

    SettingsStore &m_store;
    AppState &m_app;
    MainView &m_view;
    Setup &m_setup;
    EngineList m_engines;
    Destination m_destination;
    std::function<WindowGeometry()> m_geometrySource;
    std::function<void()> m_loadSites;
    std::function<void()> m_writeSites;
    bool m_findAll = false;
};

} // namespace tunetrawl
