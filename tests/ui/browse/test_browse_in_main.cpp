// The browsing panels owned by frmMain: the set-up fills the tree and (StartLoadQuery "1") the
// query list, the mode buttons take their colours, the search box filters,
// the main views are registered; pictures of the filled tree and of a search result go to
// QV_SHOT_DIR when it is set (browse_tree.png, browse_search.png).
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "app/settings.h"
#include "app/settings_file.h"
#include "browse/entry_keys.h"
#include "browse_fixture.h"
#include "held_read.h"
#include "list_access.h"
#include "many_rows.h"
#include "test_services.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_fixture.h"
#include "tree_nodes.h"

namespace {

// Pictures for inspection, only when asked for with QV_SHOT_DIR.
void SaveShot(QWidget& w, const char* name)
{
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
        EXPECT_TRUE(w.grab().save(qvtest::ShotDir() + "/" + name)) << name;
    }
}

class BrowseInMainTest : public BrowseDbTest {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        qvtest::StartOnTab(ts.config, "1", "1");
        BrowseDbTest::SetUp();
    }
    qvtest::TestServices ts;
    Settings& Config() override { return ts.config; }
    MainViewSet& views = ts.views;
};

}  // namespace

TEST_F(BrowseInMainTest, ViewsAreForgottenWithTheWindow)
{
    {
        frmMain w(ts.services);
        w.Form_Load();
        ASSERT_NE(views.lvQuery, nullptr);
        ASSERT_NE(views.littleBar, nullptr);
        EXPECT_FALSE(views.littleBar->littleBarVisible());  // mode "1" shows no category bar
    }
    EXPECT_EQ(views.tree, nullptr);
    EXPECT_EQ(views.lvQuery, nullptr);
    EXPECT_EQ(views.lvPersonal, nullptr);
    EXPECT_EQ(views.littleBar, nullptr);
    RemoveKnowledgeFromMainViews(views, "1", QString::number(k1));  // nothing left to patch: skipped
}

// With the query list filled at start and 查询 the start tab, a large knowledge table does not hold
// the window back: it shows while the list's rows are still coming (the busy cursor over the
// list), and they come once the table is read on a thread of its own. The window's thread never
// reads the table.
TEST_F(BrowseInMainTest, TheQueryListFilledAtStartComesAfterTheWindowShows)
{
    qvtest::StartOnTab(ts.config, "2", "1");
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", "知识", int(Catalogue::kReadHereRows));
    const int readsHere = TheCatalogue().TableReadsHere(CatalogueTable::Knowledge);
    TheCatalogue().Reset();
    frmMain w(ts.services);
    BrowseListView* list = w.List("lvQuery");
    ASSERT_TRUE(list);
    struct AtShow : QObject {
        BrowseListView* list = nullptr;
        int rows = -1;
        bool waiting = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show && rows < 0) {
                rows = list->listModel()->rowCount();
                waiting = CatalogueFill::Waiting(*list);
            }
            return false;
        }
    } atShow;
    atShow.list = list;
    w.installEventFilter(&atShow);
    w.Start();
    EXPECT_TRUE(atShow.waiting) << "the knowledge table was read before the window showed";
    EXPECT_EQ(atShow.rows, 0);
    EXPECT_EQ(list->viewport()->cursor().shape(), Qt::BusyCursor);
    QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && list->listModel()->rowCount() > Catalogue::kReadHereRows,
                "the query list's rows");
    EXPECT_EQ(list->listModel()->rowCount(), int(SearchCatalogue(ModeStatements(QueryMode::All, ts.config)).refs.size()) + 1);
    // The busy cursor it set is gone.
    EXPECT_FALSE(list->viewport()->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(TheCatalogue().TableReadsHere(CatalogueTable::Knowledge), readsHere);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// While the rest of a large knowledge table is still being read at start (held here after its first
// part), the query list already shows its first rows, as the statements give them; the whole list
// then equals the statements' rows in order, and a row chosen among the first stays chosen.
TEST_F(BrowseInMainTest, TheQueryListShowsItsFirstRowsWhileTheTableIsRead)
{
    qvtest::StartOnTab(ts.config, "2", "1");
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", "知识", 3 * int(Catalogue::kReadHereRows));
    QStringList expected;
    for (const ListRowData& r : BuildQueryRows(ModeStatements(QueryMode::All, ts.config)))
        expected << r.key + "|" + r.title;
    expected.removeLast();  // the count row
    TheCatalogue().Reset();
    qvtest::HeldRead held(CatalogueTable::Knowledge);
    frmMain w(ts.services);
    BrowseListView* list = w.List("lvQuery");
    ASSERT_TRUE(list);
    auto shown = [&] {
        QStringList rows;
        for (int i = 1; i <= list->listModel()->rowCount(); ++i)
            rows << list->listModel()->cellText(i, 1) + "|" + list->listModel()->cellText(i, 2);
        return rows;
    };
    w.Start();
    // The first rows may show before the read aside has come to the end of its first part (a
    // thread slow to start on a loaded machine): it holds there before the list can be whole.
    QV_WAIT_FOR(list->listModel()->rowCount() > 1 && held.Holding(), "the query list's first rows");
    EXPECT_TRUE(CatalogueFill::Waiting(*list));
    QStringList first = shown();
    EXPECT_EQ(first.takeLast(), "|") << "a count row that counts rows still coming";
    EXPECT_LT(first.size(), expected.size());
    EXPECT_EQ(first, expected.mid(0, first.size()));
    list->setCurrentRow(3);
    held.Release();
    QV_WAIT_FOR(!CatalogueFill::Waiting(*list), "the whole query list");
    QStringList whole = shown();
    EXPECT_EQ(whole.takeLast(), "|" + CountRowText(int(expected.size())));
    EXPECT_EQ(whole, expected);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// The start's fill of a query list over a table too large to read at once searches the table's
// rows aside once they are read (the window's thread only takes the answer), and the list shows
// every row in the statements' order.
TEST_F(BrowseInMainTest, TheStartsQueryListSearchesManyRowsAside)
{
    qvtest::StartOnTab(ts.config, "2", "1");
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", "知识", int(CatalogueFill::kSearchHereRows) + 2000);
    QStringList expected;
    for (const ListRowData& r : BuildQueryRows(ModeStatements(QueryMode::All, ts.config)))
        expected << r.key;
    expected.removeLast();  // the count row
    TheCatalogue().Reset();
    frmMain w(ts.services);
    BrowseListView* list = w.List("lvQuery");
    ASSERT_TRUE(list);
    w.Start();
    QV_WAIT_FOR(!CatalogueFill::Waiting(*list), "the whole query list");
    EXPECT_EQ(CatalogueFill::Of(*list).SearchesAside(), 1);
    QStringList keys;
    for (int i = 1; i < list->listModel()->rowCount(); ++i)  // the count row left out
        keys << list->listModel()->cellText(i, 1);
    EXPECT_EQ(keys.size(), expected.size());
    EXPECT_TRUE(keys == expected);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

TEST_F(BrowseInMainTest, SetUpFillsTreeAndQueryListAndSearches)
{
    ts.config.SetText(SettingKey::StartProductKnowledge, "1");
    ts.config.SetText(SettingKey::StartGoodsType, "1");
    ts.config.SetText(SettingKey::StartProduct, "1");
    ts.config.SetText(SettingKey::StartCompanyAffairs, "1");
    ts.config.SetText(SettingKey::StartCommon, "1");
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    QTreeView* tree = w.TreeView1();
    BrowseListView* lvQuery = w.List("lvQuery");
    auto rowCount = [&] { return qvtest::ListRowCount(lvQuery, w.Panels()); };
    ASSERT_NE(w.Panels(), nullptr);
    EXPECT_EQ(qvtest::TopLevelCount(tree), 4);
    EXPECT_TRUE(qvtest::TopLevel(tree, 1)->isExpanded());
    EXPECT_FALSE(qvtest::TopLevel(tree, 1)->icon(0).isNull());
    EXPECT_EQ(rowCount(), 14);  // the "全部" query ran at set-up
    EXPECT_EQ(ts.run.queryMode, QueryMode::All);
    EXPECT_EQ(w.Button("btnFull")->BackColor(), kModeButtonCurrentBgr);
    EXPECT_EQ(w.Button("btnCommon")->BackColor(), kModeButtonOtherBgr);
    ASSERT_NE(views.tree, nullptr);
    ASSERT_NE(views.lvSimple, nullptr);
    EXPECT_NE(FindTreeNodeIndex(N("K", k2), views.tree), 0);

    tree->scrollToTop();
    // The roots are drawn: their rows lie inside the tree's viewport, one under the other.
    const QRect first = qvtest::NodeRect(tree, qvtest::TopLevel(tree, 0));
    EXPECT_TRUE(tree->viewport()->rect().contains(first));
    EXPECT_GT(qvtest::NodeRect(tree, qvtest::TopLevel(tree, 1)).top(), first.top());
    SaveShot(w, "browse_tree.png");

    w.TabStrip1_Click(2);
    w.Button("btnAffairs")->click();
    EXPECT_EQ(ts.run.queryMode, QueryMode::Affairs);
    EXPECT_EQ(w.Button("btnAffairs")->BackColor(), kModeButtonCurrentBgr);
    EXPECT_EQ(rowCount(), 3);
    w.Button("btnFull")->click();
    auto* txtName = qobject_cast<QLineEdit*>(w.Control("txtName"));
    ASSERT_NE(txtName, nullptr);
    QTest::keyClicks(txtName, "s");
    EXPECT_EQ(rowCount(), 7);
    SaveShot(w, "browse_search.png");

    // A refresh of the tree tab rebuilds the tree through the same plug-in.
    RemoveTreeNode(views.tree, "I4");
    EXPECT_EQ(qvtest::TopLevelCount(tree), 3);
    w.TabStrip1_Click(1);
    w.btnRefresh_Click();
    EXPECT_EQ(qvtest::TopLevelCount(tree), 4);
}
