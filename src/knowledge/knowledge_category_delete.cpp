#include "knowledge/knowledge_category_delete.h"

#include <QSqlRecord>

#include "app/globals.h"
#include "app/run_state.h"
#include "browse/category_bar_layout.h"
#include "browse/main_views.h"
#include "browse/selection.h"
#include "categories/category_delete.h"
#include "data/database.h"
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

// Mode "1": the items collected, then items, small categories and the category deleted, all in
// one transaction. Returns the items deleted.
QList<KnowledgeItemRef> DeleteWithChildren(const KnowledgeCategoryToDelete& what)
{
    const QString items = IsBig(what) ? QStringLiteral("goodsid in (select id from goods where typeid=?)")
                                      : QStringLiteral("goodsid=?");
    DbSession s = OpenSharedDb();
    s.beginWriteTransaction();
    QList<KnowledgeItemRef> removed;
    for (const QSqlRecord& r :
         s.rows(QStringLiteral("select id, commonflag from knowledge where ") + items + QStringLiteral(" order by id"),
                {what.id}))
        removed << KnowledgeItemRef{r.value(1).toString().trimmed(), r.value(0).toString()};
    s.exec(QStringLiteral("delete from knowledge where ") + items, {what.id});
    if (IsBig(what))
        s.exec(QStringLiteral("delete from goods where typeid=?"), {what.id});
    DeleteCategoryRow(s, what);
    s.commit();
    return removed;
}

void PatchViews(const KnowledgeCategoryToDelete& what, const QList<KnowledgeItemRef>& items, MainViewSet* views)
{
    if (!views)
        return;
    RemoveKnowledgeFromMainViews(*views, items);
    RemoveTreeNode(views->tree,
                   what.nodeKey.isEmpty() ? KnowledgeCategoryNodeKey(what.level, what.id) : what.nodeKey);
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
    QList<KnowledgeItemRef> items;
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
        items = DeleteWithChildren(what);
    } else {
        return CategoryDeleteResult::NothingAsked;
    }
    PatchViews(what, items, views.views);
    PatchBars(what, views);
    return CategoryDeleteResult::Deleted;
}
