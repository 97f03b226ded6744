// The results list reaches 100,000 items and every addition is preceded by a duplicate
// lookup; that whole sequence must take well under a second.
#include "platform/itemlist.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

using namespace tunetrawl;

namespace {

std::vector<QString> links(int n)
{
    std::vector<QString> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        out.push_back(QStringLiteral("ftp://host%1.example/pub/music/track%2.mp3").arg(i % 251).arg(i));
    return out;
}

// Where each new item goes: appended, before the last item (as the results tree adds
// media files), or at the front (the worst case for index shifts).
enum Placement { Append = 0, BeforeLast = 1, Front = 2 };

void BM_FindThenInsert(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto placement = Placement(state.range(1));
    const auto texts = links(n);
    for (auto _ : state) {
        ItemList list;
        for (int i = 0; i < n; ++i) {
            if (list.findText2(texts[size_t(i)]) >= 0 || list.findCaption(texts[size_t(i)]) >= 0)
                continue;
            const int pos = placement == Append ? -1 : placement == BeforeLast ? list.count() - 1 : 0;
            list.insert(pos, texts[size_t(i)], texts[size_t(i)], i, 0);
        }
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FindThenInsert)
    ->Args({100000, Append})
    ->Args({100000, BeforeLast})
    ->Args({20000, Front})
    ->Unit(benchmark::kMillisecond);

void BM_FindInFullList(benchmark::State &state)
{
    const int n = 100000;
    const auto texts = links(n);
    ItemList list;
    for (int i = 0; i < n; ++i)
        list.append(texts[size_t(i)], texts[size_t(i)]);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.findText2(texts[size_t(i)]));
        i = (i + 7919) % n;
    }
}
BENCHMARK(BM_FindInFullList);

void BM_SaveAndLoad(benchmark::State &state)
{
    const int n = 100000;
    const auto texts = links(n);
    ItemList list;
    for (int i = 0; i < n; ++i)
        list.append(QStringLiteral("track%1.mp3").arg(i), texts[size_t(i)], i, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.lst"));
    ItemList back;
    for (auto _ : state) {
        list.save(path);
        back.load(path);
        benchmark::DoNotOptimize(back.count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
