#include "ui/browse/warm_row_table.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <thread>

#include "app/heap_release.h"
#include "app/wait_aside.h"

namespace {

// What the tree view keeps a row in (a model index and four words on a 64-bit system).
constexpr size_t kRowTableBytes = 40;
// A table that grows by this much or more has its memory made ready on a thread first.
constexpr size_t kWarmAsideBytes = size_t(4) << 20;

}  // namespace

WarmRowTable::~WarmRowTable()
{
    if (m_warmStop)
        m_warmStop->store(true, std::memory_order_relaxed);
}

bool WarmRowTable::ready(int rows)
{
    if (rows <= m_tableRows || size_t(rows) * kRowTableBytes < kWarmAsideBytes)
        return true;
    if (m_warm && rows <= m_warmRows)
        return m_warm->Warmed();
    if (m_warmStop)
        m_warmStop->store(true, std::memory_order_relaxed);
    // The table asks for its size rounded up to a power of two, and may ask that much again
    // while it moves: the block covers both (its unwritten pages cost nothing).
    const size_t written = size_t(rows) * kRowTableBytes + 4096;
    m_warm = std::make_shared<WarmHeapBlock>(2 * std::bit_ceil(written), written);
    m_warmStop = std::make_shared<std::atomic<bool>>(false);
    m_warmRows = rows;
    std::thread([warm = m_warm, stop = m_warmStop] { warm->Warm(stop.get()); }).detach();
    return false;
}

void WarmRowTable::waitFor(int rows)
{
    if (ready(rows))
        return;
    const std::shared_ptr<WarmHeapBlock> warm = m_warm;
    WaitAsideUntil([warm] { return warm->Warmed(); }, 10);
}

void WarmRowTable::layOut(int rows, const std::function<void()>& layout)
{
    if (rows <= m_tableRows) {
        if (m_inHeap)
            WarmHeapBlock::InHeap(layout);
        else
            layout();
        return;
    }
    std::shared_ptr<WarmHeapBlock> warm;
    if (m_warm && rows >= m_warmRows - m_warmRows / 8) {
        // Made ready for this table (or one a little larger), or overtaken by it.
        if (m_warm->Warmed() && rows <= m_warmRows)
            warm = m_warm;
        m_warmStop->store(true, std::memory_order_relaxed);
        m_warm.reset();
        m_warmStop.reset();
        m_warmRows = 0;
    }
    if (warm)
        warm->Use(layout);
    else
        WarmHeapBlock::InHeap(layout);
    // A table that grows takes its size in bytes (with a 16-byte header) up to the next power of
    // two, or more: at least this many rows fit in it.
    m_tableRows = std::max(m_tableRows, int((std::bit_ceil(size_t(rows) * kRowTableBytes + 16) - 16) / kRowTableBytes));
}
