// The window's longest stall and a teammate's refused writes through work that grows with a
// category's rows, on a generated shared file (default 1,000,000 knowledge items, all in one
// small category of one big category, every 50th common): a teammate's program commits one small
// write every 100 ms and waits up to 1 s for the file (qvtest::TeammateWriter), while a timer of
// the window's thread measures the longest time between its turns. Each stage is timed beside
// the same work done the way it was done in one piece on the window's thread:
//   - 自定义排序: the opening (the tree and the common items' list) and a click on the small
//     category (all its rows), against one read of the scope's statement and the list filled on
//     the window's thread;
//   - deleting the big category with its items (TypeDelMode "1"), against one transaction on the
//     window's connection that reads the items and deletes them;
//   - 生成所有图片 over 1,200 stored pictures, against the pictures' ids read on the window's
//     connection and the copies written there.
// Run: build/bench/maintenance_bench_big_category_stalls [rows] (the stages of the one-piece
// work run first on a copy of the file made for each).
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/globals.h"
#include "browse/main_views.h"
#include "busy_writer.h"
#include "chat/cache_files.h"
#include "chat/picture_store.h"
#include "data/database.h"
#include "db_settings.h"
#include "loop_stall.h"
#include "knowledge/knowledge_category_delete.h"
#include "knowledge/knowledge_manager_logic.h"
#include "maintenance/custom_sort_logic.h"
#include "maintenance/frm_custom_sort.h"
#include "test_images.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

namespace {

// Runs `work` beside a teammate's writer and prints the stall and what the writer met.
void Stage(const char* name, const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    double stall = 0;
    int refused = 0, tries = 0;
    {
        qvtest::TeammateWriter writer(SharedDbPath());
        writer.WaitTries(2);
        try {
            stall = qvtest::LongestStallMs(work);
        } catch (const std::exception& e) {
            std::printf("  (%s failed: %s)\n", name, e.what());
        }
        writer.WaitTries(2);
        refused = writer.refused();
        tries = writer.tries();
    }
    std::printf("%-58s %6lld ms  window's longest stall %6.0f ms  writes refused %d of %d\n", name, t.elapsed(), stall,
                refused, tries);
    std::fflush(stdout);
}

void Fill(int rows, qint64* big, qint64* small)
{
    DbSession db = OpenSharedDb();
    db.beginTransaction();
    *big = db.insertRow("type", {{"name", "大类"}, {"itemid", 2}});
    *small = db.insertRow("goods", {{"name", "小类"}, {"typeid", *big}});
    db.exec("insert into knowledge (name, description, typeid, goodsid, commonflag, littleserialnum) "
            "select '知识' || x, '回复 ' || x, ?, ?, x % 50 = 0, x from (with recursive n(x) as "
            "(select 1 union all select x + 1 from n where x < ?) select x from n)",
            {*big, *small, rows});
    db.commit();
}

void AddPictures(int count)
{
    const QByteArray png = qvtest::ImageBytes("PNG", Qt::blue, {8, 6});
    DbSession db = OpenSharedDb();
    db.beginTransaction();
    for (int i = 0; i < count; ++i)
        db.exec("update knowledge set pic=?, extname='png' where id=?", {png, 1 + i * 800});
    db.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString(argv[1]).toInt() : 1000000;
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    ts.config.SetText(SettingKey::Sort, "4");
    EnsureDatabases();
    qint64 big = 0, small = 0;
    QElapsedTimer made;
    made.start();
    Fill(rows, &big, &small);
    AddPictures(1200);
    std::printf("%d items made in %.1f s\n", rows, double(made.elapsed()) / 1000);
    const QString saved = folder.file("saved.dll");
    QFile::copy(SharedDbPath(), saved);
    const auto restore = [&] {
        QFile::remove(SharedDbPath());
        QFile::copy(saved, SharedDbPath());
    };

    // ---- 自定义排序 ----
    {
        const ListOrder order = qvtest::DbOrder();
        const qvsort::SortScope common = *qvsort::ChooseSortScope("I1", qvsort::kTreeLeft);
        const qvsort::SortScope scope = *qvsort::ChooseSortScope(QString("G%1").arg(small), qvsort::kTreeLeft);
        BrowseListModel model({"编号", "名称", "序号"}, {}, false);
        const auto oneRead = [&](const qvsort::SortScope& s) {
            const BoundStatement st = s.ListStatement(order);
            QList<ListRowData> list;
            for (const QSqlRecord& r : QueryRowsShared(st.sql, st.params)) {
                ListRowData row;
                row.key = r.value(0).toString();
                row.title = r.value(1).toString().trimmed();
                list << row;
            }
            model.setRows(std::move(list));
        };
        Stage("custom sort: common list, one read on the window's thread", [&] { oneRead(common); });
        Stage("custom sort: small category, one read on the window's thread", [&] { oneRead(scope); });
        frmCustomSort w(ts.services);
        Stage("custom sort: opening (tree and common list)", [&] { w.Load(); });
        Stage("custom sort: click on the small category", [&] { w.TreeView1_NodeClick(QString("G%1").arg(small)); });
        std::printf("  rows listed: %d\n", w.ListView1()->listModel()->rowCount());
        w.close();
    }

    // ---- deleting the big category with its items ----
    {
        restore();
        Stage("category delete: one transaction on the window's connection", [&] {
            DbSession s = OpenSharedDb();
            s.beginWriteTransaction();
            QList<KnowledgeItemRef> removed;
            for (const QSqlRecord& r :
                 s.rows("select id, commonflag from knowledge where goodsid in (select id from goods where typeid=?)",
                        {big}))
                removed << KnowledgeItemRef{r.value(1).toString(), r.value(0).toString()};
            s.exec("delete from knowledge where goodsid in (select id from goods where typeid=?)", {big});
            s.exec("delete from goods where typeid=?", {big});
            s.exec("delete from type where id=? and itemid=2", {big});
            s.commit();
        });
        restore();
        const CategoryDeleteDialogue yes{[](const QString&) { return true; }, [](const QString&) {}};
        Stage("category delete: in parts aside", [&] {
            DeleteKnowledgeCategory({KnowledgeCategoryLevel::Big, big, {}, {}}, Settings::CategoryDelete::WithRecords, 1,
                                    yes, nullptr, nullptr, nullptr);
        });
        std::printf("  items left: %d\n", CountShared("select count(0) from knowledge"));
    }

    // ---- 生成所有图片 ----
    {
        restore();
        Stage("pictures: ids read and copies written on the window's thread", [&] {
            const PictureStore store = KnowledgePictureStore();
            for (const QSqlRecord& r : QueryRowsShared("select id,extname from knowledge where typeof(pic)<>'null'")) {
                const QString path = StoredPictureCachePath(store, r.value(0).toLongLong(), r.value(1).toString());
                QString error;
                EnsureStoredCacheFile(path, DbKind::Shared, "knowledge", "pic", r.value(0).toLongLong(), &error);
            }
        });
        QDir(folder.file("pic")).removeRecursively();
        Stage("pictures: 生成所有图片 aside", [&] { ExportKnowledgePictures(); });
    }
    return 0;
}
