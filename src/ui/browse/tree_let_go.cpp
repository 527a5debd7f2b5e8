// Letting go of work aside that nobody waits for: the lists of dropped or finished fills and the
// items of replaced trees, freed on threads of their own.
#include <chrono>
#include <future>
#include <vector>

#include "ui/browse/browse_views_internal.h"

namespace treedetail {

template <class T>
void LetGo(std::future<T> work)
{
    static auto* going = new std::vector<std::future<T>>;
    std::erase_if(*going, [](const std::future<T>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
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
    return std::async(std::launch::async, [items = std::move(items)] { qDeleteAll(items); });
}

}  // namespace treedetail
