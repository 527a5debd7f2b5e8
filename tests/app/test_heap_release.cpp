// Handing freed heap back to the system once the program is idle after fills.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "app/heap_release.h"
#include "test_wait.h"

// Fills that come one after another (typing) move the release on: it happens once, after the
// last of them, and not during them.
TEST(HeapRelease, OneReleaseOnceTheFillsStop)
{
    const int before = HeapReleaseCount();
    for (int i = 0; i < 5; ++i)
        ReleaseHeapWhenIdle();
    EXPECT_TRUE(HeapReleasePending());
    EXPECT_EQ(HeapReleaseCount(), before);
    ASSERT_TRUE(qvtest::WaitUntil([] { return !HeapReleasePending(); })) << "the release after the fills";
    EXPECT_EQ(HeapReleaseCount(), before + 1);

    ReleaseHeapWhenIdle();
    ASSERT_TRUE(qvtest::WaitUntil([] { return !HeapReleasePending(); })) << "the release after a later fill";
    EXPECT_EQ(HeapReleaseCount(), before + 2);
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLibraryHeap = false;  // the sanitizer's own allocator: the C library's bounds say nothing
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLibraryHeap = false;
#else
constexpr bool kLibraryHeap = true;
#endif
#else
constexpr bool kLibraryHeap = true;
#endif

// Whether the C library gave a block pages of its own (the mapped bit of its chunk's size).
bool MappedApart(const void* block)
{
    return (static_cast<const size_t*>(block)[-1] & 2) != 0;
}

}  // namespace

// The C library's bounds are the whole process's: spans that take large blocks into the heap may
// overlap on two threads, and the bounds go back only when the last of them ends.
TEST(WarmHeapBlock, OverlappingSpansOnTwoThreadsKeepTheBoundsUntilTheLastEnds)
{
    KeepLargeBlocksApart();
    // Sizes no free block of the heap holds: the span's block, and a larger one after it that the
    // first, freed into the heap, cannot give.
    constexpr size_t kLarge = 24 << 20;
    constexpr size_t kLarger = 40 << 20;
    std::promise<void> entered;
    std::promise<void> mayLeave;
    std::shared_future<void> leave = mayLeave.get_future().share();
    std::thread other([&] {
        WarmHeapBlock::InHeap([&] {
            entered.set_value();
            leave.wait();
        });
    });
    entered.get_future().wait();
    // A span of this thread begins and ends while the other thread's runs.
    WarmHeapBlock::InHeap([] {});
    void* during = std::malloc(kLarge);
    ASSERT_TRUE(during);
    std::memset(during, 1, kLarge);
    if constexpr (kLibraryHeap)
        EXPECT_FALSE(MappedApart(during)) << "the other thread's span still takes large blocks into the heap";
    std::free(during);
    mayLeave.set_value();
    other.join();

    void* after = std::malloc(kLarger);
    ASSERT_TRUE(after);
    if constexpr (kLibraryHeap)
        EXPECT_TRUE(MappedApart(after)) << "the bounds went back with the last span";
    std::free(after);
}
