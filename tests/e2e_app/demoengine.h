#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tunetrawl {

// The local demo engine (tools/demo_engine.py) on free loopback ports, without page
// delays or a speed limit, watching this process so it never outlives a crashed test.
class DemoEngine final
{
public:
    DemoEngine();
    ~DemoEngine();
    Q_DISABLE_COPY_MOVE(DemoEngine)

    // Starts it and waits for its ports; false (with the reason in error()) when it did not come up.
    bool start();
    QString error() const { return m_error; }

    // A value of its ports file: HTTP_PORT, FTP_PORT, FTP_USER_PORT, FTP_BUSY_PORT,
    // FTP_USER, FTP_PASSWORD, SERVER_HOST, MEDIA_DIR.
    QString value(const QString &key) const { return m_values.value(key); }
    QString httpBase() const { return QStringLiteral("http://") + value(QStringLiteral("SERVER_HOST")); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QMap<QString, QString> m_values;
    QString m_error;
};

} // namespace tunetrawl
