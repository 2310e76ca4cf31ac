#include "platform/core/StartHeap.h"

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The system's large-page mode, the bracketed word of its setting: always, madvise or never.
QByteArray LargePageMode() {
    QFile file(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    const qsizetype open = text.indexOf('['), close = text.indexOf(']');
    return open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : QByteArray();
}

// How often the kernel had no 2 MB page to give where one was asked for (memory too fragmented).
long LargePageFallbacks() {
    QFile file(QStringLiteral("/proc/vmstat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("thp_fault_fallback "))
            return line.mid(19).toLong();
    return -1;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Each test case runs in a process of its own, so this is the process's first preparation.
TEST(StartHeap, BlocksAfterItComeFromTheHeapInLargePages) {
    const bool prepared = zv::PrepareStartHeap();
    ASSERT_TRUE(prepared) << "the heap of this build is glibc's";
    EXPECT_TRUE(zv::PrepareStartHeap()) << "a second call changes nothing";

    // A window-sized block (a backing store) is cut from the heap, not mapped on its own.
    auto* store = static_cast<char*>(std::malloc(std::size_t(2) << 20));
    ASSERT_NE(store, nullptr);
    const auto storeEnd = reinterpret_cast<std::uintptr_t>(store) + (std::size_t(2) << 20);
    const auto heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    ASSERT_LE(storeEnd, heapEnd);
    // The heap grew by the large part at once: room for the rest of the start is already there.
    EXPECT_GE(heapEnd - storeEnd, zv::kStartHeapBytes / 2);

    // 4 MB written in small blocks: 1,024 faults in 4 KB pages, a handful in 2 MB pages.
    const long fallbacksBefore = LargePageFallbacks();
    const long before = MinorFaults();
    std::memset(store, 1, std::size_t(2) << 20);
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 2048; ++i) {
        blocks.emplace_back(new char[1000]);
        std::memset(blocks.back().get(), 1, 1000);
    }
    const long faults = MinorFaults() - before;
    const QByteArray mode = LargePageMode();
    const bool given = fallbacksBefore >= 0 && LargePageFallbacks() == fallbacksBefore;
    // Where the system has large pages off, or none to give just now, only the heap's growth
    // above is set.
    if ((mode == "madvise" || mode == "always") && given) {
        EXPECT_LT(faults, 128) << "large pages are on (" << mode.constData() << ")";
    }
    std::free(store);
}

} // namespace
