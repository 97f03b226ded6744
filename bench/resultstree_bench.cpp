// A search that finds 100,000 distinct media links adds each to the results tree after
// the duplicate test; the whole sequence must take under one second.
#include "platform/itemlist.h"
#include "platform/mainview.h"
#include "search/resultstree.h"
#include "settings/setup.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

using namespace tunetrawl;

namespace {

void BM_AddDistinctMediaLinks(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<QString> links;
    links.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        links.push_back(QStringLiteral("http://host%1.example/music/track%2.mp3").arg(i % 97).arg(i));
    const QString engine = QStringLiteral("http://engine.example/find?q=|");
    const QString caption = QStringLiteral("Track <b>live</b>");
    for (auto _ : state) {
        ItemList tree;
        ItemList sites;
        Setup setup;
        MainView view;
        ResultsTree results(tree, sites, setup, view);
        for (const QString &link : links)
            results.AddtoTree(link, caption, engine);
        // and every link once more: all duplicates
        for (const QString &link : links)
            results.AddtoTree(link, caption, engine);
        if (tree.count() != n)
            state.SkipWithError("links were lost or duplicated");
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_AddDistinctMediaLinks)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
