#include "knowledge/knowledge_category_delete.h"

#include <QSqlRecord>
#include <chrono>
#include <future>
#include <mutex>
#include <utility>

#include "app/globals.h"
#include "app/wait_aside.h"
#include "app/run_state.h"
#include "browse/category_bar_layout.h"
#include "browse/main_views.h"
#include "browse/selection.h"
#include "categories/category_delete.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "window_rules/data_window_host.h"

namespace {

bool IsBig(const KnowledgeCategoryToDelete& what)
{
    return what.level == KnowledgeCategoryLevel::Big;
}

// The number of children that refuse a delete in mode "0": small categories of a big one, items
// of a small one.
int CountChildren(DbSession& s, const KnowledgeCategoryToDelete& what)
{
    const QString sql = IsBig(what) ? QStringLiteral("select count(0) from goods where typeid=?")
                                    : QStringLiteral("select count(0) from knowledge where goodsid=?");
    return s.scalarText(sql, {what.id}).toInt();
}

void DeleteCategoryRow(DbSession& s, const KnowledgeCategoryToDelete& what)
{
    if (IsBig(what))
        s.exec(QStringLiteral("delete from type where id=? and itemid=2"), {what.id});
    else
        s.exec(QStringLiteral("delete from goods where id=?"), {what.id});
}

// Mode "0": the count and the delete in one transaction. False when children were found.
bool DeleteAlone(const KnowledgeCategoryToDelete& what)
{
    DbSession s = OpenSharedDb();
    s.beginWriteTransaction();
    if (CountChildren(s, what) > 0) {
        s.rollback();
        return false;
    }
    DeleteCategoryRow(s, what);
    s.commit();
    return true;
}

// Items deleted per transaction of mode "1": few enough that the write lock is held some tens of
// milliseconds (each row's delete also writes the file's log of changed rows), not a good part
// of another workstation's busy wait, however many the category holds.
constexpr int kItemsPerDeletePart = 4000;

// How often the window's thread looks for parts committed meanwhile.
constexpr int kPartPollMs = 10;

// The parts committed by the delete's thread whose items have not yet left the views.
class CommittedParts {
public:
    void add(const QList<KnowledgeItemRef>& items)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items += items;
    }
    QList<KnowledgeItemRef> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_items, {});
    }

private:
    std::mutex m_mutex;
    QList<KnowledgeItemRef> m_items;
};

// Mode "1": the items, then the small categories and the category. The items go in parts, each a
// transaction of its own that takes the write lock first, reads its items and deletes them by
// id, so that no other workstation's commit waits for all of them; the last part deletes what is
// left of the items together with the categories. At every commit the file is whole: the
// category with fewer items, or the category gone with every item it held (one added meanwhile
// by another workstation included). Runs on a connection and a thread of its own while the
// window paints and answers (the user's input waits); `committed` is called on the window's
// thread with the items of the parts committed since it was last called, as they come and once
// more at the end, also when a later part fails (and the failure is thrown).
void DeleteWithChildren(const KnowledgeCategoryToDelete& what,
                        const std::function<void(const QList<KnowledgeItemRef>&)>& committed)
{
    const QString items = IsBig(what) ? QStringLiteral("goodsid in (select id from goods where typeid=?)")
                                      : QStringLiteral("goodsid=?");
    const QString part =
        QStringLiteral("select id, commonflag from knowledge where ") + items + QStringLiteral(" limit ?");
    const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
    CommittedParts parts;
    std::future<void> work = std::async(std::launch::async, [&] {
        for (bool last = false; !last;) {
            JointCommitConnection t(DbKind::Shared, std::nullopt, busyMs);
            t.beginWrite();
            QList<KnowledgeItemRef> found;
            t.forEachRow(part, {what.id, kItemsPerDeletePart + 1}, [&](const QVariantList& r) {
                found << KnowledgeItemRef{r.value(1).toString().trimmed(), r.value(0).toString()};
            });
            last = found.size() <= kItemsPerDeletePart;
            if (last) {
                t.write(DbKind::Shared, QStringLiteral("delete from knowledge where ") + items, {what.id});
                if (IsBig(what))
                    t.write(DbKind::Shared, QStringLiteral("delete from goods where typeid=?"), {what.id});
                if (IsBig(what))
                    t.write(DbKind::Shared, QStringLiteral("delete from type where id=? and itemid=2"), {what.id});
                else
                    t.write(DbKind::Shared, QStringLiteral("delete from goods where id=?"), {what.id});
            } else {
                found.removeLast();
                for (const KnowledgeItemRef& item : std::as_const(found))
                    t.write(DbKind::Shared, QStringLiteral("delete from knowledge where id=?"), {item.id.toLongLong()});
            }
            t.commit();
            parts.add(found);
        }
    });
    const auto follow = [&] {
        if (const QList<KnowledgeItemRef> done = parts.take(); !done.isEmpty())
            committed(done);
    };
    WaitAsideUntil(
        [&] {
            follow();
            return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        kPartPollMs);
    follow();
    work.get();
}

// The rows of a part's items leave the lists as the part is committed; their common nodes and
// the category's node with its branch leave the tree together at the end (each removal from the
// tree has the view lay out all its rows again).
void PatchLists(const QList<KnowledgeItemRef>& items, MainViewSet* views)
{
    if (views)
        RemoveKnowledgeRowsFromMainViews(*views, items);
}

void PatchTree(const KnowledgeCategoryToDelete& what, const QStringList& commonNodes, bool categoryGone,
               MainViewSet* views)
{
    if (!views)
        return;
    QStringList nodes = commonNodes;
    if (categoryGone)
        nodes << (what.nodeKey.isEmpty() ? KnowledgeCategoryNodeKey(what.level, what.id) : what.nodeKey);
    RemoveTreeNodes(views->tree, nodes);
}

void PatchBars(const KnowledgeCategoryToDelete& what, const CategoryDeleteViews& out)
{
    const QString shownBig = out.selection ? out.selection->txtBigid.trimmed() : QString();
    const bool knowledgeShown = out.run && out.run->queryMode == QueryMode::Knowledge;
    if (IsBig(what)) {
        if (out.rebuildBar && knowledgeShown) {
            // The screen-edge timer waits while the bar is rebuilt.
            const bool subWindowOpen = out.run->subWindowOpen;
            out.run->subWindowOpen = true;
            out.run->keepLittleSelection = LittleBarSelection::Saved;
            out.rebuildBar(CategoryBar::Big, 0);
            out.run->subWindowOpen = subWindowOpen;
        }
        // The small bar would still offer the deleted big category's small categories.
        MainViewSet* views = out.views;
        if (views && views->littleBar && shownBig == QString::number(what.id) && views->littleBar->littleBarVisible())
            views->littleBar->hideLittleBar();
        return;
    }
    const QString big = what.bigId.trimmed();
    if (out.rebuildBar && knowledgeShown && !big.isEmpty() && shownBig == big) {
        if (out.run)
            out.run->keepLittleSelection = LittleBarSelection::AfterDelete;
        out.rebuildBar(CategoryBar::Little, big.toLongLong());
    }
}

}  // namespace

QString KnowledgeCategoryNodeKey(KnowledgeCategoryLevel level, qint64 id)
{
    return (level == KnowledgeCategoryLevel::Big ? QStringLiteral("T20") : QStringLiteral("G")) + QString::number(id);
}

const CategoryTexts& KnowledgeManagerTexts(KnowledgeCategoryLevel level)
{
    static const CategoryTexts big = [] {
        CategoryTexts t;
        t.deleteRecordsFirst = qvgoods::BigChildrenFirstText();
        t.confirmDelete = qvgoods::BigConfirmText();
        t.confirmDeleteWithRecords = qvgoods::BigConfirmWithChildrenText();
        return t;
    }();
    static const CategoryTexts small = [] {
        CategoryTexts t;
        t.deleteRecordsFirst = qvgoods::SmallChildrenFirstText();
        t.confirmDelete = qvgoods::SmallConfirmText();
        t.confirmDeleteWithRecords = qvgoods::SmallConfirmWithChildrenText();
        return t;
    }();
    return level == KnowledgeCategoryLevel::Big ? big : small;
}

CategoryDeleteResult DeleteKnowledgeCategory(const KnowledgeCategoryToDelete& what, Settings::CategoryDelete mode,
                                             int userGrade, const CategoryDeleteDialogue& dialogue, MainViewSet* views,
                                             DataWindowHost* host, RunState* run)
{
    return DeleteKnowledgeCategory(what, KnowledgeManagerTexts(what.level), mode, userGrade, dialogue,
                                   HostDeleteViews(views, host, run));
}

CategoryDeleteResult DeleteKnowledgeCategory(const KnowledgeCategoryToDelete& what, const CategoryTexts& texts,
                                             Settings::CategoryDelete mode, int userGrade,
                                             const CategoryDeleteDialogue& dialogue, const CategoryDeleteViews& views)
{
    if (IsBig(what) && userGrade == 0)
        return CategoryDeleteResult::NotAllowed;
    // The common nodes of the items deleted so far: only those are kept till the end (the items
    // themselves leave the lists part by part, and a list of all of them grown on the window's
    // thread was copied anew at each growth).
    QStringList commonNodes;
    if (mode == Settings::CategoryDelete::RefuseWhileFilled) {
        if (CountShared(IsBig(what) ? QStringLiteral("select count(0) from goods where typeid=?")
                                    : QStringLiteral("select count(0) from knowledge where goodsid=?"),
                        {what.id}) > 0) {
            dialogue.message(texts.deleteRecordsFirst);
            return CategoryDeleteResult::Refused;
        }
        if (!dialogue.confirm(texts.confirmDelete))
            return CategoryDeleteResult::Declined;
        // A child added while the question was open refuses the delete as well.
        if (!DeleteAlone(what)) {
            dialogue.message(texts.deleteRecordsFirst);
            return CategoryDeleteResult::Refused;
        }
    } else if (mode == Settings::CategoryDelete::WithRecords) {
        if (!dialogue.confirm(texts.confirmDeleteWithRecords))
            return CategoryDeleteResult::Declined;
        try {
            DeleteWithChildren(what, [&](const QList<KnowledgeItemRef>& part) {
                commonNodes += CommonNodeKeys(part);
                PatchLists(part, views.views);
            });
        } catch (...) {
            // The parts committed before the failure are gone from the file: from the tree too.
            PatchTree(what, commonNodes, false, views.views);
            throw;
        }
    } else {
        return CategoryDeleteResult::NothingAsked;
    }
    PatchTree(what, commonNodes, true, views.views);
    PatchBars(what, views);
    return CategoryDeleteResult::Deleted;
}
