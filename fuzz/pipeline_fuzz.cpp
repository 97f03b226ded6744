// A hostile result page: the search's reception yields the same results whether the page
// arrives whole or cut into random chunks, with either link scanner, and never crashes.
#include "fuzzcheck.h"
#include "platform/itemlist.h"
#include "search/connectionslot.h"
#include "search/pagereception.h"
#include "search/searchrun.h"
#include "settings/setup.h"
#include "support/testprogram.h"

#include <QCoreApplication>

#include <cstdint>
#include <memory>

using namespace tunetrawl;

namespace {

struct Bench
{
    TestProgram t;
    ItemList &tree = t.program->tree();
    FakeHttpConnection &connection = t.fake(0);

    Bench()
    {
        ConnectionSlot &slot = t.program->search().reception().slot(0);
        slot.engineName = QStringLiteral("Fuzz");
        slot.addressTemplate = QStringLiteral("http://engine.example/find?q=|");
        // Loaded first: the settings are read on first use and would overwrite the choice.
        t.program->setup().ensureLoaded();
    }

    // The only place that knows how a page reaches the reception.
    QList<ListItem> receive(const QByteArray &page, const QList<qsizetype> &cuts)
    {
        tree.clear();
        connection.notifyBegin();
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            connection.notifyData(page.mid(from, cut - from));
            from = cut;
        }
        connection.notifyData(page.mid(from));
        connection.notifyEnd();
        QList<ListItem> items;
        for (int i = 0; i < tree.count(); ++i)
            items.append({tree.caption(i), tree.text2(i), tree.number(i), tree.icon(i)});
        return items;
    }
};

Bench *bench = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static Bench b;
    bench = &b;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the cuts, the lowest bit the scanner.
    unsigned state = data[0] | (data[1] << 8);
    bench->t.program->setup().setFindEveryLink((data[0] & 1) != 0);
    // Raw bytes, cut anywhere: inside characters as well as inside anchors.
    const QByteArray page(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QList<qsizetype> cuts;
    for (qsizetype at = 0;;) {
        state = state * 1103515245u + 12345u;
        at += 1 + (state >> 16) % 64;
        if (at >= page.size())
            break;
        cuts.append(at);
    }
    const QList<ListItem> whole = bench->receive(page, {});
    const QList<ListItem> chunked = bench->receive(page, cuts);
    fuzzCheck(whole.size() == chunked.size(), "same number of results whatever the chunks",
              QStringLiteral("%1 vs %2").arg(whole.size()).arg(chunked.size()));
    for (qsizetype i = 0; i < whole.size(); ++i) {
        fuzzCheck(whole[i].caption == chunked[i].caption, "same caption", whole[i].caption + u'|' + chunked[i].caption);
        fuzzCheck(whole[i].text2 == chunked[i].text2, "same address", whole[i].text2 + u'|' + chunked[i].text2);
    }
    return 0;
}
