#include "retrieval/ftpaddress.h"

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

const QString kAnon = QString::fromUtf16(kAnonymousPassword);

struct AddressCase
{
    const char *address;
    const char *dir;
    const char *file;
    const char *host;
    QString user;
    QString password;
    int port;
};

TEST(FtpAddress, SplitsLinksByCharacterPositions)
{
    const AddressCase cases[] = {
        {"ftp://ftp.host.org/file.mp3", "/", "file.mp3", "ftp.host.org", "anonymous", kAnon, -1},
        {"ftp://ftp.host.org/a/b/c.mp3", "/a/b/", "c.mp3", "ftp.host.org", "anonymous", kAnon, -1},
        {"ftp://user:secret@ftp.host.org:2121/pub/x.mp3", "/pub/", "x.mp3", "ftp.host.org",
         "user", "secret", 2121},
        // an anonymous link names its port too
        {"ftp://ftp.host.org:2121/x.mp3", "/", "x.mp3", "ftp.host.org", "anonymous", kAnon, 2121},
        {"ftp://127.0.0.1:40021/pub/x.mp3", "/pub/", "x.mp3", "127.0.0.1", "anonymous", kAnon, 40021},
        {"ftp://ftp.host.org//x.mp3", "/", "x.mp3", "ftp.host.org", "anonymous", kAnon, -1},
        {"ftp://ftp.host.org/dir/", "/dir/", "", "ftp.host.org", "anonymous", kAnon, -1},
        {"ftp://user:secret@ftp.host.org:99999/x.mp3", "/", "x.mp3", "ftp.host.org", "user",
         "secret", -1},
        {"ftp://user:secret@ftp.host.org:40021/x.mp3", "/", "x.mp3", "ftp.host.org", "user",
         "secret", 40021},
        // the first "@" ends the password; the rest leads the host name
        {"ftp://user:pa@ss@ftp.host.org/x.mp3", "/", "x.mp3", "ss@ftp.host.org", "user", "pa", -1},
        {"ftp://ftp.host.org\\dir\\x.mp3", "/", "ftp.host.org\\dir\\x.mp3", "ftp.host.org",
         "anonymous", kAnon, -1},
        {"ftp://user:@ftp.host.org/x.mp3", "/", "x.mp3", "ftp.host.org", "user", "", -1},
        // a user without a password logs in as that user with the anonymous password
        {"ftp://user@ftp.host.org/x.mp3", "/", "x.mp3", "ftp.host.org", "user", kAnon, -1},
        // the port is the leading number after the ":", halves to even
        {"ftp://u:p@h.host.org: 21x/x.mp3", "/", "x.mp3", "h.host.org", "u", "p", 21},
        {"ftp://u:p@h.host.org:20.5/x.mp3", "/", "x.mp3", "h.host.org", "u", "p", 20},
        {"ftp://u:p@h.host.org:/x.mp3", "/", "x.mp3", "h.host.org", "u", "p", 0},
        {"", "/", "", "", "anonymous", kAnon, -1},
    };
    for (const AddressCase &c : cases) {
        const QString address = QString::fromUtf8(c.address);
        SCOPED_TRACE(c.address);
        EXPECT_EQ(GetFTPDir(address), QString::fromUtf8(c.dir));
        EXPECT_EQ(GetFileName(address), QString::fromUtf8(c.file));
        EXPECT_EQ(GetFTPHost(address), QString::fromUtf8(c.host));
        const FtpLogin login = GetFTPLogin(address);
        EXPECT_EQ(login.user, c.user);
        EXPECT_EQ(login.password, c.password);
        EXPECT_EQ(login.port, c.port);
    }
}

} // namespace
