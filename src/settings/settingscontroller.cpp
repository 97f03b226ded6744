/*
 * SettingsController joins the Setup model, the settings store, AppState and the main view.
 * Construction installs loadSetup() as the model's loader, so the first ensureLoaded() on the
 * model runs it, and destruction removes it again. loadSettings() reads the start-up values, while
 * saveSettings() writes everything inside one store batch, reports a failed write and then writes
 * the sites file. The dialog's OK, close and toolbar actions route through EngineList.
 */
#include "settings/settingscontroller.h"

#include "platform/appstate.h"
#include "platform/mainview.h"
#include "platform/settingsstore.h"
#include "platform/textconv.h"
#include "settings/mediatypes.h"
#include "settings/settingkeys.h"
#include "settings/setup.h"

#include <array>

namespace tunetrawl {

namespace {

struct ToolbarAction
{
    std::u16string_view key;
    // Called through this->* in toolbarClick.
    void (SettingsController::*run)();
};

} // namespace

SettingsController::SettingsController(SettingsStore &store, AppState &app, MainView &view,
                                       Setup &setup, Dialogs &dialogs, AppPaths paths)
    : m_store(store),
      m_app(app),
      m_view(view),
      m_setup(setup),
      m_engines(setup, app),
      m_destination(app, setup, store, dialogs, std::move(paths))
{
    m_setup.setLoader([this](Setup &) { loadSetup(); });
}

// Clearing the loader keeps a Setup that outlives the controller from calling loadSetup() on a
// destroyed object.
SettingsController::~SettingsController() { m_setup.setLoader({}); }

void SettingsController::setGeometrySource(std::function<WindowGeometry()> source)
{
    m_geometrySource = std::move(source);
}

void SettingsController::setSitesFile(std::function<void()> loadAndRewrite,
                                      std::function<void()> write)
{
    m_loadSites = std::move(loadAndRewrite);
    m_writeSites = std::move(write);
}

QString SettingsController::read(std::string_view key) const
{
    return m_store.get(key, toQString(settingDefault(key)));
}

void SettingsController::loadSetup()
{
    // A freshly loaded dialog: empty, disabled edit fields, no help, nothing chosen.
    m_setup.setEngineName({});
    m_setup.setEngineAddress({});
    m_setup.setEngineFieldsEnabled(false);
    m_setup.setHelpText({});
    // Selection and filters are cleared first, so an option or filter whose stored value does not
    // convert ends cleared or Unchecked rather than keeping the model's earlier value.
    if (const auto selected = m_setup.selectedOption())
        m_setup.setSelected(*selected, false);
    m_setup.setFtpLinks(Setup::Unchecked);
    m_setup.setHttpLinks(Setup::Unchecked);

    // The engine list lives in the application directory.
    m_destination.getAppDir();
    m_engines.load();
    m_destination.setDefaultDir();
    if (m_setup.engines().count() > 0)
        m_engines.click(0);
    m_setup.setCurrentTab(0);
    MediaTypes::loadOptions(m_setup, m_store);
    enableAll(true);
}

void SettingsController::setDefaultDir()
{
    m_setup.ensureLoaded();
    m_destination.setDefaultDir();
}

StoredGeometry SettingsController::loadSettings()
{
    m_setup.ensureLoaded();
    StoredGeometry geometry;
    // Converts the stored text and clamps it: a width of 400000 becomes 300000, a width of -5
    // becomes 0, a left of -400000 becomes -300000. Text that does not convert gives no value, so
    // the window keeps its designed value for it.
    auto stored = [this](std::string_view key, float (*sane)(float)) -> std::optional<float> {
        if (const auto value = TextConv::toSingle(read(key)))
            return sane(*value);
        return std::nullopt;
    };
    geometry.top = stored("Top", &WindowGeometry::sanePosition);
    geometry.left = stored("Left", &WindowGeometry::sanePosition);
    geometry.width = stored("Width", &WindowGeometry::saneSize);
    geometry.height = stored("Height", &WindowGeometry::saneSize);

    // A count that does not convert leaves AppState's count as it was; the field then shows
    // whichever count is in effect.
    if (const auto count = TextConv::toByte(read("Conn")))
        m_app.connectionCount = *count;
    m_setup.setConnectionText(QString::number(m_app.connectionCount));

    if (const auto findAll = TextConv::toBoolean(read("FindAll")))
        m_findAll = *findAll;

    const QString search = read("Search");
    m_app.currentAddress = search;
    m_view.setSearchText(search);

    if (m_loadSites)
        m_loadSites();
    return geometry;
}

void SettingsController::enableAll(bool on) { m_setup.setOptionsEnabled(on); }

void SettingsController::restoreViewOption()
{
    const auto media = TextConv::toInt32(read("Media"));
    // An absent key reads its default 1 and gives Media Files; non-numeric text gives Websites.
    m_view.setViewOption(media && *media == 1 ? MainView::ViewOption::MediaFiles
                                              : MainView::ViewOption::Websites);
}

void SettingsController::saveSettings()
{
    storeSettings();
    // Runs after the batch in storeSettings has closed, so it sees the error of the store's final
    // write; the sites file is written even when the store failed.
    reportStoreFailure();
    if (m_writeSites)
        m_writeSites();
}

void SettingsController::storeSettings()
{
    SettingsStore::Batch batch(m_store);
    m_store.save("Version", toQString(kVersionText));
    m_store.save("Search", m_view.searchText());
    m_store.save("DestDir", m_app.destDir);
    // Without a geometry source the four geometry keys keep their stored values.
    if (m_geometrySource) {
        const WindowGeometry g = m_geometrySource();
        m_store.save("Top", TextConv::singleText(g.top));
        m_store.save("Left", TextConv::singleText(g.left));
        m_store.save("Width", TextConv::singleText(g.width));
        m_store.save("Height", TextConv::singleText(g.height));
    }
    m_store.save("FindAll", TextConv::booleanText(m_findAll));
    m_store.save("Conn", QString::number(m_app.connectionCount));
    m_store.save("Media", QString::number(int(m_view.viewOption())));
    MediaTypes::saveOptions(m_setup, m_store);
}

void SettingsController::reportStoreFailure()
{
    if (!m_store.lastError().isEmpty())
        m_app.reportSaveFailure(m_store.fileName(), m_store.lastError());
}

void SettingsController::confirmSetup()
{
    m_engines.commitEdit();
    saveSettings();
    m_engines.save();
}

void SettingsController::closeSetup()
{
    confirmSetup();
    // Marked unloaded after the save, so the next ensureLoaded() reruns loadSetup() and reads back
    // what was just saved.
    m_setup.markUnloaded();
}

void SettingsController::saveEngineList()
{
    m_engines.commitEdit();
    m_engines.save();
}

void SettingsController::toolbarClick(QStringView key)
{
    // Matched exactly and case-sensitively; a key not listed does nothing.
    static constexpr std::array<ToolbarAction, 5> kActions{{
        {u"All", &SettingsController::markAllOn},
        {u"None", &SettingsController::markAllOff},
        {u"New", &SettingsController::newEngine},
        {u"Delete", &SettingsController::deleteEngine},
        {u"Save", &SettingsController::saveEngineList},
    }};
    for (const ToolbarAction &action : kActions) {
        if (key == QStringView(action.key)) {
            (this->*action.run)();
            return;
        }
    }
}

void SettingsController::validateConnections()
{
    QString text = m_setup.connectionText();
    const auto number = TextConv::toNumber(text);
    // Accepts 1 to 20; 0, 25 or text for which toNumber gives no value become 1, and the field is
    // rewritten.
    if (!number || *number < 1 || *number > 20) {
        text = QStringLiteral("1");
        m_setup.setConnectionText(text);
    }
    // Saved at once, outside any batch; a false return is reported through AppState.
    if (!m_store.save("Conn", text))
        reportStoreFailure();
    if (const auto count = TextConv::toByte(text))
        m_app.connectionCount = *count;
}

} // namespace tunetrawl
