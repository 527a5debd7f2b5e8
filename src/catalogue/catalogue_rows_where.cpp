// The rows of a table whose column holds one of some values (RowsWhere), read in parts on the
// catalogue's connection or, ahead of the ask, on a thread and connection of its own.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <limits>
#include <stdexcept>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"
#include "data/busy_wait.h"
#include "data/database.h"

using namespace cataloguedetail;

namespace {

// The statement of Catalogue::RowsWhere: the table's read with "column=?1", in parts: the rows
// whose row id lies in ?2..?3, in the order of their row ids, at most ?4 of them (-1: all). The
// row id comes last, after the fields ReadEntry takes by place.
QByteArray RowsWhereSql(CatalogueTable t, Catalogue::Column column)
{
    const char* name = column == Catalogue::Column::CommonFlag ? "commonflag" : "goodsid";
    QByteArray sql = LoadSql(t);
    sql.insert(sql.lastIndexOf(" from "), ",rowid");
    return sql + " where " + name + "=?1 and rowid>=?2 and rowid<=?3 order by rowid limit ?4";
}

// The lowest and highest row id of a table (from the ends of its b-tree); false for an empty
// table, or with *rc set when they cannot be asked.
bool RowIdBounds(sqlite3* db, CatalogueTable t, sqlite3_int64* low, sqlite3_int64* high, int* rc)
{
    sqlite3_int64* bounds[2] = {low, high};
    const char* ask[2] = {"select min(rowid) from ", "select max(rowid) from "};
    bool any = true;
    for (int i = 0; i < 2 && *rc == SQLITE_OK; ++i) {
        const QByteArray sql = QByteArray(ask[i]) + Info(t).name;
        sqlite3_stmt* s = nullptr;
        *rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
        if (*rc == SQLITE_OK && (*rc = sqlite3_step(s)) == SQLITE_ROW) {
            any = any && sqlite3_column_type(s, 0) != SQLITE_NULL;
            *bounds[i] = sqlite3_column_int64(s, 0);
            *rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
    }
    return *rc == SQLITE_OK && any;
}

// Row ids a part of RowsWhere's read over a column without an index (commonflag) goes through:
// such a read looks at every row of its range, whether it matches or not.
constexpr sqlite3_int64 kRowIdsPerScanPart = 20000;

// Reads the rows of each value on `db` and leaves them in the table's order, each once. The read
// is made in parts, each a read transaction of its own (a statement run to its end), so that no
// other connection's commit waits for all of it: over an indexed column (goodsid) parts of
// kRowsPerReadPart rows, over one without an index (commonflag) ranges of kRowIdsPerScanPart row
// ids. SQLITE_OK, or the result code of the step that failed.
int ReadRowsWhere(sqlite3* db, CatalogueTable t, Catalogue::Column column, const std::vector<int64_t>& values,
                  std::vector<CatalogueEntry>& rows)
{
    constexpr sqlite3_int64 kLast = std::numeric_limits<sqlite3_int64>::max();
    const bool indexed = column == Catalogue::Column::GoodsId;
    sqlite3_int64 low = std::numeric_limits<sqlite3_int64>::min(), high = kLast;
    int rc = SQLITE_OK;
    if (!indexed && !RowIdBounds(db, t, &low, &high, &rc))
        return rc;  // an empty table, or the failure
    const QByteArray sql = RowsWhereSql(t, column);
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    const int rowidColumn = sqlite3_column_count(s) - 1;
    for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
        sqlite3_int64 from = low;
        for (;;) {
            const sqlite3_int64 to = indexed || high - from < kRowIdsPerScanPart ? high : from + kRowIdsPerScanPart - 1;
            sqlite3_bind_int64(s, 1, values[i]);
            sqlite3_bind_int64(s, 2, from);
            sqlite3_bind_int64(s, 3, to);
            sqlite3_bind_int(s, 4, indexed ? kRowsPerReadPart : -1);
            int read = 0;
            sqlite3_int64 last = from;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                rows.emplace_back();
                ReadEntry(t, s, rows.back());
                last = sqlite3_column_int64(s, rowidColumn);
                ++read;
            }
            if (rc != SQLITE_DONE)
                break;
            rc = sqlite3_reset(s);  // ends the part's read
            if (g_catalogueReadPartEnded)
                g_catalogueReadPartEnded(t);
            const bool done = indexed ? read < kRowsPerReadPart || last == kLast : to == high;
            if (rc != SQLITE_OK || done)
                break;
            from = indexed ? last + 1 : to + 1;
        }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_OK)
        return rc;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.id < b.id; });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.id == b.id; }),
               rows.end());
    return SQLITE_OK;
}

// The same on a connection of its own, opened and closed here: what a prefetch runs on its thread.
// Everything it uses comes in by value. Throws on any failure.
std::vector<CatalogueEntry> ReadRowsWhereAlone(const QString& path, int busyMs, CatalogueTable t,
                                               Catalogue::Column column, const std::vector<int64_t>& values)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error("no database file");
    sqlite3* db = nullptr;
    std::vector<CatalogueEntry> rows;
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        SetBusyWait(db, busyMs);
        rc = sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = ReadRowsWhere(db, t, column, values, rows);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("read failed");
    return rows;
}

}  // namespace

std::vector<CatalogueEntry> Catalogue::RowsWhere(CatalogueTable table, Column column,
                                                const std::vector<int64_t>& values)
{
    std::vector<CatalogueEntry> rows;
    if (values.empty())
        return rows;
    const QString path = QFileInfo(DbPath(Info(table).db)).absoluteFilePath();
    if (m->prefetch) {
        State::Prefetch p = std::move(*m->prefetch);
        m->prefetch.reset();
        if (p.table == table && p.column == column && p.values == values && p.path == path) {
            try {
                return p.rows.get();
            } catch (...) {
                // Read here, where a failure is reported as every read's is.
            }
        }
    }
    State::File& f = m->file(Info(table).db);
    m->open(f);
    ++m->rowReadsHere[int(table)];
    SetBusyWait(f.db, CurrentDbBusyTimeouts().atWorkMs);
    const QByteArray sql = RowsWhereSql(table, column);
    if (ReadRowsWhere(f.db, table, column, values, rows) != SQLITE_OK)
        m->fail(f, QString::fromUtf8(sql));  // closing the connection ends the transaction
    return rows;
}

void Catalogue::PrefetchRowsWhere(CatalogueTable table, Column column, const std::vector<int64_t>& values)
{
    const QString path = QFileInfo(DbPath(Info(table).db)).absoluteFilePath();
    const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
    m->prefetch.reset();  // one at a time: a prefetch not taken is waited for and dropped
    m->prefetch = State::Prefetch{table, column, values, path,
                                  std::async(std::launch::async, [path, busyMs, table, column, values] {
                                      return ReadRowsWhereAlone(path, busyMs, table, column, values);
                                  })};
}
