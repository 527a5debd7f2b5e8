// The phrase-category manager on a real X display with openbox, opened as the management menu
// opens it, beside the real main window that shows the phrase panel: a user types a name and
// clicks "新增", renames the category and deletes it with the real pointer and keys, answers the
// program's own message and confirmation boxes, and the main window's phrase bar follows each
// change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "controls/xbutton.h"
#include "controls/xp_cmd_button.h"
#include "phrases_tools/frm_simple_type.h"
#include "test_wait.h"
#include "ui/common/limited_edit.h"
#include "ui/common/message_boxes.h"
#include "x11_box_answer.h"
#include "x11_manager_steps.h"
#include "x11_program_fixture.h"
#include "db_settings.h"

namespace {

using qvtest::ClickAt;
using qvtest::Xdo;
using qvtest::BoxAnswer;

class CategoryWindowsX11 : public qvtest::X11ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        g_UserGrade = 1;
        ts.config.SetText(SettingKey::StartInterface, "3");  // the phrase panel, its bar built at start
        ts.config.SetText(SettingKey::StartLoadSimple, "1");
        ts.config.SetText(SettingKey::TypeDelMode, "0");
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        InsertRowShared("simpletype", {{"name", "Greetings"}, {"serialnum", 1}});
        ts.services.messages = &boxes;
        categoryBars = &bars;
        ASSERT_NO_FATAL_FAILURE(OpenMain());
    }
    void TearDown() override
    {
        manager.reset();
        X11ProgramTest::TearDown();
    }

    QStringList BarCaptions() const
    {
        QStringList captions;
        for (XButton* b : bars.Buttons(CategoryBar::Simple))
            if (b->isVisible())
                captions << b->Caption();
        return captions;
    }
    std::optional<QPoint> RowPoint(const QString& name) const
    {
        return qvtest::ManagerRowPoint(manager->ListView1(), 1, name);
    }
    void TypeName(const QString& text) { qvtest::TypeIntoBox(desktop, manager.get(), manager->txtName(), text); }
    void ChooseRow(const QString& name)
    {
        std::optional<QPoint> at;
        QV_WAIT_FOR((at = RowPoint(name)).has_value(), "the row " + name.toStdString());
        ASSERT_TRUE(ClickAt(*at));
        QV_WAIT_FOR(manager->CategoryId().has_value() && manager->txtName()->text() == name,
                    "the row " + name.toStdString() + " chosen");
    }

    // The user's steps, run inside the manager's modal loop.
    void Work()
    {
        QV_WAIT_FOR(manager->windowHandle() && manager->windowHandle()->isExposed() && InPlace(*manager),
                    "the manager on the screen where the window manager put it");
        QV_WAIT_FOR(BarCaptions() == QStringList{"Greetings"}, "the phrase bar of the main window");

        // Add.
        ASSERT_NO_FATAL_FAILURE(TypeName("Refunds"));
        ASSERT_TRUE(ClickAt(manager->btnNew()));
        QV_WAIT_FOR(BarCaptions() == (QStringList{"Greetings", "Refunds"}), "the new category's button in the bar");
        EXPECT_EQ(manager->LblCount()->text(), "2");

        // Rename: "编辑成功!" in the program's message box.
        ASSERT_NO_FATAL_FAILURE(ChooseRow("Refunds"));
        ASSERT_NO_FATAL_FAILURE(TypeName("Returns"));
        {
            BoxAnswer message(desktop, "frmMessage");
            ASSERT_TRUE(ClickAt(manager->btnEdit()));
            QV_WAIT_FOR(message.answered(), "the success message answered");
            EXPECT_EQ(message.text(), "编辑成功!");
        }
        QV_WAIT_FOR(BarCaptions() == (QStringList{"Greetings", "Returns"}), "the renamed button in the bar");

        // Delete: the question answered with 确定.
        ASSERT_NO_FATAL_FAILURE(ChooseRow("Returns"));
        {
            BoxAnswer question(desktop, "frmComfirm");
            ASSERT_TRUE(ClickAt(manager->btnDel()));
            QV_WAIT_FOR(question.answered(), "the delete question answered");
            EXPECT_EQ(question.text(), "您确认要删除此分类吗?");
        }
        QV_WAIT_FOR(BarCaptions() == QStringList{"Greetings"}, "the deleted category's button gone from the bar");
        EXPECT_EQ(manager->LblCount()->text(), "1");
        EXPECT_EQ(CountShared("select count(0) from simpletype"), 1);
        worked = true;
    }

    MainCategoryBars bars{ts.run, ts.config};
    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
    std::unique_ptr<frmSimpleType> manager;
    bool worked = false;
};

TEST_F(CategoryWindowsX11, AddRenameAndDeleteReachThePhraseBar)
{
    manager = std::make_unique<frmSimpleType>(ts.services);
    QTimer::singleShot(0, manager.get(), [this] {
        Work();
        manager->close();
    });
    manager->Open();  // as the management menu opens it: returns when the window has closed
    EXPECT_TRUE(worked);
    EXPECT_FALSE(ts.run.subWindowOpen);
}

}  // namespace
