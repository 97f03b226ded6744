#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tunetrawl {

// A real FTP server from the system's packages, run by the test on a free loopback port
// and stopped with it. Files are served from root(); put them there before fetching.
// pure-ftpd needs root (Debian's build has no non-root mode); pyftpdlib runs as anyone.
class FtpServerProcess final {
public:
    enum class Kind { PureFtpd, Pyftpdlib };

    struct Options {
        QHostAddress address = QHostAddress::LocalHost;
        // A virtual user; empty: anonymous only (pyftpdlib).
        QString user;
        QString password;
        bool anonymous = false;
        // Control connections allowed at once; 0: the server's default.
        int maxUsers = 0;
        // pyftpdlib only: no EPSV, and the address its PASV replies name.
        bool noEpsv = false;
        QString masquerade;
    };

    explicit FtpServerProcess(Kind kind);
    ~FtpServerProcess();
    FtpServerProcess(const FtpServerProcess &) = delete;
    FtpServerProcess &operator=(const FtpServerProcess &) = delete;

    static QString name(Kind kind);
    // Empty when the server's programs are installed, else what is missing.
    static QString missing(Kind kind);

    // Starts the server and waits until it listens; returns what went wrong, or empty.
    QString start(const Options &options);
    quint16 port() const { return m_port; }
    QString root() const { return m_root.path(); }
    // Writes a file under root() that the server's user may read.
    bool addFile(const QString &name, const QByteArray &body);

private:
    QString prepareUser(const Options &options);
    bool isListening() const;

    Kind m_kind;
    QTemporaryDir m_root;
    QTemporaryDir m_state;
    QProcess m_process;
    QHostAddress m_address;
    quint16 m_port = 0;
};

} // namespace tunetrawl
