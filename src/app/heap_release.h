#pragma once
// Giving freed memory back to the system. A large fill (a list of every entry, the knowledge
// tree) frees what the previous one held in blocks the C library keeps for later; of a heap of a
// hundred megabytes, several stay resident though nothing uses them. Once the program has been
// idle for a moment after such a fill, the free pages are handed back (malloc_trim), so that the
// memory a user sees settles near what is in use. Nothing happens while fills keep coming (each
// one moves the release on), so typing never pays for it.
#include <atomic>
#include <cstddef>
#include <functional>

// How long the program must be idle (no new fill) before the release, in milliseconds.
constexpr int kHeapReleaseIdleMs = 1000;

// Asks for a release once no fill has come for kHeapReleaseIdleMs; needs an application object
// (nothing happens without one).
void ReleaseHeapWhenIdle();
// Whether a release waits for the idle time.
bool HeapReleasePending();
// How many releases were done since the program started.
int HeapReleaseCount();
// Drops a release that waits: a fill in parts, which asks for one when it ends, and the
// module-state guard of the tests.
void CancelHeapRelease();

// Keeps every block of 128 KB or more in pages of its own, handed back when it is freed. The C
// library otherwise raises that bound to the largest such block freed so far (up to 32 MB), after
// which the lists and text blocks of a refill come from the heap, between blocks still in use, and
// stay resident there: at a million knowledge rows about 11 MB more at the peak of 15 refreshes.
// Called once, before the first large block.
void KeepLargeBlocksApart();

// A large block of the heap whose pages are made resident on another thread, for a table of about
// its size that the window's thread is about to make: the first writes to fresh pages cost a page
// fault each (at a million rows a list view's row table of 40 MB, 200-400 ms of the window's
// thread on a loaded machine), where pages already resident cost nothing. The block is taken from
// the heap on the window's thread (taken, not written), Warm() writes its pages on a thread, and
// Use() frees it and makes the table in its place while the C library keeps freed blocks in the
// heap and takes large ones from it (it otherwise gives such a block pages of its own, fresh each
// time). Outside Use() the usual bounds hold: what the table frees later is handed back as before.
//
// The bounds are the C library's for the whole process (mallopt), changed while other threads
// allocate. That is sound: the C library changes them under its main heap's lock, and its own
// free() moves them from any thread; another thread's large block made meanwhile only comes from
// its heap instead of pages of its own, and its pages go back with the next release
// (ReleaseHeapWhenIdle trims every heap). The spans that raise them may overlap on several
// threads: the bounds go back when the last one ends.
class WarmHeapBlock {
public:
    // Takes the block: `bytes` for the allocation to come (what it asks for, rounded up as it
    // rounds), of which the first `written` are made resident. On the window's thread.
    WarmHeapBlock(size_t bytes, size_t written);
    ~WarmHeapBlock();
    WarmHeapBlock(const WarmHeapBlock&) = delete;
    WarmHeapBlock& operator=(const WarmHeapBlock&) = delete;

    // Writes a byte to each page to be made resident; on any thread, once. Stops early (leaving
    // the rest to the table's own writes) when `stop` turns true.
    void Warm(const std::atomic<bool>* stop = nullptr);
    bool Warmed() const { return m_warmed.load(std::memory_order_acquire); }
    // Frees the block and runs `make` while large blocks come from the heap; the block is gone
    // after. On the thread that took it.
    void Use(const std::function<void()>& make);
    // Runs `make` while large blocks come from the heap and freed ones stay there (a table that
    // grows later finds them again).
    static void InHeap(const std::function<void()>& make);

private:
    void* m_block = nullptr;
    size_t m_written = 0;
    std::atomic<bool> m_warmed{false};
};
