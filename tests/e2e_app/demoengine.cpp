#include "demoengine.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest/QTest>

namespace tunetrawl {

DemoEngine::DemoEngine() = default;

DemoEngine::~DemoEngine()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, 10000)) {
        m_process.kill();
        (void)QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, 5000);
    }
}

bool DemoEngine::start()
{
    const QString portsFile = m_dir.filePath(QStringLiteral("ports"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(TUNETRAWL_SOURCE_DIR "/tools/demo_engine.py"),
                     QStringLiteral("--ports-file"), portsFile,
                     QStringLiteral("--parent-pid"), QString::number(QCoreApplication::applicationPid()),
                     QStringLiteral("--page-delay"), QStringLiteral("0"),
                     QStringLiteral("--rate"), QStringLiteral("0"),
                     QStringLiteral("--cache-dir"), QStringLiteral(TUNETRAWL_DEMO_MEDIA_DIR)});
    // The first start anywhere makes the media files, which takes a while on a busy machine.
    const bool up = QTest::qWaitFor(
        [&] { return QFile::exists(portsFile) || m_process.state() == QProcess::NotRunning; }, 180000);
    if (!up || !QFile::exists(portsFile)) {
        m_error = up ? QStringLiteral("the demo engine exited at start")
                     : QStringLiteral("the demo engine wrote no ports file");
        return false;
    }
    QFile file(portsFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_error = file.errorString();
        return false;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            m_values.insert(line.left(eq), line.mid(eq + 1));
    }
    return !value(QStringLiteral("SERVER_HOST")).isEmpty();
}

} // namespace tunetrawl
