// Result pages go through the real reception path: a fake connection delivers chunks,
// page reception appends them, one of the two link scanners cuts the anchors and the
// results tree classifies them. Both scanners run on a page dense with anchors and on a
// page shaped like today's result pages (mostly inline scripts, styles and SVG), next to
// an HTML parser library and a bare memchr search for "href" over the same bytes: the
// parser is the reference, the memchr search the ceiling. Targets: 1 GB/s end to end for
// the literal scanner, 600 MB/s for the thorough one, on both pages; throughput linear in
// the page size and in the number of chunks, whatever is cut where.
#include "app/program.h"
#include "platform/itemlist.h"
#include "search/linkextractor.h"
#include "search/pagebuffer.h"
#include "search/pagereception.h"
#include "search/searchrun.h"
#include "search/thoroughscanner.h"
#include "settings/setup.h"
#include "support/fakehttpconnection.h"
#include "support/testprogram.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace tunetrawl;

namespace {

constexpr qsizetype kMiB = 1024 * 1024;
constexpr qsizetype kChunk = 16 * 1024;

enum class Scanner { Literal, Thorough };

const char *scannerName(Scanner s) { return s == Scanner::Literal ? "literal" : "thorough"; }

// A result page as search engines sent them: blocks of about 750 bytes with eight
// anchors each (one per ~100 bytes): a title link with tags in its text, the media file
// (and a mirror of it, a duplicate), now and then a relative, an escaped FTP or an
// unwanted WAV copy, and the usual lyrics, related, cover and sponsored links.
QByteArray densePage(qsizetype bytes)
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
    return page.toUtf8();
}

// Deterministic filler for scripts, styles and path data.
struct Filler
{
    std::uint32_t state = 12345;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
    void base64(QByteArray &out, int length)
    {
        static constexpr char kDigits[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int k = 0; k < length; ++k)
            out += kDigits[(next() >> 10) & 63];
    }
    void pathData(QByteArray &out, int commands)
    {
        static constexpr char kCommands[] = "MLCcslhvz";
        for (int k = 0; k < commands; ++k) {
            out += kCommands[(next() >> 12) % 9];
            out += QByteArray::number(int(next() >> 20) % 2400 / 100.0, 'f', 2);
            out += ' ';
            out += QByteArray::number(int(next() >> 20) % 2400 / 100.0, 'f', 2);
        }
    }
};

QByteArray svgIcon(Filler &f, int commands)
{
    QByteArray s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"16\" "
                   "height=\"16\" aria-hidden=\"true\"><path fill=\"currentColor\" d=\"";
    f.pathData(s, commands);
    s += "\"/></svg>";
    return s;
}

QByteArray inlineStyle(Filler &f, qsizetype bytes)
{
    QByteArray s = "<style>\n";
    for (int n = 0; s.size() < bytes; ++n) {
        s += QStringLiteral(".r%1 .t>a:hover,.r%1 h3>a{color:#%2;margin:0 %3px 4px;"
                            "font:13px/1.4 arial,sans-serif}\n")
                 .arg(n)
                 .arg(f.next() & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                 .arg(n % 17)
                 .toUtf8();
        if (n % 8 == 0) {
            s += QStringLiteral("@media (max-width:%1px){.c%2{display:none}}\n").arg(480 + n % 400).arg(n).toUtf8();
            s += ".ic" + QByteArray::number(n) + "{background:url(\"data:image/png;base64,";
            f.base64(s, 600);
            s += "\") no-repeat}\n";
        }
    }
    return s + "</style>\n";
}

// Scripts build markup in strings, compare with "<" and ">", carry JSON state with
// escaped slashes and base64 images: all of it text a browser never reads as tags.
QByteArray inlineScript(Filler &f, qsizetype bytes)
{
    QByteArray s = "<script>\n(function(){var m={'<':'&lt;','>':'&gt;','&':'&amp;'};\n";
    for (int n = 0; s.size() < bytes; ++n) {
        s += QStringLiteral("function r%1(e,t){var n=e.length<t?e:e.slice(0,t);"
                            "return n.replace(/[<>&]/g,function(c){return m[c]})}\n"
                            "for(var i=0;i<u.length;i++){if(i>%1&&u[i].w<%2){continue}"
                            "h+='<li class=\"s'+i+'\"><a href=\"'+u[i].h+'\" data-i=\"'+i+'\">'"
                            "+r%1(u[i].t,80)+'</a></li>'}\n"
                            "var cfg%1={\"api\":\"https:\\/\\/api.example.com\\/v2\\/search?q=blue+moon&page=%1\","
                            "\"n\":%1,\"ok\":x>>1<y};\n")
                 .arg(n)
                 .arg(n * 7 % 300)
                 .toUtf8();
        if (n % 6 == 0) {
            s += "document.write(\"<div id=\\\"p" + QByteArray::number(n) + "\\\"><\\/div>\");\n";
            s += "var img" + QByteArray::number(n) + "=\"data:image/png;base64,";
            f.base64(s, 1500);
            s += "\";\n";
        }
    }
    return s + "})();\n</script>\n";
}

// One anchor in one of sixteen styles seen on result pages.
QByteArray anchor(int style, int n)
{
    const int site = n % 97;
    QString a;
    switch (style) {
    case 0: a = QStringLiteral("<a href=\"http://files{s}.example/pub/mp3/blue_moon_{n}.mp3\">Blue Moon {n}</a>"); break;
    case 1: a = QStringLiteral("<a class=\"result-link\" href=\"http://www.site{s}.example/music/a{n}/\">Blue Moon - <b>Artist {n}</b></a>"); break;
    case 2: a = QStringLiteral("<a href='http://files{s}.example/mp3/{n}/blue-moon.mp3'>Download</a>"); break;
    case 3: a = QStringLiteral("<a href=http://mirror{s}.example/m/{n}.mp3>mirror</a>"); break;
    case 4: a = QStringLiteral("<a\nhref=\"/track/{n}/blue-moon\">Track page</a>"); break;
    case 5: a = QStringLiteral("<a href=\"/lyrics?song=blue+moon&amp;id={n}&amp;lang=en\">Lyrics</a>"); break;
    case 6: a = QStringLiteral("<A HREF=\"HTTP://OLD{s}.EXAMPLE/MP3/BLUE_MOON_{n}.MP3\">OLD SITE</A>"); break;
    case 7: a = QStringLiteral("<a href = \"http://cdn{s}.example/a/{n}.ogg\" >Ogg</a>"); break;
    case 8: a = QStringLiteral("<a data-id=\"{n}\" target=\"_blank\" rel=\"nofollow noopener\" "
                               "href=\"https://ads.example/click?c={n}&amp;t=blue+moon\">Sponsored</a>"); break;
    case 9: a = QStringLiteral("<a href=\"../get/{n}/blue%20moon.mp3\" title=\"Get it\">Get it</a>"); break;
    case 10: a = QStringLiteral("<a href=\"#r{n}\" onclick=\"return play({n}, 'a>b')\">Play</a>"); break;
    case 11: a = QStringLiteral("<a title=\"Download &quot;Blue Moon&quot;\" href=\"http://files{s}.example/q/{n}.mp3\">"
                                "Download &quot;Blue Moon&quot;</a>"); break;
    case 12: a = QStringLiteral("<a\thref=\"http://tab{s}.example/{n}.wav\">WAV</a>"); break;
    case 13: a = QStringLiteral("<a href=\"ftp://ftp{s}.example/pub/Blue%20Moon%20{n}.mp3\"><img src=\"/i/ftp.gif\" alt=\"ftp\"> FTP copy</a>"); break;
    case 14: a = QStringLiteral("<a href=\"https://www.site{s}.example/cover/{n}.jpg\"><span class=\"ic\">Cover</span> <span>art</span></a>"); break;
    default: a = QStringLiteral("<a id=r{n} href=//cdn{s}.example/s/{n}.mp3 rel=nofollow>Stream</a>"); break;
    }
    return a.replace(QStringLiteral("{n}"), QString::number(n)).replace(QStringLiteral("{s}"), QString::number(site)).toUtf8();
}

// A result page as engines send them now: most of its bytes are inline scripts, styles
// and SVG icons; a few hundred anchors per MiB in sixteen styles (attributes before the
// href, single quotes, none, line breaks and tabs, "&amp;", upper case, ...).
QByteArray realisticPage(qsizetype bytes)
{
    Filler f;
    QByteArray page = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                      "<title>blue moon - Search</title>\n";
    page.reserve(bytes + 64 * 1024);
    page += inlineStyle(f, bytes / 10);
    page += inlineScript(f, bytes / 6);
    page += "</head><body><div id=\"main\">\n";
    int n = 0;
    while (page.size() < bytes) {
        for (int block = 0; block < 10 && page.size() < bytes; ++block) {
            page += "<div class=\"r" + QByteArray::number(n) + "\"><div class=\"t\">" + svgIcon(f, 40)
                + "<h3>" + anchor(n % 16, n) + "</h3></div>\n<p>Blue Moon, 3:" + QByteArray::number(10 + n % 50)
                + ", 128 kbps &middot; " + QByteArray::number(n % 30) + " days ago. Lyrics, covers and live "
                  "versions of the song by many artists.</p>\n";
            for (int k = 1; k < 4; ++k)
                page += anchor((n + k) % 16, n) + (k % 2 ? " " : " | ");
            page += svgIcon(f, 25) + "</div>\n";
            n += 4;
        }
        page += inlineStyle(f, 6 * 1024);
        page += inlineScript(f, 40 * 1024);
    }
    return page + "</div></body></html>\n";
}

QList<QByteArray> cut(const QByteArray &page, qsizetype chunk)
{
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < page.size(); at += chunk)
        chunks << page.mid(at, chunk);
    return chunks;
}

const QByteArray &dense1() { static const QByteArray p = densePage(kMiB); return p; }
const QByteArray &dense16() { static const QByteArray p = densePage(16 * kMiB); return p; }
const QByteArray &realistic1() { static const QByteArray p = realisticPage(kMiB); return p; }
const QByteArray &realistic16() { static const QByteArray p = realisticPage(16 * kMiB); return p; }

// An anchor whose "=" is followed by two million blanks, then the dense page; or the
// same bytes without the blanks.
QByteArray blanksPage(bool blanks)
{
    QByteArray page = "<html><body><p>Results</p><a href=";
    if (blanks)
        page += QByteArray(2 * kMiB, ' ');
    page += "\"http://h.example/song.mp3\">Song</a>\n";
    return page + densePage(kMiB / 4);
}

// The whole program with fake connections; pages go through the real reception path.
struct Pipeline
{
    TestProgram t;
    ItemList &tree = t.program->tree();
    FakeHttpConnection &connection = t.fake(0);

    explicit Pipeline(Scanner scanner)
    {
        ConnectionSlot &slot = t.program->search().reception().slot(0);
        slot.engineName = QStringLiteral("Bench");
        slot.addressTemplate = QStringLiteral("http://engine.example/find?q=|");
        // Loaded first: the settings are read on first use and would overwrite the choice.
        t.program->setup().ensureLoaded();
        t.program->setup().setFindEveryLink(scanner == Scanner::Thorough);
    }
};

// Reception, extraction and the results tree, one whole page per iteration.
void endToEnd(benchmark::State &state, const QByteArray &page, qsizetype chunk, Scanner scanner)
{
    const QList<QByteArray> chunks = cut(page, chunk);
    Pipeline p(scanner);
    FakeHttpConnection &connection = p.connection;
    for (auto _ : state) {
        state.PauseTiming();
        p.tree.clear();
        connection.notifyBegin();
        state.ResumeTiming();
        for (const QByteArray &c : chunks)
            connection.notifyData(c);
        connection.notifyEnd();
        benchmark::DoNotOptimize(p.tree.count());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["anchors_kept"] = double(p.tree.count());
}

// The scanner alone, anchors only counted: how much of the above is extraction.
void scanOnly(benchmark::State &state, const QByteArray &page, qsizetype chunk, Scanner scanner)
{
    const QList<QByteArray> chunks = cut(page, chunk);
    const bool stop = false;
    qsizetype anchors = 0;
    const auto sink = [&](QStringView, QStringView) { ++anchors; };
    for (auto _ : state) {
        PageBuffer buffer;
        anchors = 0;
        for (const QByteArray &c : chunks) {
            buffer.append(QByteArrayView(c));
            if (scanner == Scanner::Literal)
                LinkExtractor::ExtractLinks(buffer, stop, sink);
            else
                ThoroughScanner::ExtractLinks(buffer, stop, sink);
        }
        if (scanner == Scanner::Thorough)
            ThoroughScanner::finish(buffer, sink);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["anchors"] = double(anchors);
}

void collectHrefs(const GumboNode *node, std::vector<std::string> &out)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    if (node->v.element.tag == GUMBO_TAG_A)
        if (const GumboAttribute *href = gumbo_get_attribute(&node->v.element.attributes, "href"))
            out.emplace_back(href->value);
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        collectHrefs(static_cast<const GumboNode *>(children.data[i]), out);
}

void gumboReference(benchmark::State &state, const QByteArray &page)
{
    size_t anchors = 0;
    for (auto _ : state) {
        GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(),
                                                       size_t(page.size()));
        std::vector<std::string> found;
        collectHrefs(output->root, found);
        anchors = found.size();
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["anchors"] = double(anchors);
}

// "href" in any letter case, found with memchr: what just reading the bytes costs.
void memchrHref(benchmark::State &state, const QByteArray &page)
{
    const char *begin = page.constData();
    const char *end = begin + page.size();
    qsizetype hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const char h : {'h', 'H'}) {
            for (const char *p = begin; p + 4 <= end; ++p) {
                p = static_cast<const char *>(std::memchr(p, h, size_t(end - p)));
                if (!p || p + 4 > end)
                    break;
                if ((p[1] | 0x20) == 'r' && (p[2] | 0x20) == 'e' && (p[3] | 0x20) == 'f')
                    ++hits;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["hits"] = double(hits);
}

// A hostile page: distinct media anchors without closing tags and one "</a>" at the
// very end, so every anchor's text runs on over its successors. Bounded by the longest
// anchor text; shows that such a page costs seconds at worst, not hours.
QByteArray unclosedPage(qsizetype bytes)
{
    QString page;
    page.reserve(bytes + 64);
    for (int n = 0; page.size() < bytes; ++n)
        page += QStringLiteral("<a href=http://h.example/%1.mp3>Song %1 ").arg(n);
    page += QStringLiteral("</a>");
    return page.toUtf8();
}

void registerAll()
{
    const auto reg = [](const std::string &name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond);
    };
    struct Page { const char *name; const QByteArray &(*bytes)(); };
    const Page pages[] = {{"dense_1MiB", dense1}, {"realistic_1MiB", realistic1}};
    for (const Page &page : pages) {
        for (const Scanner s : {Scanner::Literal, Scanner::Thorough})
            reg(std::string("EndToEnd/") + scannerName(s) + "/" + page.name,
                [page, s](benchmark::State &st) { endToEnd(st, page.bytes(), kChunk, s); });
        reg(std::string("Gumbo/") + page.name, [page](benchmark::State &st) { gumboReference(st, page.bytes()); });
        reg(std::string("MemchrHref/") + page.name, [page](benchmark::State &st) { memchrHref(st, page.bytes()); });
        for (const Scanner s : {Scanner::Literal, Scanner::Thorough})
            reg(std::string("ScanOnly/") + scannerName(s) + "/" + page.name,
                [page, s](benchmark::State &st) { scanOnly(st, page.bytes(), kChunk, s); });
    }
    // Linear in the page size: 16 MiB at about 16 times the 1 MiB time.
    const Page bigPages[] = {{"dense_16MiB", dense16}, {"realistic_16MiB", realistic16}};
    for (const Page &page : bigPages)
        for (const Scanner s : {Scanner::Literal, Scanner::Thorough})
            reg(std::string("EndToEnd/") + scannerName(s) + "/" + page.name,
                [page, s](benchmark::State &st) { endToEnd(st, page.bytes(), kChunk, s); });
    // Linear in the number of chunks, whatever a chunk ends in.
    for (const Scanner s : {Scanner::Literal, Scanner::Thorough})
        for (const bool blanks : {false, true})
            reg(std::string("Chunks1KiB/") + scannerName(s) + (blanks ? "/2M_blanks_after_equals" : "/no_blanks"),
                [s, blanks](benchmark::State &st) {
                    static const QByteArray withBlanks = blanksPage(true);
                    static const QByteArray without = blanksPage(false);
                    endToEnd(st, blanks ? withBlanks : without, 1024, s);
                });
    for (const Scanner s : {Scanner::Literal, Scanner::Thorough})
        reg(std::string("ScanOnly1KiB/") + scannerName(s) + "/2M_blanks_after_equals", [s](benchmark::State &st) {
            static const QByteArray page = blanksPage(true);
            scanOnly(st, page, 1024, s);
        });
    for (const Scanner s : {Scanner::Literal, Scanner::Thorough})
        reg(std::string("Unclosed_4MiB/") + scannerName(s), [s](benchmark::State &st) {
            static const QByteArray page = unclosedPage(4 * kMiB);
            endToEnd(st, page, kChunk, s);
        });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
