// Rows of an earlier search are never sent. After another workstation's commit of many rows a
// search waits while the table is brought up to it aside (held here after its first part): the
// rows of the text before stay on screen meanwhile, greyed, and a double-click or Enter on one of
// them sends nothing, in the query tab, a panel list and the quick-search bar. Once the new rows
// are shown they are drawn as usual and send as usual.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "bar/frm_query.h"
#include "browse_fixture.h"
#include "chat/send_text.h"
#include "earlier_search_rows.h"
#include "held_read.h"
#include "list_access.h"
#include "many_rows.h"
#include "other_connection.h"
#include "platform/vk_codes.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_sending.h"

namespace {

class EarlierSearchRowsTest : public BrowseDbTest {
protected:
    void SetUp() override
    {
        qvtest::StartOnTabWithNothingLoaded(ts.config, "2");
        BrowseDbTest::SetUp();
        ts.config.SetText(SettingKey::DbClickChat, "1");
        ts.config.SetText(SettingKey::SendCaptionDesc, "1");
        ts.config.SetSendKey("0", ts.config.SendKeyName());
        ts.paste.timings().modifierWaitMs = 60;
        ts.services.categoryBars = &bars;
        sending = std::make_unique<MainEntrySending>(ts.services);
        ts.services.sending = sending.get();
        // Tables too large to read on the window's thread: a commit elsewhere has them read aside.
        qvtest::InsertEarlierSearchRows();
    }
    void TearDown() override
    {
        sending.reset();
        ts.config.SetText(SettingKey::DbClickChat, QString());
        BrowseDbTest::TearDown();
    }
    Settings& Config() override { return ts.config; }
    int Pastes() const { return ts.desktop.KeyLog().count(QString("KeyDown %1").arg(qv::kVkV)); }
    // The four events of a double-click at `at` of the list, timed as the display server times
    // them (the second press 80 ms after the first); `between` runs after the first click.
    static void DoubleClick(BrowseListView* list, QPoint at, const std::function<void()>& between = {})
    {
        static quint64 time = 1000000;
        time += 10000;  // far from any press before
        QWidget* viewport = list->viewport();
        const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            e.setTimestamp(time);
            QApplication::sendEvent(viewport, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (between)
            between();
        time += 80;
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
    // While the earlier rows are shown: a double-click on the first, then Enter in the list, where
    // that row is current; then the first click of another double-click, whose second press
    // comes once `held` has let the new rows come. None sends.
    void SendNothingFromTheEarlierRows(BrowseListView* list, qvtest::HeldRead& held,
                                       const std::function<bool()>& newRowsShown)
    {
        const int pastes = Pastes();
        DoubleClick(list, qvtest::RowTitlePoint(list, 1));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == pastes && !ts.paste.Busy(); }, 300))
            << "a row of the earlier text sent: " << ts.desktop.clipboardText.toStdString();
        DoubleClick(list, qvtest::RowTitlePoint(list, 1), [&] {
            held.Release();
            QV_WAIT_FOR(newRowsShown(), "the new rows");
        });
        EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == pastes && !ts.paste.Busy(); }, 300))
            << "a double-click begun on the earlier rows sent: " << ts.desktop.clipboardText.toStdString();
    }

    qvtest::TestServices ts;
    MainCategoryBars bars{ts.run, ts.config};
    std::unique_ptr<MainEntrySending> sending;
};

}  // namespace

TEST_F(EarlierSearchRowsTest, TheMainWindowsListsSendNoRowOfTheTextBefore)
{
    for (const qvtest::EarlierSearchList& c : qvtest::kEarlierSearchLists) {
        SCOPED_TRACE(c.list);
        frmMain w(ts.services);
        w.Form_Load();
        w.TabStrip1_Click(c.tab);
        w.show();
        auto* box = qobject_cast<QLineEdit*>(w.Control(c.box));
        BrowseListView* list = w.List(c.list);
        ASSERT_TRUE(box && list);
        const auto firstTitle = [&] { return list->listModel()->rowCount() == 2 ? list->listModel()->cellText(1, 2) : QString(); };
        box->setText(QString::fromUtf8(c.earlier));
        QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && firstTitle() == QString::fromUtf8(c.earlier),
                    "the earlier text's row");
        EXPECT_FALSE(list->RowsBehind());
        const int pastes = Pastes();

        ASSERT_NO_FATAL_FAILURE(qvtest::CommitElsewhere(c.table));
        {
            qvtest::HeldRead held(CatalogueTable(c.tab == 2 ? CatalogueTable::Knowledge : CatalogueTable::Simple));
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromUtf8(c.later));
            QV_WAIT_FOR(held.Holding() && CatalogueFill::Waiting(*list), "the search waits for the table's read");
            ASSERT_EQ(firstTitle(), QString::fromUtf8(c.earlier)) << "the earlier rows still shown";
            EXPECT_TRUE(list->RowsBehind());
            QV_EXPECT_WAIT_FOR(list->RowsGreyed(), "the earlier rows greyed");
            SendNothingFromTheEarlierRows(list, held, [&] {
                return !CatalogueFill::Waiting(*list) && firstTitle() == QString::fromUtf8(c.later);
            });
        }
        EXPECT_FALSE(list->RowsBehind());
        EXPECT_FALSE(list->RowsGreyed());
        EXPECT_EQ(Pastes(), pastes);

        DoubleClick(list, qvtest::RowTitlePoint(list, 1));
        QV_WAIT_FOR(Pastes() == pastes + 1 && !ts.paste.Busy(), "the new row sent");
        EXPECT_EQ(ts.desktop.clipboardText, ComposeSendText(ts.config, c.kind, QString::fromUtf8(c.later), QString()));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        w.hide();
    }
}

TEST_F(EarlierSearchRowsTest, TheQuickSearchBarSendsNoRowOfTheTextBefore)
{
    frmMain w(ts.services);
    w.Form_Load();
    frmQuery bar(ts.services, &w.Selection());
    bar.show();
    BrowseListView* list = bar.lvQuery();
    const auto firstTitle = [&] { return list->listModel()->rowCount() == 1 ? list->listModel()->cellText(1, 2) : QString(); };
    bar.txtName()->setText(QStringLiteral("qa12345"));
    QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && !list->isHidden() && firstTitle() == QStringLiteral("qa12345"),
                "the earlier text's row");
    list->setCurrentRow(1);

    ASSERT_NO_FATAL_FAILURE(qvtest::CommitElsewhere("knowledge"));
    {
        qvtest::HeldRead held(CatalogueTable::Knowledge);
        bar.txtName()->selectAll();
        QTest::keyClicks(bar.txtName(), QStringLiteral("qa6789"));
        QV_WAIT_FOR(held.Holding() && CatalogueFill::Waiting(*list), "the search waits for the table's read");
        ASSERT_EQ(firstTitle(), QStringLiteral("qa12345")) << "the earlier row still shown";
        ASSERT_EQ(list->currentRow(), 1);
        EXPECT_TRUE(list->RowsBehind());
        QV_EXPECT_WAIT_FOR(list->RowsGreyed(), "the earlier rows greyed");
        SendNothingFromTheEarlierRows(list, held, [&] {
            return !CatalogueFill::Waiting(*list) && firstTitle() == QStringLiteral("qa6789");
        });
    }
    EXPECT_FALSE(list->RowsGreyed());
    EXPECT_EQ(Pastes(), 0);
    DoubleClick(list, qvtest::RowTitlePoint(list, 1));
    QV_WAIT_FOR(Pastes() == 1 && !ts.paste.Busy(), "the new row sent");
    EXPECT_EQ(ts.desktop.clipboardText, ComposeSendText(ts.config, 'W', QStringLiteral("qa6789"), QString()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// Between a keystroke and the start of its search (it runs once the keys already in are handled)
// the rows shown answer the text before, not yet greyed: a double-click on one of them then sends
// nothing. Once the keystroke's rows are shown a double-click sends as usual.
TEST_F(EarlierSearchRowsTest, ADoubleClickBeforeTheKeystrokesSearchBeginsSendsNothing)
{
    frmMain w(ts.services);
    w.Form_Load();
    w.TabStrip1_Click(2);
    w.show();
    auto* box = qobject_cast<QLineEdit*>(w.Control("txtName"));
    BrowseListView* list = w.List("lvQuery");
    ASSERT_TRUE(box && list);
    const auto firstTitle = [&] { return list->listModel()->rowCount() == 2 ? list->listModel()->cellText(1, 2) : QString(); };
    box->setText(QStringLiteral("qa12345"));
    QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && firstTitle() == QStringLiteral("qa12345"), "the earlier text's row");
    ASSERT_FALSE(list->RowsBehind());
    const int pastes = Pastes();

    box->setText(QStringLiteral("qa6789"));  // its search asked for, not begun: no event handled yet
    ASSERT_EQ(firstTitle(), QStringLiteral("qa12345"));
    EXPECT_TRUE(list->RowsBehind());
    EXPECT_FALSE(list->RowsGreyed());
    DoubleClick(list, qvtest::RowTitlePoint(list, 1));
    EXPECT_FALSE(ts.paste.Busy()) << "a row of the text before is being sent";
    QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && firstTitle() == QStringLiteral("qa6789"), "the keystroke's row");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == pastes && !ts.paste.Busy(); }, 300))
        << "a row of the text before sent: " << ts.desktop.clipboardText.toStdString();

    DoubleClick(list, qvtest::RowTitlePoint(list, 1));
    QV_WAIT_FOR(Pastes() == pastes + 1 && !ts.paste.Busy(), "the new row sent");
    EXPECT_EQ(ts.desktop.clipboardText, ComposeSendText(ts.config, 'W', QStringLiteral("qa6789"), QString()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}

// A search that fails (another workstation keeps the file locked longer than the wait while the
// table is read again) shows no answer: the rows of the text before go, none is marked behind, and
// nothing is sent from the list. The same text typed again once the file is free is answered and
// its row sent.
TEST_F(EarlierSearchRowsTest, ASearchThatFailsShowsNoAnswerAndTheSameTextTypedAgainIsAnswered)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    for (const qvtest::EarlierSearchList& c : qvtest::kEarlierSearchLists) {
        SCOPED_TRACE(c.list);
        frmMain w(ts.services);
        w.Form_Load();
        w.TabStrip1_Click(c.tab);
        w.show();
        auto* box = qobject_cast<QLineEdit*>(w.Control(c.box));
        BrowseListView* list = w.List(c.list);
        ASSERT_TRUE(box && list);
        const auto firstTitle = [&] { return list->listModel()->rowCount() == 2 ? list->listModel()->cellText(1, 2) : QString(); };
        const auto type = [&](const char* text) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromUtf8(text));
        };
        type(c.earlier);
        QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && firstTitle() == QString::fromUtf8(c.earlier), "the earlier text's row");
        const int pastes = Pastes();

        ASSERT_NO_FATAL_FAILURE(qvtest::CommitElsewhere(c.table));
        {
            qvtest::OtherConnection other(DbPath(DbKind::Shared));
            ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
            SetDbBusyTimeouts({saved.atStartMs, 50});
            type(c.later);
            QV_WAIT_FOR(!messages.isEmpty() && !CatalogueFill::Waiting(*list), "the failed search's box");
            SetDbBusyTimeouts(saved);
            EXPECT_TRUE(messages.first().contains(QStringLiteral("数据库已被锁定"))) << messages.first().toStdString();
            EXPECT_FALSE(list->RowsBehind());
            EXPECT_FALSE(list->RowsGreyed());
            EXPECT_EQ(list->listModel()->rowCount(), 1) << "rows of the text before still shown";
            DoubleClick(list, qvtest::RowTitlePoint(list, 1));
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
            EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == pastes && !ts.paste.Busy(); }, 300))
                << "sent: " << ts.desktop.clipboardText.toStdString();
        }
        messages.clear();
        type(c.later);
        QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && firstTitle() == QString::fromUtf8(c.later), "the text's row");
        DoubleClick(list, qvtest::RowTitlePoint(list, 1));
        QV_WAIT_FOR(Pastes() == pastes + 1 && !ts.paste.Busy(), "the row sent");
        EXPECT_EQ(ts.desktop.clipboardText, ComposeSendText(ts.config, c.kind, QString::fromUtf8(c.later), QString()));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        w.hide();
    }
}

// The query tab's search slot that throws before its search has begun (its error is shown at the
// slot's edge) leaves nothing pending: no search waits, the rows of the text before are gone and
// none of them is sent. The same text typed again searches as ever.
TEST_F(EarlierSearchRowsTest, ASearchSlotThatThrowsLeavesNothingPendingAndNoRowOfTheTextBefore)
{
    frmMain w(ts.services);
    w.Form_Load();
    w.TabStrip1_Click(2);
    w.show();
    QLineEdit* box = w.txtName();
    BrowseListView* list = w.List("lvQuery");
    ASSERT_TRUE(box && list);
    const auto firstTitle = [&] { return list->listModel()->rowCount() == 2 ? list->listModel()->cellText(1, 2) : QString(); };
    box->setText(QStringLiteral("qa12345"));
    QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && firstTitle() == QStringLiteral("qa12345"), "the earlier text's row");
    const int pastes = Pastes();

    g_searchStarting = [](const QString& text) {
        if (text == QStringLiteral("qa6789"))
            throw std::runtime_error("a search that fails in its slot");
    };
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("qa6789"));
    QV_WAIT_FOR(!messages.isEmpty(), "the slot's error shown");
    EXPECT_FALSE(w.Panels()->searchPending());
    EXPECT_FALSE(list->RowsBehind());
    EXPECT_EQ(list->listModel()->rowCount(), 1) << "rows of the text before still shown";
    DoubleClick(list, qvtest::RowTitlePoint(list, 1));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == pastes && !ts.paste.Busy(); }, 300))
        << "sent: " << ts.desktop.clipboardText.toStdString();

    g_searchStarting = {};
    messages.clear();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("qa6789"));
    QV_WAIT_FOR(!CatalogueFill::Waiting(*list) && firstTitle() == QStringLiteral("qa6789"), "the text's row");
    DoubleClick(list, qvtest::RowTitlePoint(list, 1));
    QV_WAIT_FOR(Pastes() == pastes + 1 && !ts.paste.Busy(), "the row sent");
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    w.tmrPos()->stop();
    w.tmrQuery()->stop();
}
