// The managers' base window: the count in both places through load, add, change and remove; the
// selection gate on real mouse presses (right and middle presses select but choose nothing); where
// a new row goes and whether it is scrolled into view; a failing list statement; the live search
// and the rows taken while it is on; the steps of an item manager's "删除" and where each one stops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "app/globals.h"
#include "data/database.h"
#include "locked_opening.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/managers/manager_window.h"
#include "db_settings.h"

namespace {

// Category rows "分类1".."分类N" in the shared database; knowledge items "条目1".."条目N" in one
// big category, every third one common.
class ManagerDb {
public:
    explicit ManagerDb(int rows)
    {
        EnsureDatabases();
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        const qint64 big = db.insertRow("type", {{"name", "大类"}, {"itemid", 2}});
        for (int i = 1; i <= rows; ++i) {
            db.insertRow("simpletype", {{"name", QStringLiteral(" 分类%1 ").arg(i)}, {"serialnum", i}});
            db.insertRow("knowledge", {{"name", QStringLiteral("条目%1").arg(i)},
                                       {"typeid", big},
                                       {"commonflag", i % 3 == 0 ? 1 : 0},
                                       {"serialnum", i}});
        }
        db.commit();
    }

private:
    qvtest::TempProgramFolder m_folder;
};

ManagerRow ReadCategoryRow(const QSqlQuery& q)
{
    return {q.value(0).toString(), {q.value(1).toString().trimmed()}, {}, 0};
}

// A manager as small as a member can be: its frame and list placed, LblCount for a category
// manager, and a first fill at Load.
class TestManager : public ManagerWindow {
public:
    TestManager(const Services& s, const QString& name) : ManagerWindow(s, name, ColumnsOf(name))
    {
        frameQuery()->setGeometry(8, 30, 420, 300);
        ListView1()->setGeometry(8, 20, 400, 260);
        if (Descriptor().role == qvdw::Role::CategoryManager) {
            auto* count = new QLabel(this);
            count->setObjectName("LblCount");
        }
        connect(this, &ManagerWindow::RowChosen, this, [this](const ManagerRow& r) {
            chosen.append(r);
            if (searchBox)
                searchBox->setText(r.cell(2));  // as a member copies the row into its edit area
            if (throwOnChoice)
                throw DbError(5, "database is locked");
        });
    }
    // A search box whose changes search while `ticked`; each search is counted.
    void UseLiveSearch(LiveSearchOn on)
    {
        searchBox = new QLineEdit(this);
        SetLiveSearch(searchBox, on, [this] { return ticked; }, [this] {
            ++searches;
            if (throwOnSearch)
                throw DbError(5, "database is locked");
        });
    }
    QLineEdit* searchBox = nullptr;
    bool ticked = true;
    int searches = 0;
    bool throwOnSearch = false;
    // The statement of the first fill and of a search for `like`.
    int Query(const QString& like)
    {
        if (Descriptor().name == "frmKnowledge")
            return LoadList(DbKind::Shared, KnowledgeManagerSelect() + " where name like ? order by id", {like},
                            ReadKnowledgeManagerRow);
        return LoadList(DbKind::Shared, "select id,name from simpletype where name like ? order by id", {like},
                        ReadCategoryRow);
    }
    // The count as the window shows it.
    QString Count() const
    {
        if (Descriptor().role == qvdw::Role::Manager)
            return static_cast<CaptionFrame*>(frameQuery())->caption();
        return findChild<QLabel*>("LblCount")->text();
    }
    QStringList Ids() const
    {
        QStringList ids;
        for (const ListRowData& r : ListView1()->listModel()->rows())
            ids << r.key;
        return ids;
    }
    QList<ManagerRow> chosen;
    bool throwOnChoice = false;

    // An item manager's loaded row and "删除", as a member uses them.
    using ManagerWindow::DeleteLoadedRow;
    using ManagerWindow::RowLoaded;
    using ManagerWindow::SetRowButtons;
    QLineEdit* mainBox = nullptr;

protected:
    void LoadOwn() override { Query("%"); }
    QWidget* MainTextBox() override { return mainBox; }

private:
    static QList<ManagerColumn> ColumnsOf(const QString& name)
    {
        if (name == "frmKnowledge")
            return KnowledgeManagerColumns();
        if (name == "frmSimple")
            return {{"编号", 0, 1}, {"内容", 3240, 2}, {"分类", 1300, 3}};
        return {{"编号", 0, 1}, {"名称", 2410, 2}};
    }
};

class ManagerWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<TestManager> Open(const QString& name)
    {
        auto w = std::make_unique<TestManager>(ts.services, name);
        w->Load();
        return w;
    }
    qvtest::TestServices ts;
};

// The count text a window shows for n rows.
QString CountText(const TestManager& w, int n)
{
    return w.Descriptor().role == qvdw::Role::Manager ? QStringLiteral("查询-%1").arg(n) : QString::number(n);
}

ManagerRow NewRow(const QString& name, const QString& id)
{
    if (name == "frmKnowledge")
        return MakeKnowledgeManagerRow({id, "新条目", "", "大类", "", true, false});
    return {id, {QStringLiteral("新分类") + id}, {}, 0};
}

bool RowVisible(BrowseListView* list, int row)
{
    const QRect r = list->visualRect(list->listModel()->index(row, 1));
    return r.isValid() && list->viewport()->rect().contains(r);
}

QPoint RowPoint(BrowseListView* list, int row)
{
    return list->visualRect(list->listModel()->index(row, 1)).center();
}

}  // namespace

TEST_F(ManagerWindowTest, CountFollowsEveryFillAddChangeAndRemoval)
{
    ManagerDb db(5);
    for (const char* name : {"frmSimpleType", "frmKnowledge"}) {
        SCOPED_TRACE(name);
        auto w = Open(name);
        EXPECT_EQ(w->RowCount(), 5);
        EXPECT_EQ(w->Count(), CountText(*w, 5));
        EXPECT_EQ(w->ListView1()->parentWidget(), w->frameQuery());
        // The descriptor's locked columns are fixed; the others resize.
        QHeaderView* h = w->ListView1()->header();
        for (int column = 1; column <= h->count(); ++column)
            EXPECT_EQ(h->sectionResizeMode(column - 1) == QHeaderView::Fixed,
                      w->Descriptor().lockedColumns.contains(column))
                << column;
        // The fill gives the rows back as they were read.
        ASSERT_TRUE(w->RowById("3"));
        if (QString(name) == "frmKnowledge") {
            EXPECT_EQ(*w->RowById("3"), MakeKnowledgeManagerRow({"3", "条目3", "", "大类", "", true, false}));
        } else {
            EXPECT_EQ(*w->RowById("3"), (ManagerRow{"3", {"分类3"}, {}, 0}));
        }

        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        w->AddRow(NewRow(name, "90"));
        EXPECT_EQ(w->Count(), CountText(*w, 6));

        // A change replaces the row's cells, and its id when that changes too.
        ManagerRow changed = NewRow(name, "91");
        changed.setCell(2, "改");
        EXPECT_TRUE(w->UpdateRowById("90", changed));
        EXPECT_FALSE(w->RowById("90"));
        ASSERT_TRUE(w->RowById("91"));
        EXPECT_EQ(*w->RowById("91"), changed);
        EXPECT_EQ(w->RowById("91")->cell(2), "改");
        EXPECT_FALSE(w->UpdateRowById("90", changed));
        EXPECT_EQ(w->Count(), CountText(*w, 6));

        EXPECT_TRUE(w->RemoveRowById("2"));
        EXPECT_FALSE(w->RemoveRowById("2"));
        EXPECT_EQ(w->Ids(), (QStringList{"1", "3", "4", "5", "91"}));
        EXPECT_EQ(w->Count(), CountText(*w, 5));

        // A search counts only what it lists; one that finds nothing counts 0.
        EXPECT_EQ(w->Query("%4%"), 1);
        EXPECT_EQ(w->Count(), CountText(*w, 1));
        EXPECT_EQ(w->Query("%无%"), 0);
        EXPECT_EQ(w->Count(), CountText(*w, 0));
        EXPECT_TRUE(ts.messages.messages.isEmpty());
    }
}

TEST_F(ManagerWindowTest, ACategoryManagersOneColumnTakesTheListsWidth)
{
    ManagerDb db(40);
    auto w = Open("frmSimpleType");
    w->show();
    BrowseListView* list = w->ListView1();
    // With the rows past the list's height, beside the scroll bar as well as without it.
    for (int rows : {40, 2}) {
        SCOPED_TRACE(rows);
        if (rows == 2)
            w->Query("%分类4%");
        ASSERT_TRUE(qvtest::WaitUntil([&] {
            QApplication::processEvents();
            return list->verticalScrollBar()->isVisible() == (rows == 40);
        }));
        EXPECT_EQ(list->header()->sectionSize(1), list->viewport()->width());
    }
}

TEST_F(ManagerWindowTest, OnlyALeftClickOnARowChoosesIt)
{
    ManagerDb db(3);
    auto w = Open("frmSimpleType");
    BrowseListView* list = w->ListView1();
    QWidget* vp = list->viewport();
    EXPECT_EQ(w->MouseButton(), 0);

    struct Case {
        const char* what;
        Qt::MouseButton press, release;
        int pressRow, releaseRow;  // 0-based; -1 below the rows
        int current;               // the current row afterwards, 0-based
        bool chosen;
    };
    const Case cases[] = {
        {"left click", Qt::LeftButton, Qt::LeftButton, 1, 1, 1, true},
        {"right click selects only", Qt::RightButton, Qt::RightButton, 2, 2, 2, false},
        {"right press, then a left release", Qt::RightButton, Qt::LeftButton, 0, 0, 0, false},
        {"middle click", Qt::MiddleButton, Qt::MiddleButton, 1, 1, 1, false},
        {"released on another row", Qt::LeftButton, Qt::LeftButton, 0, 2, 0, false},
        {"left click below the rows", Qt::LeftButton, Qt::LeftButton, -1, -1, 0, false},
        {"left click again", Qt::LeftButton, Qt::LeftButton, 2, 2, 2, true},
    };
    const QPoint below(20, vp->height() - 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->chosen.clear();
        const QPoint at = c.pressRow < 0 ? below : RowPoint(list, c.pressRow);
        const QPoint to = c.releaseRow < 0 ? below : RowPoint(list, c.releaseRow);
        QTest::mousePress(vp, c.press, {}, at);
        QTest::mouseRelease(vp, c.release, {}, to);
        EXPECT_EQ(list->currentIndex().row(), c.current);
        ASSERT_EQ(w->chosen.size(), c.chosen ? 1 : 0);
        if (c.chosen) {
            EXPECT_EQ(
                w->chosen.front(),
                (ManagerRow{QString::number(c.current + 1), {QStringLiteral("分类%1").arg(c.current + 1)}, {}, 0}));
        }
    }
    EXPECT_EQ(w->MouseButton(), 1);

    // A row the keys highlight is chosen as a click chooses it, so that the name box and 删除 act
    // on the row highlighted, not on the row clicked before.
    w->chosen.clear();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), 1);
    ASSERT_EQ(w->chosen.size(), 1);
    EXPECT_EQ(w->chosen.front(), (ManagerRow{QStringLiteral("2"), {QStringLiteral("分类2")}, {}, 0}));
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(w->chosen.size(), 2);
    EXPECT_EQ(w->chosen.back(), (ManagerRow{QStringLiteral("1"), {QStringLiteral("分类1")}, {}, 0}));

    // A member's handler that fails is reported; the window stays usable.
    w->chosen.clear();
    w->throwOnChoice = true;
    QTest::mouseClick(vp, Qt::LeftButton, {}, RowPoint(list, 0));
    EXPECT_EQ(w->chosen.size(), 1);
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("错误号为：5\r\n错误描述为：database is locked")});

    // An emptied list chooses nothing.
    w->throwOnChoice = false;
    w->chosen.clear();
    EXPECT_EQ(w->Query("%无%"), 0);
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(w->chosen.isEmpty());

    // Opened again, the window remembers no press.
    w->close();
    w->Load();
    EXPECT_EQ(w->MouseButton(), 0);
}

TEST_F(ManagerWindowTest, NewRowGoesWhereSortSaysAndIsScrolledByTheRule)
{
    ManagerDb db(40);
    struct Case {
        const char* name;
        const char* sort;
        int at;       // the new row's position, 0-based; -1 last
        bool scroll;  // in view afterwards, from the other end of the list
    };
    const Case cases[] = {
        {"frmSimpleType", "1", -1, true}, {"frmSimpleType", "2", 0, false}, {"frmSimpleType", "0", 0, false},
        {"frmSimple", "1", -1, true},     {"frmSimple", "2", 0, true},  // this manager scrolls to a new first row too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " Sort " + c.sort);
        auto w = Open(c.name);
        ASSERT_EQ(w->RowCount(), 40);
        BrowseListView* list = w->ListView1();
        // Start from the end the new row does not go to.
        if (c.at == 0)
            list->scrollToBottom();
        else
            list->scrollToTop();
        ASSERT_FALSE(RowVisible(list, c.at == 0 ? 0 : 39));

        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        w->AddRow(NewRow(c.name, "99"));
        const int at = c.at < 0 ? 40 : c.at;
        ASSERT_EQ(w->RowCount(), 41);
        EXPECT_EQ(list->listModel()->indexOfKey("99"), at + 1);
        EXPECT_EQ(RowVisible(list, at), c.scroll);
    }
}

TEST_F(ManagerWindowTest, FailingStatementLeavesListAndCountAndReportsTheError)
{
    ManagerDb db(4);
    for (const char* name : {"frmSimpleType", "frmKnowledge"}) {
        SCOPED_TRACE(name);
        ts.messages.messages.clear();
        auto w = Open(name);
        ASSERT_EQ(w->RowCount(), 4);
        EXPECT_EQ(w->LoadList(DbKind::Shared, "select nothing from simpletype where id=?", {1}, ReadCategoryRow), -1);
        EXPECT_EQ(w->Ids(), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(w->Count(), CountText(*w, 4));
        ASSERT_EQ(ts.messages.messages.size(), 1);
        EXPECT_TRUE(ts.messages.messages.front().startsWith(QStringLiteral("错误号为：")))
            << ts.messages.messages.front().toStdString();
        EXPECT_TRUE(ts.messages.messages.front().contains(QStringLiteral("\r\n错误描述为：")));
    }
}

// A lock met while a manager opens, and ended meanwhile by an event of the window's thread, is
// waited for aside: the manager opens with its rows.
TEST_F(ManagerWindowTest, AManagerOpeningWaitsAsideForALock)
{
    ManagerDb db(3);
    for (const char* name : {"frmSimpleType", "frmKnowledge"}) {
        SCOPED_TRACE(name);
        ts.run.subWindowOpen = false;
        TestManager w(ts.services, name);
        qvtest::ExpectOpensOnceALockEndsDuringItsWait(w, ts);
        EXPECT_EQ(w.RowCount(), 3);
    }
}

TEST_F(ManagerWindowTest, AManagerWhoseListCannotBeReadWhileItOpensStaysClosedUntilOpenedAgain)
{
    ManagerDb db(3);
    for (const char* name : {"frmSimpleType", "frmKnowledge"}) {
        SCOPED_TRACE(name);
        ts.run.subWindowOpen = false;
        TestManager w(ts.services, name);
        qvtest::ExpectClosedUnderALockThenOpen(w, ts);
        EXPECT_EQ(w.RowCount(), 3);
        // A search that fails once the manager is open leaves it open.
        ts.messages.messages.clear();
        EXPECT_EQ(w.LoadList(DbKind::Shared, "select nothing from simpletype where id=?", {1}, ReadCategoryRow), -1);
        EXPECT_EQ(ts.messages.messages.size(), 1);
        EXPECT_TRUE(w.IsLoaded());
    }
}

// The live search: the changes it follows, one search for changes in a row, none for the text a
// taken row puts into the box (also when a search was still pending), none while unticked.
TEST_F(ManagerWindowTest, LiveSearchFollowsItsChangesButNotATakenRow)
{
    ManagerDb db(3);
    using On = ManagerWindow::LiveSearchOn;
    struct Case {
        const char* what;
        On on;
        bool ticked;
        std::function<void(TestManager&)> act;
        int searches;
    };
    const auto take = [](TestManager& w, int row) {
        w.ListView1()->setCurrentIndex(w.ListView1()->listModel()->index(row, 0));
        w.ChooseRow(*w.CurrentRow());
    };
    const auto click = [](TestManager& w, int row) {
        QTest::mouseClick(w.ListView1()->viewport(), Qt::LeftButton, {}, RowPoint(w.ListView1(), row));
    };
    const Case cases[] = {
        {"the window's own change", On::EveryChange, true, [](TestManager& w) { w.searchBox->setText("x"); }, 1},
        {"the window's own change, typing only", On::Typing, true, [](TestManager& w) { w.searchBox->setText("x"); }, 0},
        {"typing", On::EveryChange, true, [](TestManager& w) { QTest::keyClicks(w.searchBox, "abc"); }, 1},
        {"typing, typing only", On::Typing, true, [](TestManager& w) { QTest::keyClicks(w.searchBox, "abc"); }, 1},
        {"typing while unticked", On::EveryChange, false, [](TestManager& w) { QTest::keyClicks(w.searchBox, "ab"); }, 0},
        {"a row clicked", On::EveryChange, true, [&](TestManager& w) { click(w, 1); }, 0},
        {"a row taken", On::EveryChange, true, [&](TestManager& w) { take(w, 2); }, 0},
        {"a row taken before a pending search ran", On::EveryChange, true,
         [&](TestManager& w) {
             QTest::keyClicks(w.searchBox, "ab");
             take(w, 0);
         },
         0},
        {"a row taken, then typing", On::EveryChange, true,
         [&](TestManager& w) {
             take(w, 0);
             QTest::keyClicks(w.searchBox, "c");
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = std::make_unique<TestManager>(ts.services, "frmSimpleType");
        w->UseLiveSearch(c.on);
        w->Load();
        w->show();
        w->ticked = c.ticked;
        c.act(*w);
        ASSERT_TRUE(qvtest::WaitUntil([&] { return !w->LiveSearchPending(); }));
        EXPECT_EQ(w->searches, c.searches);
    }

    // A failing search is reported; the window stays usable.
    auto w = std::make_unique<TestManager>(ts.services, "frmSimpleType");
    w->UseLiveSearch(On::EveryChange);
    w->Load();
    w->throwOnSearch = true;
    w->searchBox->setText("x");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !ts.messages.messages.isEmpty(); }));
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("错误号为：5\r\n错误描述为：database is locked")});
}

TEST_F(ManagerWindowTest, DeleteStopsAtTheFirstStepThatSaysNo)
{
    ManagerDb db(3);
    const QString lockedError = QStringLiteral("错误号为：5\r\n错误描述为：database is locked");
    // Where the list is empty, what is loaded, whether the member allows it, the answer, whether
    // the delete throws; then what the user meets.
    struct Case {
        const char* what;
        bool emptyList;
        qint64 loaded;
        bool allowed;
        const char* answer;
        bool throws;
        QStringList messages;
        QStringList questions;
        bool removed;
    };
    const QList<Case> cases = {
        {"an empty list only focuses the main box", true, 2, true, "yes", false, {}, {}, false},
        {"no row loaded", false, 0, true, "yes", false, {"请选择要删除的记录!"}, {}, false},
        {"the member refuses without a word", false, 2, false, "yes", false, {}, {}, false},
        {"the answer is no", false, 2, true, "no", false, {}, {"删除吗?"}, false},
        {"the delete fails", false, 2, true, "yes", true, {lockedError}, {"删除吗?"}, false},
        {"the delete is done", false, 2, true, "yes", false, {}, {"删除吗?"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ts.messages.messages.clear();
        ts.messages.questions.clear();
        auto w = Open("frmKnowledge");
        w->mainBox = new QLineEdit(w.get());
        w->mainBox->show();
        auto* edit = new QWidget(w.get());
        auto* del = new QWidget(w.get());
        del->setObjectName("btnKnowledgeDel");  // one of the buttons a long delete switches off
        w->SetRowButtons(edit, del);
        if (c.emptyList)
            w->Query("%无%");
        w->RowLoaded(c.loaded);
        w->ListView1()->setFocus();
        if (!c.questions.isEmpty())
            ts.messages.answer(c.answer);
        QList<qint64> removedIds;
        bool delOffMeanwhile = false;
        const bool deleted = w->DeleteLoadedRow({.selectMessage = "请选择要删除的记录!",
                                                 .allowed = [&] { return c.allowed; },
                                                 .question = "删除吗?",
                                                 .remove =
                                                     [&](qint64 id) {
                                                         delOffMeanwhile = !del->isEnabled();
                                                         if (c.throws)
                                                             throw DbError(5, "database is locked");
                                                         removedIds << id;
                                                     },
                                                 .busy = true});
        EXPECT_EQ(deleted, c.removed);
        EXPECT_EQ(ts.messages.questions, c.questions);
        EXPECT_EQ(ts.messages.messages, c.messages);
        EXPECT_EQ(w->focusWidget() == w->mainBox, c.emptyList);
        const bool asked = !c.questions.isEmpty() && QString(c.answer) == "yes";
        EXPECT_EQ(delOffMeanwhile, asked);
        EXPECT_EQ(removedIds, c.removed ? QList<qint64>{2} : QList<qint64>{});
        // Only a done delete unloads the row; a failed one leaves it loaded for another try.
        EXPECT_EQ(w->LoadedId(), c.removed ? 0 : c.loaded);
        EXPECT_EQ(edit->isEnabled(), !c.removed);
        EXPECT_EQ(del->isEnabled(), !c.removed);
    }
}
