// The phrase edit window opened from the quick-search bar on a real X display with openbox, with
// the real main window, bar and tracker and a stand-in chat window: "简洁-底部查询-编辑", bar edit
// window 4, centred above the bar and above other windows although chkTop is clear; the main
// window and the bar take no click while it is open; the user's typing goes into the phrase box,
// "确定" clicked with the real pointer saves, patches the bar's row and closes it; then the main
// window and the bar take input again.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "chat/test_x11_standin.h"
#include "controls/xp_cmd_button.h"
#include "phrases_tools/frm_simple_edit.h"
#include "test_wait.h"
#include "browse/main_views.h"
#include "ui/common/limited_edit.h"
#include "x11_program_fixture.h"
#include "shared_text.h"

namespace {

using qvtest::ClickAt;
using qvtest::HasAboveState;
using qvtest::IsStackedAbove;
using qvtest::Xdo;

class SimpleEditX11 : public qvtest::X11ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "1");
        const qint64 category = InsertRowShared("simpletype", {{"name", "问候"}});
        phrase = InsertRowShared("simple", {{"name", "Hello"}, {"typeid", category}});
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        host->barFields.emplace();  // the bar's selection is the test's, named as a click on a row would
    }
    void TearDown() override
    {
        edit.reset();
        X11ProgramTest::TearDown();
    }
    QString BarRow() const
    {
        ListViewPatch* list = ts.views.barList;
        const int i = list ? FindListItemIndex(key, list, 1) : 0;
        return i == 0 ? QStringLiteral("(none)") : list->row(i).title;
    }

    std::unique_ptr<frmSimpleEdit> edit;
    qint64 phrase = 0;
    QString key;
};

TEST_F(SimpleEditX11, FromTheBarItSitsAboveWithMainAndBarDisabledUntilItCloses)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(WaitForBar());
    frmQuery& bar = tracker.Bar();
    // The bar lists the phrase, and its row is selected.
    key = "S" + QString::number(phrase);
    ListRowData row;
    row.key = key;
    row.icon = 7;
    row.title = "Hello";
    ASSERT_TRUE(ts.views.barList);
    ts.views.barList->insertRow(1, row);
    host->barFields->txtLvid = key;
    w->Selection().g_PanelItemOpenFrom = OpenFrom::Bar;  // the bar's "编辑"

    edit = std::make_unique<frmSimpleEdit>(ts.services);
    edit->Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get(), qvtest::kWaitMs));
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("简洁-底部查询-编辑"));
    EXPECT_EQ(edit->lblTitle()->text(), QStringLiteral("简洁-编辑"));
    EXPECT_EQ(edit->fields().txtContent()->toPlainText(), "Hello");
    EXPECT_EQ(ts.run.bottomEditForm, 4);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(bar.isEnabled());
    QV_WAIT_FOR(desktop.IsWindowVisible(edit->winId()) && HasAboveState(*edit),
                "the edit window above others with chkTop clear");
    ASSERT_TRUE(desktop.ActivateWindow(chat.id));
    QV_WAIT_FOR(desktop.IsWindowActive(chat.id) && IsStackedAbove(edit->winId(), chat.id),
                "the edit window over the activated chat window");
    QV_WAIT_FOR(Frame(edit->winId()).bottom() + 1 == Frame(bar.winId()).top(), "the edit window above the bar");
    EXPECT_LE(std::abs(Frame(edit->winId()).center().x() - Frame(bar.winId()).center().x()), 1);

    // The bar takes no click: its prompt would put the typing into its search box.
    const QPoint prompt = bar.txtPrompt()->mapToGlobal(bar.txtPrompt()->rect().center());
    ASSERT_TRUE(Xdo({"mousemove", QString::number(prompt.x()), QString::number(prompt.y()), "click", "1"}));
    EXPECT_TRUE(qvtest::StaysTrue([&] { return !bar.txtName()->hasFocus(); }, 400)) << "the disabled bar took a click";

    // Typing goes into the phrase box, after the loaded text.
    QV_WAIT_FOR(InPlace(*edit), "the program has the edit window where the server has it");
    ASSERT_TRUE(ClickAt(edit->fields().txtContent()));
    QV_WAIT_FOR(desktop.IsWindowActive(edit->winId()) && edit->fields().txtContent()->hasFocus(),
                "the phrase box focused by the click");
    edit->fields().txtContent()->moveCursor(QTextCursor::End);
    ASSERT_TRUE(Xdo({"type", "--delay", "30", " there"}));
    QV_WAIT_FOR(edit->fields().txtContent()->toPlainText() == "Hello there", "the typed text in the phrase box");

    // "确定" saves, patches the bar's row and closes; main window and bar take input again.
    ASSERT_TRUE(ClickAt(edit->btnConfirm()));
    QV_WAIT_FOR(!edit->isVisible(), "the window closed by 确定");
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    EXPECT_EQ(qvtest::SharedText("select name from simple where id=?", {phrase}), "Hello there");
    EXPECT_EQ(BarRow(), "Hello there");
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(bar.isEnabled());
    chat.Stop();
}

}  // namespace
