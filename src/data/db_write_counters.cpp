// The counters of this program's own writes (database.h): one per file and one per table of the
// schema, raised by the sessions and by the use counters written on a connection of their own.
#include <QList>
#include <QString>
#include <atomic>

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
