// The real main window on a real X display with openbox, a stand-in chat window in another
// process: after another workstation's commit the query tab's search waits while the table is read
// again (held here after its first part). The rows of the text typed before stay on screen,
// greyed, and a double-click with the real pointer on one of them sends nothing; once the new rows
// are shown a double-click sends the new text's row into the chat window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "app/typed_settings.h"
#include "app/settings.h"
#include "chat/chat_window_table.h"
#include "bar/query_bar_tracker.h"
#include "chat/test_x11_standin.h"
#include "controls/x11_pointer.h"
#include "data/database.h"
#include "held_read.h"
#include "many_rows.h"
#include "other_connection.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_sending.h"
#include "x11_tools.h"

namespace {

class EarlierSearchRowsX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        qvtest::LoadQueryTabSendSettings(ts.config);
        ts.config.SetText(SettingKey::KeepInputFocus, "0");
        ts.config.SetText(SettingKey::XiFuQQ, "1");
        ts.config.SetText(SettingKey::XiFuWeiXin, "1");
        BuildChatWindowTable(ts.config);
        EnsureDatabases();
        // A table too large to read on the window's thread: a commit elsewhere has it read aside.
        qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("qa"), 3 * int(Catalogue::kReadHereRows));
        ts.services.desktop = &desktop;
        ts.services.paste = &paste;
        ts.services.tracker = &tracker;
        sending = std::make_unique<MainEntrySending>(ts.services);
        ts.services.sending = sending.get();
        ts.desktop.trayAvailable = false;
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->move(700, 50);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), qvtest::kWaitMs));
        lvQuery = w->List("lvQuery");
        ASSERT_NE(lvQuery, nullptr);
    }
    void TearDown() override
    {
        w.reset();
        sending.reset();
        chat.Stop();
        ts.config.SetText(SettingKey::XiFuQQ, "0");
        ts.config.SetText(SettingKey::XiFuWeiXin, "0");
        BuildChatWindowTable(ts.config);
        ts.config.SetText(SettingKey::KeepInputFocus, QString());
    }
    static bool Xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }
    // The title of the query list's only row; "" while it shows another number of rows.
    QString OnlyTitle() const
    {
        const BrowseListModel* m = lvQuery->listModel();
        return m->rowCount() == 2 ? m->cellText(1, 2) : QString();
    }
    // The screen point of the first row's title.
    QPoint FirstRowText() const
    {
        const QRect cell = lvQuery->visualRect(lvQuery->model()->index(0, 0));
        return lvQuery->viewport()->mapToGlobal(QPoint(cell.left() + lvQuery->iconSize().width() + 30, cell.center().y()));
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qv::X11Desktop desktop;
    PasteQueue paste{desktop, ts.config};
    QueryBarTracker tracker{ts.services};
    std::unique_ptr<MainEntrySending> sending;
    standin::ChatWindow chat;
    xptest::XPointer pointer;
    std::unique_ptr<frmMain> w;
    BrowseListView* lvQuery = nullptr;
};

TEST_F(EarlierSearchRowsX11, ADoubleClickOnTheQueryListsRowOfTheTextBeforeSendsNothing)
{
    // The chat window in front; a click into the search box remembers it and takes the typing.
    QLineEdit* box = w->txtName();
    ASSERT_TRUE(pointer.MoveTo(box->mapToGlobal(box->rect().center())));
    ASSERT_TRUE(pointer.Click(1));
    QV_WAIT_FOR(box->hasFocus() && w->isActiveWindow() && desktop.IsWindowActive(qv::WindowId(w->winId())),
                "the search box takes the typing");
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", "qa12345"}));
    QV_WAIT_FOR(!CatalogueFill::Waiting(*lvQuery) && OnlyTitle() == "qa12345", "the earlier text's row");

    {
        // Another workstation's commit to more rows than the file's log of changed rows is read
        // for: the next search reads the table again.
        qvtest::OtherConnection other(DbPath(DbKind::Shared));
        ASSERT_EQ(other.run("update knowledge set usetime=usetime+1"), "");
    }
    {
        qvtest::HeldRead held(CatalogueTable::Knowledge);
        ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(Xdotool({"type", "--delay", "20", "qa6789"}));
        QV_WAIT_FOR(box->text() == "qa6789" && held.Holding() && CatalogueFill::Waiting(*lvQuery),
                    "the search waits for the table's read");
        ASSERT_EQ(OnlyTitle(), "qa12345") << "the earlier row still shown";
        QV_EXPECT_WAIT_FOR(lvQuery->RowsGreyed(), "the earlier row greyed");
        ASSERT_TRUE(pointer.MoveTo(FirstRowText()));
        ASSERT_TRUE(pointer.DoubleClick(1, [&] { return chat.Clear(); }));
        ASSERT_TRUE(qvtest::CaughtUpWithServer());
        EXPECT_TRUE(qvtest::StaysTrue([&] { return chat.text.isEmpty() && !paste.Busy(); }, 500))
            << "sent: " << chat.text.toStdString();
    }
    QV_WAIT_FOR(!CatalogueFill::Waiting(*lvQuery) && OnlyTitle() == "qa6789", "the new row");
    EXPECT_FALSE(lvQuery->RowsGreyed());
    EXPECT_TRUE(chat.text.isEmpty()) << "sent: " << chat.text.toStdString();

    ASSERT_TRUE(pointer.MoveTo(FirstRowText()));
    ASSERT_TRUE(pointer.DoubleClick(1, [&] { return chat.Clear(); }));
    EXPECT_TRUE(qvtest::WaitUntil([&] { return chat.text.startsWith("qa6789"); })) << chat.text.toStdString();
    EXPECT_FALSE(chat.text.contains("qa12345")) << chat.text.toStdString();
}

}  // namespace
