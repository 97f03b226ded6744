#include "platform/oneheap.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>

using namespace tunetrawl;

namespace {

long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Allocates and touches 8 MiB as a search does (small results between reads of up to
// 1 MiB) and exits with status 0 when the faults that took meet `ok`.
template <class Ok>
[[noreturn]] void allocateAndExit(Ok ok)
{
    const long before = pageFaults();
    std::vector<void *> blocks;
    const size_t sizes[] = {48, 160, 65536, 96, 1 << 20, 232};
    size_t total = 0;
    for (size_t i = 0; total < (size_t(8) << 20); ++i) {
        const size_t size = sizes[i % std::size(sizes)];
        void *block = std::malloc(size);
        std::memset(block, 0x5A, size);
        asm volatile("" : : "r"(block) : "memory");
        blocks.push_back(block);
        total += size;
    }
    const long taken = pageFaults() - before;
    for (void *block : blocks)
        std::free(block);
    std::fprintf(stderr, "%ld page faults\n", taken);
    std::_Exit(ok(taken) ? 0 : 1);
}

} // namespace

// Each case runs in a fresh process: what a heap has touched before decides the count.
TEST(WarmHeap, LaterAllocationsFindTheirPagesMapped)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the reserve is kept by glibc's own allocator";
#endif
    QFile hugePages(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (hugePages.open(QIODevice::ReadOnly) && hugePages.readAll().contains("[always]"))
        GTEST_SKIP() << "huge pages make fresh memory take few faults anyway";
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    // Without a reserve, each 4 KiB touched first is a fault: the count is seen.
    EXPECT_EXIT(
        {
            useOneHeap();
            allocateAndExit([](long faults) { return faults >= 1024; });
        },
        ::testing::ExitedWithCode(0), "");
    // With one, on the same single heap as the program's, nearly none.
    EXPECT_EXIT(
        {
            useOneHeap();
            { const WarmHeap warm(std::size_t(16) << 20); }
            allocateAndExit([](long faults) { return faults < 128; });
        },
        ::testing::ExitedWithCode(0), "");
}
