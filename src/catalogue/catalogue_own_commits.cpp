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

}  // namespace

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
    return LogNewestSeq(f.db);
}

sqlite3_int64 cataloguedetail::LogNewestSeq(sqlite3* db)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_int64 seq = -1;
    if (sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name=?", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, kChangeLogTable, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(s);
        seq = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : rc == SQLITE_DONE ? 0 : -1;
    }
    sqlite3_finalize(s);
    return seq;
}

LogPoint cataloguedetail::LogPointOf(sqlite3* db, CatalogueTable t)
{
    LogPoint point;
    const QList<const char*>& logged = ChangeLogTables();
    if (Info(t).db != DbKind::Shared ||
        std::none_of(logged.begin(), logged.end(), [&](const char* name) { return qstrcmp(name, Info(t).name) == 0; }) ||
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return point;
    const sqlite3_int64 schema = IntegerOf(db, "PRAGMA schema_version");
    const sqlite3_int64 seq = schema >= 0 ? LogNewestSeq(db) : -1;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && seq >= 0) {
        point.seq = seq;
        point.schema = schema;
    }
    return point;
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

std::optional<Catalogue::State::KnownChanges> Catalogue::State::loggedChanges(File& f, sqlite3_int64 from)
{
    if (from < 0)
        from = f.logSeq;
    if (from < 0)
        return std::nullopt;
    const sqlite3_int64 newest = logSeqNow(f);  // -1 when the log is no longer whole
    if (newest < from || newest - from > kLoggedRowsAtMost)
        return std::nullopt;
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = QByteArray("SELECT tbl, rid FROM ") + kChangeLogTable + " WHERE seq > ? ORDER BY seq";
    if (sqlite3_prepare_v2(f.db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return std::nullopt;
    }
    sqlite3_bind_int64(s, 1, from);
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
    if (rc != SQLITE_DONE || entries != newest - from)
        return std::nullopt;
    return known;
}

std::optional<Catalogue::State::ChangedRows> Catalogue::State::loggedRowsSince(File& f, CatalogueTable t,
                                                                               const LogPoint& since)
{
    if (since.seq < 0)
        return std::nullopt;
    std::optional<KnownChanges> known = loggedChanges(f, since.seq);
    // The schema as the log's objects were last checked (logSeqNow): the log the point was taken
    // in, never one made again since.
    if (!known || since.schema != f.logSchema)
        return std::nullopt;
    return readById(f, t, std::move(known->ids[int(t)]));
}

bool Catalogue::State::patchOwnCommits(File& f, std::shared_ptr<CatalogueSnapshot>& next, sqlite3_int64 version,
                                       bool aside)
{
    // The log names the rows also of an own statement that named no single row.
    std::optional<KnownChanges> known = ownChanges(f);
    if (!known || std::find(std::begin(known->whole), std::end(known->whole), true) != std::end(known->whole))
        if (std::optional<KnownChanges> logged = loggedChanges(f))
            known = std::move(logged);
    // Too many rows for a read by id here: followed aside (a Snapshot that must have the table
    // then waits for that, which is still less than reading it whole).
    if (!known)
        return followLogAside(f, next, version);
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
        // Where the rows the patch carries on from stand in the log: the file as last asked.
        const LogPoint base = f.logSeq >= 0 ? LogPoint{f.logSeq, f.logSchema} : LogPoint{};
        // A patch still under way is carried on from aside: never waited for here. One that has not
        // begun takes these commits in too.
        if (pending && (aside || !slot->done())) {
            ChangedRows changed = readById(f, t.table, std::move(ids));
            if (!addToPatch(f, *slot, &changed, -1, version, writes)) {
                auto work = std::make_shared<PatchWork>();
                work->base = base;
                work->changed = std::move(changed);
                startPatch(f, t.table, slot->rows, std::move(work), version, writes);
            }
            state.writes = writes;
            continue;
        }
        ChangedRows changed = readById(f, t.table, std::move(ids));
        if (pending) {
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
            auto work = std::make_shared<PatchWork>();
            work->base = base;
            work->changed = std::move(changed);
            startPatch(f, t.table, held.get_future().share(), std::move(work), version, writes);
            state.stale = true;
        } else {
            next->m_tables[int(t.table)] = patched(*next->m_tables[int(t.table)], changed);
            ++patchesHere[int(t.table)];
        }
        state.writes = writes;
    }
    return true;
}

int cataloguedetail::ReadRowsById(sqlite3* db, CatalogueTable t, const std::vector<int64_t>& ids,
                                  std::vector<std::optional<CatalogueEntry>>& now)
{
    const QByteArray sql = QByteArray(LoadSql(t)) + " where id=?";
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    now.assign(ids.size(), std::nullopt);
    for (size_t i = 0; rc == SQLITE_OK && i < ids.size(); ++i) {
        sqlite3_bind_int64(s, 1, ids[i]);
        const int step = sqlite3_step(s);
        if (step == SQLITE_ROW)
            ReadEntry(t, s, now[i].emplace());
        else if (step != SQLITE_DONE)
            rc = step;
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    return rc;
}

bool Catalogue::State::followLogAside(File& f, std::shared_ptr<CatalogueSnapshot>& next, sqlite3_int64 version)
{
    if (f.logSeq < 0)
        return false;
    const sqlite3_int64 newest = logSeqNow(f);  // checks the log's objects at the schema now
    if (newest < f.logSeq || newest - f.logSeq > kLoggedRowsAsideAtMost)
        return false;
    const LogPoint point{f.logSeq, f.logSchema};
    for (const TableInfo& t : kTables) {
        if (t.db != f.kind)
            continue;
        Table& state = tables[int(t.table)];
        std::optional<Ahead>& slot = ahead[int(t.table)];
        // A patch made aside that brings the table up to the file as last asked, or the rows held.
        const bool pending = state.stale && slot && slot->patch && slot->path == f.path &&
                             slot->connection == f.connection && slot->dataVersion == f.dataVersion &&
                             slot->writes == state.writes;
        const std::shared_ptr<const CatalogueRows>& held = next->m_tables[int(t.table)];
        if (!pending && (state.stale || !held))
            continue;  // not held: read when it is asked for
        state.stale = true;
        if (!pending && held->size() <= kPatchHereRows)
            continue;  // read again where it is asked: a few milliseconds
        const uint64_t writes = DbTableWriteCount(f.kind, QLatin1String(t.name));
        // A patch that has not begun follows the log this far too.
        if (pending && addToPatch(f, *slot, nullptr, newest, version, writes)) {
            state.writes = writes;
            continue;
        }
        std::shared_future<std::shared_ptr<const CatalogueRows>> rows;
        if (pending) {
            rows = slot->rows;
        } else {
            std::promise<std::shared_ptr<const CatalogueRows>> ready;
            ready.set_value(held);
            rows = ready.get_future().share();
        }
        auto work = std::make_shared<PatchWork>();
        work->base = point;
        work->followTo = newest;
        startPatch(f, t.table, std::move(rows), std::move(work), version, writes);
        state.writes = writes;
    }
    return true;
}

Catalogue::State::ChangedRows Catalogue::State::readById(File& f, CatalogueTable t, std::vector<int64_t> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::optional<CatalogueEntry>> now;
    if (ReadRowsById(f.db, t, ids, now) != SQLITE_OK)
        fail(f, QString::fromUtf8(QByteArray(LoadSql(t)) + " where id=?"));
    return {std::move(ids), std::move(now)};
}

std::shared_ptr<const CatalogueRows> Catalogue::State::patched(const CatalogueRows& held, const ChangedRows& changed)
{
    return CatalogueRows::Patched(held, changed.ids, changed.now, true);
}

bool Catalogue::State::patchNow(File& f, bool* locked)
{
    if (!f.db || (!f.changesKnown && f.logSeq < 0) || sqlite3_exec(f.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    bool patchedAll = false;
    try {
        sqlite3_int64 version = -1;
        auto next = std::make_shared<CatalogueSnapshot>(*current);
        const bool asked = glance(f, [&] { return askVersion(f, &version); });
        if (!asked && locked)
            *locked = true;
        if (asked && version != f.dataVersion && patchOwnCommits(f, next, version, true)) {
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
