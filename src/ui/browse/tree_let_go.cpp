// Letting go of work aside that nobody waits for: the trees of dropped fills and the stores of
// replaced trees, freed on threads of their own.
#include <chrono>
#include <exception>
#include <future>
#include <vector>

#include "app/qt_edge.h"
#include "ui/browse/browse_views_internal.h"

namespace treedetail {

namespace {

// The work let go and not yet seen ended; what still runs when the program ends is waited for
// there, after main() has returned.
struct Going {
    std::vector<std::future<void>> work;
    ~Going() { Join(); }
    void Join()
    {
        for (std::future<void>& f : work)
            if (f.valid())
                f.wait();
        work.clear();
    }
};

Going& TheGoing()
{
    static Going going;
    return going;
}

}  // namespace

void JoinLetGo()
{
    TheGoing().Join();
}

void LetGo(std::future<void> work)
{
    std::vector<std::future<void>>* going = &TheGoing().work;
    std::erase_if(*going, [](std::future<void>& f) {
        if (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        // What the work threw (a dropped fill's read) is reported once, not lost with it.
        try {
            f.get();
        } catch (...) {
            ReportAtEdge();
        }
        return true;
    });
    if (work.valid())
        going->push_back(std::move(work));
}

void LetGo(std::future<BuiltTree> work)
{
    if (!work.valid())
        return;
    // Waited for aside, and the tree freed there: what the making threw is handed on.
    LetGo(std::async(std::launch::async, [work = std::move(work)]() mutable { BuiltTree built = work.get(); }));
}

void FreeAside(std::unique_ptr<TreeStore> store)
{
    // A small store is freed at once; a large one's records (a million texts) take a while.
    constexpr size_t kFreedAtOnce = 4096;
    if (!store || store->records() < kFreedAtOnce)
        return;
    LetGo(std::async(std::launch::async, [store = std::move(store)]() mutable noexcept { store.reset(); }));
}

}  // namespace treedetail
