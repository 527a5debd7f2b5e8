#pragma once
#include <atomic>
#include <functional>
#include <memory>

class WarmHeapBlock;

// The table a tree view keeps of the rows it shows (a model index and four words a row: 40 MB at
// a million rows), made ready before it grows: its fresh pages cost the window's thread a page
// fault each (200-400 ms at a million rows on a loaded machine), so the memory of a large table
// is first written on a thread of its own, and the lay-out that grows the table takes it (it
// comes from the heap, where a later growth finds it again). For the browsing lists and the
// knowledge tree.
class WarmRowTable {
public:
    // `inHeap`: a lay-out that does not grow the table comes from the heap as well (a table laid
    // out anew after a reset then takes the pages of the last one).
    explicit WarmRowTable(bool inHeap = false) : m_inHeap(inHeap) {}
    ~WarmRowTable();
    WarmRowTable(const WarmRowTable&) = delete;
    WarmRowTable& operator=(const WarmRowTable&) = delete;
    // Whether the table holds `rows` rows without growing, or the memory it grows into is ready;
    // otherwise that memory is made ready on a thread and this is asked again later.
    bool ready(int rows);
    // Returns once the table can take `rows` rows, the window's thread turning its loop meanwhile
    // (the user's input held back).
    void waitFor(int rows);
    // Lays out `rows` rows (layout: the view's own lay-out) in the memory made ready for them
    // when there is some, else in the heap.
    void layOut(int rows, const std::function<void()>& layout);

private:
    bool m_inHeap;
    int m_tableRows = 0;  // the rows the table has room for at least (it never shrinks)
    // The memory made ready for a table of m_warmRows rows, warmed on a thread until m_warmStop.
    std::shared_ptr<WarmHeapBlock> m_warm;
    std::shared_ptr<std::atomic<bool>> m_warmStop;
    int m_warmRows = 0;
};
