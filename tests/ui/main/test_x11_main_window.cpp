// The main window on a real X display with the openbox window manager: the skinned, shaped window
// with its title bar, toolbar and tabs at each font size (pictures under QV_SHOT_DIR when it is
// set), and the no-activate behaviour: clicks on it leave the keyboard focus with a stand-in chat
// window in another process, also after the user has typed in the search box, and a right press
// on the tray icon activates it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "chat/test_x11_standin.h"
#include "data/database.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
#include "x11_tools.h"
#include "tree_nodes.h"

namespace {

using qvtest::ActiveWindow;
using qvtest::ClickAt;
using qvtest::N;

// A few rows so that the pictures show fonts and icons; the browsing panels fill them for real.
void FillSampleRows(frmMain& w)
{
    QTreeView* tree = w.TreeView1();
    struct {
        const char* text;
        int icon;
        int depth;
    } nodes[] = {{"常用列表", 1, 0}, {"发货时间说明", 7, 1}, {"知识库", 2, 0},    {"手机配件", 5, 1},
                 {"充电器", 6, 2},   {"快充头参数", 8, 3},   {"公司事务", 10, 0}, {"快递链接", 4, 0}};
    QList<TreeNodeData> sample;
    QString parents[4];
    for (const auto& n : nodes) {
        const QString key = "X" + QString::number(sample.size() + 1);
        sample.append({key, n.depth == 0 ? QString() : parents[n.depth - 1], QString::fromUtf8(n.text), n.icon});
        parents[n.depth] = key;
    }
    FillKnowledgeTree(tree, sample, [&w](int i) { return w.imgList(i); });
    tree->expandAll();
    QList<ListRowData> rows;
    int i = 1;
    for (const char* text : {"您好，请问有什么可以帮您？", "亲，今天下单明天发货哦"}) {
        ListRowData row;
        row.key = "S" + QString::number(i++);
        row.icon = 7;
        row.title = QString::fromUtf8(text);
        rows << row;
    }
    rows << MakeCountRow(2);
    w.List("lvSimple")->listModel()->setRows(rows);
}

QImage GrabWindow(const frmMain& w)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, w.x(), w.y(), w.width(), w.height()).toImage();
}

// Pictures for inspection, only when asked for with QV_SHOT_DIR.
void SaveShot(const QImage& img, const QString& name)
{
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
        EXPECT_TRUE(img.save(qvtest::ShotDir() + "/" + name)) << name.toStdString();
    }
}

// The window's picture on the screen once it shows its layout: the grab has the window's size,
// the cut-out corner is not the skin's magenta and the title band is painted.
QImage WaitPainted(const frmMain& w, const QSize& size)
{
    QImage img;
    auto painted = [&] {
        img = GrabWindow(w);
        if (img.size() != size)
            return false;
        const QColor band = img.pixelColor(150, 20);  // beside the caption
        return img.pixelColor(0, 0) != QColor(255, 0, 255) && band.blue() > band.red();
    };
    EXPECT_TRUE(qvtest::WaitUntil(painted))
        << "timed out waiting for the painted window, " << img.width() << "x" << img.height();
    return img;
}

class MainWindowX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        qvtest::LoadDefaultSettings(ts.config);
        g_AppVersion = "2.0";
        ts.config.SetText(SettingKey::StartTop, "0");
        // The window loads its tree and query list from the (empty) databases.
        EnsureDatabases();
    }
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
};

TEST_F(MainWindowX11, PicturesAtEachFontSize)
{
    for (const char* size : {"small", "middle", "big"}) {
        SCOPED_TRACE(size);
        ts.config.SetText(SettingKey::MainFontSize, size);
        ts.config.SetText(SettingKey::StartInterface, "1");
        ts.config.SetSize(SettingKey::StartMainWidth, 4500);
        ts.config.SetSize(SettingKey::StartMainHeight, 9450);
        frmMain w(ts.services);
        w.Form_Load();
        FillSampleRows(w);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, qvtest::kWaitMs));
        // The grab shows the window once the skin and the tree rows have been painted.
        const QImage tree = WaitPainted(w, QSize(300, 630));
        SaveShot(tree, QString("main_window_%1_tree.png").arg(size));

        w.TabStrip1_Click(3);
        QWidget* simple = w.Control("picSimple");
        QV_WAIT_FOR(simple->isVisible() && !w.Control("picTree")->isVisible(),
                    "the phrases panel in place of the tree");
        QV_WAIT_FOR(w.List("lvSimple")->viewport()->isVisible(), "the phrase list shown");
        SaveShot(GrabWindow(w), QString("main_window_%1_phrases.png").arg(size));

        // The widest window with the query tab.
        w.ResizeTwips(9000, 7380);
        w.TabStrip1_Click(2);
        ASSERT_TRUE(w.Control("picQuery")->isVisible());
        const QImage wide = WaitPainted(w, QSize(600, 492));
        SaveShot(wide, QString("main_window_%1_query_wide.png").arg(size));
        w.hide();
    }
}

TEST_F(MainWindowX11, ClicksLeaveTheFocusWithTheChatWindowAlsoAfterTypingInTheSearchBox)
{
    // The panels of the real program: without the chat-window tracker a click into the search
    // box activates the main window for typing.
    ts.config.SetText(SettingKey::StartInterface, "1");
    ts.config.SetSize(SettingKey::StartMainWidth, 4500);
    ts.config.SetSize(SettingKey::StartMainHeight, 9450);
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, qvtest::kWaitMs));
    QTreeView* tree = w.TreeView1();
    ASSERT_EQ(qvtest::TopLevelCount(tree), 4);
    auto* tabs = w.findChild<QTabBar*>("TabStrip1");
    auto* txtName = qobject_cast<QLineEdit*>(w.Control("txtName"));
    ASSERT_NE(txtName, nullptr);
    auto tab = [&](int index) { return tabs->mapToGlobal(tabs->tabRect(index).center()); };
    auto node = [&](int index) {
        return tree->viewport()->mapToGlobal(qvtest::NodeRect(tree, qvtest::TopLevel(tree, index)).center());
    };

    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    auto chatActive = [&] { return ActiveWindow() == chat.id && !w.isActiveWindow(); };
    QV_WAIT_FOR(chatActive(), "the chat window active");
    const QPoint intoChat(300, 250);  // the stand-in lies at (200, 150), 420 x 300

    // A click must leave the focus in the chat window for as long as the window manager would
    // take to move it.
    auto clickKeepsChatFocus = [&](QPoint at, const std::function<bool()>& arrived, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(ClickAt(at));
        QV_WAIT_FOR(arrived(), what);
        EXPECT_TRUE(qvtest::StaysTrue([&] { return !w.isActiveWindow(); }, 1000)) << "the main window took the focus";
        EXPECT_EQ(ActiveWindow(), chat.id);
    };

    clickKeepsChatFocus(
        tab(1), [&] { return w.CurrentTab() == "2"; }, "click on the query tab");

    // Typing in the search box: the window takes the focus for it.
    ASSERT_TRUE(ClickAt(txtName->mapToGlobal(txtName->rect().center())));
    QV_WAIT_FOR(w.isActiveWindow() && txtName->hasFocus() && ActiveWindow() == w.winId(),
                "the search box takes typing");
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "ab"}), 0);
    QV_WAIT_FOR(txtName->text() == "ab", "the typed search text");

    // Back in the chat window, the main window leaves the focus there again.
    ASSERT_TRUE(ClickAt(intoChat));
    QV_WAIT_FOR(chatActive(), "the chat window active again");

    clickKeepsChatFocus(
        tab(0), [&] { return w.CurrentTab() == "1"; }, "click on the tree tab");
    clickKeepsChatFocus(
        node(2), [&] { return qvtest::CurrentNode(tree) == qvtest::TopLevel(tree, 2); }, "click on a tree node");
    clickKeepsChatFocus(
        tab(1), [&] { return w.CurrentTab() == "2"; }, "click on the query tab again");

    // A right press on the tray icon activates the main window, for its menu; afterwards the
    // clicks leave the focus in the chat window again.
    w.trayNotify1_MouseDown(2);
    QV_WAIT_FOR(w.isActiveWindow() && ActiveWindow() == w.winId(), "the main window activated by the tray press");
    ASSERT_TRUE(ClickAt(intoChat));
    QV_WAIT_FOR(chatActive(), "the chat window active after the tray menu");
    clickKeepsChatFocus(
        tab(0), [&] { return w.CurrentTab() == "1"; }, "click on the tree tab after the tray menu");
}

}  // namespace
