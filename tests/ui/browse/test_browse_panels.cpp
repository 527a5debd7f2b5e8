// The tree and the query panel on real widgets (offscreen) over the fixture database: what
// LoadTree and the mode buttons put into the widgets, search as the user types, the selection
// by mouse and focus, the paste-target capture, the context menus that a right click pops up,
// and the patch interface over the widgets.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyleHints>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "app/run_state.h"
#include "app/typed_settings.h"
#include "browse_fixture.h"
#include "list_access.h"
#include "test_wait.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/browse/release_clicks.h"
#include "db_settings.h"
#include "tree_nodes.h"
#include "shared_text.h"

namespace {

struct Popup {
    QString menu;
    bool timerOff = false;
};

// The window around the panels, and the tracker and the sending, recording what they are asked.
struct RecordingHost : BrowsePanelHost, ChatWindowTracker, EntrySending {
    void colourModeButtons(QueryMode mode) override { colouredMode = mode; }
    void showQueryListOnly() override { ++listOnly; }
    void loadBigType() override { ++bigBars; }
    void screenEdgeTimer(bool on) override { timerOn = on; }
    void popupMenu(const QString& menu, const QPoint&) override { popups.append({menu, !timerOn}); }
    // The menu form's store, as the setups of the popups leave it.
    void popupMenuSetup(const MenuSetup& setup, const QPoint& at) override
    {
        states.apply(setup);
        popupMenu(setup.menu, at);
    }
    void QueryTick(MainHost&) override {}
    void CaptureTargetWindow() override { ++captures; }
    void HotKeyPressed(MainHost&, int) override {}
    void TreeDblClick(BrowseSelection&, QTreeView*, const QPoint&, quint32) override {}
    void ListDblClick(BrowseSelection&, BrowseList which, QAbstractItemView*, const QPoint&, quint32) override
    {
        listDblClicks << which;
    }

    QueryMode colouredMode = QueryMode::None;
    int listOnly = 0, bigBars = 0, captures = 0;
    bool timerOn = true;
    QList<Popup> popups;
    MenuStateStore states;
    QList<BrowseList> listDblClicks;
};

class BrowsePanelsTest : public BrowseDbTest {
protected:
    void SetUp() override
    {
        BrowseDbTest::SetUp();
        g_UserGrade = 1;
        config.SetText(SettingKey::KeepInputFocus, "1");
        sel = BrowseSelection{};
        auto* layout = new QVBoxLayout(&window);
        tree = new KnowledgeTree;
        tree->setHeaderHidden(true);
        list = CreateBrowseList(nullptr, "lvQuery", {"", "编号", "标题", "描述", "标记", "网址"}, {});
        txtName = new QLineEdit;
        layout->addWidget(txtName);
        BrowsePanels::Widgets w;
        w.tree = tree;
        w.lvQuery = list;
        w.txtName = txtName;
        for (int i = 0; i < 5; ++i) {
            auto* b = new QPushButton(QString::number(i + 1));
            layout->addWidget(b);
            w.modeButtons[i] = b;
        }
        layout->addWidget(tree);
        layout->addWidget(list);
        Services services;
        services.run = &run;
        services.views = &views;
        services.config = &config;
        services.tracker = &host;
        services.sending = &host;
        panels = new BrowsePanels(w, {}, &host, sel, services, &window);
        panels->RegisterViews();
        window.resize(400, 900);
        window.show();
    }

    qvtest::TreeNode TreeItem(const QString& key)
    {
        const int i = FindTreeNodeIndex(key, panels->treePatch());
        return qvtest::TreeNode(tree, i ? panels->treePatch()->item(i) : QModelIndex());
    }
    qvtest::ListItemRef ListItem(const QString& key)
    {
        EXPECT_TRUE(qvtest::SearchSettled(panels));
        const int i = FindListItemIndex(key, panels->queryPatch(), 0);
        return i ? qvtest::ListRow(list, i - 1) : qvtest::ListItemRef();
    }
    int RowCount() const { return qvtest::ListRowCount(list, panels); }
    qvtest::ListItemRef Row(int row0) const { return qvtest::ListRow(list, row0); }
    // A press and release on an item (or at a point) of a view, and the queued handlers after it.
    static void Click(QTreeView* view, QPoint at, Qt::MouseButton button)
    {
        QTest::mousePress(view->viewport(), button, {}, at);
        QTest::mouseRelease(view->viewport(), button, {}, at);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void ClickItem(QTreeView* view, qvtest::TreeNode item, Qt::MouseButton button)
    {
        ASSERT_NE(item, nullptr);
        qvtest::ScrollToNode(view, item);
        Click(view, qvtest::NodeRect(view, item).center(), button);
    }
    static void Click(BrowseListView* view, QPoint at, Qt::MouseButton button)
    {
        QTest::mousePress(view->viewport(), button, {}, at);
        QTest::mouseRelease(view->viewport(), button, {}, at);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void ClickItem(BrowseListView* view, const qvtest::ListItemRef& item, Qt::MouseButton button)
    {
        ASSERT_NE(item, nullptr);
        view->scrollTo(item.index());
        Click(view, view->visualRect(item.index()).center(), button);
    }
    QStringList ListKeys() const
    {
        QStringList keys;
        for (int i = 0; i < RowCount(); ++i) {
            const qvtest::ListItemRef it = Row(i);
            keys << (it->text(1).isEmpty() ? it->text(2) : it->text(1));
        }
        return keys;
    }

    // Declared before the window: the panels, a child of the window, forget their views when it
    // destroys them.
    MainViewSet views;
    Settings& config = qvtest::DbConfig();
    RunState run;
    RecordingHost host;
    QWidget window;
    QTreeView* tree = nullptr;
    BrowseListView* list = nullptr;
    QLineEdit* txtName = nullptr;
    BrowsePanels* panels = nullptr;
    BrowseSelection sel;
    QueryMode& colouredMode = host.colouredMode;
    int& listOnly = host.listOnly;
    int& bigBars = host.bigBars;
    bool& timerOn = host.timerOn;
    QList<Popup>& popups = host.popups;
};

}  // namespace

TEST_F(BrowsePanelsTest, LoadTreeFillsTheWidget)
{
    config.SetText(SettingKey::StartCommon, "1");
    config.SetText(SettingKey::StartGoodsType, "1");
    panels->LoadTree();
    ASSERT_EQ(qvtest::TopLevelCount(tree), 4);
    EXPECT_EQ(qvtest::TopLevel(tree, 1)->text(0), QStringLiteral("产品知识"));
    EXPECT_TRUE(qvtest::TopLevel(tree, 0)->isExpanded());
    EXPECT_FALSE(qvtest::TopLevel(tree, 1)->isExpanded());
    qvtest::TreeNode big = TreeItem(N("T20", bigX));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->isExpanded());
    EXPECT_EQ(big->childCount(), 2);
    EXPECT_EQ(TreeItemData(TreeItem(N("K", k2))).image, 8);
    EXPECT_EQ(TreeItemData(TreeItem(N("T30", affair0))).tag, "http://a/0");
    EXPECT_EQ(qvtest::CurrentNode(tree), nullptr);
    // 4 roots, 2 common, 3 big, 2 small, 4 items, 2 affairs, 2 courier links.
    EXPECT_EQ(panels->treePatch()->nodeCount(), 19);
    // A reload keeps the selection fields.
    sel.txtKey = "K999";
    panels->LoadTree();
    EXPECT_EQ(sel.txtKey, "K999");
}

TEST_F(BrowsePanelsTest, ModeButtonsAndSearchAsYouType)
{
    panels->btnFull_Click();
    EXPECT_EQ(run.queryMode, QueryMode::All);
    EXPECT_EQ(colouredMode, QueryMode::All);
    EXPECT_EQ(listOnly, 1);
    EXPECT_EQ(RowCount(), 14);
    qvtest::ListItemRef countRow = Row(13);
    EXPECT_EQ(countRow->text(2), QStringLiteral("数量：13"));
    EXPECT_EQ(countRow->foreground(2).color(), QColor(0, 78, 152));
    EXPECT_EQ(ListItem(N("C0", affair0))->foreground(2).color(), QColor(0, 128, 0));
    EXPECT_EQ(ListItem(N("E0", express0))->foreground(2).color(), QColor(14, 76, 220));
    EXPECT_EQ(ListItem(N("C0", affair0))->text(5), "http://a/0");

    QTest::keyClicks(txtName, "bx");  // every keystroke refills the list
    EXPECT_EQ(ListKeys(), (QStringList{N("W", k2), N("W", k3), N("C1", affair1), QStringLiteral("数量：3")}));
    txtName->clear();
    EXPECT_EQ(RowCount(), 14);

    // A mode button fills without the search text; the next keystroke applies it.
    txtName->setText("'");
    EXPECT_EQ(ListKeys(), (QStringList{N("W", k1), QStringLiteral("数量：1")}));
    panels->btnWKnowledge_Click();
    EXPECT_EQ(run.queryMode, QueryMode::Knowledge);
    EXPECT_EQ(bigBars, 1);
    EXPECT_EQ(RowCount(), 5);
    txtName->clear();
    QTest::keyClicks(txtName, "%");
    EXPECT_EQ(ListKeys(), (QStringList{N("W", k2), QStringLiteral("数量：1")}));
    panels->FillCategoryKnowledge(true, goods2);
    EXPECT_EQ(ListKeys(), (QStringList{N("W", k4), QStringLiteral("数量：1")}));

    panels->btnAffairs_Click();
    EXPECT_EQ(colouredMode, QueryMode::Affairs);
    EXPECT_EQ(listOnly, 2);
    EXPECT_EQ(ListKeys(), (QStringList{N("C0", affair0), N("C1", affair1), QStringLiteral("数量：2")}));
    panels->btnExpress_Click();
    panels->btnCommon_Click();
    EXPECT_EQ(ListKeys(), (QStringList{N("W", k1), N("W", k2), QStringLiteral("数量：2")}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowsePanelsTest, TypingIsMergedIntoOneSearchOfTheLatestText)
{
    panels->btnFull_Click();
    QSignalSpy searches(panels, &BrowsePanels::searchFinished);
    // Four keystrokes come in before the event loop turns: one search, of the last text.
    QTest::keyClicks(txtName, "bxz");
    QTest::keyClick(txtName, Qt::Key_Backspace);
    EXPECT_EQ(ListKeys(), (QStringList{N("W", k2), N("W", k3), N("C1", affair1), QStringLiteral("数量：3")}));
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0][0].toString(), "bx");

    // A mode button that fills the list before a waiting search has run drops that search: the
    // list shows the mode's rows, not the result of the older request.
    QTest::keyClick(txtName, 'q');
    panels->btnAffairs_Click();
    EXPECT_FALSE(panels->searchPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(ListKeys(), (QStringList{N("C0", affair0), N("C1", affair1), QStringLiteral("数量：2")}));
    EXPECT_EQ(searches.size(), 1);
}

TEST_F(BrowsePanelsTest, TypingHoldsNoLockAndShowsAnotherWorkstationsWrite)
{
    panels->btnFull_Click();
    QTest::keyClicks(txtName, "bx");
    ASSERT_EQ(ListKeys().size(), 4);
    // Another workstation writes the shared file meanwhile, without waiting for a lock.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_workstation");
        other.setDatabaseName(SharedDbPath());
        other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        EXPECT_TRUE(q.exec("insert into simple (name, pycode) values ('别处写入', 'BX')"))
            << q.lastError().text().toStdString();
        other.close();
    }
    QSqlDatabase::removeDatabase("other_workstation");
    // The next keystroke sees the other workstation's row; no session of the program stays open.
    QTest::keyClick(txtName, Qt::Key_Backspace);
    QTest::keyClick(txtName, 'x');
    EXPECT_EQ(ListKeys().size(), 5);
    QV_WAIT_FOR(!IsDatabaseOpen(DbKind::Shared) && !IsDatabaseOpen(DbKind::Personal), "the databases closed");
}

// A file another workstation keeps locked costs a keystroke one wait for the lock and one
// message, not a second wait in the search after the first open failed.
TEST_F(BrowsePanelsTest, ALockedFileIsWaitedForOnceAKeystroke)
{
    panels->btnFull_Click();
    SetDbBusyTimeouts({CurrentDbBusyTimeouts().atStartMs, 50});
    for (const DbKind kind : {DbKind::Shared, DbKind::Personal}) {
        SCOPED_TRACE(kind == DbKind::Shared ? "shared" : "personal");
        QV_WAIT_FOR(!IsDatabaseOpen(DbKind::Shared) && !IsDatabaseOpen(DbKind::Personal), "the databases closed");
        messages.clear();
        const QString lockName = QStringLiteral("other_workstation_lock");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", lockName);
            other.setDatabaseName(DbPath(kind));
            ASSERT_TRUE(other.open());
            QSqlQuery q(other);
            ASSERT_TRUE(q.exec("begin exclusive")) << q.lastError().text().toStdString();
            const int opensBefore = DbOpenCount(kind);
            QTest::keyClick(txtName, 'b');
            ASSERT_TRUE(qvtest::SearchSettled(panels));
            QV_WAIT_FOR(!messages.isEmpty() && !CatalogueFill::Waiting(*list), "the lock reported");
            // The search reads through the catalogue's connection, already open: the layer opens
            // nothing, and the lock met for the whole wait ends in one report.
            EXPECT_EQ(DbOpenCount(kind) - opensBefore, 0);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].startsWith(QStringLiteral("错误号为：5\r\n"))) << messages[0].toStdString();
            EXPECT_TRUE(q.exec("rollback"));
            q = QSqlQuery();
            other.close();
        }
        QSqlDatabase::removeDatabase(lockName);
        // The lock gone, the next keystroke searches again.
        QTest::keyClick(txtName, Qt::Key_Backspace);
        EXPECT_EQ(RowCount(), 14);
        EXPECT_EQ(messages.size(), 1);
    }
}

TEST_F(BrowsePanelsTest, TreeClicksSelectCaptureAndPopTheNodesMenu)
{
    const int& captures = host.captures;
    config.SetText(SettingKey::StartProductKnowledge, "1");
    config.SetText(SettingKey::StartGoodsType, "1");
    config.SetText(SettingKey::StartProduct, "1");
    panels->LoadTree();

    ClickItem(tree, TreeItem(N("K", k2)), Qt::RightButton);
    EXPECT_EQ(sel.m_TreeButton, 2);
    EXPECT_EQ(sel.txtKey, N("K", k2));
    EXPECT_EQ(sel.txtIcon, "8");
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0].menu, "mnuRight");
    EXPECT_TRUE(popups[0].timerOff);
    EXPECT_TRUE(timerOn);
    EXPECT_TRUE(host.states.state("mnuRightCopyPic").enabled);  // k2 has a picture
    EXPECT_EQ(captures, 0);                                              // KeepInputFocus "1"

    // A left click selects without a menu and, with KeepInputFocus "0", captures the target.
    config.SetText(SettingKey::KeepInputFocus, "0");
    ClickItem(tree, TreeItem(N("T20", bigX)), Qt::LeftButton);
    EXPECT_EQ(sel.txtKey, N("T20", bigX));
    EXPECT_EQ(popups.size(), 1);
    EXPECT_EQ(captures, 1);
    EXPECT_GE(qvtest::SharedText("select usetime from type where id=?", {bigX}).toInt(), 6);

    ClickItem(tree, TreeItem(N("K", k1)), Qt::RightButton);
    ASSERT_EQ(popups.size(), 2);
    EXPECT_FALSE(host.states.state("mnuRightCopyPic").enabled);  // no picture

    // An open edit window of the quick-search bar: no selection and no menu.
    run.bottomEditForm = 2;
    ClickItem(tree, TreeItem("I2"), Qt::RightButton);
    EXPECT_EQ(sel.txtKey, N("K", k1));
    EXPECT_EQ(popups.size(), 2);
    run.bottomEditForm = 0;
    ClickItem(tree, TreeItem("I2"), Qt::RightButton);
    ASSERT_EQ(popups.size(), 3);
    EXPECT_EQ(popups[2].menu, "mnuRightGoodsType");

    // A right click on empty space shows the menu of the node last selected.
    tree->collapseAll();
    Click(tree, QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 3), Qt::RightButton);
    EXPECT_EQ(sel.txtKey, "I2");
    ASSERT_EQ(popups.size(), 4);
    EXPECT_EQ(popups[3].menu, "mnuRightGoodsType");
}

// The keys that move the highlight (arrows, End, Home, a typed first letter) select the node or row
// they reach as a click does; a patch that moves a view's current node or row selects nothing.
TEST_F(BrowsePanelsTest, TheSelectionFollowsTheKeysAndNotAPatch)
{
    config.SetText(SettingKey::StartProductKnowledge, "1");
    config.SetText(SettingKey::StartGoodsType, "1");
    config.SetText(SettingKey::StartProduct, "1");
    panels->LoadTree();
    panels->btnFull_Click();
    const auto currentNode = [&] { return qvtest::CurrentNode(tree) ? TreeItemData(qvtest::CurrentNode(tree)).key : QString(); };
    ClickItem(tree, TreeItem(N("K", k2)), Qt::LeftButton);
    ASSERT_EQ(sel.txtKey, N("K", k2));
    const QString firstRoot = TreeItemData(qvtest::TopLevel(tree, 0)).key;
    struct Key {
        int key;
        QString reached;  // the key of the node or row it reaches
    };
    const Key treeKeys[] = {{Qt::Key_Up, N("K", k1)}, {Qt::Key_Home, firstRoot}, {Qt::Key_I, N("K", k1)}};
    for (const Key& k : treeKeys) {
        SCOPED_TRACE(k.reached.toStdString());
        QTest::keyClick(tree, Qt::Key(k.key));
        ASSERT_EQ(currentNode(), k.reached);
        EXPECT_EQ(sel.txtKey, k.reached);
        EXPECT_EQ(sel.g_CurrentPanel, BrowsePanel::Tree);
    }
    ClickItem(list, Row(0), Qt::LeftButton);
    const Key listKeys[] = {{Qt::Key_Down, Row(1)->text(1)}, {Qt::Key_End, QString()}, {Qt::Key_Home, Row(0)->text(1)}};
    for (const Key& k : listKeys) {
        SCOPED_TRACE(k.reached.toStdString());
        QTest::keyClick(list, Qt::Key(k.key));
        EXPECT_EQ(sel.txtLvid, k.reached);
        EXPECT_EQ(sel.g_CurrentPanel, BrowsePanel::Query);
    }
    EXPECT_EQ(sel.txtLvCaption, Row(0)->text(2));

    // The tree's current node removed: the tree highlights another, and Enter still sends the row.
    ClickItem(list, Row(1), Qt::LeftButton);
    const BrowseSelection before = sel;
    qvtest::SetCurrentNode(tree, TreeItem(N("K", k1)));
    EXPECT_TRUE(RemoveTreeNode(views.tree, N("K", k1)));
    ASSERT_NE(qvtest::CurrentNode(tree), nullptr);
    EXPECT_EQ(sel.txtKey, before.txtKey);
    EXPECT_EQ(sel.g_CurrentPanel, BrowsePanel::Query);
    // And the other way round.
    QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(sel.txtKey, currentNode());
    const QString row = sel.txtLvid;
    EXPECT_TRUE(RemoveListRow(views.lvQuery, row));
    ASSERT_NE(list->currentRow(), 0);
    EXPECT_EQ(sel.txtLvid, row);
    EXPECT_EQ(sel.g_CurrentPanel, BrowsePanel::Tree);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowsePanelsTest, AKnowledgeNodesTagIsItsDescriptionReadByIdWhenSelected)
{
    for (SettingKey key : {SettingKey::StartCommon, SettingKey::StartProductKnowledge, SettingKey::StartGoodsType,
                           SettingKey::StartProduct})
        config.SetText(key, "1");
    panels->LoadTree();
    // The tree holds no description: one changed after the fill is the one a click gives.
    UpdateRowShared("knowledge", k1, {{"description", QStringLiteral(" 窗要关 ")}});
    struct Case {
        QString key;
        Qt::MouseButton button;
        QString tag;
    };
    const Case cases[] = {
        {N("K", k1), Qt::LeftButton, QStringLiteral("窗要关")},
        {N("C", k1), Qt::RightButton, QStringLiteral("窗要关")},
        {N("K", k3), Qt::LeftButton, QString()},
        {N("T30", affair0), Qt::LeftButton, "http://a/0"},  // an affair keeps the web address it holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        qvtest::TreeNode item = TreeItem(c.key);
        ASSERT_NE(item, nullptr);
        ClickItem(tree, item, c.button);
        EXPECT_EQ(sel.txtKey, c.key);
        EXPECT_EQ(sel.txtTag, c.tag);
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowsePanelsTest, ListClicksSelectAndPopTheRowsMenu)
{
    panels->btnFull_Click();
    ClickItem(list, ListItem(N("L", tool1)), Qt::RightButton);
    EXPECT_EQ(sel.txtLvid, N("L", tool1));
    EXPECT_EQ(sel.txtLvDescribe, "/usr/bin/bc");
    EXPECT_EQ(sel.g_CurrentPanel, BrowsePanel::Query);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0].menu, "mnuToolsPlus");

    // Below the last row: no menu. On the count row: selected, but its empty key shows none.
    Click(list, QPoint(20, list->viewport()->height() - 3), Qt::RightButton);
    EXPECT_EQ(popups.size(), 1);
    ClickItem(list, Row(RowCount() - 1), Qt::RightButton);
    EXPECT_TRUE(sel.txtLvid.isEmpty());
    EXPECT_EQ(sel.txtLvCaption, QStringLiteral("数量：13"));
    EXPECT_EQ(popups.size(), 1);

    // Grade 0 switches the knowledge row's edit items off.
    g_UserGrade = 0;
    ClickItem(list, ListItem(N("W", k3)), Qt::RightButton);
    ASSERT_EQ(popups.size(), 2);
    EXPECT_EQ(popups[1].menu, "mnuRightQuery");
    EXPECT_FALSE(host.states.state("mnuRightQueryEdit").enabled);

    // A double-click sends, unless the right button was pressed.
    qvtest::ListItemRef row = ListItem(N("W", k3));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row.index()).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.listDblClicks, QList<BrowseList>{BrowseList::Query});
    QTest::mouseDClick(list->viewport(), Qt::RightButton, {}, list->visualRect(row.index()).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.listDblClicks.size(), 1);
}

// With KeepInputFocus "0" a click captures the target and brings the main window to the front; a
// double-click gives that click for its first press only. A window that was busy reads the whole
// double-click at once: its press then comes before the first release's click has run, which would
// run after the send and take the activation from the chat window, so no click is made at all.
TEST_F(BrowsePanelsTest, ADoubleClickReadAllAtOnceMakesNoClick)
{
    config.SetText(SettingKey::KeepInputFocus, "0");
    config.SetText(SettingKey::StartProductKnowledge, "1");
    panels->LoadTree();
    panels->btnFull_Click();
    qvtest::TreeNode node = TreeItem(N("K", k1));
    ASSERT_NE(node, nullptr);
    const qvtest::ListItemRef row = ListItem(N("W", k3));
    ASSERT_NE(row, nullptr);
    struct Case {
        const char* view;
        QWidget* viewport;
        QPoint at;
    };
    const Case cases[] = {
        {"tree", tree->viewport(), qvtest::NodeRect(tree, node).center()},
        {"query list", list->viewport(), list->visualRect(row.index()).center()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // A click read on its own captures once.
        host.captures = 0;
        QTest::mousePress(c.viewport, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(c.viewport, Qt::LeftButton, {}, c.at);
        ASSERT_TRUE(qvtest::WaitUntil([&] { return host.captures == 1; }));
        // The double-click's four events handled before any handler waiting for a turn.
        host.captures = 0;
        QTest::mousePress(c.viewport, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(c.viewport, Qt::LeftButton, {}, c.at);
        QTest::mouseDClick(c.viewport, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(c.viewport, Qt::LeftButton, {}, c.at);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(host.captures, 0);
    }
    EXPECT_EQ(host.listDblClicks, QList<BrowseList>{BrowseList::Query});
}

// Presses of the same button that follow a double-click, each within the double-click interval of
// the one before, belong to it: the third click of a triple-click makes no click, and the fourth
// press (a double-click again for the toolkit) does not send a second time. A press past the
// interval, or of another button, starts anew.
TEST(ReleaseClicksTest, PressesThatFollowADoubleClickAtOnceBelongToIt)
{
    const quint64 in = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval()) - 1;
    struct Press {
        bool doubleClick;  // the toolkit made it a double-click
        Qt::MouseButton button;
        quint64 after;  // ms after the press before
        bool acts;      // expected: the double-click sends
        bool click;     // expected: its release makes a click
    };
    const Qt::MouseButton L = Qt::LeftButton;
    const Press first{false, L, 0, false, true};
    const Press second{true, L, 80, true, false};
    const struct {
        const char* what;
        std::vector<Press> presses;
    } cases[] = {
        {"a double-click", {first, second}},
        {"a triple-click", {first, second, {false, L, in, false, false}}},
        {"four clicks", {first, second, {false, L, 80, false, false}, {true, L, 80, false, false}}},
        {"a click past the interval", {first, second, {false, L, in + 2, false, true}}},
        {"a right click at once", {first, second, {false, Qt::RightButton, 80, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QObject owner;
        ReleaseClicks clicks(&owner);
        quint64 time = 100000;
        for (const Press& p : c.presses) {
            time += p.after;
            QMouseEvent press(p.doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, QPointF(5, 5),
                              QPointF(5, 5), p.button, p.button, {});
            press.setTimestamp(time);
            EXPECT_EQ(clicks.Pressed(press), p.acts);
            std::optional<bool> click;
            clicks.Released([&click](bool made) { click = made; });
            ASSERT_TRUE(qvtest::WaitUntil([&] { return click.has_value(); }));
            EXPECT_EQ(*click, p.click);
        }
    }
}

TEST_F(BrowsePanelsTest, PatchesOnTheWidgets)
{
    panels->LoadTree();
    panels->btnFull_Click();
    BrowseListModel bar({"", "编号", "标题", "描述", "标记", "网址"}, {}, false);
    ListRowData r;
    r.key = N("W", k1);
    bar.insertRow(1, r);
    views.barList = &bar;

    RemoveKnowledgeFromMainViews(views, "1", QString::number(k1));
    EXPECT_EQ(TreeItem(N("C", k1)), nullptr);
    EXPECT_NE(TreeItem(N("K", k1)), nullptr);
    EXPECT_EQ(ListItem(N("W", k1)), nullptr);
    EXPECT_EQ(Row(RowCount() - 1)->text(2), QStringLiteral("数量：12"));
    EXPECT_EQ(bar.rowCount(), 0);

    // Add, rename and remove through the interface; missing keys are skipped.
    EXPECT_TRUE(AddTreeNode(views.tree, {"K77", N("G", goods2), "新知识", 7}));
    EXPECT_EQ(TreeItem(N("G", goods2))->childCount(), 2);
    EXPECT_TRUE(UpdateTreeNode(views.tree, {"K77", "", "改名", 8, "d"}));
    EXPECT_EQ(TreeItem("K77")->text(0), QStringLiteral("改名"));
    EXPECT_FALSE(RemoveTreeNode(views.tree, "K78"));
    EXPECT_TRUE(RemoveTreeNode(views.tree, N("T20", bigX)));
    EXPECT_EQ(TreeItem("K77"), nullptr);
    qvtest::DbConfig().SetText(SettingKey::Sort, "2");
    ListRowData w;
    w.key = "W500";
    w.title = "new";
    AddListRow(views.lvQuery, w, qvtest::DbConfig().NewRowsAtEnd());
    EXPECT_EQ(Row(0)->text(1), "W500");
    EXPECT_EQ(Row(RowCount() - 1)->text(2), QStringLiteral("数量：13"));
    EXPECT_FALSE(RemoveListRow(views.lvQuery, "W501"));
    views.barList = nullptr;
}

TEST_F(BrowsePanelsTest, MenuStatesReachTheMenusActions)
{
    QMenu menu;
    QMap<QString, QAction*> actions;
    for (const auto& [item, caption] : MenuDesignItems("mnuRight")) {
        QAction* a = caption.isEmpty() ? menu.addSeparator() : menu.addAction(caption);
        a->setObjectName(item);
        actions[item] = a;
    }
    QAction* foreign = menu.addAction("other");
    foreign->setObjectName("mnuSomethingElse");
    g_UserGrade = 0;
    panels->LoadTree();
    ClickItem(tree, TreeItem("I3"), Qt::RightButton);
    ASSERT_EQ(popups.size(), 1);
    ApplyMenuItemStates(&menu, host.states);
    EXPECT_TRUE(actions["mnuRightAdd"]->isVisible());
    EXPECT_FALSE(actions["mnuRightAdd"]->isEnabled());
    EXPECT_EQ(actions["mnuRightAdd"]->text(), QStringLiteral("新增公司事务"));
    EXPECT_FALSE(actions["mnuRightView"]->isVisible());
    EXPECT_FALSE(actions["mnuRight_separator1"]->isVisible());
    EXPECT_TRUE(foreign->isVisible());
    EXPECT_TRUE(foreign->isEnabled());
}

// Pixels of a column of the tree's viewport, between two heights, that are not the background.
int LinePixels(const QImage& img, int x, int fromY, int toY)
{
    const QRgb background = img.pixel(img.width() - 1, img.height() - 1);
    int n = 0;
    for (int y = fromY; y <= toY; ++y)
        n += img.pixel(x, y) != background;
    return n;
}

TEST_F(BrowsePanelsTest, TreeDrawsLinesAlsoBetweenTheRoots)
{
    panels->LoadTree();
    tree->collapseAll();
    ASSERT_EQ(qvtest::TopLevelCount(tree), 4);
    const QImage img = tree->viewport()->grab().toImage();
    const int indent = tree->indentation();
    auto row = [&](int i) { return qvtest::NodeRect(tree, qvtest::TopLevel(tree, i)); };
    const int x = row(0).left() - indent + indent / 2;  // the middle of the roots' branch column
    // Between the middles of two neighbouring roots (clear of the arrows) runs the root line...
    for (int i = 0; i + 1 < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(LinePixels(img, x, row(i).center().y() + 6, row(i + 1).center().y() - 6), 1);
    }
    // ...and a horizontal line leads from it to each root...
    const QRgb background = img.pixel(img.width() - 1, img.height() - 1);
    int across = 0;
    for (int hx = x + 6; hx < row(3).left(); ++hx)
        across += img.pixel(hx, row(3).center().y()) != background;
    EXPECT_GE(across, 1);
    // ...and it ends at the last root.
    EXPECT_EQ(LinePixels(img, x, row(3).center().y() + 6, img.height() - 1), 0);
}

TEST_F(BrowsePanelsTest, PanelsOutliveTheWidgetsTheyWatch)
{
    panels->LoadTree();
    panels->btnFull_Click();
    // The widgets go first, as when the main window deletes its children before the panels.
    delete tree;
    delete list;
    delete txtName;
    tree = nullptr;
    list = nullptr;
    txtName = nullptr;
    panels->LoadTree();
    panels->btnCommon_Click();
    panels->txtName_Change();
    panels->TreeView1_GotFocus();
    panels->lvQuery_GotFocus();
    EXPECT_EQ(run.queryMode, QueryMode::Common);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowsePanelsTest, LongPastedSearchTextSearchesWithoutAnError)
{
    // 20,000 Chinese characters are 60,000 bytes: more than a pattern match may take.
    const QString pasted(20000, QChar(0x4FDD));
    const qint64 longName = Shared("knowledge", {{"name", "前" + pasted + "后"}, {"pycode", "QBH"}});
    for (const char* mode : {"1", "3"}) {
        SCOPED_TRACE(mode);
        mode == QString("1") ? panels->btnFull_Click() : panels->btnWKnowledge_Click();
        txtName->setText(pasted);
        EXPECT_EQ(ListKeys(), (QStringList{N("W", longName), QStringLiteral("数量：1")}));
        txtName->setText(pasted + "x");
        EXPECT_EQ(ListKeys(), QStringList{QStringLiteral("数量：0")});
        txtName->clear();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").left(200).toStdString();
}
