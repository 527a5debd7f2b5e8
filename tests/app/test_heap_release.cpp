// Handing freed heap back to the system once the program is idle after fills.
#include <gtest/gtest.h>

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
