// A data window opened from the quick-search bar on a real X display with openbox, with the main
// window, the bar and a stand-in chat window: it sits centred above the bar, above other windows
// although chkTop is clear, the main window and the bar take no input while it is open, the
// tracker hides and shows it with the chat window and it keeps the above state; dropping that
// state keeps it mapped in place; closing it gives the main window and the bar back. A second
// window asked for from the bar while one is open brings the open one to the front instead.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "chat/test_x11_standin.h"
#include "test_wait.h"
#include "ui/common/data_window.h"
#include "x11_program_fixture.h"

namespace {

using qvtest::HasAboveState;
using qvtest::IsStackedAbove;
using qvtest::Xdo;

// A bar-mode member with one text box.
class BarMember : public DataWindow {
public:
    explicit BarMember(const Services& s) : DataWindow(s, QStringLiteral("frmKnowledgeEdit"))
    {
        txtCaption = new QLineEdit(this);
        txtCaption->setObjectName("txtCaption");
        txtCaption->setGeometry(60, 60, 200, 24);
    }
    QLineEdit* txtCaption;

protected:
    QWidget* MainTextBox() override { return txtCaption; }
};

class DataWindowBarX11 : public qvtest::X11ProgramTest {
protected:
    void TearDown() override
    {
        second.reset();
        member.reset();
        X11ProgramTest::TearDown();
    }

    std::unique_ptr<BarMember> member;
    std::unique_ptr<BarMember> second;
};

TEST_F(DataWindowBarX11, OpenedFromTheBarItIsAboveWithMainAndBarTakingNoInput)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(WaitForBar());
    frmQuery& bar = tracker.Bar();

    w->Selection().g_TreeItemOpenFrom = OpenFrom::Bar;  // the bar's edit command
    member = std::make_unique<BarMember>(ts.services);
    member->Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(member.get(), qvtest::kWaitMs));
    EXPECT_EQ(ts.run.bottomEditForm, 1);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(bar.isEnabled());
    QV_WAIT_FOR(desktop.IsWindowVisible(member->winId()) && HasAboveState(*member),
                "the bar window above others with chkTop clear");
    ASSERT_TRUE(desktop.ActivateWindow(chat.id));
    QV_WAIT_FOR(desktop.IsWindowActive(chat.id) && IsStackedAbove(member->winId(), chat.id),
                "the window over the activated chat window");
    // Centred above the bar, its bottom on the bar's top.
    QV_WAIT_FOR(Frame(member->winId()).bottom() + 1 == Frame(bar.winId()).top(), "the window above the bar");
    EXPECT_LE(std::abs(Frame(member->winId()).center().x() - Frame(bar.winId()).center().x()), 1);

    // The bar takes no clicks: its prompt would put the typing into its search box. The click
    // reaches the bar's window first, then the bar is seen not to have taken it.
    qvtest::PressesReaching presses(bar);
    const QPoint prompt = bar.txtPrompt()->mapToGlobal(bar.txtPrompt()->rect().center());
    ASSERT_TRUE(Xdo({"mousemove", QString::number(prompt.x()), QString::number(prompt.y()), "click", "1"}));
    QV_WAIT_FOR(presses.count > 0, "the click reaching the bar's window");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return !bar.txtName()->hasFocus(); }, 400)) << "the disabled bar took a click";

    // Minimising the chat window hides it with the bar; restoring shows it again, still above and
    // editable.
    const QRect placed = Frame(member->winId());
    chat.Send("MIN");
    QV_WAIT_FOR(!member->isVisible() && !bar.isVisible(), "the window hidden with the bar");
    EXPECT_TRUE(member->IsLoaded()) << "hiding is no close";
    chat.Send("RESTORE");
    QV_WAIT_FOR(member->isVisible() && bar.isVisible(), "the window back with the bar");
    // Once the window manager has mapped it again where it was, it has the state from it.
    QV_WAIT_FOR(desktop.IsWindowVisible(member->winId()) && Frame(member->winId()) == placed,
                "the window mapped again in its place");
    QV_WAIT_FOR(HasAboveState(*member), "still above after being shown again");
    EXPECT_TRUE(member->txtCaption->isEnabled());
    EXPECT_EQ(ts.run.bottomEditForm, 1);

    // Dropping the above state neither hides nor moves it.
    const QRect before = Frame(member->winId());
    member->SetTopmost(false);
    QV_WAIT_FOR(!HasAboveState(*member), "the above state dropped");
    EXPECT_TRUE(desktop.IsWindowVisible(member->winId()));
    EXPECT_EQ(Frame(member->winId()), before);

    member->close();
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(bar.isEnabled());
    chat.Stop();
}

TEST_F(DataWindowBarX11, ASecondWindowFromTheBarActivatesTheOpenOneAndOpensNothing)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(WaitForBar());

    w->Selection().g_TreeItemOpenFrom = OpenFrom::Bar;
    member = std::make_unique<BarMember>(ts.services);
    member->Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(member.get(), qvtest::kWaitMs));
    ASSERT_TRUE(desktop.ActivateWindow(chat.id));
    QV_WAIT_FOR(desktop.IsWindowActive(chat.id), "the chat window active");

    second = std::make_unique<BarMember>(ts.services);
    second->Open();  // returns at once
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_FALSE(second->isVisible());
    QV_WAIT_FOR(desktop.IsWindowActive(member->winId()), "the open window activated");
    EXPECT_EQ(ts.run.bottomEditForm, 1);

    member->close();
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(tracker.Bar().isEnabled());
    chat.Stop();
}

}  // namespace
