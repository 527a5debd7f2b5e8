// Commits whose rows are known: when every commit to a file since the catalogue last looked is one
// of this program's own recorded ones (told by the file's change counter), or the shared file's log
// of changed rows names every row changed since (whoever committed), the rows they name are read
// again by id in place of reading their tables whole.
#include <QByteArray>
#include <QLatin1String>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"
#include "data/database.h"
#include "data/db_schema.h"

using namespace cataloguedetail;

namespace {

// SQLite's change counter of the file (bytes 24..27 of its header), which every commit raises by
// one in a rollback journal's mode; read through the connection's own handle of the file, inside
// a read transaction (which keeps it as it is). False when it cannot be read, or the file keeps a
// write-ahead log (byte 18 is 2), whose commits leave the counter as it is.
bool ReadChangeCounter(sqlite3* db, uint32_t* counter)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    unsigned char b[10] = {};
    if (file->pMethods->xRead(file, b, sizeof b, 18) != SQLITE_OK || b[0] != 1)
        return false;
    *counter = uint32_t(b[6]) << 24 | uint32_t(b[7]) << 16 | uint32_t(b[8]) << 8 | uint32_t(b[9]);
    return true;
}

// The integer a statement answers (a pragma's), -1 when it cannot be asked.
sqlite3_int64 IntegerOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_int64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return value;
}

// Ids of a change read a range at a time rather than each on its own: runs of at least
// kRangeIds ids, each at most kRangeGap above the one before.
constexpr size_t kRangeIds = 32;
constexpr int64_t kRangeGap = 8;

// The runs of neighbouring ids in `ids` (ascending, each once), as [first, end) places in it;
// single ids and short runs are left out.
std::vector<std::pair<size_t, size_t>> IdRanges(const std::vector<int64_t>& ids)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < ids.size();) {
        size_t j = i + 1;
        while (j < ids.size() && ids[j] - ids[j - 1] <= kRangeGap)
            ++j;
        if (j - i >= kRangeIds)
            ranges.emplace_back(i, j);
        i = j;
    }
    return ranges;
}

}  // namespace

sqlite3_int64 Catalogue::State::rowsInRanges(File& f, CatalogueTable t, const std::vector<int64_t>& ids)
{
    const std::vector<std::pair<size_t, size_t>> ranges = IdIsRowId(f.db, t) ? IdRanges(ids) : decltype(IdRanges(ids)){};
    sqlite3_int64 rows = sqlite3_int64(ids.size());
    if (ranges.empty())
        return rows;
    const QByteArray sql = QByteArray("SELECT count(*) FROM ") + Info(t).name + " WHERE id BETWEEN ? AND ?";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(f.db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return -1;
    }
    for (const auto& [first, end] : ranges) {
        sqlite3_bind_int64(s, 1, ids[first]);
        sqlite3_bind_int64(s, 2, ids[end - 1]);
        if (sqlite3_step(s) != SQLITE_ROW) {
            rows = -1;
            break;
        }
        rows += sqlite3_column_int64(s, 0) - sqlite3_int64(end - first);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    return rows;
}

void Catalogue::State::noteChanges(File& f)
{
    f.ownCommits = DbOwnCommitCount(f.kind);
    f.changesKnown = !DbOwnCommitUnderWay(f.kind) && ReadChangeCounter(f.db, &f.changes);
    f.logSeq = logSeqNow(f);
}

sqlite3_int64 Catalogue::State::logSeqNow(File& f)
{
    if (f.kind != DbKind::Shared)
        return -1;
    const sqlite3_int64 schema = IntegerOf(f.db, "PRAGMA schema_version");
    if (schema < 0)
        return -1;
    if (schema != f.logSchema) {
        // Looked at once a schema: every object of the log, each as the program makes it (a
        // table dropped and made again loses its triggers, and changes the schema's version).
        f.logSchema = schema;
        f.logWhole = true;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(f.db, "SELECT count(*) FROM sqlite_master WHERE type=? AND name=? AND sql=?", -1, &s,
                               nullptr) != SQLITE_OK)
            f.logWhole = false;
        for (const ChangeLogObject& o : ChangeLogObjects()) {
            if (!f.logWhole)
                break;
            const QByteArray type = o.type.toUtf8(), name = o.name.toUtf8(), sql = o.sql.toUtf8();
            sqlite3_bind_text(s, 1, type.constData(), int(type.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 3, sql.constData(), int(sql.size()), SQLITE_TRANSIENT);
            f.logWhole = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int64(s, 0) == 1;
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    if (!f.logWhole)
        return -1;
    // The newest seq the log has given (0 before its first entry).
    sqlite3_stmt* s = nullptr;
    sqlite3_int64 seq = -1;
    if (sqlite3_prepare_v2(f.db, "SELECT seq FROM sqlite_sequence WHERE name=?", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, kChangeLogTable, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(s);
        seq = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : rc == SQLITE_DONE ? 0 : -1;
    }
    sqlite3_finalize(s);
    return seq;
}

std::optional<Catalogue::State::KnownChanges> Catalogue::State::ownChanges(File& f)
{
    uint32_t changes = 0;
    if (!f.changesKnown || DbOwnCommitUnderWay(f.kind) || !ReadChangeCounter(f.db, &changes))
        return std::nullopt;
    const uint64_t own = DbOwnCommitCount(f.kind) - f.ownCommits;
    if (own == 0 || own > std::numeric_limits<uint32_t>::max() || uint32_t(changes - f.changes) != own)
        return std::nullopt;
    const std::optional<QList<DbOwnCommit>> commits = DbOwnCommitsSince(f.kind, f.ownCommits);
    if (!commits || uint64_t(commits->size()) != own)
        return std::nullopt;
    KnownChanges known;
    for (const TableInfo& t : kTables) {
        if (t.db != f.kind)
            continue;
        const QLatin1String name(t.name);
        for (const DbOwnCommit& c : *commits) {
            known.whole[int(t.table)] = known.whole[int(t.table)] || c.wholeTables.contains(name);
            for (const auto& [table, id] : c.rows)
                if (table == name)
                    known.ids[int(t.table)].push_back(id);
        }
    }
    return known;
}

std::optional<Catalogue::State::KnownChanges> Catalogue::State::loggedChanges(File& f)
{
    if (f.logSeq < 0)
        return std::nullopt;
    const sqlite3_int64 newest = logSeqNow(f);  // -1 when the log is no longer whole
    if (newest < f.logSeq || newest - f.logSeq > kChangeLogKeep)
        return std::nullopt;
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = QByteArray("SELECT tbl, rid FROM ") + kChangeLogTable + " WHERE seq > ? ORDER BY seq";
    if (sqlite3_prepare_v2(f.db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return std::nullopt;
    }
    sqlite3_bind_int64(s, 1, f.logSeq);
    KnownChanges known;
    sqlite3_int64 entries = 0;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ++entries;
        const char* table = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (table && qstrcmp(table, "*") == 0)
            break;  // every table changed (a restore): read again
        for (const TableInfo& t : kTables)
            if (t.db == f.kind && table && qstrcmp(table, t.name) == 0)
                known.ids[int(t.table)].push_back(sqlite3_column_int64(s, 1));
    }
    sqlite3_finalize(s);
    // Every seq from logSeq on was given once, to a commit that kept it: the log lacks none of
    // them when there are as many entries as seqs (none let go of, none deleted by hand).
    if (rc != SQLITE_DONE || entries != newest - f.logSeq)
        return std::nullopt;
    if (entries > kLoggedRowsAtMost) {
        // Many rows named: taken in by id only while few of them are still there (a delete).
        sqlite3_int64 rows = 0;
        for (const TableInfo& t : kTables) {
            std::vector<int64_t>& ids = known.ids[int(t.table)];
            if (t.db != f.kind || ids.empty())
                continue;
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            const sqlite3_int64 there = rowsInRanges(f, t.table, ids);
            if (there < 0 || (rows += there) > kLoggedRowsAtMost)
                return std::nullopt;
        }
    }
    return known;
}

bool Catalogue::State::patchOwnCommits(File& f, std::shared_ptr<CatalogueSnapshot>& next, sqlite3_int64 version,
                                       bool aside)
{
    // The log names the rows also of an own statement that named no single row.
    std::optional<KnownChanges> known = ownChanges(f);
    if (!known || std::find(std::begin(known->whole), std::end(known->whole), true) != std::end(known->whole))
        if (std::optional<KnownChanges> logged = loggedChanges(f))
            known = std::move(logged);
    if (!known)
        return false;
    for (const TableInfo& t : kTables) {
        if (t.db != f.kind)
            continue;
        const QLatin1String name(t.name);
        Table& state = tables[int(t.table)];
        const bool whole = known->whole[int(t.table)];
        std::vector<int64_t> ids = std::move(known->ids[int(t.table)]);
        if (whole)
            state.stale = true;
        // A patch made aside that brings the table up to the file as last asked: these commits
        // are put into its rows.
        std::optional<Ahead>& slot = ahead[int(t.table)];
        const bool pending = !whole && state.stale && slot && slot->patch && slot->path == f.path &&
                             slot->connection == f.connection && slot->dataVersion == f.dataVersion &&
                             slot->writes == state.writes;
        if (pending && ids.empty()) {
            slot->dataVersion = version;  // none of these commits wrote the table: its rows stay right
            continue;
        }
        if (whole || ids.empty() || (!pending && (state.stale || !next->m_tables[int(t.table)])))
            continue;
        const uint64_t writes = DbTableWriteCount(f.kind, name);
        ChangedRows changed = readById(f, t.table, std::move(ids));
        if (pending && aside) {
            startPatch(f, t.table, slot->rows, std::move(changed), version, writes);
        } else if (pending) {
            std::shared_ptr<const CatalogueRows> from;
            try {
                from = slot->rows.get();
            } catch (...) {
                slot.reset();
                continue;  // stale: read again
            }
            slot.reset();
            next->m_tables[int(t.table)] = patched(*from, changed);
            ++patchesHere[int(t.table)];
            state.stale = false;
        } else if (aside && next->m_tables[int(t.table)]->size() > kPatchHereRows) {
            std::promise<std::shared_ptr<const CatalogueRows>> held;
            held.set_value(next->m_tables[int(t.table)]);
            startPatch(f, t.table, held.get_future().share(), std::move(changed), version, writes);
            state.stale = true;
        } else {
            next->m_tables[int(t.table)] = patched(*next->m_tables[int(t.table)], changed);
            ++patchesHere[int(t.table)];
        }
        state.writes = writes;
    }
    return true;
}

Catalogue::State::ChangedRows Catalogue::State::readById(File& f, CatalogueTable t, std::vector<int64_t> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const QByteArray sql = QByteArray(LoadSql(t)) + " where id=?";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(f.db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        fail(f, QString::fromUtf8(sql));
    }
    std::vector<std::optional<CatalogueEntry>> now(ids.size());
    // Runs of neighbouring ids a range at a time: one look into the table for a run of rows gone.
    const std::vector<std::pair<size_t, size_t>> ranges =
        IdIsRowId(f.db, t) ? IdRanges(ids) : std::vector<std::pair<size_t, size_t>>{};
    sqlite3_stmt* range = nullptr;
    const QByteArray rangeSql = QByteArray(LoadSql(t)) + " where id between ? and ? order by id";
    if (!ranges.empty() && sqlite3_prepare_v2(f.db, rangeSql.constData(), int(rangeSql.size()), &range, nullptr) != SQLITE_OK) {
        sqlite3_finalize(range);
        sqlite3_finalize(s);
        fail(f, QString::fromUtf8(rangeSql));
    }
    auto next = ranges.begin();
    for (size_t i = 0; i < ids.size();) {
        if (next != ranges.end() && next->first == i) {
            sqlite3_bind_int64(range, 1, ids[next->first]);
            sqlite3_bind_int64(range, 2, ids[next->second - 1]);
            size_t at = next->first;
            int rc;
            while ((rc = sqlite3_step(range)) == SQLITE_ROW) {
                const int64_t id = sqlite3_column_int64(range, 0);
                while (at < next->second && ids[at] < id)
                    ++at;
                if (at < next->second && ids[at] == id)
                    ReadEntry(t, range, now[at].emplace());
            }
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(range);
                sqlite3_finalize(s);
                fail(f, QString::fromUtf8(rangeSql));
            }
            sqlite3_reset(range);
            i = next->second;
            ++next;
            continue;
        }
        sqlite3_bind_int64(s, 1, ids[i]);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            ReadEntry(t, s, now[i].emplace());
        else if (rc != SQLITE_DONE) {
            sqlite3_finalize(range);
            sqlite3_finalize(s);
            fail(f, QString::fromUtf8(sql));
        }
        sqlite3_reset(s);
        ++i;
    }
    sqlite3_finalize(range);
    sqlite3_finalize(s);
    return {std::move(ids), std::move(now)};
}

std::shared_ptr<const CatalogueRows> Catalogue::State::patched(const CatalogueRows& held, const ChangedRows& changed)
{
    return CatalogueRows::Patched(held, changed.ids, changed.now);
}

void Catalogue::State::startPatch(File& f, CatalogueTable table,
                                  std::shared_future<std::shared_ptr<const CatalogueRows>> from,
                                  ChangedRows changed, sqlite3_int64 version, uint64_t writes)
{
    std::optional<Ahead>& slot = ahead[int(table)];
    // The thread only reads `from`'s rows (which nothing changes) and the rows read by id (each
    // with its texts in a string of its own), and copies those and the pointers to the others.
    auto work = [from = std::move(from), changed = std::move(changed)] { return patched(*from.get(), changed); };
    std::shared_future<std::shared_ptr<const CatalogueRows>> rows =
        std::async(std::launch::async, std::move(work)).share();
    drop(slot);  // a patch it carries on from goes on in `from`
    slot = Ahead{table, f.path, f.connection, version, writes, std::move(rows)};
    slot->patch = true;
}

bool Catalogue::State::patchNow(File& f)
{
    if (!f.db || (!f.changesKnown && f.logSeq < 0) || sqlite3_exec(f.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    bool patchedAll = false;
    try {
        sqlite3_int64 version = -1;
        auto next = std::make_shared<CatalogueSnapshot>(*current);
        if (glance(f, [&] { return askVersion(f, &version); }) && version != f.dataVersion &&
            patchOwnCommits(f, next, version, true)) {
            f.dataVersion = version;
            noteChanges(f);
            current = std::move(next);
            patchedAll = true;
        }
    } catch (...) {
        if (f.db)
            sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(f.db, "COMMIT", nullptr, nullptr, nullptr);
    return patchedAll;
}
