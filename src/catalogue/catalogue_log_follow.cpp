// Held rows brought up to the shared file by its log of changed rows on a thread and a connection of
// their own, in parts: what follows a teammate's commit of more rows than a read by id on the
// asking thread takes in, in place of reading the whole table again (which holds a second copy of
// every row while it reads).
#include <QByteArray>
#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"
#include "data/busy_wait.h"
#include "data/db_schema.h"

namespace cataloguedetail {

namespace {

// Entries of the log taken in one read transaction: a range of the log's own key, a few
// milliseconds.
constexpr sqlite3_int64 kEntriesPerPart = 10000;
// Rows read by id in one read transaction: with their texts decoded, a few milliseconds; ids looked
// up in one, most of them of rows gone.
constexpr size_t kRowsPerPart = 2000;
constexpr size_t kIdsPerPart = 8 * kRowsPerPart;

// A read transaction on `db` of the log's schema `schema`; false (nothing left open) otherwise.
bool BeginAt(sqlite3* db, sqlite3_int64 schema)
{
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* s = nullptr;
    sqlite3_int64 now = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        now = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    if (now == schema)
        return true;
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return false;
}

// The ids of `t` the entries (from, upto] name, appended to `ids`. False when the log cannot tell:
// entries let go of, or one that names every table.
bool TakeEntries(sqlite3_stmt* entries, CatalogueTable t, sqlite3_int64 from, sqlite3_int64 upto,
                 std::vector<int64_t>& ids)
{
    sqlite3_bind_int64(entries, 1, from);
    sqlite3_bind_int64(entries, 2, upto);
    sqlite3_int64 count = 0;
    int rc = SQLITE_OK;
    bool all = false;
    while ((rc = sqlite3_step(entries)) == SQLITE_ROW) {
        ++count;
        const char* table = reinterpret_cast<const char*>(sqlite3_column_text(entries, 0));
        if (table && qstrcmp(table, "*") == 0)
            all = true;
        else if (table && qstrcmp(table, Info(t).name) == 0)
            ids.push_back(sqlite3_column_int64(entries, 1));
    }
    sqlite3_reset(entries);
    return rc == SQLITE_DONE && !all && count == upto - from;
}

}  // namespace

std::shared_ptr<const CatalogueRows> FollowLogAlone(const QString& path, int busyMs, CatalogueTable t,
                                                    const CatalogueRows& held, LogPoint from, sqlite3_int64 upto,
                                                    const std::atomic<bool>* stop)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* entries = nullptr;
    const QByteArray sql = QByteArray("SELECT tbl, rid FROM ") + kChangeLogTable + " WHERE seq>?1 AND seq<=?2";
    bool ok = from.seq >= 0 && upto >= from.seq && upto - from.seq <= kLoggedRowsAsideAtMost &&
              sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok) {
        SetBusyWait(db, busyMs);
        ok = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &entries, nullptr) == SQLITE_OK;
    }
    const auto partEnded = [&] {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);  // ends the part's read
        if (g_catalogueReadPartEnded)
            g_catalogueReadPartEnded(t);
    };
    // First the ids the entries name, then each of them read once, in the order of ids (the
    // table's order, which keeps the reads near each other): every row is read after the last
    // entry up to `upto` that names it, so it is at least as the file had it there.
    std::vector<int64_t> ids;
    for (sqlite3_int64 seq = from.seq; ok && seq < upto;) {
        if ((stop && stop->load()) || !BeginAt(db, from.schema)) {
            ok = false;
            break;
        }
        const sqlite3_int64 to = std::min(upto, seq + kEntriesPerPart);
        ok = LogNewestSeq(db) >= upto && TakeEntries(entries, t, seq, to, ids);
        partEnded();
        seq = to;
    }
    sqlite3_finalize(entries);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::optional<CatalogueEntry>> now(ids.size());
    // The ids of a part read one by one, or, where they lie close together (a category's items, an
    // import's rows), by one read of their range, which steps from row to row: no look-up an id.
    const QByteArray byId = QByteArray(LoadSql(t)) + " where id=?";
    const QByteArray byRange = QByteArray(LoadSql(t)) + " where id>=?1 and id<=?2 order by id limit ?3";
    sqlite3_stmt* row = nullptr;
    sqlite3_stmt* range = nullptr;
    ok = ok && sqlite3_prepare_v2(db, byId.constData(), int(byId.size()), &row, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, byRange.constData(), int(byRange.size()), &range, nullptr) == SQLITE_OK;
    for (size_t at = 0; ok && at < ids.size();) {
        if ((stop && stop->load()) || !BeginAt(db, from.schema)) {
            ok = false;
            break;
        }
        // A part ends after so many rows read, or many more ids of rows gone (a delete's: a page
        // or two of the table's b-tree each, no row to read).
        const size_t end = std::min(ids.size(), at + kIdsPerPart);
        if (uint64_t(ids[end - 1] - ids[at]) < 2 * uint64_t(end - at)) {
            sqlite3_bind_int64(range, 1, ids[at]);
            sqlite3_bind_int64(range, 2, ids[end - 1]);
            sqlite3_bind_int64(range, 3, sqlite3_int64(kRowsPerPart));
            size_t read = 0;
            int step = SQLITE_OK;
            while ((step = sqlite3_step(range)) == SQLITE_ROW) {
                ++read;
                const int64_t id = sqlite3_column_int64(range, 0);
                for (; at < end && ids[at] < id; ++at) {
                    // gone
                }
                if (at < end && ids[at] == id)
                    ReadEntry(t, range, now[at++].emplace());
            }
            sqlite3_reset(range);
            ok = step == SQLITE_DONE;
            // The whole range read: every id of it that no row answered is gone.
            if (read < kRowsPerPart)
                at = end;
        } else {
            for (size_t found = 0; ok && at < end && found < kRowsPerPart; ++at) {
                sqlite3_bind_int64(row, 1, ids[at]);
                const int step = sqlite3_step(row);
                if (step == SQLITE_ROW) {
                    ReadEntry(t, row, now[at].emplace());
                    ++found;
                } else if (step != SQLITE_DONE) {
                    ok = false;
                }
                sqlite3_reset(row);
            }
        }
        partEnded();
    }
    sqlite3_finalize(row);
    sqlite3_finalize(range);
    sqlite3_close_v2(db);
    if (!ok)
        return nullptr;
    return CatalogueRows::Patched(held, ids, now, true);
}

}  // namespace cataloguedetail
