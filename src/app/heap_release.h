#pragma once
// Giving freed memory back to the system. A large fill (a list of every entry, the knowledge
// tree) frees what the previous one held in blocks the C library keeps for later; of a heap of a
// hundred megabytes, several stay resident though nothing uses them. Once the program has been
// idle for a moment after such a fill, the free pages are handed back (malloc_trim), so that the
// memory a user sees settles near what is in use. Nothing happens while fills keep coming (each
// one moves the release on), so typing never pays for it.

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
