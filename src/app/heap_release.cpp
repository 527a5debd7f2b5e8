#include "app/heap_release.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>

#include "app/qt_edge.h"
#endif

namespace {

constexpr int kLargeBlockBytes = 128 * 1024;  // KeepLargeBlocksApart's bound

#if defined(__GLIBC__)
// While one lives, blocks of any size come from the heap and freed ones stay there. The bounds are
// the C library's, for the whole process: they are raised when the first of these begins and
// lowered when the last one ends, so that one that ends on some thread never lowers them under
// another still running on another thread.
std::mutex g_heapTakesMutex;
int g_heapTakesLargeBlocks = 0;  // how many live now, under the mutex

struct HeapTakesLargeBlocks {
    HeapTakesLargeBlocks()
    {
        const std::lock_guard lock(g_heapTakesMutex);
        if (g_heapTakesLargeBlocks++ == 0) {
            mallopt(M_MMAP_THRESHOLD, 1 << 30);
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
        }
    }
    ~HeapTakesLargeBlocks()
    {
        const std::lock_guard lock(g_heapTakesMutex);
        if (--g_heapTakesLargeBlocks == 0) {
            mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
            mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
        }
    }
    HeapTakesLargeBlocks(const HeapTakesLargeBlocks&) = delete;
    HeapTakesLargeBlocks& operator=(const HeapTakesLargeBlocks&) = delete;
};
#endif

QPointer<QTimer> g_heapReleaseTimer;  // made on first use, owned by the application object
int g_heapReleases = 0;

void ReleaseHeapNow()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++g_heapReleases;
}

}  // namespace

void ReleaseHeapWhenIdle()
{
    if (!QCoreApplication::instance())
        return;
    if (!g_heapReleaseTimer) {
        g_heapReleaseTimer = new QTimer(QCoreApplication::instance());
        g_heapReleaseTimer->setSingleShot(true);
        g_heapReleaseTimer->setInterval(kHeapReleaseIdleMs);
        QObject::connect(g_heapReleaseTimer, &QTimer::timeout, Guarded([] { ReleaseHeapNow(); }));
    }
    g_heapReleaseTimer->start();
}

bool HeapReleasePending()
{
    return g_heapReleaseTimer && g_heapReleaseTimer->isActive();
}

int HeapReleaseCount()
{
    return g_heapReleases;
}

void CancelHeapRelease()
{
    if (g_heapReleaseTimer)
        g_heapReleaseTimer->stop();
}

void KeepLargeBlocksApart()
{
#if defined(__GLIBC__)
    // The C library's own starting bound, fixed: setting it stops the raising.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

WarmHeapBlock::WarmHeapBlock(size_t bytes, size_t written) : m_written(std::min(bytes, written))
{
#if defined(__GLIBC__)
    const HeapTakesLargeBlocks heap;
    m_block = std::malloc(bytes);
#endif
    if (!m_block)
        m_warmed.store(true, std::memory_order_release);  // nothing to warm: Use() just makes
}

WarmHeapBlock::~WarmHeapBlock()
{
    std::free(m_block);
}

void WarmHeapBlock::Warm(const std::atomic<bool>* stop)
{
    if (m_block && !m_warmed.load(std::memory_order_acquire)) {
        constexpr size_t kPage = 4096;
        volatile char* bytes = static_cast<char*>(m_block);
        for (size_t at = 0; at < m_written; at += kPage) {
            if (stop && (at % (256 * kPage)) == 0 && stop->load(std::memory_order_relaxed))
                break;
            bytes[at] = 0;
        }
    }
    m_warmed.store(true, std::memory_order_release);
}

void WarmHeapBlock::Use(const std::function<void()>& make)
{
    InHeap([&] {
        char* const warm = static_cast<char*>(m_block);
        std::free(m_block);
        m_block = nullptr;
        // The C library gives a large block the smallest free one that fits: a free block of an
        // earlier table, its pages handed back since (ReleaseHeapWhenIdle) or never written (the
        // unwritten end of an earlier block like this one), would be chosen before this one, and
        // so would one of the sizes the table passes through as it grows (it doubles, moving
        // each time it cannot grow where it is). Such blocks are held while the table is made:
        // for each of those sizes, from the table's down, until a block of that size is found in
        // this one's place, which is given back, and the table finds it there.
        std::vector<void*> held;
        constexpr size_t kSmallestStep = 64 * 1024;  // smaller steps cost a few pages at most
        constexpr int kMostHeld = 64;
        for (size_t size = m_written; warm && size >= kSmallestStep && held.size() < kMostHeld; size /= 2)
            while (held.size() < kMostHeld) {
                char* const p = static_cast<char*>(std::malloc(size));
                if (!p)
                    break;
                // Found where the block was (a little before it when it joined a free block below).
                if (p + m_written / 16 >= warm && p < warm + m_written / 16) {
                    std::free(p);
                    break;
                }
                held.push_back(p);
            }
        make();
        for (void* p : held)
            std::free(p);
    });
}

void WarmHeapBlock::InHeap(const std::function<void()>& make)
{
#if defined(__GLIBC__)
    const HeapTakesLargeBlocks heap;
#endif
    make();
}
