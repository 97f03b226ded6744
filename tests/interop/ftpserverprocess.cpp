/*
 * Runs an FTP server as a child process for the interop tests. The constructor opens the temporary
 * served root to other users, and missing() tells whether a kind's programs can be found. start()
 * picks a free port and builds a command line: for pure-ftpd, after prepareUser has compiled a
 * hashed virtual user into a puredb in m_state; for pyftpdlib, it builds the script's arguments.
 * start() then launches the server and polls isListening(), which reads the kernel's TCP tables,
 * until the server listens, exits or 15 seconds pass. The destructor terminates a still-running
 * server and kills it when it will not stop.
 */
#include "ftpserverprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <unistd.h>

namespace tunetrawl {

namespace {

// One fixed interpreter serves three uses: the pyftpdlib check, the server script and the password
// hashing.
const QString PythonPath = QStringLiteral("/usr/bin/python3");
// TUNETRAWL_INTEROP_DIR must expand to a string literal, because it is joined to the script name
// by literal concatenation.
const QString PyftpdScript = QStringLiteral(TUNETRAWL_INTEROP_DIR "/pyftpd_server.py");

// Only these four directories are searched, so a daemon in an sbin directory is found even when
// PATH lacks it; the result is empty when nothing is found.
QString program(const QString &name)
{
    return QStandardPaths::findExecutable(name,
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

// listen() with no port lets the kernel choose one; the probe closes when it leaves scope, and the
// port is handed to the server. It returns 0 when binding fails.
quint16 freePort(const QHostAddress &address)
{
    QTcpServer probe;
    return probe.listen(address) ? probe.serverPort() : 0;
}

// Owner gets rwx, group and others get r-x; the execute bit lets the server's user enter the root
// directory.
constexpr QFile::Permissions Readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

} // namespace

FtpServerProcess::FtpServerProcess(Kind kind)
    : m_kind(kind)
{
    // The server's stderr appears in the test output, while its stdout stays with QProcess.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The servers' own users (nobody, when the tests run as root) must reach the files.
    QFile::setPermissions(m_root.path(), Readable);
}

FtpServerProcess::~FtpServerProcess()
{
    // There is nothing to stop if start() never launched the server or the server has already
    // exited.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate() asks the server to stop. If it is still running after 3 s, kill() ends it, and
    // the second wait reaps it.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString FtpServerProcess::name(Kind kind)
{
    // Any kind other than PureFtpd is named pyftpdlib.
    return kind == Kind::PureFtpd ? QStringLiteral("pure_ftpd") : QStringLiteral("pyftpdlib");
}

QString FtpServerProcess::missing(Kind kind)
{
    if (kind == Kind::PureFtpd) {
        // pure-pw is required too, because prepareUser runs "pure-pw mkdb".
        if (program(QStringLiteral("pure-ftpd")).isEmpty()
            || program(QStringLiteral("pure-pw")).isEmpty())
            return QStringLiteral("pure-ftpd is not installed");
        // Debian builds it without its non-root mode: it refuses every login otherwise.
        if (::getuid() != 0)
            return QStringLiteral("Debian's pure-ftpd serves logins only when started as root");
        return {};
    }
    // Importing the module checks both at once: a missing interpreter, a crash, a nonzero exit or
    // a 10 s timeout all count as pyftpdlib not being installed.
    QProcess check;
    check.start(PythonPath, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
    if (!check.waitForFinished(10'000) || check.exitStatus() != QProcess::NormalExit
        || check.exitCode() != 0)
        return QStringLiteral("python3-pyftpdlib is not installed");
    return {};
}

bool FtpServerProcess::addFile(const QString &name, const QByteArray &body)
{
    // The name is taken relative to the served root, and an existing file is overwritten. A failed
    // open or a short write returns false.
    QFile file(m_root.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        return false;
    file.close();
    // The file is left readable by everyone (0644), so the server's user can read it.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                               | QFile::ReadOther);
}

QString FtpServerProcess::prepareUser(const Options &options)
{
    // pure-pw's own hash (argon2) takes seconds; a SHA-512 crypt hash serves as well.
    QProcess hash;
    // The password is passed as argv[1] rather than being spliced into the Python source, so
    // quotes or colons in it cannot break the script.
    hash.start(PythonPath,
               {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"),
                QStringLiteral(
                    "import crypt, sys; "
                    "print(crypt.crypt(sys.argv[1], crypt.mksalt(crypt.METHOD_SHA512)))"),
                options.password});
    // A timeout or a nonzero exit aborts the setup before any user file is written.
    if (!hash.waitForFinished(10'000) || hash.exitCode() != 0)
        return QStringLiteral("cannot hash the password");
    // The files are served as nobody: pure-ftpd refuses virtual users with root's ids.
    const QString uid = QStringLiteral("65534");
    const QString gid = QStringLiteral("65534");
    const QString passwd = m_state.filePath(QStringLiteral("passwd"));
    QFile file(passwd);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + passwd;
    // trimmed() drops the newline that print adds. The home is the root followed by "/./", and the
    // trailing colons fill the remaining empty fields of the line.
    file.write((options.user + QLatin1Char(':') + QString::fromLatin1(hash.readAll().trimmed())
                + QLatin1Char(':') + uid + QLatin1Char(':') + gid + QStringLiteral("::")
                + m_root.path() + QStringLiteral("/./::::::::::::\n"))
                   .toUtf8());
    file.close();
    // mkdb compiles the text file into users.pdb, which start() then passes to pure-ftpd with "-l
    // puredb:".
    QProcess mkdb;
    mkdb.start(program(QStringLiteral("pure-pw")),
               {QStringLiteral("mkdb"), m_state.filePath(QStringLiteral("users.pdb")),
                QStringLiteral("-f"), passwd});
    if (!mkdb.waitForFinished(10'000) || mkdb.exitCode() != 0)
        return QStringLiteral("pure-pw mkdb failed: ") + QString::fromLocal8Bit(mkdb.readAll());
    return {};
}

QString FtpServerProcess::start(const Options &options)
{
    // The address is kept for isListening(), which uses it to choose the IPv4 or IPv6 table.
    m_address = options.address;
    m_port = freePort(m_address);
    if (m_port == 0)
        return QStringLiteral("no free port on ") + m_address.toString();

    QString executable;
    QStringList arguments;
    if (m_kind == Kind::PureFtpd) {
        // pure-ftpd only gets a virtual user; Options::anonymous is not passed to it.
        if (options.user.isEmpty())
            return QStringLiteral("pure-ftpd is run with a virtual user only");
        if (const QString problem = prepareUser(options); !problem.isEmpty())
            return problem;
        executable = program(QStringLiteral("pure-ftpd"));
        arguments = {QStringLiteral("-S"),
                     m_address.toString() + QLatin1Char(',') + QString::number(m_port),
                     QStringLiteral("-l"),
                     QStringLiteral("puredb:") + m_state.filePath(QStringLiteral("users.pdb")),
                     QStringLiteral("-E"),
                     QStringLiteral("-H")};
        // A value of 0 adds no limit flag, which leaves the server's own default.
        if (options.maxUsers > 0)
            arguments << QStringLiteral("-c") << QString::number(options.maxUsers);
    } else {
        executable = PythonPath;
        // Each option that is set maps to one flag of the script; options left empty or false add
        // nothing.
        arguments = {PyftpdScript,
                     QStringLiteral("--host"),
                     m_address.toString(),
                     QStringLiteral("--port"),
                     QString::number(m_port),
                     QStringLiteral("--root"),
                     m_root.path()};
        if (!options.user.isEmpty())
            arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password")
                      << options.password;
        if (options.anonymous)
            arguments << QStringLiteral("--anonymous");
        if (options.maxUsers > 0)
            arguments << QStringLiteral("--max-users") << QString::number(options.maxUsers);
        if (options.noEpsv)
            arguments << QStringLiteral("--no-epsv");
        if (!options.masquerade.isEmpty())
            arguments << QStringLiteral("--masquerade") << options.masquerade;
    }

    m_process.start(executable, arguments);
    // program() returns an empty path for a missing executable, so that case also ends up here as
    // a start failure.
    if (!m_process.waitForStarted(10'000))
        return QStringLiteral("cannot start ") + executable + QStringLiteral(": ")
            + m_process.errorString();
    // The server's state is checked before the deadline, so a server that exits early is reported
    // with its exit code instead of as a timeout. Polling every 20 ms bounds the wait at about 15
    // s.
    const QDeadlineTimer deadline(15'000);
    while (!isListening()) {
        if (m_process.state() == QProcess::NotRunning)
            return name(m_kind) + QStringLiteral(" ended at once, exit code ")
                + QString::number(m_process.exitCode());
        if (deadline.hasExpired())
            return name(m_kind) + QStringLiteral(" does not listen on its port");
        QThread::msleep(20);
    }
    return {};
}

bool FtpServerProcess::isListening() const
{
    // Asked of the kernel, so that no probing connection takes one of the server's places.
    const bool six = m_address.protocol() == QAbstractSocket::IPv6Protocol;
    QFile table(six ? QStringLiteral("/proc/net/tcp6") : QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The tables list ports as four uppercase hex digits; for example, 2121 becomes "849" and then
    // "0849".
    const QByteArray port = QByteArray::number(m_port, 16).toUpper().rightJustified(4, '0');
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // simplified() collapses the leading padding and runs of spaces, so the split gives fields
        // in order. Only the port suffix of the local address is matched, whatever the address.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // fields: index, local address:port, remote address:port, state (0A = listening)
        if (fields.size() > 3 && fields[1].endsWith(':' + port) && fields[3] == "0A")
            return true;
    }
    return false;
}

} // namespace tunetrawl
