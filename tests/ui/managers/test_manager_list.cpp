// The managers' ListView1: the knowledge manager's columns (hidden zero-width columns keep their
// cells, alignment, the "常用" colours), locked dividers that cannot be dragged while the others
// resize, patches that find rows by id after rows were added at the top or the end and removed,
// and filling from the database without reading a single picture page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

#include "app/globals.h"
#include "controls/ole_color.h"
#include "data/database.h"
#include "test_support.h"
#include "browse/main_views.h"
#include "browse/pointer_rules.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/header_hook.h"
#include "ui/common/header_mouse.h"
#include "ui/managers/manager_list.h"
#include "db_settings.h"

namespace {

const QList<int> kKnowledgeLocked{1, 2, 4, 7};

// A manager window as far as the header hook sees it.
class ManagerWindow : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE bool ListView1_HeaderEvent(int event, int column)
    {
        events.push_back({event, column});
        return event == kHeaderBeginTrack && kKnowledgeLocked.contains(column);
    }
    std::vector<std::pair<int, int>> events;
};

QIcon Icon(int index)
{
    QPixmap p(16, 16);
    p.fill(index == kKnowledgePictureIcon ? Qt::blue : Qt::gray);
    return QIcon(p);
}

KnowledgeListItem Item(int id, bool common = false, bool picture = false)
{
    return {QString::number(id),
            QStringLiteral("标题%1").arg(id),
            QStringLiteral("描述%1").arg(id),
            QStringLiteral("大类"),
            QStringLiteral("小类"),
            common,
            picture};
}

class ManagerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = CreateManagerList(&window, KnowledgeManagerColumns(), kKnowledgeLocked, Icon);
        model = list->listModel();
        list->setGeometry(0, 0, 560, 300);
        window.resize(580, 320);
        window.show();
    }
    QStringList Ids() const
    {
        QStringList ids;
        for (const ListRowData& r : model->rows())
            ids << r.key;
        return ids;
    }
    ManagerWindow window;
    BrowseListView* list = nullptr;
    BrowseListModel* model = nullptr;
};

}  // namespace

TEST_F(ManagerListTest, ColumnsHideZeroWidthOnesButKeepTheirCells)
{
    EXPECT_EQ(list->objectName(), "ListView1");
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(list->isHeaderHidden());
    ASSERT_EQ(model->columnCount(), 7);
    QHeaderView* h = list->header();
    const int widths[7] = {19, 0, 230, 0, 87, 87, 40};  // twips / 15, rounded
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(h->sectionSize(c), widths[c]) << c;
        EXPECT_EQ(h->isSectionHidden(c), widths[c] == 0) << c;
    }
    EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), "常用");

    model->setRows({MakeKnowledgeManagerRow(Item(7, true, true)).ToListRow(),
                    MakeKnowledgeManagerRow({" 8 ", "  it's  ", " d ", " 大 ", " 小 ", false, false}).ToListRow()});
    struct Cell {
        int row, column;
        const char* text;
    };
    for (const Cell& c : {Cell{0, 1, "7"}, Cell{0, 2, "标题7"}, Cell{0, 3, "描述7"}, Cell{0, 4, "大类"},
                          Cell{0, 5, "小类"}, Cell{0, 6, "是"}, Cell{1, 1, "8"}, Cell{1, 2, "it's"}, Cell{1, 3, "d"},
                          Cell{1, 4, "大"}, Cell{1, 5, "小"}, Cell{1, 6, "否"}})
        EXPECT_EQ(model->index(c.row, c.column).data().toString(), QString::fromUtf8(c.text))
            << c.row << "," << c.column;
    EXPECT_FALSE(model->index(0, 0).data().isValid());  // the icon column shows no text
    EXPECT_EQ(model->at(0).icon, kKnowledgePictureIcon);
    EXPECT_EQ(model->at(1).icon, kKnowledgeTextIcon);
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

    // Only the "常用" cells have a colour of their own; that column is centred.
    EXPECT_EQ(model->index(0, 6).data(Qt::ForegroundRole).value<QColor>(), qvdraw::BgrToQColor(kCommonYesColorBgr));
    EXPECT_EQ(model->index(1, 6).data(Qt::ForegroundRole).value<QColor>(), qvdraw::BgrToQColor(kCommonNoColorBgr));
    EXPECT_FALSE(model->index(0, 2).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model->index(0, 6).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter);
    EXPECT_FALSE(model->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter);

    // Flipping the flag rewrites text and colour of the one cell.
    ManagerRow r = ManagerRow::FromListRow(model->at(0), 5);
    SetKnowledgeCommonCell(r, false);
    model->setRow(1, r.ToListRow());
    EXPECT_EQ(model->index(0, 6).data().toString(), "否");
    EXPECT_EQ(model->index(0, 6).data(Qt::ForegroundRole).value<QColor>(), qvdraw::BgrToQColor(kCommonNoColorBgr));
    EXPECT_EQ(model->at(0).cellColors.size(), 1);

    // A list whose first column is the hidden id (the phrase manager's) shows it there, no icon.
    SetManagerColumns(list, {{"编号", 0, 1}, {"内容", 3240, 2}, {"分类", 1300, 3}}, {1});
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_TRUE(list->header()->isSectionHidden(0));
    EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(list->header()->sectionResizeMode(1), QHeaderView::Interactive);
    EXPECT_EQ(model->index(1, 0).data().toString(), "8");
    EXPECT_EQ(model->index(1, 2).data().toString(), "d");
}

TEST_F(ManagerListTest, LockedDividersStayWhileTheOthersResize)
{
    QHeaderView* h = list->header();
    auto rightEdge = [h](int c) { return h->sectionViewportPosition(c) + h->sectionSize(c) - 1; };
    struct Case {
        int section;  // logical, 0-based
        bool locked;
    };
    // Locked columns are fixed sections, so they hold without the hook too; hooked, the window is
    // asked before a resize begins. The icon column's divider is also the left edge of "标题": the
    // hidden "编号" between them gives no divider of its own.
    for (const bool hooked : {false, true}) {
        SCOPED_TRACE(hooked ? "hooked" : "not hooked");
        if (hooked) {
            ASSERT_TRUE(HookListViewHeader(list));
        }
        for (const Case& c : {Case{0, true}, Case{2, false}, Case{4, false}, Case{5, false}, Case{6, true}}) {
            SCOPED_TRACE(c.section);
            window.events.clear();
            const int before = h->sectionSize(c.section);
            const int x = rightEdge(c.section);
            qvtest::DragHeader(h, x, x + 30);
            if (c.locked) {
                EXPECT_EQ(h->sectionSize(c.section), before);
            } else {
                EXPECT_GT(h->sectionSize(c.section), before);
                if (hooked) {
                    ASSERT_FALSE(window.events.empty());
                    EXPECT_EQ(window.events.front(), std::make_pair(int(kHeaderBeginTrack), c.section + 1));
                }
            }
        }
        // The hidden columns stay shut.
        EXPECT_EQ(h->sectionSize(1), 0);
        EXPECT_EQ(h->sectionSize(3), 0);
    }
    // The window's answer refuses exactly the locked columns.
    for (int column = 1; column <= 7; ++column)
        EXPECT_EQ(OfferHeaderEvent(list, kHeaderBeginTrack, column), kKnowledgeLocked.contains(column)) << column;
    UnhookListViewHeader(list);
}

TEST_F(ManagerListTest, PatchesFindRowsByIdAfterInsertsAndRemovals)
{
    QList<ListRowData> rows;
    for (int id = 1; id <= 5; ++id)
        rows << MakeKnowledgeManagerRow(Item(id)).ToListRow();
    model->setRows(rows);

    struct Step {
        const char* sort;  // the Sort setting at an add
        int add;           // id to add (0: none)
        int remove;        // id to remove (0: none)
        QStringList ids;   // the list afterwards
    };
    const Step steps[] = {
        {"0", 6, 0, {"6", "1", "2", "3", "4", "5"}},       // at the top
        {"1", 7, 0, {"6", "1", "2", "3", "4", "5", "7"}},  // at the end
        {"1", 0, 1, {"6", "2", "3", "4", "5", "7"}},      {"2", 8, 6, {"8", "2", "3", "4", "5", "7"}},
        {"1", 0, 7, {"8", "2", "3", "4", "5"}},
    };
    for (const Step& s : steps) {
        qvtest::DbConfig().SetText(SettingKey::Sort, s.sort);
        if (s.add)
            AddListRow(model, MakeKnowledgeManagerRow(Item(s.add)).ToListRow(), qvtest::DbConfig().NewRowsAtEnd());
        if (s.remove) {
            EXPECT_TRUE(RemoveListRow(model, QString::number(s.remove)));
        }
        ASSERT_EQ(Ids(), s.ids);
        for (int i = 0; i < s.ids.size(); ++i)
            EXPECT_EQ(model->indexOfKey(s.ids.at(i)), i + 1) << s.ids.at(i).toStdString();
        EXPECT_EQ(ManagerCountCaption(model->rowCount()), QStringLiteral("查询-%1").arg(s.ids.size()));
    }
    // An update by id changes that row only; a gone id is skipped.
    EXPECT_TRUE(UpdateListRow(model, "4", MakeKnowledgeManagerRow(Item(4, true)).ToListRow()));
    EXPECT_EQ(model->index(3, 6).data().toString(), "是");
    EXPECT_EQ(model->index(2, 6).data().toString(), "否");
    EXPECT_FALSE(UpdateListRow(model, "1", MakeKnowledgeManagerRow(Item(1)).ToListRow()));
    EXPECT_FALSE(RemoveListRow(model, "7"));
    EXPECT_EQ(model->rowCount(), 5);
}

namespace {

// A shared database with 40 items, every other one with a 40 KB picture, in two categories.
class KnowledgeDb {
public:
    KnowledgeDb()
    {
        EnsureDatabases();
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        const qint64 big = db.insertRow("type", {{"name", "大类"}, {"itemid", 2}});
        const qint64 goods = db.insertRow("goods", {{"name", "小类"}, {"typeid", big}});
        const QByteArray picture(40 * 1024, 'p');
        for (int i = 1; i <= 40; ++i)
            db.exec("insert into knowledge (name,description,typeid,goodsid,commonflag,serialnum,pic,extname)"
                    " values (?,?,?,?,?,?,?,?)",
                    {QStringLiteral("条目%1").arg(i), "回复", big, i == 40 ? QVariant() : QVariant(goods),
                     i % 3 == 0 ? 1 : 0, i, i % 2 ? QVariant(picture) : QVariant(), "png"});
        db.commit();
    }

private:
    qvtest::TempProgramFolder m_folder;
};

// The database pages the shared connection had to read for `run`, from a cold cache.
template <typename F>
int PagesRead(F run)
{
    DbSession outer = OpenSharedDb();  // the fill's own session nests in this one
    const QVariant handle = QSqlDatabase::database("qv_db_shared", false).driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return -1;
    sqlite3* db = *static_cast<sqlite3* const*>(handle.data());
    int current = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 1);
    run();
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
    return current;
}

}  // namespace

TEST_F(ManagerListTest, FillingReadsRowsButNoPicturePage)
{
    KnowledgeDb fixture;
    const QString sql =
        AppendOrderBy(KnowledgeManagerSelect() + " where name like ? escape '\\'", "serialnum", qvtest::DbOrder());
    int rows = 0;
    const int pages =
        PagesRead([&] { rows = FillManagerList(model, DbKind::Shared, sql, {"%条目%"}, ReadKnowledgeManagerRow); });
    ASSERT_EQ(rows, 40);
    ASSERT_EQ(model->rowCount(), 40);
    for (int i = 1; i <= 40; ++i) {
        SCOPED_TRACE(i);
        const int at = model->indexOfKey(QString::number(i));
        ASSERT_GT(at, 0);
        const ListRowData r = model->row(at);
        EXPECT_EQ(r.icon, i % 2 ? kKnowledgePictureIcon : kKnowledgeTextIcon);
        EXPECT_EQ(r.subItem(kKnowledgeCommonSubItem), i % 3 == 0 ? "是" : "否");
        EXPECT_EQ(r.subItem(5), i == 40 ? "" : "小类");  // a Null category name shows empty
    }
    // 20 pictures of 40 KB fill some 200 overflow pages; the rows themselves a handful.
    const int picturePages = PagesRead([] { QueryRowsShared("select * from v_knowledge"); });
    EXPECT_GT(picturePages, 200);
    EXPECT_GE(pages, 0);
    EXPECT_LT(pages, 20);

    // A failing statement leaves the rows in place.
    EXPECT_THROW(FillManagerList(model, DbKind::Shared, "select nothing from v_knowledge", {}, ReadKnowledgeManagerRow),
                 DbError);
    EXPECT_EQ(model->rowCount(), 40);
}

#include "test_manager_list.moc"
