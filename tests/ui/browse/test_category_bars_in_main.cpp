// The category bars and the panel lists in the main window, on the fixture databases: the panel
// fills and searches (quotes, "%", "_", initials, empty), the entry and bar menus, category clicks
// that filter and count, a rebuild that keeps the selection, a category deleted from its own
// button's menu (the popup rebuilds the bar inside the button's release), the big bar's gate, no
// stale small bar, the header answers, the wheel capture of the views, and a Sort changed while
// the program runs.
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <map>

#include "app/settings.h"
#include "app/settings_file.h"
#include "browse/pointer_rules.h"
#include "browse_fixture.h"
#include "catalogue/catalogue_fixture.h"
#include "controls/cls_tooltip.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "held_read.h"
#include "list_access.h"
#include "many_rows.h"
#include "test_services.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/browse/panel_lists.h"
#include "ui/browse/pointer_hover.h"
#include "ui/common/header_hook.h"
#include "ui/common/wheel_filter.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_hooks.h"
#include "tree_nodes.h"
#include "shared_text.h"

namespace {

// The menu form: records each popup with the states its items had, and runs an action inside it.
struct RecordingMenus : MainMenus {
    void Popup(MainHost& w, const QString& menu, const QPoint&) override
    {
        popups << menu;
        if (during)
            during(w);
    }
    void SetItemEnabled(const QString&, bool) override {}
    void Apply(const MenuSetup& setup) override { states.apply(setup); }
    QStringList popups;
    MenuStateStore states;
    std::function<void(MainHost&)> during;
};

class BarsInMainTest : public BrowseDbTest {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        qvtest::StartOnTab(ts.config, "3", "0");
        ts.run.subWindowOpen = false;
        ts.run.barRelayout = false;
        ts.run.keepLittleSelection = LittleBarSelection::AfterDelete;
        BrowseDbTest::SetUp();
        typeA = Shared("simpletype", {{"name", "问候"}, {"serialnum", 1}});
        typeB = Shared("simpletype", {{"name", "售后"}, {"serialnum", 2}});
        Shared("simple", {{"name", "50%折扣"}, {"pycode", "50%ZK"}, {"typeid", typeB}});
        Shared("simple", {{"name", "a_b"}, {"pycode", "A_B"}, {"typeid", typeB}});
        Shared("simple", {{"name", "It's ok"}, {"pycode", "ITSOK"}, {"typeid", typeA}});
        ts.services.menus = &menus;
        ts.services.categoryBars = &bars;
        ts.services.wheel = &wheel;
        ts.services.listHeaders = &headers;
    }
    void TearDown() override
    {
        BrowseDbTest::TearDown();
        ts.run.subWindowOpen = false;
        ts.run.barRelayout = false;
    }
    int rows(frmMain& w, const char* list) { return qvtest::ListRowCount(w.List(list)); }
    qint64 useTime(const char* table, qint64 id)
    {
        return qvtest::SharedText(QStringLiteral("select usetime from %1 where id=?").arg(table), {id}).toLongLong();
    }

    qint64 typeA = 0, typeB = 0;
    qvtest::TestServices ts;
    Settings& Config() override { return ts.config; }
    RecordingMenus menus;
    MainCategoryBars bars{ts.run, ts.config};
    MouseWheelHook wheel;
    MainListHeaderHooks headers;
};

}  // namespace

TEST_F(BarsInMainTest, PanelListFillsAndSearchesLiterally)
{
    ts.config.SetText(SettingKey::StartLoadSimple, "1");
    frmMain w(ts.services);
    w.Form_Load();
    // simple1 "您好" and the three phrases above, with the count row.
    EXPECT_EQ(rows(w, "lvSimple"), 5);
    auto* box = qobject_cast<QLineEdit*>(w.Control("txtSimple"));
    ASSERT_NE(box, nullptr);
    struct Row {
        const char* text;
        int rows;
    };
    for (const Row& r :
         {Row{"%", 2}, Row{"_", 2}, Row{"'", 2}, Row{"nh", 2}, Row{"ZK", 2}, Row{"", 5}, Row{"xyz", 1}}) {
        box->setText(QString::fromUtf8(r.text));
        EXPECT_EQ(rows(w, "lvSimple"), r.rows) << "search " << r.text;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // The row of a phrase: key, image 7, title.
    box->setText("nh");
    const ListRowData row = w.List("lvSimple")->listModel()->at(0);
    EXPECT_EQ(row.key, N("S", simple1));
    EXPECT_EQ(row.icon, 7);
}

// A large panel table is read on a thread of its own: the window shows before the start tab's list
// has its rows, a list waiting for its table shows the busy cursor, and the rows come once read,
// a phrase another workstation committed meanwhile among them. The window's thread reads none of
// the four tables.
TEST_F(BarsInMainTest, LargePanelTablesAreReadAsideAndTheirListsFollow)
{
    struct Panel {
        const char* table;
        DbKind db;
        CatalogueTable held;
        const char* list;
    };
    const Panel panels[] = {
        {"simple", DbKind::Shared, CatalogueTable::Simple, "lvSimple"},
        {"file", DbKind::Shared, CatalogueTable::File, "lvFile"},
        {"tools", DbKind::Personal, CatalogueTable::Tools, "lvTools"},
        {"personal", DbKind::Personal, CatalogueTable::Personal, "lvPersonal"},
    };
    std::map<QString, int> expected;  // the list's rows: the table's and the count row
    std::map<QString, int> readsHere;
    for (const Panel& p : panels) {
        qvtest::InsertNamedRows(p.db, p.table, "条目", int(Catalogue::kReadHereRows));
        const QString count = QStringLiteral("select count(*) from %1").arg(QLatin1String(p.table));
        expected[p.list] = (p.db == DbKind::Shared ? CountShared(count) : CountPersonal(count)) + 1;
        readsHere[p.list] = TheCatalogue().TableReadsHere(p.held);
    }
    TheCatalogue().Reset();
    for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadTools,
                           SettingKey::StartLoadPersonal})
        ts.config.SetText(key, "1");
    // The phrases' read holds after its first part until the other workstation has committed,
    // so that the commit falls within the read however slow the machine is.
    qvtest::HeldRead heldPhrases(CatalogueTable::Simple);
    frmMain w(ts.services);
    w.Start();
    BrowseListView* simple = w.List("lvSimple");
    ASSERT_TRUE(w.isVisible());
    EXPECT_TRUE(CatalogueFill::Waiting(*simple)) << "the start tab's phrases were read before the window showed";
    EXPECT_EQ(rows(w, "lvSimple"), 0);
    EXPECT_EQ(simple->viewport()->cursor().shape(), Qt::BusyCursor);
    QV_WAIT_FOR(heldPhrases.Holding(), "the phrases' read after its first part");
    {
        qvtest::OtherConnection other(folder.file("corvix.dll"));
        EXPECT_EQ(other.run("insert into simple (name) values ('新短语')"), "");
        ++expected["lvSimple"];
    }
    heldPhrases.Release();
    auto filled = [&] {
        for (const Panel& p : panels)
            if (rows(w, p.list) != expected[p.list] || CatalogueFill::Waiting(*w.List(p.list)))
                return false;
        return true;
    };
    QV_WAIT_FOR(filled(), "the four panel lists with every row");
    EXPECT_EQ(simple->listModel()->at(expected["lvSimple"] - 2).title, "新短语");
    EXPECT_NE(simple->viewport()->cursor().shape(), Qt::BusyCursor);
    for (const Panel& p : panels)
        EXPECT_EQ(TheCatalogue().TableReadsHere(p.held), readsHere[p.list]) << p.table << " read on the window's thread";
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// The panel list and its category bar go in the order of the Sort setting as it is when they are
// filled: a Sort the settings window saves while the program runs orders the next fill.
TEST_F(BarsInMainTest, PanelListAndBarFollowASortSavedWhileRunning)
{
    ts.config.SetText(SettingKey::StartLoadSimple, "1");
    frmMain w(ts.services);
    w.Form_Load();
    auto* box = qobject_cast<QLineEdit*>(w.Control("txtSimple"));
    ASSERT_NE(box, nullptr);
    const auto listed = [&] {
        box->setText("xyz");  // a fill of no rows, then the whole table again
        box->setText("");
        QStringList keys;
        for (int i = 0; i + 1 < rows(w, "lvSimple"); ++i)  // the last row counts
            keys << w.List("lvSimple")->listModel()->at(i).key;
        return keys;
    };
    const auto captions = [&] {
        bars.LoadPanelBar(w, CategoryBar::Simple);
        QStringList texts;
        for (XButton* b : bars.Buttons(CategoryBar::Simple))
            texts << b->Caption();
        return texts;
    };
    const QStringList byId = listed();
    ASSERT_EQ(byId.size(), 4);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("问候"), QStringLiteral("售后")}));

    ts.config.SetText(SettingKey::Sort, "2");  // what the settings window's save leaves in the settings
    QStringList reversed = byId;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(listed(), reversed);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("售后"), QStringLiteral("问候")}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

TEST_F(BarsInMainTest, CategoryClickFiltersCountsAndARebuildKeepsTheSelection)
{
    ts.config.SetText(SettingKey::StartLoadSimple, "1");
    frmMain w(ts.services);
    w.Form_Load();
    QList<XButton*> buttons = bars.Buttons(CategoryBar::Simple);
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->Caption(), QStringLiteral("问候"));
    EXPECT_TRUE(w.Geometry().at("picContainerSimple").visible);
    bars.ButtonClick(w, CategoryBar::Simple, 2);
    EXPECT_EQ(w.Selection().txtSimpleTypeId, QString::number(typeB));
    EXPECT_EQ(rows(w, "lvSimple"), 3);
    EXPECT_EQ(useTime("simpletype", typeB), 1);
    EXPECT_EQ(MainCategoryBars::Marker(buttons[1]), QString::number(typeB));
    EXPECT_EQ(buttons[1]->BackColor(), ColoursOf(CategoryBar::Simple).selected);
    EXPECT_EQ(buttons[0]->BackColor(), ColoursOf(CategoryBar::Simple).normal);

    // A rebuild selects the same category again and runs its click.
    w.List("lvSimple")->listModel()->setRows({});
    bars.LoadCategoryBar(w, "Simple");
    buttons = bars.Buttons(CategoryBar::Simple);
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(MainCategoryBars::Marker(buttons[1]), QString::number(typeB));
    EXPECT_EQ(rows(w, "lvSimple"), 3);
    EXPECT_EQ(useTime("simpletype", typeB), 2);
}

TEST_F(BarsInMainTest, DeletingACategoryFromItsOwnButtonsMenuRebuildsInsideTheRelease)
{
    ts.config.SetText(SettingKey::StartLoadSimple, "1");
    frmMain w(ts.services);
    w.Form_Load();
    w.TabStrip1_Click(3);
    w.show();
    menus.during = [&](MainHost& win) {
        const qint64 id = win.Selection().txtSimpleTypeId.toLongLong();
        ExecuteSharedSql("delete from simpletype where id=?", {id});
        bars.LoadCategoryBar(win, "Simple");
    };
    XButton* first = bars.Buttons(CategoryBar::Simple).at(0);
    QTest::mousePress(first, Qt::RightButton, {}, QPoint(3, 3));
    QTest::mouseRelease(first, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(menus.popups, QStringList{"mnuSimpleType"});
    EXPECT_TRUE(menus.states.state("mnuSimpleTypeDel").enabled);
    EXPECT_EQ(w.Selection().g_SimpleNewFrom, NewFrom::CategoryBar);
    ASSERT_EQ(bars.Buttons(CategoryBar::Simple).size(), 1);
    EXPECT_EQ(bars.Buttons(CategoryBar::Simple).at(0)->Tag(), QString::number(typeB));
    // The old buttons go once the release has returned.
    QPointer<XButton> old(first);
    QV_WAIT_FOR(!old, "the deleted category's button to go");

    // An ordinary user: the phrase bar's four items are off.
    g_UserGrade = 0;
    menus.during = nullptr;
    bars.ButtonMouseUp(w, CategoryBar::Simple, 1, 2);
    EXPECT_FALSE(menus.states.state("mnuSimpleTypeNewSimple").enabled);
    EXPECT_FALSE(menus.states.state("mnuSimpleTypeNew").enabled);
}

TEST_F(BarsInMainTest, BigBarGateAndNoStaleSmallBar)
{
    ts.config.SetText(SettingKey::StartInterface, "2");
    frmMain w(ts.services);
    w.Form_Load();
    w.Selection().txtBigid = QString::number(bigX);
    bars.LoadBigType(w);
    const int afterFirst = bars.buildsRun();
    ASSERT_EQ(bars.Buttons(CategoryBar::Big).size(), 3);
    bars.LoadBigType(w);  // no request: only shown again
    EXPECT_EQ(bars.buildsRun(), afterFirst);
    w.setReloadBigBar(true);
    bars.LoadBigType(w);
    EXPECT_GT(bars.buildsRun(), afterFirst);
    EXPECT_FALSE(w.ReloadBigBar());

    // Big X has two small categories; Y has none: its click clears X's small buttons too.
    auto indexOf = [&](qint64 id) {
        const QList<XButton*> big = bars.Buttons(CategoryBar::Big);
        for (int i = 0; i < big.size(); ++i)
            if (big[i]->Tag() == QString::number(id))
                return i + 1;
        return 0;
    };
    const qint64 usesBefore = useTime("type", bigX);
    bars.ButtonClick(w, CategoryBar::Big, indexOf(bigX));
    EXPECT_EQ(bars.Buttons(CategoryBar::Little).size(), 2);
    EXPECT_TRUE(w.Geometry().at("picContainerLittle").visible);
    EXPECT_EQ(useTime("type", bigX), usesBefore + 1);
    EXPECT_EQ(rows(w, "lvQuery"), 5);  // k1..k4 and the count row
    bars.ButtonClick(w, CategoryBar::Big, indexOf(bigY));
    EXPECT_TRUE(bars.Buttons(CategoryBar::Little).isEmpty());
    bars.LoadBigType(w);
    EXPECT_FALSE(w.Geometry().at("picContainerLittle").visible);
}

TEST_F(BarsInMainTest, EntryAndFreeSpaceMenus)
{
    ExecuteSharedSql("delete from simpletype");
    ts.config.SetText(SettingKey::StartLoadSimple, "1");
    ExecuteSharedSql("delete from simple");
    frmMain w(ts.services);
    w.Form_Load();
    ASSERT_EQ(rows(w, "lvSimple"), 1);  // the count row
    w.PanelListEvents()->lv_MouseUp(0, 2, QPoint(1, 1), QPoint());
    ASSERT_EQ(menus.popups, QStringList{"mnuSimple"});
    EXPECT_TRUE(menus.states.state("mnuSimpleNewType").visible);
    EXPECT_FALSE(menus.states.state("mnuSimpleNew").enabled);
    EXPECT_FALSE(menus.states.state("mnuSimpleView").visible);

    // The free space of the big bar: only New category.
    w.Hover()->PanelMouseUp(int(CategoryBar::Big), 2, QPoint());
    EXPECT_EQ(menus.popups.last(), "mnuLvBigType");
    EXPECT_TRUE(menus.states.state("mnuLvBigTypeNew").enabled);
    EXPECT_FALSE(menus.states.state("mnuLvBigTypeNewLittle").enabled);
}

// A right press takes the selection fields exactly as a left press does, before the release pops
// the menu: a right click before any left click pops the rows-state menu for the row under the
// pointer, and one on another row than the left click's names that row. Each of the four lists.
TEST_F(BarsInMainTest, ARightPressTakesTheRowItsMenuActsOn)
{
    Shared("file", {{"name", "保修卡"}, {"extname", "doc"}});
    Personal("personal", {{"name", "备忘"}});
    for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadTools,
                           SettingKey::StartLoadPersonal})
        ts.config.SetText(key, "1");
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    struct Panel {
        int tab;
        const char* list;
        const char* menu;
        const char* view;
        QString BrowseSelection::*field;
        BrowsePanel currentPanel;
    };
    const Panel panels[] = {
        {3, "lvSimple", "mnuSimple", "mnuSimpleView", &BrowseSelection::txtLv2id, BrowsePanel::Simple},
        {4, "lvFile", "mnuRightFile", "mnuRightFileView", &BrowseSelection::txtLvFileid, BrowsePanel::File},
        {5, "lvTools", "mnuToolsPlus", "mnuToolsPlusView", &BrowseSelection::txtLvToolid, BrowsePanel::Tools},
        {6, "lvPersonal", "mnuPersonal", "mnuPersonalView", &BrowseSelection::txtPersonalId, BrowsePanel::Personal},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.list);
        w.TabStrip1_Click(p.tab);
        BrowseListView* lv = w.List(p.list);
        ASSERT_GE(lv->listModel()->rowCount(), 3);  // two entries and the count row
        QV_WAIT_FOR(lv->isVisible() && !lv->visualRect(lv->listModel()->index(1, 2)).isEmpty(),
                    "the list's rows shown");
        const auto key = [&](int row) { return lv->listModel()->row(row + 1).key; };
        const auto click = [&](int row, Qt::MouseButton button) {
            const QPoint at = lv->visualRect(lv->listModel()->index(row, 2)).center();
            QTest::mousePress(lv->viewport(), button, {}, at);
            QTest::mouseRelease(lv->viewport(), button, {}, at);
        };
        // Left over from a query-list row: the panel's commands must not read that one.
        w.Selection().g_PanelItemOpenFrom = OpenFrom::Query;
        w.Selection().g_CurrentPanel = BrowsePanel::Query;
        menus.popups.clear();
        menus.during = [&](MainHost& win) {
            EXPECT_EQ(win.Selection().*p.field, key(1)) << "while the menu is open";
            EXPECT_EQ(win.Selection().g_PanelItemOpenFrom, OpenFrom::Own);
            EXPECT_EQ(win.Selection().g_CurrentPanel, p.currentPanel);
        };
        click(1, Qt::RightButton);  // before any left click
        QV_WAIT_FOR(menus.popups.size() == 1, "the menu of the right-clicked row");
        EXPECT_EQ(menus.popups.last(), p.menu);
        EXPECT_TRUE(menus.states.state(p.view).visible);

        click(0, Qt::LeftButton);
        QV_WAIT_FOR(w.Selection().*p.field == key(0), "the first row taken by the left click");
        click(1, Qt::RightButton);
        QV_WAIT_FOR(menus.popups.size() == 2, "the menu of the second row");
        EXPECT_EQ(w.Selection().*p.field, key(1));
        menus.during = nullptr;
    }
}

// A list never filled has no rows at all, not even its count row: a right click on it pops
// nothing. Once filled it has its count row, and the same click pops the empty-state menu.
TEST_F(BarsInMainTest, AListNeverFilledPopsNothing)
{
    ExecuteSharedSql("delete from simple");
    ts.config.SetText(SettingKey::StartLoadSimple, "0");
    frmMain w(ts.services);
    w.Form_Load();
    w.TabStrip1_Click(3);
    w.show();
    BrowseListView* lv = w.List("lvSimple");
    ASSERT_EQ(lv->listModel()->rowCount(), 0);
    QV_WAIT_FOR(lv->isVisible(), "the phrase list shown");
    const QPoint at(10, 10);
    QTest::mousePress(lv->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(lv->viewport(), Qt::RightButton, {}, at);
    bool settled = false;
    QTimer::singleShot(0, [&] { settled = true; });  // after the release's own queued handler
    QV_WAIT_FOR(settled, "the release handled");
    EXPECT_TRUE(menus.popups.isEmpty());

    qobject_cast<QLineEdit*>(w.Control("txtSimple"))->setText("xyz");  // a search fills it
    ASSERT_EQ(lv->listModel()->rowCount(), 1);
    QTest::mousePress(lv->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(lv->viewport(), Qt::RightButton, {}, at);
    QV_WAIT_FOR(!menus.popups.isEmpty(), "the empty-state menu");
    EXPECT_EQ(menus.popups, QStringList{"mnuSimple"});
    EXPECT_FALSE(menus.states.state("mnuSimpleView").visible);
    EXPECT_FALSE(menus.states.state("mnuSimpleEdit").enabled);
}

TEST_F(BarsInMainTest, HeaderAnswersAndWheelCaptureOfTheViews)
{
    frmMain w(ts.services);
    w.Form_Load();
    EXPECT_TRUE(IsListViewHeaderHooked(w.List("lvQuery")));
    EXPECT_TRUE(IsListViewHeaderHooked(w.List("lvTools")));
    EXPECT_FALSE(IsListViewHeaderHooked(w.List("lvFile")));
    EXPECT_TRUE(OfferHeaderEvent(w.List("lvQuery"), kHeaderBeginTrack, 5));
    EXPECT_FALSE(OfferHeaderEvent(w.List("lvQuery"), kHeaderBeginTrack, 3));
    EXPECT_TRUE(OfferHeaderEvent(w.List("lvTools"), kHeaderBeginTrack, 4));
    EXPECT_FALSE(OfferHeaderEvent(w.List("lvSimple"), kHeaderClick, 1));

    // Inside lvSimple: the hook is aimed at its viewport; a move outside removes it.
    PointerHover* hover = w.Hover();
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(wheel.WheelWindow(), w.TreeView1()->viewport());
    hover->ListViewHover(1, 600, 600);
    EXPECT_TRUE(wheel.Installed());
    EXPECT_EQ(wheel.WheelTarget(), kWheelSimple);
    EXPECT_EQ(wheel.WheelWindow(), w.List("lvSimple")->viewport());
    hover->ListViewHover(1, 10, 600);
    EXPECT_FALSE(wheel.Installed());
    EXPECT_FALSE(hover->listCaptured());
    // A bar panel captures only through its visible scroll bar (the event filter checks it).
    hover->TrackWheelCapture(int(CategoryBar::Tools), 100, 100);
    EXPECT_TRUE(wheel.Installed());
    EXPECT_EQ(wheel.WheelTarget(), kWheelBarTools);
    hover->TrackWheelCapture(int(CategoryBar::Tools), 100, 1e6);
    EXPECT_FALSE(wheel.Installed());
}

TEST_F(BarsInMainTest, BalloonFollowsLongTitlesAndGoesBelowTheRows)
{
    ExecuteSharedSql("delete from simple");
    const QString longA = QString("很长的标题甲").repeated(12);
    const QString longB = QString("很长的标题乙").repeated(12);
    Shared("simple", {{"name", longA}, {"serialnum", 1}});
    Shared("simple", {{"name", longB}, {"serialnum", 2}});
    Shared("simple", {{"name", "短"}, {"serialnum", 3}});
    ts.config.SetText(SettingKey::StartLoadSimple, "1");
    ts.config.SetText(SettingKey::WinToolTip, "1");
    frmMain w(ts.services);
    w.Form_Load();
    w.TabStrip1_Click(3);
    w.show();
    BrowseListView* lv = w.List("lvSimple");
    ASSERT_EQ(lv->listModel()->rowCount(), 4);
    clsTooltip* tip = w.Tooltip();
    PointerHover* hover = w.Hover();
    // Point at the title cell of row r and run the hover as the list's mouse move does. The
    // balloon goes by the move's own place, not by asking where the pointer is now (the pointer
    // is left far from the list).
    QCursor::setPos(lv->viewport()->mapToGlobal(QPoint(-500, -500)));
    auto hoverRow = [&](int r) {
        const QRect cell = lv->visualRect(lv->model()->index(r, 2));
        const QPoint p = cell.isValid()
                             ? cell.center()
                             : QPoint(lv->header()->sectionViewportPosition(2) + 10, lv->viewport()->height() - 2);
        const QPoint inList = lv->viewport()->mapTo(lv, p);
        hover->ListViewHover(1, inList.x() * 15.0, inList.y() * 15.0);
    };
    hoverRow(0);
    ASSERT_TRUE(tip->IsAttached());
    EXPECT_EQ(tip->TipText(), longA);
    hoverRow(1);
    EXPECT_EQ(tip->TipText(), longB);
    EXPECT_TRUE(tip->IsAttached());
    hoverRow(2);  // a title that fits
    EXPECT_FALSE(tip->IsAttached());
    hoverRow(0);
    ASSERT_TRUE(tip->IsAttached());
    hoverRow(50);  // below the last row
    EXPECT_FALSE(tip->IsAttached());

    ts.config.SetText(SettingKey::WinToolTip, "0");
    hover->ListViewHover(1, 10, 600);  // outside first, so the next move captures again
    hoverRow(0);
    EXPECT_FALSE(tip->IsAttached());
    EXPECT_TRUE(wheel.Installed());
}

TEST_F(BarsInMainTest, TreeToolTipFollowsTheHoveredNodeAndKeepsTheLast)
{
    ts.config.SetText(SettingKey::TreeToolTip, "1");
    ts.config.SetText(SettingKey::StartInterface, "1");
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    QTreeView* tree = w.TreeView1();
    ASSERT_GT(qvtest::TopLevelCount(tree), 1);
    auto hoverAt = [&](QPoint viewportPos) {
        const QPoint inTree = tree->viewport()->mapTo(tree, viewportPos);
        w.Hover()->TreeHover(inTree.x() * 15.0, inTree.y() * 15.0);
    };
    qvtest::TreeNode second = qvtest::TopLevel(tree, 1);
    hoverAt(qvtest::NodeRect(tree, second).center());
    EXPECT_EQ(tree->toolTip(), second->text(0));
    EXPECT_TRUE(w.Hover()->treeCaptured());
    hoverAt(QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 30));  // no node there
    EXPECT_EQ(tree->toolTip(), second->text(0));
    // The tree's own tooltip shows, ahead of the filter that swallows the item tips.
    QHelpEvent help(QEvent::ToolTip, qvtest::NodeRect(tree, second).center(),
                    tree->viewport()->mapToGlobal(qvtest::NodeRect(tree, second).center()));
    QCoreApplication::sendEvent(tree->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), second->text(0));
    QToolTip::hideText();
}

// At each font size every button is wide enough for its caption in the button's own font.
TEST_F(BarsInMainTest, NoCaptionIsClippedAtAnyFontSize)
{
    Shared("simpletype", {{"name", "很长的分类名称超过宽度的限制"}, {"serialnum", 3}});
    Shared("simpletype", {{"name", "WWWWWWWWWW"}, {"serialnum", 4}});
    Shared("simpletype", {{"name", "i"}, {"serialnum", 5}});
    for (const char* size : {"small", "middle", "big"}) {
        SCOPED_TRACE(size);
        ts.config.SetText(SettingKey::MainFontSize, size);
        ts.config.SetText(SettingKey::StartLoadSimple, "1");
        frmMain w(ts.services);
        w.Form_Load();
        const QList<XButton*> buttons = bars.Buttons(CategoryBar::Simple);
        ASSERT_EQ(buttons.size(), 5);
        for (XButton* b : buttons)
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->Caption()), b->width())
                << b->Caption().toStdString() << " in " << b->width() << " px";
    }
}

// A rebuilt bar starts at its top: its scroll bar's value too, so the next notch moves 20 from 0.
TEST_F(BarsInMainTest, RebuildResetsTheScrollBarToTheTop)
{
    for (int t = 0; t < 40; ++t)
        Shared("simpletype", {{"name", QString("分类%1").arg(t)}, {"serialnum", 10 + t}});
    ts.config.SetText(SettingKey::StartLoadSimple, "1");
    frmMain w(ts.services);
    w.Form_Load();
    auto* scroll = qobject_cast<VertScroll*>(w.Control("vScrollSimple"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(w.Geometry().at("vScrollSimple").visible);
    scroll->SetValue(60);
    ASSERT_EQ(scroll->Value(), 60);
    EXPECT_LT(w.Geometry().at("picCtrlSimple").rect.top, 0);
    bars.LoadCategoryBar(w, "Simple");
    EXPECT_EQ(scroll->Value(), 0);
    EXPECT_EQ(w.Geometry().at("picCtrlSimple").rect.top, 0);
    scroll->SetValue(scroll->Value() + 20);
    EXPECT_EQ(scroll->Value(), 20);
}
