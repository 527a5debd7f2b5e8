// tools/big_folder.py, the large folders the benchmarks and hand measurements start the program on:
// every row it makes is one the program's own windows could have stored (its category exists, its
// required text is there), so a folder's export imports back whole.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "backup_fixture.h"
#include "data/db_schema.h"

#ifndef QV_SOURCE_DIR
#error "QV_SOURCE_DIR names the source tree (tools/big_folder.py)"
#endif

namespace {

qint64 CountOf(const QString& path, const QString& sql)
{
    qvtest::SqliteHandle h(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h.db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sql.toStdString();
    const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

TEST(BigFolder, EveryRowSitsInACategoryAndHasTheTextItsWindowRequires)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("corvix.dll"));
    const QString personal = dir.filePath(QStringLiteral("personal.dll"));
    for (const auto& [path, kind] : {std::pair{shared, DbKind::Shared}, std::pair{personal, DbKind::Personal}}) {
        qvtest::SqliteHandle h(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        for (const QString& sql : SchemaCreateStatements(kind))
            h.exec(sql);
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"), {QStringLiteral(QV_SOURCE_DIR "/tools/big_folder.py"),
                                                            dir.path(), QStringLiteral("1500"), QStringLiteral("1200")}),
              0);

    struct Case {
        const QString& file;
        const char* table;
        const char* text;  // the text the item's window refuses to store empty
        const char* categories;  // column = category table, as "typeid=type"
        const char* more;        // a second one, or nullptr
    };
    const Case cases[] = {
        {shared, "knowledge", "description", "typeid=type", "goodsid=goods"},
        {shared, "simple", "name", "typeid=simpletype", nullptr},
        {shared, "file", "name", "typeid=filetype", nullptr},
        {personal, "tools", "path", "typeid=toolstype", nullptr},
        {personal, "personal", "description", "typeid=personaltype", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        EXPECT_GT(CountOf(c.file, QStringLiteral("select count(*) from %1").arg(table)), 0);
        EXPECT_EQ(CountOf(c.file, QStringLiteral("select count(*) from %1 where coalesce(%2,'')=''")
                                      .arg(table, QString::fromLatin1(c.text))),
                  0);
        for (const char* link : {c.categories, c.more}) {
            if (!link)
                continue;
            const QStringList parts = QString::fromLatin1(link).split(QLatin1Char('='));
            EXPECT_EQ(CountOf(c.file, QStringLiteral("select count(*) from %1 where %2 not in (select id from %3)")
                                          .arg(table, parts[0], parts[1])),
                      0)
                << link;
        }
    }
}

}  // namespace
