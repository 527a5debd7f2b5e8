// A data window opened from the quick-search bar on a real X display with openbox, with the main
// window, the bar and a stand-in chat window: it sits centred above the bar, above other windows
// although chkTop is clear, the main window and the bar take no input while it is open, the
// tracker hides and shows it with the chat window and it keeps the above state; dropping that
// state keeps it mapped in place; closing it gives the main window and the bar back.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "chat/chat_window_table.h"
#include "chat/frm_query.h"
#include "chat/query_bar_tracker.h"
#include "chat/test_x11_standin.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/common/data_window.h"
#include "ui/common/wheel_filter.h"
#include "ui/main/frm_main.h"

namespace {

bool Xdo(const QStringList& args)
{
    return QProcess::execute("xdotool", args) == 0;
}

bool HasAboveState(const QWidget& w)
{
    QProcess p;
    p.start("xprop", {"-id", QString::number(w.winId()), "_NET_WM_STATE"});
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).contains("_NET_WM_STATE_ABOVE");
}

// The client windows from bottom to top, as the window manager stacks them.
QList<quint64> Stacking()
{
    QProcess p;
    p.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    p.waitForFinished(5000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QList<quint64> ids;
    const qsizetype hash = out.indexOf('#');
    if (hash < 0)
        return ids;
    for (const QString& part : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

bool IsStackedAbove(quint64 upper, quint64 lower)
{
    const QList<quint64> s = Stacking();
    const qsizetype u = s.indexOf(upper);
    const qsizetype l = s.indexOf(lower);
    return u >= 0 && l >= 0 && u > l;
}

// The data windows' host over the real main window and the tracker's bar.
class Host : public DataWindowHost {
public:
    Host(frmMain& main, QueryBarTracker& tracker) : m_main(main), m_tracker(tracker) {}
    QWidget* MainWindow() override { return &m_main; }
    int MainHeightTwips() override { return m_main.HeightTwips(); }
    QWidget* Bar() override { return m_tracker.HasBar() ? &m_tracker.Bar() : nullptr; }
    BrowseSelection* MainSelection() override { return &m_main.Selection(); }
    const BarSelection* BarFields() override { return m_tracker.HasBar() ? &m_tracker.Bar().Fields() : nullptr; }

private:
    frmMain& m_main;
    QueryBarTracker& m_tracker;
};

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

class DataWindowBarX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        WriteDefaultConfig("config.ini");
        SetIniPath("config.ini");
        LoadSettings();
        g_StartTop = "0";
        g_StartMainWidth = 4500;
        g_StartMainHeight = 7380;
        g_QueryBarShowFlag = "1";
        g_DockMode = "0";
        g_XiFuQQ = g_XiFuWeiXin = "1";
        BuildChatWindowTable();
        g_DatabasePath.clear();
        EnsureDatabases();
        ts.services.desktop = &desktop;
        ts.services.tracker = &tracker;
        ts.services.wheel = &wheel;
        ts.desktop.trayAvailable = false;
        w = std::make_unique<frmMain>(ts.services);
        host = std::make_unique<Host>(*w, tracker);
        ts.services.dataHost = host.get();
        w->Form_Load();
        w->move(900, 50);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        member.reset();
        w.reset();
        g_DockMode = "0";
        g_XiFuQQ = g_XiFuWeiXin = "0";
        BuildChatWindowTable();
    }
    QRect Frame(qv::WindowId id)
    {
        QRect frame, client;
        return desktop.WindowRect(id, &frame, &client) ? frame : QRect();
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qv::X11Desktop desktop;
    MouseWheelHook wheel;
    QueryBarTracker tracker{ts.services};
    std::unique_ptr<frmMain> w;
    std::unique_ptr<Host> host;
    std::unique_ptr<BarMember> member;
};

TEST_F(DataWindowBarX11, OpenedFromTheBarItIsAboveWithMainAndBarTakingNoInput)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    QV_WAIT_FOR(tracker.HasBar() && tracker.Bar().isVisible(), "the bar under the chat window");
    frmQuery& bar = tracker.Bar();

    w->Selection().g_TreeItemOpenFrom = "3";  // the bar's edit command
    member = std::make_unique<BarMember>(ts.services);
    member->Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(member.get()));
    EXPECT_EQ(g_BottomEditForm, 1);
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

    // The bar takes no clicks: its prompt would put the typing into its search box.
    const QPoint prompt = bar.txtPrompt()->mapToGlobal(bar.txtPrompt()->rect().center());
    ASSERT_TRUE(Xdo({"mousemove", QString::number(prompt.x()), QString::number(prompt.y()), "click", "1"}));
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
    EXPECT_EQ(g_BottomEditForm, 1);

    // Dropping the above state neither hides nor moves it.
    const QRect before = Frame(member->winId());
    member->SetTopmost(false);
    QV_WAIT_FOR(!HasAboveState(*member), "the above state dropped");
    EXPECT_TRUE(desktop.IsWindowVisible(member->winId()));
    EXPECT_EQ(Frame(member->winId()), before);

    member->close();
    EXPECT_EQ(g_BottomEditForm, 0);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(bar.isEnabled());
    chat.Stop();
}

}  // namespace
