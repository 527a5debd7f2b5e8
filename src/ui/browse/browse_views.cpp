#include "ui/browse/browse_views.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "app/heap_release.h"
#include "app/messages.h"
#include "data/database.h"
#include "browse/tree_model.h"

namespace {

enum Role : int {
    kKeyRole = Qt::UserRole + 1,
    kTagRole,
    kImageRole,
};

QIcon Icon(const BrowseIconProvider& icons, int index)
{
    return icons && index > 0 ? icons(index) : QIcon();
}

// A node's key in the form most keys have, one ASCII capital and a decimal number below 2^38
// without sign or leading zeros ("I2", "T205", "G17", "K12345"): the letter and the number,
// rebuilt as text only when the key is read. Any other key is held as its text.
struct CompactKey {
    char16_t letter = 0;  // 0: the key has no compact form
    quint64 number = 0;
};
constexpr quint64 kCompactNumbers = quint64(1) << 38;

CompactKey CompactForm(const QString& key)
{
    const qsizetype n = key.size();
    if (n < 2 || n > 14)  // 13 digits fit a quint64 with room; the bound below is checked too
        return {};
    const char16_t letter = key[0].unicode();
    if (letter < u'A' || letter > u'Z' || (key[1] == u'0' && n > 2))
        return {};
    quint64 number = 0;
    for (qsizetype i = 1; i < n; ++i) {
        const char16_t c = key[i].unicode();
        if (c < u'0' || c > u'9')
            return {};
        number = number * 10 + (c - u'0');
    }
    if (number >= kCompactNumbers)
        return {};
    return {letter, number};
}

QString KeyText(CompactKey key)
{
    char16_t text[20];
    char16_t* end = text + 20;
    char16_t* p = end;
    quint64 v = key.number;
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v > 0);
    *--p = key.letter;
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

// A node of the tree: its text, icon, key, tag and image index held as members rather than in
// the item's list of role values, so that making the items of a large tree is a plain allocation.
// A tree holds tens of thousands of nodes, so a node is kept small: the key's letter and number
// and the image index share one word; what few nodes have (a tag, a key of another form, an
// image index beyond 16 bits) goes to the item's own list of role values.
class TreeNodeItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    TreeNodeItem(const TreeNodeData& n, const BrowseIconProvider& icons)
        : QTreeWidgetItem(kType), m_text(n.text), m_icon(Icon(icons, n.image))
    {
        setImage(n.image);
        setKey(n.key);
        setTag(n.tag);
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return m_text;
            case Qt::DecorationRole: return m_icon.isNull() ? QVariant() : QVariant(m_icon);
            case kKeyRole: return key();
            case kTagRole: return QTreeWidgetItem::data(0, kTagRole).toString();
            case kImageRole: return image();
            default: break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column != 0) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: m_text = value.toString(); break;
        case Qt::DecorationRole: m_icon = value.value<QIcon>(); break;
        case kKeyRole: setKey(value.toString()); break;
        case kTagRole: setTag(value.toString()); break;
        case kImageRole: setImage(value.toInt()); break;
        default: QTreeWidgetItem::setData(column, role, value); return;
        }
        emitDataChanged();
    }

    QString key() const
    {
        if (m_letter)
            return KeyText({char16_t(m_letter), m_number});
        return QTreeWidgetItem::data(0, kKeyRole).toString();
    }

    // Whether the node's key is `key`, whose compact form is `compact`: compared without making
    // the node's key as text.
    bool hasKey(const QString& key, CompactKey compact) const
    {
        if (m_letter || compact.letter)
            return m_letter == compact.letter && m_number == compact.number;
        return QTreeWidgetItem::data(0, kKeyRole).toString() == key;
    }

private:
    int image() const
    {
        return m_imageAside ? QTreeWidgetItem::data(0, kImageRole).toInt() : int(qint16(quint16(m_image)));
    }

    // A value held in the item's own list: set when not empty or when one may be there already.
    // Most nodes hold nothing there, and making them is then no more than filling the members.
    template <typename T>
    void setAside(int role, const T& value, bool empty)
    {
        if (empty && !m_anyAside)
            return;
        m_anyAside = true;
        QTreeWidgetItem::setData(0, role, QVariant(value));
    }

    void setKey(const QString& key)
    {
        const CompactKey compact = CompactForm(key);
        m_letter = compact.letter;
        m_number = compact.number;
        setAside(kKeyRole, m_letter ? QString() : key, m_letter || key.isEmpty());
    }

    void setTag(const QString& tag) { setAside(kTagRole, tag, tag.isEmpty()); }

    void setImage(int image)
    {
        m_imageAside = image < -32768 || image > 32767;
        m_image = m_imageAside ? 0 : quint16(qint16(image));
        setAside(kImageRole, image, !m_imageAside);
    }

    QString m_text;
    QIcon m_icon;  // shares the image list's icon
    quint64 m_number : 38 = 0;
    quint64 m_letter : 7 = 0;  // 0: the key is held aside (or empty)
    quint64 m_image : 16 = 0;  // the image index as 16 bits
    quint64 m_imageAside : 1 = 0;
    quint64 m_anyAside : 1 = 0;  // a value was put in the item's own list
};
static_assert(sizeof(TreeNodeItem) <= sizeof(QTreeWidgetItem) + 40);

QTreeWidgetItem* MakeTreeItem(const TreeNodeData& n, const BrowseIconProvider& icons)
{
    return new TreeNodeItem(n, icons);
}

// The items made so far, for finding a node's parent by its key (a key names one row, so one
// item). Nodes come with every parent before its children, mostly depth first: the parent is then
// on the path of the last node made (its own parent or an ancestor of it), found without hashing
// 20,000 keys. A parent off that path is looked up among every item made.
class TreeParents {
public:
    struct Made {
        QString key;
        QTreeWidgetItem* item = nullptr;
    };
    const Made* find(const QString& key)
    {
        while (!m_path.empty() && m_path.back().key != key)
            m_path.pop_back();
        if (!m_path.empty())
            return &m_path.back();
        for (; m_hashed < m_all.size(); ++m_hashed)
            m_byKey.insert(m_all[m_hashed].key, m_hashed);
        const auto it = m_byKey.constFind(key);
        if (it == m_byKey.cend())
            return nullptr;
        m_path.push_back(m_all[it.value()]);
        return &m_path.back();
    }
    void add(const Made& made, bool root)
    {
        if (root)
            m_path.clear();
        m_path.push_back(made);
        m_all.push_back(made);
    }

private:
    std::vector<Made> m_path;
    std::vector<Made> m_all;
    QHash<QString, size_t> m_byKey;  // index in m_all
    size_t m_hashed = 0;             // the items of m_all in m_byKey
};

// The part of a fill that waits for CompleteTreeFill: the nodes from `next` on of the list
// `whole` gives.
class PendingTreeFill : public QObject {
    Q_OBJECT

public:
    PendingTreeFill(QTreeWidget* tree, TreeFillSource whole, QList<TreeNodeData> first, TreeParents parents,
                    BrowseIconProvider icons, const QList<QTreeWidgetItem*>& expanded)
        : QObject(tree),
          whole(std::move(whole)),
          first(std::move(first)),
          next(this->first.size()),
          parents(std::move(parents)),
          icons(std::move(icons)),
          expanded(expanded.cbegin(), expanded.cend())
    {
    }
    TreeFillSource whole;
    QList<TreeNodeData> first;  // the nodes in the tree when the fill began
    qsizetype next;
    TreeParents parents;
    BrowseIconProvider icons;
    QSet<QTreeWidgetItem*> expanded;          // the expanded items in the tree
    std::optional<QList<TreeNodeData>> read;  // the list `whole` gave
    // The list being made on a thread of its own (ReadTreeFill). Waited for, also when the fill
    // is dropped: the making holds nothing of the tree.
    std::future<QList<TreeNodeData>> making;
};

PendingTreeFill* PendingFill(QTreeWidget* tree)
{
    return tree->findChild<PendingTreeFill*>(QString(), Qt::FindDirectChildrenOnly);
}

// The tree's lines: a dotted line from every node to the line of its parent and on to its next
// sibling, also between the roots (root lines), under the expand arrows of the application's
// style. Qt's styles draw only the arrows.
class TreeLinesStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorBranch)
            DrawBranchLines(option, painter);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static void DrawBranchLines(const QStyleOption* option, QPainter* painter)
    {
        const QRect r = option->rect;
        const QStyle::State state = option->state;
        if (!(state & (State_Item | State_Sibling)) || r.isEmpty())
            return;
        const int cx = r.left() + r.width() / 2;
        const int cy = r.top() + r.height() / 2;
        // Keep clear of the arrow of a node with children.
        const int gap = (state & State_Children) ? 5 : 0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(option->palette.color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        pen.setWidth(0);
        painter->setPen(pen);
        if (state & State_Item) {
            // Up to the parent's line (or the previous root) and right to the node.
            painter->drawLine(cx, r.top(), cx, cy - gap);
            if (option->direction == Qt::RightToLeft)
                painter->drawLine(r.left(), cy, cx - gap, cy);
            else
                painter->drawLine(cx + gap, cy, r.right(), cy);
        } else {
            painter->drawLine(cx, r.top(), cx, cy - gap);  // a later sibling of an ancestor
        }
        if (state & State_Sibling)
            painter->drawLine(cx, cy + gap, cx, r.bottom());
        painter->restore();
    }
};

// One lines style for every tree; it lives with the application, so it outlives the trees.
QStyle* TreeLines()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new TreeLinesStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void ShowTreeLines(QTreeWidget* tree)
{
    tree->setRootIsDecorated(true);
    if (tree->style() != TreeLines())
        tree->setStyle(TreeLines());
}

void FillTreeWidget(QTreeWidget* tree, const QList<TreeNodeData>& nodes, const BrowseIconProvider& icons,
                    TreeFillSource whole)
{
    delete PendingFill(tree);  // a fill still waiting is replaced by this one
    tree->setUpdatesEnabled(false);
    // The old items leave the widget in one step before they are freed: freed inside it, each
    // would first be taken out of the model on its own.
    tree->setCurrentItem(nullptr);
    qDeleteAll(tree->invisibleRootItem()->takeChildren());
    ShowTreeLines(tree);  // root lines, lines also between the roots
    TreeParents parents;
    QList<QTreeWidgetItem*> roots;
    QList<QTreeWidgetItem*> expansion;
    for (const TreeNodeData& n : nodes) {
        const TreeParents::Made* parent = nullptr;
        if (!n.parentKey.isEmpty()) {
            parent = parents.find(n.parentKey);
            if (!parent)
                continue;
        }
        QTreeWidgetItem* item = MakeTreeItem(n, icons);
        if (parent)
            parent->item->addChild(item);
        else
            roots << item;
        parents.add({n.key, item}, !parent);
        if (n.expanded)
            expansion.append(item);
    }
    // Children are attached before the roots go into the widget, so the widget lays out once.
    tree->addTopLevelItems(roots);
    for (QTreeWidgetItem* item : expansion)
        item->setExpanded(true);
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    tree->setUpdatesEnabled(true);
    // The replaced items and the fill's own lists are freed: handed back once the program is idle.
    ReleaseHeapWhenIdle();
    if (whole)
        new PendingTreeFill(tree, std::move(whole), nodes, std::move(parents), icons, expansion);
}

namespace {

// The whole list of the fill, made now or waited for when it is being made aside.
void ReadWholeList(PendingTreeFill& fill)
{
    if (fill.read)
        return;
    fill.read = fill.making.valid() ? fill.making.get() : fill.whole()();
}

// The whole list may have been read after the first nodes (another workstation changed the rows
// in between): when it does not begin with them, the tree is filled with it anew, at once, and
// true is returned.
bool RefilledAnew(QTreeWidget* tree, PendingTreeFill* pending)
{
    const QList<TreeNodeData>& nodes = *pending->read;
    if (nodes.size() >= pending->first.size() &&
        std::equal(pending->first.begin(), pending->first.end(), nodes.begin()))
        return false;
    std::unique_ptr<PendingTreeFill> fill(pending);
    fill->setParent(nullptr);
    FillTreeWidget(tree, *fill->read, fill->icons);
    return true;
}

// Makes the nodes of the whole list from `next` up to `end` and puts them into the tree.
void MakeNodes(QTreeWidget* tree, PendingTreeFill& fill, qsizetype end)
{
    const QList<TreeNodeData>& nodes = *fill.read;
    tree->setUpdatesEnabled(false);
    // New children of items already in the tree join them in one step per item, in order; new
    // items under new items are attached before they go in.
    QList<std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>> joining;  // nullptr: the top level
    QHash<QTreeWidgetItem*, qsizetype> joiningAt;
    QList<QTreeWidgetItem*> expansion;
    for (qsizetype i = fill.next; i < end; ++i) {
        const TreeNodeData& n = nodes[i];
        const TreeParents::Made* parent = nullptr;
        if (!n.parentKey.isEmpty()) {
            parent = fill.parents.find(n.parentKey);
            if (!parent)
                continue;
        }
        QTreeWidgetItem* item = MakeTreeItem(n, fill.icons);
        QTreeWidgetItem* under = parent ? parent->item : nullptr;
        if (under && !under->treeWidget()) {
            under->addChild(item);
        } else {
            auto at = joiningAt.constFind(under);
            if (at == joiningAt.cend()) {
                at = joiningAt.insert(under, joining.size());
                joining.append(std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>(under, {}));
            }
            joining[at.value()].second.append(item);
        }
        fill.parents.add({n.key, item}, !parent);
        if (n.expanded)
            expansion.append(item);
    }
    fill.next = end;
    // Items expanded while they had no children do not show so: they are expanded again once
    // their first children come, as the new ones are. One that had children already is as the
    // user left it (perhaps collapsed since).
    QList<QTreeWidgetItem*> reexpand;
    for (auto& [under, items] : joining) {
        if (under && under->childCount() == 0 && fill.expanded.contains(under))
            reexpand.append(under);
        if (under)
            under->addChildren(items);
        else
            tree->addTopLevelItems(items);
    }
    for (QTreeWidgetItem* item : reexpand)
        item->setExpanded(true);
    for (QTreeWidgetItem* item : expansion) {
        item->setExpanded(true);
        fill.expanded.insert(item);
    }
    tree->setUpdatesEnabled(true);
}

}  // namespace

void CompleteTreeFill(QTreeWidget* tree)
{
    PendingTreeFill* pending = tree ? PendingFill(tree) : nullptr;
    if (!pending)
        return;
    ReadWholeList(*pending);
    if (RefilledAnew(tree, pending))
        return;
    std::unique_ptr<PendingTreeFill> fill(pending);
    fill->setParent(nullptr);
    MakeNodes(tree, *fill, fill->read->size());
    ReleaseHeapWhenIdle();
}

void ReadTreeFill(QTreeWidget* tree)
{
    PendingTreeFill* pending = tree ? PendingFill(tree) : nullptr;
    if (!pending || pending->read || pending->making.valid())
        return;
    pending->making = std::async(std::launch::async, pending->whole());
}

bool TreeFillListStarted(QTreeWidget* tree)
{
    const PendingTreeFill* pending = tree ? PendingFill(tree) : nullptr;
    return pending && (pending->read || pending->making.valid());
}

TreeFillLeft CompleteTreeFillPart(QTreeWidget* tree, int count)
{
    PendingTreeFill* pending = tree ? PendingFill(tree) : nullptr;
    if (!pending)
        return TreeFillLeft::Nothing;
    if (!pending->read) {
        if (!pending->making.valid()) {
            ReadTreeFill(tree);
            return TreeFillLeft::ListBeingMade;
        }
        if (pending->making.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return TreeFillLeft::ListBeingMade;
        ReadWholeList(*pending);
        if (RefilledAnew(tree, pending))
            return TreeFillLeft::Nothing;
    }
    const qsizetype end = std::min(pending->read->size(), pending->next + qsizetype(std::max(1, count)));
    MakeNodes(tree, *pending, end);
    if (end < pending->read->size())
        return TreeFillLeft::Nodes;
    delete pending;
    ReleaseHeapWhenIdle();
    return TreeFillLeft::Nothing;
}

TreeNodeData TreeItemData(const QTreeWidgetItem* item)
{
    TreeNodeData n;
    if (!item)
        return n;
    n.key = item->data(0, kKeyRole).toString();
    n.parentKey = item->parent() ? item->parent()->data(0, kKeyRole).toString() : QString();
    n.text = item->text(0);
    n.image = item->data(0, kImageRole).toInt();
    n.tag = item->data(0, kTagRole).toString();
    n.expanded = item->isExpanded();
    // A knowledge node filled from the catalogue holds no description: it is read now.
    try {
        n.tag = TreeNodeTag(n);
    } catch (const DbError& e) {
        ShowProgramMessage(e.message());
    }
    return n;
}

// ---- patches -----------------------------------------------------------------------------------

QTreeWidgetItem* TreeWidgetPatch::item(int index) const
{
    CompleteTreeFill(m_tree);
    if (index < 1)
        return nullptr;
    QTreeWidgetItemIterator it(m_tree);
    for (int i = 1; *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

int TreeWidgetPatch::nodeCount() const
{
    CompleteTreeFill(m_tree);
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        ++n;
    return n;
}

TreeNodeData TreeWidgetPatch::node(int index) const
{
    return TreeItemData(item(index));
}

int TreeWidgetPatch::indexOfKey(const QString& key) const
{
    CompleteTreeFill(m_tree);
    const CompactKey compact = CompactForm(key);
    int i = 1;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it, ++i) {
        const QTreeWidgetItem* item = *it;
        if (item->type() == TreeNodeItem::kType ? static_cast<const TreeNodeItem*>(item)->hasKey(key, compact)
                                                : item->data(0, kKeyRole).toString() == key)
            return i;
    }
    return 0;
}

bool TreeWidgetPatch::addNode(const TreeNodeData& n)
{
    CompleteTreeFill(m_tree);
    QTreeWidgetItem* parent = nullptr;
    if (!n.parentKey.isEmpty()) {
        const int p = FindTreeNodeIndex(n.parentKey, this);
        if (p == 0)
            return false;
        parent = item(p);
    }
    QTreeWidgetItem* it = MakeTreeItem(n, m_icons);
    if (parent)
        parent->addChild(it);
    else
        m_tree->addTopLevelItem(it);
    if (n.expanded)
        it->setExpanded(true);
    return true;
}

void TreeWidgetPatch::setNode(int index, const TreeNodeData& n)
{
    if (QTreeWidgetItem* it = item(index)) {
        it->setText(0, n.text);
        it->setIcon(0, Icon(m_icons, n.image));
        it->setData(0, kImageRole, n.image);
        it->setData(0, kTagRole, n.tag);
    }
}

void TreeWidgetPatch::setNodeKey(int index, const QString& key)
{
    if (QTreeWidgetItem* it = item(index))
        it->setData(0, kKeyRole, key);
}

void TreeWidgetPatch::removeNode(int index)
{
    delete item(index);  // takes its children with it
}

void TreeWidgetPatch::makeVisible(int index)
{
    QTreeWidgetItem* it = item(index);
    if (!it)
        return;
    // Expanded here rather than left to scrollToItem, which expands only while the view is idle.
    for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
        p->setExpanded(true);
    m_tree->scrollToItem(it);
}

#include "browse_views.moc"
