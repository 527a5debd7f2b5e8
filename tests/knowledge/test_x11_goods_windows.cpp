// The small-category manager on a real X display with openbox, opened through the program's
// opener table as the management menu opens it, beside the real main window: a user types a name,
// picks the big category in the combo with real keys and clicks "新增", renames the small category
// and deletes it, answering the program's own message and confirmation boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/frm_goods.h"
#include "test_wait.h"
#include "ui/common/limited_edit.h"
#include "ui/common/message_boxes.h"
#include "program/view_windows.h"
#include "x11_box_answer.h"
#include "x11_program_fixture.h"
#include "x11_manager_steps.h"
#include "x11_tools.h"
#include "db_settings.h"

namespace {

using qvtest::BoxAnswer;
using qvtest::ClickAt;
using qvtest::Xdo;

class GoodsWindowsX11 : public qvtest::X11ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        g_UserGrade = 1;
        ts.config.SetText(SettingKey::TypeDelMode, "0");
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        InsertRowShared("type", {{"name", "甲"}, {"itemid", 2}, {"serialnum", 1}});
        big2 = InsertRowShared("type", {{"name", "乙"}, {"itemid", 2}, {"serialnum", 2}});
        ts.services.messages = &boxes;
        ASSERT_NO_FATAL_FAILURE(OpenMain());
    }

    std::optional<QPoint> RowPoint(const QString& name) const
    {
        return qvtest::ManagerRowPoint(manager->ListView1(), 2, name);
    }
    void TypeName(const QString& text) { qvtest::TypeIntoBox(desktop, manager, manager->txtGoodsName(), text); }
    // Gives the combo the focus with Tab from the name box and steps to the second big category.
    void PickSecondBig()
    {
        ASSERT_TRUE(ClickAt(manager->txtGoodsName()));
        QV_WAIT_FOR(manager->txtGoodsName()->hasFocus(), "the name box focused");
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "Tab"}));
        QV_WAIT_FOR(manager->cbGoodsType()->hasFocus(), "the combo focused by Tab");
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "Home", "Down", "Down"}));
        QV_WAIT_FOR(manager->BigId() == QString::number(big2), "the second big category picked");
    }

    void Work()
    {
        QV_WAIT_FOR(manager->windowHandle() && manager->windowHandle()->isExposed() && InPlace(*manager),
                    "the manager on the screen where the window manager put it");
        ASSERT_NO_FATAL_FAILURE(PickSecondBig());
        ASSERT_NO_FATAL_FAILURE(TypeName("Refunds"));
        ASSERT_TRUE(ClickAt(manager->btnGoodsadd()));
        std::optional<QPoint> at;
        QV_WAIT_FOR((at = RowPoint("Refunds")).has_value(), "the new row");
        EXPECT_EQ(CountShared("select count(0) from goods where name='Refunds' and typeid=?", {big2}), 1);

        ASSERT_TRUE(ClickAt(*at));
        QV_WAIT_FOR(manager->GoodsId().has_value() && manager->txtGoodsName()->text() == "Refunds", "the row chosen");
        ASSERT_NO_FATAL_FAILURE(TypeName("Returns"));
        {
            BoxAnswer message(desktop, "frmMessage");
            ASSERT_TRUE(ClickAt(manager->btnGoodsEdit()));
            QV_WAIT_FOR(message.answered(), "the success message answered");
            EXPECT_EQ(message.text(), "编辑成功!");
        }
        // The window manager hands the focus back once it has let the box go; a click before that
        // can land on the box's frame.
        QV_WAIT_FOR(qvtest::ActiveWindow() == quint64(manager->winId()), "the manager active again");
        ASSERT_TRUE(qvtest::CaughtUpWithServer());
        QV_WAIT_FOR((at = RowPoint("Returns")).has_value(), "the renamed row");

        ASSERT_TRUE(ClickAt(*at));
        QV_WAIT_FOR(manager->GoodsId().has_value() && manager->txtGoodsName()->text() == "Returns", "the row chosen");
        {
            BoxAnswer question(desktop, "frmComfirm");
            ASSERT_TRUE(ClickAt(manager->btnGoodsDel()));
            QV_WAIT_FOR(question.answered(), "the delete question answered");
            EXPECT_EQ(question.text(), "您确认要删除此小类吗?");
        }
        QV_WAIT_FOR(manager->RowCount() == 0, "the deleted row gone");
        EXPECT_EQ(CountShared("select count(0) from goods"), 0);
        worked = true;
    }

    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
    frmGoods* manager = nullptr;
    qint64 big2 = 0;
    bool worked = false;
};

TEST_F(GoodsWindowsX11, AddRenameAndDeleteThroughTheOpenerTable)
{
    QTimer finder;
    finder.setInterval(10);
    QObject::connect(&finder, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<frmGoods*>(top); w && w->IsLoaded()) {
                finder.stop();
                manager = w;
                Work();
                manager->close();
                return;
            }
    });
    finder.start();
    // As the management menu opens it: returns when the window has closed.
    ASSERT_TRUE(ProgramDataWindowOpeners().Open(QStringLiteral("frmGoods"), ts.services));
    EXPECT_TRUE(worked);
    EXPECT_FALSE(ts.run.subWindowOpen);
}

}  // namespace
