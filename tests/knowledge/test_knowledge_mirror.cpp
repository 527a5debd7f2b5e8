// Mirroring knowledge changes into the main views, on plain-list views: which nodes and rows each
// operation adds, changes, moves or removes, that new nodes are made visible, that a missing
// parent or node or a key already in the tree skips only its own step, and absent views. Last,
// one added node on a real tree widget: its collapsed ancestors open and it is scrolled into view.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTreeView>
#include <functional>

#include "knowledge/knowledge_fixture.h"
#include "knowledge/knowledge_mirror.h"
#include "ui/browse/knowledge_tree.h"
#include "browse/entry_keys.h"
#include "ui/browse/fake_views.h"
#include "tree_nodes.h"

namespace {

// "key icon title description" per row; the count row as its text and whether it has its colour.
QStringList ListLines(const FakeList& list)
{
    // The rows are compared as text, so a wrong key, icon, title, description or order shows up as
    // a differing line. An empty description would leave a blank at the end, which the trim drops:
    // W6 in the main list reads "W6 7 Six".
    QStringList l;
    for (const auto& r : list.rows) {
        // The count row is written as its title alone, without key or icon. If its colour is
        // missing, the added words make the line differ from the expected one, so a rewrite that
        // loses the colour fails the comparison.
        if (r.isCountRow)
            l << r.title + (r.hasTitleColor && r.titleColorBgr == kCountRowColorBgr ? "" : " (no colour)");
        else
            l << QStringLiteral("%1 %2 %3 %4").arg(r.key).arg(r.icon).arg(r.title, r.description).trimmed();
    }
    return l;
}

// Item 5 is common with a picture (small category 23 of big category 1), 6 plain in small
// category 23, 7 plain in small category 3 of big category 12; 8 is shown in the main list but
// has no node. The count row reads a stale number, so that a rewrite shows.
const QStringList kTree = {
    "/I1 常用列表 1",       "I1/C5 Five 8 five d", "/I2 产品知识 2",   "I2/T201 Big1 5",    "T201/G23 Small23 6",
    "G23/K5 Five 8 five d", "G23/K6 Six 7",        "I2/T2012 Big12 5", "T2012/G3 Small3 6", "G3/K7 Seven 7",
};
// Icon 7 means no picture and 8 a picture, as on the tree nodes, while the bar below uses 1 and 2
// for the same two states. The count row says 9 although three items stand before it.
const QStringList kMain = {"W6 7 Six", "W5 8 Five five d", "W8 7 Eight", QStringLiteral("数量：9")};
const QStringList kBar = {"W5 2 Five five d", "W6 1 Six"};

// The set holds pointers to the fakes beside it, so a copied Views would still point at the fakes
// of the first one. The tests build it in place, and a new one per case keeps the changes of one
// case out of the next.
struct Views {
    FakeTree tree;
    FakeList main{true};
    FakeList bar{false};
    MainViewSet set;

    Views()
    {
        // An entry gives key, parent key, title, image and description, and a parent stands before
        // its children. The order has to match kTree, because the two are compared before a case
        // runs.
        tree.nodes = {{"I1", "", QStringLiteral("常用列表"), 1, ""},
                      {"C5", "I1", "Five", 8, "five d"},
                      {"I2", "", QStringLiteral("产品知识"), 2, ""},
                      {"T201", "I2", "Big1", 5, ""},
                      {"G23", "T201", "Small23", 6, ""},
                      {"K5", "G23", "Five", 8, "five d"},
                      {"K6", "G23", "Six", 7, ""},
                      {"T2012", "I2", "Big12", 5, ""},
                      {"G3", "T2012", "Small3", 6, ""},
                      {"K7", "G3", "Seven", 7, ""}};
        // Item 7 has a node but no row in either list, which one delete case needs to show that
        // the count row is left alone when no row goes.
        main.rows = {Row("W6", 7, "Six"), Row("W5", 8, "Five", "five d"), Row("W8", 7, "Eight"), MakeCountRow(9)};
        bar.rows = {Row("W5", 2, "Five", "five d"), Row("W6", 1, "Six")};
        set.tree = &tree;
        set.lvQuery = &main;
        set.barList = &bar;
    }
};

// The two flags at the end are easily swapped: true, false asks for a C node and image 7, while
// false, true asks for a K node alone with image 8.
MirroredKnowledge Item(const QString& id, const QString& title, const QString& description, const QString& big,
                       const QString& small, bool common, bool picture)
{
    return {id, title, description, big, small, common, picture};
}

QStringList With(QStringList l, const QStringList& appended)
{
    // The list comes in by value, so kTree itself stays as it is. New lines go to the very end
    // because the fake tree is listed in the order its nodes were added: a new child of I1 is
    // expected after "G3/K7 Seven 7", not beside C5.
    return l << appended;
}

QStringList Replaced(QStringList l, const QString& from, const QString& to)
{
    // The old line must be in the list, spelled exactly, since indexOf gives -1 otherwise and that
    // is no valid position. The new line takes the same place, which is how a case states that a
    // node or row changed without moving.
    l[l.indexOf(from)] = to;
    return l;
}

QStringList Without(QStringList l, const QStringList& gone)
{
    // The remaining lines keep their order. A line that is not in the list is passed over, so a
    // misspelt one leaves the expectation too long and the comparison fails.
    for (const QString& g : gone)
        l.removeAll(g);
    return l;
}

// A case that names no main or bar lines gets the starting ones, and so also checks that neither
// list was touched.
struct Case {
    const char* name;
    std::function<void(MainViewSet&)> act;
    QStringList tree;
    // The keys in the order they were made visible, empty where no node is added. Where both nodes
    // come, C stands before K, so the order of the two additions is checked too.
    QStringList visible;
    QStringList main = kMain;
    QStringList bar = kBar;
};

}  // namespace

TEST(KnowledgeMirror, OperationsOnTheMainViews)
{
    // A case runs one operation and gives the full state expected after it. When a delete takes a
    // row out of the main list, the count row is rewritten from the rows left: 9 becomes 2, not 8,
    // so the number is counted anew and not lowered by one. The common flag given to a delete is
    // the state before it, and it decides whether the C node goes as well.
    const Case cases[] = {
        {"added common: C and K as last children, both made visible, no rows",
         [](MainViewSet& v) { MirrorKnowledgeAdded(v, Item("9", "Nine", "nine d", "12", "3", true, true)); },
         With(kTree, {"I1/C9 Nine 8 nine d", "G3/K9 Nine 8 nine d"}),
         {"C9", "K9"}},
        {"added plain without picture: K only",
         [](MainViewSet& v) { MirrorKnowledgeAdded(v, Item("9", "Nine", "", "1", "23", false, false)); },
         With(kTree, {"G23/K9 Nine 7"}),
         {"K9"}},
        {"added under a small category the tree lacks: the C node still comes",
         [](MainViewSet& v) { MirrorKnowledgeAdded(v, Item("9", "Nine", "", "1", "99", true, false)); },
         With(kTree, {"I1/C9 Nine 7"}),
         {"C9"}},
        {"added with its K key already in the tree: no second K, the C node still comes",
         [](MainViewSet& v) { MirrorKnowledgeAdded(v, Item("6", "Six", "", "1", "3", true, false)); },
         With(kTree, {"I1/C6 Six 7"}),
         {"C6"}},
        {"edited title of a common item that stays common: both nodes and both rows, nothing moves",
         [](MainViewSet& v) {
             // The last argument is the item's state before the edit: big category, small
             // category, common. Here it equals the new state, so the nodes are changed in place
             // and nothing is made visible.
             MirrorKnowledgeEdited(v, Item("5", "Fünf", "new d", "1", "23", true, true), {"1", "23", true});
         },
         Replaced(Replaced(kTree, "I1/C5 Five 8 five d", "I1/C5 Fünf 8 new d"), "G23/K5 Five 8 five d",
                  "G23/K5 Fünf 8 new d"),
         {},
         Replaced(kMain, "W5 8 Five five d", "W5 8 Fünf new d"),
         Replaced(kBar, "W5 2 Five five d", "W5 2 Fünf new d")},
        {"edited from small 23 of big 1 to small 3 of big 12: K leaves 23, last child of 3",
         [](MainViewSet& v) {
             // A move is a removal and an addition, so K6 comes back as the last line and is made
             // visible. Its rows only change their text and keep their places.
             MirrorKnowledgeEdited(v, Item("6", "Six2", "", "12", "3", false, false), {"1", "23", false});
         },
         With(Without(kTree, {"G23/K6 Six 7"}), {"G3/K6 Six2 7"}),
         {"K6"},
         Replaced(kMain, "W6 7 Six", "W6 7 Six2"),
         Replaced(kBar, "W6 1 Six", "W6 1 Six2")},
        {"edited to another small category while common: C re-added last under I1, K moved",
         [](MainViewSet& v) {
             // The C node has the same parent before and after, yet it is taken out and added
             // again along with K. K5 lands under G3 although the item names big category 1 and G3
             // hangs under T2012: the small category alone decides the parent.
             MirrorKnowledgeEdited(v, Item("5", "Five", "five d", "1", "3", true, true), {"1", "23", true});
         },
         With(Without(kTree, {"I1/C5 Five 8 five d", "G23/K5 Five 8 five d"}),
              {"I1/C5 Five 8 five d", "G3/K5 Five 8 five d"}),
         {"C5", "K5"}},
        {"edited, picture cleared: image 7 on both nodes and the main row, icon 1 in the bar",
         [](MainViewSet& v) {
             // Only the picture flag differs from the starting state, so this case separates the
             // two icon sets: 8 becomes 7 in the tree and main list, 2 becomes 1 in the bar.
             MirrorKnowledgeEdited(v, Item("5", "Five", "five d", "1", "23", true, false), {"1", "23", true});
         },
         Replaced(Replaced(kTree, "I1/C5 Five 8 five d", "I1/C5 Five 7 five d"), "G23/K5 Five 8 five d",
                  "G23/K5 Five 7 five d"),
         {},
         Replaced(kMain, "W5 8 Five five d", "W5 7 Five five d"),
         Replaced(kBar, "W5 2 Five five d", "W5 1 Five five d")},
        {"edited, made common in the same category: C added and made visible, K in place",
         [](MainViewSet& v) {
             // The old common flag is false and the new one true, which adds the C node. K6 is
             // rewritten with the same values, so its line does not change and it is not made
             // visible.
             MirrorKnowledgeEdited(v, Item("6", "Six", "", "1", "23", true, false), {"1", "23", false});
         },
         With(kTree, {"I1/C6 Six 7"}),
         {"C6"}},
        {"edited, no longer common: C removed",
         [](MainViewSet& v) {
             // The reverse of the case before: common goes from true to false, and the C node is
             // removed while K5 and both rows keep their values.
             MirrorKnowledgeEdited(v, Item("5", "Five", "five d", "1", "23", false, true), {"1", "23", true});
         },
         Without(kTree, {"I1/C5 Five 8 five d"}),
         {}},
        {"edited with ids that differ only in blanks: the category counts as unchanged",
         [](MainViewSet& v) {
             // If the ids were compared with their blanks, this would count as a move: K6 would go
             // to the end and be made visible. The unchanged place and the empty visible list rule
             // that out.
             MirrorKnowledgeEdited(v, Item("6", "Six2", "", " 1", "23 ", false, false), {"1 ", " 23", false});
         },
         Replaced(kTree, "G23/K6 Six 7", "G23/K6 Six2 7"),
         {},
         Replaced(kMain, "W6 7 Six", "W6 7 Six2"),
         Replaced(kBar, "W6 1 Six", "W6 1 Six2")},
        {"edited into a small category the tree lacks: old nodes go, C comes back, rows still change",
         [](MainViewSet& v) {
             // There is no G99, so K5 is removed and has no parent to return to. The C node hangs
             // under I1 and does not depend on the small category, so it is added again with the
             // new title.
             MirrorKnowledgeEdited(v, Item("5", "Five2", "five d", "12", "99", true, true), {"1", "23", true});
         },
         With(Without(kTree, {"I1/C5 Five 8 five d", "G23/K5 Five 8 five d"}), {"I1/C5 Five2 8 five d"}),
         {"C5"},
         Replaced(kMain, "W5 8 Five five d", "W5 8 Five2 five d"),
         Replaced(kBar, "W5 2 Five five d", "W5 2 Five2 five d")},
        {"edited with neither node in the tree: the rows still change",
         [](MainViewSet& v) {
             // The category is unchanged and the item was common before, so this is an edit in
             // place, and such an edit does not create nodes that are missing. Item 8 has no bar
             // row either, so the main row is the one thing that changes.
             MirrorKnowledgeEdited(v, Item("8", "Eight2", "e", "1", "23", true, false), {"1", "23", true});
         },
         kTree,
         {},
         Replaced(kMain, "W8 7 Eight", "W8 7 Eight2 e")},
        {"edited, moved, with its old nodes missing: added under the new category",
         [](MainViewSet& v) {
             // Unlike the edit in place above, a move adds the nodes whether or not there were old
             // ones to remove.
             MirrorKnowledgeEdited(v, Item("8", "Eight", "", "12", "3", true, false), {"1", "23", true});
         },
         With(kTree, {"I1/C8 Eight 7", "G3/K8 Eight 7"}),
         {"C8", "K8"}},
        {"edited, made common while its C node is there already: no second C",
         [](MainViewSet& v) {
             // The old flag says not common, but C5 is in the tree. The addition is refused
             // because the key exists, so nothing is made visible.
             MirrorKnowledgeEdited(v, Item("5", "Five", "five d", "1", "23", true, true), {"1", "23", false});
         },
         kTree,
         {}},
        {"edited, not common before or after: a C node with its id is left as it is",
         [](MainViewSet& v) {
             // The C node is reached through the common flags and not by searching for its key, so
             // C5 keeps the title "Five" while K5 and the rows get "Five2". The description is now
             // empty and drops out of the lines.
             MirrorKnowledgeEdited(v, Item("5", "Five2", "", "1", "23", false, true), {"1", "23", false});
         },
         Replaced(kTree, "G23/K5 Five 8 five d", "G23/K5 Five2 8"),
         {},
         Replaced(kMain, "W5 8 Five five d", "W5 8 Five2"),
         Replaced(kBar, "W5 2 Five five d", "W5 2 Five2")},
        {"deleted common item shown in both lists: nodes and rows go, count row rewritten",
         [](MainViewSet& v) { MirrorKnowledgeDeleted(v, "5", true); },
         Without(kTree, {"I1/C5 Five 8 five d", "G23/K5 Five 8 five d"}),
         {},
         {"W6 7 Six", "W8 7 Eight", QStringLiteral("数量：2")},
         {"W6 1 Six"}},
        {"deleted item not in the main list: its count row stays as it was",
         [](MainViewSet& v) { MirrorKnowledgeDeleted(v, "7", false); },
         Without(kTree, {"G3/K7 Seven 7"}),
         {}},
        {"deleted, not common before: a C node with its id stays",
         [](MainViewSet& v) { MirrorKnowledgeDeleted(v, "5", false); },
         Without(kTree, {"G23/K5 Five 8 five d"}),
         {},
         {"W6 7 Six", "W8 7 Eight", QStringLiteral("数量：2")},
         {"W6 1 Six"}},
        {"deleted, common before but its C node missing: K and the rows still go",
         [](MainViewSet& v) { MirrorKnowledgeDeleted(v, "6", true); },
         Without(kTree, {"G23/K6 Six 7"}),
         {},
         {"W5 8 Five five d", "W8 7 Eight", QStringLiteral("数量：2")},
         {"W5 2 Five five d"}},
        {"deleted with no node at all: the main row still goes",
         [](MainViewSet& v) { MirrorKnowledgeDeleted(v, "8", true); },
         kTree,
         {},
         {"W6 7 Six", "W5 8 Five five d", QStringLiteral("数量：2")}},
        {"common flag on: C added last under I1 and made visible, lists untouched",
         [](MainViewSet& v) { MirrorCommonFlag(v, "7", "Seven", "s", true, true); },
         With(kTree, {"I1/C7 Seven 8 s"}),
         {"C7"}},
        {"common flag on while its C node is there: no second node",
         [](MainViewSet& v) { MirrorCommonFlag(v, "5", "Other", "", true, false); },
         kTree,
         {}},
        {"common flag off: C removed, K stays",
         [](MainViewSet& v) { MirrorCommonFlag(v, "5", "Five", "five d", false, true); },
         Without(kTree, {"I1/C5 Five 8 five d"}),
         {}},
        {"common flag off without a C node: nothing",
         [](MainViewSet& v) { MirrorCommonFlag(v, "6", "Six", "", false, false); },
         kTree,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Views v;
        // The node and row data are written twice, as objects in Views and as text in the
        // constants. Comparing them first means that a slip in either one stops the test here and
        // does not look like a fault of the operation.
        ASSERT_EQ(TreeLines(v.tree), kTree);
        ASSERT_EQ(ListLines(v.main), kMain);
        ASSERT_EQ(ListLines(v.bar), kBar);
        c.act(v.set);
        EXPECT_EQ(TreeLines(v.tree), c.tree);
        EXPECT_EQ(v.tree.madeVisible, c.visible);
        EXPECT_EQ(ListLines(v.main), c.main);
        EXPECT_EQ(ListLines(v.bar), c.bar);
    }
}

TEST(KnowledgeMirror, AbsentViewsAndListsWithoutEntries)
{
    // No bar registered (the quick-search bar is closed) and no tree: the main list still changes.
    {
        Views v;
        v.set.barList = nullptr;
        v.set.tree = nullptr;
        // With a tree this would be a move from small category 23 to 3. Without one the main row
        // still gets the new title and the empty description.
        MirrorKnowledgeEdited(v.set, Item("5", "Five2", "", "1", "3", true, true), {"1", "23", true});
        // This call and the two after it change nothing but the tree, so with no tree the main
        // list must show the edit alone.
        MirrorKnowledgeAdded(v.set, Item("9", "Nine", "", "1", "3", true, true));
        MirrorCommonFlag(v.set, "9", "Nine", "", true, true);
        MirrorCommonFlag(v.set, "5", "Five", "", false, true);
        EXPECT_EQ(ListLines(v.main), Replaced(kMain, "W5 8 Five five d", "W5 8 Five2"));
        MirrorKnowledgeDeleted(v.set, "6", false);
        EXPECT_EQ(ListLines(v.main), (QStringList{"W5 8 Five2", "W8 7 Eight", QStringLiteral("数量：2")}));
        // The fake bar still exists but is not in the set, so its rows must be as they were, W5
        // and W6 included.
        EXPECT_EQ(ListLines(v.bar), kBar);
    }
    // A main list holding only its count row, and an empty bar list: nothing is found or rewritten.
    {
        Views v;
        // The number 4 matches no real count, so a rewrite would show at once. With W6 not found,
        // the delete has no reason to rewrite it.
        v.main.rows = {MakeCountRow(4)};
        v.bar.rows.clear();
        MirrorKnowledgeEdited(v.set, Item("5", "Five2", "", "1", "23", true, true), {"1", "23", true});
        MirrorKnowledgeDeleted(v.set, "6", false);
        EXPECT_EQ(ListLines(v.main), QStringList{QStringLiteral("数量：4")});
        EXPECT_TRUE(v.bar.rows.isEmpty());
    }
    // No views at all.
    MainViewSet none;
    // There is nothing to compare here: the four calls pass when they return without using a view
    // that is not there.
    MirrorKnowledgeAdded(none, Item("9", "Nine", "", "1", "3", true, true));
    MirrorKnowledgeEdited(none, Item("9", "Nine", "", "1", "3", true, true), {"1", "23", false});
    MirrorKnowledgeDeleted(none, "9", true);
    MirrorCommonFlag(none, "9", "Nine", "", true, true);
}

TEST(KnowledgeMirror, AddedNodeOpensItsAncestorsAndScrollsIntoViewOnTheTreeWidget)
{
    KnowledgeTree widget;
    // The window is far too small for the 60 common items added below, so I2 and what hangs under
    // it start out of view.
    widget.resize(200, 120);
    KnowledgeTreePatch tree(&widget, [](int) { return QIcon(); });
    ASSERT_TRUE(tree.addNode({"I1", "", QStringLiteral("常用列表"), 1, ""}));
    ASSERT_TRUE(tree.addNode({"I2", "", QStringLiteral("产品知识"), 2, ""}));
    ASSERT_TRUE(tree.addNode({"T201", "I2", "Big", 5, ""}));
    ASSERT_TRUE(tree.addNode({"G3", "T201", "Small", 6, ""}));
    for (int i = 100; i < 160; ++i)  // more common items than the view shows
        ASSERT_TRUE(tree.addNode({"C" + QString::number(i), "I1", "c" + QString::number(i), 7, ""}));
    widget.show();
    // Only the common list is opened. I2, T201 and G3 stay closed, so the new node has three
    // ancestors to open and lies below 60 visible rows.
    widget.expand(qvtest::TopLevel(&widget, 0));
    // The scroll bar starts at the top, so a value above 0 later can only come from the addition.
    widget.scrollToTop();

    MainViewSet views;
    views.tree = &tree;
    MirrorKnowledgeAdded(views, Item("9", "Nine", "nd", "1", "3", false, false));

    qvtest::TreeNode small = tree.item(FindTreeNodeIndex("G3", &tree));
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->childCount(), 1);
    qvtest::TreeNode added = small->child(0);
    EXPECT_EQ(TreeItemData(added).tag, "nd");
    // The walk starts at the parent, because the new node has no children and nothing to expand,
    // and ends at the top-level node, whose parent is null.
    for (qvtest::TreeNode p = added->parent(); p; p = p->parent())
        EXPECT_TRUE(p->isExpanded()) << p->text(0).toStdString();
    EXPECT_GT(widget.verticalScrollBar()->value(), 0);
    const QRect rect = qvtest::NodeRect(&widget, added);
    // The centre of the row is enough here, so a row partly cut off at the edge still passes.
    EXPECT_TRUE(widget.viewport()->rect().contains(rect.center()));
}

namespace {

// A tree widget that counts the layouts of all its rows.
class CountingTree : public KnowledgeTree {
public:
    // Qt calls this virtual method when the view lays out its items as a whole. The base call has
    // to stay, or the rows would get no positions.
    void doItemsLayout() override
    {
        ++wholeLayouts;
        KnowledgeTree::doItemsLayout();
    }
    int wholeLayouts = 0;
};

// The tree as the window shows it by default, everything open: the common list of 50 items, then
// 10 big categories of 10 small ones of 100 items each (10,000 knowledge rows). Big category b is
// "T2<b>", small category g is "G<g>" (0..99), knowledge item k is "K<k>".
QList<TreeNodeData> OpenTree()
{
    // Parents are appended before their children, and the last value of an entry says whether the
    // node is open. The counter k runs on across the categories, so G55 stands under T25 and holds
    // K5500 to K5599.
    QList<TreeNodeData> nodes;
    nodes.append({"I1", "", QStringLiteral("常用列表"), 1, {}, true});
    for (int c = 0; c < 50; ++c)
        nodes.append({QString("C%1").arg(c), "I1", QString("c%1").arg(c), 7, {}, false});
    nodes.append({"I2", "", QStringLiteral("产品知识"), 2, {}, true});
    int k = 0;
    for (int b = 0; b < 10; ++b) {
        nodes.append({QString("T2%1").arg(b), "I2", QString("big%1").arg(b), 5, {}, true});
        for (int g = b * 10; g < b * 10 + 10; ++g) {
            nodes.append({QString("G%1").arg(g), QString("T2%1").arg(b), QString("small%1").arg(g), 6, {}, true});
            for (int i = 0; i < 100; ++i, ++k)
                nodes.append({QString("K%1").arg(k), QString("G%1").arg(g), QString("k%1").arg(k), 7, {}, false});
        }
    }
    return nodes;
}

}  // namespace

// A saved item's node on a tree of 10,000 open rows: the last child of its small category (and of
// the common list when it is common), its ancestors open, in view; the tree lays out the branches
// it touched, never all its rows again (which at a million rows holds the window for a good part of
// a second). Cases: a category in the middle, the last one, a common item, a category the user
// closed, a category under a closed big category.
TEST(KnowledgeMirror, ASavedNodeIsInItsPlaceAndInViewWithoutALayoutOfTheWholeTree)
{
    // The small category picks the branch: 70 is closed itself, while 23 is open but hidden
    // because its parent T22 is closed.
    const struct {
        const char* name;
        QString small;
        bool common;
        QString closedBefore;  // a node the user closed before the save ("" none)
    } cases[] = {
        {"a small category in the middle", "55", false, ""},
        {"the last small category", "99", false, ""},
        {"a common item", "40", true, ""},
        {"a small category the user closed", "70", false, "G70"},
        {"a small category under a closed big category", "23", false, "T22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingTree widget;
        widget.resize(240, 400);
        FillKnowledgeTree(&widget, OpenTree(), [](int) { return QIcon(); });
        KnowledgeTreePatch tree(&widget, [](int) { return QIcon(); });
        widget.show();
        if (!c.closedBefore.isEmpty())
            qvtest::TreeNode(tree.item(FindTreeNodeIndex(c.closedBefore, &tree))).setExpanded(false);
        widget.scrollToTop();
        // Showing the widget and closing a branch can leave work queued. It is carried out here so
        // that it is not counted against the addition.
        QCoreApplication::processEvents();
        qvtest::NodeRect(&widget, qvtest::TopLevel(&widget, 0));  // laid out now, if it was not yet
        // The count is set back after the first layout and just before the addition, so what it
        // holds at the end comes from the addition alone.
        widget.wholeLayouts = 0;

        MainViewSet views;
        views.tree = &tree;
        // The id 10001 lies beyond K9999 and C49, so neither key is in the tree yet and the
        // addition is not refused as a duplicate.
        MirrorKnowledgeAdded(views, Item("10001", "New", "nd", "2", c.small, c.common, false));

        QStringList parents = {"G" + c.small};
        if (c.common)
            parents << "I1";
        for (const QString& parentKey : parents) {
            SCOPED_TRACE(parentKey.toStdString());
            qvtest::TreeNode parent = tree.item(FindTreeNodeIndex(parentKey, &tree));
            ASSERT_NE(parent, nullptr);
            qvtest::TreeNode added = parent->child(parent->childCount() - 1);
            EXPECT_EQ(TreeItemData(added).key, (parentKey == "I1" ? "C" : "K") + QString("10001"));
            // One more than OpenTree put in: 50 common items and 100 items per small category.
            EXPECT_EQ(parent->childCount(), parentKey == "I1" ? 51 : 101);
            for (qvtest::TreeNode p = added->parent(); p; p = p->parent())
                EXPECT_TRUE(p->isExpanded()) << p->text(0).toStdString();
        }
        // The node brought into view last is the category's.
        qvtest::TreeNode small = tree.item(FindTreeNodeIndex("G" + c.small, &tree));
        // For the common item the C node is shown first and the K node after it, so the view ends
        // at the category. The whole row must fit here, not just its centre.
        const QRect rect = qvtest::NodeRect(&widget, small->child(small->childCount() - 1));
        EXPECT_TRUE(widget.viewport()->rect().contains(rect)) << rect.y();
        // A layout may be put off until the next paint. Without this the count could still be 0
        // while a whole layout is waiting.
        QCoreApplication::processEvents();  // the paint that follows
        EXPECT_EQ(widget.wholeLayouts, 0);
    }
}
