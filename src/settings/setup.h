#pragma once

#include "platform/itemlist.h"
#include "settings/mediatable.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tunetrawl {

// The live values of the setup dialog, which the search and retrieval read
// directly. The dialog is a view of this model. After an unload the model runs
// its load sequence again on first use.
class Setup final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Setup)
public:
    enum CheckState { Unchecked = 0, Checked = 1, Greyed = 2 };

    explicit Setup(QObject *parent = nullptr);

    // Runs the load sequence when the model is not loaded; every reader calls it first.
    void ensureLoaded();
    bool isLoaded() const { return m_loaded; }
    void markUnloaded() { m_loaded = false; }
    // The load sequence (engine list, options, destination...). Runs with the model
    // already marked loaded, so reading the model inside it does not recurse.
    void setLoader(std::function<void(Setup &)> loader) { m_loader = std::move(loader); }

    ItemList &engines() { return m_engines; }

    bool isSelected(MediaOption option) const;
    // true deselects the option selected before; false clears only this option.
    void setSelected(MediaOption option, bool on);
    std::optional<MediaOption> selectedOption() const { return m_selected; }

    int ftpLinks() const { return m_ftp; }
    void setFtpLinks(int state);
    int httpLinks() const { return m_http; }
    void setHttpLinks(int state);

    // Links are found by a thorough scan of the page instead of the literal one.
    bool findEveryLink() const { return m_findEveryLink; }
    void setFindEveryLink(bool on);

    QString connectionText() const { return m_connectionText; }
    void setConnectionText(const QString &text);
    QString helpText() const { return m_helpText; }
    void setHelpText(const QString &text);
    // The directory picker's opened directory (no trailing "/" needed).
    QString directory() const { return m_directory; }
    void setDirectory(const QString &dir);

    // The engine edit fields (txtName, txtAddress) and whether they take input.
    QString engineName() const { return m_engineName; }
    void setEngineName(const QString &text);
    QString engineAddress() const { return m_engineAddress; }
    void setEngineAddress(const QString &text);
    bool engineFieldsEnabled() const { return m_engineFieldsEnabled; }
    void setEngineFieldsEnabled(bool on);

    // The dialog's tab: 0 "File Types", 1 "Configuration".
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    // Whether the media type options take input.
    bool optionsEnabled() const { return m_optionsEnabled; }
    void setOptionsEnabled(bool on);

Q_SIGNALS:
    void changed();

private:
    bool m_loaded = false;
    std::function<void(Setup &)> m_loader;
    ItemList m_engines;
    std::optional<MediaOption> m_selected = MediaOption::MP3;
    int m_ftp = Checked;
    int m_http = Checked;
    bool m_findEveryLink = false;
    QString m_connectionText = QStringLiteral("10");
    QString m_helpText;
    QString m_directory;
    QString m_engineName;
    QString m_engineAddress;
    bool m_engineFieldsEnabled = false;
    int m_currentTab = 0;
    bool m_optionsEnabled = true;
};

} // namespace tunetrawl
