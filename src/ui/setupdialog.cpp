/*
 * Builds the two-tab "Configure" dialog as a view of the shared Setup model. Widget input is
 * written into Setup or sent to the SettingsController; Setup's changed signal runs render(),
 * which copies every model value back into the widgets. Each write in render() is guarded by an
 * equality check or a user-only signal (textEdited, clicked), so re-rendering neither moves a text
 * cursor nor echoes values back into the model. The engine list is kept in step both ways: clicks
 * go to the controller, and followCurrentEngine moves the view when the model's current row
 * changes or the model resets. An event filter adds Space toggling, validation on leaving the
 * connections field and hover help for the file-type options.
 */
#include "ui/setupdialog.h"

#include "platform/itemlist.h"
#include "settings/destination.h"
#include "settings/enginelist.h"
#include "settings/mediatypes.h"
#include "settings/settingkeys.h"
#include "settings/settingscontroller.h"
#include "settings/setup.h"
#include "ui/directorypicker.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tunetrawl {

namespace {

// The ticked and the empty box drawn before each engine's name (its picture index
// 1 or 0), drawn by the style so they match the desktop's check boxes.
class EnginePictureModel final : public QIdentityProxyModel
{
public:
    // Both box pictures are drawn once, with the dialog's style; data() only picks one for each
    // row.
    EnginePictureModel(ItemList &source, const QStyle *style, QObject *parent)
        : QIdentityProxyModel(parent),
          m_pictures{drawBox(style, false), drawBox(style, true)}
    {
        setSourceModel(&source);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole) {
            // Only rows whose icon index equals EngineList::kTickedBox get the ticked box. Any
            // other value, including a missing one (toInt gives 0), gets the empty box.
            const int picture = QIdentityProxyModel::data(index, ItemList::IconIndexRole).toInt();
            return m_pictures[picture == EngineList::kTickedBox ? 1 : 0];
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // The 14×14 indicator is inset 1 px in a 16×16 transparent pixmap; State_On or State_Off
    // chooses the ticked or empty look.
    static QPixmap drawBox(const QStyle *style, bool ticked)
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QStyleOptionButton option;
        option.rect = QRect(1, 1, 14, 14);
        option.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
        return pixmap;
    }

    QPixmap m_pictures[2];
};

// Grid positions of the options on the "File Types" tab: two columns of audio
// formats, then one column of audio/video formats.
constexpr std::array<MediaOption, 11> kAudioFormats{
    MediaOption::MP3, MediaOption::WAV, MediaOption::MP4, MediaOption::MOD,
    MediaOption::MP2, MediaOption::VOC, MediaOption::VQF, MediaOption::AAC,
    MediaOption::KAR, MediaOption::AU,  MediaOption::MIDI,
};
constexpr std::array<MediaOption, 7> kAudioVideo{
    MediaOption::REAL, MediaOption::QT,   MediaOption::AVI,  MediaOption::MP,
    MediaOption::VIVO, MediaOption::ASX,  MediaOption::COMP,
};

constexpr std::array<const char *, 5> kToolbarKeys{"New", "Save", "Delete", "All", "None"};

// The enum value is used directly as the index into m_options, so every MediaOption must convert
// to a value below kMediaOptionCount.
int optionIndex(MediaOption option) { return int(option); }

Qt::CheckState toCheckState(int state)
{
    switch (state) {
    // Any value other than Checked or Greyed shows as unchecked.
    case Setup::Checked: return Qt::Checked;
    case Setup::Greyed: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
    }
}

// A click only ever checks or unchecks; greyed comes from the store alone.
int flipped(int state) { return state == Setup::Checked ? Setup::Unchecked : Setup::Checked; }

// Only a real change is written, so the cursor of a field being typed in stays put.
void showText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

// m_setup refers to the controller's own Setup, so the dialog and the controller share one model.
SetupDialog::SetupDialog(SettingsController &controller, QWidget *parent)
    : QDialog(parent), m_ctrl(controller), m_setup(controller.setup())
{
    setObjectName(QStringLiteral("frmCfg"));
    setWindowTitle(QStringLiteral("Configure"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildFileTypesTab(), QStringLiteral("File Types"));
    m_tabs->addTab(buildConfigurationTab(), QStringLiteral("Configuration"));
    // Only a real change is written, so the setCurrentIndex call in render() does not write the
    // same tab back into the model.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab != m_setup.currentTab())
            m_setup.setCurrentTab(tab);
    });

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    // Enter belongs to the fields (commit, validate), never to a button.
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &SetupDialog::ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    // Every model change re-renders the whole dialog. The selection follows both a new current row
    // and a reset, after which the rows are new even if the index number is the same.
    connect(&m_setup, &Setup::changed, this, &SetupDialog::render);
    connect(&m_setup.engines(), &ItemList::currentIndexChanged, this,
            &SetupDialog::followCurrentEngine);
    connect(&m_setup.engines(), &QAbstractItemModel::modelReset, this,
            [this] { followCurrentEngine(m_setup.engines().currentIndex()); });
    // Rendering here makes the widgets correct before the dialog is first opened.
    render();
    followCurrentEngine(m_setup.engines().currentIndex());
}

QWidget *SetupDialog::buildFileTypesTab()
{
    auto *page = new QWidget;
    auto *show = new QGroupBox(QStringLiteral("Show Filetypes..."), page);
    show->setToolTip(QStringLiteral("Select file types to show"));

    // Each option records itself in m_options at its enum index. Mouse tracking and the event
    // filter let hovering over it show its help text.
    auto makeOption = [this](MediaOption option, QWidget *parent) {
        const MediaOptionInfo &info = MediaTypes::info(option);
        auto *button = new QRadioButton(toQString(info.caption), parent);
        button->setObjectName(toQString(info.control));
        // The options are exclusive through the model, which may also hold none.
        button->setAutoExclusive(false);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        // Exclusivity comes from here: the click selects the option in the model, and render()
        // then sets every button from the model, unticking the others. MOD also shows its help
        // text at once.
        connect(button, &QAbstractButton::clicked, this, [this, option] {
            m_setup.setSelected(option, true);
            if (option == MediaOption::MOD)
                MediaTypes::showTypeHelp(m_setup, MediaTypes::info(option).helpKey);
            render();
        });
        m_options[size_t(optionIndex(option))] = button;
        return button;
    };

    auto *audio = new QGroupBox(QStringLiteral("Audio Formats"), show);
    auto *audioGrid = new QGridLayout(audio);
    // Row i/2 and column i%2 fill two columns; with 11 formats, MIDI sits alone in row 5, column
    // 0.
    for (size_t i = 0; i < kAudioFormats.size(); ++i)
        audioGrid->addWidget(makeOption(kAudioFormats[i], audio), int(i / 2), int(i % 2));

    auto *video = new QGroupBox(QStringLiteral("Audio/Video"), show);
    auto *videoColumn = new QVBoxLayout(video);
    for (MediaOption option : kAudioVideo)
        videoColumn->addWidget(makeOption(option, video));

    auto *display = new QGroupBox(QStringLiteral("Display"), show);
    auto *displayColumn = new QVBoxLayout(display);
    m_ftp = new QCheckBox(QStringLiteral("FTP Links"), display);
    m_ftp->setObjectName(QStringLiteral("chkFTP"));
    m_http = new QCheckBox(QStringLiteral("HTTP Links"), display);
    m_http->setObjectName(QStringLiteral("chkHTTP"));
    displayColumn->addWidget(m_ftp);
    displayColumn->addWidget(m_http);
    displayColumn->addStretch();
    m_everyLink = new QCheckBox(QStringLiteral("Find every link on the page"), page);
    m_everyLink->setObjectName(QStringLiteral("chkEveryLink"));
    connect(m_everyLink, &QCheckBox::toggled, this,
            [this](bool on) { m_setup.setFindEveryLink(on); });
    // Qt's own new state is ignored: the next state comes from the model through flipped(), so a
    // greyed box goes to Checked, and render() then sets the box from the model.
    connect(m_ftp, &QCheckBox::clicked, this,
            [this] { m_setup.setFtpLinks(flipped(m_setup.ftpLinks())); });
    connect(m_http, &QCheckBox::clicked, this,
            [this] { m_setup.setHttpLinks(flipped(m_setup.httpLinks())); });

    auto *showRow = new QHBoxLayout(show);
    showRow->addWidget(audio);
    showRow->addWidget(video);
    showRow->addWidget(display);

    auto *helpFrame =
        new QGroupBox(QStringLiteral("Point to File Type For More Information "), page);
    m_help = new QPlainTextEdit(helpFrame);
    m_help->setObjectName(QStringLiteral("txtHelp"));
    m_help->setReadOnly(true);
    m_help->setFrameShape(QFrame::NoFrame);
    m_help->setBackgroundRole(QPalette::Window);
    m_help->viewport()->setBackgroundRole(QPalette::Window);
    m_help->setMinimumHeight(90);
    auto *helpLayout = new QVBoxLayout(helpFrame);
    helpLayout->addWidget(m_help);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(show);
    layout->addWidget(m_everyLink);
    layout->addWidget(helpFrame, 1);
    return page;
}

QWidget *SetupDialog::buildConfigurationTab()
{
    auto *page = new QWidget;

    auto *enginesFrame = new QGroupBox(QStringLiteral("Modify Search Engines"), page);
    m_engines = new QListView(enginesFrame);
    m_engines->setObjectName(QStringLiteral("lstEngines"));
    // The proxy is parented to the view, so it lives exactly as long as the view.
    m_engines->setModel(new EnginePictureModel(m_setup.engines(), style(), m_engines));
    m_engines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_engines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_engines->setUniformItemSizes(true);
    m_engines->installEventFilter(this);
    // Mouse clicks go straight to the controller. currentChanged covers keyboard moves, but it
    // forwards only rows that differ from the model's current row, so moves made by
    // followCurrentEngine are not clicked again.
    connect(m_engines, &QListView::clicked, this,
            [this](const QModelIndex &index) { m_ctrl.engineList().click(index.row()); });
    connect(m_engines->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                if (index.isValid() && index.row() != m_setup.engines().currentIndex())
                    m_ctrl.engineList().click(index.row());
            });
    connect(m_engines, &QListView::doubleClicked, this, [this] { m_ctrl.engineList().toggle(); });

    m_toolbar = new QToolBar(enginesFrame);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The pictures line up one-to-one by index with kToolbarKeys.
    const std::array<QStyle::StandardPixmap, 5> pictures{
        QStyle::SP_FileIcon, QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon,
        QStyle::SP_DialogYesButton, QStyle::SP_DialogNoButton};
    for (size_t i = 0; i < kToolbarKeys.size(); ++i) {
        const QString key = QString::fromLatin1(kToolbarKeys[i]);
        QAction *action = m_toolbar->addAction(style()->standardIcon(pictures[i]), key);
        action->setObjectName(QStringLiteral("Toolbar1_") + key);
        // Each action passes its key text to the controller; "New" then moves the focus to the
        // name field so the user can type the engine's name.
        connect(action, &QAction::triggered, this, [this, key] {
            m_ctrl.toolbarClick(key);
            if (key == QLatin1String("New"))
                m_name->setFocus();
        });
    }

    m_name = new QLineEdit(enginesFrame);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_address = new QLineEdit(enginesFrame);
    m_address->setObjectName(QStringLiteral("txtAddress"));
    // textEdited fires only on user input, unlike textChanged, so the setText calls in render()
    // are not written back.
    connect(m_name, &QLineEdit::textEdited, &m_setup, &Setup::setEngineName);
    connect(m_address, &QLineEdit::textEdited, &m_setup, &Setup::setEngineAddress);
    for (QLineEdit *field : {m_name, m_address})
        connect(field, &QLineEdit::returnPressed, this, [this] { m_ctrl.engineList().commitEdit(); });

    m_connections = new QLineEdit(enginesFrame);
    m_connections->setObjectName(QStringLiteral("txtMul"));
    m_connections->installEventFilter(this);
    connect(m_connections, &QLineEdit::textEdited, &m_setup, &Setup::setConnectionText);
    connect(m_connections, &QLineEdit::returnPressed, this,
            [this] { m_ctrl.validateConnections(); });

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Name"), enginesFrame), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("URL"), enginesFrame), 1, 0);
    fields->addWidget(m_address, 1, 1);
    auto *connectionsRow = new QHBoxLayout;
    connectionsRow->addWidget(new QLabel(QStringLiteral("Multiple Connections"), enginesFrame));
    connectionsRow->addWidget(m_connections);
    connectionsRow->addStretch();
    auto *enginesLayout = new QVBoxLayout(enginesFrame);
    enginesLayout->addWidget(m_engines, 1);
    enginesLayout->addWidget(m_toolbar);
    enginesLayout->addLayout(fields);
    enginesLayout->addLayout(connectionsRow);

    auto *saveFrame = new QGroupBox(QStringLiteral("Save Files Here"), page);
    m_picker = new DirectoryPicker(saveFrame);
    m_picker->setObjectName(QStringLiteral("DirDest"));
    // Opening a folder makes it the destination. A delete removes the folder and then refreshes
    // the listing so it no longer shows.
    connect(m_picker, &DirectoryPicker::opened, this,
            [this](const QString &path) { m_ctrl.destination().setDestDir(path); });
    connect(m_picker, &DirectoryPicker::deleteReleased, this, [this](const QString &path) {
        Destination::removeDirectory(path);
        m_picker->refresh();
    });
    m_newDir = new QPushButton(QStringLiteral("Create Directory"), saveFrame);
    m_newDir->setObjectName(QStringLiteral("cmdNewDir"));
    m_newDir->setAutoDefault(false);
    // The click handler starts createDirectory and returns without awaiting it.
    connect(m_newDir, &QPushButton::clicked, this, [this] {
        createDirectory();
    });
    auto *saveLayout = new QVBoxLayout(saveFrame);
    saveLayout->addWidget(m_picker, 1);
    saveLayout->addWidget(m_newDir);

    auto *layout = new QHBoxLayout(page);
    layout->addWidget(enginesFrame, 3);
    layout->addWidget(saveFrame, 2);
    return page;
}

void SetupDialog::render()
{
    // All the file-type options are enabled or disabled together, from the model's single flag.
    for (const MediaOptionInfo &info : kMediaOptions) {
        QAbstractButton *button = m_options[size_t(optionIndex(info.option))];
        button->setChecked(m_setup.isSelected(info.option));
        button->setEnabled(m_setup.optionsEnabled());
    }
    for (auto [box, state] :
         {std::pair{m_ftp, m_setup.ftpLinks()}, std::pair{m_http, m_setup.httpLinks()}}) {
        // Each box allows the partial state only while the model holds Greyed.
        box->setTristate(state == Setup::Greyed);
        box->setCheckState(toCheckState(state));
    }
    m_everyLink->setChecked(m_setup.findEveryLink());
    // Comparing first keeps the help text from being reset when it is unchanged.
    if (m_help->toPlainText() != m_setup.helpText())
        m_help->setPlainText(m_setup.helpText());

    showText(m_name, m_setup.engineName());
    showText(m_address, m_setup.engineAddress());
    m_name->setEnabled(m_setup.engineFieldsEnabled());
    m_address->setEnabled(m_setup.engineFieldsEnabled());
    showText(m_connections, m_setup.connectionText());

    // Setting the tab only when it differs keeps currentChanged from firing needlessly.
    if (m_tabs->currentIndex() != m_setup.currentTab())
        m_tabs->setCurrentIndex(m_setup.currentTab());

    const QString dir = m_setup.directory();
    // An empty directory shows the home path, but only while the picker has no path yet. For
    // example, "" with the picker at "" sets the home path, "" with the picker elsewhere leaves it
    // there, and "/data" with the picker at "/data" does nothing.
    if (dir.isEmpty() ? m_picker->path().isEmpty() : dir != m_picker->path())
        m_picker->setPath(dir.isEmpty() ? QDir::homePath() : dir);
}

void SetupDialog::followCurrentEngine(int index)
{
    // A negative index means there is no current engine and clears the selection. Returning early
    // when the view is already there avoids a currentChanged round trip.
    const QModelIndex target = index >= 0 ? m_engines->model()->index(index, 0) : QModelIndex();
    if (m_engines->currentIndex() == target)
        return;
    if (target.isValid())
        m_engines->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    else
        m_engines->selectionModel()->clear();
}

void SetupDialog::openModal(int tab)
{
    // The model is loaded before render(), so the widgets show stored values; a tab of -1 keeps
    // the current one.
    m_setup.ensureLoaded();
    if (tab >= 0)
        m_setup.setCurrentTab(tab);
    render();
    // open() returns at once and runs no nested event loop; callers wait for finished().
    setWindowModality(Qt::ApplicationModal);
    open();
}

QCoro::Task<> SetupDialog::createDirectory()
{
    // Awaited into a variable: GCC 12 leaks the frame of a coroutine that awaits inside
    // an if condition.
    const bool created = co_await m_ctrl.destination().createDirectory(m_picker->path());
    // The picker is refreshed only when the controller reports that the folder was created.
    if (created)
        m_picker->refresh();
}

void SetupDialog::ok()
{
    // The setup is confirmed before accept(), so it is committed by the time finished() is
    // emitted.
    m_ctrl.confirmSetup();
    accept();
}

void SetupDialog::reject()
{
    // The controller is told first, then the base class hides the dialog with a Rejected result.
    m_ctrl.closeSetup();
    QDialog::reject();
}

bool SetupDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Space toggles the current engine and is consumed, so the list view does not handle it as
    // well.
    if (watched == m_engines && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        m_ctrl.engineList().toggle();
        return true;
    }
    if (watched == m_connections && event->type() == QEvent::FocusOut) {
        // Switching to another window is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving by Tab or a click validates the field. The event is not consumed, so the focus
        // still leaves.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_ctrl.validateConnections();
    }
    // Hovering over any option shows its help; the loop finds which button is under the mouse, and
    // the event still goes on.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        for (const MediaOptionInfo &info : kMediaOptions) {
            if (watched == m_options[size_t(optionIndex(info.option))]) {
                MediaTypes::showTypeHelp(m_setup, info.helpKey);
                break;
            }
        }
    }
    // Events the filter does not consume go on to the base class for normal handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace tunetrawl
