#include "ui/mainwindow.h"

#include "search/searchrun.h"
#include "settings/settingscontroller.h"
#include "platform/dialogs.h"
#include "ui/aboutbox.h"
#include "ui/debugswitch.h"
#include "ui/finddialog.h"
#include "ui/handpointer.h"
#include "ui/listbinding.h"
#include "ui/typeicons.h"
#include "ui/setupdialog.h"
#include "ui/twips.h"
#include "ui/typeiconmodel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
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

// Design sizes (twips) of the window and of the elements the layout rule does not size.
constexpr double kDesignClientWidth = 10350;
constexpr double kDesignClientHeight = 7380;
constexpr double kMinWidth = 8000;
constexpr double kMinHeight = 7000;
constexpr double kStatusBarHeight = 375;
constexpr double kFrameAddressTop = 660, kFrameAddressHeight = 1095, kFrameAddressLeft = 240;
constexpr double kFrameElementsLeft = 120;
constexpr double kFrameSitesLeft = 120;
constexpr double kFrameADTop = 480, kFrameADWidth = 1935, kFrameADHeight = 1335;
constexpr double kTreeLeft = 120, kTreeTop = 240;
constexpr double kPicWebLeft = 120, kPicWebSize = 480;
constexpr double kSiteHeight = 285;
constexpr double kProgBarHeight = 240;
constexpr double kClickLeft = 200, kClickHeight = 420;

QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), qApp->style()->standardIcon(fallback));
}

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QListView *makeList(QWidget *parent, const char *name, const QString &hint)
{
    auto *list = new QListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setToolTip(hint);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    return list;
}

} // namespace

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
    m_searchPage = new QWidget;
    m_tabs->addTab(m_searchPage, QStringLiteral("Search"));
    m_tabs->addTab(new QWidget, QStringLiteral("Setup Options"));
    setCentralWidget(central);
    buildSearchTab(m_searchPage);
    buildStatusBar();

    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
    connect(&m_view, &MainView::changed, this, &MainWindow::render);
    connect(&m_view, &MainView::layoutRequested, this, &MainWindow::applyLayout);
    connect(&m_view, &MainView::searchBoxFocusRequested, this, [this] {
        m_comboSearch->setFocus();
        m_comboSearch->lineEdit()->selectAll();
    });

    resize(toPixels(kDesignClientWidth), toPixels(kDesignClientHeight));
    startUp();
    render();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    auto addEntry = [this](QMenu *menu, const char *name, const QString &caption,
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
    connect(menuSelectAll, &QAction::triggered, this, [this] { m_program.tree().selectAll(); });
    QAction *menuDeselect = addEntry(menuEdit, "menuDeselect", QStringLiteral("&Deselect All"), QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(menuDeselect, &QAction::triggered, this, [this] { m_program.tree().clearSelection(); });

    m_menuDownload = menuBar()->addMenu(QStringLiteral("&Retrieve"));
    m_menuDownload->setObjectName(QStringLiteral("menuDownload"));
    addEntry(m_menuDownload, "menuDownloadAll", QStringLiteral("Retrieve &Selected Items"), QKeySequence(Qt::Key_F2));
    m_menuExport = addEntry(m_menuDownload, "menuExport", QStringLiteral("Export to &GetRight"));
    m_menuExportSel = addEntry(m_menuDownload, "menuExportSel", QStringLiteral("Export Selected &Items to GetRight"));
    m_menuDebug = addEntry(m_menuDownload, "menuDebug", QStringLiteral("Debug &Window"));
    m_menuDebug->setCheckable(true);
    connect(m_menuDebug, &QAction::toggled, &m_view, &MainView::setDebugOn);

    // A top-level entry without a menu acts at once when chosen.
    QAction *menuAbout = menuBar()->addAction(QStringLiteral("&About"));
    menuAbout->setObjectName(QStringLiteral("menuAbout"));
    connect(menuAbout, &QAction::triggered, this, [this] { AboutBox::openOver(this); });
    new DebugSwitch(m_view, this);
}

void MainWindow::buildSearchTab(QWidget *page)
{
    m_frameAddress = makeFrame(page, "frameAddress", {});
    auto *lblSearch = makeLabel(m_frameAddress, "lblSearch", QStringLiteral("Search For..."));
    QFont big = lblSearch->font();
    big.setPointSize(12);
    lblSearch->setFont(big);
    lblSearch->setGeometry(twipsRect(120, 90, 2600, 330));

    m_comboSearch = new QComboBox(m_frameAddress);
    m_comboSearch->setObjectName(QStringLiteral("comboSearch"));
    m_comboSearch->setEditable(true);
    // The history is kept by the search's own rule, not by the combo box.
    m_comboSearch->setInsertPolicy(QComboBox::NoInsert);
    m_comboSearch->setGeometry(twipsRect(120, 420, 2600, 330));
    connect(m_comboSearch, &QComboBox::editTextChanged, &m_view, &MainView::setSearchText);
    connect(m_comboSearch->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_program.search().onSearchBoxEnter(); });
    m_comboSearch->lineEdit()->installEventFilter(this);

    auto *lblExample = makeLabel(m_frameAddress, "lblExample",
                                 QStringLiteral("(Enter band, song title, or subject..)"));
    lblExample->setGeometry(twipsRect(120, 780, 3300, 255));

    m_cmdSearch = new QToolButton(m_frameAddress);
    m_cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    m_cmdSearch->setToolTip(QStringLiteral("Search"));
    m_cmdSearch->setIcon(themeIcon("system-search", QStyle::SP_ArrowForward));
    m_cmdStopB = new QToolButton(m_frameAddress);
    m_cmdStopB->setObjectName(QStringLiteral("cmdStopB"));
    m_cmdStopB->setToolTip(QStringLiteral("Stop"));
    m_cmdStopB->setIcon(themeIcon("process-stop", QStyle::SP_BrowserStop));
    for (QToolButton *b : {m_cmdSearch, m_cmdStopB}) {
        b->setGeometry(twipsRect(2880, 150, 540, 540));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        m_hand->watch(b);
    }
    connect(m_cmdSearch, &QToolButton::clicked, this, [this] { m_program.search().start(); });
    connect(m_cmdStopB, &QToolButton::clicked, this, [this] { m_program.search().stop(); });
    m_lblDo = makeLabel(m_frameAddress, "lblDo", QStringLiteral("Search"));
    m_lblDo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_lblDo->setGeometry(twipsRect(2760, 720, 780, 255));

    m_optFiles = new QRadioButton(QStringLiteral("Media Files"), m_frameAddress);
    m_optFiles->setObjectName(QStringLiteral("optFiles"));
    m_optFiles->setGeometry(twipsRect(3600, 240, 2700, 300));
    m_optWeb = new QRadioButton(QStringLiteral("Websites with Media"), m_frameAddress);
    m_optWeb->setObjectName(QStringLiteral("optWeb"));
    m_optWeb->setGeometry(twipsRect(3600, 570, 2700, 300));
    m_optFiles->setChecked(true);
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
    m_lstTree->setModel(new TypeIconModel(typeSlotIcons(), m_lstTree));
    static_cast<TypeIconModel *>(m_lstTree->model())->setSourceModel(&m_program.tree());
    new ListBinding(*m_lstTree, m_program.tree());
    m_progBar = new QProgressBar(m_frameElements);
    m_progBar->setObjectName(QStringLiteral("progBar"));
    m_progBar->setTextVisible(false);
    m_picWeb = makeLabel(m_frameElements, "picWeb", {});
    m_picWeb->setPixmap(themeIcon("applications-internet", QStyle::SP_DriveNetIcon).pixmap(24, 24));
    m_lblSite = makeLabel(m_frameElements, "lblSite", {});
    m_lblSite->setToolTip(QStringLiteral("Click Here to Visit Website"));
    m_hand->watch(m_lblSite);
    m_hand->watch(m_picWeb);

    m_frameSites = makeFrame(page, "frameSites", QStringLiteral("Verified FTP Sites"));
    m_lstSites = makeList(m_frameSites, "lstSites", QStringLiteral("Double click to launch FTP client"));
    // Entries carry the status marker of the retrieval that recorded them.
    auto *sitesModel = new TypeIconModel({}, m_lstSites);
    sitesModel->setSourceModel(&m_program.sites());
    m_lstSites->setModel(sitesModel);
    new ListBinding(*m_lstSites, m_program.sites());
    connect(m_lstSites, &QListView::doubleClicked, this, [this] { m_actions.openSelectedSite(); });
    m_lstSites->installEventFilter(this);
    m_frameFiles = makeFrame(page, "frameFiles", QStringLiteral("Files Downloaded (0)"));
    m_lstFiles = makeList(m_frameFiles, "lstFiles", QStringLiteral("Double click to play file"));
    m_lstFiles->setModel(&m_program.files());
    new ListBinding(*m_lstFiles, m_program.files());
    connect(m_lstFiles, &QListView::doubleClicked, this, [this] { m_actions.playDownloadedFile(); });
    m_lstFiles->installEventFilter(this);

    m_frameAD = makeFrame(page, "frameAD", {});
    auto *label1 = makeLabel(m_frameAD, "Label1", QStringLiteral("Thinking About Buying?"));
    label1->setAlignment(Qt::AlignHCenter);
    QFont small = label1->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label1->setFont(small);
    label1->setGeometry(twipsRect(60, 120, kFrameADWidth - 120, 255));
    auto *picture1 = makeLabel(m_frameAD, "Picture1", QStringLiteral("Movies"));
    auto *picture3 = makeLabel(m_frameAD, "Picture3", QStringLiteral("Music"));
    for (QLabel *p : {picture1, picture3}) {
        p->setAlignment(Qt::AlignCenter);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Raised);
        m_hand->watch(p);
    }
    picture1->setGeometry(twipsRect(120, 450, kFrameADWidth - 240, 360));
    picture3->setGeometry(twipsRect(120, 870, kFrameADWidth - 240, 360));

    // Geometry the layout rule never changes.
    m_frameAddress->setGeometry(twipsRect(kFrameAddressLeft, kFrameAddressTop, 5055, kFrameAddressHeight));
    m_frameAD->setGeometry(twipsRect(7680, kFrameADTop, kFrameADWidth, kFrameADHeight));
    m_picWeb->setGeometry(twipsRect(kPicWebLeft, 0, kPicWebSize, kPicWebSize));
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statbar"));
    bar->setSizeGripEnabled(false);
    m_panel1 = new QLabel(bar);
    m_panel1->setObjectName(QStringLiteral("panel1"));
    m_panel2 = new QLabel(bar);
    m_panel2->setObjectName(QStringLiteral("panel2"));
    for (QLabel *panel : {m_panel1, m_panel2}) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
    }
}

void MainWindow::render()
{
    m_panel1->setText(m_view.panel1());
    m_panel2->setText(m_view.panel2());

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
    m_menuDownload->menuAction()->setEnabled(m_view.downloadMenuEnabled());

    const bool busy = QApplication::overrideCursor() != nullptr;
    if (m_view.busyCursor() && !busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!m_view.busyCursor() && busy)
        QApplication::restoreOverrideCursor();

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
    if (m_comboSearch->currentText() != m_view.searchText()) {
        const QSignalBlocker block(m_comboSearch);
        m_comboSearch->setEditText(m_view.searchText());
    }

    const bool files = m_view.viewOption() == MainView::ViewOption::MediaFiles;
    m_optFiles->setChecked(files);
    m_optWeb->setChecked(!files);
    m_menuExport->setEnabled(files);
    m_menuExportSel->setEnabled(files);

    m_lstTree->setVisible(m_view.treeVisible());
    m_lstTree->setUpdatesEnabled(m_program.tree().displaySwitch1());
    m_menuDebug->setChecked(m_view.debugOn());
}

void MainWindow::applyLayout()
{
    if (m_inLayout || isMinimized())
        return;
    m_inLayout = true;

    QRect outer = frameGeometry();
    double left = toTwips(outer.left()), top = toTwips(outer.top());
    double width = toTwips(outer.width()), height = toTwips(outer.height());
    const QMargins frame(geometry().left() - outer.left(), geometry().top() - outer.top(),
                         outer.right() - geometry().right(), outer.bottom() - geometry().bottom());

    if (!isMaximized() && !isFullScreen()) {
        const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
        const double screenW = toTwips(screenRect.width()), screenH = toTwips(screenRect.height());
        bool moved = false;
        if (left < 100) { left = 100; moved = true; }
        if (top < 100) { top = 100; moved = true; }
        if (top >= screenH - 100) { top = 100; moved = true; }
        if (left >= screenW - 100) { left = 100; moved = true; }
        if (moved)
            move(toPixels(left), toPixels(top));
        bool resized = false;
        if (width < kMinWidth) { width = kMinWidth; resized = true; }
        if (height < kMinHeight) { height = kMinHeight; resized = true; }
        if (resized)
            resize(toPixelsAtLeast(width) - frame.left() - frame.right(),
                   toPixelsAtLeast(height) - frame.top() - frame.bottom());
    }

    // Tab strip; its content is laid out relative to the page under the tab bar.
    const double tabLeft = 120, tabTop = 100;
    const double tabW = width - 300;
    double tabH = height - 1220;
    const QWidget *central = centralWidget();
    tabH = std::min(tabH, toTwips(central->height()) - tabTop);
    m_tabs->setGeometry(twipsRect(tabLeft, tabTop, tabW, tabH));

    m_panel1->setFixedWidth(toPixels(width * 0.65));

    if (m_tabs->currentIndex() == 0) {
        const double barH = toTwips(m_tabs->tabBar()->sizeHint().height());
        auto place = [barH](QWidget *w, double l, double t, double wd, double h) {
            w->setGeometry(twipsRect(l, t - barH, std::max(0.0, wd), std::max(0.0, h)));
        };
        const double faTop = kFrameAddressTop, faH = kFrameAddressHeight;
        place(m_frameAddress, kFrameAddressLeft, faTop, tabW - 1000, faH);

        const double feTop = faTop + faH, feW = tabW - 250, feH = tabH * 0.5;
        place(m_frameElements, kFrameElementsLeft, feTop, feW, feH);
        place(m_frameAD, tabW - kFrameADWidth - 100, kFrameADTop, kFrameADWidth, kFrameADHeight);

        const double fsTop = feTop + feH + 50, fsW = tabW * 0.4;
        const double rowH = height - (kStatusBarHeight + feTop + feH + 980);
        place(m_frameSites, kFrameSitesLeft, fsTop, fsW, rowH);
        m_lstSites->setGeometry(twipsRect(100, 200, fsW - 200, std::max(0.0, rowH - 300)));
        const double ffW = width - (fsW + 580);
        place(m_frameFiles, kFrameSitesLeft + fsW + 10, fsTop, ffW, rowH);
        m_lstFiles->setGeometry(twipsRect(100, 200, ffW - 200, std::max(0.0, rowH - 300)));

        // Inside the results frame.
        const double picTop = feH - kPicWebSize - 250;
        m_picWeb->setGeometry(twipsRect(kPicWebLeft, picTop, kPicWebSize, kPicWebSize));
        m_lstTree->setGeometry(twipsRect(kTreeLeft, kTreeTop, feW - 250, std::max(0.0, picTop - 300 - kTreeTop)));
        m_lblSite->setGeometry(twipsRect(kPicWebLeft + kPicWebSize + 100, picTop + 120,
                                         std::max(0.0, tabW - kPicWebSize - 600), kSiteHeight));
        m_progBar->setGeometry(twipsRect(100, feH - kProgBarHeight - 50, feW - 200, kProgBarHeight));
        m_lblClick->setGeometry(twipsRect(kClickLeft, feH / 2 - kClickHeight / 2, feW - 400, kClickHeight));
        m_frameAD->raise();
    }
    m_inLayout = false;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void MainWindow::startUp()
{
    m_cfg = std::make_unique<SetupDialog>(m_program.settings(), this);
    m_program.settings().setGeometrySource([this] { return WindowGeometry::fromFrame(frameGeometry()); });
    connect(&m_view, &MainView::setupRequested, this, &MainWindow::showSetup);
    connect(m_cfg.get(), &QDialog::finished, this, &MainWindow::onSetupClosed);

    m_tabs->setCurrentIndex(0);
    applyStoredGeometry(m_program.startUp());
}

void MainWindow::applyStoredGeometry(const StoredGeometry &stored)
{
    // Each value goes onto the window as it is read; width and height 0 mean the
    // smallest size the layout rule allows.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    if (stored.top)
        move(x(), WindowGeometry::toPixels(*stored.top));
    if (stored.left)
        move(WindowGeometry::toPixels(*stored.left), y());
    if (stored.width)
        resize(std::max(1, WindowGeometry::toPixels(*stored.width) - frame.left() - frame.right()), height());
    if (stored.height)
        resize(width(), std::max(1, WindowGeometry::toPixels(*stored.height) - frame.top() - frame.bottom()));
    // The stored sizes are outer sizes; the frame is known only once the window is shown.
    m_storedOuterSize = QSize(stored.width ? WindowGeometry::toPixels(*stored.width) : -1,
                              stored.height ? WindowGeometry::toPixels(*stored.height) : -1);
    applyLayout();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_storedOuterSize.width() < 0 && m_storedOuterSize.height() < 0)
        return;
    const QSize outer = m_storedOuterSize;
    m_storedOuterSize = QSize(-1, -1);
    QTimer::singleShot(0, this, [this, outer] {
        const int frameW = frameGeometry().width() - width();
        const int frameH = frameGeometry().height() - height();
        resize(outer.width() >= 0 ? std::max(1, outer.width() - frameW) : width(),
               outer.height() >= 0 ? std::max(1, outer.height() - frameH) : height());
        applyLayout();
    });
}

void MainWindow::showSetup(int setupTab)
{
    if (m_cfg->isVisible())
        return;
    hide();
    m_cfg->openModal(setupTab);
}

void MainWindow::onSetupClosed()
{
    if (m_exiting)
        return;
    show();
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(0);
    applyLayout();
}

void MainWindow::onTabChanged(int index)
{
    applyLayout();
    if (index != 1)
        return;
    // The second tab only opens the setup dialog; it is never left selected.
    showSetup(-1);
}

void MainWindow::openFind()
{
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
    // Entering the search box selects its whole text, also when entered by a click.
    if (watched == m_comboSearch->lineEdit() && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_comboSearch->lineEdit(), &QLineEdit::selectAll);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    exitProgram();
    // The window stays until the user has read why a file could not be saved.
    if (m_program.fileFailuresUntold())
        event->ignore();
    else
        event->accept();
}

QCoro::Task<> MainWindow::exitProgram()
{
    if (m_exiting)
        co_return;
    m_exiting = true;
    m_program.shutDown();
    if (m_program.fileFailuresUntold()) {
        co_await m_program.fileFailuresTold();
        hide();
    }
    // Nothing else may keep the program alive once the main window goes.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

} // namespace tunetrawl
