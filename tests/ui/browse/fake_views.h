#pragma once
// The patch interface of the main views over plain lists, for tests.
#include <QList>

#include "browse/main_views.h"

class FakeTree : public TreeViewPatch {
public:
    QList<TreeNodeData> nodes;
    int nodeCount() const override { return nodes.size(); }
    TreeNodeData node(int index) const override { return nodes.at(index - 1); }
    bool addNode(const TreeNodeData& n) override
    {
        if (!n.parentKey.isEmpty() && FindTreeNodeIndex(n.parentKey, this) == 0)
            return false;
        nodes.append(n);
        return true;
    }
    void setNode(int index, const TreeNodeData& n) override
    {
        auto& t = nodes[index - 1];
        t.text = n.text;
        t.image = n.image;
        t.tag = n.tag;
    }
    void setNodeKey(int index, const QString& key) override { nodes[index - 1].key = key; }
    void removeNode(int index) override
    {
        const QString key = nodes.at(index - 1).key;
        nodes.removeAt(index - 1);
        for (int i = nodes.size() - 1; i >= 0; --i)  // children, and theirs
            if (nodes.at(i).parentKey == key)
                removeNode(i + 1);
    }
    // Keys of the nodes made visible, in order.
    QStringList madeVisible;
    void makeVisible(int index) override { madeVisible << nodes.at(index - 1).key; }
    QStringList keys() const
    {
        QStringList k;
        for (const auto& n : nodes)
            k << n.key;
        return k;
    }
};

class FakeList : public ListViewPatch {
public:
    explicit FakeList(bool countRow) : m_countRow(countRow) {}
    QList<ListRowData> rows;
    int rowCount() const override { return rows.size(); }
    ListRowData row(int index) const override { return rows.at(index - 1); }
    void insertRow(int index, const ListRowData& r) override { rows.insert(index - 1, r); }
    void setRow(int index, const ListRowData& r) override { rows[index - 1] = r; }
    void removeRow(int index) override { rows.removeAt(index - 1); }
    bool hasCountRow() const override { return m_countRow; }
    // Keys of the rows, the count row as its title.
    QStringList texts() const
    {
        QStringList t;
        for (const auto& r : rows)
            t << (r.isCountRow ? r.title : r.key);
        return t;
    }

private:
    bool m_countRow;
};

// Rows and their texts as the item kinds' tests write and read them.
namespace fakeviews {

inline ListRowData Row(const QString& key, int icon, const QString& title, const QString& description)
{
    ListRowData r;
    r.key = key;
    r.icon = icon;
    r.title = title;
    r.description = description;
    return r;
}

// "key icon title description" of every row, the count row as its title.
inline QStringList Lines(const FakeList& list)
{
    QStringList l;
    for (const auto& r : list.rows)
        l << (r.isCountRow ? r.title : QString("%1 %2 %3 %4").arg(r.key).arg(r.icon).arg(r.title, r.description));
    return l;
}

}  // namespace fakeviews
