/*
 * The setup model's setters store the value and emit changed() on every call, even when nothing
 * changed. The selected option is a single optional, so at most one option is ever selected.
 */
#include "settings/setup.h"

namespace tunetrawl {

Setup::Setup(QObject *parent) : QObject(parent) {}

void Setup::ensureLoaded()
{
    if (m_loaded)
        return;
    // The flag is set even with no loader installed, so a loader installed afterwards runs only
    // after markUnloaded().
    m_loaded = true;
    if (m_loader)
        m_loader(*this);
}

bool Setup::isSelected(MediaOption option) const { return m_selected == option; }

void Setup::setSelected(MediaOption option, bool on)
{
    // With WAV selected, setSelected(MP3, false) keeps WAV and setSelected(WAV, false) leaves
    // nothing selected.
    if (on)
        m_selected = option;
    else if (m_selected == option)
        m_selected.reset();
    Q_EMIT changed();
}

void Setup::setFtpLinks(int state) { m_ftp = state; Q_EMIT changed(); }
void Setup::setHttpLinks(int state) { m_http = state; Q_EMIT changed(); }

void Setup::setFindEveryLink(bool on)
{
    m_findEveryLink = on;
    Q_EMIT changed();
}
void Setup::setConnectionText(const QString &text) { m_connectionText = text; Q_EMIT changed(); }
void Setup::setHelpText(const QString &text) { m_helpText = text; Q_EMIT changed(); }
void Setup::setDirectory(const QString &dir) { m_directory = dir; Q_EMIT changed(); }
void Setup::setEngineName(const QString &text) { m_engineName = text; Q_EMIT changed(); }
void Setup::setEngineAddress(const QString &text) { m_engineAddress = text; Q_EMIT changed(); }
void Setup::setEngineFieldsEnabled(bool on) { m_engineFieldsEnabled = on; Q_EMIT changed(); }
void Setup::setCurrentTab(int tab) { m_currentTab = tab; Q_EMIT changed(); }
void Setup::setOptionsEnabled(bool on) { m_optionsEnabled = on; Q_EMIT changed(); }

} // namespace tunetrawl
