#pragma once
// The knowledge tree's nodes as tests read them: a node of the view by its place (the top level,
// a child), its text, key, children and expansion, without the model's internals.
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <cstddef>

#include "ui/browse/knowledge_tree.h"

namespace qvtest {

// A node of a tree view; empty when there is none. Read as a tree widget's item reads
// (node->text(0), node->child(1)), so that a check reads as the user sees the tree.
class TreeNode {
public:
    TreeNode() = default;
    TreeNode(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): no node, as a null item
    TreeNode(QTreeView* view, const QModelIndex& index) : m_view(view), m_index(index) {}
    // A node of the tree view whose model holds it (the model belongs to its view).
    TreeNode(const QModelIndex& index)  // NOLINT(google-explicit-constructor): the index is the node
        : m_view(index.model() ? qobject_cast<QTreeView*>(index.model()->parent()) : nullptr), m_index(index)
    {
    }

    explicit operator bool() const { return m_index.isValid(); }
    bool operator==(std::nullptr_t) const { return !m_index.isValid(); }
    bool operator!=(std::nullptr_t) const { return m_index.isValid(); }
    bool operator==(const TreeNode& other) const { return m_index == other.m_index; }
    const TreeNode* operator->() const { return this; }
    TreeNode* operator->() { return this; }

    QModelIndex index() const { return m_index; }
    operator QModelIndex() const { return m_index; }  // NOLINT(google-explicit-constructor): read as the index it is
    QString text(int = 0) const { return m_index.data(Qt::DisplayRole).toString(); }
    QString key() const { return TreeNodeKey(m_index); }
    QVariant data(int, int role) const { return m_index.data(role); }
    QIcon icon(int = 0) const { return m_index.data(Qt::DecorationRole).value<QIcon>(); }
    int childCount() const { return m_index.isValid() ? m_index.model()->rowCount(m_index) : 0; }
    TreeNode child(int row) const
    {
        return m_index.isValid() ? TreeNode(m_view, m_index.model()->index(row, 0, m_index)) : TreeNode();
    }
    TreeNode parent() const { return TreeNode(m_view, m_index.parent()); }
    bool isExpanded() const { return m_view && m_view->isExpanded(m_index); }
    void setExpanded(bool expanded) const { m_view->setExpanded(m_index, expanded); }
    bool isSelected() const { return m_view && m_view->selectionModel()->isSelected(m_index); }

private:
    QTreeView* m_view = nullptr;
    QPersistentModelIndex m_index;
};

inline int TopLevelCount(const QTreeView* view)
{
    return view->model()->rowCount();
}

inline TreeNode TopLevel(QTreeView* view, int row)
{
    return TreeNode(view, view->model()->index(row, 0));
}

inline TreeNode CurrentNode(QTreeView* view)
{
    return TreeNode(view, view->currentIndex());
}

inline TreeNode NodeOfKey(QTreeView* view, const QString& key)
{
    return TreeNode(view, TreeIndexOfKey(view, key));
}

// Makes `node` the current one, selected, as a click does.
inline void SetCurrentNode(QTreeView* view, const TreeNode& node)
{
    view->setCurrentIndex(node.index());
}

inline void ScrollToNode(QTreeView* view, const TreeNode& node)
{
    view->scrollTo(node.index());
}

inline QRect NodeRect(QTreeView* view, const TreeNode& node)
{
    return view->visualRect(node.index());
}

// Every node in the tree's order (parents before children).
inline QList<TreeNode> AllNodes(QTreeView* view)
{
    QList<TreeNode> nodes;
    auto walk = [&](auto& self, const QModelIndex& parent) -> void {
        for (int i = 0, n = view->model()->rowCount(parent); i < n; ++i) {
            const QModelIndex child = view->model()->index(i, 0, parent);
            nodes << TreeNode(view, child);
            self(self, child);
        }
    };
    walk(walk, QModelIndex());
    return nodes;
}

// The nodes whose text is `text`, in the tree's order.
inline QList<TreeNode> FindNodes(QTreeView* view, const QString& text)
{
    QList<TreeNode> found;
    for (const TreeNode& node : AllNodes(view))
        if (node.text() == text)
            found << node;
    return found;
}

// The node shown below `node`.
inline TreeNode NodeBelow(QTreeView* view, const TreeNode& node)
{
    return TreeNode(view, view->indexBelow(node.index()));
}

// The texts of the top level.
inline QStringList TopLevelTexts(QTreeView* view)
{
    QStringList texts;
    for (int i = 0; i < TopLevelCount(view); ++i)
        texts << TopLevel(view, i).text();
    return texts;
}

// The texts of a node's children.
inline QStringList ChildTexts(const TreeNode& node)
{
    QStringList texts;
    for (int i = 0; i < node.childCount(); ++i)
        texts << node.child(i).text();
    return texts;
}

// The number of nodes in the tree, at every level.
inline int NodeCount(QTreeView* view)
{
    auto count = [&](auto& self, const QModelIndex& parent) -> int {
        const int n = view->model()->rowCount(parent);
        int all = n;
        for (int i = 0; i < n; ++i)
            all += self(self, view->model()->index(i, 0, parent));
        return all;
    };
    return count(count, QModelIndex());
}

// Every node in the tree's order (parents before children), as key texts.
inline QStringList AllKeys(QTreeView* view)
{
    QStringList keys;
    auto walk = [&](auto& self, const QModelIndex& parent) -> void {
        for (int i = 0, n = view->model()->rowCount(parent); i < n; ++i) {
            const QModelIndex child = view->model()->index(i, 0, parent);
            keys << TreeNodeKey(child);
            self(self, child);
        }
    };
    walk(walk, QModelIndex());
    return keys;
}

}  // namespace qvtest
