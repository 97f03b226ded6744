#pragma once

#include "app/listactions.h"
#include "app/program.h"
#include "settings/windowgeometry.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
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

// frmMain: builds the widgets of the main window and renders the program's main view
// model; everything that lives as long as the program belongs to the program object.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    explicit MainWindow(Program &program, QWidget *parent = nullptr);
    ~MainWindow() override;

    Program &program() { return m_program; }
    AppState &appState() { return m_program.state(); }
    MainView &view() { return m_program.view(); }
    Setup &setup() { return m_program.setup(); }
    ItemList &tree() { return m_program.tree(); }
    SettingsController &settings() { return m_program.settings(); }
    SearchRun &search() { return m_program.search(); }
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
    void buildRetailerPanels(QWidget *page);
    void buildStatusBar();
    void onViewChanged();
    void render();
    void onTabChanged(int index);
    QCoro::Task<> exitProgram();
    void startUp();
    void applyStoredGeometry(const StoredGeometry &stored);
    void showSetup(int setupTab);
    void openFind();
    void onSetupClosed();

    Program &m_program;
    MainView &m_view;
    ListActions m_actions{m_program};
    std::unique_ptr<SetupDialog> m_cfg;

    QSize m_storedOuterSize{-1, -1};
    bool m_exiting = false;
    bool m_inLayout = false;
    // While a search runs, the view's changes are drawn together at a pace a person can
    // follow instead of once for every change of every chunk.
    QTimer m_renderTimer;
    QElapsedTimer m_sinceRender;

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
    QLabel *m_lblSearch = nullptr;
    QComboBox *m_comboSearch = nullptr;
    QLabel *m_lblExample = nullptr;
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
