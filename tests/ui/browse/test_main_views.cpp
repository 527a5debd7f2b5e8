// The main-view lookups and patches over the patch interface: exact key matches, the count row
// left out in mode 0, missing nodes and rows skipped, count rows rewritten, and the knowledge
// removal and small-category bar rules, and the rewrite of an edited entry's rows.
#include <QCoreApplication>
#include <QIcon>
#include <QThread>
#include <QSet>
#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include "app/qt_edge.h"
#include "browse_fixture.h"
#include "fake_views.h"
#include "ui/browse/browse_views_internal.h"
#include "ui/browse/knowledge_tree.h"
#include "browse/entry_keys.h"
#include "ui/browse/list_model.h"
#include "browse/main_views.h"
#include "db_settings.h"
#include "test_support.h"
#include "test_wait.h"
#include "tree_nodes.h"

namespace {

ListRowData Row(const QString& key)
{
    ListRowData r;
    r.key = key;
    r.title = key + " title";
    return r;
}

FakeList MainList(const QStringList& keys)
{
    FakeList l(true);
    for (const QString& k : keys)
        l.rows << Row(k);
    l.rows << MakeCountRow(keys.size());
    return l;
}

// A bar that records its hiding.
struct FakeLittleBar : LittleTypeBar {
    bool littleBarVisible() const override { return visible; }
    void hideLittleBar() override
    {
        ++hides;
        visible = false;
    }
    bool visible = true;
    int hides = 0;
};

}  // namespace

TEST(MainViewLookups, FindListItemIndexModes)
{
    FakeList empty(true);
    EXPECT_EQ(FindListItemIndex("W1", &empty, 0), 0);
    EXPECT_EQ(FindListItemIndex("W1", &empty, 1), 0);
    EXPECT_EQ(FindListItemIndex("W1", nullptr, 0), 0);

    FakeList onlyCount = MainList({});
    EXPECT_EQ(FindListItemIndex("", &onlyCount, 0), 0);  // the count row's empty key is never found in mode 0
    EXPECT_EQ(FindListItemIndex("", &onlyCount, 1), 1);

    FakeList l = MainList({"W1", "C01", "W2", "W1"});
    EXPECT_EQ(FindListItemIndex("W1", &l, 0), 1);  // the first match
    EXPECT_EQ(FindListItemIndex("W2", &l, 0), 3);
    EXPECT_EQ(FindListItemIndex("C11", &l, 0), 0);
    EXPECT_EQ(FindListItemIndex("w2", &l, 0), 0);  // exact, case-sensitive

    // The bar's list has no count row: mode 1 searches its last row, mode 0 would not.
    FakeList bar(false);
    bar.rows << Row("W5") << Row("W6");
    EXPECT_EQ(FindListItemIndex("W6", &bar, 1), 2);
    EXPECT_EQ(FindListItemIndex("W6", &bar, 0), 0);
}

TEST(MainViewLookups, FindTreeNodeIndexExactKeys)
{
    FakeTree t;
    EXPECT_EQ(FindTreeNodeIndex("I1", &t), 0);
    EXPECT_EQ(FindTreeNodeIndex("I1", nullptr), 0);
    t.nodes = {{"I1", "", "常用列表"}, {"C3", "I1", "a"}, {"I2", "", "b"}, {"T205", "I2", "c"}, {"G7", "T205", "d"}};
    EXPECT_EQ(FindTreeNodeIndex("I1", &t), 1);
    EXPECT_EQ(FindTreeNodeIndex("G7", &t), 5);
    EXPECT_EQ(FindTreeNodeIndex("g7", &t), 0);
    EXPECT_EQ(FindTreeNodeIndex("T20", &t), 0);
}

TEST(MainViewPatches, ListAddUpdateRemoveRewriteCountRow)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    FakeList l = MainList({"W1", "W2"});
    AddListRow(&l, Row("W3"), qvtest::DbConfig().NewRowsAtEnd());  // Sort "1": at the end, before the count row
    EXPECT_EQ(l.texts(), (QStringList{"W1", "W2", "W3", QStringLiteral("数量：3")}));
    qvtest::DbConfig().SetText(SettingKey::Sort, "3");
    AddListRow(&l, Row("W4"), qvtest::DbConfig().NewRowsAtEnd());  // any other Sort: at the top
    EXPECT_EQ(l.texts(), (QStringList{"W4", "W1", "W2", "W3", QStringLiteral("数量：4")}));

    EXPECT_TRUE(UpdateListRow(&l, "W2", Row("W2b")));
    EXPECT_FALSE(UpdateListRow(&l, "W9", Row("W9")));
    EXPECT_FALSE(UpdateListRow(&l, "", Row("X")));  // the count row is no entry
    EXPECT_TRUE(RemoveListRow(&l, "W1"));
    EXPECT_FALSE(RemoveListRow(&l, "W1"));
    EXPECT_FALSE(RemoveListRow(nullptr, "W1"));
    EXPECT_EQ(l.texts(), (QStringList{"W4", "W2b", "W3", QStringLiteral("数量：3")}));

    // An empty list gets just a count row; the bar's list never gets one.
    FakeList empty(true);
    RebuildCountRow(&empty);
    EXPECT_EQ(empty.texts(), QStringList{QStringLiteral("数量：0")});
    AddListRow(&empty, Row("S1"), qvtest::DbConfig().NewRowsAtEnd());
    EXPECT_EQ(empty.texts(), (QStringList{"S1", QStringLiteral("数量：1")}));
    // A list that was never filled (no count row yet) keeps the new entry and gets its count row,
    // at either end.
    for (const char* sort : {"1", "2"}) {
        qvtest::DbConfig().SetText(SettingKey::Sort, sort);
        FakeList neverFilled(true);
        AddListRow(&neverFilled, Row("S2"), qvtest::DbConfig().NewRowsAtEnd());
        EXPECT_EQ(neverFilled.texts(), (QStringList{"S2", QStringLiteral("数量：1")})) << sort;
    }
    FakeList bar(false);
    AddListRow(&bar, Row("W1"), qvtest::DbConfig().NewRowsAtEnd());
    EXPECT_TRUE(RemoveListRow(&bar, "W1"));
    EXPECT_TRUE(bar.rows.isEmpty());
}

TEST(MainViewPatches, TreeAddUpdateRemove)
{
    FakeTree t;
    t.nodes = {
        {"I1", "", "常用列表"}, {"I2", "", "产品知识"}, {"T201", "I2", "X"}, {"G4", "T201", "Y"}, {"K9", "G4", "Z"}};
    EXPECT_TRUE(AddTreeNode(&t, {"C9", "I1", "Z", 7}));
    EXPECT_FALSE(AddTreeNode(&t, {"C9", "I1", "Z", 7}));    // key taken
    EXPECT_FALSE(AddTreeNode(&t, {"K10", "G99", "Q", 7}));  // parent missing
    EXPECT_TRUE(UpdateTreeNode(&t, {"K9", "", "Z2", 8, "desc"}));
    EXPECT_EQ(t.node(FindTreeNodeIndex("K9", &t)).text, "Z2");
    EXPECT_EQ(t.node(FindTreeNodeIndex("K9", &t)).parentKey, "G4");
    EXPECT_FALSE(UpdateTreeNode(&t, {"K10", "", "x"}));
    EXPECT_TRUE(RemoveTreeNode(&t, "T201"));  // with its children
    EXPECT_FALSE(RemoveTreeNode(&t, "T201"));
    EXPECT_EQ(t.keys(), (QStringList{"I1", "I2", "C9"}));
}

// The tree widget filled from nodes: every node under the parent its key names, siblings in the
namespace {

TreeNodeData Node(const char* key, const char* parent, const char* text, bool expanded = false)
{
    return TreeNodeData{key, parent, text, 0, {}, expanded};
}

// Every node as parent's text > text, "+" when expanded, in the tree's order.
QStringList Shape(QTreeView& tree)
{
    QStringList all;
    auto walk = [&](auto& self, const QModelIndex& parent) -> void {
        for (int i = 0, n = tree.model()->rowCount(parent); i < n; ++i) {
            const QModelIndex child = tree.model()->index(i, 0, parent);
            all << (parent.isValid() ? parent.data().toString() : QString("-")) + ">" + child.data().toString() +
                       (tree.isExpanded(child) ? "+" : "");
            self(self, child);
        }
    };
    walk(walk, QModelIndex());
    return all;
}

// The rows of a tree that is refreshed: 常用 (open or not) with two items, 产品 > 大类 > four small
// categories of 40 items each, all open, and 事务 with one.
QList<TreeNodeData> RefreshedRows(bool commonOpen)
{
    QList<TreeNodeData> rows = {Node("I1", "", "常用", commonOpen), Node("C1", "I1", "c1"), Node("C2", "I1", "c2"),
                                Node("I2", "", "产品", true), Node("T201", "I2", "大类", true)};
    for (int g = 0; g < 4; ++g) {
        const QString small = QString("G%1").arg(g + 1);
        rows << TreeNodeData{small, "T201", small, 0, {}, true};
        for (int k = 0; k < 40; ++k)
            rows << TreeNodeData{QString("K%1").arg(g * 100 + k + 1), small, QString("k%1").arg(g * 100 + k + 1)};
    }
    rows << Node("I3", "", "事务", true) << Node("T301", "I3", "t301");
    return rows;
}

// A list made on a thread of its own that waits until the test lets it finish (always, at the
// latest when the gate goes).
struct MakingGate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    bool isOpen = false;
    void let()
    {
        if (!isOpen)
            open.set_value();
        isOpen = true;
    }
    ~MakingGate() { let(); }
};

// The steps of a fill as the window makes them, until its whole tree is in.
bool CompleteAsTheWindowDoes(QTreeView& tree)
{
    return qvtest::WaitUntil([&] { return ContinueTreeFill(&tree) == TreeFillLeft::Nothing; });
}

}  // namespace

// The tree filled from nodes: every node under the parent its key names, siblings in the order
// given, whether the parent came just before, further up the path, or in an earlier branch; a
// node whose parent is missing is left out with its children. A fill of the first nodes only,
// once its whole tree is in (as the window takes it, or waited for), gives the same tree with the
// same nodes expanded, its list made once.
TEST(KnowledgeTreeFill, EveryNodeUnderItsParentInOrderAlsoWhenTheWholeComesLater)
{
    const QList<TreeNodeData> nodes = {
        Node("I1", "", "a", true),  Node("C1", "I1", "b"),        Node("I2", "", "c", true),   Node("T201", "I2", "d", true),
        Node("G1", "T201", "e"),    Node("K1", "G1", "f"),        Node("K2", "G1", "g"),       Node("G2", "T201", "h", true),
        Node("K3", "G2", "i"),      Node("C2", "I1", "j"),        Node("K4", "G1", "k"),       Node("K5", "G9", "l"),
        Node("K6", "K5", "m"),      Node("I3", "", "n"),          Node("K7", "G2", "o"),       Node("I4", "", "p", true),
    };
    auto noIcon = [](int) { return QIcon(); };
    KnowledgeTree whole;
    FillKnowledgeTree(&whole, nodes, noIcon);
    EXPECT_EQ(Shape(whole), (QStringList{"->a+", "a>b", "a>j", "->c+", "c>d+", "d>e", "e>f", "e>g", "e>k", "d>h+",
                                         "h>i", "h>o", "->n", "->p+"}));
    EXPECT_FALSE(TreeFillWaiting(&whole));

    enum class Completion { WindowSteps, ListFirst, Waited };
    for (Completion completion : {Completion::WindowSteps, Completion::ListFirst, Completion::Waited})
        for (int first : {0, 1, 3, 6, 12, 16}) {
            SCOPED_TRACE("first nodes " + std::to_string(first) + ", completion " + std::to_string(int(completion)));
            KnowledgeTree tree;
            std::atomic<int> reads = 0;
            FillKnowledgeTree(&tree, nodes.mid(0, first), noIcon, [&] {
                return [&] {
                    ++reads;
                    return TreeNodeList(nodes);
                };
            });
            KnowledgeTree prefix;
            FillKnowledgeTree(&prefix, nodes.mid(0, first), noIcon);
            EXPECT_EQ(Shape(tree), Shape(prefix));  // only the first nodes until the whole is in
            EXPECT_TRUE(TreeFillWaiting(&tree));
            if (completion == Completion::ListFirst) {
                ReadTreeFill(&tree);
                ReadTreeFill(&tree);
                EXPECT_TRUE(TreeFillListStarted(&tree));
                EXPECT_EQ(Shape(tree), Shape(prefix));
            }
            if (completion == Completion::Waited)
                CompleteTreeFill(&tree);
            else
                EXPECT_TRUE(CompleteAsTheWindowDoes(tree));
            EXPECT_EQ(Shape(tree), Shape(whole));
            EXPECT_FALSE(TreeFillWaiting(&tree));
            EXPECT_EQ(ContinueTreeFill(&tree), TreeFillLeft::Nothing);  // nothing left to make
            ReadTreeFill(&tree);
            EXPECT_EQ(Shape(tree), Shape(whole));
            EXPECT_EQ(reads, 1);
        }
    // A node the user collapses while the whole tree is made stays collapsed; one the first nodes
    // do not hold is expanded as its data asks.
    {
        KnowledgeTree tree;
        FillKnowledgeTree(&tree, nodes.mid(0, 5), noIcon, [&] { return [&] { return TreeNodeList(nodes); }; });
        const QModelIndex d = TreeIndexOfKey(&tree, "T201");
        ASSERT_EQ(d.data().toString(), "d");
        ASSERT_TRUE(tree.isExpanded(d));
        tree.setExpanded(d, false);
        EXPECT_TRUE(CompleteAsTheWindowDoes(tree));
        QStringList expected = Shape(whole);
        expected.replaceInStrings("c>d+", "c>d");
        EXPECT_EQ(Shape(tree), expected);
    }
    // A new fill replaces one still waiting, its list being made.
    KnowledgeTree replaced;
    FillKnowledgeTree(&replaced, nodes.mid(0, 2), noIcon, [&] { return [&] { return TreeNodeList(nodes); }; });
    ReadTreeFill(&replaced);
    FillKnowledgeTree(&replaced, nodes.mid(0, 2), noIcon);
    EXPECT_FALSE(TreeFillWaiting(&replaced));
    EXPECT_EQ(ContinueTreeFill(&replaced), TreeFillLeft::Nothing);
    EXPECT_EQ(Shape(replaced), (QStringList{"->a+", "a>b"}));
    // A whole list that does not begin with the nodes shown (read after them, the rows changed in
    // between): the tree is as the whole list has it.
    for (int changed : {0, 3}) {
        SCOPED_TRACE("changed node " + std::to_string(changed));
        QList<TreeNodeData> later = nodes;
        later[changed].text = "z";
        KnowledgeTree expected;
        FillKnowledgeTree(&expected, later, noIcon);
        KnowledgeTree tree;
        FillKnowledgeTree(&tree, nodes.mid(0, 6), noIcon, [&] { return [&] { return TreeNodeList(later); }; });
        EXPECT_TRUE(CompleteAsTheWindowDoes(tree));
        EXPECT_EQ(Shape(tree), Shape(expected));
    }
}

// 刷新 in a window: the rows shown now come back at once (ShownTreeNodes: of a closed node only
// its first child, for its arrow), the whole tree in their place when it is made. What the user
// had stays: the current node (still selected), the row at the top, a node closed or opened by
// hand; nodes the first rows did not hold are expanded as their data asks.
TEST(KnowledgeTreeFill, TheWholeTreeKeepsTheCurrentNodeTheTopRowAndTheExpansion)
{
    auto noIcon = [](int) { return QIcon(); };
    const QList<TreeNodeData> rows = RefreshedRows(false);
    KnowledgeTree tree;
    tree.resize(200, 200);
    tree.show();
    FillKnowledgeTree(&tree, rows, noIcon);
    QCoreApplication::processEvents();
    // The user opens 常用, closes G2 and selects K15.
    tree.setExpanded(TreeIndexOfKey(&tree, "I1"), true);
    tree.setExpanded(TreeIndexOfKey(&tree, "G2"), false);
    tree.setCurrentIndex(TreeIndexOfKey(&tree, "K15"));
    const QList<TreeNodeData> first = ShownTreeNodes(&tree, 30);
    // 常用 open with its two; 产品 > 大类 > G1 and its 40 rows until 30 rows show.
    ASSERT_EQ(first.size(), 30);
    EXPECT_TRUE(first[0].expanded);
    EXPECT_EQ(first[1].key, "C1");
    EXPECT_EQ(first.last().key, "K24");
    EXPECT_EQ(ShownTreeNodes(&tree, 1000).size(), 5 + 4 + 120 + 1 + 2);  // G2's first row, for its arrow
    // The refresh's first rows: up to G3's twelfth row (G2 closed among them, G4 not).
    const QList<TreeNodeData> shown = ShownTreeNodes(&tree, 60);
    ASSERT_EQ(shown.last().key, "K212");
    std::atomic<int> reads = 0;
    FillKnowledgeTree(&tree, shown, noIcon, [&] {
        return [&] {
            ++reads;
            return TreeNodeList(rows);
        };
    });
    QCoreApplication::processEvents();
    EXPECT_FALSE(tree.currentIndex().isValid());  // a fill selects nothing
    // Meanwhile the user scrolls, and selects a node of the first rows.
    const QModelIndex k20 = TreeIndexOfKey(&tree, "K20");
    tree.setCurrentIndex(k20);
    tree.scrollTo(TreeIndexOfKey(&tree, "K10"), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    ASSERT_EQ(TreeNodeKey(tree.indexAt(QPoint(0, 0))), "K10");
    EXPECT_TRUE(CompleteAsTheWindowDoes(tree));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(TreeNodeKey(tree.currentIndex()), "K20");
    EXPECT_TRUE(tree.selectionModel()->isSelected(tree.currentIndex()));
    EXPECT_EQ(TreeNodeKey(tree.indexAt(QPoint(0, 0))), "K10");
    EXPECT_TRUE(tree.isExpanded(TreeIndexOfKey(&tree, "I1")));   // opened by hand
    EXPECT_FALSE(tree.isExpanded(TreeIndexOfKey(&tree, "G2")));  // closed by hand
    EXPECT_TRUE(tree.isExpanded(TreeIndexOfKey(&tree, "G3")));
    EXPECT_TRUE(tree.isExpanded(TreeIndexOfKey(&tree, "G4")));  // not among the first rows: as its data asks
    EXPECT_TRUE(tree.isExpanded(TreeIndexOfKey(&tree, "I3")));
    EXPECT_EQ(qvtest::AllKeys(&tree).size(), rows.size());
}

// 刷新 over a whole tree shown: its rows stay while the whole tree is made, and a whole tree that
// holds the same nodes changes none of them: the model is not reset and no row is taken out or
// put in, so the view lays out none of the rows again (a million rows laid out again held the
// window). The refresh still leaves what a fill of its first rows leaves: no current node, the
// top row shown, the first rows expanded as their data asks, then the other nodes as theirs once
// the whole tree is made. A whole tree that differs (a node renamed, added or deleted elsewhere)
// comes in in place of the rows shown, the tree then as a fill of the rows; a patch while it is
// made has it made again, and compared again.
TEST(KnowledgeTreeFill, ARefreshThatChangesNoNodeLeavesTheRowsShownInPlace)
{
    auto noIcon = [](int) { return QIcon(); };
    const QList<TreeNodeData> rows = RefreshedRows(true);
    const QList<TreeNodeData> first = rows.mid(0, 10);  // 常用 with its two, 产品 > 大类 > G1 and its first four
    const auto shapeOf = [&](const QList<TreeNodeData>& nodes) {
        KnowledgeTree fresh;
        FillKnowledgeTree(&fresh, nodes, noIcon);
        return Shape(fresh);
    };
    QList<TreeNodeData> renamed = rows, added = rows, appended = rows, deleted = rows;
    renamed[20].text = "改名";
    added.insert(30, TreeNodeData{"K999", "G1", "新增"});     // among G1's rows
    appended.insert(46, TreeNodeData{"K999", "G1", "新增"});  // after G1's last row, where a patch adds it
    deleted.removeAt(60);
    struct Case {
        const char* what;
        QList<TreeNodeData> whole;
        bool patched;
        bool same;  // the whole tree holds the nodes shown
    };
    const Case cases[] = {{"the same rows", rows, false, true},
                          {"the same rows after a patch while the whole tree is made", appended, true, true},
                          {"a node renamed", renamed, false, false},
                          {"a node added", added, false, false},
                          {"a node deleted", deleted, false, false}};
    for (const Case& c : cases)
        for (bool waited : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (waited ? ", waited for" : ", as the window takes it"));
            KnowledgeTree tree;
            tree.resize(200, 200);
            tree.show();
            FillKnowledgeTree(&tree, rows, noIcon);
            QCoreApplication::processEvents();
            // The user closes G1 (among the first rows) and G4 (not), selects K315 and scrolls to it.
            tree.setExpanded(TreeIndexOfKey(&tree, "G1"), false);
            tree.setExpanded(TreeIndexOfKey(&tree, "G4"), false);
            tree.setCurrentIndex(TreeIndexOfKey(&tree, "K315"));
            tree.scrollTo(tree.currentIndex(), QAbstractItemView::PositionAtTop);
            QCoreApplication::processEvents();
            int resets = 0, removals = 0, insertions = 0;
            QObject::connect(tree.model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; });
            QObject::connect(tree.model(), &QAbstractItemModel::rowsAboutToBeRemoved, [&] { ++removals; });
            QObject::connect(tree.model(), &QAbstractItemModel::rowsAboutToBeInserted, [&] { ++insertions; });
            MakingGate gate;
            std::atomic<int> reads = 0;
            QList<TreeNodeData> whole = c.patched ? rows : c.whole;
            FillKnowledgeTree(&tree, first, noIcon, [&] {
                ++reads;
                return [snapshot = whole, opened = gate.opened] {
                    opened.wait();
                    return TreeNodeList(snapshot);
                };
            });
            QCoreApplication::processEvents();
            EXPECT_TRUE(TreeFillWaiting(&tree));
            EXPECT_FALSE(tree.currentIndex().isValid());  // a fill selects nothing
            EXPECT_EQ(TreeNodeKey(tree.indexAt(QPoint(5, 5))), "I1");
            EXPECT_TRUE(tree.isExpanded(TreeIndexOfKey(&tree, "G1")));  // a first row as its data asks
            EXPECT_EQ(qvtest::AllKeys(&tree).size(), rows.size());      // the rows shown stay meanwhile
            if (c.patched) {
                ReadTreeFill(&tree);
                ASSERT_EQ(ContinueTreeFill(&tree), TreeFillLeft::ListBeingMade);
                whole = c.whole;  // the file as the patch left it, read by the list made again
                KnowledgeTreePatch patch(&tree, noIcon);
                ASSERT_TRUE(AddTreeNode(&patch, TreeNodeData{"K999", "G1", "新增"}));
                insertions = 0;
            }
            gate.let();
            if (waited)
                CompleteTreeFill(&tree);
            else
                ASSERT_TRUE(CompleteAsTheWindowDoes(tree));
            QCoreApplication::processEvents();
            EXPECT_FALSE(TreeFillWaiting(&tree));
            EXPECT_EQ(reads, c.patched ? 2 : 1);
            EXPECT_EQ(Shape(tree), shapeOf(c.whole));  // G4 open again, as its data asks
            if (c.same) {
                EXPECT_EQ(resets, 0);
                EXPECT_EQ(removals, 0);
                EXPECT_EQ(insertions, 0);
            }
            if (c.same)  // (a tree whose model was reset takes its first row as current when it gets the focus)
                EXPECT_FALSE(tree.currentIndex().isValid());
            EXPECT_EQ(TreeNodeKey(tree.indexAt(QPoint(5, 5))), "I1");
        }
}

// A whole tree large enough that the view's table of rows is made ready on a thread before it
// comes in: it comes in whole, by the window's steps and by a caller that waits, and the view lays
// its rows out without the page faults of a fresh table (one per 4 KB of about 40 bytes a row).
TEST(KnowledgeTreeFill, ALargeTreeComesInOnceItsRowTableIsReady)
{
    auto noIcon = [](int) { return QIcon(); };
    QList<TreeNodeData> rows = {Node("I2", "", "产品", true), Node("T201", "I2", "大类", true)};
    for (int g = 0; g < 120; ++g) {
        const QString small = QString("G%1").arg(g + 1);
        rows << TreeNodeData{small, "T201", small, 0, {}, true};
        for (int k = 0; k < 1000; ++k)
            rows << TreeNodeData{QString("K%1").arg(g * 1000 + k + 1), small, QString("k%1").arg(k)};
    }
    const auto whole = [&] { return [&] { return TreeNodeList(rows); }; };
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits ? "waited for" : "the window's steps");
        KnowledgeTree tree;
        tree.resize(200, 200);
        tree.show();
        FillKnowledgeTree(&tree, rows.mid(0, 10), noIcon, whole);
        // The faults of the step that puts the whole tree in and of the lay-out after it.
        long faults = 0;
        const auto takeIn = [&](const std::function<bool()>& step) {
            const long before = qvtest::ThreadPageFaults();
            const bool in = step();
            if (in) {
                tree.doItemsLayout();
                faults = qvtest::ThreadPageFaults() - before;
            }
            return in;
        };
        if (waits)
            takeIn([&] {
                CompleteTreeFill(&tree);
                return true;
            });
        else
            ASSERT_TRUE(qvtest::WaitUntil([&] {
                return takeIn([&] { return ContinueTreeFill(&tree) == TreeFillLeft::Nothing; });
            }));
        EXPECT_FALSE(TreeFillWaiting(&tree));
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator keeps a heap of its own
        EXPECT_LT(faults, long(rows.size()) * 40 / 4096 / 4) << "the tree laid out in fresh memory";
#else
        (void)faults;
#endif
        EXPECT_EQ(qvtest::AllKeys(&tree).size(), rows.size());
        EXPECT_TRUE(tree.isExpanded(TreeIndexOfKey(&tree, "G120")));
        tree.scrollToBottom();
        QCoreApplication::processEvents();
        EXPECT_EQ(TreeNodeKey(tree.indexAt(QPoint(5, tree.viewport()->height() - 5))).left(1), "K");
    }
}

// While the whole tree of a fill is made, the patches of a save or a delete change the nodes shown
// and skip those not there yet; a whole tree made from a list begun before a patch is made again
// from the rows as the patch left them. The tree ends as a fill of those rows: nothing deleted
// comes back, nothing changed comes old, nothing added is missing or twice. Whether the patch
// comes before the list is begun or while it is made.
TEST(KnowledgeTreeFill, APatchWhileTheWholeIsMadeLeavesTheTreeOfTheRows)
{
    const QList<TreeNodeData> rows0 = {
        Node("I1", "", "常用", true),     Node("C1", "I1", "c1"),          Node("C2", "I1", "c2"),
        Node("I2", "", "产品", true),     Node("T201", "I2", "大类", true), Node("G1", "T201", "g1", true),
        Node("K1", "G1", "k1"),           Node("K2", "G1", "k2"),          Node("G2", "T201", "g2", true),
        Node("K3", "G2", "k3"),           Node("K4", "G2", "k4"),          Node("I3", "", "事务", true),
        Node("T301", "I3", "t301"),
    };
    constexpr int kFirst = 4;  // I1, C1, C2, I2 shown at once
    auto indexOf = [](const QList<TreeNodeData>& rows, const char* key) {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].key == key)
                return i;
        return qsizetype(-1);
    };
    // Each change: to the rows (the database), then as the program patches the tree.
    struct Op {
        const char* what;
        std::function<void(QList<TreeNodeData>&)> rows;
        std::function<void(TreeViewPatch&)> patch;
    };
    const Op ops[] = {
        {"delete a node shown", [&](auto& r) { r.removeAt(indexOf(r, "C1")); },
         [](TreeViewPatch& t) { EXPECT_TRUE(RemoveTreeNode(&t, "C1")); }},
        {"delete a node not there yet", [&](auto& r) { r.removeAt(indexOf(r, "K3")); },
         [](TreeViewPatch& t) { RemoveTreeNode(&t, "K3"); }},
        {"delete a category not there yet with its rows", [&](auto& r) { r.remove(indexOf(r, "G2"), 3); },
         [](TreeViewPatch& t) { RemoveTreeNode(&t, "G2"); }},
        {"change a node not there yet", [&](auto& r) { r[indexOf(r, "K4")].text = "k4 新"; },
         [](TreeViewPatch& t) { UpdateTreeNode(&t, Node("K4", "", "k4 新")); }},
        {"add under a node shown", [&](auto& r) { r.insert(indexOf(r, "C2") + 1, Node("C3", "I1", "c3")); },
         [](TreeViewPatch& t) { EXPECT_TRUE(AddTreeNode(&t, Node("C3", "I1", "c3"))); }},
        {"add under a node not there yet", [&](auto& r) { r.insert(indexOf(r, "K4") + 1, Node("K5", "G2", "k5")); },
         [](TreeViewPatch& t) { AddTreeNode(&t, Node("K5", "G2", "k5")); }},
        {"a new key for a node shown whose children come later",
         [&](auto& r) {
             r[indexOf(r, "I2")].key = "I9";
             r[indexOf(r, "T201")].parentKey = "I9";
         },
         [](TreeViewPatch& t) { EXPECT_TRUE(RekeyTreeNode(&t, "I2", Node("I9", "", "产品", true))); }},
    };
    auto noIcon = [](int) { return QIcon(); };
    for (bool whileMade : {false, true})
        for (bool waited : {false, true})
            for (const Op& op : ops) {
                SCOPED_TRACE(std::string(op.what) + (whileMade ? ", while the list is made" : ", before the list") +
                             (waited ? ", waited for" : ", as the window takes it"));
                QList<TreeNodeData> rows = rows0;
                MakingGate gate;
                int reads = 0;
                KnowledgeTree tree;
                FillKnowledgeTree(&tree, rows.mid(0, kFirst), noIcon, [&] {
                    ++reads;
                    return [snapshot = rows, opened = gate.opened] {
                        opened.wait();
                        return TreeNodeList(snapshot);
                    };
                });
                KnowledgeTreePatch patch(&tree, noIcon);
                if (whileMade) {
                    ReadTreeFill(&tree);
                    ASSERT_EQ(ContinueTreeFill(&tree), TreeFillLeft::ListBeingMade);
                }
                op.rows(rows);
                op.patch(patch);
                gate.let();
                if (waited)
                    CompleteTreeFill(&tree);
                else
                    ASSERT_TRUE(CompleteAsTheWindowDoes(tree));
                KnowledgeTree expected;
                FillKnowledgeTree(&expected, rows, noIcon);
                EXPECT_EQ(Shape(tree), Shape(expected));
                EXPECT_EQ(reads, whileMade ? 2 : 1);
            }
}

// A clear, or a new fill, while a whole tree is being made drops it: what it makes never comes
// in, and what it holds is freed aside when it is done (under AddressSanitizer a store freed
// twice, or used after the tree let it go, fails here).
TEST(KnowledgeTreeFill, AClearOrANewFillWhileTheWholeIsMadeDropsIt)
{
    auto noIcon = [](int) { return QIcon(); };
    const QList<TreeNodeData> rows = {Node("I1", "", "常用", true), Node("C1", "I1", "c1"), Node("I2", "", "产品", true),
                                      Node("T201", "I2", "大类", true)};
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "a clear" : "a new fill");
        auto gate = std::make_unique<MakingGate>();
        std::atomic<int> made = 0;
        {
            KnowledgeTree tree;
            FillKnowledgeTree(&tree, rows.mid(0, 2), noIcon, [&] {
                return [&made, rows, opened = gate->opened] {
                    opened.wait();
                    ++made;
                    return TreeNodeList(rows);
                };
            });
            ReadTreeFill(&tree);
            ASSERT_TRUE(TreeFillListStarted(&tree));
            if (clear)
                ClearKnowledgeTree(&tree);
            else
                FillKnowledgeTree(&tree, rows.mid(0, 1), noIcon);
            EXPECT_FALSE(TreeFillWaiting(&tree));
            gate->let();
            ASSERT_TRUE(qvtest::WaitUntil([&] { return made == 1; }));
            EXPECT_EQ(ContinueTreeFill(&tree), TreeFillLeft::Nothing);
            QCoreApplication::processEvents();
            EXPECT_EQ(Shape(tree), clear ? QStringList() : QStringList{"->常用+"});
            KnowledgeTreePatch patch(&tree, noIcon);
            EXPECT_EQ(patch.nodeCount(), clear ? 0 : 1);
        }
    }
    // The tree goes while its whole tree is made: the making ends aside.
    MakingGate gate;
    {
        KnowledgeTree tree;
        FillKnowledgeTree(&tree, rows.mid(0, 2), noIcon, [&] {
            return [rows, opened = gate.opened] {
                opened.wait();
                return TreeNodeList(rows);
            };
        });
        ReadTreeFill(&tree);
    }
    gate.let();
}

namespace {

// The patch interface finds each node where a walk over the tree finds it: by its key the node's
// place, at each place the node, the count of nodes; no node for a key that is gone.
void ExpectFoundAsWalked(KnowledgeTree& tree, const KnowledgeTreePatch& patch, const QStringList& gone = {})
{
    int place = 0;
    bool ok = true;
    auto walk = [&](auto& self, const QModelIndex& parent) -> void {
        for (int i = 0, n = tree.model()->rowCount(parent); i < n && ok; ++i) {
            const QModelIndex child = tree.model()->index(i, 0, parent);
            ++place;
            const QString key = TreeNodeKey(child);
            EXPECT_EQ(patch.indexOfKey(key), place) << qPrintable(key);
            EXPECT_EQ(patch.item(place), child) << place;
            ok = patch.indexOfKey(key) == place && patch.item(place) == child;
            self(self, child);
        }
    };
    walk(walk, QModelIndex());
    ASSERT_TRUE(ok);
    EXPECT_EQ(patch.nodeCount(), place);
    EXPECT_FALSE(patch.item(place + 1).isValid());
    EXPECT_FALSE(patch.item(0).isValid());
    for (const QString& key : gone)
        EXPECT_EQ(patch.indexOfKey(key), 0) << qPrintable(key);
}

// Roots, big and small categories and knowledge rows; a node's text is its key.
QList<TreeNodeData> KnowledgeRows(int bigs, int smalls, int items, int from = 1)
{
    auto node = [](const QString& key, const QString& parent, bool expanded = false) {
        return TreeNodeData{key, parent, key, 0, key, expanded};  // a tag: nothing is read by id
    };
    QList<TreeNodeData> rows = {node("I1", "", true)};
    for (int c = 0; c < 12; ++c)
        rows << node(QString("C%1").arg(from + c), "I1");
    rows << node("I2", "", true);
    int small = from, item = from;
    for (int b = 0; b < bigs; ++b) {
        const QString big = QString("T%1").arg(200 + from + b);
        rows << node(big, "I2", b == 0);
        for (int g = 0; g < smalls; ++g, ++small) {
            const QString goods = QString("G%1").arg(small);
            rows << node(goods, big, g == 0);
            for (int k = 0; k < items; ++k, ++item)
                rows << node(QString("K%1").arg(item), goods);
        }
    }
    rows << node("I3", "", true) << node("T301", "I3") << node("T302", "I3") << node("I4", "") << node("T401", "I4");
    return rows;
}

}  // namespace

// A patch finds the node of a key, and the node at a place, without a walk over the tree; whatever
// changes the tree (the first nodes, patches while the whole tree is made and after it, a move, a
// refill, a clear) it finds every node where it is, and none of a key gone.
TEST(MainViewPatches, KnowledgeTreeFindsEveryNodeWhereItIsAfterFillsPatchesAndRefills)
{
    auto noIcon = [](int) { return QIcon(); };
    QList<TreeNodeData> rows = KnowledgeRows(4, 3, 6);
    QStringList gone;
    KnowledgeTree tree;
    FillKnowledgeTree(&tree, rows.mid(0, 20), noIcon, [&] { return [&rows] { return TreeNodeList(rows); }; });
    KnowledgeTreePatch patch(&tree, noIcon);
    ExpectFoundAsWalked(tree, patch);
    // Patches on the first nodes, each also made to the rows the whole tree is read from.
    auto remove = [&](const QString& key) {
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const TreeNodeData& n) { return n.key == key; });
        ASSERT_NE(at, rows.end()) << qPrintable(key);
        QSet<QString> going{key};
        gone << key;
        rows.erase(at);
        for (qsizetype i = 0; i < rows.size();)
            if (going.contains(rows[i].parentKey)) {
                going.insert(rows[i].key);
                gone << rows[i].key;
                rows.removeAt(i);
            } else {
                ++i;
            }
        RemoveTreeNode(&patch, key);
    };
    auto add = [&](const QString& key, const QString& parent) {
        const TreeNodeData n{key, parent, key, 0, key};
        rows << n;
        gone.removeAll(key);
        AddTreeNode(&patch, n);
    };
    remove("C3");
    ExpectFoundAsWalked(tree, patch, gone);
    remove("G1");  // a small category shown, with its rows
    add("C100", "I1");
    for (TreeNodeData& n : rows)
        if (n.key == "C4")
            n.key = n.text = "C104";
    gone << "C4";
    RekeyTreeNode(&patch, "C4", {"C104", "", "C104", 0, "C104"});
    ExpectFoundAsWalked(tree, patch, gone);
    remove("K10");  // not there yet
    add("K500", "G2");
    remove("T203");  // a big category with its small ones and their rows
    ExpectFoundAsWalked(tree, patch, gone);
    CompleteTreeFill(&tree);
    ExpectFoundAsWalked(tree, patch, gone);
    {
        KnowledgeTree expected;
        FillKnowledgeTree(&expected, rows, noIcon);
        QStringList made = qvtest::AllKeys(&tree), all = qvtest::AllKeys(&expected);
        made.sort();
        all.sort();
        ASSERT_EQ(made, all);
    }
    // After the fill: patches, a move, many removed at once.
    remove("I3");
    add("I5", "");
    add("K600", "G4");
    ASSERT_TRUE(MoveTreeNode(&patch, "G5", "T204"));
    EXPECT_EQ(RemoveTreeNodes(&patch, {"G6", "K31", "K30", "C5"}), 4);  // K31 under G6, K30 under G5
    gone << "G6" << "K31" << "K30" << "C5";
    ExpectFoundAsWalked(tree, patch, gone);
    // A category of many rows removed, and rows added after it.
    for (int k = 0; k < 100; ++k)
        add(QString("K%1").arg(700 + k), "G11");
    ExpectFoundAsWalked(tree, patch, gone);
    remove("G11");
    ExpectFoundAsWalked(tree, patch, gone);

    // A refill with other rows, at once and with its whole tree made later: the nodes of the
    // earlier rows are gone, those of the new rows found where they are.
    const QStringList before = qvtest::AllKeys(&tree);
    for (bool later : {false, true}) {
        SCOPED_TRACE(later ? "refilled later" : "refilled at once");
        const QList<TreeNodeData> next = KnowledgeRows(3, 2, 5, 1000);
        QStringList left = before;
        for (const TreeNodeData& n : next)
            left.removeAll(n.key);
        if (later) {
            FillKnowledgeTree(&tree, next.mid(0, 5), noIcon, [&] { return [next] { return TreeNodeList(next); }; });
            ExpectFoundAsWalked(tree, patch, left);
            // The tree shows these rows already (refilled at once): they stay while the whole is made.
            EXPECT_EQ(patch.nodeCount(), int(next.size()));
            EXPECT_TRUE(CompleteAsTheWindowDoes(tree));
        } else {
            FillKnowledgeTree(&tree, next, noIcon);
        }
        ExpectFoundAsWalked(tree, patch, left);
        EXPECT_EQ(patch.nodeCount(), int(next.size()));
    }
    ClearKnowledgeTree(&tree);
    ExpectFoundAsWalked(tree, patch, {"I1", "K1000", "C1000", "G1000"});
    EXPECT_EQ(patch.nodeCount(), 0);
    ASSERT_TRUE(AddTreeNode(&patch, {"I1", "", "I1", 0, "I1"}));
    ASSERT_TRUE(AddTreeNode(&patch, {"C7", "I1", "C7", 0, "C7"}));
    ExpectFoundAsWalked(tree, patch, {"K1000"});
}

// A key two nodes hold (rows of two tables that clash): the first in the tree's order is found.
TEST(MainViewPatches, KnowledgeTreeFindsTheFirstOfAKeyHeldTwice)
{
    auto noIcon = [](int) { return QIcon(); };
    KnowledgeTree tree;
    FillKnowledgeTree(&tree,
                      {Node("I1", "", "a"), Node("I2", "", "b"), Node("X1", "I2", "x"), Node("K5", "I2", "k"),
                       Node("K5", "I1", "k first"), Node("X1", "I1", "x first")},
                      noIcon);
    KnowledgeTreePatch patch(&tree, noIcon);
    EXPECT_EQ(patch.indexOfKey("K5"), 2);
    EXPECT_EQ(patch.node(2).text, "k first");
    EXPECT_EQ(patch.indexOfKey("X1"), 3);
    EXPECT_EQ(patch.node(3).text, "x first");
    RemoveTreeNode(&patch, "K5");
    EXPECT_EQ(patch.indexOfKey("K5"), 5);
    EXPECT_EQ(patch.node(5).text, "k");
}

// The tree takes a new key in place: found by it, no longer by the old one, same parent.
TEST(MainViewPatches, KnowledgeTreeTakesANewKeyInPlace)
{
    KnowledgeTree widget;
    KnowledgeTreePatch tree(&widget, [](int) { return QIcon(); });
    ASSERT_TRUE(AddTreeNode(&tree, {"I3", "", "公司事务", 3}));
    ASSERT_TRUE(AddTreeNode(&tree, {"T3015", "I3", "a", 10}));
    ASSERT_TRUE(AddTreeNode(&tree, {"T3016", "I3", "b", 10}));
    EXPECT_TRUE(RekeyTreeNode(&tree, "T3015", {"T3115", "", "a2", 9, "www.example.com"}));
    EXPECT_EQ(FindTreeNodeIndex("T3015", &tree), 0);
    ASSERT_EQ(FindTreeNodeIndex("T3115", &tree), 2);
    const TreeNodeData n = tree.node(2);
    EXPECT_EQ(n.parentKey, "I3");
    EXPECT_EQ(n.text, "a2");
    EXPECT_EQ(n.image, 9);
    EXPECT_EQ(n.tag, "www.example.com");
    EXPECT_EQ(widget.model()->rowCount(widget.model()->index(0, 0)), 2);
}

// A node added under a large open category takes room of its own: the records of the nodes already
// held stay where they are (a table copied whole for one node held the window at a million rows),
// and every node is still found in its place.
TEST(MainViewPatches, KnowledgeTreeAddLeavesTheHeldRecordsInPlace)
{
    QList<TreeNodeData> nodes{{"I1", "", "产品知识", 0, {}, true}, {"G1", "I1", "大类", 0, {}, true}};
    for (int i = 1; i <= 5000; ++i)
        nodes.append({QString("K%1").arg(i), "G1", QString("知识%1").arg(i)});
    KnowledgeTree tree;
    FillKnowledgeTree(&tree, nodes, {});
    const treedetail::TreeStore& store = treedetail::KnowledgeTreeModel::Of(&tree)->store();
    const int first = store.find("K1"), last = store.find("K5000");
    ASSERT_GE(first, 0);
    ASSERT_GE(last, 0);
    const treedetail::TreeStore::Record* firstAt = &store.rec(first);
    const treedetail::TreeStore::Record* lastAt = &store.rec(last);
    KnowledgeTreePatch patch(&tree, {});
    for (int i = 5001; i <= 5100; ++i)
        ASSERT_TRUE(AddTreeNode(&patch, {QString("K%1").arg(i), "G1", "新增的知识"}));
    EXPECT_EQ(&store.rec(first), firstAt);
    EXPECT_EQ(&store.rec(last), lastAt);
    EXPECT_EQ(store.rec(last).text, "知识5000");
    EXPECT_EQ(FindTreeNodeIndex("K1", &patch), 3);
    EXPECT_EQ(FindTreeNodeIndex("K5000", &patch), 5002);
    EXPECT_EQ(FindTreeNodeIndex("K5100", &patch), 5102);
    EXPECT_EQ(tree.model()->rowCount(tree.model()->index(0, 0, tree.model()->index(0, 0))), 5100);
}

// Every node gives back its key and tag exactly as made, whatever their form, and is found by its
// key and by no other: a key with leading zeros is not the key without them.
TEST(MainViewPatches, KnowledgeTreeKeepsKeysAndTagsOfEveryForm)
{
    KnowledgeTree widget;
    KnowledgeTreePatch tree(&widget, [](int) { return QIcon(); });
    const QStringList keys = {"K1",   "K0",  "C12345", "T3015",   "I9",  "G999999999999999999", "K007",
                              "G1234567890123456789", "k5", "K1x", "X", "K-1", "Κ5", "G 3", "T00", "K274877906943", "K274877906944", "K1099511627776", ""};
    const QList<int> images = {1, 0, -1, 32767, 32768, -32768, -32769, 70000, 2};
    auto imageOf = [&](int i) { return images[i % images.size()]; };
    for (int i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(AddTreeNode(
            &tree, {keys[i], "", "n" + keys[i], imageOf(i), keys[i].isEmpty() ? QString() : "tag of " + keys[i]}));
    ASSERT_EQ(tree.nodeCount(), int(keys.size()));
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].toStdString());
        const TreeNodeData n = tree.node(i + 1);
        EXPECT_EQ(n.key, keys[i]);
        EXPECT_EQ(n.text, "n" + keys[i]);
        EXPECT_EQ(n.image, imageOf(i));
        EXPECT_EQ(n.tag, keys[i].isEmpty() ? QString() : "tag of " + keys[i]);
        EXPECT_EQ(tree.indexOfKey(keys[i]), i + 1);
    }
    for (const char* absent : {"K7", "K00", "K2", "k1", "C2345", "T30150", "G99999999999999999", "K1099511627777"})
        EXPECT_EQ(tree.indexOfKey(absent), 0) << absent;

    // New keys and tags in place, from one form to the other.
    const int k007 = tree.indexOfKey("K007"), t3015 = tree.indexOfKey("T3015");
    tree.setNodeKey(k007, "K8");
    tree.setNodeKey(t3015, "T3015a");
    EXPECT_EQ(tree.indexOfKey("K007"), 0);
    EXPECT_EQ(tree.indexOfKey("K8"), k007);
    EXPECT_EQ(tree.indexOfKey("T3015"), 0);
    EXPECT_EQ(tree.indexOfKey("T3015a"), t3015);
    EXPECT_EQ(tree.node(t3015).key, "T3015a");
    tree.setNode(t3015, {"T3015a", "", "m", 2, ""});
    EXPECT_EQ(tree.node(t3015).tag, "");
    EXPECT_EQ(tree.node(t3015).key, "T3015a");
    tree.setNodeKey(t3015, "T3016");
    tree.setNode(t3015, {"T3016", "", "m", 100000, "www.example.com"});
    EXPECT_EQ(tree.node(t3015).image, 100000);
    tree.setNode(t3015, {"T3016", "", "m", 2, "www.example.com"});
    const TreeNodeData n = tree.node(t3015);
    EXPECT_EQ(n.key, "T3016");
    EXPECT_EQ(n.text, "m");
    EXPECT_EQ(n.image, 2);
    EXPECT_EQ(n.tag, "www.example.com");
}
// node and the row of a kind and id whatever the digit, and never another kind's or id's.
TEST(MainViewLookups, TypeNodesAndFlaggedRowsWhateverTheFlagDigit)
{
    FakeTree t;
    t.nodes = {{"I3", "", "公司事务"}, {"I4", "", "快递"}, {"T2015", "", "big"}, {"T3015", "I3", "a0"},
               {"T3116", "I3", "a1"},  {"T4017", "I4", "c0"}, {"T41151", "I4", "c1"}};
    struct NodeCase {
        int kind;
        qint64 id;
        const char* key;  // "" when none
    } nodes[] = {{3, 15, "T3015"}, {3, 16, "T3116"}, {4, 17, "T4017"}, {4, 151, "T41151"},
                 {2, 15, "T2015"}, {4, 15, ""},      {3, 17, ""},      {3, 1, ""},
                 {4, 51, ""},      {3, 0, ""}};
    for (const NodeCase& c : nodes) {
        const int i = FindTypeNodeIndex(&t, c.kind, c.id);
        EXPECT_EQ(i == 0 ? QString() : t.node(i).key, QString(c.key)) << c.kind << " " << c.id;
    }
    EXPECT_EQ(FindTypeNodeIndex(nullptr, 3, 15), 0);

    FakeList main = MainList({"C015", "C116", "E017", "E1151", "W15"});
    FakeList bar(false);
    bar.rows = {Row("E017"), Row("C116")};
    struct RowCase {
        const FakeList* list;
        char prefix;
        qint64 id;
        int16_t mode;
        int index;
    } rows[] = {{&main, 'C', 15, 0, 1}, {&main, 'C', 16, 0, 2}, {&main, 'E', 17, 0, 3}, {&main, 'E', 151, 0, 4},
                {&main, 'E', 15, 0, 0}, {&main, 'C', 17, 0, 0}, {&main, 'W', 15, 0, 5}, {&bar, 'E', 17, 1, 1},
                {&bar, 'C', 16, 1, 2},  {&bar, 'C', 15, 1, 0}};
    for (const RowCase& c : rows)
        EXPECT_EQ(FindFlaggedRowIndex(c.list, QChar(c.prefix), c.id, c.mode), c.index) << c.prefix << c.id;
    EXPECT_EQ(FindFlaggedRowIndex(nullptr, QChar('C'), 15, 0), 0);
}

TEST(MainViewPatches, RekeyTreeNodeInPlaceAndMakeVisible)
{
    FakeTree t;
    t.nodes = {{"I3", "", "公司事务"}, {"T3015", "I3", "a", 10, "old"}, {"X1", "T3015", "child"}, {"T3116", "I3", "b"}};
    EXPECT_TRUE(RekeyTreeNode(&t, "T3015", {"T3115", "", "a2", 9, "www.example.com"}));
    EXPECT_EQ(t.keys(), (QStringList{"I3", "T3115", "X1", "T3116"}));  // same place, child kept
    const TreeNodeData n = t.node(2);
    EXPECT_EQ(n.parentKey, "I3");
    EXPECT_EQ(n.text, "a2");
    EXPECT_EQ(n.image, 9);
    EXPECT_EQ(n.tag, "www.example.com");
    EXPECT_TRUE(RekeyTreeNode(&t, "T3115", {"T3115", "", "a3", 9, ""}));  // the key unchanged
    EXPECT_EQ(t.node(2).text, "a3");
    EXPECT_FALSE(RekeyTreeNode(&t, "T3015", {"T3015", "", "gone"}));       // not there
    EXPECT_FALSE(RekeyTreeNode(&t, "T3115", {"T3116", "", "clash"}));      // another node's key
    EXPECT_EQ(t.keys(), (QStringList{"I3", "T3115", "X1", "T3116"}));
    EXPECT_EQ(t.node(2).text, "a3");

    EXPECT_TRUE(MakeTreeNodeVisible(&t, "T3116"));
    EXPECT_FALSE(MakeTreeNodeVisible(&t, "T3015"));
    EXPECT_FALSE(MakeTreeNodeVisible(nullptr, "T3116"));
    EXPECT_EQ(t.madeVisible, QStringList{"T3116"});
}


TEST(MainViewPatches, RemoveKnowledgeFromMainViews)
{
    FakeTree tree;
    tree.nodes = {{"I1", "", "常用列表"}, {"C5", "I1", "a"}, {"C6", "I1", "b"},
                  {"I2", "", "k"},        {"G1", "I2", "g"}, {"K5", "G1", "a"}};
    FakeList query = MainList({"W4", "W5", "C15"});
    FakeList bar(false);
    bar.rows << Row("W5") << Row("W7");
    MainViewSet views;
    views.tree = &tree;
    views.lvQuery = &query;
    views.barList = &bar;

    RemoveKnowledgeFromMainViews(views, "1", "5");
    EXPECT_EQ(tree.keys(), (QStringList{"I1", "C6", "I2", "G1", "K5"}));  // the "K" node stays
    EXPECT_EQ(query.texts(), (QStringList{"W4", "C15", QStringLiteral("数量：2")}));
    EXPECT_EQ(bar.texts(), QStringList{"W7"});

    // A flag other than "1" leaves the common list alone; missing nodes and rows are skipped.
    RemoveKnowledgeFromMainViews(views, "0", "6");
    EXPECT_EQ(tree.keys(), (QStringList{"I1", "C6", "I2", "G1", "K5"}));
    RemoveKnowledgeFromMainViews(views, "1", "99");
    EXPECT_EQ(query.texts(), (QStringList{"W4", "C15", QStringLiteral("数量：2")}));
    // The bar's last row is searched (mode 1).
    RemoveKnowledgeFromMainViews(views, "1", "7");
    EXPECT_TRUE(bar.rows.isEmpty());
    // With no views registered nothing happens.
    MainViewSet none;
    RemoveKnowledgeFromMainViews(none, "1", "4");
}

// Many rows or nodes at once: missing and repeated keys are skipped, the count row is rewritten
// once for what went, a node listed with its parent goes with it.
TEST(MainViewPatches, RemoveManyRowsAndNodes)
{
    FakeList list = MainList({"W1", "W2", "W3", "W4"});
    EXPECT_EQ(RemoveListRows(&list, {"W4", "W9", "W2", "W4", ""}), 2);
    EXPECT_EQ(list.texts(), (QStringList{"W1", "W3", "数量：2"}));
    EXPECT_EQ(RemoveListRows(&list, {"数量：2"}), 0);  // the count row is never an entry
    EXPECT_EQ(RemoveListRows(nullptr, {"W1"}), 0);

    FakeTree tree;
    for (const TreeNodeData& n : {TreeNodeData{"I2", "", "知识", 2}, TreeNodeData{"T201", "I2", "甲", 5},
                                  TreeNodeData{"G1", "T201", "甲一", 6}, TreeNodeData{"K1", "G1", "k1", 7},
                                  TreeNodeData{"G2", "T201", "甲二", 6}, TreeNodeData{"K2", "G2", "k2", 7}})
        tree.addNode(n);
    EXPECT_EQ(RemoveTreeNodes(&tree, {"G1", "K1", "K2", "X9"}), 3);
    EXPECT_EQ(tree.keys(), (QStringList{"I2", "T201", "G2"}));
}

// The nodes of a big category's delete removed at once from the knowledge tree: the common items'
// nodes in runs of neighbouring rows (and one alone), a node whose category goes too, and the big
// category with its branch. The view and the model's persistent indexes hear of each run once,
// not of each node (a removal that tells them node by node held the window for seconds at a
// million rows), and the nodes left are found where they are.
TEST(MainViewPatches, KnowledgeTreeRemovesNeighbouringNodesAsOneRun)
{
    QList<TreeNodeData> rows{{"I1", "", "常用", 1, {}, true}};
    for (int c = 1; c <= 60; ++c)
        rows << TreeNodeData{QString("C%1").arg(c), "I1", QString("c%1").arg(c), 7};
    rows << TreeNodeData{"I2", "", "知识", 2, {}, true};
    for (int t = 1; t <= 2; ++t) {
        rows << TreeNodeData{QString("T20%1").arg(t), "I2", QString("大类%1").arg(t), 5, {}, true};
        for (int g = 0; g < 3; ++g) {
            const QString small = QString("G%1").arg(t * 10 + g);
            rows << TreeNodeData{small, QString("T20%1").arg(t), small, 6, {}, true};
            for (int k = 0; k < 5; ++k)
                rows << TreeNodeData{QString("K%1").arg(t * 100 + g * 10 + k), small, "k", 7};
        }
    }
    KnowledgeTree tree;
    tree.resize(200, 400);
    tree.show();
    FillKnowledgeTree(&tree, rows, {});
    QCoreApplication::processEvents();
    KnowledgeTreePatch patch(&tree, {});
    int told = 0;
    QObject::connect(tree.model(), &QAbstractItemModel::rowsAboutToBeRemoved, [&] { ++told; });
    QStringList keys, gone;
    for (int c = 11; c <= 30; ++c)  // a run
        keys << QString("C%1").arg(c);
    for (int c = 41; c <= 50; ++c)  // another, given from its end
        keys.prepend(QString("C%1").arg(c));
    keys << "C55" << "K111" << "T201" << "K999";  // one alone, a node inside the big category, a key not there
    gone = keys;
    gone.removeAll("K999");
    EXPECT_EQ(RemoveTreeNodes(&patch, keys), 33);
    EXPECT_EQ(told, 4);  // two runs, one alone, the big category
    for (const TreeNodeData& n : rows)
        if (n.parentKey == "T201" || n.key.startsWith("K1"))
            gone << n.key;
    QStringList left;
    for (const TreeNodeData& n : rows)
        if (!gone.contains(n.key))
            left << n.key;
    EXPECT_EQ(qvtest::AllKeys(&tree), left);
    ExpectFoundAsWalked(tree, patch, gone);
    EXPECT_TRUE(tree.isExpanded(qvtest::NodeOfKey(&tree, "G20").index()));
}

namespace {

// A tree that counts its lay-outs of every row shown (the one delayed after a change, or asked for).
class LayoutCountingTree : public KnowledgeTree {
public:
    void doItemsLayout() override
    try {
        ++layouts;
        KnowledgeTree::doItemsLayout();
    } catch (...) {
        ReportAtEdge();
    }
    int layouts = 0;
};

// The keys of the rows the view shows, from the top, as its table of rows has them.
QStringList ShownKeys(QTreeView& tree)
{
    QStringList keys;
    for (QModelIndex i = tree.model()->index(0, 0); i.isValid(); i = tree.indexBelow(i))
        keys << TreeNodeKey(i);
    return keys;
}

}  // namespace

// A delete under a node that keeps children (an item of an open category, a common item, a small
// category) leaves the view's table of the rows in place, only its parent's rows laid out again: a
// view lays out every row shown at any removal, a million of them after one 删除知识. The rows
// shown are then those of the tree, in order, with the current row moved on as the view moves it;
// a node at the top or the last child of its parent has the rows laid out again, once.
TEST(MainViewPatches, KnowledgeTreeRemovalUnderANodeThatKeepsChildrenLaysOutOnlyItsRows)
{
    QList<TreeNodeData> rows{{"I1", "", "常用", 1, {}, true}, {"C1", "I1", "c1"}, {"C2", "I1", "c2"},
                             {"I2", "", "知识", 2, {}, true}};
    for (int t = 1; t <= 2; ++t) {
        rows << TreeNodeData{QString("T20%1").arg(t), "I2", QString("大类%1").arg(t), 5, {}, t == 1};
        for (int g = 0; g < 3; ++g) {
            const QString small = QString("G%1").arg(t * 10 + g);
            rows << TreeNodeData{small, QString("T20%1").arg(t), small, 6, {}, true};
            for (int k = 0; k < 30; ++k)
                rows << TreeNodeData{QString("K%1").arg(t * 100 + g * 30 + k), small, "k", 7};
        }
    }
    rows << TreeNodeData{"I3", "", "事务", 3, {}, true} << TreeNodeData{"T301", "I3", "t"};
    struct Case {
        const char* what;
        QStringList keys;
        QString current;  // the node current before
        QString after;    // and after
        bool inPlace;
    };
    const Case cases[] = {
        {"an item of an open category, current", {"K115"}, "K115", "K116", true},
        {"the last item of a category, current", {"K129"}, "K129", "K128", true},
        {"a common item", {"C1"}, "K101", "K101", true},
        {"items of two categories and a small category", {"K101", "K102", "K135", "G12"}, "K140", "K140", true},
        {"an item under a closed big category", {"K205"}, "K101", "K101", true},
        {"the only child of its parent", {"T301"}, "K101", "K101", false},
        {"a node at the top", {"I3"}, "K101", "K101", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutCountingTree tree;
        tree.resize(200, 400);
        tree.show();
        FillKnowledgeTree(&tree, rows, {});
        QCoreApplication::processEvents();
        tree.setCurrentIndex(TreeIndexOfKey(&tree, c.current));
        ASSERT_FALSE(ShownKeys(tree).isEmpty());  // laid out, as the window's tree is
        tree.layouts = 0;
        KnowledgeTreePatch patch(&tree, {});
        EXPECT_EQ(RemoveTreeNodes(&patch, c.keys), c.keys.size());
        QCoreApplication::processEvents();
        QList<TreeNodeData> left;
        for (const TreeNodeData& n : rows)
            if (!c.keys.contains(n.key) && !c.keys.contains(n.parentKey))
                left << n;
        LayoutCountingTree expected;
        FillKnowledgeTree(&expected, left, {});
        EXPECT_EQ(ShownKeys(tree), ShownKeys(expected));
        EXPECT_EQ(Shape(tree), Shape(expected));
        EXPECT_EQ(TreeNodeKey(tree.currentIndex()), c.after);
        if (c.inPlace)
            EXPECT_EQ(tree.layouts, 0);
        else
            EXPECT_GE(tree.layouts, 1);
        // The rows in view where the view paints them.
        const QStringList shown = ShownKeys(expected);
        const int height = tree.visualRect(tree.indexAt(QPoint(5, 5))).height();
        const qsizetype top = shown.indexOf(TreeNodeKey(tree.indexAt(QPoint(5, 5))));
        ASSERT_GE(top, 0);
        for (int i = 0; i < 10 && top + i < shown.size(); ++i)
            EXPECT_EQ(TreeNodeKey(tree.indexAt(QPoint(5, 5 + i * height))), shown[top + i]) << i;
    }
}

TEST_F(BrowseDbTest, HideLittleTypeBarForType)
{
    FakeLittleBar bar;
    MainViewSet views;
    views.littleBar = &bar;
    HideLittleTypeBarForType(views, QString::number(bigY));  // no small categories
    EXPECT_EQ(bar.hides, 0);
    HideLittleTypeBarForType(views, QString::number(bigX));
    EXPECT_EQ(bar.hides, 1);
    HideLittleTypeBarForType(views, QString::number(bigX));  // already hidden
    EXPECT_EQ(bar.hides, 1);
    MainViewSet none;
    HideLittleTypeBarForType(none, QString::number(bigX));  // no bar registered: skipped
}

namespace {

ListRowData Entry(const QString& key, int icon, const QString& title, const QString& description = {},
                  const QString& flag = {}, const QString& url = {})
{
    ListRowData r;
    r.key = key;
    r.icon = icon;
    r.title = title;
    r.description = description;
    r.flag = flag;
    r.url = url;
    return r;
}

// "key icon title description flag url" per row, the count row as its text.
QStringList EntryLines(const ListViewPatch& list)
{
    QStringList l;
    for (int i = 1; i <= list.rowCount(); ++i) {
        const ListRowData r = list.row(i);
        l << (r.isCountRow ? r.title
                           : QStringLiteral("%1 %2 %3 %4 %5 %6")
                                 .arg(r.key)
                                 .arg(r.icon)
                                 .arg(r.title, r.description, r.flag, r.url)
                                 .simplified());
    }
    return l;
}

}  // namespace

TEST(MainViewPatches, UpdateEntryRowsRewritesTheEditedEntryInTheQueryAndBarLists)
{
    ListRowData affair = Entry("C05", kIconAffair, "Aff", "a d", "0", "www.a.cn");
    affair.titleColorBgr = kAffairTitleColorBgr;
    affair.hasTitleColor = true;
    // The count row reads a stale number, so that a rewrite of it would show.
    const QList<ListRowData> mainRows = {Entry("W5", kIconPicture, "Five", "five d"),
                                         affair,
                                         Entry("E142", kIconWeb, "Ship", "", "1", "http://s.cn"),
                                         Entry("W6", kIconText, "Six"),
                                         Entry("S7", kIconText, "Hi"),
                                         MakeCountRow(9)};
    // The bar's list has no count row: its last row is searched too.
    const QList<ListRowData> barRows = {Entry("S7", kIconText, "Hi"), Entry("W5", 2, "Five", "five d"), affair,
                                        Entry("E142", kIconWeb, "Ship", "", "1", "http://s.cn")};
    struct Case {
        const char* what;
        QString oldKey;
        ListRowData row;
        int mainIcon, barIcon;
        QString mainLine, barLine;  // the rewritten row's line; "" the list stays as it was
    } cases[] = {
        {"knowledge", "W5", Entry("W5", 0, "Fünf", "neu"), kIconText, 1, "W5 7 Fünf neu", "W5 1 Fünf neu"},
        {"affair, flag switched on", "C05", Entry("C15", 0, "Aff2", "a d2", "1", "www.b.cn"), kIconWeb, 3,
         "C15 9 Aff2 a d2 1 www.b.cn", "C15 3 Aff2 a d2 1 www.b.cn"},
        {"courier", "E142", Entry("E142", 0, "Ship2", "", "1", "http://t.cn"), kIconWeb, kIconWeb,
         "E142 9 Ship2 1 http://t.cn", "E142 9 Ship2 1 http://t.cn"},
        {"phrase", "S7", Entry("S7", 0, "Hello"), kIconText, kIconText, "S7 7 Hello", "S7 7 Hello"},
        {"only in the main list", "W6", Entry("W6", 0, "Six2"), kIconPicture, 2, "W6 8 Six2", ""},
        {"in no list", "W99", Entry("W99", 0, "x"), kIconText, 1, "", ""},
        {"the count row's empty key", "", Entry("", 0, "x"), kIconText, 1, "", ""},
    };
    // On plain lists and on the program's list model (whose key index must follow a new key).
    const std::function<std::unique_ptr<ListViewPatch>(bool, const QList<ListRowData>&)> makers[] = {
        [](bool countRow, const QList<ListRowData>& rows) -> std::unique_ptr<ListViewPatch> {
            auto l = std::make_unique<FakeList>(countRow);
            l->rows = rows;
            return l;
        },
        [](bool countRow, const QList<ListRowData>& rows) -> std::unique_ptr<ListViewPatch> {
            auto m = std::make_unique<BrowseListModel>(QStringList{"", "", "标题"}, [](int) { return QIcon(); },
                                                       countRow);
            m->setRows(rows);
            return m;
        },
    };
    for (const auto& make : makers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            auto main = make(true, mainRows);
            auto bar = make(false, barRows);
            MainViewSet views;
            views.lvQuery = main.get();
            views.barList = bar.get();
            QStringList wantMain = EntryLines(*main), wantBar = EntryLines(*bar);
            const int mainAt = main->indexOfKey(c.oldKey), barAt = bar->indexOfKey(c.oldKey);
            if (!c.mainLine.isEmpty())
                wantMain[mainAt - 1] = c.mainLine;
            if (!c.barLine.isEmpty())
                wantBar[barAt - 1] = c.barLine;

            UpdateEntryRows(views, c.oldKey, c.row, c.mainIcon, c.barIcon);
            EXPECT_EQ(EntryLines(*main), wantMain);
            EXPECT_EQ(EntryLines(*bar), wantBar);
            EXPECT_EQ(main->row(main->rowCount()).title, QStringLiteral("数量：9")) << "the count row stays";
            if (!c.mainLine.isEmpty()) {
                EXPECT_EQ(FindListItemIndex(c.row.key, main.get(), 0), mainAt) << "found by its new key";
                EXPECT_EQ(main->row(mainAt).hasTitleColor, mainRows.at(mainAt - 1).hasTitleColor);
                if (c.row.key != c.oldKey) {
                    EXPECT_EQ(FindListItemIndex(c.oldKey, main.get(), 0), 0);
                }
            }
            if (!c.barLine.isEmpty()) {
                EXPECT_EQ(FindListItemIndex(c.row.key, bar.get(), 1), barAt);
            }
        }
    }
    // No views registered: nothing to patch.
    MainViewSet none;
    UpdateEntryRows(none, "W5", Entry("W5", 0, "x"), kIconText, 1);
}

namespace {

// A row whose title is its key, so a list's texts name the rows it holds.
ListRowData KeyRow(const QString& key)
{
    ListRowData r;
    r.key = key;
    r.title = key;
    return r;
}

}  // namespace

TEST(RemoveItemFromMainViews, PanelQueryAndBarLists)
{
    FakeList simple(true), query(true), bar(false);
    simple.rows = {KeyRow("S1"), MakeCountRow(1)};
    query.rows = {KeyRow("W1"), KeyRow("S1"), KeyRow("S2"), MakeCountRow(3)};
    bar.rows = {KeyRow("S2"), KeyRow("S1")};
    MainViewSet views;
    views.lvSimple = &simple;
    views.lvQuery = &query;
    views.barList = &bar;

    RemoveItemFromMainViews(views, "S", "1", BrowseList::Simple);
    EXPECT_EQ(simple.texts(), (QStringList{CountRowText(0)}));  // only the count row, "数量：0"
    EXPECT_EQ(CountRowText(0), QStringLiteral("数量：0"));
    EXPECT_EQ(query.texts(), (QStringList{"W1", "S2", CountRowText(2)}));
    EXPECT_EQ(bar.texts(), (QStringList{"S2"}));

    RemoveItemFromMainViews(views, "S", "9", BrowseList::Simple);  // missing: all unchanged
    EXPECT_EQ(simple.texts(), (QStringList{CountRowText(0)}));
    EXPECT_EQ(query.texts(), (QStringList{"W1", "S2", CountRowText(2)}));
    EXPECT_EQ(bar.texts(), (QStringList{"S2"}));

    bar.rows.clear();  // an empty bar list is left alone
    RemoveItemFromMainViews(views, "S", "2", BrowseList::Simple);
    EXPECT_TRUE(bar.rows.isEmpty());
    EXPECT_EQ(query.texts(), (QStringList{"W1", CountRowText(1)}));

    views.barList = nullptr;  // no bar open
    RemoveItemFromMainViews(views, "W", "1", BrowseList::Simple);
    EXPECT_EQ(query.texts(), (QStringList{CountRowText(0)}));
}

// Work let go (a dropped fill's tree, a replaced tree's store) is waited for and forgotten at the
// program's end: no thread of it outlives the program unjoined.
TEST(LetGo, TheEndWaitsForTheWorkLetGoAndForgetsIt)
{
    std::promise<void> go;
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> held = token;  // lives as long as the work's function, kept by its future
    std::atomic<bool> ended{false};
    treedetail::LetGo(std::async(std::launch::async, [&ended, token = std::move(token), may = go.get_future()]() mutable {
        may.wait();
        ended = true;
    }));
    go.set_value();
    treedetail::JoinLetGo();
    EXPECT_TRUE(ended.load());
    EXPECT_TRUE(held.expired());
}
