// Held rows brought up to the shared file by its log of changed rows on a thread and a connection of
// their own, in parts: what follows a teammate's commit of more rows than a read by id on the
// asking thread takes in, in place of reading the whole table again (which holds a second copy of
// every row while it reads).
#include <QByteArray>
#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"
#include "data/busy_wait.h"
#include "data/db_schema.h"

namespace cataloguedetail {

namespace {

// Entries of the log taken in one read transaction: with the rows they name read by id, a part
// holds the file for a few milliseconds.
constexpr sqlite3_int64 kEntriesPerPart = 2000;

// One part: the entries (from, upto] of the log, the ids of `t` they name put in `changed` with
// their rows now. False when the log cannot tell: entries let go of, or one that names every table.
bool FollowPart(sqlite3* db, sqlite3_stmt* entries, CatalogueTable t, sqlite3_int64 from, sqlite3_int64 upto,
                std::map<int64_t, std::optional<CatalogueEntry>>& changed)
{
    sqlite3_bind_int64(entries, 1, from);
    sqlite3_bind_int64(entries, 2, upto);
    std::vector<int64_t> ids;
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
    if (rc != SQLITE_DONE || all || count != upto - from)
        return false;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::optional<CatalogueEntry>> now;
    if (ReadRowsById(db, t, ids, now) != SQLITE_OK)
        return false;
    for (size_t i = 0; i < ids.size(); ++i)
        changed[ids[i]] = std::move(now[i]);
    return true;
}

}  // namespace

std::shared_ptr<const CatalogueRows> FollowLogAlone(const QString& path, int busyMs, CatalogueTable t,
                                                    const CatalogueRows& held, LogPoint from, LogPoint* reached,
                                                    const std::atomic<bool>* stop)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* entries = nullptr;
    const QByteArray sql = QByteArray("SELECT tbl, rid FROM ") + kChangeLogTable + " WHERE seq>?1 AND seq<=?2";
    bool ok = from.seq >= 0 &&
              sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok) {
        SetBusyWait(db, busyMs);
        ok = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &entries, nullptr) == SQLITE_OK;
    }
    // Each row changed since `from` read again after its last change: a row read in one part and
    // changed again later is named again by a later part's entries, and read again there.
    std::map<int64_t, std::optional<CatalogueEntry>> changed;
    sqlite3_int64 seq = from.seq;
    while (ok) {
        if (stop && stop->load()) {
            ok = false;
            break;
        }
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            ok = false;
            break;
        }
        sqlite3_int64 schema = -1;
        {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                schema = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
        }
        const sqlite3_int64 newest = LogNewestSeq(db);
        const sqlite3_int64 upto = std::min(newest, seq + kEntriesPerPart);
        ok = schema == from.schema && newest >= seq && FollowPart(db, entries, t, seq, upto, changed);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);  // ends the part's read
        if (!ok)
            break;
        if (g_catalogueReadPartEnded)
            g_catalogueReadPartEnded(t);
        seq = upto;
        if (seq == newest)
            break;
        // Teammates commit faster than the log is followed: the table is read whole instead.
        if (seq - from.seq > kLoggedRowsAsideAtMost)
            ok = false;
    }
    sqlite3_finalize(entries);
    sqlite3_close_v2(db);
    if (!ok)
        return nullptr;
    *reached = {seq, from.schema};
    std::vector<int64_t> ids;
    std::vector<std::optional<CatalogueEntry>> now;
    ids.reserve(changed.size());
    now.reserve(changed.size());
    for (auto& [id, row] : changed) {
        ids.push_back(id);
        now.push_back(std::move(row));
    }
    return CatalogueRows::Patched(held, ids, now);
}

}  // namespace cataloguedetail
