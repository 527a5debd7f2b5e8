// The counters of this program's own writes (database.h): one per file and one per table of the
// schema, raised by the sessions and by the use counters written on a connection of their own.
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "data/database.h"
#include "data/db_internal.h"
#include "data/db_schema.h"

namespace {

// ---- counters of our own writes ----
// One counter per file and one per table of the schema (by its place in SchemaTables). Atomic:
// the use counters are written off the user-interface thread.
constexpr int kMaxCountedTables = 32;

struct WriteCounters {
    std::atomic<uint64_t> file{0};
    std::atomic<uint64_t> table[kMaxCountedTables];
};

WriteCounters& Counters(DbKind kind)
{
    static WriteCounters shared;
    static WriteCounters personal;
    return kind == DbKind::Shared ? shared : personal;
}

// ---- records of our own commits ----
// The last records of each file; a holder that missed more than these reads its tables again.
constexpr size_t kKeptCommits = 256;
// Rows a commit's record names at most; a commit of more has their tables changed whole.
constexpr qsizetype kMaxNamedRows = 4096;

struct OwnCommits {
    std::mutex lock;
    uint64_t count = 0;          // recorded so far
    std::deque<DbOwnCommit> kept;  // the last records, the newest at the back
    std::atomic<int> underWay{0};
};

// What DbWatchOwnCommits was given, set on one thread and called on others.
struct Watch {
    std::mutex lock;
    std::function<void()> recorded;
};

Watch& Watcher()
{
    static Watch watch;
    return watch;
}

OwnCommits& Commits(DbKind kind)
{
    static OwnCommits shared;
    static OwnCommits personal;
    return kind == DbKind::Shared ? shared : personal;
}

// The schema's name of a table of the file, as the statement spells it; "" for none.
QString SchemaName(DbKind kind, const QString& spelled)
{
    for (const DbTableDef& t : SchemaTables(kind))
        if (!t.isView && spelled.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(t.name);
    return {};
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

namespace dbdetail {

uint32_t WrittenTables(DbKind kind, const QString& sql)
{
    const QList<DbTableDef>& tables = SchemaTables(kind);
    uint32_t mask = 0;
    uint32_t all = 0;
    for (int i = 0; i < tables.size() && i < kMaxCountedTables; ++i) {
        if (tables[i].isView)
            continue;
        all |= 1u << i;
        const QLatin1String name(tables[i].name);
        for (qsizetype at = sql.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
             at = sql.indexOf(name, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + name.size();
            if ((at == 0 || !IsWordChar(sql[at - 1])) && (end >= sql.size() || !IsWordChar(sql[end]))) {
                mask |= 1u << i;
                break;
            }
        }
    }
    return mask ? mask : all;
}

void RaiseWriteCounts(DbKind kind, uint32_t tables)
{
    WriteCounters& c = Counters(kind);
    for (int i = 0; i < kMaxCountedTables; ++i)
        if (tables & (1u << i))
            c.table[i].fetch_add(1, std::memory_order_release);
    c.file.fetch_add(1, std::memory_order_release);
}

void BeginOwnCommit(DbKind kind)
{
    Commits(kind).underWay.fetch_add(1);
}

void EndOwnCommit(DbKind kind, const std::optional<DbOwnCommit>& record)
{
    OwnCommits& c = Commits(kind);
    if (record) {
        const std::lock_guard<std::mutex> hold(c.lock);
        ++c.count;
        c.kept.push_back(*record);
        if (c.kept.size() > kKeptCommits)
            c.kept.pop_front();
    }
    c.underWay.fetch_sub(1);
    if (record) {
        const std::lock_guard<std::mutex> hold(Watcher().lock);
        if (Watcher().recorded)
            Watcher().recorded();
    }
}

void NoteWrittenRows(DbOwnCommit& into, DbKind kind, const QString& sql, const QVariantList& params,
                     std::optional<qint64> insertedId)
{
    // Statements that change one row named by id: the id is the first value bound (a delete,
    // whose further conditions only narrow it) or the last (an update of values without a
    // subquery). Anything else changes its tables whole.
    static const QRegularExpression insert(QStringLiteral(R"re(^\s*insert\s+into\s+"?(\w+)"?[\s(])re"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression del(
        QStringLiteral(R"re(^\s*delete\s+from\s+"?(\w+)"?\s+where\s+id\s*=\s*\?(\s+and\s[^;]*)?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression update(
        QStringLiteral(R"re(^\s*update\s+"?(\w+)"?\s+set\s[^;]*\swhere\s+id\s*=\s*\?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression select(QStringLiteral(R"(\bselect\b)"), QRegularExpression::CaseInsensitiveOption);
    auto byId = [&](const QRegularExpression& form, std::optional<qint64> id) {
        const QRegularExpressionMatch m = form.match(sql);
        const QString table = m.hasMatch() ? SchemaName(kind, m.captured(1)) : QString();
        if (table.isEmpty() || !id)
            return false;
        // Past a few thousand rows (an import) the table is read again whole: cheaper than by id.
        if (into.wholeTables.contains(table))
            return true;
        if (into.rows.size() >= kMaxNamedRows) {
            into.wholeTables << table;
            into.rows.removeIf([&](const std::pair<QString, qint64>& r) { return r.first == table; });
            return true;
        }
        into.rows.append({table, *id});
        return true;
    };
    auto bound = [&](qsizetype at) -> std::optional<qint64> {
        bool ok = false;
        const qint64 id = at >= 0 && at < params.size() ? params[at].toLongLong(&ok) : 0;
        return ok && sql.count(QLatin1Char('?')) == params.size() ? std::optional<qint64>(id) : std::nullopt;
    };
    if (insertedId ? byId(insert, insertedId)
                   : !sql.contains(select) && (byId(del, bound(0)) || byId(update, bound(params.size() - 1))))
        return;
    const uint32_t tables = WrittenTables(kind, sql);
    const QList<DbTableDef>& defs = SchemaTables(kind);
    for (int i = 0; i < defs.size() && i < kMaxCountedTables; ++i)
        if ((tables & (1u << i)) && !into.wholeTables.contains(QLatin1String(defs[i].name)))
            into.wholeTables << QString::fromLatin1(defs[i].name);
}

bool IsReadStatement(const QString& sql)
{
    return QStringView(sql).trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

}  // namespace dbdetail

// ---- counters of our own writes ---------------------------------------------------------------------

uint64_t DbWriteCount(DbKind kind)
{
    return Counters(kind).file.load(std::memory_order_acquire);
}

uint64_t DbTableWriteCount(DbKind kind, const QString& table)
{
    const QList<DbTableDef>& tables = SchemaTables(kind);
    for (int i = 0; i < tables.size() && i < kMaxCountedTables; ++i)
        if (!tables[i].isView && table.compare(QLatin1String(tables[i].name), Qt::CaseInsensitive) == 0)
            return Counters(kind).table[i].load(std::memory_order_acquire);
    return DbWriteCount(kind);
}

void CountDbWrite(DbKind kind, const QString& sql)
{
    dbdetail::RaiseWriteCounts(kind, dbdetail::WrittenTables(kind, sql));
}

// ---- records of our own commits -------------------------------------------------------------------

uint64_t DbOwnCommitCount(DbKind kind)
{
    OwnCommits& c = Commits(kind);
    const std::lock_guard<std::mutex> hold(c.lock);
    return c.count;
}

bool DbOwnCommitUnderWay(DbKind kind)
{
    return Commits(kind).underWay.load() > 0;
}

void DbWatchOwnCommits(std::function<void()> recorded)
{
    const std::lock_guard<std::mutex> hold(Watcher().lock);
    Watcher().recorded = std::move(recorded);
}

std::optional<QList<DbOwnCommit>> DbOwnCommitsSince(DbKind kind, uint64_t since)
{
    OwnCommits& c = Commits(kind);
    const std::lock_guard<std::mutex> hold(c.lock);
    if (since > c.count || c.count - since > c.kept.size())
        return std::nullopt;
    return QList<DbOwnCommit>(c.kept.end() - qsizetype(c.count - since), c.kept.end());
}
