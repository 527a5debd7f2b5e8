// The reads ahead: whole tables read on threads and connections of their own while the window
// answers, their rows taken only while the file is still as the read saw it.
#include <QByteArray>
#include <QFile>
#include <QLatin1String>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"
#include "data/busy_wait.h"
#include "data/database.h"
#include "data/sqlite_error_text.h"

using namespace cataloguedetail;

namespace {

// The same on a connection of its own, in parts (kRowsPerReadPart), opened and closed here: what a
// read ahead runs on its thread (the first part's rows also go to `firstPart`, and where the log of
// changed rows stood before the first part to `since`). Throws DbError on any failure, naming the
// file as a read of the catalogue's own connection would.
std::shared_ptr<const CatalogueRows> LoadTableAlone(const QString& path, int busyMs, CatalogueTable t,
                                                    FirstPartRows* firstPart, LogPoint* since,
                                                    const std::atomic<bool>* stop)
{
    const QByteArray file = QFile::encodeName(path);
    sqlite3* db = nullptr;
    std::vector<CatalogueEntry> rows;
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        SetBusyWait(db, busyMs);
        *since = LogPointOf(db, t);
        rc = LoadTableRows(db, t, rows, kRowsPerReadPart, firstPart, stop);
    }
    if (rc != SQLITE_OK) {
        // The failure's own code: a part's read that failed is ended with a COMMIT, which leaves
        // the connection's error code at "not an error".
        const bool told = db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff);
        const int code = told ? sqlite3_extended_errcode(db) : rc;
        const QString text = told ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DbError(code, Described(SqliteErrorText(code, text), path), QString::fromUtf8(LoadSql(t)));
    }
    sqlite3_close_v2(db);
    return CatalogueRows::Make(std::move(rows));
}

}  // namespace

void Catalogue::State::startAhead(File& f, CatalogueTable table, sqlite3_int64 version, uint64_t writes,
                                  uint64_t answers)
{
    std::optional<Ahead>& slot = ahead[int(table)];
    const QString path = f.path;
    const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
    drop(slot);  // one a table: one not taken is dropped, still running or not (a patch another carries on from goes on)
    auto first = std::make_shared<FirstPartRows>();
    auto since = std::make_shared<LogPoint>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto read = [path, busyMs, table, first, since, stop] {
        return LoadTableAlone(path, busyMs, table, first.get(), since.get(), stop.get());
    };
    slot = Ahead{table, path, f.connection, version, writes, std::async(std::launch::async, std::move(read)).share(),
                 first, since};
    slot->answers = answers;
    slot->stop = std::move(stop);
}

void Catalogue::State::startPatch(File& f, CatalogueTable table,
                                  std::shared_future<std::shared_ptr<const CatalogueRows>> from,
                                  std::shared_ptr<PatchWork> work, sqlite3_int64 version, uint64_t writes)
{
    std::optional<Ahead>& slot = ahead[int(table)];
    const QString path = f.path;
    const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
    // The thread only reads `from`'s rows (which nothing changes) and the rows it reads itself, and
    // copies those and the pointers to the others.
    auto run = [path, busyMs, table, from = std::move(from), work] {
        std::shared_ptr<const CatalogueRows> rows;
        try {
            rows = from.get();
        } catch (...) {
            // The patch it carries on from failed: the table is read whole.
        }
        LogPoint base;
        sqlite3_int64 followTo = -1;
        ChangedRows changed;
        {
            const std::lock_guard<std::mutex> hold(work->lock);
            work->begun = true;
            base = work->base;
            followTo = work->followTo;
            changed = std::move(work->changed);
        }
        if (rows && followTo >= 0)
            rows = FollowLogAlone(path, busyMs, table, *rows, base, followTo, nullptr);
        if (!rows) {
            // Read now, after every commit the patch was for.
            work->readWhole = true;
            LogPoint since;
            rows = LoadTableAlone(path, busyMs, table, nullptr, &since, nullptr);
        } else if (!changed.ids.empty()) {
            rows = patched(*rows, changed);
        }
        if (g_cataloguePatchMade)
            g_cataloguePatchMade(table);
        return rows;
    };
    std::shared_future<std::shared_ptr<const CatalogueRows>> rows =
        std::async(std::launch::async, std::move(run)).share();
    drop(slot);  // a patch it carries on from goes on in `from`
    slot = Ahead{table, f.path, f.connection, version, writes, std::move(rows), nullptr};
    slot->patch = true;
    slot->work = std::move(work);
}

bool Catalogue::State::addToPatch(File& f, Ahead& slot, ChangedRows* changed, sqlite3_int64 followTo,
                                  sqlite3_int64 version, uint64_t writes)
{
    if (!slot.patch || !slot.work)
        return false;
    PatchWork& work = *slot.work;
    {
        const std::lock_guard<std::mutex> hold(work.lock);
        if (work.begun)
            return false;
        if (followTo >= 0) {
            // The entries since the rows it carries on from name every row changed since, also
            // those of the commits added to it before.
            if (work.base.seq < 0 || work.base.schema != f.logSchema || followTo < work.base.seq ||
                followTo - work.base.seq > kLoggedRowsAsideAtMost)
                return false;
            work.followTo = followTo;
            work.changed = {};
        } else if (changed) {
            // The rows read now replace those read for an earlier commit.
            ChangedRows both;
            const ChangedRows& was = work.changed;
            size_t i = 0, j = 0;
            while (i < was.ids.size() || j < changed->ids.size()) {
                const bool takeNew = j < changed->ids.size() && (i == was.ids.size() || changed->ids[j] <= was.ids[i]);
                if (takeNew) {
                    if (i < was.ids.size() && was.ids[i] == changed->ids[j])
                        ++i;
                    both.ids.push_back(changed->ids[j]);
                    both.now.push_back(std::move(changed->now[j]));
                    ++j;
                } else {
                    both.ids.push_back(was.ids[i]);
                    both.now.push_back(was.now[i]);
                    ++i;
                }
            }
            work.changed = std::move(both);
        }
    }
    slot.dataVersion = version;
    slot.writes = writes;
    return true;
}

void Catalogue::State::drop(std::optional<Ahead>& slot)
{
    dropped.erase(std::remove_if(dropped.begin(), dropped.end(),
                                 [](const auto& r) {
                                     return r.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                 }),
                  dropped.end());
    if (slot && !slot->done()) {
        if (slot->stop)
            slot->stop->store(true);
        dropped.push_back(std::move(slot->rows));
    }
    slot.reset();
}

std::shared_ptr<const CatalogueRows>
Catalogue::State::takeAhead(File& f, CatalogueTable t, sqlite3_int64 version, uint64_t writes, bool* stale)
{
    std::optional<Ahead>& slot = ahead[int(t)];
    if (!slot)
        return nullptr;
    Ahead a = std::move(*slot);
    slot.reset();
    const bool current = a.current(f, version, writes);
    // Rows of a file that other connections changed while they were read, where the log names the
    // rows changed since the read began: those are read again by id and put in place.
    const bool byLog = !current && !a.patch && a.since && a.overtaken(f, writes) && f.logSeq >= 0;
    if (!current && !byLog && !(a.takenOvertaken && a.overtaken(f, writes)))
        return nullptr;  // waited for and dropped
    std::shared_ptr<const CatalogueRows> rows;
    try {
        rows = a.rows.get();
    } catch (...) {
        return nullptr;  // read again here, where a failure is reported as every read's is
    }
    if (!a.patch || (a.work && a.work->readWhole))
        ++reads;
    tables[int(t)].ask.reset();
    if (byLog) {
        // After the rows are there: the reading thread wrote its point before them.
        if (std::optional<ChangedRows> changed = loggedRowsSince(f, t, *a.since)) {
            if (!changed->ids.empty()) {
                rows = patched(*rows, *changed);
                ++patchesHere[int(t)];
            }
            *stale = false;
            return rows;
        }
        if (!a.takenOvertaken)
            return nullptr;
    }
    // Rows of a file that changed while they were read, which the log cannot bring up: they
    // answered the ask they were taken for; the next ask reads the table again.
    *stale = !current;
    return rows;
}

void Catalogue::ReadAhead(CatalogueTable table)
{
    State::File& f = m->file(Info(table).db);
    m->open(f);
    sqlite3_int64 version = -1;
    if (!State::askVersion(f, &version))
        m->fail(f, QStringLiteral("PRAGMA data_version"));
    const uint64_t writes = DbTableWriteCount(f.kind, QLatin1String(Info(table).name));
    std::optional<State::Ahead>& slot = m->ahead[int(table)];
    if (slot && slot->current(f, version, writes))
        return;  // the read under way (or done) already sees the file as it is
    m->startAhead(f, table, version, writes);
}

bool Catalogue::ReadingAhead() const
{
    for (const std::optional<State::Ahead>& a : m->ahead)
        if (a && !a->done())
            return true;
    return false;
}

bool Catalogue::ReadsAsideRunning() const
{
    const auto running = [](const auto& f) {
        return f.valid() && f.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    };
    return ReadingAhead() || std::any_of(m->dropped.begin(), m->dropped.end(), running) ||
           (m->prefetch && running(m->prefetch->rows)) ||
           std::any_of(std::begin(m->compactions), std::end(m->compactions),
                       [&](const auto& c) { return c && running(c->rows); });
}

bool Catalogue::ReadingAhead(CatalogueTable table) const
{
    const std::optional<State::Ahead>& a = m->ahead[int(table)];
    return a && !a->done();
}

bool Catalogue::ReadyOrReadAhead(const std::vector<CatalogueTable>& tables, int64_t readHereRows)
{
    bool ready = true;
    for (CatalogueTable t : tables) {
        State::File& f = m->file(Info(t).db);
        m->open(f);
        // A file another connection keeps locked is asked again at the next call, not waited for.
        sqlite3_int64 version = -1;
        if (m->glanceVersion(f, &version) == State::Glance::Locked) {
            ready = false;
            continue;
        }
        State::Table& state = m->tables[int(t)];
        if (m->holdsAt(f, {t}, version)) {
            state.ask.reset();
            continue;
        }
        // Changed by this program's own commits alone: the rows they name are read by id here, and
        // put into a large table's rows aside (its slot then holds the patch being made).
        bool locked = false;
        if (version != f.dataVersion && m->patchNow(f, &locked)) {
            version = f.dataVersion;
            if (m->holdsAt(f, {t}, version)) {
                state.ask.reset();
                continue;
            }
        }
        // Locked between the glance and the look at the commits (a teammate's next commit): asked
        // again at the next call (of the same ask), not taken for commits the log cannot tell.
        if (locked) {
            if (state.ask)
                state.ask->last = std::chrono::steady_clock::now();
            ready = false;
            continue;
        }
        // Calls a moment apart serve one ask; a call after a pause, or on another connection,
        // begins a new one, which knows of every change seen now.
        const auto now = std::chrono::steady_clock::now();
        if (!state.ask || state.ask->connection != f.connection ||
            now - state.ask->last > std::chrono::milliseconds(State::kGlanceRunGapMs))
            state.ask = State::Table::Ask{++m->asks, f.connection, now};
        state.ask->last = now;
        const uint64_t writes = DbTableWriteCount(f.kind, QLatin1String(Info(t).name));
        std::optional<State::Ahead>& slot = m->ahead[int(t)];
        if (slot) {
            const bool current = slot->current(f, version, writes);
            if (slot->patch) {
                if (current && !state.ask->patched.valid())
                    state.ask->patched = slot->rows;
                // A patch of commits that came after the ask began carries on from the one that
                // answers it: the ask takes that one's rows once they are there (Snapshot).
                if (state.ask->patched.valid() && slot->overtaken(f, writes)) {
                    if (state.ask->patched.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                        ready = false;
                    continue;
                }
            }
            // A read that sees the file as it is now began after every change this ask knows of:
            // it answers the ask, also once other connections commit while it reads (each
            // workstation's use counters: a file shared by a team never stays as it is for the
            // whole read of a large table in parts). Its rows are then taken as they were read,
            // and the table counts as changed for the next ask. A patch is taken only while
            // current.
            if (current && !slot->patch)
                slot->answers = state.ask->id;
            // A read that the log of changed rows brings up to the file answers any ask: the rows
            // changed since it began are read again by id as its rows are taken (takeAhead).
            // (The file's log is known to be kept also before the first snapshot of it, so that a
            // first read beside a team is never begun again.)
            const bool byLog = !slot->patch && slot->since && slot->overtaken(f, writes) &&
                               (f.logSeq >= 0 || (f.kind == DbKind::Shared && State::glance(f, [&] {
                                                      return m->logSeqNow(f);
                                                  }) >= 0));
            const bool answers = current || byLog ||
                                 (!slot->patch && slot->answers == state.ask->id && slot->overtaken(f, writes));
            // Taken by the Snapshot that follows only for the ask it answers.
            slot->takenOvertaken = slot->takenOvertaken && answers;
            if (answers) {
                if (!slot->done()) {
                    ready = false;
                    continue;
                }
                // A read aside that failed is never made again on this thread. One that met a
                // lock past its wait begins again: the file is free now (a lock that lasts is
                // found and reported by the glances above). Any other failure (a damaged file) is
                // reported, once.
                try {
                    (void)slot->rows.get();
                    if (!current)
                        slot->takenOvertaken = true;
                } catch (const DbError& e) {
                    const bool locked = State::lockedOut(e.number());
                    slot.reset();
                    if (!locked)
                        throw;
                    m->startAhead(f, t, version, writes, state.ask->id);
                    ready = false;
                } catch (...) {
                    // Read where it is asked, which reports it as every read's failure is.
                }
                continue;
            }
        }
        // A small table is read where it is asked: a few milliseconds, less than the wait for a
        // thread would cost. So is one whose size cannot be asked but for a lock: the
        // Snapshot's read reports why.
        if (readHereRows >= 0) {
            int rc = SQLITE_OK;
            const sqlite3_int64 last = State::glance(f, [&] { return LastRowId(f.db, t, &rc); });
            if (State::lockedOut(rc)) {
                ready = false;
                continue;
            }
            if (last <= readHereRows)
                continue;
        }
        m->startAhead(f, t, version, writes, state.ask->id);
        ready = false;
    }
    return ready;
}

std::shared_ptr<const CatalogueSnapshot> Catalogue::FirstRowsAhead(CatalogueTable table, Settings::SortOrder order)
{
    if (order != Settings::SortOrder::IdAscending && order != Settings::SortOrder::IdDescending)
        return nullptr;
    const std::optional<State::Ahead>& slot = m->ahead[int(table)];
    if (!slot || !slot->first)
        return nullptr;
    // Of the file the catalogue reads, and no write of this program named the table since the read
    // began (another connection's commit since is no matter: the rows were in the file then).
    const State::File& f = m->file(Info(table).db);
    if (!slot->overtaken(f, DbTableWriteCount(f.kind, QLatin1String(Info(table).name))))
        return nullptr;
    std::shared_ptr<const CatalogueRows> rows;
    {
        const std::lock_guard<std::mutex> hold(slot->first->lock);
        rows = order == Settings::SortOrder::IdAscending ? slot->first->first : slot->first->last;
    }
    if (!rows)
        return nullptr;
    auto snapshot = std::make_shared<CatalogueSnapshot>(*m->current);
    snapshot->m_tables[int(table)] = std::move(rows);
    return snapshot;
}
