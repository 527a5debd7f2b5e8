// The checks that keep the catalogue's tables current: whether a held table is as its file has it
// now, and the Snapshot that reads again what changed (taking a read ahead's rows where they are
// still current).
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"
#include "data/busy_wait.h"
#include "data/database.h"
#include "data/sqlite_error_text.h"

using namespace cataloguedetail;

bool Catalogue::State::holds(File& f, const std::vector<CatalogueTable>& wanted)
{
    const QString path = QFileInfo(DbPath(f.kind)).absoluteFilePath();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !openOn(f, path, st))
        return false;
    // Only a question: a file locked now is not waited for.
    sqlite3_reset(f.version);
    const bool asked = glanceStep(f, f.version) == SQLITE_ROW;
    const sqlite3_int64 version = asked ? sqlite3_column_int64(f.version, 0) : -1;
    sqlite3_reset(f.version);
    return asked && holdsAt(f, wanted, version);
}

bool Catalogue::State::holdsAt(File& f, const std::vector<CatalogueTable>& wanted, sqlite3_int64 version)
{
    if (version != f.dataVersion)
        return false;
    for (CatalogueTable t : wanted) {
        const Table& state = tables[int(t)];
        if (state.stale || !current->m_tables[int(t)] ||
            DbTableWriteCount(f.kind, QLatin1String(Info(t).name)) != state.writes)
            return false;
    }
    return true;
}

void Catalogue::State::refresh(File& f, const std::vector<CatalogueTable>& wanted,
                               std::shared_ptr<CatalogueSnapshot>& next)
{
    open(f);
    SetBusyWait(f.db, CurrentDbBusyTimeouts().atWorkMs);
    // One read transaction for the version check and the tables taken from reads ahead; the
    // tables read here are read after it, in parts (each a read transaction of its own), so
    // that no other connection's commit waits for a whole table. A commit between two parts
    // changes data_version from the one asked here: the next ask reads the tables again.
    std::vector<CatalogueTable> readHere;
    bool releasePages = false;
    exec(f, "BEGIN");
    try {
        sqlite3_int64 version = -1;
        if (!askVersion(f, &version))
            fail(f, QStringLiteral("PRAGMA data_version"));
        // A commit by any other connection (another workstation, or this program's own): we
        // cannot tell which table it wrote, but for this program's own recorded commits.
        if (version != f.dataVersion && !patchOwnCommits(f, next, version, false))
            markStale(f.kind);
        if (version != f.dataVersion || !f.changesKnown)
            noteChanges(f);
        f.dataVersion = version;
        bool read = false;
        for (CatalogueTable t : wanted) {
            Table& state = tables[int(t)];
            const uint64_t writes = DbTableWriteCount(f.kind, QLatin1String(Info(t).name));
            if (writes != state.writes)
                state.stale = true;
            if (!state.stale && next->m_tables[int(t)])
                continue;
            // The latest patch, when it is done and still current, is newer than the ask's answer.
            const std::optional<Ahead>& slot = ahead[int(t)];
            const bool latestDone = slot && slot->done() && slot->current(f, version, writes);
            if (!latestDone && takeAnswer(f, t, writes, next)) {
                read = true;
                continue;
            }
            bool overtaken = false;
            next->m_tables[int(t)] = takeAhead(f, t, version, writes, &overtaken);
            if (!next->m_tables[int(t)]) {
                readHere.push_back(t);
                state.ask.reset();
            }
            read = true;
            state.stale = overtaken;
            state.writes = writes;
        }
        releasePages = read;
    } catch (...) {
        if (f.db)
            sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec(f, "COMMIT");
    for (CatalogueTable t : readHere)
        next->m_tables[int(t)] = load(f, t);
    // The pages a table read went through are not read again until the next change: the
    // connection keeps none of them (a description read by id reads its few pages anew).
    if (releasePages)
        sqlite3_db_release_memory(f.db);
}

bool Catalogue::State::takeAnswer(File& f, CatalogueTable t, uint64_t writes,
                                  std::shared_ptr<CatalogueSnapshot>& next)
{
    Table& state = tables[int(t)];
    const std::optional<Ahead>& slot = ahead[int(t)];
    if (!state.ask || !state.ask->patched.valid() || !slot || !slot->patch || !slot->overtaken(f, writes) ||
        state.ask->patched.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    std::shared_ptr<const CatalogueRows> rows;
    try {
        rows = state.ask->patched.get();
    } catch (...) {
        return false;
    }
    state.ask.reset();
    next->m_tables[int(t)] = std::move(rows);
    // Still stale: the patch under way brings the table up to the later commits for a later ask.
    return true;
}

std::shared_ptr<const CatalogueRows> Catalogue::State::load(File& f, CatalogueTable t)
{
    std::vector<CatalogueEntry> rows;
    const int rc = LoadTableRows(f.db, t, rows, kRowsPerReadPart);
    if (rc != SQLITE_OK) {
        // A part's read that failed is ended with a COMMIT, which leaves the connection's
        // error code at "not an error": the failure's own code then.
        if ((sqlite3_extended_errcode(f.db) & 0xff) == (rc & 0xff))
            fail(f, QString::fromUtf8(LoadSql(t)));
        DbError e(rc, Described(SqliteErrorText(rc, QString::fromUtf8(sqlite3_errstr(rc))), f.path),
                  QString::fromUtf8(LoadSql(t)));
        close(f);
        throw e;
    }
    ++reads;
    ++readsHere[int(t)];
    return CatalogueRows::Make(std::move(rows));
}

void Catalogue::State::compactAside(CatalogueTable t, CatalogueSnapshot& next)
{
    std::optional<Compaction>& c = compactions[int(t)];
    const std::shared_ptr<const CatalogueRows>& held = next.m_tables[int(t)];
    if (c && c->rows.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        if (c->of == held) {
            try {
                next.m_tables[int(t)] = c->rows.get();
            } catch (...) {
                // Left as it is: compacted again below.
            }
        }
        c.reset();
    }
    if (c || !held || held->size() < kPatchHereRows || !held->wantsCompactingRows())
        return;
    c = Compaction{held, std::async(std::launch::async, [held] {
                             return std::shared_ptr<const CatalogueRows>(std::make_shared<const CatalogueRows>(
                                 held->compacted()));
                         }).share()};
}

std::shared_ptr<const CatalogueSnapshot> Catalogue::Snapshot(std::initializer_list<CatalogueTable> tables)
{
    return Snapshot(std::vector<CatalogueTable>(tables));
}

std::shared_ptr<const CatalogueSnapshot> Catalogue::Snapshot(const std::vector<CatalogueTable>& tables)
{
    auto next = std::make_shared<CatalogueSnapshot>(*m->current);
    for (State::File& f : m->files) {
        std::vector<CatalogueTable> wanted;
        for (CatalogueTable t : tables)
            if (Info(t).db == f.kind && std::find(wanted.begin(), wanted.end(), t) == wanted.end())
                wanted.push_back(t);
        if (!wanted.empty())
            m->refresh(f, wanted, next);
    }
    for (CatalogueTable t : tables)
        m->compactAside(t, *next);
    bool same = true;
    for (int i = 0; i < kCatalogueTableCount; ++i)
        same = same && next->m_tables[i] == m->current->m_tables[i];
    if (!same)
        m->current = std::move(next);
    return m->current;
}

bool Catalogue::Holds(std::initializer_list<CatalogueTable> tables)
{
    for (State::File& f : m->files) {
        std::vector<CatalogueTable> wanted;
        for (CatalogueTable t : tables)
            if (Info(t).db == f.kind)
                wanted.push_back(t);
        if (!wanted.empty() && !m->holds(f, wanted))
            return false;
    }
    return true;
}
