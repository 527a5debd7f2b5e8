// The knowledge edit window opened from the quick-search bar on a real X display with openbox,
// with the real main window, bar and tracker and a stand-in chat window: it sits centred above the
// bar, above other windows although chkTop is clear, the main window and the bar are disabled; the
// tracker hides it with the chat window and shows it again, where it still takes typing; "查看"
// drops the above state without hiding or moving it; saving patches the bar's row; closing gives
// the main window and the bar back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "browse/main_views.h"
#include "chat/test_x11_standin.h"
#include "controls/xp_cmd_button.h"
#include "knowledge/frm_knowledge_edit.h"
#include "test_wait.h"
#include "ui/common/limited_edit.h"
#include "x11_program_fixture.h"

namespace {

using qvtest::ClickAt;
using qvtest::HasAboveState;
using qvtest::IsStackedAbove;
using qvtest::Xdo;

class KnowledgeEditX11 : public qvtest::X11ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "1");
        const qint64 big = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}});
        const qint64 small = InsertRowShared("goods", {{"name", "手机"}, {"typeid", big}});
        item = InsertRowShared(
            "knowledge",
            {{"name", "Phone"}, {"description", "old"}, {"typeid", big}, {"goodsid", small}, {"commonflag", 0}});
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
        if (i == 0)
            return QStringLiteral("(none)");
        const ListRowData r = list->row(i);
        return QStringLiteral("%1 %2 %3").arg(r.icon).arg(r.title, r.description);
    }

    std::unique_ptr<frmKnowledgeEdit> edit;
    qint64 item = 0;
    QString key;
};

TEST_F(KnowledgeEditX11, FromTheBarItSitsAboveItStaysEditableAndPatchesTheBarRow)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(WaitForBar());
    frmQuery& bar = tracker.Bar();
    // The bar lists the item, and its row is selected.
    key = "W" + QString::number(item);
    ListRowData row;
    row.key = key;
    row.icon = 1;
    row.title = "Phone";
    row.description = "old";
    ASSERT_TRUE(ts.views.barList);
    ts.views.barList->insertRow(1, row);
    host->barFields->txtLvid = key;
    w->Selection().g_TreeItemOpenFrom = OpenFrom::Bar;  // the bar's "编辑"

    edit = std::make_unique<frmKnowledgeEdit>(ts.services);
    edit->Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get(), qvtest::kWaitMs));
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("知识库-底部查询-编辑"));
    EXPECT_EQ(edit->fields().txtCaption()->text(), "Phone");
    EXPECT_EQ(ts.run.bottomEditForm, 1);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(bar.isEnabled());
    QV_WAIT_FOR(desktop.IsWindowVisible(edit->winId()) && HasAboveState(*edit),
                "the edit window above others with chkTop clear");
    ASSERT_TRUE(desktop.ActivateWindow(chat.id));
    QV_WAIT_FOR(desktop.IsWindowActive(chat.id) && IsStackedAbove(edit->winId(), chat.id),
                "the edit window over the activated chat window");
    QV_WAIT_FOR(Frame(edit->winId()).bottom() + 1 == Frame(bar.winId()).top(), "the edit window above the bar");
    EXPECT_LE(std::abs(Frame(edit->winId()).center().x() - Frame(bar.winId()).center().x()), 1);

    // Hidden with the bar when the chat window is minimised, back when it is restored.
    const QRect placed = Frame(edit->winId());
    chat.Send("MIN");
    QV_WAIT_FOR(!edit->isVisible() && !bar.isVisible(), "the edit window hidden with the bar");
    EXPECT_TRUE(edit->IsLoaded()) << "hiding is no close";
    ASSERT_TRUE(chat.Restore());
    QV_WAIT_FOR(edit->isVisible() && bar.isVisible(), "the edit window back with the bar");
    QV_WAIT_FOR(desktop.IsWindowVisible(edit->winId()) && Frame(edit->winId()) == placed,
                "the edit window mapped again in its place");
    QV_WAIT_FOR(HasAboveState(*edit), "still above after being shown again");
    // The click is aimed by the program's idea of the window's place: wait until it has the place
    // the server has (under load the notice of the map comes late).
    QV_WAIT_FOR(InPlace(*edit), "the program has the edit window where the server has it");
    // The restored chat window's own request for the activation is handled before the click: the
    // window manager handling it after the click was made would give the chat window the focus
    // back (as a user's click would not be undone by a request made before it).
    ASSERT_TRUE(qvtest::CaughtUpWithWindowManager());

    // Still editable: typing goes into the title box. The window manager often activates the
    // window when the tracker shows it again; the click is first seen arriving.
    qvtest::PressesReaching presses(*edit);
    ASSERT_TRUE(ClickAt(edit->fields().txtCaption()));
    QV_WAIT_FOR(presses.count > 0, "the click reaching the edit window");
    QV_WAIT_FOR(desktop.IsWindowActive(edit->winId()) && edit->fields().txtCaption()->hasFocus(),
                "the title box focused by the click");
    edit->fields().txtCaption()->end(false);
    ASSERT_TRUE(Xdo({"type", "--delay", "30", "X2"}));
    QV_WAIT_FOR(edit->fields().txtCaption()->text() == "PhoneX2", "the typed text in the title box");

    // "查看" drops the above state; the window stays mapped in its place.
    const QRect before = Frame(edit->winId());
    ASSERT_TRUE(ClickAt(edit->fields().lblView()));
    QV_WAIT_FOR(!HasAboveState(*edit), "the above state dropped by 查看");
    EXPECT_FALSE(edit->IsTopmost());
    EXPECT_TRUE(qvtest::StaysTrue([&] { return desktop.IsWindowVisible(edit->winId()); }, 300));
    EXPECT_EQ(Frame(edit->winId()), before);

    // Saving patches the bar's row and closes the window; main window and bar take input again.
    // Without the above state the chat window may cover it: it comes to the front first.
    ASSERT_TRUE(desktop.ActivateWindow(edit->winId()));
    QV_WAIT_FOR(desktop.IsWindowActive(edit->winId()) && IsStackedAbove(edit->winId(), chat.id),
                "the edit window in front again");
    ASSERT_TRUE(ClickAt(edit->fields().btnConfirm()));
    QV_WAIT_FOR(!edit->isVisible(), "the window closed by 确定");
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    EXPECT_EQ(BarRow(), "1 PhoneX2 old");
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(bar.isEnabled());
    chat.Stop();
}

// The tracker hides the window with the chat window and shows it again with it. When both happen
// before the program has handled the window manager's word that the hidden window lost the focus
// (a quick minimise and restore, a busy program) and the focus then comes back to it, the window
// must still take clicks and typing.
TEST_F(KnowledgeEditX11, ShownAgainRightAfterBeingHiddenWhileActiveItStillTakesTyping)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(WaitForBar());
    host->barFields->txtLvid = "W" + QString::number(item);
    w->Selection().g_TreeItemOpenFrom = OpenFrom::Bar;  // the bar's "编辑"
    edit = std::make_unique<frmKnowledgeEdit>(ts.services);
    edit->Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get(), qvtest::kWaitMs));
    QV_WAIT_FOR(desktop.IsWindowVisible(edit->winId()) && InPlace(*edit), "the edit window in its place");
    ASSERT_TRUE(desktop.ActivateWindow(edit->winId()));
    QV_WAIT_FOR(desktop.IsWindowActive(edit->winId()) && edit->isActiveWindow(), "the edit window active");

    // Hidden and shown again, and the program held from handling anything until the window
    // manager has given the window the focus again: the program then hears of the focus leaving
    // and coming back at once.
    const qv::WindowId id = edit->winId();
    edit->hide();
    edit->show();
    ASSERT_TRUE(qvtest::ServerHandledProgramRequests());
    ASSERT_TRUE(qvtest::WaitHoldingEvents([&] {
        if (desktop.IsWindowActive(id))
            return true;
        if (desktop.IsWindowVisible(id))  // asked for until the window manager has taken the window back
            desktop.ActivateWindow(id);
        return false;
    })) << "the edit window active again before the program heard it leave";
    QV_WAIT_FOR(desktop.IsWindowVisible(id), "the edit window mapped again");
    ASSERT_TRUE(desktop.ActivateWindow(id));
    QV_WAIT_FOR(desktop.IsWindowActive(id), "the edit window active again");
    QV_WAIT_FOR(InPlace(*edit) && qvtest::CaughtUpWithWindowManager(), "the program caught up with the desktop");
    qvtest::PressesReaching presses(*edit);
    ASSERT_TRUE(ClickAt(edit->fields().txtCaption()));
    QV_WAIT_FOR(presses.count > 0, "the click reaching the edit window");
    QV_WAIT_FOR(edit->fields().txtCaption()->hasFocus(), "the title box focused by the click");
    edit->fields().txtCaption()->end(false);
    ASSERT_TRUE(Xdo({"type", "--delay", "30", "X2"}));
    QV_WAIT_FOR(edit->fields().txtCaption()->text() == "PhoneX2", "the typed text in the title box");
    edit->close();
    chat.Stop();
}

}  // namespace
