#pragma once
// What the files of the catalogue's store share among themselves, and no code outside them uses:
// the tables and their files, the reading of rows, and the catalogue's state (its connections,
// the reads ahead and what it last saw of each file).
#include <QByteArray>
#include <QString>
#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "data/busy_wait.h"
#include "data/database.h"
#include "data/db_schema.h"

namespace cataloguedetail {

struct TableInfo {
    CatalogueTable table;
    DbKind db;
    const char* name;
};

inline constexpr std::array<TableInfo, kCatalogueTableCount> kTables{{
    {CatalogueTable::Item, DbKind::Shared, "item"},
    {CatalogueTable::Type, DbKind::Shared, "type"},
    {CatalogueTable::Goods, DbKind::Shared, "goods"},
    {CatalogueTable::Knowledge, DbKind::Shared, "knowledge"},
    {CatalogueTable::Simple, DbKind::Shared, "simple"},
    {CatalogueTable::File, DbKind::Shared, "file"},
    {CatalogueTable::Tools, DbKind::Personal, "tools"},
    {CatalogueTable::Personal, DbKind::Personal, "personal"},
    {CatalogueTable::SimpleType, DbKind::Shared, "simpletype"},
    {CatalogueTable::PersonalType, DbKind::Personal, "personaltype"},
}};

inline const TableInfo& Info(CatalogueTable t)
{
    return kTables[size_t(t)];
}

// A message naming the file it is about.
QString Described(const QString& text, const QString& path);

// ---- the values of a row (catalogue_row_values.cpp) --------------------------------------------

// The column as text the way the lists show it: what Qt's SQLite driver hands the statements of
// query_list.h turned into text (a real in its shortest form, an integer in decimal, a blob's
// bytes as UTF-8, Null as "").
QString ShownText(sqlite3_stmt* s, int column);
// The statement that reads a table: only the fields the catalogue holds, by place; the picture or
// stored file only as whether there is one (typeof() reads the row header, not the value).
const char* LoadSql(CatalogueTable t);
// Reads a row's values into `e` and its texts into `texts`.
void ReadEntry(CatalogueTable t, sqlite3_stmt* s, CatalogueEntry& e, CatalogueEntryTexts& texts);
// Reads a row on its own: its texts in a string of its own.
void ReadEntry(CatalogueTable t, sqlite3_stmt* s, CatalogueEntry& e);
// The description statement of a kind whose description is read by id (nullptr for the others).
const char* DescriptionSql(QueryRowKind kind);

// ---- whole tables (catalogue_table_read.cpp) ---------------------------------------------------

// Rows a read on a connection of its own takes in one read transaction. A commit waits until no
// connection reads its file: a whole table read at once (a million rows, seconds) kept this
// program's own saves and other workstations' commits waiting past their busy wait. Read in parts,
// a commit waits for one part at the most. A commit between two parts changes the file's
// data_version, so such rows are never taken (Ahead::current).
constexpr int kRowsPerReadPart = 5000;

// The rows of the first and of the last part of a table read in parts (the lowest and the highest
// row ids), copies with texts of their own, in the table's order, handed from the reading thread
// once each has been read.
struct FirstPartRows {
    std::mutex lock;
    std::shared_ptr<const CatalogueRows> first, last;
};

// A whole table, read on `db` in the table's order; SQLite's result code. With partRows 0 it is
// one statement, in the caller's transaction; otherwise parts of that many rows in the order of
// their row ids, each in a read transaction of its own. With `firstPart` given, when the table's
// id is its row id, the last part's rows are read on their own before the rest and put in it, and
// so are the first part's once that part's read has ended.
// With `stop` set (seen before each part), the read ends early with SQLITE_INTERRUPT.
int LoadTableRows(sqlite3* db, CatalogueTable t, std::vector<CatalogueEntry>& rows, int partRows = 0,
                  FirstPartRows* firstPart = nullptr, const std::atomic<bool>* stop = nullptr);
// When a part of a table read in parts last ended its read of this connection's file, on any
// thread of the program: the file was free to read then. A glance that finds the file locked
// asks it, so that a teammate's short commits, which keep the file locked at each glance of the
// window's thread but free in between, are never taken for one lock that lasts.
std::chrono::steady_clock::time_point LastPartReadOf(sqlite3* db);

// Where the shared file's log of changed rows stood as a read of a table began: the log's newest
// seq and the file's schema version, asked in one read transaction before the read's first part.
// Every row changed after that moment is named by an entry past `seq`, so the rows read, whatever
// commits came between their parts, are brought up to the file by the entries since. -1 where the
// file keeps no log (or the table is not logged). Written by the reading thread before its rows
// are handed over, read once they are.
struct LogPoint {
    sqlite3_int64 seq = -1;
    sqlite3_int64 schema = -1;
};
// The log's point now, on `db`, for a table of `t`'s file (an own read transaction).
LogPoint LogPointOf(sqlite3* db, CatalogueTable t);
// The newest seq the log has given (0 before its first entry), -1 when it cannot be asked.
sqlite3_int64 LogNewestSeq(sqlite3* db);

// The most entries of the log that held rows are brought up by aside (FollowLogAlone): what the log
// keeps (kChangeLogKeep). The entries are read first, oldest first, in a few short parts, faster
// than teammates' commits let go of them; entries let go of meanwhile are found missing, and the
// table is then read whole.
constexpr sqlite3_int64 kLoggedRowsAsideAtMost = kChangeLogKeep;
// `held`, the table's rows as the file had them at `from`, brought up to the file as it was at the
// log's entry `upto` by the entries (from, upto], on a connection of its own opened here, in parts
// (each one read transaction of a few thousand entries and the rows they name, read by id, each
// row read after the entry that names it). Null when the log cannot tell (another schema, entries
// let go of, one that names every table, more than kLoggedRowsAsideAtMost of them), when `stop`
// is set, or on any failure: the table is read whole instead.
std::shared_ptr<const CatalogueRows> FollowLogAlone(const QString& path, int busyMs, CatalogueTable t,
                                                    const CatalogueRows& held, LogPoint from, sqlite3_int64 upto,
                                                    const std::atomic<bool>* stop);

// The rows of `ids` read by id on `db` now (now[i] none where the row is gone), in the caller's read
// transaction; SQLite's result code.
int ReadRowsById(sqlite3* db, CatalogueTable t, const std::vector<int64_t>& ids,
                 std::vector<std::optional<CatalogueEntry>>& now);

// The highest row id of a table (from the end of its b-tree: a page or two read), which bounds the
// number of its rows (0 for an empty table); -1 when it cannot be asked.
sqlite3_int64 LastRowId(sqlite3* db, CatalogueTable t, int* rc = nullptr);

}  // namespace cataloguedetail

// ---- the catalogue's state ---------------------------------------------------------------------
// Its connections and the glances at their files (catalogue_store.cpp), the checks that keep the
// held tables current (catalogue_currency.cpp), the patches of this program's own commits
// (catalogue_own_commits.cpp), the reads ahead (catalogue_read_aside.cpp) and the prefetch of
// RowsWhere (catalogue_rows_where.cpp).

struct Catalogue::State {
    struct PatchWork;
    // One database file: its own connection, kept open between searches (autocommit, never
    // writing), and what it last saw of the file.
    struct File {
        DbKind kind = DbKind::Shared;
        sqlite3* db = nullptr;
        QString path;
        dev_t device = 0;
        ino_t inode = 0;
        sqlite3_int64 dataVersion = -1;
        // Which of the catalogue's opens made the connection: data_version counts per connection
        // (from 1 on every new one), so two versions compare only under the same number.
        uint64_t connection = 0;
        sqlite3_stmt* version = nullptr;
        sqlite3_stmt* description[3] = {nullptr, nullptr, nullptr};  // knowledge, type, personal
        // The file's change counter and the number of this program's own commit records when
        // dataVersion was asked (in the same read transaction); changesKnown false when they
        // could not be taken together.
        uint32_t changes = 0;
        uint64_t ownCommits = 0;
        bool changesKnown = false;
        // The shared file's log of changed rows (kChangeLogTable): its newest seq when dataVersion
        // was asked (in the same read transaction), -1 when the file keeps no whole log then.
        sqlite3_int64 logSeq = -1;
        // PRAGMA schema_version when the log's table and triggers were last looked at, and
        // whether they were all there, each as the program makes it.
        sqlite3_int64 logSchema = -1;
        bool logWhole = false;
        // Since when, and till when, a glance (glanceVersion) has found the file locked, in one
        // run of glances a moment apart.
        std::optional<std::chrono::steady_clock::time_point> lockedSince, lockedLast;
    };
    struct Table {
        bool stale = true;
        uint64_t writes = 0;  // DbTableWriteCount when it was read
        // The ask that calls of ReadyOrReadAhead a moment apart serve (one window's wait for the
        // table): from the first that found the table not held till its rows are taken. A read
        // that was current at one of its calls, or was begun by one, answers it, even when other
        // connections commit while it reads: each row as it was at some moment of the read, after
        // every change the ask knew of. Another connection's commit never settles on a file that
        // teammates write to all day, so a read made again for it would never end.
        struct Ask {
            uint64_t id = 0;
            uint64_t connection = 0;  // File::connection when it began
            std::chrono::steady_clock::time_point last;  // its latest call
            // The held rows brought up aside to this program's or a teammate's commits (a patch,
            // startPatch) that were current at one of its calls: they answer it. Teammates commit
            // all day, and each commit carries the patch on from the one before; were the ask to
            // wait for the patch of the latest commit, it would wait as long as they commit.
            std::shared_future<std::shared_ptr<const CatalogueRows>> patched;
        };
        std::optional<Ask> ask;
    };

    File files[2];
    State()
    {
        files[0].kind = DbKind::Shared;
        files[1].kind = DbKind::Personal;
    }
    Table tables[kCatalogueTableCount];
    std::shared_ptr<const CatalogueSnapshot> current = std::make_shared<CatalogueSnapshot>();
    int reads = 0;
    int readsHere[kCatalogueTableCount] = {};  // whole reads by a Snapshot itself, per table
    int rowReadsHere[kCatalogueTableCount] = {};  // reads by RowsWhere itself (not a prefetch's), per table
    uint64_t opens = 0;  // connections opened so far (File::connection)
    // A RowsWhere read running on a thread of its own, and what it reads.
    struct Prefetch {
        CatalogueTable table;
        Catalogue::Column column;
        std::vector<int64_t> values;
        QString path;
        std::future<std::vector<CatalogueEntry>> rows;
    };
    std::optional<Prefetch> prefetch;
    // Whole tables being read on threads and connections of their own (ReadAhead), at most one a
    // table, each with the file's state when it began: its rows are taken only while the file is
    // still in that state, as the same connection sees it.
    struct Ahead {
        CatalogueTable table;
        QString path;
        uint64_t connection;
        sqlite3_int64 dataVersion;
        uint64_t writes;
        std::shared_future<std::shared_ptr<const CatalogueRows>> rows;
        // The rows of its first part, once read.
        std::shared_ptr<cataloguedetail::FirstPartRows> first;
        // Where the log of changed rows stood as the read began (null for a patch).
        std::shared_ptr<cataloguedetail::LogPoint> since = nullptr;
        // Whether a read that began now would see what this one sees: data_version counts per
        // connection (from 1 on every new one), so versions compare only on the same connection.
        bool current(const File& f, sqlite3_int64 version, uint64_t writes) const
        {
            return path == f.path && connection == f.connection && dataVersion == version && writes == this->writes;
        }
        // The same but that other connections have committed to the file since the read began.
        bool overtaken(const File& f, uint64_t writes) const
        {
            return path == f.path && connection == f.connection && writes == this->writes;
        }
        // Taken although the file changed while it was read (see ReadyOrReadAhead).
        bool takenOvertaken = false;
        // The ask (Table::Ask::id) it answers: begun by it, or current at one of its calls; 0 for none.
        uint64_t answers = 0;
        // Set to stop the read between two parts (null for a patch).
        std::shared_ptr<std::atomic<bool>> stop = nullptr;
        // Not a read but the held rows brought up to commits (startPatch): taken only while
        // current, never once overtaken, and not counted as a read (but when the log could not tell).
        bool patch = false;
        std::shared_ptr<PatchWork> work = nullptr;
        bool done() const { return rows.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    };
    std::optional<Ahead> ahead[kCatalogueTableCount];
    // Reads ahead that were replaced while still running: left to end on their threads, never
    // waited for on this one (but by Reset and the destructor).
    std::vector<std::shared_future<std::shared_ptr<const CatalogueRows>>> dropped;
    uint64_t asks = 0;  // Table::Ask ids given so far

    // ---- the reads ahead (catalogue_read_aside.cpp) ----
    // A read ahead of the table that begins now, with the file's state as the connection sees it.
    // `answers`: the ask it is begun for (Ahead::answers).
    void startAhead(File& f, CatalogueTable table, sqlite3_int64 version, uint64_t writes, uint64_t answers = 0);
    // Rows read by id, to put in place of the held ones.
    struct ChangedRows {
        std::vector<int64_t> ids;  // ascending, each once
        std::vector<std::optional<CatalogueEntry>> now;  // each id's row, none for a row gone
    };
    // What a patch made aside does once the rows it carries on from are there: the log's entries
    // (base, followTo] followed on a connection of its own (FollowLogAlone), then `changed` (rows
    // read by id after those entries) put in place. Commits that come while it has not begun (it
    // waits for the patch before it) are added to it: however fast a team commits, one patch runs
    // and one waits, each for all the commits it saw, never a patch a commit.
    struct PatchWork {
        std::mutex lock;
        bool begun = false;
        cataloguedetail::LogPoint base;  // where the rows it carries on from stand in the log
        sqlite3_int64 followTo = -1;     // -1: nothing to follow
        ChangedRows changed;
        std::atomic<bool> readWhole{false};  // the log could not tell: the table was read whole aside
    };
    // The rows of `from` (ready or still being made) brought up by `work`, made on a thread: held
    // in the table's slot as a read ahead that sees the file as it is at `version`.
    void startPatch(File& f, CatalogueTable table,
                    std::shared_future<std::shared_ptr<const CatalogueRows>> from,
                    std::shared_ptr<PatchWork> work, sqlite3_int64 version, uint64_t writes);
    // Adds commits that bring the file to `version` to the slot's patch when it has not begun:
    // `changed` put in place, or with `followTo` the log followed that far instead (which names
    // every row changed since the rows the patch carries on from). False when it has begun, or
    // cannot follow the log that far.
    bool addToPatch(File& f, Ahead& slot, ChangedRows* changed, sqlite3_int64 followTo, sqlite3_int64 version,
                    uint64_t writes);
    // Empties the slot; a read still running is told to stop and left to end on its thread.
    void drop(std::optional<Ahead>& slot);
    // The rows a read ahead made of the table, when the file is still as it was when the read
    // began (the connection asked then is still open on it, no connection has committed to it and
    // no write of this program named the table since: the read saw what a read now would see);
    // nullptr otherwise, or when it failed.
    std::shared_ptr<const CatalogueRows> takeAhead(File& f, CatalogueTable t, sqlite3_int64 version,
                                                                 uint64_t writes, bool* stale);

    // ---- the connections (catalogue_store.cpp) ----
    File& file(DbKind kind) { return files[kind == DbKind::Shared ? 0 : 1]; }
    void close(File& f);
    void markStale(DbKind kind);
    DbError error(File& f, const QString& sql);
    // Throws the connection's error, closing the connection first so the next search starts over.
    [[noreturn]] void fail(File& f, const QString& sql);
    sqlite3_stmt* prepare(File& f, const char* sql);
    void exec(File& f, const char* sql);
    // The connection is open on this file: the one of this name that was read, not another put
    // in its place.
    static bool openOn(const File& f, const QString& path, const struct stat& st);
    // PRAGMA data_version of the file's open connection; false when it cannot be asked.
    static bool askVersion(File& f, sqlite3_int64* version);

    // How long the window's thread waits for another connection's lock when it only asks whether
    // the file changed: it asks again a moment later instead, and answers the desktop meanwhile.
    static constexpr int kGlanceWaitMs = 15;
    // Glances further apart than this begin a new run (the file was left alone in between).
    static constexpr int kGlanceRunGapMs = 500;

    // What `ask` returns, waiting at most kGlanceWaitMs for a lock.
    template <class Ask>
    static auto glance(File& f, const Ask& ask)
    {
        SetBusyWait(f.db, kGlanceWaitMs);
        const auto answer = ask();
        SetBusyWait(f.db, CurrentDbBusyTimeouts().atWorkMs);
        return answer;
    }
    static int glanceStep(File& f, sqlite3_stmt* s);

    static bool lockedOut(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

    enum class Glance { Asked, Locked };
    // PRAGMA data_version without the whole busy wait: Locked while another connection keeps the
    // file locked. Once the glances of one run have found it locked for the busy timeout, the
    // lock's error (naming the file) is thrown, as a read's is after its wait.
    Glance glanceVersion(File& f, sqlite3_int64* version);
    // The file as it is named now, opened; a renamed, replaced or moved file is opened anew and
    // everything read from it is stale. A missing file is an error (never created).
    void open(File& f);

    // ---- this program's own commits (catalogue_own_commits.cpp) ----
    // Takes the file's change counter and the count of own commit records beside the
    // dataVersion just asked, in the same read transaction.
    void noteChanges(File& f);
    // When every commit to the file since dataVersion was asked is one of this program's own
    // recorded ones (the change counter moved by their number, no other connection committed in
    // between), the held tables are brought up to the file in `next`: the rows the commits name
    // are read again by id and put in place, the tables they changed otherwise count as stale.
    // False, changing nothing, when some commit is not explained so. In a read transaction.
    // With `aside`, a table of more than kPatchHereRows rows is brought up on a thread
    // (startPatch) and counts as stale until its rows are taken; so is a table whose patch made
    // aside is still the one that brings it up to dataVersion (commits in a row patch the rows of
    // the one before). `version` is the file's data_version asked in the read transaction.
    // Commits of other connections are explained the same way by the file's log of changed rows,
    // when the log holds every entry since File::logSeq and at most kLoggedRowsAtMost of them.
    bool patchOwnCommits(File& f, std::shared_ptr<CatalogueSnapshot>& next, sqlite3_int64 version, bool aside);
    static constexpr sqlite3_int64 kLoggedRowsAtMost = 10000;
    // Commits of more rows than kLoggedRowsAtMost (a teammate's import, a category's delete) are
    // followed aside instead: each held table of more than kPatchHereRows rows is brought up by the
    // log on a thread of its own (a patch, startPatch, to the log's entry of `version`; a patch of
    // the table that has not begun follows that far instead), the smaller ones are read again.
    // False when the log cannot tell, or names more than kLoggedRowsAsideAtMost entries: the tables
    // are then read again.
    bool followLogAside(File& f, std::shared_ptr<CatalogueSnapshot>& next, sqlite3_int64 version);
    // The rows to read again by id, per table, and the tables to read whole, since the file was
    // last asked; none when the changes are not known so.
    struct KnownChanges {
        std::vector<int64_t> ids[kCatalogueTableCount];
        bool whole[kCatalogueTableCount] = {};
    };
    std::optional<KnownChanges> ownChanges(File& f);
    // The log's entries since `from` (File::logSeq when not given).
    std::optional<KnownChanges> loggedChanges(File& f, sqlite3_int64 from = -1);
    // The rows of the table that the log names since `since`, read again by id now: what brings
    // rows read from that point on up to the file. None when the log cannot tell (another schema,
    // entries let go of, more than kLoggedRowsAtMost of them). In a read transaction.
    std::optional<ChangedRows> loggedRowsSince(File& f, CatalogueTable t, const cataloguedetail::LogPoint& since);
    // The log's newest seq now (noteChanges), -1 when the file keeps no whole log.
    sqlite3_int64 logSeqNow(File& f);
    static constexpr size_t kPatchHereRows = 5000;
    // The rows of `ids` read again by id now.
    ChangedRows readById(File& f, CatalogueTable t, std::vector<int64_t> ids);
    // The held rows with the changed ones: a row still there takes its place in the order of ids
    // (the table's order), a row gone is left out; the unchanged rows are shared with `held`
    // (CatalogueRows::Patched), made compact aside once taken (compactAside). Reads nothing: runs
    // on any thread.
    static std::shared_ptr<const CatalogueRows> patched(const CatalogueRows& held, const ChangedRows& changed);
    int patchesHere[kCatalogueTableCount] = {};  // held rows patched on the catalogue's thread, per table
    // The same outside a search: brings the held tables of the file up to it in `current` when
    // only this program's own recorded commits changed it, the large ones aside. False when they
    // do not explain the change, or the file is locked now (not waited for: then `locked` is set).
    bool patchNow(File& f, bool* locked = nullptr);

    // ---- compaction aside (catalogue_currency.cpp) ----
    // A table whose blocks hold many rows it no longer shows (a patch's, after a teammate's large
    // delete) is made compact on a thread, and the compact rows take its place while it is still
    // the table held: a copy of a million rows, which on a loaded machine takes seconds, is waited
    // for by no search. One a table.
    struct Compaction {
        std::shared_ptr<const CatalogueRows> of;
        std::shared_future<std::shared_ptr<const CatalogueRows>> rows;
    };
    std::optional<Compaction> compactions[kCatalogueTableCount];
    void compactAside(CatalogueTable t, CatalogueSnapshot& next);

    // ---- currency (catalogue_currency.cpp) ----
    // Whether the tables (those of one file) are held as the file has them now: the file is the
    // one read, no connection has committed to it since, and no write of this program named them.
    bool holds(File& f, const std::vector<CatalogueTable>& wanted);
    // The same, with the file open on its connection and its data_version asked now.
    bool holdsAt(File& f, const std::vector<CatalogueTable>& wanted, sqlite3_int64 version);
    // Makes the tables current (those of one file).
    void refresh(File& f, const std::vector<CatalogueTable>& wanted, std::shared_ptr<CatalogueSnapshot>& next);
    std::shared_ptr<const CatalogueRows> load(File& f, CatalogueTable t);
    // While a patch of later commits is still being made aside (or is no longer current), the rows
    // of the one that answers the table's ask (Table::Ask::patched), once there, put in `next`: the
    // table stays stale.
    bool takeAnswer(File& f, CatalogueTable t, uint64_t writes, std::shared_ptr<CatalogueSnapshot>& next);
};
