#include "search/linkextractor.h"
#include "search/pagebuffer.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include "anchor.h"

#include <gtest/gtest.h>

using namespace tunetrawl;

namespace {

// Feeds the chunks one by one, as page reception does, and collects the anchors.
struct Feeder
{
    PageBuffer page;
    bool stop = false;
    QList<Anchor> anchors;

    void feed(const QString &chunk)
    {
        page.append(chunk);
        LinkExtractor::ExtractLinks(page, stop, [this](QStringView address, QStringView text) {
            anchors.append({address.toString(), text.toString()});
        });
    }

    void end()
    {
        LinkExtractor::finish(page, [this](QStringView address, QStringView text) {
            anchors.append({address.toString(), text.toString()});
        });
    }
};

QList<Anchor> extractWhole(const QString &page)
{
    Feeder f;
    f.feed(page);
    f.end();
    return f.anchors;
}

QString asciiUpper(const QString &s)
{
    QString u = s;
    for (QChar &c : u)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return u;
}

// The cutting rules read literally, with copies and upper-cased copies everywhere,
// to check the indexed scanner against. `skip` carries where the next search for an
// anchor may start (behind the address last handed on).
struct Reference
{
    QString s;
    qsizetype skip = 0;
    QList<Anchor> anchors;

    void feed(const QString &chunk)
    {
        s += chunk;
        bool incomplete = false;
        while (!incomplete) {
            const qsizetype p = asciiUpper(s).indexOf(QLatin1String("A HREF"), skip);
            if (p < 0)
                break;
            s = s.mid(p);
            skip = 0;
            const QString anchorStart = s;
            const qsizetype eq = s.indexOf(u'=');
            if (eq < 0) {
                incomplete = true;
                break;
            }
            s = s.mid(eq + 1);
            while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'"'))
                s.remove(0, 1);
            if (s.contains(u'>') && asciiUpper(s).contains(QLatin1String("</A>"))) {
                const qsizetype gt = s.indexOf(u'>');
                QString address = s.left(gt);
                QString text = s.mid(gt + 1);
                const qsizetype close = asciiUpper(text).indexOf(QLatin1String("</A>"));
                if (close >= 0)
                    text = text.left(close);
                if (text.size() == 1)
                    text.clear();
                text = text.left(LinkExtractor::kMaxAnchorText);
                if (address.contains(u' ') || address.contains(u'"'))
                    while (!address.isEmpty() && (address.back() == u' ' || address.back() == u'"'))
                        address.chop(1);
                const qsizetype quote = address.indexOf(u'"');
                if (quote >= 0)
                    address = address.left(quote);
                anchors.append({address, text});
                skip = gt + 1;
            } else {
                // An anchor whose end has not arrived yet stays whole.
                s = anchorStart;
                incomplete = true;
            }
        }
    }
};

TEST(ExtractLinks, AnchorForms)
{
    struct Case
    {
        const char *page;
        QList<Anchor> expected;
    };
    const QList<Case> cases{
        {"<a href=\"/music/x.mp3\">X-Song</a>", {{"/music/x.mp3", "X-Song"}}},
        {"<A HREF = \"song.mp3\" >Song</A>", {{"song.mp3", "Song"}}},
        {"<a href=\"a.mp3\" target=\"_blank\">A</a>", {{"a.mp3", ""}}},
        {"<a  href=\"x.mp3\">X</a>", {}},
        {"<A HREF=song.mp3 TARGET=x>S</A>", {{"song.mp3 TARGET=x", ""}}},
        // an anchor without its own "</A>" is completed by the next one
        {"<a href=x.mp3>X <a href=y.mp3>Yo</a>", {{"x.mp3", "X <a href=y.mp3>Yo"}, {"y.mp3", "Yo"}}},
        // a text without any "</A>" after its ">" runs to the end of the buffer
        {"<a href=x.mp3</a> tail", {{"x.mp3</a", " tail"}}},
        {"<a href=\"x.mp3\">Two lines\r\nhere</A>", {{"x.mp3", "Two lines\r\nhere"}}},
        {"no anchors at all", {}},
        // an "A HREF" inside the address of an anchor already handed on is not an anchor
        {"<a href=\"x.mp3 a href=y.mp3\">Tune</a>", {{"x.mp3 a href=y.mp3", "Tune"}}},
        {"<a href=\"x.mp3\">never closed", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(extractWhole(QString::fromUtf8(c.page)), c.expected) << c.page;
}

TEST(ExtractLinks, KeepsTheRestForPageErrors)
{
    Feeder f;
    f.feed("<a href=a.mp3>A1</a> 302 Moved Temporarily");
    EXPECT_TRUE(f.page.rest().contains(u"302 Moved Temporarily"));
    EXPECT_TRUE(f.page.rest().startsWith(u"a.mp3>"));

    Feeder before;
    before.feed("302 Moved Temporarily <a href=a.mp3>A1</a>");
    EXPECT_FALSE(before.page.rest().contains(u"302"));

    Feeder none;
    none.feed("404 Object Not Found, no links");
    EXPECT_EQ(none.page.rest(), u"404 Object Not Found, no links");
}

TEST(ExtractLinks, AnAnchorCutByAChunkEndIsFoundWhenTheRestArrives)
{
    Feeder beforeEquals;
    beforeEquals.feed("<a href");
    beforeEquals.feed("=\"x.mp3\">Ex</a>");
    EXPECT_EQ(beforeEquals.anchors, (QList<Anchor>{{"x.mp3", "Ex"}}));

    // Cut after its "=": the anchor is kept whole, not lost.
    Feeder afterEquals;
    afterEquals.feed("<a href=\"x.m");
    EXPECT_EQ(afterEquals.page.rest(), u"a href=\"x.m");
    afterEquals.feed("p3\">Ex</a><a href=y.mp3>Why</a>");
    EXPECT_EQ(afterEquals.anchors, (QList<Anchor>{{"x.mp3", "Ex"}, {"y.mp3", "Why"}}));
}

TEST(ExtractLinks, EveryCutOfAPageFindsWhatTheWholePageFinds)
{
    const QString page = QStringLiteral(
        "<html><b>x</b><A HREF=\"http://h/one.mp3\">One</A> <a href = 'q'>Two <i>it</i></a>\n"
        "<a href=/three.mp3 target=x>3</a><a href=\"four.mp3\"</a>text</a>"
        "<p>end 404 File Not Found</p><a href=five.mp3</a>to the end");
    const QList<Anchor> whole = extractWhole(page);
    ASSERT_EQ(whole.size(), 5);
    EXPECT_EQ(whole[3], (Anchor{"four.mp3", "text"}));
    EXPECT_EQ(whole[4], (Anchor{"five.mp3</a", "to the end"}));
    Feeder w;
    w.feed(page);
    w.end();
    for (qsizetype cut = 0; cut <= page.size(); ++cut) {
        Feeder f;
        f.feed(page.left(cut));
        f.feed(page.mid(cut));
        f.end();
        EXPECT_EQ(f.anchors, whole) << "cut at " << cut;
        EXPECT_EQ(f.page.rest(), w.page.rest()) << "cut at " << cut;
    }
}

TEST(ExtractLinks, MatchesTheLiteralRulesOnRandomPagesAndChunkings)
{
    // Fragments chosen to meet every rule: anchors in both cases, stray "=", quotes,
    // blanks, missing and doubled closing tags, tags inside texts, non-ASCII and NUL.
    const QStringList parts{
        "<a href=",    "<A HREF=\"", "a href",  " HREF", "A  HREF=", "=",    " ",     "\"",
        ">",           "</a>",       "</A>",    "</a",   "<",        "/",    "x.mp3", "http://h/y.wav",
        "text",        "<b>",        "</b>",    "@@@",   "\r\n",     "é",    QString(QChar(0)), "a",
        "aa href='z'", "%20",        "\"\"  ",
    };
    QRandomGenerator rng(20240607);
    qsizetype found = 0;
    for (int round = 0; round < 400; ++round) {
        QString page;
        const int tokens = 20 + int(rng.bounded(200));
        for (int t = 0; t < tokens; ++t)
            page += parts.at(int(rng.bounded(qsizetype(parts.size()))));

        // The rules read on the whole page, the scanner fed in random chunks.
        Feeder fast;
        Reference slow;
        slow.feed(page);
        qsizetype at = 0;
        while (at < page.size()) {
            const qsizetype n = 1 + rng.bounded(qsizetype(rng.bounded(2) ? 8 : 200));
            fast.feed(page.mid(at, n));
            at += n;
        }
        fast.end();
        ASSERT_EQ(fast.anchors, slow.anchors) << page.toStdString();
        ASSERT_EQ(fast.page.rest(), slow.s) << page.toStdString();
        found += fast.anchors.size();
    }
    EXPECT_GT(found, 1000); // the fragments do make anchors
}

TEST(ExtractLinks, StopLeavesTheRestInTheBuffer)
{
    Feeder f;
    f.stop = true;
    f.feed("<a href=x.mp3>Ex</a>");
    EXPECT_TRUE(f.anchors.isEmpty());
    EXPECT_EQ(f.page.rest(), u"<a href=x.mp3>Ex</a>");
    f.stop = false;
    f.feed("");
    EXPECT_EQ(f.anchors, (QList<Anchor>{{"x.mp3", "Ex"}}));
}

TEST(ExtractLinks, BadInputNeitherCrashesNorHangs)
{
    QRandomGenerator rng(7);
    QString garbage(1 << 20, Qt::Uninitialized);
    for (QChar &c : garbage)
        c = QChar(char16_t(rng.bounded(rng.bounded(4) ? 128 : 65536)));
    for (qsizetype i = 0; i < garbage.size(); i += 997)
        garbage[i] = QChar(0);
    Feeder f;
    for (qsizetype at = 0; at < garbage.size(); at += 16384)
        f.feed(garbage.mid(at, 16384));

    // 8 Mi characters without any "=": the anchor start is kept, scanned once.
    Feeder noEquals;
    noEquals.feed("<a href");
    const QString filler(16384, u'x');
    for (int i = 0; i < 512; ++i)
        noEquals.feed(filler);
    EXPECT_TRUE(noEquals.anchors.isEmpty());
    EXPECT_EQ(noEquals.page.size(), 6 + 512 * 16384); // from "a href" on

    // A text that runs to the end of a large buffer is cut to the longest anchor text.
    Feeder open;
    open.feed("<a href=x.mp3</a>" + QString(1 << 22, u'y'));
    ASSERT_EQ(open.anchors.size(), 1);
    EXPECT_EQ(open.anchors[0].text.size(), LinkExtractor::kMaxAnchorText);
}

TEST(ExtractLinks, ConsumedTextIsDropped)
{
    Feeder f;
    const QString anchor = QStringLiteral("<a href=\"http://h/x.mp3\">X</a> filler filler\n");
    for (int i = 0; i < 10000; ++i)
        f.feed(anchor);
    EXPECT_EQ(f.anchors.size(), 10000);
    EXPECT_LT(f.page.size(), anchor.size());
}

TEST(ExtractLinks, AStretchWithoutAnchorsKeepsLittleAndCutAnchorsAreStillFound)
{
    // 50 MiB in 64 KiB chunks; now and then an anchor cut somewhere across two chunks.
    QString filler;
    while (filler.size() < 64 * 1024)
        filler += QStringLiteral("no links here, a h= ref; \"quoted\" > </b> ");
    filler.truncate(64 * 1024);
    Feeder f;
    QList<Anchor> expected;
    QString carried;
    qsizetype most = 0;
    for (int i = 0; i < 800; ++i) {
        QString chunk = carried + filler;
        carried.clear();
        if (i % 40 == 39) {
            const QString anchor = QStringLiteral("<A HREF = \"http://h/%1.mp3\">Song %1</A>").arg(i);
            const qsizetype cut = (i / 40) * 3 % (anchor.size() + 1);
            chunk += anchor.left(cut);
            carried = anchor.mid(cut);
            expected.append({QStringLiteral("http://h/%1.mp3").arg(i), QStringLiteral("Song %1").arg(i)});
        }
        f.feed(chunk);
        most = std::max(most, f.page.storedBytes());
    }
    f.feed(carried);
    EXPECT_EQ(f.anchors, expected);
    EXPECT_LT(most, 4 * PageBuffer::kKeptRest);
    EXPECT_LE(f.page.size(), PageBuffer::kKeptRest);
}

TEST(ExtractLinks, BlanksAfterTheEqualsAreSkippedOnceWhateverTheChunks)
{
    Feeder f;
    f.feed("<a href=");
    const QString blanks(1024, u' ');
    for (int i = 0; i < 2048; ++i)
        f.feed(i % 2 ? blanks : QString(1024, u'"'));
    f.feed("x.mp3>Ex</a>");
    EXPECT_EQ(f.anchors, (QList<Anchor>{{"x.mp3", "Ex"}}));
    EXPECT_EQ(f.page.valueSkipSteps(), 2048 * 1024);
}

TEST(CutandStore, Escapes)
{
    const QList<std::pair<QString, QString>> cases{
        {"my%20song.mp3", "my song.mp3"},
        {"a%2Fb", "a/b"},
        {"a%2fb", "a/b"},
        {"100%.mp3", "100 p3"},
        {"%2541", "A"},    // a decoded "%" is decoded again
        {"%252541", "A"},
        {"end%", "end "},
        {"end%4", "end "},
        {"%zz%41", " A"},
        {"no escapes", "no escapes"},
        {"%%41", " 1"},
        {"", ""},
    };
    for (const auto &[in, out] : cases) {
        QString s = in;
        LinkExtractor::CutandStore(s);
        EXPECT_EQ(s, out) << in.toStdString();
    }
}

} // namespace
