#include "platform/itemlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tunetrawl;

namespace {

constexpr qint32 Min32 = std::numeric_limits<qint32>::min();
constexpr qint32 Max32 = std::numeric_limits<qint32>::max();

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void expectSameItems(const ItemList &a, const ItemList &b)
{
    ASSERT_EQ(a.count(), b.count());
    for (int i = 0; i < a.count(); ++i) {
        ASSERT_EQ(a.caption(i), b.caption(i)) << "item " << i;
        ASSERT_EQ(a.text2(i), b.text2(i)) << "item " << i;
        ASSERT_EQ(a.number(i), b.number(i)) << "item " << i;
        ASSERT_EQ(a.icon(i), b.icon(i)) << "item " << i;
    }
}

class ListFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name = QStringLiteral("list.lst")) const { return m_dir.filePath(name); }

    // Saves `list` and loads it into a fresh list, which must hold the same items.
    void roundTrip(const ItemList &list)
    {
        ASSERT_TRUE(list.save(path()));
        ItemList back;
        ASSERT_TRUE(back.load(path()));
        expectSameItems(list, back);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ListFile, AwkwardValuesRoundTrip)
{
    struct Case
    {
        QString caption, text2;
        qint32 number;
        int icon;
    };
    const QChar marker(3);
    const std::vector<Case> cases = {
        {QString(QChar(0xFEFF)) + QStringLiteral("starts with a byte order mark"), {}, 0, 0},
        {QString(), QString(), 0, -1},
        {QStringLiteral("a\tb"), QStringLiteral("\t"), 1, 2},
        {QStringLiteral("line1\nline2\r\nline3\r"), QStringLiteral("\n"), -1, -1},
        {QStringLiteral("back\\slash \\t \\n \\\\ \\x41 \\"), QStringLiteral("C:\\dir\\"), 5, 5},
        {QString(marker) + QStringLiteral("1busy"), QString(QChar(0)) + QStringLiteral("nul"), 18, 16},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0), QString(QChar(0)), 0, 0},
        {QStringLiteral("#not a comment"), QStringLiteral("#"), Min32, Max32},
        {QStringLiteral("\\x23 literally"), QStringLiteral("ftp://u:p@host:21/#frag"), Max32, Min32},
        {QStringLiteral("Grüße, ça, Ωμέγα, 日本語"), QStringLiteral("ftp://höst/ä b.mp3"), 0, 0},
        {QString::fromUtf8("\xF0\x9F\x8E\xB5 music \xF0\x9D\x84\x9E"), QString::fromUtf8("\xF0\x90\x80\x80"), 0, 0},
        {QStringLiteral("del") + QChar(0x7F) + QStringLiteral(" nel") + QChar(0x85) + QChar(0x9F),
         QString(QChar(0xA0)) + QChar(0xFFFD), 7, 7},
        {QStringLiteral("   spaces   "), QStringLiteral(" "), 0, 0},
        {QStringLiteral("http://engine.example/search?q=|&x=1"), QStringLiteral("|"), 1, -1},
    };
    ItemList list;
    for (const auto &c : cases)
        list.append(c.caption, c.text2, c.number, c.icon);
    roundTrip(list);

    // The file stays one line per item, whatever the texts hold.
    const QByteArray bytes = readBytes(path());
    EXPECT_EQ(bytes.count('\n'), qsizetype(cases.size()));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.contains('\0'));
}

TEST_F(ListFile, EveryAsciiCodeAndNonBmpTextRoundTrip)
{
    ItemList list;
    QString all;
    for (char16_t code = 0; code <= 0x7F; ++code) {
        const QString one(QChar{code});
        list.append(one, one + QStringLiteral("x") + one, code, -code);
        all += one;
    }
    list.append(all, all);
    QString nonBmp;
    for (char32_t cp : {0x10000u, 0x1F3B5u, 0x1D11Eu, 0x10FFFFu, 0xE0041u})
        nonBmp += QString::fromUcs4(&cp, 1);
    list.append(nonBmp, nonBmp + all);
    roundTrip(list);
}

TEST_F(ListFile, WritesTheDocumentedFormat)
{
    ItemList list;
    list.append(QStringLiteral("Example Engine"), QStringLiteral("http://www.example.com/find?q=|"), 1, -1);
    list.append(QStringLiteral("#tag"), QStringLiteral("a\\b"), -3, 16);
    list.append(QString(QChar(3)) + QStringLiteral("3") + QChar(0), QStringLiteral("t\tn\nr\r"));
    ASSERT_TRUE(list.save(path()));
    EXPECT_EQ(readBytes(path()),
              QByteArray("Example Engine\thttp://www.example.com/find?q=|\t1\t-1\n"
                         "\\x23tag\ta\\\\b\t-3\t16\n"
                         "\\x033\\0\tt\\tn\\nr\\r\t0\t-1\n"));
}

TEST_F(ListFile, LoadsTheLinesThatParseAndSkipsTheRest)
{
    struct Expected
    {
        const char *caption, *text2;
        qint32 number;
        int icon;
    };
    struct Case
    {
        const char *name;
        QByteArray file;
        std::vector<Expected> items;
    };
    const std::vector<Case> cases = {
        {"CR LF line ends", "a\tb\t1\t2\r\nc\td\t3\t4\r\n", {{"a", "b", 1, 2}, {"c", "d", 3, 4}}},
        {"no final line end", "a\tb\t1\t2", {{"a", "b", 1, 2}}},
        {"missing trailing fields default", "only\nwith\tt2\nwith\tt2\t9\n",
         {{"only", "", 0, -1}, {"with", "t2", 0, -1}, {"with", "t2", 9, -1}}},
        {"empty and comment lines", "\n\r\n# comment\n#\tx\t1\t1\nreal\t\t0\t0\n\n", {{"real", "", 0, 0}}},
        {"bad numbers skip the line",
         "n1\tx\tone\t0\nn2\tx\t1\tminus\nn3\tx\t\t0\nn4\tx\t2147483648\t0\nn5\tx\t-2147483649\t0\n"
         "n6\tx\t1.5\t0\nn7\tx\t0x10\t0\nok\tx\t-2147483648\t2147483647\n",
         {{"ok", "x", Min32, Max32}}},
        {"blanks around numbers and a plus sign", "a\tb\t 7 \t+3\n", {{"a", "b", 7, 3}}},
        {"extra fields are ignored", "a\tb\t1\t2\tfuture\tmore\n", {{"a", "b", 1, 2}}},
        {"byte order mark", "\xEF\xBB\xBFhead\tx\t0\t0\n", {{"head", "x", 0, 0}}},
        {"unknown and cut-off escapes stay as written",
         "\\q\\x4\t\\xZZ\\\n\\x4", {{"\\q\\x4", "\\xZZ\\", 0, -1}, {"\\x4", "", 0, -1}}},
        {"escapes in either letter case", "\\x4a\\x4A\\x7e\t\\\\\\t\n", {{"JJ~", "\\\t", 0, -1}}},
        {"not UTF-8: read as Windows-1252", "a\xFF\xC3(\tb\t1\t1\n", {{"a\xC3\xBF\xC3\x83(", "b", 1, 1}}},
        {"lone CR inside a line is text", "a\rb\tc\n", {{"a\rb", "c", 0, -1}}},
        {"empty file", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path(), c.file));
        ItemList list;
        list.append(QStringLiteral("old contents"));
        ASSERT_TRUE(list.load(path()));
        ASSERT_EQ(list.count(), int(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(list.caption(int(i)), QString::fromUtf8(c.items[i].caption));
            EXPECT_EQ(list.text2(int(i)), QString::fromUtf8(c.items[i].text2));
            EXPECT_EQ(list.number(int(i)), c.items[i].number);
            EXPECT_EQ(list.icon(int(i)), c.items[i].icon);
            EXPECT_FALSE(list.isSelected(int(i)));
        }
        EXPECT_EQ(list.findCaption(QStringLiteral("old contents")), -1);
    }
}

TEST_F(ListFile, LoadingAMissingFileFailsAndKeepsTheItems)
{
    ItemList list;
    list.append(QStringLiteral("kept"));
    EXPECT_FALSE(list.load(path(QStringLiteral("missing.lst"))));
    EXPECT_FALSE(list.load(m_dir.path())); // a directory is no list file
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.findCaption(QStringLiteral("kept")), 0);
}

// A FIFO or a device behind the name would hang or fill the memory; a huge file is refused.
TEST_F(ListFile, LoadsOnlyRegularFilesOfBoundedSize)
{
    const QString fifo = path(QStringLiteral("fifo.lst"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path(QStringLiteral("zero.lst"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString huge = path(QStringLiteral("huge.lst"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(ItemList::MaxFileSize + 1)); // sparse: costs no disk
    }
    const struct {
        QString path;
        const char *reason;
    } cases[] = {{fifo, "Not a regular file"}, {zero, "Not a regular file"}, {huge, "larger than 64 MiB"}};
    for (const auto &c : cases) {
        ItemList list;
        list.append(QStringLiteral("kept"));
        EXPECT_FALSE(list.load(c.path)) << c.path.toStdString();
        EXPECT_TRUE(list.fileError().contains(QLatin1String(c.reason))) << list.fileError().toStdString();
        EXPECT_EQ(list.count(), 1);
    }
}

// Files from older tools are in the Western code page; their letters must survive a save.
TEST_F(ListFile, FileThatIsNotUtf8IsReadAsWindows1252)
{
    ASSERT_TRUE(writeBytes(path(), "Caf\xE9 \x80\t\x93q\x94 \x81\t1\t-1\r\n"
                                   "Tabs\ta\t2\t3" + QByteArray(3'000'000, '\t') + "\n"));
    ItemList list;
    ASSERT_TRUE(list.load(path()));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.caption(0), QStringLiteral(u"Café €"));
    EXPECT_EQ(list.text2(0), QStringLiteral(u"\u201Cq\u201D \u0081"));
    EXPECT_EQ(list.number(0), 1);
    EXPECT_EQ(list.icon(1), 3); // fields after the fourth are ignored
    roundTrip(list);
    EXPECT_TRUE(readBytes(path()).startsWith(QStringLiteral(u"Café €\t").toUtf8()));
}

TEST_F(ListFile, HundredThousandItemsRoundTripAndStayIndexed)
{
    ItemList list;
    for (int i = 0; i < 100000; ++i)
        list.append(QStringLiteral("Song %1\t%2").arg(i).arg(QChar(3)),
                    QStringLiteral("ftp://host%1/dir/track %2.mp3").arg(i % 97).arg(i), i * 3 - 150000,
                    i % 20);
    roundTrip(list);
    ItemList back;
    ASSERT_TRUE(back.load(path()));
    EXPECT_EQ(back.findText2(QStringLiteral("ftp://host59/dir/track 99969.mp3")), 99969);
    EXPECT_EQ(back.findCaption(QStringLiteral("Song 5\t") + QChar(3)), 5);
}

// Random bytes, and valid files with random damage: loading never crashes, and whatever
// was loaded saves and loads back unchanged.
TEST_F(ListFile, DamagedFilesLoadWhatTheyCan)
{
    std::mt19937 rng(77);
    auto byte = [&] { return char(std::uniform_int_distribution<int>(0, 255)(rng)); };
    static const char escapeBits[] = "\\x0123456789abcdefABCDEF\t\n\r#-+ \0\xC3\xA9\xF0\x9F\x8E";
    const QByteArray alphabet(escapeBits, sizeof escapeBits - 1);

    ItemList sample;
    for (int i = 0; i < 40; ++i)
        sample.append(QStringLiteral("c%1\\\t").arg(i), QStringLiteral("t\n%1").arg(i), i, i);
    ASSERT_TRUE(sample.save(path(QStringLiteral("sample.lst"))));
    const QByteArray valid = readBytes(path(QStringLiteral("sample.lst")));

    for (int round = 0; round < 150; ++round) {
        QByteArray data;
        if (round % 3 == 0) {
            data.resize(std::uniform_int_distribution<int>(0, 4000)(rng));
            for (char &c : data)
                c = byte();
        } else {
            data = valid;
            const int edits = std::uniform_int_distribution<int>(1, 30)(rng);
            for (int e = 0; e < edits && !data.isEmpty(); ++e) {
                const auto at = std::uniform_int_distribution<qsizetype>(0, data.size() - 1)(rng);
                const char c = round % 3 == 1 ? byte()
                                              : alphabet.at(std::uniform_int_distribution<qsizetype>(
                                                    0, alphabet.size() - 1)(rng));
                if (e % 3 == 0)
                    data.insert(at, c);
                else if (e % 3 == 1)
                    data[at] = c;
                else
                    data.truncate(at);
            }
        }
        ASSERT_TRUE(writeBytes(path(QStringLiteral("fuzz.lst")), data));
        ItemList list;
        ASSERT_TRUE(list.load(path(QStringLiteral("fuzz.lst"))));
        ASSERT_NO_FATAL_FAILURE(roundTrip(list)) << "round " << round;
    }
}

TEST_F(ListFile, SaveThatCannotWriteFailsAndKeepsThePreviousFile)
{
    ItemList list;
    list.append(QStringLiteral("new"));

    EXPECT_FALSE(list.save(m_dir.path())); // the path is a directory
    EXPECT_FALSE(list.fileError().isEmpty());
    EXPECT_TRUE(QFileInfo(m_dir.path()).isDir());
    EXPECT_FALSE(list.save(path(QStringLiteral("no/such/dir.lst"))));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("plain")), "x"));
    EXPECT_FALSE(list.save(path(QStringLiteral("plain/below.lst")))); // parent is a file

    if (geteuid() != 0) { // root writes into read-only directories anyway
        QDir(m_dir.path()).mkdir(QStringLiteral("ro"));
        const QString target = path(QStringLiteral("ro/list.lst"));
        ASSERT_TRUE(writeBytes(target, "previous\t\t0\t-1\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("ro"))).constData(), 0500), 0);
        EXPECT_FALSE(list.save(target));
        ::chmod(QFile::encodeName(path(QStringLiteral("ro"))).constData(), 0700);
        EXPECT_EQ(readBytes(target), QByteArray("previous\t\t0\t-1\n"));
    }
}

// A disk that fills up mid-save (here a file size limit, which binds root as well).
TEST_F(ListFile, SaveFailingMidWayKeepsThePreviousFile)
{
    const QByteArray previous("previous\tcontents\t1\t-1\n");
    ASSERT_TRUE(writeBytes(path(), previous));
    ItemList list;
    const QString longText(2000, QLatin1Char('z'));
    for (int i = 0; i < 2000; ++i)
        list.append(QString::number(i), longText);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        _exit(list.save(path()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the save should have reported the failure";
    EXPECT_EQ(readBytes(path()), previous);
}

TEST_F(ListFile, SaveWithOwnerOnlyPermissions)
{
    ItemList list;
    list.append(QStringLiteral("ftp://user:secret@host"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing a world-readable file" : "new file");
        const QString target = path(existing ? QStringLiteral("old.fav") : QStringLiteral("new.fav"));
        if (existing) {
            ASSERT_TRUE(writeBytes(target, "x"));
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
        }
        ASSERT_TRUE(list.save(target, ownerOnly));
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ItemList back;
        ASSERT_TRUE(back.load(target));
        expectSameItems(list, back);
    }
}

namespace {

// Size of a file in `dir` that process `pid` holds open, or -1.
qint64 openFileSizeIn(pid_t pid, const QString &dir)
{
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList fds = QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &fd : fds) {
        const QString link = QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd);
        if (!link.startsWith(dir + QLatin1Char('/')))
            continue;
        struct stat st{};
        if (::stat(QFile::encodeName(fdDir + QLatin1Char('/') + fd).constData(), &st) == 0)
            return st.st_size;
    }
    return -1;
}

} // namespace

TEST_F(ListFile, SaveKilledMidWayKeepsThePreviousFile)
{
    ItemList previousList;
    previousList.append(QStringLiteral("Corvane Laboratories"), QStringLiteral("|"), 1);
    previousList.append(QStringLiteral("Example Engine"), QStringLiteral("http://example.com/?q=|"), 0);

    // The texts share one buffer, so the list is cheap in memory but long on disk.
    const QString longText(400, QLatin1Char('w'));
    ItemList huge;
    int items = 100000;
    for (int i = 0; i < items; ++i)
        huge.append(QString::number(i), longText);

    bool killedMidWay = false;
    for (int attempt = 0; attempt < 4 && !killedMidWay; ++attempt) {
        ASSERT_TRUE(previousList.save(path()));
        const QByteArray before = readBytes(path());

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(huge.save(path()) ? 0 : 1);

        int status = 0;
        bool finished = false;
        for (int polls = 0; polls < 200000; ++polls) {
            if (waitpid(child, &status, WNOHANG) == child) {
                finished = true;
                break;
            }
            if (openFileSizeIn(child, m_dir.path()) >= 1024 * 1024)
                break;
            usleep(100);
        }
        if (!finished) {
            ::kill(child, SIGKILL);
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            killedMidWay = true;
            EXPECT_EQ(readBytes(path()), before);
            ItemList back;
            ASSERT_TRUE(back.load(path()));
            expectSameItems(previousList, back);
        } else {
            // The save outran the poll: try again with a longer list.
            for (int i = 0; i < items; ++i)
                huge.append(QString::number(items + i), longText);
            items *= 2;
        }
    }
    EXPECT_TRUE(killedMidWay) << "the child always finished its save before it could be killed";
}
