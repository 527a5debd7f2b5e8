// This program's own commits: when every commit to a file since the catalogue last looked is one
// of its own recorded ones (told by the file's change counter), the rows they name are read again
// by id in place of reading their tables whole.
#include <QByteArray>
#include <QLatin1String>
#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <limits>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"
#include "data/database.h"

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

// Asks the system to back the room of a large row vector, before it is first written, with pages
// of 2 MB where it has them (transparent huge pages on request): a copy of a million rows then
// takes a few dozen page faults instead of some thirty thousand, which on a virtual machine cost
// more than the copy itself. Only the whole 2 MB pages inside the room are asked for.
void AskLargePages(const void* room, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(room) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(room) + bytes) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // only advice: a refusal changes nothing
#else
    (void)room;
    (void)bytes;
#endif
}

}  // namespace

void Catalogue::State::noteChanges(File& f)
{
    f.ownCommits = DbOwnCommitCount(f.kind);
    f.changesKnown = !DbOwnCommitUnderWay(f.kind) && ReadChangeCounter(f.db, &f.changes);
}

bool Catalogue::State::patchOwnCommits(File& f, std::shared_ptr<CatalogueSnapshot>& next, sqlite3_int64 version,
                                       bool aside)
{
    uint32_t changes = 0;
    if (!f.changesKnown || DbOwnCommitUnderWay(f.kind) || !ReadChangeCounter(f.db, &changes))
        return false;
    const uint64_t own = DbOwnCommitCount(f.kind) - f.ownCommits;
    if (own == 0 || own > std::numeric_limits<uint32_t>::max() || uint32_t(changes - f.changes) != own)
        return false;
    const std::optional<QList<DbOwnCommit>> commits = DbOwnCommitsSince(f.kind, f.ownCommits);
    if (!commits || uint64_t(commits->size()) != own)
        return false;
    for (const TableInfo& t : kTables) {
        if (t.db != f.kind)
            continue;
        const QLatin1String name(t.name);
        Table& state = tables[int(t.table)];
        bool whole = false;
        std::vector<int64_t> ids;
        for (const DbOwnCommit& c : *commits) {
            whole = whole || c.wholeTables.contains(name);
            for (const auto& [table, id] : c.rows)
                if (table == name)
                    ids.push_back(id);
        }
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
            std::shared_ptr<const std::vector<CatalogueEntry>> from;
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
            std::promise<std::shared_ptr<const std::vector<CatalogueEntry>>> held;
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
    for (size_t i = 0; i < ids.size(); ++i) {
        sqlite3_bind_int64(s, 1, ids[i]);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            ReadEntry(t, s, now[i].emplace());
        else if (rc != SQLITE_DONE) {
            sqlite3_finalize(s);
            fail(f, QString::fromUtf8(sql));
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    return {std::move(ids), std::move(now)};
}

std::shared_ptr<const std::vector<CatalogueEntry>> Catalogue::State::patched(const std::vector<CatalogueEntry>& held,
                                                                             const ChangedRows& changed)
{
    const std::vector<int64_t>& ids = changed.ids;
    auto rows = std::make_shared<std::vector<CatalogueEntry>>();
    rows->reserve(held.size() + ids.size());
    AskLargePages(rows->data(), rows->capacity() * sizeof(CatalogueEntry));
    auto from = held.begin();
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto to = std::lower_bound(from, held.end(), ids[i],
                                         [](const CatalogueEntry& e, int64_t id) { return e.id < id; });
        rows->insert(rows->end(), from, to);
        from = to != held.end() && to->id == ids[i] ? to + 1 : to;
        if (changed.now[i])
            rows->push_back(*changed.now[i]);
    }
    rows->insert(rows->end(), from, held.end());
    return rows;
}

void Catalogue::State::startPatch(File& f, CatalogueTable table,
                                  std::shared_future<std::shared_ptr<const std::vector<CatalogueEntry>>> from,
                                  ChangedRows changed, sqlite3_int64 version, uint64_t writes)
{
    std::optional<Ahead>& slot = ahead[int(table)];
    // The thread only reads `from`'s rows (which nothing changes) and the rows read by id (each
    // with its texts in a string of its own), and copies them.
    auto work = [from = std::move(from), changed = std::move(changed)] { return patched(*from.get(), changed); };
    std::shared_future<std::shared_ptr<const std::vector<CatalogueEntry>>> rows =
        std::async(std::launch::async, std::move(work)).share();
    drop(slot);  // a patch it carries on from goes on in `from`
    slot = Ahead{table, f.path, f.connection, version, writes, std::move(rows)};
    slot->patch = true;
}

bool Catalogue::State::patchNow(File& f)
{
    if (!f.db || !f.changesKnown || sqlite3_exec(f.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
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
