// The checks of a database file: a backup's copy before it may replace anything (intact, every
// table, view and column of its kind), and a restore's source before anything is changed (a plain
// file, not the live one, a whole backup of this kind in exactly the program's own schema).
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <tuple>

#include "data/backup_internal.h"
#include "data/db_schema.h"

namespace dbcopy {

// The page cache of the check of a file copied as bytes. The check reads nearly every page once,
// so a cache that keeps them saves nothing: re-reading an index page from the system's cache costs
// less than filling and walking a large cache, and one this small stays in the processor's cache.
constexpr qint64 kCheckCacheBytes = 256ll * 1024;

// "ok" from PRAGMA integrity_check, or the file's fault as a DbError (11: damaged).
void RequireIntact(SqliteFile& db)
{
    const QStringList result = db.column(QStringLiteral("PRAGMA integrity_check"));
    if (result != QStringList{QStringLiteral("ok")})
        throw DbError(
            SQLITE_CORRUPT,
            Described(QStringLiteral("数据库文件已损坏：") + result.mid(0, 3).join(QStringLiteral("；")), db.DamagedFile()));
}

// What of the format of `kind` the file lacks ("" when nothing): every table and view with every
// column. Names come from the schema in code; the table name is bound to table_info's function form.
QString MissingFromSchema(SqliteFile& db, DbKind kind)
{
    QSet<QString> present;
    for (const QString& name : db.column(
             QStringLiteral("SELECT lower(type || ' ' || name) FROM sqlite_master WHERE type IN ('table', 'view')")))
        present.insert(name);
    if (present.isEmpty())
        return QStringLiteral("数据库文件中没有任何表");
    for (const DbTableDef& t : SchemaTables(kind)) {
        const QString name = QString::fromLatin1(t.name);
        const QString key = (t.isView ? QStringLiteral("view ") : QStringLiteral("table ")) + name.toLower();
        if (!present.contains(key))
            return (t.isView ? QStringLiteral("缺少视图 ") : QStringLiteral("缺少表 ")) + name;
        QSet<QString> columns;
        for (const QString& c :
             db.column(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"), name.toUtf8()))
            columns.insert(c);
        for (const QString& c : t.columns)
            if (!columns.contains(c.toLower()))
                return name + QStringLiteral(" 缺少列 ") + c;
    }
    return {};
}

void RequireWholeCopy(SqliteFile& db, DbKind kind)
{
    RequireIntact(db);
    const QString missing = MissingFromSchema(db, kind);
    if (!missing.isEmpty())
        throw DbError(kDbErrorBadSchema,
                      db.IsCopy() ? Described(QStringLiteral("数据库文件不完整：") + missing, db.DamagedFile())
                                  : Described(QStringLiteral("备份文件不完整：") + missing, db.path()));
}

// One object of a file's schema as SQLite stores it in sqlite_master.
struct SchemaObject {
    QString type, name, table, sql;  // sql is null for the indexes SQLite makes itself
    bool operator==(const SchemaObject& o) const
    {
        return type == o.type && name == o.name && table == o.table && sql == o.sql && sql.isNull() == o.sql.isNull();
    }
};

QList<SchemaObject> SchemaObjects(SqliteFile& db)
{
    QList<SchemaObject> objects;
    for (const QStringList& r : db.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master")))
        objects.append({r.value(0), r.value(1), r.value(2), r.value(3)});
    std::sort(objects.begin(), objects.end(), [](const SchemaObject& a, const SchemaObject& b) {
        return std::tie(a.type, a.name) < std::tie(b.type, b.name);
    });
    return objects;
}

// The schema of a new file of this kind and layout, as SQLite stores the program's own statements;
// with or without the shared file's log of changed rows (files made before it have none until the
// program first starts on them).
QList<SchemaObject> OwnSchema(DbKind kind, SchemaLayout layout, bool changeLog)
{
    SqliteFile fresh(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
    for (const QString& statement : SchemaCreateStatements(kind, layout, changeLog))
        fresh.exec(statement.toUtf8().constData());
    return SchemaObjects(fresh);
}

QString TypeText(const QString& type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("表");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    return type.left(20);
}

// A name from the file, short enough for a message.
QString NameText(const QString& name)
{
    return name.size() > 60 ? name.left(60) + QStringLiteral("…") : name;
}

// How `found` differs from `own`, one text per object; empty when they are the same.
QStringList SchemaDifferences(const QList<SchemaObject>& found, const QList<SchemaObject>& own)
{
    QStringList out;
    const auto find = [](const QList<SchemaObject>& in, const SchemaObject& o) {
        return std::find_if(in.begin(), in.end(),
                            [&](const SchemaObject& x) { return x.type == o.type && x.name == o.name; });
    };
    for (const SchemaObject& o : found) {
        const auto mine = find(own, o);
        if (mine == own.end())
            out << QStringLiteral("多出%1 %2").arg(TypeText(o.type), NameText(o.name));
        else if (!(*mine == o))
            out << QStringLiteral("%1 %2 的定义与程序的不同").arg(TypeText(o.type), NameText(o.name));
    }
    for (const SchemaObject& o : own)
        if (find(found, o) == found.end())
            out << QStringLiteral("缺少%1 %2").arg(TypeText(o.type), o.name);
    return out;
}

// "" when the file's tables, views, triggers and indexes are exactly those the program makes (in
// one of the layouts it has made files in), else the first difference from the nearest layout.
// Anything more (a trigger that deletes rows, a view that hides them) would run in the program.
QString ForeignSchema(SqliteFile& db, DbKind kind)
{
    const QList<SchemaObject> found = SchemaObjects(db);
    QStringList nearest;
    for (SchemaLayout layout : kSchemaLayouts) {
        for (const bool changeLog : {true, false}) {
            const QStringList differences = SchemaDifferences(found, OwnSchema(kind, layout, changeLog));
            if (differences.isEmpty())
                return {};
            if (nearest.isEmpty() || differences.size() < nearest.size())
                nearest = differences;
        }
    }
    return nearest.first();
}

QString KindName(DbKind kind)
{
    return kind == DbKind::Shared ? QStringLiteral("共享数据") : QStringLiteral("私人数据");
}

void CheckCopyOf(DbKind kind, const QString& path, const QString& source, const QString& shown)
{
    SqliteFile db(path, SQLITE_OPEN_READONLY, CurrentDbBusyTimeouts().atWorkMs);
    db.SetCopyOf(source);
    db.SetWrittenFor(shown);
    db.exec(QByteArray("PRAGMA cache_size=-" + QByteArray::number(kCheckCacheBytes / 1024)).constData());
    RequireWholeCopy(db, kind);
}

void RequireSourceFile(DbKind kind, const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw FileFailure(errno, path);
    if (S_ISDIR(st.st_mode))
        throw FileFailure(EISDIR, path);
    if (!S_ISREG(st.st_mode))
        throw DbError(kFileAccessNumber, NotAPlainFileDescription(path));
    if (SameFile(path, DbPath(kind)))
        throw DbError(kDbErrorSameFile, Described(QStringLiteral("所选文件就是当前使用的数据库文件"), path));
}

void RequireBackupContent(SqliteFile& db, DbKind kind)
{
    RequireIntact(db);  // also the first read: a file that is no database fails here (26)
    const QString missing = MissingFromSchema(db, kind);
    if (missing.isEmpty()) {
        const QString foreign = ForeignSchema(db, kind);
        if (foreign.isEmpty())
            return;
        throw DbError(kDbErrorBadSchema,
                      Described(QStringLiteral("所选文件不是有效的备份文件：") + foreign, db.path()));
    }
    const DbKind other = kind == DbKind::Shared ? DbKind::Personal : DbKind::Shared;
    if (MissingFromSchema(db, other).isEmpty())
        throw DbError(kDbErrorWrongKind,
                      Described(QStringLiteral("所选文件是%1的备份，不能恢复%2").arg(KindName(other), KindName(kind)),
                                db.path()));
    throw DbError(kDbErrorBadSchema, Described(QStringLiteral("所选文件不是有效的备份文件：") + missing, db.path()));
}

}  // namespace dbcopy

void CheckBackupCopy(DbKind kind, const QString& path)
{
    dbcopy::CheckCopyOf(kind, path, path, path);
}

void ValidateBackupSource(DbKind kind, const QString& path)
{
    using namespace dbcopy;
    RequireSourceFile(kind, path);
    SqliteFile db(path, SQLITE_OPEN_READONLY, CurrentDbBusyTimeouts().atWorkMs, true);
    RequireBackupContent(db, kind);
}
