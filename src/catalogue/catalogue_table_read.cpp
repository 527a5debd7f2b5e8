// Whole tables read into the catalogue's rows, in parts that each end their read transaction, and
// the bound of a table's rows.
#include <QByteArray>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"

namespace cataloguedetail {

bool IdIsRowId(sqlite3* db, CatalogueTable t)
{
    const char* type = nullptr;
    int primaryKey = 0;
    return sqlite3_table_column_metadata(db, nullptr, Info(t).name, "id", &type, nullptr, nullptr, &primaryKey,
                                         nullptr) == SQLITE_OK &&
           primaryKey && type && sqlite3_stricmp(type, "INTEGER") == 0;
}

namespace {

// The most rows a table's read makes room for at once (a row id far beyond the rows' number, set
// by another program, must not ask for more): beyond it, the rows' vector grows as they come.
constexpr sqlite3_int64 kMostRowsReserved = sqlite3_int64(1) << 22;


// The rows of the table's highest row ids, as many as `partRows`, in the table's order, with texts
// of their own: one read transaction of its own. Null when they cannot be read (the whole read
// that follows reports why).
std::shared_ptr<const CatalogueRows> LoadLastRows(sqlite3* db, CatalogueTable t, int partRows)
{
    const QByteArray sql = QByteArray(LoadSql(t)) + " order by rowid desc limit ?1";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    sqlite3_bind_int(s, 1, partRows);
    std::vector<CatalogueEntry> rows;
    std::vector<CatalogueEntryTexts> texts;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        rows.emplace_back();
        texts.emplace_back();
        ReadEntry(t, s, rows.back(), texts.back());
    }
    sqlite3_finalize(s);  // ends the read
    if (rc != SQLITE_DONE)
        return nullptr;
    std::reverse(rows.begin(), rows.end());
    std::reverse(texts.begin(), texts.end());
    CatalogueTableTexts shared;
    shared.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        shared.add(texts[i], rows[i]);
    shared.share(rows);
    return CatalogueRows::Make(std::move(rows));
}

// The moment each file (by its name as SQLite opened it) last had a part of a table read.
struct PartReads {
    std::mutex lock;
    std::map<std::string, std::chrono::steady_clock::time_point> at;
};
PartReads& PartReadTimes()
{
    static PartReads reads;
    return reads;
}

void NotePartRead(sqlite3* db)
{
    const char* name = sqlite3_db_filename(db, "main");
    if (!name)
        return;
    const auto now = std::chrono::steady_clock::now();
    PartReads& reads = PartReadTimes();
    const std::lock_guard<std::mutex> hold(reads.lock);
    reads.at[name] = now;
}

}  // namespace

std::chrono::steady_clock::time_point LastPartReadOf(sqlite3* db)
{
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    PartReads& reads = PartReadTimes();
    const std::lock_guard<std::mutex> hold(reads.lock);
    const auto at = name ? reads.at.find(name) : reads.at.end();
    return at == reads.at.end() ? std::chrono::steady_clock::time_point() : at->second;
}

int LoadTableRows(sqlite3* db, CatalogueTable t, std::vector<CatalogueEntry>& rows, int partRows,
                  FirstPartRows* firstPart, const std::atomic<bool>* stop)
{
    // Room for the rows before they are read, so that the entries are not moved while it grows.
    // The highest row id bounds their number and is read from the end of the table's b-tree (a
    // page or two); a count(*) would walk every page of the table in one read, which at a million
    // rows holds the file for a second or more. Room that rows never take is never touched.
    size_t expected = 16;
    {
        const QByteArray sql = QByteArray("select max(rowid) from ") + Info(t).name;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            expected = size_t(std::clamp<sqlite3_int64>(sqlite3_column_int64(s, 0), 16, kMostRowsReserved));
        sqlite3_finalize(s);
    }
    sqlite3_stmt* s = nullptr;
    QByteArray sql = LoadSql(t);
    if (partRows > 0) {
        // The row id comes last, after the fields ReadEntry takes by place.
        sql.insert(sql.lastIndexOf(" from "), ",rowid");
        sql += " where rowid>=?1 order by rowid limit ?2";
    }
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return rc;
    }
    rows.reserve(expected);
    // The rows' texts go into one string of the table, shared out once every row is read.
    CatalogueTableTexts tableTexts;
    tableTexts.reserve(expected);
    const int rowidColumn = sqlite3_column_count(s) - 1;
    sqlite3_int64 from = std::numeric_limits<sqlite3_int64>::min();
    // The first part's copies: the table's texts are shared out to its rows only at the end.
    std::vector<CatalogueEntry> firstRows;
    CatalogueTableTexts firstTexts;
    bool firstRead = partRows <= 0 || !firstPart || !IdIsRowId(db, t);
    if (!firstRead) {
        // The rows that begin the table in descending order are read first, on their own.
        auto last = LoadLastRows(db, t, partRows);
        const std::lock_guard<std::mutex> hold(firstPart->lock);
        firstPart->last = std::move(last);
    }
    for (;;) {
        if (partRows > 0) {
            if (stop && stop->load()) {
                rc = SQLITE_INTERRUPT;
                break;
            }
            rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                break;
            sqlite3_bind_int64(s, 1, from);
            sqlite3_bind_int(s, 2, partRows);
        }
        int read = 0;
        sqlite3_int64 last = from;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            rows.emplace_back();
            CatalogueEntryTexts texts;
            ReadEntry(t, s, rows.back(), texts);
            tableTexts.add(texts, rows.back());
            if (!firstRead) {
                firstRows.push_back(rows.back());
                firstTexts.add(texts, firstRows.back());
            }
            if (partRows > 0)
                last = sqlite3_column_int64(s, rowidColumn);
            ++read;
        }
        sqlite3_reset(s);
        if (partRows <= 0)
            break;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);  // ends the part's read
        if (rc == SQLITE_DONE)
            NotePartRead(db);
        if (!firstRead && rc == SQLITE_DONE) {
            firstTexts.share(firstRows);
            auto copies = CatalogueRows::Make(std::move(firstRows));
            const std::lock_guard<std::mutex> hold(firstPart->lock);
            firstPart->first = std::move(copies);
        }
        firstRead = true;
        if (g_catalogueReadPartEnded)
            g_catalogueReadPartEnded(t);
        if (rc != SQLITE_DONE || read < partRows || last == std::numeric_limits<sqlite3_int64>::max())
            break;
        from = last + 1;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return rc;
    tableTexts.share(rows);
    return SQLITE_OK;
}

sqlite3_int64 LastRowId(sqlite3* db, CatalogueTable t, int* rc)
{
    const QByteArray sql = QByteArray("select max(rowid) from ") + Info(t).name;
    sqlite3_stmt* s = nullptr;
    sqlite3_int64 last = -1;
    int result = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_step(s);
    if (result == SQLITE_ROW)
        last = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    if (rc)
        *rc = result;
    return last;
}

}  // namespace cataloguedetail
