// The main window while another workstation keeps a database file locked longer than the wait:
// every road from an event, a timer or a start step that reads a file (the start's fills before
// and after the first paint or at a tab's click, each tab's 刷新, the category buttons, the mode
// button, the bars' rebuild, the searches of the lists and of the quick-search bar) reports the lock in Chinese with the file
// named, lets nothing escape, and works again once the file is free.
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>

#include "bar/frm_query.h"
#include "browse_fixture.h"
#include "controls/xbutton.h"
#include "list_access.h"
#include "other_connection.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_fixture.h"
#include "tree_nodes.h"

namespace {

struct NoMenus : MainMenus {
    void Popup(MainHost&, const QString&, const QPoint&) override {}
    void SetItemEnabled(const QString&, bool) override {}
    void Apply(const MenuSetup&) override {}
};

class LockedFilesInMainTest : public BrowseDbTest {
protected:
    void SetUp() override
    {
        qvtest::StartOnTabWithNothingLoaded(ts.config, "1");
        ts.run.subWindowOpen = false;
        ts.run.barRelayout = false;
        BrowseDbTest::SetUp();
        Shared("simpletype", {{"name", "问候"}});
        Shared("filetype", {{"name", "手册"}});
        Personal("toolstype", {{"name", "常用"}});
        Personal("personaltype", {{"name", "私藏"}});
        ts.services.menus = &menus;
        ts.services.categoryBars = &bars;
        // A lock held longer than this is another workstation's import or compaction.
        SetDbBusyTimeouts({saved.atStartMs, 50});
    }
    void TearDown() override
    {
        SetDbBusyTimeouts(saved);
        BrowseDbTest::TearDown();
        ts.run.subWindowOpen = false;
        ts.run.barRelayout = false;
    }
    Settings& Config() override { return ts.config; }
    int buttons(CategoryBar bar) const { return int(bars.Buttons(bar).size()); }
    int rows(frmMain& w, const char* list) { return qvtest::ListRowCount(w.List(list)); }

    DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    qvtest::TestServices ts;
    NoMenus menus;
    MainCategoryBars bars{ts.run, ts.config};
    std::unique_ptr<frmQuery> bar;
};

}  // namespace

TEST_F(LockedFilesInMainTest, EachRoadReportsTheLockedFileAndWorksOnceItIsFree)
{
    struct Case {
        const char* road;
        DbKind locked;
        std::function<void(frmMain&)> prepare;  // with the file free
        std::function<void(frmMain&)> act;      // with the file locked, and again once it is free
        std::function<bool(frmMain&)> shown;    // what the road shows once the file is free
        std::function<void(frmMain&)> again;    // what the user does then; `act` when empty
    };
    auto start = [&](const char* tab, SettingKey load) {
        return [this, tab, load](frmMain& w) {
            ts.config.SetText(SettingKey::StartInterface, tab);
            ts.config.SetText(load, "1");
            w.Start();
        };
    };
    auto refreshTab = [](int tab) {
        return [tab](frmMain& w) {
            w.TabStrip1_Click(tab);
            w.btnRefresh_Click();
        };
    };
    auto formLoad = [](frmMain& w) { w.Form_Load(); };
    auto knowledgeMode = [](frmMain& w) {
        w.TabStrip1_Click(2);
        w.Panels()->btnWKnowledge_Click();
    };
    const Case cases[] = {
        {"the start tab's bar, before the window shows", DbKind::Shared, {}, start("3", SettingKey::StartLoadSimple),
         [&](frmMain&) { return buttons(CategoryBar::Simple) == 1; }, refreshTab(3)},
        {"a bar after the first paint", DbKind::Personal, {}, start("1", SettingKey::StartLoadTools),
         [&](frmMain&) { return buttons(CategoryBar::Tools) == 1; }, refreshTab(5)},
        {"a tab clicked before the steps after the first paint", DbKind::Personal, {},
         [&](frmMain& w) {
             start("1", SettingKey::StartLoadTools)(w);
             w.TabStrip1_Click(5);
         },
         [&](frmMain&) { return buttons(CategoryBar::Tools) == 1; }, refreshTab(5)},
        {"刷新 of the tree", DbKind::Shared, formLoad, refreshTab(1),
         [](frmMain& w) { return qvtest::TopLevelCount(w.TreeView1()) > 0; }, {}},
        {"刷新 of the query tab's bar", DbKind::Shared,
         [&](frmMain& w) {
             w.Form_Load();
             knowledgeMode(w);
         },
         refreshTab(2), [&](frmMain&) { return buttons(CategoryBar::Big) == 3; }, {}},
        {"刷新 of 简洁", DbKind::Shared, formLoad, refreshTab(3),
         [&](frmMain& w) { return buttons(CategoryBar::Simple) == 1 && rows(w, "lvSimple") == 2; }, {}},
        {"刷新 of 文件", DbKind::Shared, formLoad, refreshTab(4),
         [&](frmMain& w) { return buttons(CategoryBar::File) == 1 && rows(w, "lvFile") == 2; }, {}},
        {"刷新 of 工具", DbKind::Personal, formLoad, refreshTab(5),
         [&](frmMain& w) { return buttons(CategoryBar::Tools) == 1 && rows(w, "lvTools") == 3; }, {}},
        {"刷新 of 私人", DbKind::Personal, formLoad, refreshTab(6),
         [&](frmMain& w) { return buttons(CategoryBar::Personal) == 1 && rows(w, "lvPersonal") == 2; }, {}},
        {"the knowledge mode's button", DbKind::Shared, formLoad, knowledgeMode,
         [&](frmMain&) { return buttons(CategoryBar::Big) == 3; }, {}},
        {"a big category's button", DbKind::Shared,
         [&](frmMain& w) {
             w.Form_Load();
             knowledgeMode(w);
         },
         [&](frmMain&) {
             for (XButton* b : bars.Buttons(CategoryBar::Big))
                 if (b->Tag() == QString::number(bigX))
                     emit b->Click();
         },
         [&](frmMain&) { return buttons(CategoryBar::Little) == 2; }, {}},
        {"the bars' rebuild after the logo's double-click", DbKind::Personal,
         [&](frmMain& w) {
             ts.config.SetText(SettingKey::StartLoadPersonal, "1");
             w.Form_Load();
             w.TabStrip1_Click(6);
         },
         [](frmMain& w) { w.imgLogo_DblClick(); }, [&](frmMain&) { return buttons(CategoryBar::Personal) == 1; },
         {}},
        {"the query list's search box", DbKind::Shared,
         [](frmMain& w) {
             w.Form_Load();
             w.TabStrip1_Click(2);
             w.Panels()->btnFull_Click();
         },
         [](frmMain& w) {
             QLineEdit* box = w.txtName();
             box->setText(box->text() == "保修" ? "保修 " : "保修");
         },
         [&](frmMain& w) {
             return qvtest::WaitUntil([&] { return !w.Panels()->searchPending(); }) && rows(w, "lvQuery") == 3;
         },
         {}},
        {"the quick-search bar's search", DbKind::Shared,
         [&](frmMain& w) {
             w.Form_Load();
             bar = std::make_unique<frmQuery>(ts.services, &w.Selection());
         },
         [&](frmMain&) { bar->txtName()->setText(bar->txtName()->text() == "保修" ? "保修 " : "保修"); },
         [&](frmMain&) { return bar->listModel()->rowCount() == 2; }, {}},
        {"the phrase list's search", DbKind::Shared, formLoad,
         [](frmMain& w) {
             w.TabStrip1_Click(3);
             auto* box = qobject_cast<QLineEdit*>(w.Control("txtSimple"));
             box->setText(box->text() == "您" ? "您好" : "您");
         },
         [&](frmMain& w) { return rows(w, "lvSimple") == 2; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        ts.config.SetText(SettingKey::StartInterface, "1");
        for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadTools,
                               SettingKey::StartLoadPersonal})
            ts.config.SetText(key, "0");
        messages.clear();
        frmMain w(ts.services);
        if (c.prepare)
            c.prepare(w);
        ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        const QString file = QDir::toNativeSeparators(DbPath(c.locked));
        {
            qvtest::OtherConnection other(DbPath(c.locked));
            ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
            c.act(w);
            // A step after the first paint comes from the event loop.
            EXPECT_TRUE(qvtest::WaitUntil([&] { return !messages.isEmpty(); })) << "the lock's message";
            for (const QString& m : messages) {
                EXPECT_TRUE(m.startsWith(QStringLiteral("错误号为：5\r\n错误描述为：数据库已被锁定"))) << m.toStdString();
                EXPECT_TRUE(m.contains(file)) << m.toStdString();
            }
        }
        messages.clear();
        (c.again ? c.again : c.act)(w);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        EXPECT_TRUE(c.shown(w));
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        w.hide();
        bar.reset();
    }
}

// A lock met by 刷新 keeps a category bar's buttons (the list keeps its rows too), and one click
// on a category button of a locked file shows one box: the list's, not the use counter's besides.
TEST_F(LockedFilesInMainTest, ALockKeepsTheCategoryBarsAndAClickOnABarReportsItOnce)
{
    struct Case {
        const char* what;
        DbKind locked;
        int tab;
        CategoryBar bar;     // the bar 刷新 rebuilds
        const char* list;    // the list the click fills
        CategoryBar clicked;  // the bar whose first button is clicked
    };
    const Case cases[] = {
        {"简洁", DbKind::Shared, 3, CategoryBar::Simple, "lvSimple", CategoryBar::Simple},
        {"文件", DbKind::Shared, 4, CategoryBar::File, "lvFile", CategoryBar::File},
        {"工具", DbKind::Personal, 5, CategoryBar::Tools, "lvTools", CategoryBar::Tools},
        {"私人", DbKind::Personal, 6, CategoryBar::Personal, "lvPersonal", CategoryBar::Personal},
        {"知识 mode", DbKind::Shared, 2, CategoryBar::Big, "lvQuery", CategoryBar::Little},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        frmMain w(ts.services);
        w.Form_Load();
        w.TabStrip1_Click(c.tab);
        w.btnRefresh_Click();
        if (c.bar == CategoryBar::Big) {
            w.Panels()->btnWKnowledge_Click();
            for (XButton* b : bars.Buttons(CategoryBar::Big))
                if (b->Tag() == QString::number(bigX))
                    emit b->Click();
        }
        BrowseListView* list = w.List(c.list);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(qvtest::WaitUntil([&] { return !CatalogueFill::Waiting(*list); }));
        const int before = buttons(c.bar);
        ASSERT_GT(before, 0);
        ASSERT_FALSE(bars.Buttons(c.clicked).isEmpty());
        ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        {
            qvtest::OtherConnection other(DbPath(c.locked));
            ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
            w.btnRefresh_Click();
            EXPECT_TRUE(qvtest::WaitUntil([&] { return !messages.isEmpty() && !CatalogueFill::Waiting(*list); }));
            EXPECT_EQ(buttons(c.bar), before) << "the bar was emptied";
            messages.clear();
            emit bars.Buttons(c.clicked).first()->Click();
            EXPECT_TRUE(qvtest::WaitUntil([&] { return !messages.isEmpty() && !CatalogueFill::Waiting(*list); }));
            EXPECT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
        }
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        w.hide();
    }
}

// A knowledge node clicked or reached by the keys while its description cannot be read: the node
// is selected all the same, from what the tree holds, with no box.
TEST_F(LockedFilesInMainTest, ATreeNodeClickedOrMovedToWhileTheFileIsLockedIsSelected)
{
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    QTreeView* tree = w.TreeView1();
    auto node = [tree](qint64 id) -> qvtest::TreeNode {
        const QString key = "K" + QString::number(id);
        for (const qvtest::TreeNode& it : qvtest::AllNodes(tree))
            if (it->data(0, Qt::UserRole + 1).toString() == key)
                return it;
        return nullptr;
    };
    ASSERT_TRUE(qvtest::WaitUntil([&] { return node(k1) && node(k2) && node(k3); })) << "the knowledge nodes";
    tree->expandAll();
    // Two knowledge nodes one below the other.
    qvtest::TreeNode first = nullptr;
    qvtest::TreeNode next = nullptr;
    for (qint64 id : {k1, k2, k3}) {
        qvtest::TreeNode below = qvtest::NodeBelow(tree, node(id));
        if (below && below->data(0, Qt::UserRole + 1).toString().startsWith('K'))
            first = node(id), next = below;
    }
    ASSERT_NE(next, nullptr);
    qvtest::ScrollToNode(tree, first);
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
    const struct {
        const char* how;
        qvtest::TreeNode to;
        std::function<void()> act;
    } moves[] = {
        {"a click", first,
         [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, qvtest::NodeRect(tree, first).center()); }},
        {"a key move", next, [&] { QTest::keyClick(tree, Qt::Key_Down); }},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.how);
        messages.clear();
        m.act();
        EXPECT_TRUE(qvtest::WaitUntil([&] {
            return qvtest::CurrentNode(tree) == m.to &&
                   w.Selection().txtKey == m.to->data(0, Qt::UserRole + 1).toString();
        })) << "the node selected";
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    }
}

// A result of the quick-search bar highlighted while its description cannot be read: the bar's
// fields hold that row, not the one highlighted before, so that Enter sends the row on screen.
TEST_F(LockedFilesInMainTest, AResultHighlightedWhileTheFileIsLockedIsTheOneEnterSends)
{
    frmMain w(ts.services);
    w.Form_Load();
    frmQuery bar(ts.services, &w.Selection());
    bar.show();
    bar.txtName()->setText(" ");  // every entry
    ASSERT_TRUE(qvtest::WaitUntil([&] { return bar.listModel()->rowCount() >= 2; })) << "the bar's rows";
    QTest::keyClick(bar.txtName(), Qt::Key_Down);
    ASSERT_EQ(bar.lvQuery()->currentRow(), 1);
    const QString before = bar.Fields().txtLvid;
    ASSERT_EQ(before, bar.listModel()->at(0).key);
    const QString second = bar.listModel()->at(1).key;
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
    messages.clear();
    QTest::keyClick(bar.txtName(), Qt::Key_Down);
    ASSERT_EQ(bar.lvQuery()->currentRow(), 2);
    // The row is taken as the list holds it, with no box: Enter sends the row highlighted (reading
    // its entry once the file is free), never the one highlighted before.
    EXPECT_EQ(bar.Fields().txtLvid, second);
    EXPECT_NE(bar.Fields().txtLvid, before);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

namespace {

// The entries Enter sends from the main window, as the selection names them then.
struct RecordedSending : EntrySending {
    void HotKeyPressed(MainHost&, int) override {}
    void TreeDblClick(BrowseSelection&, QTreeView*, const QPoint&, quint32) override {}
    void ListDblClick(BrowseSelection&, BrowseList, QAbstractItemView*, const QPoint&, quint32) override {}
    void EnterPressed(MainHost&, quint32) override
    {
        const BrowseSelection& s = *selection;
        switch (s.g_CurrentPanel) {
        case BrowsePanel::Simple: sent << s.txtLv2id; break;
        case BrowsePanel::File: sent << s.txtLvFileid; break;
        case BrowsePanel::Tools: sent << s.txtLvToolid; break;
        case BrowsePanel::Personal: sent << s.txtPersonalId; break;
        default: sent << s.txtLvid;
        }
    }
    const BrowseSelection* selection = nullptr;
    QStringList sent;
};

}  // namespace

// Another workstation holds the shared file while the user types a new search in the query tab's
// box, then Down and Enter: the keys wait with the list's fill, and once the lock is let go they
// act on the new text's rows, so that Enter sends the first of them, once, never a row of the list
// the earlier text left on screen.
TEST_F(LockedFilesInMainTest, DownAndEnterTypedWhileTheSearchWaitsSendTheNewTextsFirstRowOnce)
{
    qvtest::StartOnTab(ts.config, "2", "1");
    RecordedSending sending;
    ts.services.sending = &sending;
    frmMain w(ts.services);
    sending.selection = &w.Selection();
    w.Form_Load();
    w.show();
    auto* txtName = qobject_cast<QLineEdit*>(w.Control("txtName"));
    ASSERT_NE(txtName, nullptr);
    BrowseListView* lvQuery = w.List("lvQuery");
    ASSERT_EQ(w.CurrentTab(), "2");
    txtName->setFocus();
    txtName->setText(QStringLiteral("制冷"));
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        return !CatalogueFill::Waiting(*lvQuery) && qvtest::ListRowCount(lvQuery) >= 1;
    })) << "the earlier text's row";
    const QString oldRow = lvQuery->listModel()->cellText(1, 1);

    // However slow the machine, the fill waits for as long as the lock is held.
    SetDbBusyTimeouts({saved.atStartMs, 60 * 1000});
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
    messages.clear();
    QTest::keyClick(txtName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(txtName, QStringLiteral("1000"));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return CatalogueFill::Waiting(*lvQuery); })) << "the search waits";
    QTest::keyClick(txtName, Qt::Key_Down);
    QTest::keyClick(txtName, Qt::Key_Return);
    EXPECT_EQ(sending.sent, QStringList());
    ASSERT_EQ(other.run("ROLLBACK"), "");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !CatalogueFill::Waiting(*lvQuery) && !sending.sent.isEmpty(); }))
        << "the rows shown and Enter acted";
    ASSERT_GE(qvtest::ListRowCount(lvQuery), 1);
    ASSERT_TRUE(lvQuery->currentIndex().isValid());
    const QString newRow = lvQuery->listModel()->cellText(lvQuery->currentIndex().row() + 1, 1);
    EXPECT_NE(newRow, oldRow);
    EXPECT_EQ(sending.sent, QStringList{newRow});
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

// The same in the other tabs' search boxes, whose Enter sends the list's highlighted row: Enter
// typed while the list's search waits for a locked file, and the typing after it, wait for the
// new rows, so that the row the earlier text left highlighted is never sent.
TEST_F(LockedFilesInMainTest, EnterTypedInAPanelsSearchBoxWhileItsSearchWaitsNeverSendsTheOldRow)
{
    struct Case {
        int tab;
        const char* box;
        const char* list;
        DbKind file;
        const char* earlier;  // finds one row
        const char* typed;    // Latin, as the test's key clicks type it
    };
    const Case cases[] = {
        {3, "txtSimple", "lvSimple", DbKind::Shared, "您", "S"},
        {4, "txtFile", "lvFile", DbKind::Shared, "说", "N"},
        {5, "txtTools", "lvTools", DbKind::Personal, "记", "Q"},
        {6, "txtPersonal", "lvPersonal", DbKind::Personal, "我", "N"},
    };
    // However slow the machine, a fill waits for as long as the lock is held.
    SetDbBusyTimeouts({saved.atStartMs, 60 * 1000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        RecordedSending sending;
        ts.services.sending = &sending;
        frmMain w(ts.services);
        sending.selection = &w.Selection();
        w.Form_Load();
        w.TabStrip1_Click(c.tab);
        w.show();
        auto* box = qobject_cast<QLineEdit*>(w.Control(c.box));
        BrowseListView* list = w.List(c.list);
        ASSERT_TRUE(box && list);
        box->setText(QString::fromUtf8(c.earlier));
        ASSERT_TRUE(qvtest::WaitUntil([&] { return !CatalogueFill::Waiting(*list) && rows(w, c.list) == 2; }))
            << "the earlier text's row";
        list->setCurrentIndex(list->listModel()->index(0, 0));
        ASSERT_TRUE(list->selectionModel()->isSelected(list->currentIndex())) << "the old row highlighted";
        box->setFocus();

        messages.clear();
        {
            qvtest::OtherConnection other(DbPath(c.file));
            ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            ASSERT_TRUE(qvtest::WaitUntil([&] { return CatalogueFill::Waiting(*list); })) << "the search waits";
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, QStringLiteral("z"));
            EXPECT_EQ(sending.sent, QStringList());
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed)) << "the typing after Enter waits with it";
            ASSERT_EQ(other.run("ROLLBACK"), "");
        }
        const QString after = QString::fromLatin1(c.typed) + "z";
        ASSERT_TRUE(qvtest::WaitUntil([&] { return box->text() == after && !CatalogueFill::Waiting(*list); }))
            << "the kept keys handed over once the rows were shown";
        EXPECT_EQ(rows(w, c.list), 1) << "the last text's rows";
        EXPECT_EQ(sending.sent, QStringList()) << "the new rows had no highlight for Enter";
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        w.hide();
    }
}
