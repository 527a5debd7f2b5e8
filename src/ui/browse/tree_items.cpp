// The tree's items: a node held in a small item of its own, its key in a compact form, and the
// data read back from an item.
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <optional>

#include "app/messages.h"
#include "app/qt_edge.h"
#include "browse/tree_model.h"
#include "catalogue/catalogue.h"
#include "data/database.h"
#include "ui/browse/tree_widget.h"
#include "ui/browse/browse_views_internal.h"

namespace treedetail {

// An index of 0 or less, or an unset provider, gives a null icon, which data() then answers as no
// decoration.
QIcon Icon(const BrowseIconProvider& icons, int index)
{
    return icons && index > 0 ? icons(index) : QIcon();
}

// A key is compact only if KeyText() writes the very same text back: one letter A to Z, then
// digits with no leading zero. "K12" becomes K and 12, and "K0" is allowed, but "K012", "k12" and
// "K" give an empty result whose letter 0 means the key stays text.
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

// The digits are written backwards from the end of the buffer, and the loop runs at least once so
// that number 0 gives "0". Numbers from CompactForm() have at most 13 digits, so they fit with
// their letter.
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

TreeNodeItem::TreeNodeItem(const TreeNodeData& n, const BrowseIconProvider& icons)
    : QTreeWidgetItem(kType), m_text(n.text), m_icon(Icon(icons, n.image))
{
    setImage(n.image);
    setKey(n.key);
    setTag(n.tag);
}

// The item leaves the tree here, while it is still a whole TreeNodeItem. The base destructor would
// take it out too late: the removal signal makes TreeKeyIndex read the key, whose fields would be
// gone by then.
TreeNodeItem::~TreeNodeItem()
{
    if (QTreeWidgetItem* p = parent())
        p->removeChild(this);
    else if (QTreeWidget* tree = treeWidget())
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(this));
}

QVariant TreeNodeItem::data(int column, int role) const
try {
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return m_text;
        case Qt::DecorationRole: return m_icon.isNull() ? QVariant() : QVariant(m_icon);
        case kKeyRole: return key();
        // A tag that was not stored comes back from the base as an invalid value; toString() turns
        // it into an empty text, so readers get a string either way.
        case kTagRole: return QTreeWidgetItem::data(0, kTagRole).toString();
        case kImageRole: return image();
        default: break;
        }
    }
    return QTreeWidgetItem::data(column, role);
} catch (...) {
    ReportAtEdge();
    return {};
}

void TreeNodeItem::setData(int column, int role, const QVariant& value)
try {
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
    // The base class signals this change itself, so the call below serves the roles held in the
    // item's own fields.
    default: QTreeWidgetItem::setData(column, role, value); return;
    }
    emitDataChanged();
} catch (...) {
    ReportAtEdge();
}

QString TreeNodeItem::key() const
{
    if (m_letter)
        return KeyText({char16_t(m_letter), m_number});
    return QTreeWidgetItem::data(0, kKeyRole).toString();
}

// The caller passes CompactForm(key) along with the key, so a walk over many items works it out
// once. If either side has a letter, letter and number decide: setKey() compacts whatever can be
// compacted, so a compact key and a text key cannot be equal.
bool TreeNodeItem::hasKey(const QString& key, CompactKey compact) const
{
    if (m_letter || compact.letter)
        return m_letter == compact.letter && m_number == compact.number;
    return QTreeWidgetItem::data(0, kKeyRole).toString() == key;
}

int TreeNodeItem::image() const
{
    // The casts bring the sign back: -1 is held as 65535 and read as -1 again.
    return m_imageAside ? QTreeWidgetItem::data(0, kImageRole).toInt() : int(qint16(quint16(m_image)));
}

template <typename T>
void TreeNodeItem::setAside(int role, const T& value, bool empty)
{
    // An empty value is skipped as long as nothing was ever stored in the base. Afterwards it must
    // be written, or an older value under this role would remain.
    if (empty && !m_anyAside)
        return;
    m_anyAside = true;
    QTreeWidgetItem::setData(0, role, QVariant(value));
}

void TreeNodeItem::setKey(const QString& key)
{
    const CompactKey compact = CompactForm(key);
    m_letter = compact.letter;
    m_number = compact.number;
    // Called for a compact key as well, so that a text key held earlier is emptied.
    setAside(kKeyRole, m_letter ? QString() : key, m_letter || key.isEmpty());
}

void TreeNodeItem::setTag(const QString& tag)
{
    setAside(kTagRole, tag, tag.isEmpty());
}

// An image within 16 bits, -32768 to 32767, is held in the item's own field. 40000, for example,
// is stored in the base and m_imageAside tells image() to look there.
void TreeNodeItem::setImage(int image)
{
    m_imageAside = image < -32768 || image > 32767;
    m_image = m_imageAside ? 0 : quint16(qint16(image));
    setAside(kImageRole, image, !m_imageAside);
}

QTreeWidgetItem* MakeTreeItem(const TreeNodeData& n, const BrowseIconProvider& icons)
{
    return new TreeNodeItem(n, icons);
}

namespace {

// What the item holds of its node, as it holds it (a knowledge node's description may not be there).
TreeNodeData HeldNodeData(const QTreeWidgetItem* item)
{
    TreeNodeData n;
    n.key = item->data(0, kKeyRole).toString();
    n.parentKey = item->parent() ? item->parent()->data(0, kKeyRole).toString() : QString();
    n.text = item->text(0);
    n.image = item->data(0, kImageRole).toInt();
    n.tag = item->data(0, kTagRole).toString();
    n.expanded = item->isExpanded();
    return n;
}

}  // namespace

}  // namespace treedetail

// Gives the nodes in tree order until shownRows of them would be visible, including those hidden
// under collapsed parents on the way. With a collapsed A holding A1, then B, asking for 2 rows
// gives A, A1 and B. Parents come before their children.
QList<TreeNodeData> ShownTreeNodes(QTreeWidget* tree, int shownRows)
{
    QList<TreeNodeData> nodes;
    int shown = 0;
    const treedetail::TreeGoing* going = treedetail::TreeGoing::Find(tree);
    for (QTreeWidgetItemIterator it(tree); *it && shown < shownRows; ++it) {
        const QTreeWidgetItem* item = *it;
        if (going && going->holds(item))
            break;  // the old items of a refill being taken out come last
        // A node shows if all its ancestors are expanded; the first collapsed one ends the search.
        bool showing = true;
        for (const QTreeWidgetItem* p = item->parent(); p && showing; p = p->parent())
            showing = p->isExpanded();
        nodes.append(treedetail::HeldNodeData(item));
        if (showing)
            ++shown;
    }
    return nodes;
}

TreeNodeData TreeItemData(const QTreeWidgetItem* item, bool waitForLock)
{
    if (!item)
        return {};
    TreeNodeData n = treedetail::HeldNodeData(item);
    // A knowledge node filled from the catalogue holds no description: it is read now.
    try {
        // Held in an optional so that, if made at all, it lasts until the end of the try block and
        // covers the read of the tag.
        std::optional<Catalogue::NoLockWait> noWait;
        if (!waitForLock)
            noWait.emplace();
        n.tag = TreeNodeTag(n);
    } catch (const DbError& e) {
        // Comparing the low byte lets extended forms of the busy code count as busy. A caller that
        // does not wait then gets the tag the item holds, without a message; other errors are
        // shown, and the node is still returned.
        if (waitForLock || (e.number() & 0xff) != kDbErrorBusy)
            ShowProgramMessage(e.message());
    }
    return n;
}
