#include "platform/itemlist.h"
#include "retrieval/verifiedsites.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

const QString kMark = QString(QChar(3));

struct Sites : ::testing::Test
{
    QTemporaryDir dir;
    ItemList list;
    VerifiedSites sites{list, dir.path() + u'/'};

    QStringList entries() const
    {
        QStringList all;
        for (int i = 0; i < list.count(); ++i)
            all << list.caption(i);
        return all;
    }
};

TEST_F(Sites, ListedOncePerUserPasswordAndHost)
{
    sites.recordSite("anonymous", "a@b.c", "ftp.host.org", -1, VerifiedSites::Retrieved);
    // the same login on the same host, with a port, another marker or the host's case
    sites.recordSite("anonymous", "a@b.c", "ftp.host.org", 2121, VerifiedSites::Busy);
    sites.recordSite("anonymous", "a@b.c", "FTP.Host.org", -1, VerifiedSites::Retrieved);
    // another host that begins like it, another password, another user: new entries
    sites.recordSite("anonymous", "a@b.c", "ftp.host.org.uk", 2121, VerifiedSites::Busy);
    sites.recordSite("anonymous", "other", "ftp.host.org", -1, VerifiedSites::Stopped);
    sites.recordSite("bob", "a@b.c", "ftp.host.org", -1, VerifiedSites::Retrieved);
    // a listed site with a port is found again without one
    sites.recordSite("anonymous", "a@b.c", "ftp.host.org.uk", -1, VerifiedSites::Retrieved);

    EXPECT_EQ(entries(), (QStringList{
                             kMark + "3ftp://anonymous:a@b.c@ftp.host.org",
                             kMark + "1ftp://anonymous:a@b.c@ftp.host.org.uk:2121",
                             kMark + QChar(0) + "ftp://anonymous:other@ftp.host.org",
                             kMark + "3ftp://bob:a@b.c@ftp.host.org",
                         }));
}

TEST_F(Sites, DoubleClickOpensTheSelectedAddress)
{
    EXPECT_TRUE(sites.siteToOpen().isEmpty());
    sites.recordSite("u", "p", "ftp.host.org", 21, VerifiedSites::Busy);
    EXPECT_TRUE(sites.siteToOpen().isEmpty());
    list.setCurrentIndex(0);
    EXPECT_EQ(sites.siteToOpen(), "ftp://u:p@ftp.host.org:21");
}

TEST_F(Sites, DeleteSelectsTheFirstAndSavesAtOnce)
{
    EXPECT_FALSE(sites.removeSelected());
    sites.recordSite("u", "p", "one.host.org", -1, VerifiedSites::Retrieved);
    sites.recordSite("u", "p", "two.host.org", -1, VerifiedSites::Retrieved);
    list.setCurrentIndex(1);
    ASSERT_TRUE(sites.removeSelected());
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.currentIndex(), 0);

    ItemList reloaded;
    ASSERT_TRUE(reloaded.load(sites.filePath()));
    EXPECT_EQ(reloaded.count(), 1);

    ASSERT_TRUE(sites.removeSelected());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.currentIndex(), -1);
    ASSERT_TRUE(reloaded.load(sites.filePath()));
    EXPECT_EQ(reloaded.count(), 0);
}

TEST_F(Sites, FileSurvivesAReloadAndIsTheOwnersAlone)
{
    // An older file readable by everyone gets the owner-only permissions at start-up.
    {
        QFile old(sites.filePath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                           | QFileDevice::ReadOther);
    }
    sites.loadAtStartup();
    EXPECT_EQ(list.count(), 0);
    sites.recordSite("u", "secret", "ftp.host.org", 2121, VerifiedSites::Retrieved);
    sites.recordSite("anonymous", "x@y.z", "ftp.other.org", -1, VerifiedSites::Stopped);
    ASSERT_TRUE(sites.save());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(sites.filePath());
    EXPECT_EQ(permissions & others, QFileDevice::Permissions());
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    ItemList list2;
    VerifiedSites again{list2, dir.path() + u'/'};
    again.loadAtStartup();
    EXPECT_EQ(list2.count(), 2);
    for (int i = 0; i < list2.count(); ++i)
        EXPECT_EQ(list2.caption(i), list.caption(i));
}

TEST_F(Sites, MissingFileStartsEmptyAndIsCreated)
{
    sites.loadAtStartup();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(QFile::exists(sites.filePath()));
}

} // namespace
