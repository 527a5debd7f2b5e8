// The company-affairs and courier-link managers as a user reaches them on a real X display with
// openbox: the management menu popped with the real pointer on the main window's "管理" button,
// the item clicked, and in the window that opens a row loaded by a real left click on it and
// the window closed by its close image.
#include <gtest/gtest.h>

#include <QLabel>

#include "affairs_courier/frm_affairs.h"
#include "affairs_courier/frm_express.h"
#include "app/globals.h"
#include "data/database.h"
#include "ui/browse/list_model.h"
#include "ui/common/limited_edit.h"
#include "ui/main/jc_button.h"
#include "maintenance/x11_menu_steps.h"

namespace {

using qvtest::Step;

class AffairsMenuX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        g_QueryBarShowFlag = "0";
        g_Sort = "1";
        affair = InsertRowShared("type", {{"name", "请假"}, {"description", "流程"}, {"flag", 0},
                                          {"url", "www.example.com/leave"}, {"itemid", 3}});
        link = InsertRowShared("type", {{"name", "顺丰"}, {"url", "https://sf.example.com"}, {"flag", 1}, {"itemid", 4}});
        WireMenus();
        ASSERT_NO_FATAL_FAILURE(OpenMain());
    }

    // The manage menu popped by a left click on "管理", `item` picked; once the manager is on the
    // screen its first row is clicked with the real pointer, `loaded` awaited, and the window
    // closed by its close image.
    template <typename W>
    void ManagerThroughMenu(const char* item, const std::function<bool(W&)>& loaded, const char* what)
    {
        JcButton* manage = w->Button("btnManage");
        const QPoint at = manage->mapToGlobal(manage->rect().center());
        Step pick([this] { return Showing("mnuManage"); }, [this, item] { PickItem(item); }, "the manage menu");
        W* shown = nullptr;
        std::unique_ptr<Step> closed;
        Step open([&] { return (shown = Shown<W>()) != nullptr && shown->RowCount() == 1 && qvtest::CaughtUpWithServer(); },
                  [&] {
                      BrowseListView* list = shown->ListView1();
                      const QRect cell = list->visualRect(list->model()->index(0, 1));
                      EXPECT_TRUE(Click(list->viewport()->mapToGlobal(cell.center()), 1));
                      closed = std::make_unique<Step>(
                          [&] { return loaded(*shown); },
                          [&] {
                              auto* image = shown->template findChild<QLabel*>(QStringLiteral("imgClose"));
                              ASSERT_TRUE(image && image->isVisible());
                              EXPECT_TRUE(Click(image->mapToGlobal(image->rect().center()), 1));
                          },
                          what);
                  },
                  std::string("the window opened by ") + item);
        ASSERT_TRUE(Click(at, 1));
        QV_WAIT_FOR(pick.done() && open.done() && closed && closed->done() && AllClosed(),
                    std::string("the window opened by ") + item + " worked and closed");
    }

    qint64 affair = 0, link = 0;
};

TEST_F(AffairsMenuX11, ManageItemsOpenTheManagersAndARealClickLoadsARow)
{
    ASSERT_NO_FATAL_FAILURE(ManagerThroughMenu<frmAffairs>(
        "mnuManageAffairs",
        [&](frmAffairs& m) { return m.LoadedId() == affair && m.txtAffairsName()->text() == "请假"; },
        "the affair loaded by the click"));
    ASSERT_NO_FATAL_FAILURE(ManagerThroughMenu<frmExpress>(
        "mnuManageExpress",
        [&](frmExpress& m) { return m.LoadedId() == link && m.txtExpressUrl()->text() == "https://sf.example.com"; },
        "the courier link loaded by the click"));
}

}  // namespace
