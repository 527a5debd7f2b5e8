// The catalogue's connections, one a file, kept open between searches, and the glances that ask
// whether a file changed without waiting for another connection's lock; the descriptions read by
// id on them, and the catalogue's making and its counters.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "app/qt_edge.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_store_internal.h"
#include "data/busy_wait.h"
#include "data/database.h"
#include "data/sqlite_error_text.h"

std::function<void(CatalogueTable)> g_catalogueReadPartEnded;
std::function<void(CatalogueTable)> g_cataloguePatchMade;

QString cataloguedetail::Described(const QString& text, const QString& path)
{
    return text + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）");
}

using namespace cataloguedetail;

namespace {

constexpr int kCantOpen = SQLITE_CANTOPEN;

}  // namespace

void Catalogue::State::close(File& f)
{
    sqlite3_finalize(f.version);
    f.version = nullptr;
    for (sqlite3_stmt*& s : f.description) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (f.db)
        sqlite3_close_v2(f.db);
    f.db = nullptr;
    f.dataVersion = -1;
    f.changesKnown = false;
    f.logSeq = -1;
    f.logSchema = -1;
    f.logWhole = false;
    markStale(f.kind);
}

void Catalogue::State::markStale(DbKind kind)
{
    for (const TableInfo& t : kTables)
        if (t.db == kind)
            tables[int(t.table)].stale = true;
}

DbError Catalogue::State::error(File& f, const QString& sql)
{
    const int code = f.db ? sqlite3_extended_errcode(f.db) : SQLITE_NOMEM;
    const QString text = f.db ? QString::fromUtf8(sqlite3_errmsg(f.db)) : QStringLiteral("out of memory");
    return DbError(code, Described(SqliteErrorText(code, text), f.path), sql);
}

void Catalogue::State::fail(File& f, const QString& sql)
{
    DbError e = error(f, sql);
    close(f);
    throw e;
}

sqlite3_stmt* Catalogue::State::prepare(File& f, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(f.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        fail(f, QString::fromUtf8(sql));
    }
    return s;
}

void Catalogue::State::exec(File& f, const char* sql)
{
    if (sqlite3_exec(f.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(f, QString::fromUtf8(sql));
}

bool Catalogue::State::openOn(const File& f, const QString& path, const struct stat& st)
{
    return f.db && f.path == path && f.device == st.st_dev && f.inode == st.st_ino;
}

bool Catalogue::State::askVersion(File& f, sqlite3_int64* version)
{
    sqlite3_reset(f.version);
    const bool asked = sqlite3_step(f.version) == SQLITE_ROW;
    if (asked)
        *version = sqlite3_column_int64(f.version, 0);
    sqlite3_reset(f.version);
    return asked;
}

int Catalogue::State::glanceStep(File& f, sqlite3_stmt* s)
{
    return glance(f, [s] { return sqlite3_step(s); });
}

Catalogue::State::Glance Catalogue::State::glanceVersion(File& f, sqlite3_int64* version)
{
    using namespace std::chrono;
    sqlite3_reset(f.version);
    const int rc = glanceStep(f, f.version);
    if (rc == SQLITE_ROW) {
        *version = sqlite3_column_int64(f.version, 0);
        sqlite3_reset(f.version);
        f.lockedSince.reset();
        return Glance::Asked;
    }
    DbError e = error(f, QStringLiteral("PRAGMA data_version"));
    sqlite3_reset(f.version);
    if (lockedOut(rc)) {
        const auto now = steady_clock::now();
        // A part of a table read since the run began (a read aside between two of a teammate's
        // commits) shows the file was free meanwhile: the lock found now is a new one.
        if (!f.lockedSince || now - *f.lockedLast > milliseconds(kGlanceRunGapMs) ||
            LastPartReadOf(f.db) > *f.lockedSince)
            f.lockedSince = now;
        f.lockedLast = now;
        if (now - *f.lockedSince < milliseconds(CurrentDbBusyTimeouts().atWorkMs))
            return Glance::Locked;
        f.lockedSince.reset();
    }
    close(f);
    throw e;
}

void Catalogue::State::open(File& f)
{
    const QString path = QFileInfo(DbPath(f.kind)).absoluteFilePath();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        close(f);
        f.path = path;
        throw DbError(kCantOpen, Described(QStringLiteral("找不到数据库文件"), path));
    }
    if (openOn(f, path, st))
        return;
    close(f);
    f.path = path;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.connection = ++opens;
    // Read-write without create, so that a journal a crashed writer left behind can be rolled
    // back before reading; query_only keeps this connection from ever writing. A file the
    // user may not write is opened read-only by SQLite itself.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &f.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        fail(f, {});
    sqlite3_extended_result_codes(f.db, 1);
    SetBusyWait(f.db, CurrentDbBusyTimeouts().atWorkMs);
    exec(f, "PRAGMA query_only=1");
    f.version = prepare(f, "PRAGMA data_version");
}

Catalogue::Catalogue() : m(std::make_unique<State>()), m_recent(NewRecentSearches()) {}

Catalogue::~Catalogue()
{
    for (std::optional<State::Ahead>& a : m->ahead)
        m->drop(a);
    for (State::File& f : m->files)
        m->close(f);
}

namespace {
// How many NoLockWait scopes live on this thread.
thread_local int t_noLockWait = 0;
}  // namespace

Catalogue::NoLockWait::NoLockWait()
{
    ++t_noLockWait;
}

Catalogue::NoLockWait::~NoLockWait()
{
    --t_noLockWait;
}

QString Catalogue::Description(QueryRowKind kind, int64_t id)
{
    const char* sql = DescriptionSql(kind);
    if (!sql)
        return QString("");
    State::File& f = m->file(kind == QueryRowKind::Personal ? DbKind::Personal : DbKind::Shared);
    m->open(f);
    SetBusyWait(f.db, t_noLockWait > 0 ? 0 : CurrentDbBusyTimeouts().atWorkMs);
    const int slot = kind == QueryRowKind::Knowledge ? 0 : (kind == QueryRowKind::Personal ? 2 : 1);
    sqlite3_stmt*& s = f.description[slot];
    if (!s)
        s = m->prepare(f, sql);
    sqlite3_bind_int64(s, 1, id);
    const int rc = sqlite3_step(s);
    QString text("");
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) != SQLITE_NULL)
            text = ShownText(s, 0);
    } else if (rc != SQLITE_DONE) {
        sqlite3_reset(s);
        m->fail(f, QString::fromUtf8(sql));
    }
    // Reset at once: a statement left stepping would hold the file's read lock.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (t_noLockWait > 0)
        SetBusyWait(f.db, CurrentDbBusyTimeouts().atWorkMs);
    return text;
}

void Catalogue::Reset()
{
    m->prefetch.reset();
    for (std::optional<State::Ahead>& a : m->ahead)
        m->drop(a);
    m->dropped.clear();  // waits for the reads told to stop
    for (std::optional<State::Compaction>& c : m->compactions)
        c.reset();  // waits for a compaction under way
    for (State::File& f : m->files) {
        m->close(f);
        f.path.clear();
    }
    for (State::Table& t : m->tables)
        t = {};
    m->current = std::make_shared<CatalogueSnapshot>();
    ForgetRecentSearches();
}

int Catalogue::TableReads() const
{
    return m->reads;
}

int Catalogue::TableReadsHere(CatalogueTable table) const
{
    return m->readsHere[int(table)];
}

int Catalogue::RowReadsHere(CatalogueTable table) const
{
    return m->rowReadsHere[int(table)];
}

int Catalogue::TablePatchesHere(CatalogueTable table) const
{
    return m->patchesHere[int(table)];
}

void Catalogue::FollowOwnCommits()
{
    for (State::File& f : m->files) {
        if (!f.db)
            continue;  // nothing held from the file
        try {
            m->open(f);
            m->patchNow(f);
        } catch (...) {
        }
    }
}

Catalogue& TheCatalogue()
{
    static Catalogue catalogue;
    // After each of this program's own commits (on whichever thread it committed), the catalogue
    // brings what it holds up to it from the event loop, once for commits in a row: the copy of a
    // large table is then made aside while the user goes on, not when a window asks for the rows.
    static const bool following = [] {
        static std::atomic<bool> posted{false};
        DbWatchOwnCommits([] {
            QCoreApplication* app = QCoreApplication::instance();
            if (!app || posted.exchange(true))
                return;
            QMetaObject::invokeMethod(
                app,
                Guarded([] {
                    posted = false;
                    TheCatalogue().FollowOwnCommits();
                }),
                Qt::QueuedConnection);
        });
        return true;
    }();
    (void)following;
    return catalogue;
}
