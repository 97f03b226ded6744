#pragma once

#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "platform/settingsstore.h"
#include "settings/appdirectory.h"
#include "settings/settingscontroller.h"
#include "search/qthttpconnection.h"
#include "search/searchrun.h"
#include "settings/setup.h"
#include "ui/qtdialogs.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace tunetrawl {

class HandPointer;
class SetupDialog;

// frmMain: owns everything that lives as long as the program and renders the
// main view model. No logic lives here beyond wiring.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    // Where the window keeps its settings and files; tests point both at temporary places.
    struct Environment
    {
        QString settingsFile; // empty: the user's settings store
        AppPaths paths;
        QString serverHost = QStringLiteral(TUNETRAWL_SERVER_HOST); // the maker's search server
        Dialogs *dialogs = nullptr; // not owned; null: modal boxes over the window
        static Environment forThisProgram() { return {{}, AppPaths::forThisProgram()}; }
    };

    MainWindow() : MainWindow(Environment::forThisProgram()) {}
    explicit MainWindow(const Environment &environment, QWidget *parent = nullptr);
    ~MainWindow() override;

    AppState &appState() { return m_state; }
    MainView &view() { return m_view; }
    Setup &setup() { return m_setup; }
    ItemList &tree() { return m_tree; }
    SettingsController &settings() { return m_settings; }
    SearchRun &search() { return *m_search; }
    SetupDialog &setupDialog() { return *m_cfg; }

    // The layout rule; also run by the tab strip before anything else.
    void applyLayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    void buildSearchTab(QWidget *page);
    void buildStatusBar();
    void render();
    void onTabChanged(int index);
    void exitProgram();
    void startUp();
    void applyStoredGeometry(const StoredGeometry &stored);
    void showSetup(int setupTab);
    void onSetupClosed();

    AppState m_state;
    MainView m_view;
    Setup m_setup;
    ItemList m_tree;     // lstTree
    ItemList m_requests; // lstTemp
    ItemList m_siteList; // lstHTML
    ItemList m_sites;    // lstSites
    ItemList m_files;    // lstFiles
    QtDialogs m_qtDialogs{this};
    Dialogs &m_dialogs;
    std::unique_ptr<SettingsStore> m_store;
    SettingsController m_settings;
    std::unique_ptr<SetupDialog> m_cfg; // after m_settings: it refers to it
    std::vector<std::unique_ptr<QtHttpConnection>> m_http; // HTTP1(0..21)
    std::unique_ptr<SearchRun> m_search;

    QSize m_storedOuterSize{-1, -1};
    bool m_exiting = false;
    bool m_inLayout = false;

    HandPointer *m_hand = nullptr;

    // menus
    QMenu *m_menuDownload = nullptr;
    QAction *m_menuStart = nullptr;
    QAction *m_menuExit = nullptr;
    QAction *m_menuExport = nullptr;
    QAction *m_menuExportSel = nullptr;
    QAction *m_menuDebug = nullptr;

    // tab strip and tab 0
    QTabWidget *m_tabs = nullptr;
    QWidget *m_searchPage = nullptr;
    QGroupBox *m_frameAddress = nullptr;
    QComboBox *m_comboSearch = nullptr;
    QLabel *m_lblDo = nullptr;
    QToolButton *m_cmdSearch = nullptr;
    QToolButton *m_cmdStopB = nullptr;
    QRadioButton *m_optFiles = nullptr;
    QRadioButton *m_optWeb = nullptr;
    QGroupBox *m_frameElements = nullptr;
    QListView *m_lstTree = nullptr;
    QLabel *m_lblClick = nullptr;
    QProgressBar *m_progBar = nullptr;
    QLabel *m_picWeb = nullptr;
    QLabel *m_lblSite = nullptr;
    QGroupBox *m_frameSites = nullptr;
    QListView *m_lstSites = nullptr;
    QGroupBox *m_frameFiles = nullptr;
    QListView *m_lstFiles = nullptr;
    QGroupBox *m_frameAD = nullptr;

    // status bar panels
    QLabel *m_panel1 = nullptr;
    QLabel *m_panel2 = nullptr;
};

} // namespace tunetrawl
