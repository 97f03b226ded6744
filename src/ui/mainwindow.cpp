/*
 * Builds the main window's widgets and connects each control to the Program object's search,
 * queue, settings and list actions. The main view model decides what is shown: onViewChanged
 * funnels its change signal into render, which copies captions, visibility, enabled states,
 * progress and search history onto the widgets, throttled while a search runs. applyLayout
 * converts pixel sizes to twips, lets LayoutRule place the window and arrange tab 0, then converts
 * back. Startup, stored geometry, the setup dialog behind the second tab and the asynchronous exit
 * are sequenced here as well.
 */
#include "ui/mainwindow.h"

#include "retrieval/retrievalqueue.h"
#include "search/searchrun.h"
#include "settings/settingscontroller.h"
#include "platform/dialogs.h"
#include "app/shelllinks.h"
#include "ui/aboutbox.h"
#include "ui/clickablelabel.h"
#include "ui/layoutrule.h"
#include "ui/retailerpictures.h"
#include "ui/debugswitch.h"
#include "ui/finddialog.h"
#include "ui/handpointer.h"
#include "ui/listbinding.h"
#include "ui/typeicons.h"
#include "ui/setupdialog.h"
#include "ui/twips.h"
#include "ui/typeiconmodel.h"
#include "ui/widgetparts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace tunetrawl {

namespace {

// The design client size; the layout rule takes it from there.
constexpr double kDesignClientWidth = 10350;
constexpr double kDesignClientHeight = 7380;
// Redraws at most this often (ms) while a search runs.
constexpr qint64 kSearchRenderInterval = 150;
} // namespace

// The order matters: menus, tabs and the search tab must exist before the connections below are
// made, and before startUp and the first render, both of which read those widgets.
MainWindow::MainWindow(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_view(program.view())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("TuneTrawl! v") + QStringLiteral("2.1"));

    m_hand = new HandPointer(this);
    buildMenus();

    auto *central = new QWidget(this);
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->setAccessibleName(QStringLiteral("Search and Setup Options"));
    // The search page is kept so applyLayout can measure where the page starts under the tab bar.
    // The second tab gets an empty page, because choosing it only opens the setup dialog.
    m_searchPage = new QWidget;
    m_tabs->addTab(m_searchPage, QStringLiteral("Search"));
    m_tabs->addTab(new QWidget, QStringLiteral("Setup Options"));
    setCentralWidget(central);
    buildSearchTab(m_searchPage);
    buildStatusBar();

    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
    // The timer is single-shot. onViewChanged starts it with the time left until the next allowed
    // redraw, so at most one redraw is pending at any time.
    m_renderTimer.setSingleShot(true);
    connect(&m_renderTimer, &QTimer::timeout, this, &MainWindow::render);
    connect(&m_view, &MainView::changed, this, &MainWindow::onViewChanged);
    // The end of a run shows at once, with every result.
    connect(&m_program.search(), &SearchRun::finished, this, [this] {
        m_renderTimer.stop();
        render();
    });
    connect(&m_view, &MainView::layoutRequested, this, &MainWindow::applyLayout);
    connect(&m_view, &MainView::searchBoxFocusRequested, this, [this] {
        m_comboSearch->setFocus();
        m_comboSearch->lineEdit()->selectAll();
    });

    // The design size is converted from twips to pixels before startUp, so stored geometry and the
    // layout rule both start from the design size.
    resize(toPixels(kDesignClientWidth), toPixels(kDesignClientHeight));
    startUp();
    // One render runs before the window is shown, so every widget reflects the view model as
    // startUp left it.
    render();
}

MainWindow::~MainWindow() = default;

// Each action gets the given object name so it can be found by name. Entries without a shortcut
// get an empty key sequence.
void MainWindow::buildMenus()
{
    auto addEntry = [](QMenu *menu, const char *name, const QString &caption,
                       const QKeySequence &shortcut = {}) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        return action;
    };

    QMenu *menuFile = menuBar()->addMenu(QStringLiteral("&File"));
    menuFile->setObjectName(QStringLiteral("menuFile"));
    m_menuStart = addEntry(menuFile, "menuStart", QStringLiteral("&Search"));
    connect(m_menuStart, &QAction::triggered, this, [this] { m_program.search().start(); });
    m_menuExit = addEntry(menuFile, "menuExit", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(m_menuExit, &QAction::triggered, this, &MainWindow::close);

    QMenu *menuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    menuEdit->setObjectName(QStringLiteral("menuEdit"));
    QAction *menuFind = addEntry(menuEdit, "menuFind", QStringLiteral("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(menuFind, &QAction::triggered, this, &MainWindow::openFind);
    QAction *menuFindNext = addEntry(menuEdit, "menuFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    connect(menuFindNext, &QAction::triggered, this, [this] { m_actions.findNext(); });
    QAction *menuSelectAll = addEntry(menuEdit, "menuSelectAll", QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(menuSelectAll, &QAction::triggered, this, [this] { m_program.queue().selectAll(); });
    QAction *menuDeselect = addEntry(menuEdit, "menuDeselect", QStringLiteral("&Deselect All"), QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(menuDeselect, &QAction::triggered, this, [this] { m_program.queue().deselectAll(); });

    // The menu itself is kept so render can disable both the menu and its entry in the menu bar.
    m_menuDownload = menuBar()->addMenu(QStringLiteral("&Retrieve"));
    m_menuDownload->setObjectName(QStringLiteral("menuDownload"));
    QAction *menuDownloadAll = addEntry(m_menuDownload, "menuDownloadAll", QStringLiteral("Retrieve &Selected Items"), QKeySequence(Qt::Key_F2));
    connect(menuDownloadAll, &QAction::triggered, this, [this] { m_program.queue().retrieveSelected(); });
    m_menuExport = addEntry(m_menuDownload, "menuExport", QStringLiteral("Export to &GetRight"));
    connect(m_menuExport, &QAction::triggered, this, [this] { m_program.queue().exportList(); });
    m_menuExportSel = addEntry(m_menuDownload, "menuExportSel", QStringLiteral("Export Selected &Items to GetRight"));
    connect(m_menuExportSel, &QAction::triggered, this, [this] { m_program.queue().exportSelected(); });
    m_menuDebug = addEntry(m_menuDownload, "menuDebug", QStringLiteral("Debug &Window"));
    m_menuDebug->setCheckable(true);
    // Checking the entry switches the view's debug mode. render sets the check mark back from the
    // view, so the view stays the one that decides.
    connect(m_menuDebug, &QAction::toggled, &m_view, &MainView::setDebugOn);

    // A top-level entry without a menu acts at once when chosen.
    QAction *menuAbout = menuBar()->addAction(QStringLiteral("&About"));
    menuAbout->setObjectName(QStringLiteral("menuAbout"));
    connect(menuAbout, &QAction::triggered, this, [this] { AboutBox::openOver(this); });
    new DebugSwitch(m_view, this);
}

void MainWindow::buildSearchTab(QWidget *page)
{
    // Positions come from the layout rule (applyLayout); only what never moves is set here.
    m_frameAddress = makeFrame(page, "frameAddress", {});
    name(m_frameAddress, QStringLiteral("Search For..."));
    m_lblSearch = makeLabel(m_frameAddress, "lblSearch", QStringLiteral("Search For..."));
    QFont big = m_lblSearch->font();
    big.setPointSize(12);
    m_lblSearch->setFont(big);

    m_comboSearch = new QComboBox(m_frameAddress);
    m_comboSearch->setObjectName(QStringLiteral("comboSearch"));
    name(m_comboSearch, QStringLiteral("Search For..."));
    m_comboSearch->setEditable(true);
    // The history is kept by the search's own rule, not by the combo box.
    m_comboSearch->setInsertPolicy(QComboBox::NoInsert);
    // Every edit goes to the view. render writes the view's text back under a QSignalBlocker, so
    // its own changes do not come back here.
    connect(m_comboSearch, &QComboBox::editTextChanged, &m_view, &MainView::setSearchText);
    // Enter in the edit box goes through the search run's own handler rather than through start().
    connect(m_comboSearch->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_program.search().onSearchBoxEnter(); });
    // The filter lets eventFilter select the whole text when the box gains focus.
    m_comboSearch->lineEdit()->installEventFilter(this);

    m_lblExample = makeLabel(m_frameAddress, "lblExample",
                             QStringLiteral("(Enter band, song title, or subject..)"));

    m_cmdSearch = new QToolButton(m_frameAddress);
    m_cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    m_cmdSearch->setToolTip(QStringLiteral("Search"));
    name(m_cmdSearch, QStringLiteral("Search"));
    m_cmdSearch->setIcon(themeIcon("system-search", QStyle::SP_ArrowForward));
    // Search and Stop share one place in the layout (both get searchButton), and render shows only
    // the one the view asks for.
    m_cmdStopB = new QToolButton(m_frameAddress);
    m_cmdStopB->setObjectName(QStringLiteral("cmdStopB"));
    m_cmdStopB->setToolTip(QStringLiteral("Stop"));
    name(m_cmdStopB, QStringLiteral("Stop"));
    m_cmdStopB->setIcon(themeIcon("process-stop", QStyle::SP_BrowserStop));
    for (QToolButton *b : {m_cmdSearch, m_cmdStopB}) {
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        m_hand->watch(b);
    }
    connect(m_cmdSearch, &QToolButton::clicked, this, [this] { m_program.search().start(); });
    connect(m_cmdStopB, &QToolButton::clicked, this, [this] { m_program.stop(); });
    m_lblDo = makeLabel(m_frameAddress, "lblDo", QStringLiteral("Search"));
    m_lblDo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_optFiles = new QRadioButton(QStringLiteral("Media Files"), m_frameAddress);
    m_optFiles->setObjectName(QStringLiteral("optFiles"));
    name(m_optFiles, m_optFiles->text());
    m_optWeb = new QRadioButton(QStringLiteral("Websites with Media"), m_frameAddress);
    m_optWeb->setObjectName(QStringLiteral("optWeb"));
    name(m_optWeb, m_optWeb->text());
    // Media Files starts checked; render then sets both buttons from the view's option.
    m_optFiles->setChecked(true);
    // The clicked signal is used rather than toggled, because render's setChecked calls do not
    // emit clicked and so do not feed back into the view.
    connect(m_optFiles, &QRadioButton::clicked, this,
            [this] { m_view.setViewOption(MainView::ViewOption::MediaFiles); });
    connect(m_optWeb, &QRadioButton::clicked, this,
            [this] { m_view.setViewOption(MainView::ViewOption::Websites); });

    m_frameElements = makeFrame(page, "frameElements", QStringLiteral("Search Results"));
    m_lblClick = makeLabel(m_frameElements, "lblClick", QStringLiteral("Searching... Click stop to cancel"));
    m_lblClick->setFont(QFont(QStringLiteral("Times New Roman"), 14));
    m_lblClick->setAlignment(Qt::AlignCenter);
    m_lstTree = makeList(m_frameElements, "lstTree", QStringLiteral("Double click item to download"));
    m_lstTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The tree is shown through a TypeIconModel proxy built from the type slot icons and parented
    // to the list; its source is the program's tree list.
    m_lstTree->setModel(new TypeIconModel(typeSlotIcons(), m_lstTree));
    static_cast<TypeIconModel *>(m_lstTree->model())->setSourceModel(&m_program.tree());
    // ListBinding takes the proxy's row numbers as the tree list's row numbers.
    new ListBinding(*m_lstTree, m_program.tree());
    // The tree's display switch freezes its view while a retrieval runs; switching it back
    // on must show what changed meanwhile, whatever else the view model did.
    connect(&m_program.tree(), &ItemList::displaySwitchesChanged, this, [this] {
        m_lstTree->setUpdatesEnabled(m_program.tree().displaySwitch1());
    });
    RetrievalQueue &queue = m_program.queue();
    // No index is passed on. The row the user acted on reaches the tree list through ListBinding,
    // because the view moves its current row on the press, before clicked or doubleClicked is
    // emitted.
    connect(m_lstTree, &QListView::doubleClicked, this, [&queue] { queue.activate(); });
    connect(m_lstTree, &QListView::clicked, this, [&queue] { queue.click(); });
    m_lstTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstTree, &QListView::customContextMenuRequested, this, [this, &queue](const QPoint &at) {
        // The right button makes the item under it current first, as a click does.
        const QModelIndex index = m_lstTree->indexAt(at);
        // A right-click on empty space does nothing.
        if (!index.isValid())
            return;
        // The current-row change reaches the tree list through ListBinding before rightClick runs,
        // and the selection stays as it was.
        m_lstTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        // While Shift or Ctrl is held, only the current row moves and the queue's right-click
        // action is skipped.
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            queue.rightClick();
    });
    // The filter makes Return and Enter call activate.
    m_lstTree->installEventFilter(this);
    setTeal(m_lstTree);
    m_progBar = new QProgressBar(m_frameElements);
    m_progBar->setObjectName(QStringLiteral("progBar"));
    name(m_progBar, QStringLiteral("Progress"));
    m_progBar->setTextVisible(false);
    auto *picWeb = new ClickableLabel(m_frameElements);
    m_picWeb = picWeb;
    m_picWeb->setObjectName(QStringLiteral("picWeb"));
    name(m_picWeb, QStringLiteral("Website"));
    m_picWeb->setAlignment(Qt::AlignCenter);
    // The member is a plain QLabel; this local ClickableLabel pointer is needed to connect the
    // clicked signal.
    auto *lblSite = new ClickableLabel(m_frameElements);
    m_lblSite = lblSite;
    m_lblSite->setObjectName(QStringLiteral("lblSite"));
    m_lblSite->setToolTip(QStringLiteral("Click Here to Visit Website"));
    name(m_lblSite, QStringLiteral("Click Here to Visit Website"));
    m_hand->watch(m_lblSite);
    m_hand->watch(m_picWeb);
    connect(lblSite, &ClickableLabel::clicked, this, [this] {
        // The label's text is looked up in the program's site list. An empty target means there is
        // nothing to open, and the click is ignored.
        if (const QString target = ShellLinks::siteTarget(m_program.siteList(), m_lblSite->text());
            !target.isEmpty())
            m_actions.open(target);
    });

    m_frameSites = makeFrame(page, "frameSites", QStringLiteral("Verified FTP Sites"));
    m_lstSites = makeList(m_frameSites, "lstSites", QStringLiteral("Double click to launch FTP client"));
    // Entries carry the status marker of the retrieval that recorded them.
    auto *sitesModel = new TypeIconModel({}, m_lstSites);
    sitesModel->setSourceModel(&m_program.sites());
    m_lstSites->setModel(sitesModel);
    new ListBinding(*m_lstSites, m_program.sites());
    setTeal(m_lstSites);
    connect(m_lstSites, &QListView::doubleClicked, this, [this] { m_actions.openSelectedSite(); });
    m_lstSites->installEventFilter(this);
    // render replaces this title, count included, with the view's filesCaption.
    m_frameFiles = makeFrame(page, "frameFiles", QStringLiteral("Files Downloaded (0)"));
    m_lstFiles = makeList(m_frameFiles, "lstFiles", QStringLiteral("Double click to play file"));
    // The files list uses the program's model directly, without an icon proxy.
    m_lstFiles->setModel(&m_program.files());
    new ListBinding(*m_lstFiles, m_program.files());
    connect(m_lstFiles, &QListView::doubleClicked, this, [this] { m_actions.playDownloadedFile(); });
    m_lstFiles->installEventFilter(this);

    buildRetailerPanels(page);
}

void MainWindow::buildRetailerPanels(QWidget *page)
{
    // The label and both pictures are placed once here from the layout at the default Measures,
    // and applyLayout never moves them, so their sizes stay fixed while frameAD moves. picWeb gets
    // its first place here, and applyLayout moves it again.
    const LayoutRule::Layout design = LayoutRule::arrange({});
    m_frameAD = makeFrame(page, "frameAD", {});
    name(m_frameAD, QStringLiteral("Thinking About Buying?"));
    auto *label1 = makeLabel(m_frameAD, "Label1", QStringLiteral("Thinking About Buying?"));
    label1->setAlignment(Qt::AlignCenter);
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    label1->setGeometry(toPixelRect(design.label1));
    fitOnOneLine(label1, label1->width() - 2);

    auto addPanel = [this](const char *objectName, const QString &title, RetailerPicture kind,
                           const QRectF &at) {
        auto *panel = new ClickableLabel(m_frameAD);
        panel->setObjectName(QLatin1String(objectName));
        name(panel, title);
        panel->setGeometry(toPixelRect(at));
        // The picture is drawn at the panel's pixel size and the window's device pixel ratio, so
        // the geometry must be set before this line.
        panel->setPixmap(drawRetailerPicture(kind, panel->size(), devicePixelRatioF()));
        m_hand->watch(panel);
        return panel;
    };
    ClickableLabel *picture1 = addPanel("Picture1", QStringLiteral("Movies"), RetailerPicture::Movies, design.picture1);
    ClickableLabel *picture3 = addPanel("Picture3", QStringLiteral("Music"), RetailerPicture::Music, design.picture3);
    // The movie retailer searches for the search box's text as typed.
    connect(picture1, &ClickableLabel::clicked, this,
            [this] { m_actions.open(ShellLinks::movieSearch(m_comboSearch->currentText())); });
    connect(picture3, &ClickableLabel::clicked, this, [this] { m_actions.open(ShellLinks::musicPage()); });

    m_picWeb->setGeometry(toPixelRect(design.picWeb));
    m_picWeb->setPixmap(drawWebPicture(QSize(24, 24), devicePixelRatioF()));
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statbar"));
    name(bar, QStringLiteral("Status bar"));
    bar->setSizeGripEnabled(false);
    m_panel1 = new QLabel(bar);
    m_panel1->setObjectName(QStringLiteral("panel1"));
    m_panel2 = new QLabel(bar);
    m_panel2->setObjectName(QStringLiteral("panel2"));
    name(m_panel1, QStringLiteral("Status"));
    name(m_panel2, QStringLiteral("Transfer"));
    for (QLabel *panel : {m_panel1, m_panel2}) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
    }
    // Panel 1 gets its share from the layout rule, panel 2 the rest.
    bar->addWidget(m_panel1);
    bar->addWidget(m_panel2, 1);
}

// This runs on every view change. With no search running it redraws at once; otherwise it
// schedules one redraw no sooner than kSearchRenderInterval after the last one.
void MainWindow::onViewChanged()
{
    // A shown results list lays out all its rows again after every batch of results, so
    // the search's hiding it cannot wait for the interval.
    if (!m_view.treeVisible() && m_lstTree->isVisible())
        m_lstTree->hide();
    if (!m_program.search().isRunning()) {
        m_renderTimer.stop();
        render();
        return;
    }
    // A redraw is already pending, and it will pick up this change too, because render reads the
    // whole view.
    if (m_renderTimer.isActive())
        return;
    // The first change after a quiet spell is drawn once the current work is done, so a
    // click on Search or Stop shows at once; later ones wait for the interval to pass.
    const qint64 since = m_sinceRender.isValid() ? m_sinceRender.elapsed() : kSearchRenderInterval;
    m_renderTimer.start(int(std::max<qint64>(0, kSearchRenderInterval - since)));
}

// Copies the whole view model onto the widgets each time, and restarts the clock that
// onViewChanged measures the interval against.
void MainWindow::render()
{
    m_sinceRender.restart();
    m_panel1->setText(m_view.panel1());
    m_panel2->setText(m_view.panel2());

    // The maximum is raised to the minimum when the view's maximum is lower, so the range is never
    // inverted. For example, a minimum of 5 and a maximum of 3 give the range 5..5.
    m_progBar->setRange(int(m_view.progressMin()), int(std::max(m_view.progressMin(), m_view.progressMax())));
    m_progBar->setValue(int(m_view.progressValue()));

    m_frameElements->setTitle(m_view.elementsCaption());
    m_frameFiles->setTitle(m_view.filesCaption());
    m_lblSite->setText(m_view.siteCaption());
    m_lblSite->setVisible(m_view.siteVisible());
    m_picWeb->setVisible(m_view.webPictureVisible());

    m_lblDo->setText(m_view.doCaption());
    m_cmdSearch->setVisible(m_view.searchButtonVisible());
    m_cmdStopB->setVisible(m_view.stopButtonVisible());
    m_comboSearch->setEnabled(m_view.searchBoxEnabled());
    m_menuDownload->setEnabled(m_view.downloadMenuEnabled());
    // Disabling the menu-bar entry as well keeps the menu's title from being opened.
    m_menuDownload->menuAction()->setEnabled(m_view.downloadMenuEnabled());

    // Qt keeps a stack of override cursors, so the wait cursor is pushed only when none is active
    // and popped only when one is.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (m_view.busyCursor() && !busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!m_view.busyCursor() && busy)
        QApplication::restoreOverrideCursor();

    // The history is rebuilt only when it differs from the view's. The typed text is saved before
    // clear() and written back afterwards, and signals are blocked so none of this writes into the
    // view.
    QStringList items;
    for (int i = 0; i < m_comboSearch->count(); ++i)
        items << m_comboSearch->itemText(i);
    if (items != m_view.history()) {
        const QString text = m_comboSearch->currentText();
        const QSignalBlocker block(m_comboSearch);
        m_comboSearch->clear();
        m_comboSearch->addItems(m_view.history());
        m_comboSearch->setEditText(text);
    }
    // This runs after the history rebuild, so the view's text wins over the text kept across it.
    if (m_comboSearch->currentText() != m_view.searchText()) {
        const QSignalBlocker block(m_comboSearch);
        m_comboSearch->setEditText(m_view.searchText());
    }

    const bool files = m_view.viewOption() == MainView::ViewOption::MediaFiles;
    m_optFiles->setChecked(files);
    m_optWeb->setChecked(!files);
    // The two export entries apply only to the media-files view.
    m_menuExport->setEnabled(files);
    m_menuExportSel->setEnabled(files);

    // onViewChanged may already have hidden the list; this line also shows it again.
    m_lstTree->setVisible(m_view.treeVisible());
    m_lstTree->setUpdatesEnabled(m_program.tree().displaySwitch1());
    m_menuDebug->setChecked(m_view.debugOn());
}

// m_inLayout keeps the move and resize calls below, which trigger resizeEvent, from re-entering. A
// minimized window is left as it is.
void MainWindow::applyLayout()
{
    if (m_inLayout || isMinimized())
        return;
    m_inLayout = true;

    const QRect outer = frameGeometry();
    // The frame margins are the gaps between the outer and client rectangles on each side. They
    // are needed because resize takes a client size while the rule works on outer sizes.
    const QMargins frame(geometry().left() - outer.left(), geometry().top() - outer.top(),
                         outer.right() - geometry().right(), outer.bottom() - geometry().bottom());
    const bool normal = !isMaximized() && !isFullScreen();
    // Without a screen, a 1024 by 768 pixel rectangle at the origin is used.
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    // A full-screen window is passed as Maximized, so for it the rule only enforces the minimum
    // size, and the result is not applied below.
    const QRectF placed = LayoutRule::placeWindow(
        toTwipsRect(outer), normal ? LayoutRule::WindowState::Normal : LayoutRule::WindowState::Maximized,
        toTwipsRect(screenRect));
    if (normal) {
        const QPoint topLeft(toPixels(placed.left()), toPixels(placed.top()));
        // The window moves only when its place really changes.
        if (topLeft != outer.topLeft())
            move(topLeft);
        const QSize size(toPixelsAtLeast(placed.width()), toPixelsAtLeast(placed.height()));
        // The window only grows here. If the rule asks for 620 pixels of width on a 700-pixel
        // window, the width stays 700. If either direction is too small, the window takes the
        // larger value in each direction, minus the frame, as its client size.
        if (size.width() > outer.width() || size.height() > outer.height())
            resize(std::max(size.width(), outer.width()) - frame.left() - frame.right(),
                   std::max(size.height(), outer.height()) - frame.top() - frame.bottom());
    }

    LayoutRule::Measures measures;
    // These measures are read after any move or resize above.
    measures.windowWidth = toTwips(frameGeometry().width());
    measures.roomHeight = toTwips(centralWidget()->height());
    // Once shown, the page's own place under the tab bar counts (it includes the pane frame).
    const int barHeight = m_tabs->isVisible() ? m_searchPage->mapTo(m_tabs, QPoint(0, 0)).y()
                                              : m_tabs->tabBar()->sizeHint().height() + 2;
    measures.tabBarHeight = toTwips(barHeight);
    // The wider of the two radio buttons sets the width both get, plus 4 pixels.
    measures.viewOptionWidth =
        toTwips(std::max(m_optFiles->sizeHint().width(), m_optWeb->sizeHint().width()) + 4);
    const LayoutRule::Layout l = LayoutRule::arrange(measures);

    m_tabs->setGeometry(toPixelRect(l.tabStrip));
    m_panel1->setFixedWidth(toPixels(l.panel1Width));

    // Tab 0's widgets are placed only while that tab is current. onTabChanged and onSetupClosed
    // run applyLayout again when it returns.
    if (m_tabs->currentIndex() == 0) {
        // Each pair holds a reference into l, which lives until the loop ends.
        const std::pair<QWidget *, const QRectF &> places[] = {
            {m_frameAddress, l.frameAddress}, {m_frameElements, l.frameElements},
            {m_frameAD, l.frameAD},           {m_frameSites, l.frameSites},
            {m_frameFiles, l.frameFiles},     {m_lblSearch, l.lblSearch},
            {m_comboSearch, l.comboSearch},   {m_lblExample, l.lblExample},
            {m_cmdSearch, l.searchButton},    {m_cmdStopB, l.searchButton},
            {m_lblDo, l.lblDo},               {m_optFiles, l.optFiles},
            {m_optWeb, l.optWeb},             {m_lstTree, l.lstTree},
            {m_lblClick, l.lblClick},         {m_progBar, l.progBar},
            {m_picWeb, l.picWeb},             {m_lblSite, l.lblSite},
            {m_lstSites, l.lstSites},         {m_lstFiles, l.lstFiles},
        };
        for (const auto &[widget, at] : places)
            widget->setGeometry(toPixelRect(at));
    }
    m_inLayout = false;
}

// Every resize, by the user or by applyLayout, runs the layout rule; m_inLayout stops the second
// case from recursing.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void MainWindow::startUp()
{
    // The dialog and the setupRequested connection exist before m_program.startUp(), so a setup
    // request raised during startup already reaches showSetup.
    m_cfg = std::make_unique<SetupDialog>(m_program.settings(), this);
    // The settings take the window's current outer rectangle from this callback.
    m_program.settings().setGeometrySource([this] { return WindowGeometry::fromFrame(frameGeometry()); });
    connect(&m_view, &MainView::setupRequested, this, &MainWindow::showSetup);
    connect(m_cfg.get(), &QDialog::finished, this, &MainWindow::onSetupClosed);

    const StoredGeometry stored = m_program.startUp();
    // The program's own steps first; then the window shows the search tab and takes
    // its stored place.
    m_tabs->setCurrentIndex(0);
    applyStoredGeometry(stored);
}

void MainWindow::applyStoredGeometry(const StoredGeometry &stored)
{
    // Each value goes onto the window as it is read; width and height 0 mean the
    // smallest size the layout rule allows.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    // Each field is applied only when it is present; a missing field keeps the current value.
    if (stored.top)
        move(x(), WindowGeometry::toPixels(*stored.top));
    if (stored.left)
        move(WindowGeometry::toPixels(*stored.left), y());
    // The stored width is an outer width, so the frame margins are subtracted and the result is
    // kept at least 1 pixel. For example, a stored value of 800 pixels with 4-pixel side frames
    // gives a client width of 792.
    if (stored.width)
        resize(std::max(1, WindowGeometry::toPixels(*stored.width) - frame.left() - frame.right()), height());
    if (stored.height)
        resize(width(), std::max(1, WindowGeometry::toPixels(*stored.height) - frame.top() - frame.bottom()));
    // The stored sizes are outer sizes; the frame is known only once the window is shown.
    m_storedOuterSize = QSize(stored.width ? WindowGeometry::toPixels(*stored.width) : -1,
                              stored.height ? WindowGeometry::toPixels(*stored.height) : -1);
    // The layout rule then raises any size below its minimum.
    applyLayout();
}

// On the first show after stored geometry, the outer size is applied again using the real frame. A
// width or height of -1 leaves that direction as it is.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_storedOuterSize.width() < 0 && m_storedOuterSize.height() < 0)
        return;
    const QSize outer = m_storedOuterSize;
    // The size is cleared before use, so later shows, such as after the setup dialog closes, do
    // not resize again.
    m_storedOuterSize = QSize(-1, -1);
    // This is deferred by one event-loop pass, so frameGeometry includes the frame of the window
    // just shown.
    QTimer::singleShot(0, this, [this, outer] {
        const int frameW = frameGeometry().width() - width();
        const int frameH = frameGeometry().height() - height();
        resize(outer.width() >= 0 ? std::max(1, outer.width() - frameW) : width(),
               outer.height() >= 0 ? std::max(1, outer.height() - frameH) : height());
        applyLayout();
    });
}

// The main window hides while the modal setup dialog is open. A second request while the dialog is
// visible is ignored. The tab strip passes -1 as setupTab.
void MainWindow::showSetup(int setupTab)
{
    if (m_cfg->isVisible())
        return;
    hide();
    m_cfg->openModal(setupTab);
}

void MainWindow::onSetupClosed()
{
    // Once an exit has begun, the window stays hidden.
    if (m_exiting)
        return;
    show();
    // The tab strip's signals are blocked so switching back does not run onTabChanged; applyLayout
    // is called directly instead.
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(0);
    applyLayout();
}

void MainWindow::onTabChanged(int index)
{
    // The layout runs on every tab change, before any setup dialog opens.
    applyLayout();
    if (index != 1)
        return;
    // The second tab only opens the setup dialog; it is never left selected.
    showSetup(-1);
}

void MainWindow::openFind()
{
    // The dialog starts from the stored find-all setting, and each change is written back.
    // Messages it requests go through the program's dialogs.
    FindDialog *find = FindDialog::openOver(this, m_program.finder(), m_program.settings().findAll());
    connect(find, &FindDialog::findAllChanged, this, [this](bool on) { m_program.settings().setFindAll(on); });
    connect(find, &FindDialog::messageRequested, this, [this](const QString &text) {
        m_program.dialogs().message(QStringLiteral("TuneTrawl!"), MessageIcon::Information, text);
    });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key removes the current entry of the two small lists.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (watched == m_lstSites) {
            m_actions.removeSelectedSite();
            return true;
        }
        if (watched == m_lstFiles) {
            m_actions.deleteDownloadedFile();
            return true;
        }
    }
    // Enter on the results tree does what a double-click does.
    if (watched == m_lstTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_program.queue().activate();
            return true;
        }
    }
    // Entering the search box selects its whole text, also when entered by a click.
    if (watched == m_comboSearch->lineEdit() && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_comboSearch->lineEdit(), &QLineEdit::selectAll);
    // All other events reach the base handler, so the filtered widgets keep their normal
    // behaviour.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A second close while already exiting returns from exitProgram at once. The close is refused
    // for as long as file failures are still untold.
    exitProgram();
    // The window stays until the user has read why a file could not be saved.
    if (m_program.fileFailuresUntold())
        event->ignore();
    else
        event->accept();
}

QCoro::Task<> MainWindow::exitProgram()
{
    // m_exiting makes the exit run only once, and it also keeps onSetupClosed from showing the
    // window again.
    if (m_exiting)
        co_return;
    m_exiting = true;
    m_program.shutDown();
    if (m_program.fileFailuresUntold()) {
        // When failures are still untold, the exit waits until they have been told and then hides
        // the window. quit is queued, so it runs after the current event finishes.
        co_await m_program.fileFailuresTold();
        hide();
    }
    // Nothing else may keep the program alive once the main window goes.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

} // namespace tunetrawl
