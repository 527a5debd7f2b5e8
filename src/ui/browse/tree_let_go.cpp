// Letting go of work aside that nobody waits for: the lists of dropped or finished fills and the
// items of replaced trees, freed on threads of their own.
#include <chrono>
#include <future>
#include <vector>

#include "app/qt_edge.h"
#include "ui/browse/browse_views_internal.h"

namespace treedetail {

template <class T>
void LetGo(std::future<T> work)
{
    static auto* going = new std::vector<std::future<T>>;
    std::erase_if(*going, [](std::future<T>& f) {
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

template void LetGo<void>(std::future<void> work);
template void LetGo<TreeFillRest>(std::future<TreeFillRest> work);

std::future<void> FreeAside(QList<QTreeWidgetItem*> items)
{
    if (items.isEmpty())
        return {};
    // Destructors throw nothing: the future never holds an exception.
    return std::async(std::launch::async, [items = std::move(items)]() noexcept { qDeleteAll(items); });
}

}  // namespace treedetail
