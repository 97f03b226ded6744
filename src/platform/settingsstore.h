#pragma once

#include <QAnyStringView>
#include <QString>
#include <QtGlobal>
#include <memory>

class QSettings;

namespace tunetrawl {


// The per-user settings store: flat text values under application "TuneTrawl!",
// section "Settings". Every save reaches the file at once (unless a Batch is open)
// and the file stays readable by its owner only.
class SettingsStore final
{
    Q_DISABLE_COPY_MOVE(SettingsStore)
public:
    // The user's store, ~/.config/TuneTrawl!/TuneTrawl!.ini.
    SettingsStore();
    // A store in an explicit INI file (tests, portable use).
    explicit SettingsStore(const QString &iniPath);
    ~SettingsStore();

    // The stored text, or `defaultText` when the key is absent.
    QString get(QAnyStringView key, const QString &defaultText = {}) const;
    // false when the file could not be written
    bool save(QAnyStringView key, const QString &value);

    QString fileName() const;
    // Why the last write failed; empty after a successful one.
    QString lastError() const { return m_lastError; }

    // Holds the writes of several saves back until the outermost batch ends,
    // so a whole save sequence rewrites the file once.
    class Batch final
    {
        Q_DISABLE_COPY_MOVE(Batch)
    public:
        explicit Batch(SettingsStore &store);
        ~Batch();

    private:
        SettingsStore &m_store;
    };

private:
    bool sync();
    void clearStatus();

    std::unique_ptr<QSettings> m_settings;
    int m_batchDepth = 0;
    QString m_lastError;
};

} // namespace tunetrawl
