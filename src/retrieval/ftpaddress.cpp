#include "retrieval/ftpaddress.h"

#include "platform/textconv.h"
#include "retrieval/leadingnumber.h"

namespace tunetrawl {

namespace {

// Index of the first character after "ftp://".
constexpr qsizetype kAfterScheme = 6;

} // namespace

QString GetFTPDir(const QString &address)
{
    QString dir = QStringLiteral("/");
    if (address.count(u'/') > 3) {
        const qsizetype start = address.indexOf(u'/', kAfterScheme);
        if (start >= 0) {
            dir = address.mid(start);
            // Keep up to the last "/", unless that is the leading one.
            const qsizetype last = dir.lastIndexOf(u'/');
            if (last > 0)
                dir.truncate(last + 1);
        }
    }
    if (dir.size() > 1 && dir.endsWith(u"//"))
        dir.chop(1);
    return dir;
}

QString GetFileName(const QString &address)
{
    const qsizetype last = address.lastIndexOf(u'/');
    return last < 0 ? address : address.mid(last + 1);
}

QString GetFTPHost(const QString &address)
{
    QString host = address.mid(kAfterScheme);
    if (const qsizetype slash = host.indexOf(u'/'); slash >= 0)
        host.truncate(slash);
    else if (const qsizetype backslash = host.indexOf(u'\\'); backslash >= 0)
        host.truncate(backslash);
    if (const qsizetype at = host.indexOf(u'@'); at >= 0)
        host.remove(0, at + 1);
    if (const qsizetype colon = host.indexOf(u':'); colon >= 0)
        host.truncate(colon);
    return host;
}

namespace {

// The leading number after the first ":" of "host:port", when it is a TCP port.
void readPort(const QString &hostPart, FtpLogin &login)
{
    const qsizetype colon = hostPart.indexOf(u':');
    if (colon < 0)
        return;
    // Every TCP port counts: a port above 32767 is as real as 2121.
    const double number = leadingNumber(QStringView(hostPart).mid(colon + 1));
    if (const auto whole = TextConv::toInt32(number); whole && *whole >= 0 && *whole <= 65535)
        login.port = *whole;
}

} // namespace

FtpLogin GetFTPLogin(const QString &address)
{
    FtpLogin login;
    const qsizetype at = address.indexOf(u'@');
    if (at < 0) {
        // An anonymous link may name its port too ("ftp://host:2121/x.mp3"); ignoring it
        // would send the retrieval to another server's port.
        QString hostPart = address.mid(kAfterScheme);
        if (const qsizetype slash = hostPart.indexOf(u'/'); slash >= 0)
            hostPart.truncate(slash);
        readPort(hostPart, login);
        return login;
    }

    const QString userInfo = address.left(at).mid(kAfterScheme);
    if (const qsizetype colon = userInfo.indexOf(u':'); colon >= 0) {
        login.user = userInfo.left(colon);
        login.password = userInfo.mid(colon + 1);
    } else if (!userInfo.isEmpty()) {
        // "user@host" names the account; the password stays the anonymous one.
        login.user = userInfo;
    }

    QString hostPart = address.mid(at + 1);
    if (const qsizetype slash = hostPart.indexOf(u'/'); slash >= 0)
        hostPart.truncate(slash);
    readPort(hostPart, login);
    return login;
}

} // namespace tunetrawl
