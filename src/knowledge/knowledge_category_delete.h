#pragma once
// Deleting a big category (a row of type with itemid 2) or a small category (a row of goods) of the
// knowledge base: the one delete that both category managers and the tree's and bars' category
// commands run. Plain logic: the caller hands over its texts, its question and message boxes and
// where the outcome shows (the views, the main window's fields, its bars).
//
// By TypeDelMode (Settings::CategoryDeleteMode):
// - "0": a category that still holds small categories (big) or items (small) is refused with a
//   message; otherwise one question, then the count is taken again and the category deleted in
//   one transaction, so a child added meanwhile refuses the delete instead of being orphaned.
// - "1": one question, then the items, the small categories and the category are deleted on a
//   connection and a thread of their own while the window answers: the items in parts of some
//   4,000, each a transaction that takes the write lock first (so that other workstations'
//   commits get through between them; their programs take the rows gone in from the file's log
//   of changed rows), the last part with the categories, so that the file never
//   holds the category's items without it or the category half gone. The views follow the
//   commits on the window's thread while it waits: a part's items leave the lists as it is
//   committed; after the last commit their common nodes and the category's tree node with its
//   children leave the tree at once (the tree is laid out again once, not once a part). A failure
//   rolls back its own part, throws DbError (the caller's error boundary reports it) and changes
//   no bar; the items of the parts committed before it leave the main views, and the category
//   stays with the rest.
// - any other value: nothing is asked and nothing deleted.
// A user of grade 0 may not delete big categories: nothing is asked and nothing deleted.
//
// After a delete, while the query panel shows knowledge (the run's query mode Knowledge):
// - big: the big bar is rebuilt with the run's keepLittleSelection Saved and the run's subWindowOpen held
//   true (the screen-edge timer waits); the small bar is hidden when it showed the deleted big
//   category (txtBigid);
// - small: when the main window shows its big category (txtBigid), the small bar of that big
//   category is rebuilt with the run's keepLittleSelection AfterDelete (no small category selected again).
#include <QList>
#include <QString>
#include <functional>

#include "app/typed_settings.h"
#include "categories/category_store.h"

struct MainViewSet;
class DataWindowHost;

enum class KnowledgeCategoryLevel {
    Big,
    Small
};

struct KnowledgeCategoryToDelete {
    KnowledgeCategoryLevel level = KnowledgeCategoryLevel::Small;
    qint64 id = 0;
    // A small category's big category: the small bar is rebuilt only when the main window shows
    // this one.
    QString bigId;
    // The tree node that goes: empty for the category's own node ("T20" & id, "G" & id); the
    // tree's selected node when the delete started from it.
    QString nodeKey;
};

// The tree key of a category: "T20" & id for a big one, "G" & id for a small one.
QString KnowledgeCategoryNodeKey(KnowledgeCategoryLevel level, qint64 id);

// Deletes by `mode` as above, asking and refusing with `texts` (deleteRecordsFirst,
// confirmDelete, confirmDeleteWithRecords). Throws DbError when a statement fails; the category
// stays then (with the items of the parts not yet committed, mode "1") and only the items deleted
// leave the views.
CategoryDeleteResult DeleteKnowledgeCategory(const KnowledgeCategoryToDelete& what, const CategoryTexts& texts,
                                             Settings::CategoryDelete mode, int userGrade,
                                             const CategoryDeleteDialogue& dialogue, const CategoryDeleteViews& views);
// The same with the managers' texts (KnowledgeManagerTexts) and the outcome through a window's
// host and the run's shared state; `views`, `host` and `run` may be null (those steps are skipped).
CategoryDeleteResult DeleteKnowledgeCategory(const KnowledgeCategoryToDelete& what, Settings::CategoryDelete mode,
                                             int userGrade, const CategoryDeleteDialogue& dialogue, MainViewSet* views,
                                             DataWindowHost* host, RunState* run);

// The texts of the category managers' deletes.
const CategoryTexts& KnowledgeManagerTexts(KnowledgeCategoryLevel level);

// The texts of these deletes.
namespace qvgoods {
inline QString BigChildrenFirstText()
{
    return QStringLiteral("请先删除此大类下所有的小类!");
}
inline QString BigConfirmText()
{
    return QStringLiteral("您确认要删除此大类吗?");
}
inline QString BigConfirmWithChildrenText()
{
    return QStringLiteral("此大类下的所有的小类包括记录将被\r\n一起删除,您确定要删除此大类吗?");
}
inline QString SmallChildrenFirstText()
{
    return QStringLiteral("请先删除此小类下的所有记录!");
}
inline QString SmallConfirmText()
{
    return QStringLiteral("您确认要删除此小类吗?");
}
inline QString SmallConfirmWithChildrenText()
{
    return QStringLiteral("此小类下的所有记录将被一起删除,\r\n您确定要删除此小类吗?");
}
}  // namespace qvgoods
