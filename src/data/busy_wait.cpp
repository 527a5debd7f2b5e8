#include "data/busy_wait.h"

#include <chrono>
#include <cstdint>
#include <sqlite3.h>
#include <thread>

#include "data/readers_yield.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every connection the program opens waits by this file's handler; its reads give way as well.
[[maybe_unused]] const bool kReadersYield = InstallReadersYield();

// When the current wait of this thread began. SQLite calls the handler on the thread that runs the
// statement, with count 0 at the first try of each wait (every statement's step starts one), and
// nothing else runs on that thread until the handler returns: one moment per thread is enough.
thread_local Clock::time_point t_waitSince;

int RetrySoon(void* timeoutMs, int count)
{
    const auto now = Clock::now();
    if (count <= 0)
        t_waitSince = now;
    else if (now - t_waitSince >= std::chrono::milliseconds(reinterpret_cast<intptr_t>(timeoutMs)))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

}  // namespace

void SetBusyWait(sqlite3* db, int timeoutMs)
{
    if (!db)
        return;
    if (timeoutMs <= 0)
        sqlite3_busy_handler(db, nullptr, nullptr);
    else
        sqlite3_busy_handler(db, RetrySoon, reinterpret_cast<void*>(intptr_t(timeoutMs)));
}
