// frmMain's set-up and exit on the offscreen platform: controls by their names, the start
// settings (tab, always on top, grade, font size), the layout applied in pixels, the parts that
// plug in through the services and the exit question.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "app/globals.h"
#include "app/messages.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "catalogue/catalogue.h"
#include "controls/tray_notify.h"
#include "controls/xbutton.h"
#include "controls/xp_check_box.h"
#include "data/database.h"
#include "hotkeys/rk_hotkey.h"
#include "platform/recording_desktop.h"
#include "qstring_print.h"
#include "settings_text.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/browse/list_delegate.h"
#include "ui/browse/list_view.h"
#include "ui/common/message_boxes.h"
#include "ui/main/frm_main.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_pictures.h"
#include "browse/main_views.h"
#include "browse/query_list.h"
#include "browse/tree_model.h"
#include "../browse/big_database.h"
#include "other_connection.h"
#include "tree_nodes.h"
#include "shared_text.h"

// The whole tree of the big folder comes from reads and fills that grow with its rows: under the
// sanitizers on a loaded machine they take many times the usual wait.
#define QV_WAIT_FOR_TREE(tree, what)                                                             \
    ASSERT_TRUE(::qvtest::WaitUntil([&] { return !TreeFillWaiting(tree); }, 6 * ::qvtest::kWaitMs)) \
        << "timed out waiting for: " << (what)

namespace {

class FrmMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        // The window loads its tree and query list from the (empty) databases.
        EnsureDatabases();
    }
    // 20,000 knowledge rows, the start on the tree with nothing else filled at start.
    void StartOnTheTreeOfABigFolder()
    {
        FillBigDatabase(false);
        ts.config.SetText(SettingKey::StartInterface, "1");
        for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadTools,
                               SettingKey::StartLoadPersonal, SettingKey::StartLoadQuery, SettingKey::StartHotKey})
            ts.config.SetText(key, "0");
    }
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
};

// The parts that plug into the main window, recording their calls.
struct RecordingParts : MainMenus, SettingsWindows, CategoryBars, EntrySending {
    void Popup(MainHost& w, const QString& menu, const QPoint&) override
    {
        calls << menu + (w.Widget().findChild<QTimer*>("tmrPos")->isActive() ? ":pos-on" : ":pos-off");
    }
    void SetItemEnabled(const QString& item, bool on) override { calls << item + (on ? "+" : "-"); }
    void Apply(const MenuSetup&) override {}
    void ShowSettings(MainHost&) override { calls << "frmSet"; }
    bool SettingsVisible() const override { return false; }
    void CheckForUpdate() override { calls << "CheckForUpdate"; }
    void LoadCategoryBar(MainHost&, const QString& bar) override { calls << "Load" + bar + "Type"; }
    void FillList(MainHost&, const QString& panel, const PanelFill& fill) override
    {
        calls << "Fill" + panel + ":" + QString::number(fill.kind);
    }
    void HotKeyPressed(MainHost&, int n) override { hotKeys << n; }
    void TreeDblClick(BrowseSelection&, QTreeView*, const QPoint&, quint32) override {}
    void ListDblClick(BrowseSelection&, BrowseList, QAbstractItemView*, const QPoint&, quint32) override {}

    void plugInto(Services& s)
    {
        s.menus = this;
        s.settingsWindows = this;
        s.categoryBars = this;
        s.sending = this;
    }
    QStringList calls;
    QList<int> hotKeys;
};

TEST_F(FrmMainTest, LoadAppliesTheStartSettings)
{
    struct Case {
        const char* startInterface;
        const char* startTop;
        int16_t grade;
        const char* font;
        int tab;
        int points;
        int icon;
    } cases[] = {
        {"1", "1", 1, "small", 1, 9, 16},
        {"4", "0", 0, "middle", 4, 12, 20},
        {"6", "1", 1, "big", 6, 15, 24},
        {"9", "0", 1, "BIG", 1, 9, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startInterface);
        ts.config.SetText(SettingKey::StartInterface, c.startInterface);
        ts.config.SetText(SettingKey::StartTop, c.startTop);
        g_UserGrade = c.grade;
        ts.config.SetText(SettingKey::MainFontSize, c.font);
        ts.config.SetSize(SettingKey::StartMainWidth, 4500);
        ts.config.SetSize(SettingKey::StartMainHeight, 9450);
        frmMain w(ts.services);
        w.Form_Load();
        w.show();

        EXPECT_EQ(w.windowTitle(), "Quorvel(Tandemyx)");
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(ts.run.mainShown);
        EXPECT_EQ(ts.run.hotKeyReporter, HotKeyReporter::MainWindow);
        EXPECT_EQ(w.findChild<QLabel*>("lblTitle")->text(), "Quorvel V2.0");
        EXPECT_EQ(w.size(), QSize(300, 630));

        EXPECT_EQ(w.CurrentTab(), QString::number(c.tab));
        EXPECT_EQ(w.findChild<QTabBar*>("TabStrip1")->currentIndex(), c.tab - 1);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(!w.Control(kMainTabs[i].panel)->isHidden(), i + 1 == c.tab) << kMainTabs[i].panel;

        const bool top = QString(c.startTop) == "1";
        EXPECT_EQ(w.findChild<XPCheckBox*>("chkTop")->Value(), top ? 1 : 0);
        EXPECT_EQ(ts.services.topCheck->MainWindowTopTicked(), top);
        EXPECT_EQ(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint), top);
        EXPECT_EQ(w.Control("btnManage")->isEnabled(), c.grade != 0);

        EXPECT_EQ(w.FormFont().pointSize(), c.points);
        EXPECT_EQ(w.IconSize(), c.icon);
        EXPECT_EQ(w.imgList(12).availableSizes().value(0), QSize(c.icon, c.icon));
        EXPECT_TRUE(w.imgList(13).isNull());
        EXPECT_EQ(w.TreeView1()->font().pointSize(), c.points);
        FontSizeRow row = FontSizeFor(qvtest::FontSizeOf(c.font));
        for (const char* name : kMainLists) {
            BrowseListView* list = w.List(name);
            EXPECT_EQ(list->font().pointSize(), c.points) << name;
            EXPECT_EQ(list->iconSize(), QSize(c.icon, c.icon)) << name;
            // 4410-twip list: icon column and title column from the font row.
            EXPECT_EQ(list->header()->sectionSize(0), qRound(row.iconColumnWidth / 15.0)) << name;
            EXPECT_EQ(list->header()->sectionSize(1), 0) << name;
            EXPECT_EQ(list->header()->sectionSize(2), qRound((4410 - row.titleColumnReserve) / 15.0)) << name;
        }
        auto header = [&](const char* list, int column) {
            return w.List(list)->model()->headerData(column, Qt::Horizontal).toString();
        };
        EXPECT_EQ(header("lvQuery", 2), "标题");
        EXPECT_EQ(header("lvSimple", 2), "内容");
        EXPECT_EQ(header("lvTools", 3), "路径");
        EXPECT_EQ(w.tmrQuery()->interval(), 100);
        EXPECT_EQ(w.tmrPos()->interval(), 300);
        EXPECT_TRUE(w.tmrQuery()->isActive());
        EXPECT_TRUE(w.tmrPos()->isActive());
    }
}

TEST_F(FrmMainTest, ControlsSitWhereTheLayoutPutsThem)
{
    ts.config.SetSize(SettingKey::StartMainWidth, 6000);
    ts.config.SetSize(SettingKey::StartMainHeight, 9000);
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    EXPECT_EQ(w.size(), QSize(400, 600));
    // 15 twips per pixel: imgClose at W - 530, the panels 60 / 1260, W - 120 wide.
    EXPECT_EQ(w.Control("imgClose")->geometry(), QRect(365, 1, 33, 17));
    EXPECT_EQ(w.Control("btnManage")->geometry(), QRect(6, 35, 53, 22));
    EXPECT_EQ(w.Control("picTree")->geometry(), QRect(4, 84, 392, 489));
    EXPECT_EQ(w.Control("lvQuery")->geometry(), QRect(-1, 59, 394, 428));
    EXPECT_EQ(w.Control("chkTop")->geometry().topLeft(), QPoint(350, 67));
    EXPECT_EQ(w.Control("picBottom")->geometry(), QRect(56, 579, 288, 18));

    // A resize by the window manager runs the layout again.
    w.resize(500, 700);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.Geometry().width(), 7500);
    EXPECT_EQ(w.Control("imgClose")->geometry().left(), qRound((7500 - 530) / 15.0));
    EXPECT_EQ(ts.config.Size(SettingKey::StartMainWidth), 7500);
}

TEST_F(FrmMainTest, FoldButtonsAndTabsApplyTheirGeometry)
{
    frmMain w(ts.services);
    w.Form_Load();
    w.Geometry().setButtonCount("cmdSimpleType", 2);
    w.TabStrip1_Click(3);
    auto* fold = w.findChild<XButton*>("cmdSimpleHide");
    ASSERT_TRUE(fold);
    EXPECT_EQ(fold->Caption(), QString("▼"));
    emit fold->Click();
    EXPECT_EQ(fold->Caption(), QString("▲"));
    EXPECT_FALSE(w.Control("picContainerSimple")->isHidden());
    EXPECT_EQ(w.Control("lvSimple")->geometry().top(), 82);  // 1230 twips
    EXPECT_FALSE(w.Geometry().simpleBarCollapsed);

    w.TabStrip1_Click(2);
    EXPECT_EQ(ts.run.queryMode, QueryMode::All);
    EXPECT_EQ(w.Button("btnFull")->BackColor(), 0x80C0FFu);
    EXPECT_EQ(w.Button("btnExpress")->BackColor(), 0xFFD1ADu);
}

TEST_F(FrmMainTest, AColumnWidthTheUserSetStaysUntilTheWindowIsResized)
{
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    QHeaderView* query = w.List("lvQuery")->header();
    QHeaderView* file = w.List("lvFile")->header();
    // The user drags lvQuery's title column and lvFile's extension column.
    query->resizeSection(2, 180);
    file->resizeSection(3, 70);
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a tab switch",
         [&] {
             w.TabStrip1_Click(4);
             w.TabStrip1_Click(2);
         }},
        {"a fold", [&] { w.FoldButton_Click("cmdFileHide"); }},
        {"a bar build", [&] { w.ApplyLayout(); }},
        {"a query mode click", [&] { w.Panels()->btnFull_Click(); }},
        {"a move of the window", [&] { w.MoveTwips(w.LeftTwips() + 150, w.TopTwips()); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        EXPECT_EQ(query->sectionSize(2), 180);
        EXPECT_EQ(file->sectionSize(3), 70);
    }
    // A resize sets columns 1 and 3 from the list's width; the other columns keep the user's.
    w.ResizeTwips(6000, w.HeightTwips());
    const int listWidth = 6000 - 120 + 30;
    EXPECT_EQ(query->sectionSize(2), TwipsToPixels(listWidth - w.Geometry().titleColumnReserve));
    EXPECT_EQ(query->sectionSize(0), TwipsToPixels(w.Geometry().iconColumnWidth));
    EXPECT_EQ(file->sectionSize(3), 70);
}

TEST_F(FrmMainTest, TheStartShowsTheWindowBeforeFillingThePanelsItDoesNotShow)
{
    // Every start fill of panels the start tab hides comes after the window's first paint, in
    // the set-up's order; a tab change before that runs them first.
    struct Case {
        const char* startTab;
        bool clickTabEarly;
        QStringList beforeShow, afterPaint;
    };
    const QStringList all{"LoadSimpleType", "FillSimple:0", "LoadFileType", "FillFile:0", "LoadPersonalType",
                          "FillPersonal:0"};
    const Case cases[] = {
        {"1", false, {"CheckForUpdate"}, all},
        {"4", false, {"LoadFileType", "FillFile:0", "CheckForUpdate"},
         {"LoadSimpleType", "FillSimple:0", "LoadPersonalType", "FillPersonal:0"}},
        {"1", true, {"CheckForUpdate"}, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.startTab) + (c.clickTabEarly ? " tab clicked" : ""));
        RecordingParts parts;
        parts.plugInto(ts.services);
        QStringList& calls = parts.calls;
        ts.config.SetText(SettingKey::StartInterface, c.startTab);
        for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadPersonal})
            ts.config.SetText(key, "1");
        ts.config.SetText(SettingKey::StartLoadTools, "0");
        ts.config.SetText(SettingKey::StartHotKey, "0");
        frmMain w(ts.services);
        w.Start();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(calls, c.beforeShow);
        if (c.clickTabEarly) {
            w.TabStrip1_Click(3);
            EXPECT_EQ(calls, c.beforeShow + c.afterPaint);
        }
        QV_WAIT_FOR(calls.size() == c.beforeShow.size() + c.afterPaint.size(), "the fills after the first paint");
        EXPECT_EQ(calls, c.beforeShow + c.afterPaint);
        // Form_Load does the same fills, all before it returns.
        calls.clear();
        frmMain loaded(ts.services);
        loaded.Form_Load();
        EXPECT_EQ(calls, all + QStringList{"CheckForUpdate"});
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        loaded.tmrPos()->stop();
        loaded.tmrQuery()->stop();
    }
}

// The fills after the first paint hold the window's thread one at a time: the event loop turns
// between them (the user's input is handled there), and while a send is in progress (the chat
// window fetches the clipboard from this thread) none of them runs.
TEST_F(FrmMainTest, TheStartsFillsAfterThePaintLetTheEventLoopTurnAndASendGoFirst)
{
    struct Case {
        const char* what;
        bool sendInProgress;
    };
    const Case cases[] = {{"nothing sent", false}, {"a send waiting for the chat window's fetch", true}};
    const QStringList fills{"LoadSimpleType", "LoadFileType", "LoadPersonalType"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingParts parts;
        parts.plugInto(ts.services);
        QStringList& calls = parts.calls;
        ts.config.SetText(SettingKey::StartInterface, "1");
        for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadPersonal})
            ts.config.SetText(key, "1");
        ts.config.SetText(SettingKey::StartLoadTools, "0");
        ts.config.SetText(SettingKey::StartHotKey, "0");
        g_TargetWindow = 0;  // the keys go to the window in front
        ts.desktop.clipboardFetched = false;
        ts.paste.timings().fetchTimeoutMs = qvtest::kWaitMs;
        bool pasted = false;
        if (c.sendInProgress) {
            ts.paste.PasteToTarget(PasteJob{0, ClipboardContent::Text("您好")}, [&](PasteOutcome) { pasted = true; });
            QV_WAIT_FOR(!ts.desktop.clipboardKind.isEmpty(), "the paste keys, the fetch awaited");
        }
        // Every turn of the event loop leaves a mark among the calls.
        QTimer turns;
        int turnCount = 0;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            ++turnCount;
            if (calls.isEmpty() || calls.last() != "turn")
                calls << "turn";
        });
        turns.start(0);
        frmMain w(ts.services);
        w.Start();
        w.repaint();  // the first paint
        QStringList filled;
        auto filledNow = [&] {
            filled.clear();
            for (const QString& call : calls)
                if (fills.contains(call))
                    filled << call;
            return filled;
        };
        if (c.sendInProgress) {
            // Many turns after the paint, none of the fills has run.
            const int after = turnCount + 50;
            QV_WAIT_FOR(turnCount > after, "turns of the event loop");
            EXPECT_FALSE(pasted);
            EXPECT_EQ(filledNow(), QStringList()) << "a fill ran before the chat window had fetched the text";
            ts.desktop.clipboardFetched = true;
            QV_WAIT_FOR(pasted, "the end of the send");
            // The send is whole and once: its text, Ctrl+V.
            EXPECT_EQ(ts.desktop.clipboardText, "您好");
            EXPECT_EQ(ts.desktop.KeyLog(), QStringList({"KeyDown 17", "KeyDown 86", "KeyUp 86", "KeyUp 17"}));
        }
        QV_WAIT_FOR(filledNow() == fills, "the fills after the first paint");
        // One fill per turn: a turn of the event loop between each two.
        QStringList order;
        for (const QString& call : calls)
            if (fills.contains(call) || (call == "turn" && !order.isEmpty() && order.last() != "turn"))
                order << call;
        while (!order.isEmpty() && order.last() == "turn")
            order.removeLast();
        EXPECT_EQ(order, QStringList({"LoadSimpleType", "turn", "LoadFileType", "turn", "LoadPersonalType"}));
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
    }
}

// A double-click made as the window appears waits behind whatever the window's thread does
// then. Before the window shows: the texts of its rows are shaped (so that its first paint on
// screen draws them from the caches; that paint off screen starts none of the fills left for after
// the first paint on screen), the sending is prepared and the making of the tree's whole list has
// begun; the tracker's ticks start once it shows.
TEST_F(FrmMainTest, TheStartShapesTheRowsAndPreparesTheSendingBeforeTheWindowShows)
{
    qvtest::LoadQueryTabSendSettings(ts.config);
    ts.config.SetText(SettingKey::StartHotKey, "0");
    ts.config.SetText(SettingKey::StartLoadSimple, "1");
    for (int i = 0; i < 5; ++i)
        InsertRowShared("knowledge", {{"name", QString("发货通知%1").arg(i)}, {"description", "您好，亲！订单已发货"}});
    RecordingParts parts;
    parts.plugInto(ts.services);
    frmMain w(ts.services);
    BrowseListView* list = w.List("lvQuery");
    ASSERT_TRUE(list);
    // What is done when the window is about to show; the window's own paints on screen are held
    // back until the test lets them through.
    struct Spy : QObject {
        frmMain* w;
        BrowseListView* list;
        qv::RecordingDesktop* desktop;
        int shapedAtShow = -1;
        int preparedAtShow = -1;
        bool tickingAtShow = true;
        bool treeListAtShow = false;
        bool holdPaints = true;
        Spy(frmMain* window, BrowseListView* l, qv::RecordingDesktop* d) : w(window), list(l), desktop(d) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show && shapedAtShow < 0) {
                shapedAtShow = list->textDelegate()->cache().shapes();
                preparedAtShow = desktop->sendingPrepared;
                tickingAtShow = w->tmrQuery()->isActive();
                treeListAtShow = TreeFillListStarted(w->findChild<QTreeView*>("TreeView1"));
            }
            return e->type() == QEvent::Paint && w->isVisible() && holdPaints;
        }
    } spy(&w, list, &ts.desktop);
    w.installEventFilter(&spy);
    w.Start();
    ASSERT_TRUE(w.isVisible());
    EXPECT_GE(spy.shapedAtShow, 5) << "the rows shown at start were shaped only by the paint on screen";
    EXPECT_EQ(spy.preparedAtShow, 1);
    EXPECT_FALSE(spy.tickingAtShow);
    EXPECT_TRUE(spy.treeListAtShow) << "the tree's whole list is made only after the window shows";
    EXPECT_TRUE(w.tmrQuery()->isActive());
    // Many turns of the event loop while the window has not been painted on screen: no fill.
    int turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    turn.start(0);
    QV_WAIT_FOR(turns > 50, "turns of the event loop");
    EXPECT_EQ(parts.calls, QStringList{"CheckForUpdate"}) << "a fill ran before the window was painted on screen";
    const int shaped = list->textDelegate()->cache().shapes();
    spy.holdPaints = false;
    w.repaint();  // the first paint on screen
    EXPECT_EQ(list->textDelegate()->cache().shapes(), shaped) << "the paint on screen shaped the rows again";
    QV_WAIT_FOR(parts.calls.contains("FillSimple:0"), "the fills after the first paint");
    EXPECT_EQ(ts.desktop.sendingPrepared, 1);
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// The tree's whole list is made before the window shows only from rows read already: a read of the
// knowledge table for it alone would make the window appear later. Without the query list filled
// at start, it is made after the first paint, and the tree is whole then.
TEST_F(FrmMainTest, WithoutTheQueryListTheTreesListIsMadeAfterTheFirstPaint)
{
    for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadTools,
                           SettingKey::StartLoadPersonal, SettingKey::StartLoadQuery, SettingKey::StartHotKey})
        ts.config.SetText(key, "0");
    ts.config.SetText(SettingKey::StartInterface, "1");
    ts.config.SetText(SettingKey::StartCommon, "1");
    for (int i = 0; i < 40; ++i)
        InsertRowShared("knowledge", {{"name", QString("常用%1").arg(i)}, {"commonflag", 1}});
    frmMain w(ts.services);
    QTreeView* tree = w.findChild<QTreeView*>("TreeView1");
    ASSERT_TRUE(tree);
    struct AtShow : QObject {
        QTreeView* tree;
        int started = -1;
        explicit AtShow(QTreeView* t) : tree(t) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show && started < 0)
                started = TreeFillListStarted(tree) ? 1 : 0;
            return false;
        }
    } atShow(tree);
    w.installEventFilter(&atShow);
    const int readsHere = TheCatalogue().TableReadsHere(CatalogueTable::Knowledge);
    w.Start();
    EXPECT_EQ(atShow.started, 0) << "the knowledge table was read for the tree before the window showed";
    QV_WAIT_FOR(qvtest::TopLevelCount(tree) > 0 && qvtest::TopLevel(tree, 0)->childCount() == 40, "the common rows whole");
    EXPECT_EQ(TheCatalogue().TableReadsHere(CatalogueTable::Knowledge), readsHere)
        << "the window's thread read the knowledge table; it is read on a thread of its own";
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// The start's steps run in the order of its list: those before the window shows, the window
// shown, then the others after its first paint, one by one.
TEST_F(FrmMainTest, TheStartsStepsRunInTheOrderOfItsList)
{
    RecordingParts parts;
    parts.plugInto(ts.services);
    ts.config.SetText(SettingKey::StartInterface, "1");
    for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadPersonal, SettingKey::StartLoadQuery})
        ts.config.SetText(key, "1");
    for (SettingKey key : {SettingKey::StartLoadFile, SettingKey::StartLoadTools, SettingKey::StartHotKey})
        ts.config.SetText(key, "0");
    frmMain w(ts.services);
    w.Start();
    const QStringList beforeShow{"set-up",      "sending prepared",           "tree's first rows",
                                 "hover, hot keys, pinyin, update check", "bar and key indexes",
                                 "tree's list from rows held", "shown", "tracker ticks"};
    EXPECT_EQ(w.StartStepsRun(), beforeShow);
    w.repaint();  // the first paint on screen
    const QStringList afterPaint{"tree's other rows", "Simple", "Personal", "query list"};
    QV_WAIT_FOR(w.StartStepsRun().size() == beforeShow.size() + afterPaint.size(), "the steps after the first paint");
    EXPECT_EQ(w.StartStepsRun(), beforeShow + afterPaint);
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// At start the tree shows its first rows and makes the whole tree aside after the first paint; a
// tab click or 刷新 meanwhile (or 刷新 later) never makes the tree whole on the window's thread:
// the whole tree comes after it (刷新 of a whole tree keeps it shown meanwhile), the busy cursor
// shows that it is coming, and the tree ends whole.
TEST_F(FrmMainTest, ATabClickOrARefreshNeverWaitsForTheTree)
{
    StartOnTheTreeOfABigFolder();
    const QList<TreeNodeData> list = BuildKnowledgeTree(ts.config);
    const int whole = int(list.size());
    ASSERT_GT(whole, 20000);
    // The tree's nodes from the top (a node, then its children), each as its text under its
    // parent's text.
    auto paths = [](QTreeView* tree) {
        QStringList out;
        for (const qvtest::TreeNode& it : qvtest::AllNodes(tree))
            out << (it->parent() ? it->parent()->text(0) : QString()) + "/" + it->text(0);
        return out;
    };
    QStringList expected;
    QHash<QString, QString> textOf;
    for (const TreeNodeData& n : list) {
        textOf.insert(n.key, n.text);
        expected << textOf.value(n.parentKey) + "/" + n.text;
    }
    struct Case {
        const char* what;
        bool afterTheStartsFill;
        std::function<void(frmMain&)> act;
    };
    const Case cases[] = {
        {"a tab click", false, [](frmMain& w) { w.TabStrip1_Click(2); }},
        {"刷新 of the tree", false, [](frmMain& w) { w.btnRefresh_Click(); }},
        {"刷新 of the tree once it is whole", true, [](frmMain& w) { w.btnRefresh_Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMain w(ts.services);
        QTreeView* tree = w.TreeView1();
        w.Start();
        w.repaint();  // the first paint on screen
        if (c.afterTheStartsFill)
            QV_WAIT_FOR_TREE(tree, "the tree whole after the start");
        else
            ASSERT_TRUE(TreeFillWaiting(tree));
        c.act(w);
        EXPECT_TRUE(TreeFillWaiting(tree)) << "the tree was made whole on the window's thread";
        if (c.afterTheStartsFill)  // the whole tree shown stays while the refresh's is made aside
            EXPECT_EQ(KnowledgeTreePatch(tree, {}).nodeCount(), whole);
        else
            EXPECT_LT(KnowledgeTreePatch(tree, {}).nodeCount(), whole);
        EXPECT_TRUE(w.Coming());
        QV_WAIT_FOR_TREE(tree, "the tree whole");
        EXPECT_EQ(KnowledgeTreePatch(tree, {}).nodeCount(), whole);
        EXPECT_EQ(paths(tree), expected) << "the tree's nodes or their order differ from the rows'";
        EXPECT_FALSE(w.Coming());
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
    }
}

// The texts of the tree's first nodes from the top.
QStringList TopTexts(QTreeView* tree, int count)
{
    QStringList texts;
    for (const qvtest::TreeNode& it : qvtest::AllNodes(tree))
        if (!(texts.size() < count))
            break;
        else
        texts << it->text(0);
    return texts;
}

// The big folder's tree started, painted and whole; then a knowledge item saved under the first
// small category. `whole`: the tree's nodes with the item's.
void ShowTheWholeTreeThenSaveAnItem(frmMain& w, int* whole)
{
    QTreeView* tree = w.TreeView1();
    w.Start();
    w.repaint();  // the first paint on screen
    QV_WAIT_FOR_TREE(tree, "the tree whole after the start");
    *whole = KnowledgeTreePatch(tree, {}).nodeCount() + 1;
    const qint64 goods = qvtest::SharedText("select min(id) from goods").toLongLong();
    // Another workstation's save: the table must be read again (a save of this program's own is
    // put into the rows held).
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("insert into knowledge (name, goodsid) values (?, ?)", {QStringLiteral("新知识"), goods}), "");
}

// 刷新 on a large folder whose knowledge table changed since it was read (another workstation's
// save, or this program's): the window's thread reads none of it, neither whole nor by key (the
// common rows by their flag, which has no index, take a scan of the table); the rows shown stay
// with the busy cursor, and the tree comes whole, with the change, from the rows read aside.
TEST_F(FrmMainTest, ARefreshAfterAChangeReadsNoKnowledgeOnTheWindowsThread)
{
    StartOnTheTreeOfABigFolder();
    frmMain w(ts.services);
    QTreeView* tree = w.TreeView1();
    int whole = 0;
    ShowTheWholeTreeThenSaveAnItem(w, &whole);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(KnowledgeTreeHeld());
    const int readsHere = TheCatalogue().TableReadsHere(CatalogueTable::Knowledge);
    const int rowReadsHere = TheCatalogue().RowReadsHere(CatalogueTable::Knowledge);
    const QStringList shownBefore = TopTexts(tree, 30);
    w.btnRefresh_Click();
    EXPECT_EQ(TheCatalogue().RowReadsHere(CatalogueTable::Knowledge), rowReadsHere)
        << "刷新 read knowledge rows by key on the window's thread";
    EXPECT_EQ(TopTexts(tree, 30), shownBefore) << "the rows shown went while the list is read";
    EXPECT_TRUE(w.Coming());
    QV_WAIT_FOR_TREE(tree, "the tree whole");
    EXPECT_EQ(KnowledgeTreePatch(tree, {}).nodeCount(), whole);
    EXPECT_EQ(TheCatalogue().TableReadsHere(CatalogueTable::Knowledge), readsHere)
        << "the window's thread read the knowledge table; it is read on a thread of its own";
    EXPECT_EQ(TheCatalogue().RowReadsHere(CatalogueTable::Knowledge), rowReadsHere);
    EXPECT_FALSE(w.Coming());
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// 刷新 once the changed rows are read aside but not yet taken: the tree comes from those rows, not
// from the first rows read by key on the window's thread (the common ones take a scan of the table).
TEST_F(FrmMainTest, ARefreshOnceTheRowsAreReadAsideReadsNoKnowledgeOnTheWindowsThread)
{
    StartOnTheTreeOfABigFolder();
    frmMain w(ts.services);
    QTreeView* tree = w.TreeView1();
    int whole = 0;
    ShowTheWholeTreeThenSaveAnItem(w, &whole);
    if (HasFatalFailure())
        return;
    QV_WAIT_FOR(KnowledgeTreeReadyOrReadAhead(), "the rows read aside");
    ASSERT_FALSE(KnowledgeTreeHeld());
    const int readsHere = TheCatalogue().TableReadsHere(CatalogueTable::Knowledge);
    const int rowReadsHere = TheCatalogue().RowReadsHere(CatalogueTable::Knowledge);
    w.btnRefresh_Click();
    EXPECT_EQ(TheCatalogue().RowReadsHere(CatalogueTable::Knowledge), rowReadsHere)
        << "刷新 read knowledge rows by key on the window's thread";
    QV_WAIT_FOR_TREE(tree, "the tree whole");
    EXPECT_EQ(KnowledgeTreePatch(tree, {}).nodeCount(), whole);
    EXPECT_EQ(TheCatalogue().TableReadsHere(CatalogueTable::Knowledge), readsHere);
    EXPECT_EQ(TheCatalogue().RowReadsHere(CatalogueTable::Knowledge), rowReadsHere);
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// A delete or a save while the tree's rows still come: the tree ends as the rows are (the row
// deleted is not there, the row saved is, once), whether its node was made already or not; and
// whether the change comes before the rest's list is made (while the knowledge table is read
// aside for it, a read that then no longer sees the file as it is) or once the rest has begun to
// come. The window's thread never reads the knowledge table for it: the rows are read aside again.
TEST_F(FrmMainTest, ADeleteOrASaveWhileTheTreeComesLeavesTheTreeOfTheRows)
{
    StartOnTheTreeOfABigFolder();
    for (const bool restBegun : {true, false}) {
        SCOPED_TRACE(restBegun ? "while the whole tree is made" : "while the rest's rows are read aside");
        TheCatalogue().Reset();  // nothing held from the last round
        const int readsHere = TheCatalogue().TableReadsHere(CatalogueTable::Knowledge);
        frmMain w(ts.services);
        QTreeView* tree = w.TreeView1();
        w.Start();
        const int first = KnowledgeTreePatch(tree, {}).nodeCount();
        TreeViewPatch* patch = ts.services.views->tree;
        ASSERT_TRUE(patch);
        // The window takes its steps once it has painted; here they are taken by hand, without
        // the event loop, so that the change comes where it is meant to.
        if (restBegun) {
            // The whole tree being made from a list read before the change.
            ASSERT_TRUE(qvtest::WaitHoldingEvents([&] {
                return TreeFillListStarted(tree) || ContinueTreeFill(tree) != TreeFillLeft::ListBeingMade ||
                       TreeFillListStarted(tree);
            }));
            ASSERT_TRUE(TreeFillWaiting(tree));
            ASSERT_EQ(patch->nodeCount(), first);
        } else {
            // The first part asks for the rows, which are read aside; the change comes before
            // that read is taken.
            ASSERT_EQ(ContinueTreeFill(tree), TreeFillLeft::ListBeingMade);
            ASSERT_FALSE(TreeFillListStarted(tree));
        }
        // The last knowledge row (not made yet) deleted; a new one saved under the first small
        // category (shown at once).
        const qint64 last = qvtest::SharedText("select max(id) from knowledge").toLongLong();
        const qint64 goods = qvtest::SharedText("select min(id) from goods").toLongLong();
        const qint64 big = qvtest::SharedText("select typeid from goods where id=?", {goods}).toLongLong();
        ExecuteSharedSql("delete from knowledge where id=?", {last});
        RemoveTreeNode(patch, "K" + QString::number(last));
        const qint64 saved = InsertRowShared("knowledge", {{"name", "新知识"}, {"goodsid", goods}, {"typeid", big}});
        AddTreeNode(patch, {"K" + QString::number(saved), "G" + QString::number(goods), "新知识", 0});
        QV_WAIT_FOR_TREE(tree, "the tree whole");
        EXPECT_EQ(TheCatalogue().TableReadsHere(CatalogueTable::Knowledge), readsHere)
            << "the window's thread read the knowledge table; it is read on a thread of its own";
        EXPECT_EQ(FindTreeNodeIndex("K" + QString::number(last), patch), 0) << "the deleted row came back";
        int savedNodes = 0;
        for (const qvtest::TreeNode& it : qvtest::AllNodes(tree))
            savedNodes += it->text(0) == "新知识";
        EXPECT_EQ(savedNodes, 1);
        EXPECT_EQ(patch->nodeCount(), int(BuildKnowledgeTree(ts.config).size()));
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
    }
}

TEST_F(FrmMainTest, ToolbarReachesMenusWindowsAndPanelsThroughTheServices)
{
    RecordingParts parts;
    parts.plugInto(ts.services);
    QStringList& calls = parts.calls;
    ts.config.SetText(SettingKey::StartLoadSimple, "1");
    ts.config.SetText(SettingKey::StartLoadFile, "0");
    ts.config.SetText(SettingKey::StartLoadTools, "0");
    ts.config.SetText(SettingKey::StartLoadPersonal, "0");
    ts.config.SetText(SettingKey::StartHotKey, "0");
    g_UserGrade = 0;

    frmMain w(ts.services);
    w.Form_Load();
    EXPECT_EQ(calls, (QStringList{"LoadSimpleType", "FillSimple:0", "CheckForUpdate"}));

    calls.clear();
    w.btnManage_Click();
    w.btnAbout_Click();
    w.btnSet_Click();
    EXPECT_EQ(calls, (QStringList{"mnuManage:pos-off", "mnuAboutBackup-", "mnuAboutRestore-", "mnuAboutCompact-",
                                  "mnuAboutImport-", "mnuAbout:pos-off", "frmSet"}));
    EXPECT_TRUE(w.tmrPos()->isActive());

    // Refresh of the file tab whose bar was never built: builds it once even while folded.
    calls.clear();
    w.TabStrip1_Click(4);
    w.Geometry().fileBarCollapsed = true;
    w.btnRefresh_Click();
    w.btnRefresh_Click();
    EXPECT_EQ(calls, (QStringList{"LoadFileType", "FillFile:0", "FillFile:0"}));
    // Refresh of the phrase tab, whose bar was built at start (StartLoadSimple "1"): the bar is
    // rebuilt while its container shows, and while it is hidden for want of categories (not
    // folded: one added elsewhere shows at once); the list is refilled either way.
    w.TabStrip1_Click(3);
    calls.clear();
    w.Geometry().at("picContainerSimple").visible = false;
    w.Geometry().simpleBarCollapsed = true;
    w.btnRefresh_Click();
    w.Geometry().simpleBarCollapsed = false;
    w.btnRefresh_Click();
    w.Geometry().at("picContainerSimple").visible = true;
    w.btnRefresh_Click();
    EXPECT_EQ(calls, (QStringList{"FillSimple:0", "LoadSimpleType", "FillSimple:0", "LoadSimpleType", "FillSimple:0"}));
    // Refresh of the query tab with its bar hidden only asks for a rebuild.
    calls.clear();
    w.TabStrip1_Click(2);
    w.btnRefresh_Click();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(w.ReloadBigBar());

    // A right press on the tray icon pops the tray menu, unless the settings window is open.
    calls.clear();
    ts.run.setWindowOpen = true;
    w.trayNotify1_MouseDown(2);
    ts.run.setWindowOpen = false;
    w.trayNotify1_MouseDown(1);
    w.trayNotify1_MouseDown(2);
    EXPECT_EQ(calls, (QStringList{"mnuTray:pos-on"}));
}

// Only the keys that send something are taken: F1 and the others stay with the program that
// has the keyboard.
TEST_F(FrmMainTest, HotKeysReadTheirKeysAndRegisterOnlyWithStartHotKeyThoseThatSend)
{
    qv::RecordingDesktop& desktop = ts.desktop;
    RecordingParts parts;
    parts.plugInto(ts.services);
    QList<int>& pressed = parts.hotKeys;
    ts.config.SetHotKeyContent(2, "5");     // K3 sends item 5
    ts.config.SetHotKeyContent(6, " , x");  // K7 names no item
    for (const char* start : {"0", "1"}) {
        SCOPED_TRACE(start);
        ts.config.SetText(SettingKey::StartHotKey, start);
        frmMain w(ts.services);
        w.Form_Load();
        EXPECT_EQ(g_IniPath, folder.file("config.ini"));
        for (int n = 1; n <= 12; ++n) {
            RKHotKey* key = w.findChild<RKHotKey*>("K" + QString::number(n));
            ASSERT_TRUE(key) << n;
            EXPECT_EQ(key->KeyCode(), 111 + n);
            EXPECT_EQ(key->HotKeyEnabled(), QString(start) == "1" && n == 3) << n;
        }
        EXPECT_EQ(w.HotKey(12)->Text(), "Ctrl + F12");
        EXPECT_EQ(desktop.PressHotKey(0x72 /* F3 */, 0), QString(start) == "1");
        EXPECT_FALSE(desktop.PressHotKey(0x70 /* F1 */, 0));
        EXPECT_EQ(desktop.Calls("RegisterHotKey").size(), QString(start) == "1" ? 1 : 0);
        EXPECT_TRUE(ts.messages.messages.isEmpty());
    }
    EXPECT_EQ(pressed, QList<int>{3});
}

TEST_F(FrmMainTest, TrayDoubleClickBringsTheWindowBack)
{
    ts.config.SetSize(SettingKey::StartMainWidth, 4500);
    ts.config.SetSize(SettingKey::StartMainHeight, 9450);
    ts.config.SetSize(SettingKey::MainStartTopSize, 360);
    const int screenW = frmMain::ScreenWidthTwips();
    {
        // Floating, tucked above the top edge and behind the right edge.
        ts.run.docked = false;
        frmMain w(ts.services);
        w.Form_Load();
        w.show();
        w.tmrPos()->stop();
        w.MoveTwips(screenW - 60, -9000);
        w.trayNotify1_DblClick();
        EXPECT_EQ(w.TopTwips(), 360);
        EXPECT_EQ(w.LeftTwips(), qRound((screenW - 4500 - 80) / 15.0) * 15);
        EXPECT_TRUE(w.tmrPos()->isActive());
    }
    {
        // Hidden in docked mode: shown floating at the start place with the start size.
        frmMain w(ts.services);
        w.Form_Load();
        w.Button("btnXiFu")->setCaption("悬停");
        ts.run.docked = true;
        w.chkTop()->setEnabled(false);
        w.tmrPos()->stop();
        w.ResizeTwips(6000, 12000);  // docked beside a tall chat window
        ts.config.SetSize(SettingKey::StartMainWidth, 4500);     // the start size the window returns to
        ts.config.SetSize(SettingKey::StartMainHeight, 9450);
        w.trayNotify1_DblClick();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Button("btnXiFu")->Caption(), "吸附");
        EXPECT_FALSE(ts.run.docked);
        EXPECT_TRUE(w.chkTop()->isEnabled());
        EXPECT_EQ(w.size(), QSize(300, 630));
        EXPECT_EQ(w.TopTwips(), 360);
        EXPECT_FALSE(w.tmrPos()->isActive());
    }
    ts.run.docked = false;
}

TEST_F(FrmMainTest, ClosingAsksAndOnlyYesWritesTheSize)
{
    const QStringList& questions = ts.messages.questions;
    ts.messages.answer("no");
    ts.config.SetSize(SettingKey::StartMainWidth, 6000);
    ts.config.SetSize(SettingKey::StartMainHeight, 9000);
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    const QByteArray before = folder.read("config.ini");

    EXPECT_FALSE(w.close());
    EXPECT_EQ(questions, QStringList{"您确认要退出吗？"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.Exiting());
    EXPECT_EQ(folder.read("config.ini"), before);

    ts.messages.answer("yes");
    w.resize(420, 600);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.Exiting());
    EXPECT_FALSE(w.trayNotify1()->Visible());
    EXPECT_EQ(ReadIni("Set", "StartMainWidth", ""), "6300");
    EXPECT_EQ(ReadIni("Set", "StartMainHeight", ""), "9000");
}

// The window works with what its services give it, not with objects of its own: the pinyin table
// it loads and releases, the main views it registers, the boxes it asks in, the desktop its hot
// keys register on.
TEST_F(FrmMainTest, TheWindowUsesItsServices)
{
    folder.write("pylib.dll", "A\nB\n");
    ts.config.SetText(SettingKey::StartHotKey, "1");
    for (int i = 0; i < 12; ++i)
        ts.config.SetHotKeyContent(i, QString::number(i + 1));
    {
        frmMain w(ts.services);
        EXPECT_EQ(w.services().views, &ts.views);
        w.Form_Load();
        EXPECT_TRUE(ts.pinyin.LoadLibSuccess());
        EXPECT_NE(ts.views.tree, nullptr);
        EXPECT_NE(ts.views.lvPersonal, nullptr);
        EXPECT_NE(ts.views.littleBar, nullptr);
        EXPECT_EQ(ts.desktop.Calls("RegisterHotKey").size(), 12);

        ts.messages.answer("yes");
        EXPECT_TRUE(w.close());
        EXPECT_EQ(ts.messages.questions, QStringList{"您确认要退出吗？"});
        EXPECT_FALSE(ts.pinyin.LoadLibSuccess()) << "released at exit";
    }
    EXPECT_EQ(ts.views.tree, nullptr) << "forgotten with the window";
    EXPECT_EQ(ts.views.littleBar, nullptr);
    EXPECT_EQ(ts.desktop.Calls("UnregisterHotKey").size(), 12);
}

// The skin's eight pieces, painted as the window paints them, meet without a visible step where
// the side edges end and the bottom corners begin.
TEST(MainSkinPicture, BottomBandMeetsTheSideEdgesWithoutASeam)
{
    const QPixmap skin = mainpic::SkinPicture();
    const int W = 4500, H = 9450;
    QImage img(TwipsToPixels(W), TwipsToPixels(H), QImage::Format_RGB32);
    img.fill(mainpic::MainBackColor());
    QPainter p(&img);
    for (const SkinPiece& piece : MainSkinPieces(W, H, skin.width() * kTwipsPerPixel, skin.height() * kTwipsPerPixel))
        p.drawPixmap(TwipsRectToPixels(QRect(piece.dest.left, piece.dest.top, piece.dest.width, piece.dest.height)),
                     skin, TwipsRectToPixels(QRect(piece.src.left, piece.src.top, piece.src.width, piece.src.height)));
    p.end();
    const int Hpx = img.height();
    for (int y = Hpx - 40; y < Hpx - 2; ++y) {
        SCOPED_TRACE(y);
        // Just inside the left and the right edge piece, and just beside them in the bottom band.
        for (auto [edge, band] : {std::pair{17, 21}, std::pair{img.width() - 18, img.width() - 22}}) {
            const QColor a = img.pixelColor(edge, y);
            const QColor b = img.pixelColor(band, y);
            EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 80)
                << a.name().toStdString() << " beside " << b.name().toStdString();
        }
    }
}

}  // namespace
