// The wheel, the header hooks and the panel lists on a real X display with openbox and a stand-in
// chat window in front: a real notch over lvSimple scrolls two rows while the chat window keeps
// the focus; over the list's header nothing scrolls; over a bar with its scroll bar shown, also
// over one of its buttons (also one reached straight from outside the window), the bar moves 20;
// a fixed divider stays while column 3 resizes; after typing in txtSimple a row click leaves the
// focus with the chat window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "chat/test_x11_standin.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "data/database.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "browse/pointer_rules.h"
#include "ui/common/wheel_filter.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_hooks.h"
#include "x11_tools.h"

namespace {

using qvtest::ActiveWindow;
using qvtest::N;

bool MoveTo(QPoint p)
{
    return QProcess::execute("xdotool", {"mousemove", "--sync", N(p.x()), N(p.y())}) == 0;
}

// Moves the pointer to where `where` says until `reached` holds: the window manager may still be
// placing the window when the first move goes out, so each try reads the place again and comes
// from one pixel aside, which makes the server report the motion anew. A try that has not seen
// `reached` within a second goes again, until the test's deadline.
bool PointUntil(const std::function<QPoint()>& where, const std::function<bool()>& reached)
{
    const QDeadlineTimer deadline(qvtest::kWaitMs);
    do {
        const QPoint p = where();
        if (!MoveTo(p + QPoint(1, 0)) || !MoveTo(p))
            return false;
        if (qvtest::WaitUntil(reached, 1000))
            return true;
    } while (!deadline.hasExpired());
    return reached();
}

// Button 4 is a notch away from the user, 5 towards.
bool Notch(int button)
{
    return QProcess::execute("xdotool", {"click", N(button)}) == 0;
}

class BarsAndWheelX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        qvtest::LoadDefaultSettings(ts.config);
        g_AppVersion = "2.0";
        ts.config.SetText(SettingKey::StartTop, "0");
        g_UserGrade = 1;
        ts.config.SetText(SettingKey::StartInterface, "3");
        ts.config.SetText(SettingKey::StartLoadSimple, "1");
        ts.config.SetSize(SettingKey::StartMainWidth, 4500);
        ts.config.SetSize(SettingKey::StartMainHeight, 9450);
        EnsureDatabases();
        for (int t = 0; t < 40; ++t)
            InsertRowShared("simpletype", {{"name", "分类" + N(t)}, {"serialnum", t}});
        for (int i = 0; i < 80; ++i)
            InsertRowShared("simple", {{"name", "短语" + N(i)}, {"pycode", "DY" + N(i)}, {"serialnum", i}});
        ts.services.categoryBars = &bars;
        ts.services.wheel = &wheel;
        ts.services.listHeaders = &headers;
    }
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    MainCategoryBars bars{ts.run, ts.config};
    MouseWheelHook wheel;
    MainListHeaderHooks headers;
};

}  // namespace

TEST_F(BarsAndWheelX11, NotchesHeadersAndFocusWithTheChatWindowInFront)
{
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, qvtest::kWaitMs));
    BrowseListView* list = w.List("lvSimple");
    ASSERT_EQ(list->listModel()->rowCount(), 81);
    auto* scroll = qobject_cast<VertScroll*>(w.Control("vScrollSimple"));
    QWidget* panel = w.Control("picCtrlSimple");
    ASSERT_TRUE(scroll && panel);
    QV_WAIT_FOR(scroll->isVisible(), "the phrase bar's scroll bar");

    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    auto chatActive = [&] { return ActiveWindow() == chat.id && !w.isActiveWindow(); };
    QV_WAIT_FOR(chatActive(), "the chat window active");
    // The stand-in lies at (200, 150), 420 x 300: keep the main window clear of it.
    w.move(700, 0);
    QV_WAIT_FOR(w.pos().x() >= 650, "the main window beside the chat window");

    // A notch over the list: two rows, the chat window keeps the focus.
    QScrollBar* rows = list->verticalScrollBar();
    ASSERT_TRUE(PointUntil([&] { return list->viewport()->mapToGlobal(QPoint(list->viewport()->width() / 2, 40)); },
                           [&] { return wheel.Installed() && wheel.WheelWindow() == list->viewport(); }))
        << "the hook aimed at lvSimple";
    ASSERT_TRUE(Notch(5));
    QV_WAIT_FOR(rows->value() == 2, "two rows down");
    ASSERT_TRUE(Notch(4));
    QV_WAIT_FOR(rows->value() == 0, "two rows up");
    EXPECT_TRUE(chatActive());

    // Over the header: nothing.
    QHeaderView* header = list->header();
    ASSERT_TRUE(PointUntil([&] { return header->mapToGlobal(QPoint(header->width() / 2, header->height() / 2)); },
                           [&] { return !wheel.Installed(); }))
        << "the hook removed over the header";
    ASSERT_TRUE(Notch(5));
    EXPECT_TRUE(qvtest::StaysTrue([&] { return rows->value() == 0; }, 500));

    // A fixed divider (column 1's) stays; column 3's moves.
    const int image = header->sectionSize(0);
    const QPoint divider1 = header->mapToGlobal(QPoint(header->sectionViewportPosition(0) + image - 1, 5));
    ASSERT_EQ(
        QProcess::execute("xdotool", {"mousemove", "--sync", N(divider1.x()), N(divider1.y()), "mousedown", "1",
                                      "mousemove", "--sync", N(divider1.x() + 40), N(divider1.y()), "mouseup", "1"}),
        0);
    EXPECT_TRUE(qvtest::StaysTrue([&] { return header->sectionSize(0) == image; }, 300));
    const int title = header->sectionSize(2);
    const QPoint divider3 = header->mapToGlobal(QPoint(header->sectionViewportPosition(2) + title - 1, 5));
    ASSERT_EQ(
        QProcess::execute("xdotool", {"mousemove", "--sync", N(divider3.x()), N(divider3.y()), "mousedown", "1",
                                      "mousemove", "--sync", N(divider3.x() - 30), N(divider3.y()), "mouseup", "1"}),
        0);
    QV_WAIT_FOR(header->sectionSize(2) != title, "column 3 resized");

    // From outside the window straight onto one of the bar's buttons: the button counts as its
    // bar from its first move, 20 per notch.
    QList<XButton*> buttons = bars.Buttons(CategoryBar::Simple);
    ASSERT_GT(buttons.size(), 20);
    ASSERT_TRUE(MoveTo({100, 700}));
    QV_WAIT_FOR(!wheel.Installed(), "the hook removed outside the window");
    ASSERT_TRUE(PointUntil([&] { return buttons[1]->mapToGlobal(buttons[1]->rect().center()); },
                           [&] { return wheel.Installed() && wheel.WheelTarget() == kWheelBarSimple; }))
        << "the hook aimed at the phrase bar from a button";
    ASSERT_TRUE(Notch(5));
    QV_WAIT_FOR(scroll->Value() == 20, "the bar at 20, from a button");
    ASSERT_TRUE(Notch(4));
    QV_WAIT_FOR(scroll->Value() == 0, "the bar back at 0");

    // Over the bar's free space, then over one of its buttons: 20 per notch.
    ASSERT_TRUE(PointUntil([&] { return panel->mapToGlobal(QPoint(buttons[0]->geometry().right() + 3, 8)); },
                           [&] { return wheel.Installed() && wheel.WheelTarget() == kWheelBarSimple; }))
        << "the hook aimed at the phrase bar";
    ASSERT_TRUE(Notch(5));
    QV_WAIT_FOR(scroll->Value() == 20, "the bar at 20");
    // A button still in sight after the panel moved up.
    QWidget* container = w.Control("picContainerSimple");
    XButton* visible = nullptr;
    for (XButton* b : buttons)
        if (!visible && b->mapTo(container, QPoint(0, 0)).y() > 10)
            visible = b;
    ASSERT_NE(visible, nullptr);
    const QPoint onButton = visible->mapToGlobal(visible->rect().center());
    ASSERT_TRUE(MoveTo(onButton));
    ASSERT_TRUE(Notch(5));
    QV_WAIT_FOR(scroll->Value() == 40, "the bar at 40, over a button");
    EXPECT_TRUE(chatActive());

    // Typing in txtSimple takes the focus; a row click afterwards leaves it with the chat window.
    auto* box = qobject_cast<QLineEdit*>(w.Control("txtSimple"));
    ASSERT_TRUE(MoveTo(box->mapToGlobal(box->rect().center())));
    ASSERT_EQ(QProcess::execute("xdotool", {"click", "1"}), 0);
    // Qt counts the window active before the window manager has moved the keyboard focus: wait
    // for the manager's report too, or the first key may still reach the chat window.
    QV_WAIT_FOR(w.isActiveWindow() && box->hasFocus() && ActiveWindow() == quint64(w.winId()),
                "the search box takes typing");
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "dy1"}), 0);
    QV_WAIT_FOR(list->listModel()->rowCount() == 12, "the search for dy1");  // DY1, DY10..DY19 and the count row
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--sync", "400", "300", "click", "1"}), 0);
    QV_WAIT_FOR(chatActive(), "the chat window active again");
    const QPoint row = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(0, 2)).center());
    ASSERT_TRUE(MoveTo(row));
    ASSERT_EQ(QProcess::execute("xdotool", {"click", "1"}), 0);
    QV_WAIT_FOR(w.Selection().txtLv2id.startsWith("S"), "the row selected");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return !w.isActiveWindow(); }, 1000)) << "the main window took the focus";
    EXPECT_EQ(ActiveWindow(), chat.id);
}
