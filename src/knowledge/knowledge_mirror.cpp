#include "knowledge/knowledge_mirror.h"

#include "browse/entry_keys.h"
#include "browse/main_views.h"

namespace {

const QString kCommonRoot = QStringLiteral("I1");

QString CommonKey(const QString& id)
{
    return QStringLiteral("C") + id;
}

QString KnowledgeKey(const QString& id)
{
    return QStringLiteral("K") + id;
}

// Adds the node as the last child of its parent and brings it into view. A missing parent or a
// key the tree holds already skips the node (deliberately: the caller's other steps still run).
void AddVisibleNode(TreeViewPatch* tree, const QString& key, const QString& parentKey, const MirroredKnowledge& item)
{
    TreeNodeData node;
    node.key = key;
    node.parentKey = parentKey;
    node.text = item.title;
    node.image = PictureIcon(item.hasPicture);
    node.tag = item.description;
    if (AddTreeNode(tree, node))
        tree->makeVisible(FindTreeNodeIndex(key, tree));
}

// New text, tag and image for an existing node; a node that is not there is skipped.
void UpdateNode(TreeViewPatch* tree, const QString& key, const MirroredKnowledge& item)
{
    TreeNodeData node;
    node.key = key;
    node.text = item.title;
    node.image = PictureIcon(item.hasPicture);
    node.tag = item.description;
    UpdateTreeNode(tree, node);
}

}  // namespace

void MirrorKnowledgeAdded(MainViewSet& views, const MirroredKnowledge& item)
{
    if (item.common)
        AddVisibleNode(views.tree, CommonKey(item.id), kCommonRoot, item);
    AddVisibleNode(views.tree, KnowledgeKey(item.id), QStringLiteral("G") + item.smallCategoryId.trimmed(), item);
}

void MirrorKnowledgeEdited(MainViewSet& views, const MirroredKnowledge& item, const KnowledgeBefore& before)
{
    const bool sameCategory = item.bigCategoryId.trimmed() == before.bigCategoryId.trimmed() &&
                              item.smallCategoryId.trimmed() == before.smallCategoryId.trimmed();
    if (sameCategory) {
        if (item.common != before.common) {
            if (item.common)
                AddVisibleNode(views.tree, CommonKey(item.id), kCommonRoot, item);
            else
                RemoveTreeNode(views.tree, CommonKey(item.id));
        } else if (item.common) {
            UpdateNode(views.tree, CommonKey(item.id), item);
        }
        UpdateNode(views.tree, KnowledgeKey(item.id), item);
    } else {
        if (before.common)
            RemoveTreeNode(views.tree, CommonKey(item.id));
        RemoveTreeNode(views.tree, KnowledgeKey(item.id));
        if (item.common)
            AddVisibleNode(views.tree, CommonKey(item.id), kCommonRoot, item);
        AddVisibleNode(views.tree, KnowledgeKey(item.id), QStringLiteral("G") + item.smallCategoryId.trimmed(), item);
    }
    ListRowData row;
    row.key = QStringLiteral("W") + item.id;
    row.title = item.title;
    row.description = item.description;
    UpdateEntryRows(views, row.key, row, PictureIcon(item.hasPicture), BarKnowledgeIcon(item.hasPicture));
}

void MirrorKnowledgeDeleted(MainViewSet& views, const QString& id, bool commonBefore)
{
    // The "C" node and both rows go the way every knowledge removal takes; the "K" node is this
    // item's own.
    RemoveKnowledgeFromMainViews(views, commonBefore ? QStringLiteral("1") : QStringLiteral("0"), id);
    RemoveTreeNode(views.tree, KnowledgeKey(id));
}

void MirrorCommonFlag(MainViewSet& views, const QString& id, const QString& title, const QString& description,
                      bool common, bool hasPicture)
{
    if (common) {
        MirroredKnowledge item;
        item.id = id;
        item.title = title;
        item.description = description;
        item.hasPicture = hasPicture;
        AddVisibleNode(views.tree, CommonKey(id), kCommonRoot, item);  // skipped when already there
    } else {
        RemoveTreeNode(views.tree, CommonKey(id));
    }
}
