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
#include <QMap>
#include <QMenu>
#include <QTest>

#include "app/globals.h"
#include "data/database.h"
#include "earlier_search_rows.h"
#include "held_read.h"
#include "maintenance/frm_skin_menu.h"
#include "qstring_print.h"
#include "program/program_menu_host.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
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
        qvtest::StartOnTabWithNothingLoaded(ts.config, "2");
        EnsureDatabases();
        // Tables too large to read on the window's thread: a commit elsewhere has them read aside.
        qvtest::InsertEarlierSearchRows();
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
    static int Rows(const char* table, const QString& name)
    {
        return CountShared(QStringLiteral("select count(0) from %1 where name=?").arg(QLatin1String(table)), {name});
    }
    // A right click on the title of row `row` (1-based) of the list.
    static void RightClick(BrowseListView* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, qvtest::RowTitlePoint(list, row));
    }
    // The main window on the tab, shown, with the data windows' host over it.
    void Open(frmMain& w, int tab)
    {
        host.window = &w;
        host.main = &w;
        host.mainHost = &w;
        w.Form_Load();
        w.TabStrip1_Click(tab);
        w.show();
    }
    void Close(frmMain& w)
    {
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        w.hide();
        host.window = nullptr;
        host.main = nullptr;
        host.mainHost = nullptr;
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
    // The menu of each list's rows, its delete and the delete's question.
    const QMap<QString, QStringList> menus{
        {"lvQuery", {"mnuRightQuery", "mnuRightQueryDel", "您确认要删除此条记录吗?"}},
        {"lvSimple", {"mnuSimple", "mnuSimpleDel", "您确认要删除此记录吗?"}},
    };
    for (const qvtest::EarlierSearchList& c : qvtest::kEarlierSearchLists) {
        SCOPED_TRACE(c.list);
        const QString earlier = QString::fromUtf8(c.earlier), later = QString::fromUtf8(c.later);
        const QStringList menu = menus.value(c.list);
        frmMain w(ts.services);
        Open(w, c.tab);
        auto* box = qobject_cast<QLineEdit*>(w.Control(c.box));
        BrowseListView* list = w.List(c.list);
        ASSERT_TRUE(box && list);
        ASSERT_NO_FATAL_FAILURE(Search(box, list, earlier));
        shown.clear();
        ts.messages.questions.clear();
        choose = menu[1];

        ASSERT_NO_FATAL_FAILURE(qvtest::CommitElsewhere(c.table));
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
        QV_WAIT_FOR(shown == QStringList{menu[0]} && Rows(c.table, later) == 0, "the new row deleted from its menu");
        EXPECT_EQ(ts.messages.questions, QStringList{menu[2] + "\r\n" + later});
        EXPECT_EQ(Rows(c.table, earlier), 1);
        Close(w);
    }
}

TEST_F(MenusOnShownRowsTest, ACommandActsOnTheRowItsMenuWasOpenedOn)
{
    frmMain w(ts.services);
    Open(w, 2);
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
    Close(w);
}
