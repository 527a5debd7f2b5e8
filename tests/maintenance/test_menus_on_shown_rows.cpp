// The menus of the main window's lists act only on rows of the answer to the text typed, and on
// the row they were opened on. While a search still awaits its rows (the table read again after
// another workstation's commit, held here after its first part), the rows of the text before stay
// on screen greyed: a right click on one of them pops no menu, so its delete deletes nothing.
// Once the new rows are shown their menus work, and the delete's question names the title it
// deletes. A menu opened on a row keeps to it when, before its command runs, an answer replaces
// the rows and the list's selection has moved to a row that took its place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app/globals.h"
#include "data/database.h"
#include "held_read.h"
#include "maintenance/frm_skin_menu.h"
#include "many_rows.h"
#include "other_connection.h"
#include "qstring_print.h"
#include "program/program_menu_host.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_fixture.h"

namespace {

// The data windows' host over the real main window: its selection is the window's own.
struct WindowDataHost : qvtest::FakeDataWindowHost {
    frmMain* window = nullptr;
    BrowseSelection* MainSelection() override { return window ? &window->Selection() : &selection; }
};

class MenusOnShownRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        qvtest::StartOnTab(ts.config, "2", "0");
        for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadTools,
                               SettingKey::StartLoadPersonal, SettingKey::StartHotKey})
            ts.config.SetText(key, "0");
        EnsureDatabases();
        // Tables too large to read on the window's thread: a commit elsewhere has them read aside.
        qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("qa"), kRows);
        qvtest::InsertNamedRows(DbKind::Shared, "simple", QStringLiteral("qb"), kRows);
        ts.services.dataHost = &host;
        ts.services.menus = &form;
        ts.services.categoryBars = &bars;
        form.SetMenuRunner([this](QMenu& menu, const QPoint&) -> QAction* {
            shown << menu.objectName();
            if (duringMenu)
                duringMenu();
            return form.Item(choose);
        });
    }
    void TearDown() override
    {
        ts.services.menus = nullptr;
        ts.services.dataHost = &ts.dataHost;
    }
    // Another workstation's commit to every row of the table, more rows than the file's log of
    // changed rows is read for: the next search reads the table again.
    static void CommitElsewhere(const char* table)
    {
        qvtest::OtherConnection other(DbPath(DbKind::Shared));
        ASSERT_EQ(other.run(QString("update %1 set pycode='QV'").arg(table)), "");
    }
    static int Rows(const char* table, const QString& name)
    {
        return CountShared(QStringLiteral("select count(0) from %1 where name=?").arg(QLatin1String(table)), {name});
    }
    // A right click on the title of row `row` (1-based) of the list.
    static void RightClick(BrowseListView* list, int row)
    {
        const QRect cell = list->visualRect(list->model()->index(row - 1, 0));
        const QPoint at(cell.left() + list->iconSize().width() + 30, cell.center().y());
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
    }
    static QString FirstTitle(BrowseListView* list)
    {
        return list->listModel()->rowCount() == 2 ? list->listModel()->cellText(1, 2) : QString();
    }
    // Types `text` into the box (replacing what it holds) and waits for its one row.
    static void Search(QLineEdit* box, BrowseListView* list, const QString& text)
    {
        box->setText(text);
        QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && FirstTitle(list) == text,
                    "the row of " + text.toStdString() + ", not " + FirstTitle(list).toStdString() + " of " +
                        std::to_string(list->listModel()->rowCount()) + " rows");
    }

    static constexpr int kRows = 3 * int(Catalogue::kReadHereRows);
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    WindowDataHost host;
    MainCategoryBars bars{ts.run, ts.config};
    ProgramMenuHost menuHost{ts.services};
    frmSkinMenu form{ts.services, &menuHost};
    QStringList shown;                   // the menus popped, in order
    QString choose;                      // the item the menu's user chooses
    std::function<void()> duringMenu;    // what happens while the menu is open
};

}  // namespace

TEST_F(MenusOnShownRowsTest, ARightClickDeleteOnRowsOfTheTextBeforeDeletesNothing)
{
    const struct {
        int tab;
        const char* box;
        const char* list;
        const char* table;
        const char* menu;
        const char* del;
        const char* question;
        const char* earlier;  // each finds one row
        const char* later;
    } cases[] = {
        {2, "txtName", "lvQuery", "knowledge", "mnuRightQuery", "mnuRightQueryDel", "您确认要删除此条记录吗?",
         "qa12345", "qa6789"},
        {3, "txtSimple", "lvSimple", "simple", "mnuSimple", "mnuSimpleDel", "您确认要删除此记录吗?", "qb12345",
         "qb6789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const QString earlier = QString::fromUtf8(c.earlier), later = QString::fromUtf8(c.later);
        frmMain w(ts.services);
        host.window = &w;
        host.main = &w;
        host.mainHost = &w;
        w.Form_Load();
        w.TabStrip1_Click(c.tab);
        w.show();
        auto* box = qobject_cast<QLineEdit*>(w.Control(c.box));
        BrowseListView* list = w.List(c.list);
        ASSERT_TRUE(box && list);
        ASSERT_NO_FATAL_FAILURE(Search(box, list, earlier));
        shown.clear();
        ts.messages.questions.clear();
        choose = c.del;

        ASSERT_NO_FATAL_FAILURE(CommitElsewhere(c.table));
        {
            qvtest::HeldRead held(CatalogueTable(c.tab == 2 ? CatalogueTable::Knowledge : CatalogueTable::Simple));
            box->selectAll();
            QTest::keyClicks(box, later);
            QV_WAIT_FOR(held.Holding() && CatalogueFill::Waiting(*list), "the search waits for the table's read");
            ASSERT_EQ(FirstTitle(list), earlier) << "the earlier row still shown";
            ASSERT_TRUE(list->RowsBehind());
            ts.messages.answer("yes");
            RightClick(list, 1);
            // The release's handler runs a turn later, before the held read's rows come in.
            held.Release();
            QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && FirstTitle(list) == later, "the new row");
        }
        EXPECT_EQ(shown, QStringList{}) << "a menu popped on a row of the text before";
        EXPECT_EQ(Rows(c.table, earlier), 1) << "the earlier search's row was deleted";
        EXPECT_EQ(ts.messages.questions, QStringList{});

        // The new row's menu works, and its question names the title it deletes.
        ts.messages.answer("yes");
        RightClick(list, 1);
        QV_WAIT_FOR(shown == QStringList{c.menu} && Rows(c.table, later) == 0, "the new row deleted from its menu");
        EXPECT_EQ(ts.messages.questions, QStringList{QString::fromUtf8(c.question) + "\r\n" + later});
        EXPECT_EQ(Rows(c.table, earlier), 1);
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        w.hide();
        host.window = nullptr;
        host.main = nullptr;
        host.mainHost = nullptr;
    }
}

TEST_F(MenusOnShownRowsTest, ACommandActsOnTheRowItsMenuWasOpenedOn)
{
    frmMain w(ts.services);
    host.window = &w;
    host.main = &w;
    host.mainHost = &w;
    w.Form_Load();
    w.TabStrip1_Click(2);
    w.show();
    auto* box = qobject_cast<QLineEdit*>(w.Control("txtName"));
    BrowseListView* list = w.List("lvQuery");
    ASSERT_TRUE(box && list);
    ASSERT_NO_FATAL_FAILURE(Search(box, list, "qa12345"));

    // While the menu is open, the answer to another text replaces the rows and the list's
    // selection follows its new current row.
    duringMenu = [&] {
        ASSERT_NO_FATAL_FAILURE(Search(box, list, "qa6789"));
        list->setCurrentRow(1);
        w.Panels()->lvQuery_GotFocus();
        ASSERT_EQ(w.Selection().txtLvCaption, "qa6789") << "the selection did not move to the new row";
    };
    choose = "mnuRightQueryDel";
    ts.messages.answer("yes");
    RightClick(list, 1);
    QV_WAIT_FOR(shown == QStringList{"mnuRightQuery"} && Rows("knowledge", "qa12345") == 0,
                "the row the menu was opened on deleted");
    EXPECT_EQ(Rows("knowledge", "qa6789"), 1) << "the row that took its place was deleted";
    EXPECT_EQ(ts.messages.questions, QStringList{"您确认要删除此条记录吗?\r\nqa12345"});
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
    w.hide();
    host.window = nullptr;
    host.main = nullptr;
    host.mainHost = nullptr;
}
