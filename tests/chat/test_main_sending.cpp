// Enter, the double-clicks and the hot keys of the main window through its EntrySending, against
// the fixture databases and the recording desktop: the double-clicks are hit-tested where they
// happened (a row's text, its icon, a node's indentation), also when the pointer has moved on
// before the queued handler runs.
#include <QCursor>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QApplication>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>

#include "app/settings.h"
#include "app/typed_settings.h"
#include "app/settings_file.h"
#include "chat/entry_sender.h"
#include "chat/paste_sequence.h"
#include "ui/browse/knowledge_tree.h"
#include "chat/send_text.h"
#include "bar/frm_query.h"
#include "browse/entry_keys.h"
#include "browse/main_views.h"
#include "data/database.h"
#include "other_connection.h"
#include "platform/vk_codes.h"
#include "test_services.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/list_access.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_sending.h"
#include "tree_nodes.h"
#include "ui/browse/held_keys.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

namespace {

class RecordingViews : public EntryViewWindows {
public:
    void OpenView(const QString& window) override { opened << window; }
    QStringList opened;
};

class MainSendingTest : public BrowseDbTest {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        qvtest::StartOnTab(ts.config, "1", "1");
        BrowseDbTest::SetUp();
        ts.config.SetText(SettingKey::DbClickChat, "1");
        ts.config.SetText(SettingKey::SendCaptionDesc, "1");
        ts.config.SetText(SettingKey::EndNewLineOne, "1");
        ts.config.SetText(SettingKey::EndNewLineTwo, "1");
        ts.config.SetSendKey("0", ts.config.SendKeyName());
        ts.paste.timings().modifierWaitMs = 60;
        ts.services.viewWindows = &viewWindows;
        sending = std::make_unique<MainEntrySending>(ts.services);
        ts.services.sending = sending.get();
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->show();
        lvQuery = w->List("lvQuery");
    }
    void TearDown() override
    {
        w.reset();
        sending.reset();
        ts.config.SetText(SettingKey::DbClickChat, QString());
        BrowseDbTest::TearDown();
    }

    // Row (0-based) of lvQuery whose key is key; -1 when none.
    int QueryRow(const QString& key) const
    {
        const int i = FindListItemIndex(key, ts.views.lvQuery, 0);
        return i - 1;
    }
    // Double-clicks lvQuery's row at x (from the cell's left edge; negative: below the rows), then
    // moves the pointer off the list before the queued handler runs.
    void DblClickQuery(int row0, int x)
    {
        QPoint at;
        if (row0 < 0) {
            at = QPoint(10, lvQuery->viewport()->height() - 2);
        } else {
            w->Panels()->lvQuery_ItemClick(row0 + 1);
            const QRect cell = lvQuery->visualRect(lvQuery->model()->index(row0, 0));
            at = QPoint(cell.left() + x, cell.center().y());
        }
        QCursor::setPos(lvQuery->viewport()->mapToGlobal(at));
        QTest::mouseDClick(lvQuery->viewport(), Qt::LeftButton, {}, at);
        MovePointerAwayFrom(lvQuery);
    }
    // Puts the pointer outside the view, so a hit test at the pointer would find nothing.
    static void MovePointerAwayFrom(QAbstractItemView* view)
    {
        const QPoint away = view->viewport()->mapToGlobal(QPoint(view->viewport()->width() + 40, -40));
        QCursor::setPos(away);
        ASSERT_TRUE(qvtest::WaitUntil([&] { return QCursor::pos() == away; }));
        ASSERT_FALSE(view->viewport()->rect().contains(view->viewport()->mapFromGlobal(QCursor::pos())));
    }
    int Pastes() const { return ts.desktop.KeyLog().count(QString("KeyDown %1").arg(qv::kVkV)); }
    // Opens the main window again with the tree unfolded down to the knowledge items; k1's node.
    qvtest::TreeNode ReopenOnK1sNode()
    {
        for (SettingKey key : {SettingKey::StartProductKnowledge, SettingKey::StartGoodsType, SettingKey::StartProduct})
            ts.config.SetText(key, "1");
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->show();
        w->TreeView1()->expandAll();
        for (const qvtest::TreeNode& it : qvtest::AllNodes(w->TreeView1()))
            if (TreeItemData(it).key == N("K", k1))
                return it;
        return nullptr;
    }
    // The chat window got k1's text once, and no box was shown.
    void ExpectK1SentOnce()
    {
        EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == 1 && !ts.paste.Busy(); }, 300))
            << ts.desktop.log.join(" ; ").toStdString();
        EXPECT_EQ(ts.desktop.clipboardText, "It's cold\r\n门要关\r\n\r\n");
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
    }
    // Another workstation holds the shared file while `start` begins a send: once the send waits
    // for the lock (the busy cursor), `meanwhile` runs once, and the lock ends `turns` timer turns
    // later. Returns when `pastes` pastes have ended; false when the send never waited.
    [[nodiscard]] bool DuringTheSendsWait(const std::function<void()>& start, const std::function<void()>& meanwhile,
                                          int pastes, int turns = 5)
    {
        qvtest::OtherConnection other(DbPath(DbKind::Shared));
        EXPECT_EQ(other.run("begin exclusive"), "");
        bool waited = false;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            if (!cursor || cursor->shape() != Qt::BusyCursor)
                return;  // the send does not wait (yet)
            if (!waited) {
                waited = true;
                meanwhile();
            }
            if (++ticks == turns) {
                EXPECT_EQ(other.run("rollback"), "");
            }
        });
        timer.start();
        start();
        EXPECT_TRUE(qvtest::WaitUntil([&] {
            return ticks >= turns && Pastes() >= pastes && !ts.paste.Busy() && !ts.paste.SendUnderway();
        })) << "the sends did not end";
        timer.stop();
        if (ticks < turns)
            other.run("rollback");
        return waited;
    }
    // A send's use counter is written aside on a connection of its own: a read that meets that
    // write waits until the file is free again.
    int UseTime(const QString& table, qint64 id) const
    {
        int value = -1;
        EXPECT_TRUE(qvtest::WaitUntil([&] {
            try {
                value = QueryRowsShared("select usetime from " + table + " where id=?", {id}).first().value(0).toInt();
                return true;
            } catch (const DbError& e) {
                if (e.number() != kDbErrorBusy)
                    throw;
                return false;
            }
        })) << "the file stayed locked";
        return value;
    }

    // Opens the main window again with its four panel lists filled from the databases.
    void ReopenWithPanelLists()
    {
        ts.services.categoryBars = &bars;
        for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadTools,
                               SettingKey::StartLoadPersonal})
            ts.config.SetText(key, "1");
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->show();
    }

    qvtest::TestServices ts;
    Settings& Config() override { return ts.config; }
    MainCategoryBars bars{ts.run, ts.config};
    RecordingViews viewWindows;
    std::unique_ptr<MainEntrySending> sending;
    std::unique_ptr<frmMain> w;
    BrowseListView* lvQuery = nullptr;
};

TEST_F(MainSendingTest, QueryListDoubleClickOnTextSendsAndCounts)
{
    const int row = QueryRow(N("W", k1));
    ASSERT_GE(row, 0);
    DblClickQuery(row, lvQuery->iconSize().width() + 30);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() == 1; }));
    EXPECT_EQ(ts.desktop.clipboardText, "It's cold\r\n门要关\r\n\r\n");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return UseTime("knowledge", k1) == 2; }));
}

// A double-click that lands on another row than the one selected (a program's double-click may
// come without its second press) sends the row under the pointer, not the one selected before.
TEST_F(MainSendingTest, ADoubleClickOnAnotherRowThanTheSelectedOneSendsThatRow)
{
    const int row = QueryRow(N("W", k1));
    ASSERT_GE(row, 0);
    w->Panels()->lvQuery_ItemClick(QueryRow(N("W", k3)) + 1);
    ASSERT_EQ(w->Selection().txtLvid, N("W", k3));
    const QRect cell = lvQuery->visualRect(lvQuery->model()->index(row, 0));
    const QPoint at(cell.left() + lvQuery->iconSize().width() + 30, cell.center().y());
    QMouseEvent dblClick(QEvent::MouseButtonDblClick, at, lvQuery->viewport()->mapToGlobal(at), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lvQuery->viewport(), &dblClick);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() == 1; }));
    EXPECT_EQ(ts.desktop.clipboardText, "It's cold\r\n门要关\r\n\r\n");
    EXPECT_EQ(w->Selection().txtLvid, N("W", k1));
}

TEST_F(MainSendingTest, IconAndEmptyPartOfTheQueryList)
{
    // k2's picture bytes are no picture: nothing pasted, the box says why, no counter.
    const int row = QueryRow(N("W", k2));
    ASSERT_GE(row, 0);
    DblClickQuery(row, 2);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !ts.messages.messages.isEmpty(); }));
    EXPECT_EQ(ts.messages.messages, QStringList{kPictureUnreadableMessage});
    EXPECT_EQ(Pastes(), 0);
    EXPECT_EQ(UseTime("knowledge", k2), 9);

    // DbClickChat "0": the text opens the view window and counts; the icon does nothing.
    ts.config.SetText(SettingKey::DbClickChat, "0");
    DblClickQuery(QueryRow(N("W", k1)), lvQuery->iconSize().width() + 30);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return viewWindows.opened.size() == 1; }));
    EXPECT_EQ(viewWindows.opened, QStringList{"frmKnowledgeView"});
    ASSERT_TRUE(qvtest::WaitUntil([&] { return UseTime("knowledge", k1) == 2; }));
    DblClickQuery(QueryRow(N("W", k1)), 2);
    EXPECT_TRUE(
        qvtest::StaysTrue([&] { return viewWindows.opened.size() == 1 && UseTime("knowledge", k1) == 2; }, 300));
    EXPECT_EQ(Pastes(), 0);
}

// Enter sends only the entry highlighted in the list of the tab on screen, whatever panel the last
// selection was made in; with nothing highlighted there (no row of that list clicked, or the row
// clicked no longer listed after a search) it sends nothing. The arrow and page keys in a tab's
// search box (the query tab's and the panel tabs') move its list's highlight while the typing
// stays in the box.
TEST_F(MainSendingTest, EnterSendsOnlyWhatTheTabOnScreenHighlights)
{
    Personal("personal", {{"name", "私人答复"}, {"description", "私人内容"}, {"pycode", "SRDF"}});
    for (SettingKey key : {SettingKey::StartProductKnowledge, SettingKey::StartGoodsType, SettingKey::StartProduct})
        ts.config.SetText(key, "1");  // the tree unfolded down to the knowledge items
    enum Tab {
        kTree = 1,
        kQuery = 2,
        kSimple = 3,
        kFile = 4,
        kTools = 5,
        kPersonal = 6
    };
    enum class Do {
        Click,
        Node,
        Show,
        Type,
        Key
    };
    struct Step {
        Do what;
        int tab;           // Click, Show
        const char* text;  // Click: the row's title; Type: the text typed into the search box
        Qt::Key key = Qt::Key_unknown;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;  // then Return
        const char* title;        // what it sends (nullptr: nothing)
        const char* description;
        QChar kind;
    } cases[] = {
        {"a phrase clicked, its tab on screen", {{Do::Click, kSimple, "您好"}}, "您好", "", 'S'},
        {"a phrase clicked, then the private tab with its row highlighted",
         {{Do::Click, kPersonal, "私人答复"}, {Do::Click, kSimple, "您好"}, {Do::Show, kPersonal, nullptr}},
         "私人答复",
         "私人内容",
         'P'},
        {"a tree node clicked, then a query row, then the tree on screen again",
         {{Do::Node, kTree, "It's cold"}, {Do::Click, kQuery, "1000 保修"}, {Do::Show, kTree, nullptr}},
         "It's cold",
         "门要关 ",
         'W'},
        {"a tool clicked, then the file tab with nothing highlighted",
         {{Do::Click, kTools, "记事本"}, {Do::Show, kFile, nullptr}},
         nullptr,
         nullptr,
         QChar()},
        {"a query row clicked, then a search that no longer lists it",
         {{Do::Click, kQuery, "It's cold"}, {Do::Type, kQuery, "1000"}},
         nullptr,
         nullptr,
         QChar()},
        {"the same, then Down in the search box",
         {{Do::Click, kQuery, "It's cold"}, {Do::Type, kQuery, "1000"}, {Do::Key, kQuery, nullptr, Qt::Key_Down}},
         "1000 保修",
         "",
         'W'},
        {"a page key in the search box from no highlight",
         {{Do::Type, kQuery, "0"},
          {Do::Key, kQuery, nullptr, Qt::Key_PageDown},
          {Do::Key, kQuery, nullptr, Qt::Key_PageUp}},
         nullptr,
         nullptr,
         QChar()},  // checked below: the first result listed
        {"a phrase search, then Down in the phrase tab's box",
         {{Do::Type, kSimple, "您"}, {Do::Key, kSimple, nullptr, Qt::Key_Down}},
         "您好",
         "",
         'S'},
        {"a private search, then Down in the private tab's box",
         {{Do::Type, kPersonal, "私人"}, {Do::Key, kPersonal, nullptr, Qt::Key_Down}},
         "私人答复",
         "私人内容",
         'P'},
    };
    const auto searchBox = [&](int tab) {
        static const char* const kBoxes[] = {"txtName", "txtSimple", "txtFile", "txtTools", "txtPersonal"};
        return qobject_cast<QLineEdit*>(w->Control(QLatin1String(kBoxes[tab - kQuery])));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReopenWithPanelLists();
        ts.desktop.log.clear();
        QString typed;
        for (const Step& step : c.steps) {
            if (step.what != Do::Key)
                w->TabStrip1_Click(step.tab);
            BrowseListView* list = step.tab >= kQuery ? w->List(kMainLists[step.tab - kQuery]) : nullptr;
            if (step.what == Do::Node) {
                QTreeView* tree = w->TreeView1();
                tree->expandAll();
                const QList<qvtest::TreeNode> found =
                    qvtest::FindNodes(tree, QString::fromUtf8(step.text));
                ASSERT_FALSE(found.isEmpty());
                const QRect cell = qvtest::NodeRect(tree, found.first());
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                  QPoint(cell.left() + tree->iconSize().width() + 20, cell.center().y()));
                ASSERT_EQ(qvtest::CurrentNode(tree), found.first());
            } else if (step.what == Do::Click) {
                ASSERT_TRUE(qvtest::WaitUntil([&] {
                    for (int i = 1; i <= list->listModel()->rowCount(); ++i)
                        if (list->listModel()->cellText(i, 2) == QString::fromUtf8(step.text))
                            return true;
                    return false;
                }));
                int row = 1;
                while (list->listModel()->cellText(row, 2) != QString::fromUtf8(step.text))
                    ++row;
                const QRect cell = list->visualRect(list->model()->index(row - 1, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  QPoint(cell.left() + list->iconSize().width() + 20, cell.center().y()));
                ASSERT_EQ(list->currentRow(), row);
            } else if (step.what == Do::Type) {
                QLineEdit* box = searchBox(step.tab);
                ASSERT_NE(box, nullptr);
                box->setFocus();
                typed = QString::fromUtf8(step.text);
                for (const QChar c : typed) {
                    if (c.unicode() < 0x80) {
                        QTest::keyClick(box, char(c.unicode()));
                    } else {  // a character an input method hands over: the key's text alone
                        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                        QApplication::sendEvent(box, &key);
                    }
                }
                ASSERT_TRUE(qvtest::WaitUntil([&] {
                    // Every entry listed matches (the count row aside), and one at least.
                    const BrowseListModel* m = list->listModel();
                    int entries = 0;
                    for (int i = 1; i <= m->rowCount(); ++i) {
                        if (m->at(i - 1).isCountRow)
                            continue;
                        if (!m->cellText(i, 2).contains(typed))
                            return false;
                        ++entries;
                    }
                    return entries > 0;
                }));
            } else if (step.what == Do::Key) {
                QTest::keyClick(searchBox(step.tab), step.key);
                EXPECT_EQ(searchBox(step.tab)->text(), typed) << "the typing stays in the box";
            }
        }
        const bool paged = c.steps.back().key == Qt::Key_PageUp;
        const QString expected =
            paged     ? ComposeSendText(ts.config, 'W', w->List("lvQuery")->listModel()->cellText(1, 2),
                                        w->List("lvQuery")->listModel()->cellText(1, 3))
            : c.title ? ComposeSendText(ts.config, c.kind, QString::fromUtf8(c.title), QString::fromUtf8(c.description))
                      : QString();
        QWidget* focus = w->focusWidget();
        QTest::keyClick(focus ? focus : w.get(), Qt::Key_Return);
        if (expected.isEmpty()) {
            EXPECT_TRUE(qvtest::StaysTrue(
                [&] { return Pastes() == 0 && !ts.paste.Busy() && ts.desktop.Calls("LaunchProgram").isEmpty(); }, 300));
        } else {
            ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() == 1 && !ts.paste.Busy(); }));
            EXPECT_EQ(ts.desktop.clipboardText, expected);
        }
    }
}

// A right press leaves the phrase panel's Enter without a send, as it leaves its double-click.
TEST_F(MainSendingTest, EnterAfterARightPressOnThePhraseListSendsNothing)
{
    ReopenWithPanelLists();
    w->TabStrip1_Click(3);
    BrowseListView* list = w->List("lvSimple");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return list->listModel()->rowCount() > 0; }));
    const QRect cell = list->visualRect(list->model()->index(0, 0));
    const QPoint at(cell.left() + list->iconSize().width() + 20, cell.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() == 1 && !ts.paste.Busy(); }));
    w->Selection().m_ListButton = 2;  // as a right press on the row leaves it
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == 1; }, 300));
}

// A Ctrl+click on the highlighted row of a list, or on the highlighted node of the tree, takes the
// highlight off and leaves the row current, its entry still the one selected: Enter then sends
// nothing, as with no row highlighted.
TEST_F(MainSendingTest, EnterSendsNothingFromARowCurrentButNoLongerHighlighted)
{
    for (SettingKey key : {SettingKey::StartProductKnowledge, SettingKey::StartGoodsType, SettingKey::StartProduct})
        ts.config.SetText(key, "1");  // the tree unfolded down to the knowledge items
    ReopenWithPanelLists();
    const struct {
        int tab;
        const char* view;  // "" for the tree
        const char* title;
    } cases[] = {{1, "", "It's cold"}, {2, "lvQuery", "1000 保修"}, {3, "lvSimple", "您好"}};
    int pastes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        w->TabStrip1_Click(c.tab);
        QAbstractItemView* view = c.tab == 1 ? static_cast<QAbstractItemView*>(w->TreeView1()) : w->List(c.view);
        ASSERT_NE(view, nullptr);
        // Where the entry's text stands in the view, once it is shown.
        QRect cell;
        ASSERT_TRUE(qvtest::WaitUntil([&] {
            if (c.tab == 1) {
                QTreeView* tree = w->TreeView1();
                tree->expandAll();
                const QList<qvtest::TreeNode> found =
                    qvtest::FindNodes(tree, QString::fromUtf8(c.title));
                if (found.isEmpty())
                    return false;
                qvtest::ScrollToNode(tree, found.first());
                cell = qvtest::NodeRect(tree, found.first());
                return true;
            }
            BrowseListView* list = w->List(c.view);
            for (int i = 1; i <= list->listModel()->rowCount(); ++i)
                if (list->listModel()->cellText(i, 2) == QString::fromUtf8(c.title)) {
                    list->scrollTo(list->model()->index(i - 1, 0));
                    cell = list->visualRect(list->model()->index(i - 1, 0));
                    return true;
                }
            return false;
        })) << "the entry shown";
        const QPoint at(cell.left() + view->iconSize().width() + 20, cell.center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        const QModelIndex index = view->currentIndex();
        ASSERT_EQ(index.siblingAtColumn(c.tab == 1 ? 0 : 2).data().toString(), QString::fromUtf8(c.title));
        ASSERT_TRUE(view->selectionModel()->isSelected(index));
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() == pastes + 1 && !ts.paste.Busy(); }))
            << "Enter sends the row highlighted";
        ++pastes;

        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        ASSERT_EQ(view->currentIndex(), index) << "the row still current";
        ASSERT_FALSE(view->selectionModel()->isSelected(index)) << "its highlight taken off";
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == pastes && !ts.paste.Busy(); }, 300))
            << "Enter sent the row no longer highlighted";
        pastes = Pastes();
    }
}

TEST_F(MainSendingTest, OnlyATreeNodesLabelSendsNotItsIndentationOrTheSpaceRightOfIt)
{
    const qvtest::TreeNode node = ReopenOnK1sNode();
    ASSERT_NE(node, nullptr);
    QTreeView* tree = w->TreeView1();
    qvtest::SetCurrentNode(tree, node);
    w->Panels()->TreeView1_NodeClick(node);
    ASSERT_EQ(w->Selection().txtKey, N("K", k1));
    const QRect cell = qvtest::NodeRect(tree, node);
    ASSERT_GT(cell.left(), 4);
    const QPoint indentation(cell.left() - 3, cell.center().y());
    EXPECT_EQ(HitTestItemView(*tree, indentation), PickHit::Nowhere);
    EXPECT_EQ(HitTestItemView(*tree, QPoint(cell.left() + 2, cell.center().y())), PickHit::Icon);
    const QPoint label(cell.left() + tree->iconSize().width() + 20, cell.center().y());
    EXPECT_EQ(HitTestTreeNode(*tree, label), PickHit::Label);
    EXPECT_EQ(HitTestTreeNode(*tree, indentation), PickHit::Nowhere);
    // Right of the label, in the row's free space: no hit.
    const int labelEnd = cell.left() + tree->iconSize().width() + tree->fontMetrics().horizontalAdvance("It's cold");
    const QPoint beyond(cell.right() - 3, cell.center().y());
    ASSERT_GT(beyond.x(), labelEnd + 30);
    EXPECT_EQ(HitTestTreeNode(*tree, beyond), PickHit::Nowhere);
    // A double-click there sends nothing; one on the label sends once.
    for (const QPoint& at : {beyond, label}) {
        QCursor::setPos(tree->viewport()->mapToGlobal(at));
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        MovePointerAwayFrom(tree);
    }
    ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() >= 1 && !ts.paste.Busy(); }));
    EXPECT_EQ(Pastes(), 1);
    EXPECT_EQ(ts.desktop.clipboardText, "It's cold\r\n门要关\r\n\r\n");
}

TEST_F(MainSendingTest, HotKeySendsItsContent)
{
    ts.config.SetHotKeyContent(0, QString("%1, x").arg(k1));
    ts.config.SetHotKeyCaptionFlag(0, "0");
    ts.config.SetText(SettingKey::AddHotKeyEndNewLine, "0");
    sending->HotKeyPressed(*w, 1);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() == 1; }));
    EXPECT_EQ(ts.desktop.clipboardText, "门要关");
    ts.config.SetHotKeyContent(0, QString());
    ts.config.SetHotKeyCaptionFlag(0, QString());
}

TEST_F(MainSendingTest, TheBarAlwaysSendsByDoubleClickAndEnter)
{
    ts.config.SetText(SettingKey::DbClickChat, "0");  // ignored by the bar
    frmQuery bar(ts.services, &w->Selection());
    bar.show();
    bar.txtName()->setText("It's");
    ASSERT_EQ(bar.listModel()->rowCount(), 1);
    BrowseListView* list = bar.lvQuery();
    list->setCurrentIndex(list->model()->index(0, 0));
    ASSERT_EQ(bar.Fields().txtLvid, N("W", k1));
    const QRect cell = list->visualRect(list->model()->index(0, 0));
    const QPoint label(cell.left() + list->iconSize().width() + 30, cell.center().y());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, label);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() == 1; }));
    EXPECT_EQ(ts.desktop.clipboardText, "It's cold\r\n门要关\r\n\r\n");
    EXPECT_TRUE(viewWindows.opened.isEmpty());
    ASSERT_TRUE(qvtest::WaitUntil([&] { return UseTime("knowledge", k1) == 2; }));

    ts.desktop.SetClipboardText("other");
    QTest::keyClick(bar.txtName(), Qt::Key_Return);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() == 2; }));
    EXPECT_EQ(ts.desktop.clipboardText, "It's cold\r\n门要关\r\n\r\n");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return UseTime("knowledge", k1) == 3; }));
}

TEST_F(MainSendingTest, EnterInTheBarSendsOnlyTheRowTheListShowsAsCurrent)
{
    frmQuery bar(ts.services, &w->Selection());
    bar.show();
    BrowseListView* list = bar.lvQuery();
    bar.txtName()->setText("It's");
    list->setCurrentIndex(list->model()->index(0, 0));
    ASSERT_EQ(bar.Fields().txtLvid, N("W", k1));
    struct Case {
        const char* search;  // typed after the row was selected
        bool selectFirst;    // then the first row shown is made current: Enter sends it
    };
    const Case cases[] = {
        {"保修", false},  // only other rows are listed now
        {"", false},      // the list closed
        {"保修", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        bar.txtName()->setText(QString::fromUtf8(c.search));
        QString expected;
        if (c.selectFirst) {
            ASSERT_GT(bar.listModel()->rowCount(), 0);
            list->setCurrentIndex(list->model()->index(0, 0));
            expected = bar.listModel()->at(0).key;
        }
        ts.desktop.log.clear();
        QTest::keyClick(bar.txtName(), Qt::Key_Return);
        // Enter sends at once: a send is in the paste queue now, or there is none.
        EXPECT_EQ(ts.paste.Busy(), c.selectFirst);
        if (c.selectFirst) {
            EXPECT_EQ(bar.Fields().txtLvid, expected);
            ASSERT_TRUE(qvtest::WaitUntil([&] { return !ts.paste.Busy(); }));
            EXPECT_EQ(Pastes(), 1);
        }
    }
}

// The keys of the search box: Down highlights the first result and moves on, Up moves back, the
// page keys jump, each highlight copied into the bar's fields while the typing stays in the box;
// Enter sends the row highlighted. Down opens a list closed by Escape again, its highlight kept.
TEST_F(MainSendingTest, TheSearchBoxsArrowKeysMoveTheHighlightThatEnterSends)
{
    frmQuery bar(ts.services, &w->Selection());
    bar.show();
    BrowseListView* list = bar.lvQuery();
    bar.txtName()->setText(" ");  // every entry
    ASSERT_GE(bar.listModel()->rowCount(), 3);
    ASSERT_FALSE(list->isHidden());
    ASSERT_EQ(list->currentRow(), 0);
    const auto keyOf = [&](int row) { return bar.listModel()->at(row - 1).key; };
    constexpr int kAPageOn = -1;  // PageDown: a row further on than the one before
    const struct {
        Qt::Key key;
        int row;  // highlighted afterwards
    } steps[] = {
        {Qt::Key_Down, 1}, {Qt::Key_Down, 2},   {Qt::Key_Down, 3},         {Qt::Key_Up, 2},
        {Qt::Key_Up, 1},   {Qt::Key_Up, 1},     {Qt::Key_PageDown, kAPageOn}, {Qt::Key_PageUp, 1},
        {Qt::Key_Down, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        const int before = list->currentRow();
        QTest::keyClick(bar.txtName(), step.key);
        if (step.row == kAPageOn)
            EXPECT_GT(list->currentRow(), before + 1);
        else
            EXPECT_EQ(list->currentRow(), step.row);
        ASSERT_GT(list->currentRow(), 0);
        EXPECT_EQ(bar.Fields().txtLvid, keyOf(list->currentRow()));
        EXPECT_EQ(bar.txtName()->text(), " ");
    }
    QTest::keyClick(bar.txtName(), Qt::Key_Escape);
    ASSERT_TRUE(list->isHidden());
    QTest::keyClick(bar.txtName(), Qt::Key_Down);
    EXPECT_FALSE(list->isHidden()) << "Down opens the list again";
    EXPECT_EQ(list->currentRow(), 2) << "with its highlight where it was";

    ts.desktop.log.clear();
    QTest::keyClick(bar.txtName(), Qt::Key_Return);
    EXPECT_TRUE(ts.paste.Busy()) << "Enter sends the row highlighted";
    EXPECT_EQ(bar.Fields().txtLvid, keyOf(2));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !ts.paste.Busy(); }));
    EXPECT_EQ(Pastes(), 1);
}

// An entry another workstation deleted after the program's lists were filled: its send, on every
// road, pastes nothing and presses no key (the send key is on), says so once, and its rows and
// nodes leave the lists and the tree.
TEST_F(MainSendingTest, AnEntryDeletedElsewhereIsNotSentAndLeavesTheLists)
{
    ts.config.SetSendKey("1", ts.config.SendKeyName());
    struct Case {
        const char* road;
        PickSource source;
        bool enter;
        PickHit hit;
        DbKind db;
        const char* table;
        qint64 id;
        QString key;               // as the control holds it
        ListViewPatch* list;       // where the row is shown (null: the tree)
        BrowseList panel;          // the panel list its rows are added to when it is not filled
    };
    const Case cases[] = {
        {"query list", PickSource::Query, false, PickHit::Label, DbKind::Shared, "knowledge", k1, N("W", k1),
         ts.views.lvQuery, BrowseList::Query},
        {"tree", PickSource::Tree, false, PickHit::Label, DbKind::Shared, "knowledge", k2, N("C", k2), nullptr,
         BrowseList::Query},
        {"phrase list", PickSource::Simple, true, PickHit::Label, DbKind::Shared, "simple", simple1,
         N("S", simple1), ts.views.lvSimple, BrowseList::Simple},
        {"document list", PickSource::File, true, PickHit::Label, DbKind::Shared, "file", file1, N("F", file1),
         ts.views.lvFile, BrowseList::File},
        {"tool list, its icon", PickSource::Tools, false, PickHit::Icon, DbKind::Personal, "tools", tool1,
         N("L", tool1), ts.views.lvTools, BrowseList::Tools},
        {"private list", PickSource::Personal, true, PickHit::Label, DbKind::Personal, "personal", personal1,
         N("P", personal1), ts.views.lvPersonal, BrowseList::Personal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        if (c.list && FindListItemIndex(c.key, c.list, 0) == 0) {
            ListRowData row;
            row.key = c.key;
            row.title = "shown";
            AddListRow(c.list, row, true);
        }
        if (c.list)
            ASSERT_GT(FindListItemIndex(c.key, c.list, 0), 0);
        else
            ASSERT_GT(FindTreeNodeIndex(c.key, ts.views.tree), 0);
        qvtest::OtherConnection other(DbPath(c.db));
        ASSERT_EQ(other.run(QString("delete from %1 where id=?").arg(c.table), {c.id}), "");
        ts.desktop.log.clear();
        ts.messages.messages.clear();
        BrowseSelection s = w->Selection();
        s.m_TreeButton = s.m_ListButton = 1;
        s.txtKey = s.txtLvid = s.txtLv2id = s.txtLvFileid = s.txtLvToolid = s.txtPersonalId = c.key;
        s.txtLvToolsPath = "/bin/true";
        sending->Pick(s, w.get(), c.source, c.enter, c.hit);
        QV_EXPECT_WAIT_FOR(ts.messages.messages == QStringList{kEntryGoneMessage}, "the entry said to be gone");
        EXPECT_TRUE(qvtest::StaysTrue([&] { return ts.desktop.KeyLog().isEmpty() && !ts.paste.Busy(); }, 200))
            << ts.desktop.log.join(" ; ").toStdString();
        EXPECT_TRUE(ts.desktop.Calls("LaunchProgram").isEmpty());
        EXPECT_EQ(ts.paste.PendingWork(), 0) << "a counter is due";
        if (c.list)
            EXPECT_EQ(FindListItemIndex(c.key, c.list, 0), 0) << "the row left its list";
        else
            EXPECT_EQ(FindTreeNodeIndex(c.key, ts.views.tree), 0) << "the node left the tree";
    }
    EXPECT_EQ(FindTreeNodeIndex(N("K", k2), ts.views.tree), 0) << "the item's node under its product too";
    EXPECT_EQ(FindListItemIndex(N("W", k2), ts.views.lvQuery, 0), 0) << "and its row of the query list";
}

// A company affair or courier link of the tree deleted elsewhere: its view window does not open
// empty; the box says the entry is gone, in the words a send uses, and the node leaves the tree.
TEST_F(MainSendingTest, AnAffairOrCourierNodeDeletedElsewhereOpensNoViewAndLeavesTheTree)
{
    const struct {
        const char* what;
        QString key;
        qint64 id;
    } cases[] = {
        {"company affair", NodeKey::Type(3, 0, affair0).text(), affair0},
        {"courier link", NodeKey::Type(4, 0, express0).text(), express0},
        {"company affair with a web address", NodeKey::Type(3, 1, affair1).text(), affair1},
        {"courier link with a web address", NodeKey::Type(4, 1, express1).text(), express1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(FindTreeNodeIndex(c.key, ts.views.tree), 0);
        qvtest::OtherConnection other(DbPath(DbKind::Shared));
        ASSERT_EQ(other.run("delete from type where id=?", {c.id}), "");
        ts.messages.messages.clear();
        BrowseSelection s = w->Selection();
        s.m_TreeButton = 1;
        s.txtKey = c.key;
        sending->Pick(s, w.get(), PickSource::Tree, false, PickHit::Label);
        QV_EXPECT_WAIT_FOR(ts.messages.messages == QStringList{kEntryGoneMessage}, "the entry said to be gone");
        EXPECT_TRUE(viewWindows.opened.isEmpty()) << viewWindows.opened.join(",").toStdString();
        EXPECT_TRUE(ts.desktop.Calls("OpenUrl").isEmpty()) << "the old address opened";
        EXPECT_EQ(FindTreeNodeIndex(c.key, ts.views.tree), 0) << "the node left the tree";
    }
}

TEST_F(MainSendingTest, AResultOfTheBarDeletedElsewhereIsNotSentAndLeavesTheBarsList)
{
    ts.config.SetSendKey("1", ts.config.SendKeyName());
    frmQuery bar(ts.services, &w->Selection());
    bar.show();
    bar.txtName()->setText("It's");
    ASSERT_EQ(bar.listModel()->rowCount(), 1);
    bar.lvQuery()->setCurrentIndex(bar.lvQuery()->model()->index(0, 0));
    ASSERT_EQ(bar.Fields().txtLvid, N("W", k1));
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("delete from knowledge where id=?", {k1}), "");
    QTest::keyClick(bar.txtName(), Qt::Key_Return);
    QV_EXPECT_WAIT_FOR(ts.messages.messages == QStringList{kEntryGoneMessage}, "the entry said to be gone");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return ts.desktop.KeyLog().isEmpty() && !ts.paste.Busy(); }, 200));
    EXPECT_EQ(bar.listModel()->rowCount(), 0);
    EXPECT_EQ(FindListItemIndex(N("W", k1), ts.views.lvQuery, 0), 0);
}

// A hot key naming an item deleted elsewhere sends the others and then names the one gone.
TEST_F(MainSendingTest, AHotKeyWithAnItemDeletedElsewhereSendsTheRestAndNamesIt)
{
    ts.config.SetHotKeyContent(0, QString("%1,%2").arg(k3).arg(k1));
    ts.config.SetHotKeyCaptionFlag(0, "1");
    ts.config.SetText(SettingKey::AddHotKeyEndNewLine, "0");
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("delete from knowledge where id=?", {k3}), "");
    sending->HotKeyPressed(*w, 1);
    QV_EXPECT_WAIT_FOR(!ts.messages.messages.isEmpty(), "the item gone named");
    EXPECT_EQ(Pastes(), 1) << "pasted before the box";
    EXPECT_EQ(ts.desktop.clipboardText, "It's cold\r\n门要关");
    EXPECT_EQ(ts.messages.messages, QStringList{kEntryGoneMessage + "：编号 " + QString::number(k3)});
    ts.config.SetHotKeyContent(0, QString());
    ts.config.SetHotKeyCaptionFlag(0, QString());
}

// A send while another workstation holds the shared file: the entry is read aside while the
// window's thread goes on (its timers run, the busy cursor shows), and pasted once the lock ends.
TEST_F(MainSendingTest, ASendGetsThroughAnotherWorkstationsLock)
{
    const int row = QueryRow(N("W", k1));
    ASSERT_GE(row, 0);
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("update knowledge set description=? where id=?", {"门要关好", k1}), "");
    ASSERT_EQ(other.run("begin exclusive"), "");
    int ticksWhileWaiting = 0;
    bool busyCursor = false;
    QTimer answering;
    answering.setInterval(10);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        busyCursor = busyCursor || (QGuiApplication::overrideCursor() &&
                                    QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor);
        if (++ticksWhileWaiting == 5)
            EXPECT_EQ(other.run("rollback"), "");
    });
    answering.start();
    DblClickQuery(row, lvQuery->iconSize().width() + 30);
    answering.stop();
    EXPECT_GE(ticksWhileWaiting, 5) << "the window's thread stood still";
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return Pastes() == 1 && !ts.paste.Busy(); }));
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
    EXPECT_EQ(ts.desktop.clipboardText, "It's cold\r\n门要关好\r\n\r\n");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == 1; }, 200));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return UseTime("knowledge", k1) == 2; }));
}

// A lock that outlasts the send's wait: nothing is pasted, and the box says once that the file
// could not be read, naming it.
TEST_F(MainSendingTest, ALockPastTheSendsWaitIsReportedOnceAndNothingIsSent)
{
    SetDbBusyTimeouts({200, 200});  // the send waits twice the start-up's wait
    const int row = QueryRow(N("W", k1));
    ASSERT_GE(row, 0);
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("begin exclusive"), "");
    DblClickQuery(row, lvQuery->iconSize().width() + 30);
    QV_EXPECT_WAIT_FOR(!ts.messages.messages.isEmpty(), "the lock reported");
    EXPECT_EQ(other.run("rollback"), "");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == 0 && ts.messages.messages.size() == 1; }, 300));
    ASSERT_EQ(ts.messages.messages.size(), 1);
    const QString box = ts.messages.messages.first();
    EXPECT_TRUE(box.startsWith(kSendUnreachableMessage)) << box.toStdString();
    EXPECT_TRUE(box.contains("数据库已被锁定")) << box.toStdString();
    EXPECT_TRUE(box.contains(QDir::toNativeSeparators(DbPath(DbKind::Shared)))) << box.toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// One send at a time: while a send waits for another workstation's lock, a second double-click on
// the row, Return and the bar's Return on the same entry start nothing, neither then nor after the
// wait: the chat window gets the entry once.
TEST_F(MainSendingTest, InputWhileASendWaitsStartsNoOtherSend)
{
    const int row = QueryRow(N("W", k1));
    ASSERT_GE(row, 0);
    frmQuery bar(ts.services, &w->Selection());
    bar.show();
    bar.txtName()->setText("It's");
    ASSERT_EQ(bar.listModel()->rowCount(), 1);
    bar.lvQuery()->setCurrentIndex(bar.lvQuery()->model()->index(0, 0));
    const QRect cell = lvQuery->visualRect(lvQuery->model()->index(row, 0));
    const QPoint at(cell.left() + lvQuery->iconSize().width() + 30, cell.center().y());
    EXPECT_TRUE(DuringTheSendsWait([&] { DblClickQuery(row, lvQuery->iconSize().width() + 30); },
                                   [&] {
                                       QMouseEvent again(QEvent::MouseButtonDblClick, at,
                                                         lvQuery->viewport()->mapToGlobal(at), Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier);
                                       QApplication::sendEvent(lvQuery->viewport(), &again);
                                       QTest::keyClick(w.get(), Qt::Key_Return);
                                       QTest::keyClick(bar.txtName(), Qt::Key_Return);
                                   },
                                   1))
        << "the send never waited";
    ExpectK1SentOnce();
}

// Picks of other entries made while a send waits for another workstation's lock (a hot key,
// another row double-clicked) are sent after it, in the order made; each pressed again meanwhile
// is still sent once.
TEST_F(MainSendingTest, OtherPicksMadeWhileASendWaitsAreSentAfterItInOrder)
{
    ts.config.SetHotKeyContent(0, QString::number(k1));
    ts.config.SetHotKeyCaptionFlag(0, "0");
    ts.config.SetText(SettingKey::AddHotKeyEndNewLine, "0");
    const int row = QueryRow(N("W", k1));
    const int other = QueryRow(N("W", k3));
    ASSERT_GE(row, 0);
    ASSERT_GE(other, 0);
    const QRect cell = lvQuery->visualRect(lvQuery->model()->index(other, 0));
    const QPoint at(cell.left() + lvQuery->iconSize().width() + 30, cell.center().y());
    // Meanwhile a hot key, then two double-clicks on the other row, well apart (each one acts as a
    // double-click), each followed by the hot key again.
    const auto meanwhile = [&] {
        sending->HotKeyPressed(*w, 1);
        for (quint64 t : {100000, 200000}) {
            const QPoint global = lvQuery->viewport()->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            press.setTimestamp(t);
            QApplication::sendEvent(lvQuery->viewport(), &press);
            QMouseEvent again(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            again.setTimestamp(t + 50);
            QApplication::sendEvent(lvQuery->viewport(), &again);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            release.setTimestamp(t + 60);
            QApplication::sendEvent(lvQuery->viewport(), &release);
            sending->HotKeyPressed(*w, 1);
        }
    };
    EXPECT_TRUE(DuringTheSendsWait([&] { DblClickQuery(row, lvQuery->iconSize().width() + 30); }, meanwhile, 3))
        << "the send never waited";
    EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == 3 && !ts.paste.Busy(); }, 300))
        << ts.desktop.log.join(" ; ").toStdString();
    EXPECT_EQ(ts.desktop.log.filter(QRegularExpression("^SetClipboardText")),
              (QStringList{"SetClipboardText It's cold\r\n门要关\r\n\r\n", "SetClipboardText 门要关",
                           "SetClipboardText 1000 保修\r\n\r\n\r\n"}));
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
    ts.config.SetHotKeyContent(0, QString());
    ts.config.SetHotKeyCaptionFlag(0, QString());
}

// Return on a knowledge node of the tree while another workstation holds the shared file: the send
// reads the item aside, waiting for the lock as the lists' sends do, with no box before it, and
// pastes once after the lock; Return pressed again on it meanwhile adds nothing.
TEST_F(MainSendingTest, ReturnOnATreeNodeDuringALockSendsOnceAfterItWithoutABox)
{
    SetDbBusyTimeouts({CurrentDbBusyTimeouts().atStartMs, 100});
    const qvtest::TreeNode node = ReopenOnK1sNode();
    ASSERT_NE(node, nullptr);
    QTreeView* tree = w->TreeView1();
    qvtest::SetCurrentNode(tree, node);
    w->Panels()->TreeView1_NodeClick(node);
    tree->setFocus();
    ASSERT_EQ(w->Selection().txtKey, N("K", k1));
    auto press = [&](quint32 stamp) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        key.setTimestamp(stamp);
        QWidget* focus = w->focusWidget();
        QApplication::sendEvent(focus ? focus : w.get(), &key);
    };
    // Pressed again on the node while its send waits.
    EXPECT_TRUE(DuringTheSendsWait([&] { press(1000); }, [&] { press(2000); }, 1, 20))
        << "the send did not wait for the lock";
    ExpectK1SentOnce();
}

// Return the window system stamped before the last send ended (held in the queue while that send
// waited or pasted, handed over only after it) sends nothing, nor do the repeats of Return held
// down; Return pressed after the send sends again.
TEST_F(MainSendingTest, ReturnFromBeforeTheLastSendEndedOrHeldDownSendsNothing)
{
    w->TabStrip1_Click(2);
    const int row = QueryRow(N("W", k1));
    ASSERT_GE(row, 0);
    const QRect cell = lvQuery->visualRect(lvQuery->model()->index(row, 0));
    QTest::mouseClick(lvQuery->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + lvQuery->iconSize().width() + 20, cell.center().y()));
    ASSERT_EQ(lvQuery->currentRow(), row + 1);
    auto press = [&](quint32 stamp, bool repeat) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
        key.setTimestamp(stamp);
        QWidget* focus = w->focusWidget();
        QApplication::sendEvent(focus ? focus : w.get(), &key);
    };
    ts.desktop.inputTime = 5000;  // the input clock when the send ends
    press(4000, false);
    QV_WAIT_FOR(Pastes() == 1 && !ts.paste.Busy() && !ts.paste.SendUnderway(), "the first send ended");
    press(4990, false);  // pressed while the send ran
    press(5100, true);   // a repeat of Return held down
    EXPECT_TRUE(qvtest::StaysTrue([&] { return Pastes() == 1 && !ts.paste.Busy(); }, 300))
        << ts.desktop.log.join(" ; ").toStdString();
    press(5200, false);
    QV_EXPECT_WAIT_FOR(Pastes() == 2, "Return pressed after the send sends");
}

// A click on a company affair's or courier link's node while another workstation holds the file
// selects it without a box (the double-click after it has its entry), and its use is counted once
// the lock ends.
TEST_F(MainSendingTest, AClickOnAnAffairNodeDuringALockSelectsItAndCountsOnceTheLockEnds)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    struct Restore {
        DbBusyTimeouts t;
        ~Restore() { SetDbBusyTimeouts(t); }
    } restore{saved};
    SetDbBusyTimeouts({saved.atStartMs, 100});
    for (const QString& key : {NodeKey::Type(3, 1, affair1).text(), NodeKey::Type(4, 1, express1).text()}) {
        SCOPED_TRACE(key.toStdString());
        qvtest::TreeNode node = nullptr;
        for (const qvtest::TreeNode& it : qvtest::AllNodes(w->TreeView1()))
            if (!(!node))
                break;
            else
            if (TreeItemData(it).key == key)
                node = it;
        ASSERT_NE(node, nullptr);
        const qint64 id = key.mid(3).toLongLong();
        const int before = UseTime("type", id);
        ts.messages.messages.clear();
        {
            qvtest::OtherConnection other(DbPath(DbKind::Shared));
            ASSERT_EQ(other.run("begin exclusive"), "");
            w->Panels()->TreeView1_NodeClick(node);
            EXPECT_EQ(w->Selection().txtKey, key);
            EXPECT_TRUE(qvtest::StaysTrue([&] { return ts.messages.messages.isEmpty(); }, 250))
                << ts.messages.messages.join("|").toStdString();
            EXPECT_EQ(other.run("rollback"), "");
        }
        QV_EXPECT_WAIT_FOR(UseTime("type", id) == before + 1, "the node's use counted after the lock");
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
    }
}

// A click on a company affair's or courier link's node while another workstation holds the file
// past the counter's wait: one box says the use was not counted, in the database's words too, and
// closing it (the window active again, the tree given the focus back) counts nothing after all; a
// click into the tree still counts.
TEST_F(MainSendingTest, AnAffairNodesUseNotCountedUnderALongLockIsSaidOnceAndNotCountedLater)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    struct Restore {
        DbBusyTimeouts t;
        ~Restore() { SetDbBusyTimeouts(t); }
    } restore{saved};
    SetDbBusyTimeouts({100, 100});
    QTreeView* tree = w->TreeView1();
    for (const QString& key : {NodeKey::Type(3, 1, affair1).text(), NodeKey::Type(4, 1, express1).text()}) {
        SCOPED_TRACE(key.toStdString());
        qvtest::TreeNode node = nullptr;
        for (const qvtest::TreeNode& it : qvtest::AllNodes(tree))
            if (!node && TreeItemData(it).key == key)
                node = it;
        ASSERT_NE(node, nullptr);
        const qint64 id = key.mid(3).toLongLong();
        const int before = UseTime("type", id);
        messages.clear();
        {
            qvtest::OtherConnection other(DbPath(DbKind::Shared));
            ASSERT_EQ(other.run("begin exclusive"), "");
            qvtest::SetCurrentNode(tree, node);
            w->Panels()->TreeView1_NodeClick(node);
            QV_EXPECT_WAIT_FOR(!messages.isEmpty(), "the lock reported");
            EXPECT_EQ(other.run("rollback"), "");
        }
        ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
        const QString box = messages.first();
        EXPECT_TRUE(box.startsWith(kUseNotCountedMessage)) << box.toStdString();
        EXPECT_TRUE(box.contains("数据库已被锁定")) << box.toStdString();
        // The box closed: its window gives the focus back to the tree.
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(tree, &back);
        EXPECT_TRUE(qvtest::StaysTrue([&] { return UseTime("type", id) == before; }, 300))
            << "a use counted after the box said it was not";
        EXPECT_EQ(messages.size(), 1) << messages.join("|").toStdString();
        QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(tree, &click);
        QV_EXPECT_WAIT_FOR(UseTime("type", id) == before + 1, "a click into the tree counts");
    }
}

// Return held down on a tool's row starts the tool once: its repeats, as X sends them (a release
// and a press of the same time, which the toolkit marks as a repeat only at times), start nothing.
// A new press after the key went up starts it again.
TEST_F(MainSendingTest, ReturnHeldOnAToolStartsItOnce)
{
    ReopenWithPanelLists();
    w->TabStrip1_Click(5);
    BrowseListView* list = w->List("lvTools");
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        for (int i = 1; i <= list->listModel()->rowCount(); ++i)
            if (list->listModel()->cellText(i, 2) == "记事本")
                return true;
        return false;
    }));
    int row = 1;
    while (list->listModel()->cellText(row, 2) != "记事本")
        ++row;
    const QRect cell = list->visualRect(list->model()->index(row - 1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + list->iconSize().width() + 20, cell.center().y()));
    ASSERT_EQ(list->currentRow(), row);
    auto key = [&](QEvent::Type type, quint32 stamp, bool marked = false) {
        QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, 36, 0, 0, QStringLiteral("\r"), marked);
        e.setTimestamp(stamp);
        QWidget* focus = w->focusWidget();
        QApplication::sendEvent(focus ? focus : w.get(), &e);
    };
    auto starts = [&] { return ts.desktop.Calls("LaunchProgram").size(); };
    key(QEvent::KeyPress, 1000);
    QV_WAIT_FOR(starts() == 1 && !ts.paste.SendUnderway(), "the tool started");
    for (quint32 t = 1500; t <= 2500; t += 100) {
        key(QEvent::KeyRelease, t, t % 200 == 0);
        key(QEvent::KeyPress, t, t % 200 == 0);
    }
    key(QEvent::KeyRelease, 2550);
    EXPECT_TRUE(qvtest::StaysTrue([&] { return starts() == 1; }, 300)) << ts.desktop.log.join(" ; ").toStdString();
    key(QEvent::KeyPress, 2900);
    QV_EXPECT_WAIT_FOR(starts() == 2, "pressed again, started again");
}

// Return held in a search box while its list waits for its rows (the tools' box, its answer still
// to come): the presses kept meanwhile are handed over with their own times and judged as they
// would have been when pressed. X's repeats of the held key (a release and a press of the same
// time, marked a repeat only at times) stay repeats, so what Return starts on the row the answer
// highlights starts once; a press after the key went up is a press of its own.
TEST_F(MainSendingTest, ReturnHeldWhileASearchWaitsIsHandedOverAsOnePress)
{
    // Stands for the window the box's Return reaches: it starts the highlighted row's send for
    // each press that is no repeat.
    struct Window : QWidget {
        PasteQueue* paste = nullptr;
        QList<quint32> started;  // the presses' times
        void keyPressEvent(QKeyEvent* e) override
        {
            if (e->key() == Qt::Key_Return && !paste->IsKeyRepeat(*e))
                started << quint32(e->timestamp());
            e->accept();
        }
    } window;
    window.paste = &ts.paste;
    auto* box = new QLineEdit(&window);
    auto* list = new BrowseListView(new BrowseListModel({"title"}, {}, false, &window), &window);
    bool pending = true;
    auto* held = new HeldKeys(box, list, &HeldKeys::MovesOrSends, &window);
    held->SetPending([&] { return pending; });
    // The box's owner hands each key pressed in the box to the keeping first.
    struct Owner : QObject {
        HeldKeys* held = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            return e->type() == QEvent::KeyPress && held->Hold(*static_cast<QKeyEvent*>(e));
        }
    } owner;
    owner.held = held;
    box->installEventFilter(&owner);
    window.show();
    box->setFocus();
    auto key = [&](QEvent::Type type, quint32 stamp, bool marked = false) {
        QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, 36, 0, 0, QStringLiteral("\r"), marked);
        e.setTimestamp(stamp);
        QApplication::sendEvent(box, &e);
    };
    key(QEvent::KeyPress, 1000);
    for (quint32 t = 1500; t <= 2500; t += 100) {
        key(QEvent::KeyRelease, t, t % 200 == 0);
        key(QEvent::KeyPress, t, t % 200 == 0);
    }
    key(QEvent::KeyRelease, 2550);
    key(QEvent::KeyPress, 2900);
    key(QEvent::KeyRelease, 2950);
    EXPECT_TRUE(window.started.isEmpty()) << "Return acted on rows still to come";
    pending = false;
    held->Replay();
    EXPECT_EQ(window.started, (QList<quint32>{1000, 2900}));
}

}  // namespace
