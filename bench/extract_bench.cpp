// Result pages go through the real reception path: a fake connection delivers 16 KiB
// chunks, page reception appends them, link extraction cuts the anchors and the results
// tree classifies them. Throughput must stay linear in the page size (16 MiB at most 20
// times the 1 MiB time) and reach 200 MB/s. An HTML parser library extracting the same
// anchors from the whole page runs beside it as the reference.
#include "platform/appstate.h"
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/linkextractor.h"
#include "search/pagebuffer.h"
#include "search/pagereception.h"
#include "search/resultstree.h"
#include "settings/setup.h"
#include "support/fakedialogs.h"
#include "support/fakehttpconnection.h"
#include "support/testprogram.h"
#include "search/searchrun.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <memory>
#include <string>
#include <vector>

using namespace tunetrawl;

namespace {

constexpr qsizetype kChunk = 16 * 1024;

// A result page as search engines send them: blocks of about 750 bytes with eight
// anchors each (one per ~100 bytes): a title link with tags in its text, the media file
// (and a mirror of it, a duplicate), now and then a relative, an escaped FTP or an
// unwanted WAV copy, and the usual lyrics, related, cover and sponsored links.
QString makePage(qsizetype bytes)
{
    QString page = QStringLiteral("<html><head><title>Results for blue moon</title></head><body>\n"
                                  "<div id=\"nav\"><a href=\"/\">Home</a> <a href=\"/help.html\">Help</a></div>\n");
    page.reserve(bytes + 1024);
    for (int n = 0; page.size() < bytes; ++n) {
        const int site = n % 97;
        page += QStringLiteral(
                    "<div class=\"result\"><h3><a href=\"http://www.site%2.example/music/a%1/\" "
                    "class=\"t\">Blue Moon - <b>Artist %1</b> (live)</a></h3>\n"
                    "<p>3.2 MB, 128 kbps, 44.1 kHz stereo, %1 days old</p>\n"
                    "<a href=\"http://files%2.example/pub/mp3/blue_moon_%1.mp3\"><img src=\"/i/dl.gif\"> "
                    "Download</a> <a href=\"http://files%2.example/pub/mp3/blue_moon_%1.mp3\">mirror</a>\n"
                    "<a href=\"/lyrics?song=blue+moon&amp;id=%1\">Lyrics</a> | "
                    "<a href=\"/related?id=%1\">Related</a> | "
                    "<a href=\"http://www.site%2.example/music/a%1/cover.jpg\">Cover</a>\n")
                    .arg(n)
                    .arg(site);
        if (n % 3 == 0)
            page += QStringLiteral("<a href=\"/get/%1/blue%20moon.mp3\">Get it</a>\n").arg(n);
        else if (n % 3 == 1)
            page += QStringLiteral("<a href=ftp://ftp%2.example/pub/Blue%20Moon%20%1.mp3>FTP copy</a>\n")
                        .arg(n)
                        .arg(site);
        else
            page += QStringLiteral("<a href=\"http://files.example/v/clip%1.wav\" target=_blank>Clip</a>\n").arg(n);
        page += QStringLiteral("<a href=\"http://ads.example/click?c=%1&amp;t=blue+moon\">Sponsored</a></div>\n")
                    .arg(n);
    }
    page += QStringLiteral("</body></html>\n");
    return page;
}

// The whole program with fake connections; pages go through the real reception path.
struct Pipeline
{
    TestProgram t;
    ItemList &tree = t.program->tree();
    FakeHttpConnection &connection = t.fake(0);

    Pipeline()
    {
        ConnectionSlot &slot = t.program->search().reception().slot(0);
        slot.engineName = QStringLiteral("Bench");
        slot.addressTemplate = QStringLiteral("http://engine.example/find?q=|");
    }
};

void BM_ReceiveAndExtract(benchmark::State &state)
{
    const QString page = makePage(state.range(0) * 1024 * 1024);
    QStringList chunks;
    for (qsizetype at = 0; at < page.size(); at += kChunk)
        chunks << page.mid(at, kChunk);
    Pipeline p;
    FakeHttpConnection &connection = p.connection;
    for (auto _ : state) {
        state.PauseTiming();
        p.tree.clear();
        connection.notifyBegin();
        state.ResumeTiming();
        for (const QString &chunk : std::as_const(chunks))
            connection.notifyData(chunk);
        benchmark::DoNotOptimize(p.tree.count());
    }
    state.SetBytesProcessed(state.iterations() * page.toUtf8().size());
    state.counters["anchors_kept"] = p.tree.count();
}
BENCHMARK(BM_ReceiveAndExtract)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// A hostile page: distinct media anchors without closing tags and one "</a>" at the
// very end, so every anchor's text runs on over its successors. Bounded by the longest
// anchor text; shows that such a page costs seconds at worst, not hours.
void BM_PageWithoutClosingTags(benchmark::State &state)
{
    const qsizetype bytes = state.range(0) * 1024 * 1024;
    QString page;
    page.reserve(bytes + 64);
    for (int n = 0; page.size() < bytes; ++n)
        page += QStringLiteral("<a href=http://h.example/%1.mp3>Song %1 ").arg(n);
    page += QStringLiteral("</a>");
    QStringList chunks;
    for (qsizetype at = 0; at < page.size(); at += kChunk)
        chunks << page.mid(at, kChunk);
    Pipeline p;
    FakeHttpConnection &connection = p.connection;
    for (auto _ : state) {
        state.PauseTiming();
        p.tree.clear();
        connection.notifyBegin();
        state.ResumeTiming();
        for (const QString &chunk : std::as_const(chunks))
            connection.notifyData(chunk);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["anchors_kept"] = p.tree.count();
}
BENCHMARK(BM_PageWithoutClosingTags)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The scanner alone, anchors only counted: how much of the above is extraction.
void BM_ScanOnly(benchmark::State &state)
{
    const QString page = makePage(state.range(0) * 1024 * 1024);
    QStringList chunks;
    for (qsizetype at = 0; at < page.size(); at += kChunk)
        chunks << page.mid(at, kChunk);
    const bool stop = false;
    qsizetype anchors = 0;
    for (auto _ : state) {
        PageBuffer buffer;
        anchors = 0;
        for (const QString &chunk : std::as_const(chunks)) {
            buffer.append(chunk);
            LinkExtractor::ExtractLinks(buffer, stop, [&](QStringView, QStringView) { ++anchors; });
        }
    }
    state.SetBytesProcessed(state.iterations() * page.toUtf8().size());
    state.counters["anchors"] = double(anchors);
}
BENCHMARK(BM_ScanOnly)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

void collectAnchors(const GumboNode *node, std::vector<std::pair<std::string, std::string>> &out,
                    std::string *text)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
        if (text)
            *text += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    std::string anchorText;
    const bool isAnchor = node->v.element.tag == GUMBO_TAG_A;
    const GumboAttribute *href = isAnchor ? gumbo_get_attribute(&node->v.element.attributes, "href") : nullptr;
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        collectAnchors(static_cast<const GumboNode *>(children.data[i]), out,
                       href ? &anchorText : text);
    if (href)
        out.emplace_back(href->value, std::move(anchorText));
}

void BM_GumboReference(benchmark::State &state)
{
    const QByteArray page = makePage(state.range(0) * 1024 * 1024).toUtf8();
    size_t anchors = 0;
    for (auto _ : state) {
        GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(),
                                                       size_t(page.size()));
        std::vector<std::pair<std::string, std::string>> found;
        collectAnchors(output->root, found, nullptr);
        anchors = found.size();
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["anchors"] = double(anchors);
}
BENCHMARK(BM_GumboReference)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
