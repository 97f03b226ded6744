#pragma once

#include <QString>

namespace tunetrawl {

// Splitting an FTP link ("ftp://[user:password@]host[:port]/path/file") into what one
// retrieval needs. These work on character positions, not on a URL grammar: the first
// six characters are taken as the scheme without looking at them, and every search
// for a character is exact.

// Sent as the password of an anonymous login; servers ask for an e-mail address.
inline constexpr char16_t kAnonymousPassword[] = u"tunetrawl@example.com";

struct FtpLogin
{
    QString user = QStringLiteral("anonymous");
    QString password = QString::fromUtf16(kAnonymousPassword);
    // -1: the address names no port (the client keeps the port it used last).
    int port = -1;
};

// The directory on the server, beginning and ending with "/".
QString GetFTPDir(const QString &address);
// The text after the last "/" (empty when the address ends with "/"); the whole
// address when it has no "/".
QString GetFileName(const QString &address);
// The bare host name.
QString GetFTPHost(const QString &address);
// The login named by the address, or the anonymous login, and the port the address names.
FtpLogin GetFTPLogin(const QString &address);

} // namespace tunetrawl
