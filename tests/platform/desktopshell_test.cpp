/*
 * Tests DesktopShell by pointing it at two shell scripts written into a temporary directory. The
 * "query" script logs its arguments and prints player.desktop when its third argument is listed in
 * "associated". The "opener" script records its first argument and its argument count. SetUp makes
 * that directory the working directory so that relative targets resolve inside it, and TearDown
 * restores the previous one. The tests check the returned ShellResult, what the opener received
 * and which MIME types were asked for. The last test calls the static plan() without any scripts.
 */
#include "platform/desktopshell.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tunetrawl;

using namespace std::chrono_literals;

namespace {

// Stand-ins for xdg-mime and xdg-open that record how they were called. The query answers
// with an application for the MIME types listed in the file "associated".
class Shell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        // grep -Fxq matches the third argument as a whole fixed line, and "--" keeps a type that
        // starts with a dash from being read as an option. With no "associated" file, grep fails
        // quietly and the script prints nothing.
        writeScript(QStringLiteral("query"),
                    "printf '%s\\n' \"$@\" >> \"$d/query.log\"\n"
                    "if grep -Fxq -- \"$3\" \"$d/associated\" 2>/dev/null; then echo player.desktop; fi\n");
        // The count is written to a temporary file and then moved into place, so opened.count only
        // appears once complete, and openerRan() never sees it half-written.
        writeScript(QStringLiteral("opener"),
                    "printf '%s' \"$1\" > \"$d/opened.arg\"\n"
                    "printf '%s' \"$#\" > \"$d/count.tmp\" && mv \"$d/count.tmp\" \"$d/opened.count\"\n");
    }
    void TearDown() override { QDir::setCurrent(m_oldCwd); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void writeScript(const QString &name, const QByteArray &body)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each script begins by setting d to the temporary directory, so its log and marker files
        // land there whatever the working directory is.
        f.write("#!/bin/sh\nd='" + QFile::encodeName(m_dir.path()) + "'\n" + body);
        f.close();
        // The owner's execute bit lets the script be run directly through its shebang line.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    void associate(const QStringList &types)
    {
        QFile f(path(QStringLiteral("associated")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One type per line, with a final newline, matching grep's whole-line match.
        f.write(types.join(QLatin1Char('\n')).toUtf8() + "\n");
    }
    void touch(const QString &name)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList queriedTypes() const
    {
        // Each query logs its three arguments, one per line.
        QStringList lines = QString::fromUtf8(read(QStringLiteral("query.log"))).split(QLatin1Char('\n'),
                                                                                     Qt::SkipEmptyParts);
        QStringList types;
        // Log lines come in groups of three; the check i + 2 < size ignores a trailing incomplete
        // group. The EXPECTs require every lookup to be called as "query default <type>".
        for (int i = 0; i + 2 < lines.size(); i += 3) {
            EXPECT_EQ(lines[i], QStringLiteral("query"));
            EXPECT_EQ(lines[i + 1], QStringLiteral("default"));
            types << lines[i + 2];
        }
        return types;
    }
    // Waits for the detached opener to record its arguments.
    bool openerRan()
    {
        // qWaitFor keeps processing events while it polls, for up to 10 s.
        return QTest::qWaitFor([&] { return QFile::exists(path(QStringLiteral("opened.count"))); }, 10000);
    }

    // Each call builds a fresh DesktopShell with the given limit; QCoro::waitFor runs the event
    // loop until the coroutine returns.
    ShellResult open(const QString &target, std::chrono::milliseconds limit = 10s)
    {
        DesktopShell shell(path(QStringLiteral("query")), path(QStringLiteral("opener")), limit);
        return QCoro::waitFor(shell.open(target));
    }

    QTemporaryDir m_dir;
    QString m_oldCwd;
};

} // namespace

TEST_F(Shell, HandsAFileToItsApplicationAsOneArgument)
{
    // The name holds quotes, a semicolon, $( ), backticks and an ampersand. If any shell
    // interpreted it, a "pwned" file would appear; instead the opener must get it as one literal
    // argument.
    const QString name = QStringLiteral("a b 'single' \"double\"; $(touch pwned) `touch pwned2` & x.mp3");
    touch(name);
    const QString type = QMimeDatabase().mimeTypeForFile(path(name)).name();
    associate({type});

    EXPECT_EQ(open(name), ShellResult::Started);
    ASSERT_TRUE(openerRan());
    EXPECT_EQ(read(QStringLiteral("opened.count")), "1");
    // The relative name resolves against the working directory, so the opener receives the
    // absolute path(name).
    EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("opened.arg"))), path(name));
    EXPECT_EQ(queriedTypes(), QStringList{type});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("pwned2"))));
}

TEST_F(Shell, HandsAnAddressOnUnchanged)
{
    struct Case
    {
        QString target, type;
    };
    const Case cases[] = {
        {QStringLiteral("http://example.com/a b?q=$(touch pwned)&x='y';z"), QStringLiteral("x-scheme-handler/http")},
        {QStringLiteral("HTTPS://Example.com/"), QStringLiteral("x-scheme-handler/https")},
        {QStringLiteral("FTP://user:pw@host:2121/dir/song.mp3"), QStringLiteral("x-scheme-handler/ftp")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // Clearing the markers before each case makes openerRan() wait for this case's run, and
        // makes queriedTypes() see only this case's lookups.
        QFile::remove(path(QStringLiteral("opened.count")));
        QFile::remove(path(QStringLiteral("query.log")));
        associate({c.type});
        EXPECT_EQ(open(c.target), ShellResult::Started);
        ASSERT_TRUE(openerRan());
        EXPECT_EQ(read(QStringLiteral("opened.count")), "1");
        EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("opened.arg"))), c.target);
        EXPECT_EQ(queriedTypes(), QStringList{c.type});
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("pwned"))));
}

TEST_F(Shell, NoAssociationIsToldApart)
{
    touch(QStringLiteral("song.mp3"));
    associate({QStringLiteral("text/html")});
    // With only text/html associated, neither the file nor the ftp address finds an application.
    EXPECT_EQ(open(QStringLiteral("song.mp3")), ShellResult::NoApplication);
    EXPECT_EQ(open(QStringLiteral("ftp://host/x.mp3")), ShellResult::NoApplication);
    // The 100 ms wait gives an opener that was started anyway time to leave its marker.
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("opened.count"))));
    // Every type the file belongs to was asked, never the catch-all for any bytes.
    EXPECT_FALSE(queriedTypes().contains(QStringLiteral("application/octet-stream")));
}

TEST_F(Shell, AnApplicationForAParentTypeCounts)
{
    touch(QStringLiteral("notes.c"));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path(QStringLiteral("notes.c")));
    // The assertion guards the premise that the local MIME database lists text/plain among the
    // ancestors of the type of a .c file.
    ASSERT_TRUE(type.allAncestors().contains(QStringLiteral("text/plain"))) << type.name().toStdString();
    associate({QStringLiteral("text/plain")});
    EXPECT_EQ(open(QStringLiteral("notes.c")), ShellResult::Started);
    // The first lookup is the file's own type, and the last is text/plain, where the match was
    // found.
    EXPECT_EQ(queriedTypes().first(), type.name());
    EXPECT_EQ(queriedTypes().last(), QStringLiteral("text/plain"));
    ASSERT_TRUE(openerRan());
}

TEST_F(Shell, ATargetStartingWithADashIsNoOption)
{
    const QString name = QStringLiteral("-n --help.mp3");
    touch(name);
    associate({QMimeDatabase().mimeTypeForFile(path(name)).name()});
    EXPECT_EQ(open(name), ShellResult::Started);
    ASSERT_TRUE(openerRan());
    const QString arg = QString::fromUtf8(read(QStringLiteral("opened.arg")));
    EXPECT_EQ(arg, path(name));
    // A leading '/' keeps the opener from reading "-n --help.mp3" as options.
    EXPECT_TRUE(arg.startsWith(QLatin1Char('/')));

    // "--version" has no scheme and names no existing file, so it is rejected before any tool
    // runs.
    EXPECT_EQ(open(QStringLiteral("--version")), ShellResult::NotFound);
}

TEST_F(Shell, FailuresAreReported)
{
    touch(QStringLiteral("song.mp3"));
    const QString mp3 = QMimeDatabase().mimeTypeForFile(path(QStringLiteral("song.mp3"))).name();
    associate({mp3});

    EXPECT_EQ(open(QStringLiteral("missing.mp3")), ShellResult::NotFound);
    EXPECT_EQ(open(QString()), ShellResult::NotFound);
    // Neither a missing file nor an empty target may run the query script.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("query.log")))) << "nothing to ask for a missing file";

    {
        // A tool path that does not exist, whether for the query or the opener, yields Failed.
        DesktopShell noQueryTool(path(QStringLiteral("no-such-query")), path(QStringLiteral("opener")));
        EXPECT_EQ(QCoro::waitFor(noQueryTool.open(QStringLiteral("song.mp3"))), ShellResult::Failed);
        DesktopShell noOpener(path(QStringLiteral("query")), path(QStringLiteral("no-such-opener")));
        EXPECT_EQ(QCoro::waitFor(noOpener.open(QStringLiteral("song.mp3"))), ShellResult::Failed);
    }

    // A query that exits with status 3 counts as a failure, not as "no application".
    writeScript(QStringLiteral("query"), "exit 3\n");
    EXPECT_EQ(open(QStringLiteral("song.mp3")), ShellResult::Failed);

    // exec makes the query process itself the 30-second sleep. The 300 ms limit must end the wait
    // well under 5 s, and the opener must never run.
    writeScript(QStringLiteral("query"), "exec sleep 30\n");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(open(QStringLiteral("song.mp3"), 300ms), ShellResult::Failed);
    EXPECT_LT(clock.elapsed(), 5000);
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("opened.count"))));
}

TEST_F(Shell, TheShellObjectMayGoAwayWhileItOpens)
{
    // The query answers only after 0.2 s, by which time the DesktopShell is destroyed. The pending
    // task must still finish with Started and run the opener.
    writeScript(QStringLiteral("query"), "sleep 0.2\necho player.desktop\n");
    auto shell = std::make_unique<DesktopShell>(path(QStringLiteral("query")), path(QStringLiteral("opener")));
    auto task = shell->open(QStringLiteral("https://example.com/"));
    shell.reset();
    EXPECT_EQ(QCoro::waitFor(task), ShellResult::Started);
    ASSERT_TRUE(openerRan());
    EXPECT_EQ(read(QStringLiteral("opened.arg")), "https://example.com/");
}

TEST(ShellPlan, TellsAddressesFromFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("my song.mp3"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // A mixed-case scheme is lowercased for the handler type, while the opener argument keeps the
    // original case.
    const auto web = DesktopShell::plan(QStringLiteral("Http://host/x"));
    ASSERT_TRUE(web);
    EXPECT_EQ(web->mimeTypes, QStringList{QStringLiteral("x-scheme-handler/http")});
    EXPECT_EQ(web->openerArgument, QStringLiteral("Http://host/x"));

    const auto viaUrl = DesktopShell::plan(QUrl::fromLocalFile(file).toString());
    ASSERT_TRUE(viaUrl);
    EXPECT_EQ(viaUrl->openerArgument, file);
    EXPECT_EQ(viaUrl->mimeTypes.first(), QMimeDatabase().mimeTypeForFile(file).name());

    const auto directory = DesktopShell::plan(dir.path());
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->mimeTypes.first(), QStringLiteral("inode/directory"));

    // The opener argument stops at the NUL, so nothing after it reaches the opener.
    const auto withNul = DesktopShell::plan(QStringLiteral("ftp://host/a.mp3") + QChar(0) + QStringLiteral("rest"));
    ASSERT_TRUE(withNul);
    EXPECT_EQ(withNul->openerArgument, QStringLiteral("ftp://host/a.mp3"));

    EXPECT_FALSE(DesktopShell::plan(QStringLiteral("www.example.com")));  // no scheme: a file name
    EXPECT_FALSE(DesktopShell::plan(dir.filePath(QStringLiteral("gone.mp3"))));
}
