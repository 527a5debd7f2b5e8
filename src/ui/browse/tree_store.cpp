// The store of a tree's nodes: small records, the index of their keys and the size of each branch.
#include <QHash>
#include <algorithm>
#include <type_traits>

#include "ui/browse/browse_views_internal.h"

namespace treedetail {

CompactKey CompactForm(const QString& key)
{
    const qsizetype n = key.size();
    if (n < 2 || n > 14)  // 13 digits fit a quint64 with room; the bound below is checked too
        return {};
    const char16_t letter = key[0].unicode();
    // "I0" passes, but "I07" does not: as the number 7 it would be written back as "I7", another
    // key.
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

// The digits are written backwards from the end of the buffer, then the letter before them. The do
// loop runs at least once, so the number 0 still gives "0". A key from CompactForm needs at most
// 14 of the 20 places.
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

// Records are made in one pass that relies on parents coming before their children; branch sizes
// and the key index are worked out once afterwards, instead of node by node as add does. The ids
// of the nodes marked expanded go to expanded, which may be null.
std::unique_ptr<TreeStore> TreeStore::Build(const TreeNodeList& list, std::vector<int>* expanded)
{
    auto store = std::make_unique<TreeStore>();
    TreeStore& s = *store;
    const qsizetype n = list.size();
    s.m_recs.reserve(size_t(n));
    // The record of each node of the list (-1: left out); a list that names parents by key only
    // finds them by key.
    std::vector<int> made(size_t(n), -1);
    // A parent index of -2 means that the parent is known by its key alone. The hash of keys is
    // filled only if the list has such a node.
    bool namedByKey = false;
    for (qsizetype i = 0; i < n && !namedByKey; ++i)
        namedByKey = list.parentIndex(i) == -2;
    QHash<QString, int> byKey;
    // The children's list of the last parent: nodes come mostly in runs of siblings. Only a new
    // parent's list grows the hash (and moves its lists), and then the list is found again.
    int lastParent = kGone;
    Kids* lastKids = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype p = list.parentIndex(i);
        int parent = kRoot;
        TreeNodeData node = list.at(i);
        if (p >= 0) {
            // A node whose parent was left out is left out too, and its own entry in made stays
            // -1, so the whole branch below it drops away.
            parent = made[size_t(p)];
            if (parent < 0)
                continue;
        } else if (p == -2) {
            const auto it = byKey.constFind(node.parentKey);
            if (it == byKey.cend())
                continue;
            parent = it.value();
        }
        // Ids count only the records made, so they fall behind the list's positions once a node is
        // left out; made translates between the two.
        const int id = s.NewRecord(node);
        made[size_t(i)] = id;
        if (namedByKey)
            byKey.insert(node.key, id);  // a later node of a key is the parent its children name
        if (parent != lastParent) {
            lastParent = parent;
            lastKids = &s.m_kids[parent];
        }
        Record& r = s.m_recs[size_t(id)];
        r.parent = parent;
        r.row = int(lastKids->ids.size());
        lastKids->ids.push_back(id);
        if (expanded && node.expanded)
            expanded->push_back(id);
    }
    // Swapping with an empty vector gives the memory back before the next arrays are made; clear()
    // would keep it.
    std::vector<int>().swap(made);
    // The sizes of the branches: children come after their parents.
    {
        std::vector<int> size(s.m_recs.size(), 1);
        int top = 0;
        // Going from the last id down, a node's size is complete before it is added to its
        // parent's. With 1 and 2 under 0, and 3 under 2, the sizes become 1 for 3, 2 for 2, 1 for
        // 1 and 4 for 0.
        for (size_t id = s.m_recs.size(); id-- > 0;) {
            const int parent = s.m_recs[id].parent;
            if (parent >= 0)
                size[size_t(parent)] += size[id];
            else
                top += size[id];
        }
        // A node does not count itself among the nodes under it, hence the 1 taken off; the root
        // has no record, so its total stands as it is.
        for (auto it = s.m_kids.begin(); it != s.m_kids.end(); ++it)
            it->under = it.key() == kRoot ? top : size[size_t(it.key())] - 1;
    }
    // The index of the keys.
    // Room for nodes added later, so that the first of them does not copy the whole index.
    s.m_byKey.reserve(s.m_recs.size() + s.m_recs.size() / 8 + 64);
    for (size_t id = 0; id < s.m_recs.size(); ++id) {
        const Record& r = s.m_recs[id];
        if (r.letter)
            s.m_byKey.push_back(int(id));
        else if (r.keyAside)
            s.m_textKeys.insert(s.m_otherKeys.value(int(id)), int(id));
    }
    // Nodes with the same key are ordered by id, because Learn and Forget search such a run by id.
    std::sort(s.m_byKey.begin(), s.m_byKey.end(), [&s](int a, int b) {
        const quint64 ka = Packed(s.m_recs[size_t(a)]), kb = Packed(s.m_recs[size_t(b)]);
        return ka != kb ? ka < kb : a < b;
    });
    return store;
}

// The id is the record's position, and removed records keep their room, so an id is not handed out
// twice. Parent, row and the entry in the key index are left to the caller.
int TreeStore::NewRecord(const TreeNodeData& n)
{
    const int id = int(m_recs.size());
    m_recs.emplace_back();
    m_recs.back().text = n.text;
    SetKey(id, n.key);
    SetImage(id, n.image);
    SetTag(id, n.tag);
    return id;
}

// Changes the record and the text kept aside, but not the index that find uses; rekey therefore
// calls Forget before this and Learn after it.
void TreeStore::SetKey(int id, const QString& key)
{
    Record& r = m_recs[size_t(id)];
    const CompactKey compact = CompactForm(key);
    r.letter = compact.letter;
    r.number = compact.number;
    r.keyAside = !compact.letter;  // an empty key too: a node may be found by it
    if (r.keyAside)
        m_otherKeys.insert(id, key);
    else
        m_otherKeys.remove(id);
}

void TreeStore::SetImage(int id, int image)
{
    Record& r = m_recs[size_t(id)];
    r.imageAside = image < -32768 || image > 32767;
    // Numbers that fit 16 signed bits stay in the record: -1 is held as 65535 and image() casts it
    // back to -1. One such as 40000 goes to m_images instead, with 0 in the record.
    r.image = r.imageAside ? 0 : quint16(qint16(image));
    if (r.imageAside)
        m_images.insert(id, image);
    else if (!m_images.isEmpty())
        m_images.remove(id);
}

void TreeStore::SetTag(int id, const QString& tag)
{
    Record& r = m_recs[size_t(id)];
    r.tagAside = !tag.isEmpty();
    if (r.tagAside)
        m_tags.insert(id, tag);
    else if (!m_tags.isEmpty())
        m_tags.remove(id);
}

// Counts the nodes below at every depth, without the node itself. A node without an entry in
// m_kids is a leaf.
int TreeStore::Under(int id) const
{
    const auto it = m_kids.constFind(id);
    return it == m_kids.cend() ? 0 : it->under;
}

int TreeStore::childCount(int id) const
{
    const auto it = m_kids.constFind(id);
    return it == m_kids.cend() ? 0 : int(it->ids.size());
}

int TreeStore::child(int id, int row) const
{
    const auto it = m_kids.constFind(id);
    if (it == m_kids.cend() || row < 0 || size_t(row) >= it->ids.size())
        return -1;
    return it->ids[size_t(row)];
}

// The ids come in the hash's order, not the tree's. removeRows drops the entry of a parent that
// loses its last child, so leaves do not appear here.
QList<int> TreeStore::parents() const
{
    QList<int> out;
    out.reserve(m_kids.size());
    for (auto it = m_kids.cbegin(); it != m_kids.cend(); ++it)
        if (it.key() != kRoot)
            out.append(it.key());
    return out;
}

QString TreeStore::key(int id) const
{
    const Record& r = rec(id);
    if (r.letter)
        return KeyText({char16_t(r.letter), r.number});
    return r.keyAside ? m_otherKeys.value(id) : QString();
}

QString TreeStore::tag(int id) const
{
    return rec(id).tagAside ? m_tags.value(id) : QString();
}

int TreeStore::image(int id) const
{
    const Record& r = rec(id);
    return r.imageAside ? m_images.value(id) : int(qint16(quint16(r.image)));
}

// Whether a node is expanded is not kept in the store, so that field is not filled in here.
TreeNodeData TreeStore::data(int id) const
{
    TreeNodeData n;
    const Record& r = rec(id);
    n.key = key(id);
    n.parentKey = r.parent >= 0 ? key(r.parent) : QString();
    n.text = r.text;
    n.image = image(id);
    n.tag = tag(id);
    return n;
}

std::pair<std::vector<int>::const_iterator, std::vector<int>::const_iterator> TreeStore::Holding(quint64 packed) const
{
    // The search compares ids with a packed key, in either order of arguments; keyOf tells them
    // apart by type, an int being an id whose record holds the key.
    return std::equal_range(m_byKey.cbegin(), m_byKey.cend(), packed, [this](const auto& a, const auto& b) {
        auto keyOf = [this](const auto& v) -> quint64 {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>)
                return Packed(m_recs[size_t(v)]);
            else
                return v;
        };
        return keyOf(a) < keyOf(b);
    });
}

int TreeStore::FirstInOrder(const QList<int>& ids) const
{
    int best = -1, bestPlace = 0;
    for (int id : ids) {
        const int at = place(id);
        if (best < 0 || at < bestPlace) {
            best = id;
            bestPlace = at;
        }
    }
    return best;
}

// Several nodes may share a key; the one that comes first in the tree from the top is returned,
// whatever its id. -1 means that no node has the key.
int TreeStore::find(const QString& key) const
{
    const CompactKey compact = CompactForm(key);
    if (compact.letter) {
        const auto [from, to] = Holding(Packed(compact));
        if (from == to)
            return -1;
        if (to - from == 1)
            return *from;
        return FirstInOrder(QList<int>(from, to));
    }
    const QList<int> ids = m_textKeys.values(key);
    return ids.size() <= 1 ? (ids.isEmpty() ? -1 : ids.first()) : FirstInOrder(ids);
}

// True when no child has children of its own: the nodes below are then exactly the children. place
// and at use this to reach a row directly instead of adding up sizes.
bool TreeStore::AllLeaves(int id) const
{
    const auto it = m_kids.constFind(id);
    return it != m_kids.cend() && it->under == int(it->ids.size());
}

// The position counted from 1, each parent before its children; at() is the inverse. Take top
// nodes A, with leaves a and b, and B, with one leaf. For b: 1 for itself, 1 for its row, 1 for A,
// so 3. For B: 1 for itself and 3 for A's branch, so 4.
int TreeStore::place(int id) const
{
    int at = 0;
    for (int it = id; it != kRoot; it = rec(it).parent) {
        const int parent = rec(it).parent;
        const int row = rec(it).row;
        at += 1;
        if (AllLeaves(parent)) {
            at += row;
            continue;
        }
        const std::vector<int>& siblings = m_kids.find(parent)->ids;
        for (int i = 0; i < row; ++i)
            at += Size(siblings[size_t(i)]);
    }
    return at;
}

// Goes down from the root, passing over whole branches by size. In the example at place(), 3 falls
// within A's branch of 3; less 1 for A itself, 2 is left, and A's second leaf is b. A place
// outside 1 to count() gives -1.
int TreeStore::at(int place) const
{
    if (place < 1 || place > count())
        return -1;
    int parent = kRoot;
    int rest = place;  // counted from parent's first child
    for (;;) {
        const auto kids = m_kids.constFind(parent);
        if (kids == m_kids.cend())
            return -1;
        const std::vector<int>& ids = kids->ids;
        if (kids->under == int(ids.size()))
            return size_t(rest - 1) < ids.size() ? ids[size_t(rest - 1)] : -1;
        int next = -1;
        for (int child : ids) {
            const int size = Size(child);
            if (rest == 1)
                return child;
            if (rest <= size) {
                next = child;
                break;
            }
            rest -= size;
        }
        if (next < 0)
            return -1;
        parent = next;
        rest -= 1;
    }
}

void TreeStore::Learn(int id)
{
    const Record& r = rec(id);
    if (r.letter) {
        const quint64 packed = Packed(r);
        auto [from, to] = Holding(packed);
        // A new node has the highest id and goes to the end of its key's run, but a rekeyed one
        // may belong in the middle.
        const auto at = std::lower_bound(from, to, id);
        m_byKey.insert(m_byKey.begin() + (at - m_byKey.cbegin()), id);
    } else if (r.keyAside) {
        m_textKeys.insert(m_otherKeys.value(id), id);
    }
}

// Must run while the record and m_otherKeys still hold the old key, since the entry is looked up
// by it.
void TreeStore::Forget(int id)
{
    const Record& r = rec(id);
    if (r.letter) {
        auto [from, to] = Holding(Packed(r));
        const auto at = std::lower_bound(from, to, id);
        if (at != to && *at == id)
            m_byKey.erase(m_byKey.begin() + (at - m_byKey.cbegin()));
    } else if (r.keyAside) {
        m_textKeys.remove(m_otherKeys.value(id), id);
    }
}

int TreeStore::add(int parent, const TreeNodeData& n)
{
    const int id = NewRecord(n);
    Kids& kids = m_kids[parent];
    m_recs[size_t(id)].parent = parent;
    m_recs[size_t(id)].row = int(kids.ids.size());
    kids.ids.push_back(id);
    // Every ancestor up to and including the root has one more node under it; place and at depend
    // on these counts.
    for (int it = parent;; it = rec(it).parent) {
        ++m_kids[it].under;
        if (it == kRoot)
            break;
    }
    Learn(id);
    return id;
}

// Key, parent and row stay as they are, so neither the index nor the counts need a change.
void TreeStore::set(int id, const QString& text, int image, const QString& tag)
{
    m_recs[size_t(id)].text = text;
    SetImage(id, image);
    SetTag(id, tag);
}

void TreeStore::rekey(int id, const QString& key)
{
    Forget(id);
    SetKey(id, key);
    Learn(id);
}

void TreeStore::remove(int id)
{
    removeRows(rec(id).parent, rec(id).row, rec(id).row);
}

// Takes out the rows first to last, both included, with their whole branches. The parent must have
// those rows. Other nodes keep their ids; only the rows of later siblings change.
void TreeStore::removeRows(int parent, int first, int last)
{
    // The branches' records go: their keys out of the index, their room left unused.
    std::vector<int> going;
    int size = 0;
    {
        const std::vector<int>& siblings = m_kids.find(parent)->ids;
        going.assign(siblings.begin() + first, siblings.begin() + last + 1);
    }
    // Summed before the loop below erases the entries of m_kids that the sizes are read from.
    for (int g : going)
        size += Size(g);
    // The list grows while it is walked, until it holds every node of the branches; it is read by
    // position because an insertion may move its contents.
    for (size_t i = 0; i < going.size(); ++i) {
        const int g = going[i];
        if (const auto kids = m_kids.find(g); kids != m_kids.end()) {
            going.insert(going.end(), kids->ids.begin(), kids->ids.end());
            m_kids.erase(kids);
        }
    }
    if (going.size() > 64) {
        // Many keys: the index is sifted once rather than shifted for each.
        std::vector<bool> gone(m_recs.size(), false);
        for (int g : going)
            gone[size_t(g)] = true;
        std::erase_if(m_byKey, [&gone](int k) { return gone[size_t(k)]; });
        for (int g : going)
            if (!rec(g).letter && rec(g).keyAside)
                m_textKeys.remove(m_otherKeys.value(g), g);
    } else {
        for (int g : going)
            Forget(g);
    }
    for (int g : going) {
        Record& r = m_recs[size_t(g)];
        r.parent = kGone;
        r.text = QString();
        if (r.keyAside)
            m_otherKeys.remove(g);
        if (r.tagAside)
            m_tags.remove(g);
        if (r.imageAside)
            m_images.remove(g);
        r.keyAside = r.tagAside = r.imageAside = 0;
    }
    // Found again: the erasures above may have moved the hash's entries.
    std::vector<int>& siblings = m_kids.find(parent)->ids;
    siblings.erase(siblings.begin() + first, siblings.begin() + last + 1);
    // With rows 1 and 2 of five removed, the former rows 3 and 4 become 1 and 2.
    for (size_t i = size_t(first); i < siblings.size(); ++i)
        m_recs[size_t(siblings[i])].row = int(i);
    for (int it = parent;; it = rec(it).parent) {
        auto k = m_kids.find(it);
        k->under -= size;
        // An emptied parent loses its entry and counts as a leaf again; the root's entry stays
        // even when empty.
        if (it != kRoot && k->ids.empty())
            m_kids.erase(k);
        if (it == kRoot)
            break;
    }
}

// Compares key, tag, image and text, but not parent or row: callers pair the nodes by place
// themselves.
bool TreeStore::SameNode(int id, const TreeStore& other, int theirs) const
{
    const Record& a = rec(id);
    const Record& b = other.rec(theirs);
    if (a.letter != b.letter || a.number != b.number || a.keyAside != b.keyAside || a.tagAside != b.tagAside)
        return false;
    if (a.keyAside && m_otherKeys.value(id) != other.m_otherKeys.value(theirs))
        return false;
    if (image(id) != other.image(theirs))
        return false;
    if (a.tagAside && m_tags.value(id) != other.m_tags.value(theirs))
        return false;
    return a.text == b.text;
}

// True if each node of first is found here at the same row under the matching parent; further
// siblings after them are allowed. ids maps first's ids to this store's, -1 where none was
// matched, and is only partly filled when the answer is false.
bool TreeStore::beginsWith(const TreeStore& first, std::vector<int>* ids) const
{
    ids->assign(first.m_recs.size(), -1);
    std::vector<std::pair<int, int>> todo{{kRoot, kRoot}};  // (first's parent, this one's)
    while (!todo.empty()) {
        const auto [theirs, mine] = todo.back();
        todo.pop_back();
        const auto fk = first.m_kids.constFind(theirs);
        if (fk == first.m_kids.cend())
            continue;
        const auto mk = m_kids.constFind(mine);
        if (mk == m_kids.cend() || mk->ids.size() < fk->ids.size())
            return false;
        for (size_t row = 0; row < fk->ids.size(); ++row) {
            const int f = fk->ids[row], m = mk->ids[row];
            if (!SameNode(m, first, f))
                return false;
            (*ids)[size_t(f)] = m;
            todo.emplace_back(f, m);
        }
    }
    return true;
}

// Compares at most the given number of nodes per call and keeps its position in c, so both stores
// must stay unchanged between calls. True means finished, with c.same set to false if a difference
// was found.
bool TreeStore::compareStep(const TreeStore& other, Comparison& c, int nodes) const
{
    if (c.done)
        return true;
    if (!c.started) {
        c.started = true;
        if (count() != other.count()) {
            c.same = false;
            c.done = true;
            return true;
        }
        c.levels.push_back({kRoot, kRoot, 0});
    }
    // The children of each level's parents, found once a part.
    std::vector<std::pair<const std::vector<int>*, const std::vector<int>*>> kids;
    static const std::vector<int> kNone;
    auto childrenOf = [&](const Comparison::Level& l) {
        const auto mk = m_kids.constFind(l.mine);
        const auto tk = other.m_kids.constFind(l.theirs);
        return std::pair(mk == m_kids.cend() ? &kNone : &mk->ids, tk == other.m_kids.cend() ? &kNone : &tk->ids);
    };
    // kids runs parallel to c.levels, and both are pushed and popped together. It is rebuilt on
    // each call, so no pointer into the stores outlives one.
    for (const Comparison::Level& l : c.levels)
        kids.push_back(childrenOf(l));
    auto differ = [&c] {
        c.same = false;
        c.done = true;
        c.levels.clear();
        return true;
    };
    while (nodes > 0 && !c.levels.empty()) {
        Comparison::Level& l = c.levels.back();
        const auto [mine, theirs] = kids.back();
        if (mine->size() != theirs->size())
            return differ();
        if (size_t(l.row) >= mine->size()) {
            c.levels.pop_back();
            kids.pop_back();
            continue;
        }
        const int m = (*mine)[size_t(l.row)], t = (*theirs)[size_t(l.row)];
        // Advanced before the push below, which may move the levels and leave l dangling.
        ++l.row;
        --nodes;
        if (!SameNode(m, other, t))
            return differ();
        // A node with children in just one store is pushed as well; the next turn then finds lists
        // of different length and ends the comparison.
        const bool parent = other.m_kids.contains(t) || m_kids.contains(m);
        // The pairs are the other store's id, then this one's. alsoPaired must be sorted for the
        // binary search; it names leaves whose pairs are wanted too.
        if (parent || std::binary_search(c.alsoPaired.begin(), c.alsoPaired.end(), t))
            c.parents.emplace_back(t, m);
        if (parent) {
            c.levels.push_back({m, t, 0});
            kids.push_back(childrenOf(c.levels.back()));
        }
    }
    c.done = c.levels.empty();
    return c.done;
}

}  // namespace treedetail
