#include "platform/settingsstore.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

namespace tunetrawl {

namespace {
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QSettings only says that writing failed; a trial save to the same place says why.
QString writeFailureReason(const QString &path)
{
    QSaveFile probe(path);
    QString reason;
    if (!probe.open(QIODevice::WriteOnly))
        reason = probe.errorString();
    else if (probe.write("\n", 1) != 1 || !probe.flush())
        reason = probe.errorString();
    probe.cancelWriting();
    return reason.isEmpty() ? QStringLiteral("The file could not be written.") : reason;
}
}

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("TuneTrawl!"),
                                             QStringLiteral("TuneTrawl!")))
{
    m_settings->beginGroup(QStringLiteral("Settings"));
}

SettingsStore::SettingsStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
    m_settings->beginGroup(QStringLiteral("Settings"));
}

SettingsStore::~SettingsStore()
{
    if (m_batchDepth > 0)
        sync();
}

QString SettingsStore::get(QAnyStringView key, const QString &defaultText) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return defaultText;
    // A hand-edited value with unquoted commas reads as a list; keep it as typed.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool SettingsStore::save(QAnyStringView key, const QString &value)
{
    m_settings->setValue(key, value);
    return m_batchDepth > 0 || sync();
}

QString SettingsStore::fileName() const { return m_settings->fileName(); }

void SettingsStore::clearStatus()
{
    // QSettings keeps its first error for good; a fresh object holding the same values
    // tells whether this write works.
    auto fresh = std::make_unique<QSettings>(m_settings->fileName(), QSettings::IniFormat);
    fresh->beginGroup(QStringLiteral("Settings"));
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys)
        fresh->setValue(key, m_settings->value(key));
    m_settings = std::move(fresh);
}

bool SettingsStore::sync()
{
    if (m_settings->status() != QSettings::NoError)
        clearStatus();
    const QString path = m_settings->fileName();
    // Create the file owner-only before the first write, so it is never readable by others.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly, kOwnerOnly))
            file.close();
    }
    m_settings->sync();
    QFile::setPermissions(path, kOwnerOnly);
    if (m_settings->status() == QSettings::NoError) {
        m_lastError.clear();
        return true;
    }
    m_lastError = writeFailureReason(path);
    return false;
}

SettingsStore::Batch::Batch(SettingsStore &store) : m_store(store) { ++m_store.m_batchDepth; }

SettingsStore::Batch::~Batch()
{
    if (--m_store.m_batchDepth == 0)
        m_store.sync();
}

} // namespace tunetrawl
