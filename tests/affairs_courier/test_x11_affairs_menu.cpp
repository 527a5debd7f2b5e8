// The company-affairs and courier-link managers as a user reaches them on a real X display with
// openbox: the management menu popped with the real pointer on the main window's "管理" button,
// the item clicked, and in the window that opens a row loaded by a real left click on it and
// the window closed by its close image. With "查询" ticked by a click, a clicked affair is changed by
// "编辑" and another deleted by "删除".
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>

#include "affairs_courier/frm_affairs.h"
#include "affairs_courier/frm_express.h"
#include "app/globals.h"
#include "app/typed_settings.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/limited_edit.h"
#include "ui/main/jc_button.h"
#include "maintenance/x11_menu_steps.h"
#include "db_settings.h"

namespace {

using qvtest::ClickAt;
using qvtest::Step;
using qvtest::Xdo;

class AffairsMenuX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::QueryBarShowFlag, "0");
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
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

    // The screen point of the affair's title cell; nothing while it is not listed.
    static std::optional<QPoint> TitleCell(frmAffairs& m, qint64 id)
    {
        BrowseListView* list = m.ListView1();
        const int row = list->listModel()->indexOfKey(QString::number(id));
        if (row == 0)
            return std::nullopt;
        const QRect r = list->visualRect(list->listModel()->index(row - 1, 1));
        return r.isEmpty() ? std::nullopt : std::optional<QPoint>(list->viewport()->mapToGlobal(r.center()));
    }
    static QString Stored(qint64 id)
    {
        const QList<QSqlRecord> rows = QueryRowsShared("select name,description from type where id=?", {id});
        return rows.isEmpty() ? QStringLiteral("(gone)")
                              : rows[0].value(0).toString() + "|" + rows[0].value(1).toString();
    }
    // In the open manager: "查询" ticked, `other` clicked and changed by "编辑", `affair` clicked
    // and deleted by "删除".
    void EditAndDeleteWhileSearching(frmAffairs& m, qint64 other);

    qint64 affair = 0, link = 0;
    bool worked = false;
};

void AffairsMenuX11::EditAndDeleteWhileSearching(frmAffairs& m, qint64 other)
{
    ASSERT_TRUE(ClickAt(m.chkQuery()));
    QV_WAIT_FOR(m.chkQuery()->Value() == 1, "查询 ticked by the click");

    // A click on the other affair loads it; the list stays.
    std::optional<QPoint> at = TitleCell(m, other);
    ASSERT_TRUE(at);
    ASSERT_TRUE(Click(*at, 1));
    QV_WAIT_FOR(m.txtAffairsName()->text() == "报销", "the clicked affair's title in the box");
    QV_WAIT_FOR(qvtest::CaughtUpWithServer(), "every event of the click handled");
    EXPECT_EQ(m.LoadedId(), other);
    EXPECT_EQ(m.RowCount(), 2);

    // Its description typed, "编辑".
    QPlainTextEdit* describe = m.txtAffairsDescribe();
    ASSERT_TRUE(ClickAt(describe));
    QV_WAIT_FOR(describe->hasFocus(), "the description box focused by the click");
    ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}));
    QV_WAIT_FOR(describe->toPlainText().isEmpty(), "the description emptied");
    ASSERT_TRUE(Xdo({"type", "--delay", "30", "monthly"}));
    QV_WAIT_FOR(describe->toPlainText() == "monthly", "the typed description");
    ASSERT_TRUE(ClickAt(m.findChild<XPCmdButton*>("btnAffairsEdit")));
    QV_WAIT_FOR(!ts.messages.messages.isEmpty(), "the answer to 编辑");
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(Stored(other), "报销|monthly");
    EXPECT_EQ(Stored(affair), "请假|流程");

    // A click on the first affair, "删除", answered "yes".
    at = TitleCell(m, affair);
    ASSERT_TRUE(at);
    ASSERT_TRUE(Click(*at, 1));
    QV_WAIT_FOR(m.txtAffairsName()->text() == "请假", "the first affair's title in the box");
    QV_WAIT_FOR(qvtest::CaughtUpWithServer(), "every event of the click handled");
    ts.messages.answer("yes");
    ASSERT_TRUE(ClickAt(m.findChild<XPCmdButton*>("btnAffairsDel")));
    QV_WAIT_FOR(ts.messages.questions.size() == 1, "the delete question");
    QV_WAIT_FOR(Stored(affair) == "(gone)", "the first affair deleted");
    EXPECT_EQ(Stored(other), "报销|monthly");
    EXPECT_FALSE(TitleCell(m, affair));
    worked = true;
}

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

TEST_F(AffairsMenuX11, WithQueryTickedAClickedAffairIsEditedAndDeleted)
{
    const qint64 other = InsertRowShared("type", {{"name", "报销"}, {"description", "单据"}, {"flag", 0}, {"itemid", 3}});
    JcButton* manage = w->Button("btnManage");
    Step pick([this] { return Showing("mnuManage"); }, [this] { PickItem("mnuManageAffairs"); }, "the manage menu");
    Step open(
        [&] {
            auto* m = Shown<frmAffairs>();
            return m && m->RowCount() == 2 && qvtest::CaughtUpWithServer();
        },
        [&] {
            auto* m = Shown<frmAffairs>();
            EditAndDeleteWhileSearching(*m, other);
            if (m->isVisible())
                m->close();  // the window must end for the test to end
        },
        "the company-affairs manager opened by the manage menu");
    ASSERT_TRUE(Click(manage->mapToGlobal(manage->rect().center()), 1));
    QV_WAIT_FOR(pick.done() && open.done() && AllClosed(), "the manager worked and closed");
    EXPECT_TRUE(worked);
}

}  // namespace
