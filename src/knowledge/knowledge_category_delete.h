#pragma once
// Deleting a big category (a row of type with itemid 2) or a small category (a row of goods) of the
// knowledge base, as both category managers do it. Plain logic: the window hands over its
// question and message boxes and the views; the list row and the choice stay the window's.
//
// By TypeDelMode:
// - "0": a category that still holds small categories (big) or items (small) is refused with a
//   message; otherwise one question, then the count is taken again and the category deleted in
//   one transaction, so a child added meanwhile refuses the delete instead of being orphaned.
// - "1": one question, then in one transaction the items are collected, and the items, the small
//   categories and the category deleted. Only after the commit do the views change: each item
//   leaves the main views, the category's tree node goes with its children. A failure rolls back,
//   throws (the window's error boundary reports it) and changes no view.
// - any other value: nothing is asked and nothing deleted.
// A user of grade 0 may not delete big categories: nothing is asked and nothing deleted.
//
// After a delete: while the query panel shows knowledge (g_QueryMode "3") the big bar is rebuilt
// after a big category went, and the small bar is hidden when it showed the deleted big category
// (txtBigid); after a small category went, the small bar is rebuilt when the main window shows its
// big category.
#include <QList>
#include <QString>
#include <functional>

struct MainViewSet;
class DataWindowHost;

enum class KnowledgeCategoryLevel {
    Big,
    Small
};

struct KnowledgeCategoryToDelete {
    KnowledgeCategoryLevel level = KnowledgeCategoryLevel::Small;
    qint64 id = 0;
    // A small category's big category as its window shows it (the combo's id): the small bar is
    // rebuilt only when the main window shows this one.
    QString bigId;
};

// The window's question box (true for "yes") and message box.
struct CategoryDeleteDialogue {
    std::function<bool(const QString&)> confirm;
    std::function<void(const QString&)> message;
};

enum class CategoryDeleteResult {
    NotAllowed,    // grade 0 and a big category
    Refused,       // mode "0" and children: the message was shown
    Declined,      // the answer was "no"
    NothingAsked,  // a mode other than "0" and "1"
    Deleted
};

// The tree key of a category: "T20" & id for a big one, "G" & id for a small one.
QString KnowledgeCategoryNodeKey(KnowledgeCategoryLevel level, qint64 id);

// Deletes by `typeDelMode` as above; `views` and `host` may be null (those steps are skipped).
// Throws DbError when a statement fails; nothing is deleted then and no view changed.
CategoryDeleteResult DeleteKnowledgeCategory(const KnowledgeCategoryToDelete& what, const QString& typeDelMode,
                                             int userGrade, const CategoryDeleteDialogue& dialogue,
                                             MainViewSet* views, DataWindowHost* host);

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
