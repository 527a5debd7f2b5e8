// The main window on a real X display: the skinned, shaped window with its title bar, toolbar
// and tabs at each font size, saved as PNG pictures under qvtest::ShotDir() (main_window_<size>_*.png),
// and the no-activate behaviour: a click on it leaves the keyboard focus where it was.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "data/database.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/main/frm_main.h"

namespace {

// A few rows so that the pictures show fonts and icons; the browsing panels fill them for real.
void FillSampleRows(frmMain& w)
{
    QTreeWidget* tree = w.TreeView1();
    tree->clear();
    struct {
        const char* text;
        int icon;
        int depth;
    } nodes[] = {{"常用列表", 1, 0}, {"发货时间说明", 7, 1}, {"知识库", 2, 0},  {"手机配件", 5, 1},
                 {"充电器", 6, 2},   {"快充头参数", 8, 3},   {"公司事务", 10, 0}, {"快递链接", 4, 0}};
    QTreeWidgetItem* parents[4] = {};
    for (const auto& n : nodes) {
        auto* item = n.depth == 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(parents[n.depth - 1]);
        item->setText(0, QString::fromUtf8(n.text));
        item->setIcon(0, w.imgList(n.icon));
        parents[n.depth] = item;
    }
    tree->expandAll();
    QTreeWidget* simple = w.List("lvSimple");
    int i = 1;
    for (const char* text : {"您好，请问有什么可以帮您？", "亲，今天下单明天发货哦", "数量：2"}) {
        auto* row = new QTreeWidgetItem(simple);
        row->setIcon(0, w.imgList(7));
        row->setText(1, "S" + QString::number(i++));
        row->setText(2, QString::fromUtf8(text));
    }
}

QImage GrabWindow(const frmMain& w)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, w.x(), w.y(), w.width(), w.height()).toImage();
}

class MainWindowX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteDefaultConfig("config.ini");
        SetIniPath("config.ini");
        LoadSettings();
        g_AppVersion = "2.0";
        g_StartTop = "0";
        // The window loads its tree and query list from the (empty) databases.
        g_DatabasePath.clear();
        EnsureDatabases();
    }
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
};

TEST_F(MainWindowX11, PicturesAtEachFontSize)
{
    ASSERT_TRUE(QGuiApplication::platformName() == "xcb");
    for (const char* size : {"small", "middle", "big"}) {
        SCOPED_TRACE(size);
        g_MainFontSize = size;
        g_StartInterface = "1";
        g_StartMainWidth = 4500;
        g_StartMainHeight = 9450;
        frmMain w(ts.services);
        w.Form_Load();
        FillSampleRows(w);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(300);

        QImage tree = GrabWindow(w);
        ASSERT_EQ(tree.size(), QSize(300, 630));
        // The cut-out corners show the desktop, not the skin's magenta.
        EXPECT_NE(tree.pixelColor(0, 0), QColor(255, 0, 255));
        // The title band is painted.
        const QColor band = tree.pixelColor(150, 20);
        EXPECT_GT(band.blue(), band.red());
        EXPECT_TRUE(tree.save(qvtest::ShotDir() + "/main_window_" + size + "_tree.png"));

        w.TabStrip1_Click(3);
        QTest::qWait(200);
        EXPECT_TRUE(GrabWindow(w).save(qvtest::ShotDir() + "/main_window_" + size + "_phrases.png"));

        // The widest window with the query tab.
        w.ResizeTwips(9000, 7380);
        w.TabStrip1_Click(2);
        QTest::qWait(300);
        QImage wide = GrabWindow(w);
        EXPECT_EQ(wide.size(), QSize(600, 492));
        EXPECT_TRUE(wide.save(qvtest::ShotDir() + "/main_window_" + size + "_query_wide.png"));
        w.hide();
    }
}

TEST_F(MainWindowX11, ClicksLeaveTheKeyboardFocusWithTheWindowTheUserTypesIn)
{
    QLineEdit chat;
    chat.setWindowTitle("chat");
    chat.setGeometry(100, 100, 300, 40);
    chat.show();
    chat.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chat));

    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(200);
    // Real clicks through the X server (XTest): on the tree, on the window body and on the
    // "查询" tab, which shows that the clicks arrive.
    auto* tabs = w.findChild<QTabBar*>("TabStrip1");
    for (QPoint p : {w.TreeView1()->viewport()->mapToGlobal(QPoint(40, 20)), w.mapToGlobal(QPoint(150, 15)),
                     tabs->mapToGlobal(tabs->tabRect(1).center())}) {
        QProcess::execute("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
        QTest::qWait(300);
    }
    EXPECT_EQ(w.CurrentTab(), "2");
    EXPECT_TRUE(chat.isActiveWindow());
    EXPECT_FALSE(w.isActiveWindow());
}

} // namespace
