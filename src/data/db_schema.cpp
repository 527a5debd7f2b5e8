/*
 * Describes both database files as data and derives from it what the rest of the layer needs. The
 * table and view specs feed two paths: BuildDefs makes the definitions that the start-up check and
 * the name lookups use, and SchemaCreateStatements makes the SQL for a new file, so both agree on
 * tables and columns. The lists are local statics built on first use and then left unchanged, so
 * references and pointers into them stay valid while the program runs. Adding a column to a spec
 * also affects existing files: the start-up check refuses a file that lacks it.
 */
#include "data/db_schema.h"

#include <QList>

namespace {

// Column declarations shared by the tables.
// Ids are never reused (AUTOINCREMENT), so a key held by a window never names a later row.
constexpr const char* kId = "INTEGER PRIMARY KEY AUTOINCREMENT";
// Names compare without regard to letter case, as users expect of titles and categories.
constexpr const char* kName = "TEXT COLLATE NOCASE DEFAULT ''";
// The default applies when an insert leaves the column out; without NOT NULL, a statement may
// still store Null, so readers have to expect both.
constexpr const char* kText = "TEXT DEFAULT ''";
// Counters, custom positions and 0/1 flags: whole numbers that start at 0.
constexpr const char* kNumber = "INTEGER NOT NULL DEFAULT 0";
// The id of a category row; 0 (or Null) when the entry has none.
constexpr const char* kRef = "INTEGER DEFAULT 0";
// Without a default, a row inserted without its content holds Null, which is how "no picture" is
// told from a stored one.
constexpr const char* kBlob = "BLOB";

// One table as it is created. The names and declarations are plain pointers to literals, so text
// built at run time must not be put here. A table with an earlierBlobPlace needs its large column
// last, because the last column is the one that gets moved.
struct TableSpec {
    const char* name;
    QList<DbColumnDef> columns;
    // Where files of the earlier layout keep the table's last column (its picture or stored file);
    // -1 when that layout has the same order.
    int earlierBlobPlace = -1;
};

// One view, with its column names listed apart from its SQL. Nothing derives one from the other: a
// column added to the SELECT has to be added to the list by hand, or the name checks will not know
// it.
struct ViewSpec {
    const char* name;
    // Must match a table name of the same file exactly, letter case included, since BuildDefs
    // looks it up with qstrcmp.
    const char* base;
    // The columns the SELECT yields after those of the base table, in the same order and under
    // their aliases.
    QStringList added;
    const char* select;
};

// An entry table's columns: id and name, its own, username and usetime, then `last`. A picture
// or file goes last: SQLite keeps a row's columns in table order and reaches a column behind a
// large value only by walking that value's overflow pages, so the columns the lists and searches
// read come before it. (Statements name their columns, so files made with another order work the
// same.)
QList<DbColumnDef> Entry(std::initializer_list<DbColumnDef> own, std::initializer_list<DbColumnDef> last = {})
{
    // For goods, whose own columns are typeid and serialnum, the result is id, name, typeid,
    // serialnum, username, usetime.
    QList<DbColumnDef> cols{{"id", kId}, {"name", kName}};
    cols.append(QList<DbColumnDef>(own));
    cols.append(DbColumnDef{"username", kText});
    cols.append(DbColumnDef{"usetime", kNumber});
    cols.append(QList<DbColumnDef>(last));
    return cols;
}

// The order counts: SchemaTables keeps it, and a table's place there is its bit in the write
// masks. The number closing the knowledge and file entries is the earlierBlobPlace.
const QList<TableSpec>& SharedTables()
{
    static const QList<TableSpec> tables{
        {"item", {{"id", kId}, {"name", kName}}},
        {"type", Entry({{"description", kText},
                        {"flag", kNumber},
                        {"url", kText},
                        {"itemid", kNumber},
                        {"pycode", kText},
                        {"serialnum", kNumber}})},
        {"goods", Entry({{"typeid", kRef}, {"serialnum", kNumber}})},
        {"knowledge", Entry({{"description", kText},
                             {"extname", kText},
                             {"typeid", kRef},
                             {"goodsid", kRef},
                             {"commonflag", kNumber},
                             {"pycode", kText},
                             {"serialnum", kNumber},
                             {"bigserialnum", kNumber},
                             {"littleserialnum", kNumber},
                             {"commonserialnum", kNumber}},
                            {{"pic", kBlob}}),
         3},
        {"simple", Entry({{"pycode", kText}, {"typeid", kRef}, {"serialnum", kNumber}, {"typeserialnum", kNumber}})},
        {"simpletype", Entry({{"serialnum", kNumber}})},
        {"file", Entry({{"extname", kText},
                        {"filedesc", kText},
                        {"pycode", kText},
                        {"typeid", kRef},
                        {"serialnum", kNumber},
                        {"typeserialnum", kNumber}},
                       {{"file", kBlob}}),
         2},
        {"filetype", Entry({{"serialnum", kNumber}})},
        // Local user accounts; rows are found by username (no id column).
        {"Users", {{"username", kName}, {"userpw", kText}, {"defaultuser", kNumber}, {"grade", kNumber}}},
    };
    return tables;
}

// The category of a tools row is its typeid, which points into toolstype; its type column is a
// plain number and refers to no table.
const QList<TableSpec>& PersonalTables()
{
    static const QList<TableSpec> tables{
        {"tools", Entry({{"path", kText},
                         {"tooldesc", kText},
                         {"type", kNumber},
                         {"pycode", kText},
                         {"typeid", kRef},
                         {"serialnum", kNumber},
                         {"typeserialnum", kNumber}})},
        {"toolstype", Entry({{"serialnum", kNumber}})},
        {"personal", Entry({{"description", kText},
                            {"extname", kText},
                            {"pycode", kText},
                            {"typeid", kRef},
                            {"serialnum", kNumber},
                            {"typeserialnum", kNumber}},
                           {{"pic", kBlob}}),
         3},
        {"personaltype", Entry({{"serialnum", kNumber}})},
    };
    return tables;
}

// Each view adds the name of the row's category to all columns of its base table; a missing
// category gives Null (LEFT JOIN).
const QList<ViewSpec>& SharedViews()
{
    // The joins go through the primary key of the category table, so a base row matches one
    // category at most and a view has as many rows as its base table. Generated ids start at 1, so
    // a typeid of 0 matches nothing and TypeName is Null.
    static const QList<ViewSpec> views{
        {"v_knowledge",
         "knowledge",
         {"TypeName", "goodsname"},
         "SELECT knowledge.*, type.name AS TypeName, goods.name AS goodsname FROM knowledge"
         " LEFT JOIN type ON type.id = knowledge.typeid LEFT JOIN goods ON goods.id = knowledge.goodsid"},
        {"v_goods",
         "goods",
         {"TypeName"},
         "SELECT goods.*, type.name AS TypeName FROM goods LEFT JOIN type ON type.id = goods.typeid"},
        {"v_simple",
         "simple",
         {"TypeName"},
         "SELECT simple.*, simpletype.name AS TypeName FROM simple"
         " LEFT JOIN simpletype ON simpletype.id = simple.typeid"},
        {"v_file",
         "file",
         {"TypeName"},
         "SELECT file.*, filetype.name AS TypeName FROM file LEFT JOIN filetype ON filetype.id = file.typeid"},
    };
    return views;
}

// A view can reach just the tables of its own file, so the categories joined here have to be
// personal ones.
const QList<ViewSpec>& PersonalViews()
{
    static const QList<ViewSpec> views{
        {"v_tools",
         "tools",
         {"TypeName"},
         "SELECT tools.*, toolstype.name AS TypeName FROM tools LEFT JOIN toolstype ON toolstype.id = tools.typeid"},
        {"v_personal",
         "personal",
         {"TypeName"},
         "SELECT personal.*, personaltype.name AS TypeName FROM personal"
         " LEFT JOIN personaltype ON personaltype.id = personal.typeid"},
    };
    return views;
}

// Lookups by category and by tree parent.
const QStringList& SharedIndexes()
{
    // These statements run once, on a new file, hence no IF NOT EXISTS. The start-up check looks
    // at tables and views but not at indexes, so an index added here reaches new files and is not
    // missed in older ones.
    static const QStringList indexes{
        "CREATE INDEX ix_type_itemid ON type(itemid)",
        "CREATE INDEX ix_goods_typeid ON goods(typeid)",
        "CREATE INDEX ix_knowledge_typeid ON knowledge(typeid)",
        "CREATE INDEX ix_knowledge_goodsid ON knowledge(goodsid)",
        "CREATE INDEX ix_simple_typeid ON simple(typeid)",
        "CREATE INDEX ix_file_typeid ON file(typeid)",
    };
    return indexes;
}

const QStringList& PersonalIndexes()
{
    static const QStringList indexes{
        "CREATE INDEX ix_tools_typeid ON tools(typeid)",
        "CREATE INDEX ix_personal_typeid ON personal(typeid)",
    };
    return indexes;
}

// Turns the specs into definitions, tables first and views after them. A view's columns are those
// of its base table followed by the added ones, the order its SELECT yields: v_goods gets the six
// columns of goods and then TypeName.
QList<DbTableDef> BuildDefs(const QList<TableSpec>& tables, const QList<ViewSpec>& views)
{
    QList<DbTableDef> defs;
    for (const auto& t : tables) {
        QStringList cols;
        for (const auto& c : t.columns)
            cols << QString::fromLatin1(c.name);
        defs.append({t.name, false, cols});
    }
    for (const auto& v : views) {
        QStringList cols;
        // A base that matches no table raises no error; the view would be left with its added
        // columns alone.
        for (const auto& t : tables)
            if (qstrcmp(t.name, v.base) == 0)
                for (const auto& c : t.columns)
                    cols << QString::fromLatin1(c.name);
        cols << v.added;
        defs.append({v.name, true, cols});
    }
    return defs;
}

}  // namespace

// The place of an entry is its bit in the 32-bit masks of WrittenTables, so tables and views of
// one file together must not exceed 32. The shared file has 9 + 4 = 13, the personal one 4 + 2 =
// 6.
const QList<DbTableDef>& SchemaTables(DbKind kind)
{
    static const QList<DbTableDef> shared = BuildDefs(SharedTables(), SharedViews());
    static const QList<DbTableDef> personal = BuildDefs(PersonalTables(), PersonalViews());
    return kind == DbKind::Shared ? shared : personal;
}

// Names the table whose ids the given column holds, or null when the column is no category
// reference; knowledge and goodsid give goods. No file kind is needed because the two files share
// no table name. The views are not listed, so v_goods gives null.
const char* SchemaCategoryTable(const QString& table, const QString& column)
{
    struct Link {
        const char* table;
        const char* column;
        const char* category;
    };
    // Holds one entry for each column declared with kRef; a new column of that sort needs its
    // entry here as well.
    static constexpr Link kLinks[] = {
        {"knowledge", "typeid", "type"},     {"knowledge", "goodsid", "goods"}, {"goods", "typeid", "type"},
        {"simple", "typeid", "simpletype"},  {"file", "typeid", "filetype"},    {"tools", "typeid", "toolstype"},
        {"personal", "typeid", "personaltype"},
    };
    for (const Link& link : kLinks)
        if (table.compare(QLatin1String(link.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(link.column), Qt::CaseInsensitive) == 0)
            return link.category;
    return nullptr;
}

// The position decides the id: SchemaCreateStatements gives the first name id 1 and the fourth id
// 4, so reordering would change the ids in new files but not in existing ones. The names are
// pasted between single quotes and must not contain one.
QStringList ItemRootNames()
{
    return {QStringLiteral("常用列表"), QStringLiteral("产品知识"), QStringLiteral("公司事务"),
            QStringLiteral("快递查询")};
}

// The triggers record a row by its id, so a table listed here needs an id column, which Users
// lacks. Changes to tables outside this list leave no entry in the log.
const QList<const char*>& ChangeLogTables()
{
    static const QList<const char*> tables{"item", "type", "goods", "knowledge", "simple", "file", "simpletype"};
    return tables;
}

// AddChangeLog compares these texts with the ones SQLite keeps in sqlite_master, so even a changed
// space makes an existing file count as lacking the object, while IF NOT EXISTS then leaves its
// old object in place. The table comes first because the list is also the order of creation, and
// the trigger on the log itself needs it to exist.
const QList<ChangeLogObject>& ChangeLogObjects()
{
    static const QList<ChangeLogObject> objects = [] {
        const QString log = QString::fromLatin1(kChangeLogTable);
        QList<ChangeLogObject> list;
        // AUTOINCREMENT keeps seq rising even after old entries are deleted, so a number once
        // given does not return for a later change.
        list.append({QStringLiteral("table"), log,
                     QStringLiteral("CREATE TABLE %1 (seq INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT NOT NULL, rid "
                                    "INTEGER)")
                         .arg(log)});
        // Names come from code only.
        for (const char* t : ChangeLogTables()) {
            const QString table = QString::fromLatin1(t);
            // The third placeholder is the row the trigger sees: new after an insert or update,
            // old after a delete. All three are filled in one pass; for goods the values become
            // ('goods', new.id).
            const QString record = QStringLiteral("INSERT INTO %1 (tbl, rid) VALUES ('%2', %3.id);");
            list.append({QStringLiteral("trigger"), QStringLiteral("%1_%2_insert").arg(log, table),
                         QStringLiteral("CREATE TRIGGER %1_%2_insert AFTER INSERT ON %2 BEGIN %3 END")
                             .arg(log, table, record.arg(log, table, QStringLiteral("new")))});
            // An update that keeps the id logs one entry. One that changes it from 5 to 9 logs 9
            // and then 5, so that a reader also learns that row 5 is gone.
            list.append({QStringLiteral("trigger"), QStringLiteral("%1_%2_update").arg(log, table),
                         QStringLiteral("CREATE TRIGGER %1_%2_update AFTER UPDATE ON %2 BEGIN %3 INSERT INTO %1 "
                                        "(tbl, rid) SELECT '%2', old.id WHERE old.id IS NOT new.id; END")
                             .arg(log, table, record.arg(log, table, QStringLiteral("new")))});
            list.append({QStringLiteral("trigger"), QStringLiteral("%1_%2_delete").arg(log, table),
                         QStringLiteral("CREATE TRIGGER %1_%2_delete AFTER DELETE ON %2 BEGIN %3 END")
                             .arg(log, table, record.arg(log, table, QStringLiteral("old")))});
        }
        // Every thousandth entry lets go of the entries older than the newest kChangeLogKeep.
        list.append({QStringLiteral("trigger"), QStringLiteral("%1_keep").arg(log),
                     QStringLiteral("CREATE TRIGGER %1_keep AFTER INSERT ON %1 WHEN new.seq % 1000 = 0 BEGIN "
                                    "DELETE FROM %1 WHERE seq <= new.seq - %2; END")
                         .arg(log)
                         .arg(kChangeLogKeep)});
        return list;
    }();
    return objects;
}

// Gives the same objects in a form that can be run on a file holding part of them. SQLite drops IF
// NOT EXISTS from the text it stores, so what it keeps still equals ChangeLogObject's sql.
QStringList ChangeLogStatements()
{
    QStringList statements;
    for (const ChangeLogObject& o : ChangeLogObjects()) {
        const QString create = o.type == QLatin1String("table") ? QStringLiteral("CREATE TABLE ")
                                                                : QStringLiteral("CREATE TRIGGER ");
        // Cuts off the leading words, 13 characters for a table and 15 for a trigger, and puts
        // them back with the condition added. Each sql must therefore start with exactly these
        // words and single spaces.
        statements << create + QStringLiteral("IF NOT EXISTS ") + o.sql.mid(create.size());
    }
    return statements;
}

// Lists the statements in the order they must run: tables before the indexes on them, the log
// last. The layout changes the order of columns but not their names, so files of either layout
// pass the start-up check. For the personal file changeLog has no effect.
QStringList SchemaCreateStatements(DbKind kind, SchemaLayout layout, bool changeLog)
{
    const bool shared = kind == DbKind::Shared;
    QStringList statements;
    for (const auto& t : shared ? SharedTables() : PersonalTables()) {
        QStringList cols;
        for (const auto& c : t.columns)
            cols << QString::fromLatin1(c.name) + " " + QString::fromLatin1(c.declaration);
        // For knowledge, with 15 columns, this moves pic from place 14 to place 3, right behind
        // description; the columns from there on shift back by one.
        if (layout == SchemaLayout::BlobAmongColumns && t.earlierBlobPlace >= 0)
            cols.move(cols.size() - 1, t.earlierBlobPlace);
        statements << QString("CREATE TABLE %1 (%2)").arg(QString::fromLatin1(t.name), cols.join(", "));
    }
    statements << (shared ? SharedIndexes() : PersonalIndexes());
    for (const auto& v : shared ? SharedViews() : PersonalViews())
        statements << QString("CREATE VIEW %1 AS %2").arg(QString::fromLatin1(v.name), QString::fromLatin1(v.select));
    if (shared) {
        // The roots of the knowledge tree; names are fixed text of this program, not user input.
        const QStringList names = ItemRootNames();
        for (int i = 0; i < names.size(); ++i)
            statements << QString("INSERT INTO item (id, name) VALUES (%1, '%2')").arg(i + 1).arg(names[i]);
        // Added after the root rows, so that inserting those does not write entries to the log.
        if (changeLog)
            statements << ChangeLogStatements();
    }
    return statements;
}

// Finds views as well as tables and ignores letter case, as SQLite does with names. The pointer
// leads into the static list, so the caller must not delete it; null means the file has no such
// name.
const DbTableDef* FindSchemaTable(DbKind kind, const QString& name)
{
    for (const auto& t : SchemaTables(kind))
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

bool SchemaHasColumn(const DbTableDef& table, const QString& column)
{
    return table.columns.contains(column, Qt::CaseInsensitive);
}

// A view is refused with the same error as an unknown name unless the caller allows views. SQL
// built from the returned definition's name carries the schema's own spelling and none of the
// caller's text.
const DbTableDef& RequireSchemaTable(DbKind kind, const QString& name, bool allowViews)
{
    const DbTableDef* t = FindSchemaTable(kind, name);
    if (!t || (t->isView && !allowViews))
        throw DbError(kDbErrorBadName, QStringLiteral("未知的表名：") + name);
    return *t;
}

// Returns the schema's spelling of the column: "typename" asked of v_goods gives "TypeName". The
// reference points into the definition passed in and lives no longer than it, so do not pass a
// temporary.
const QString& RequireSchemaColumn(const DbTableDef& table, const QString& column)
{
    for (const QString& c : table.columns)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    throw DbError(kDbErrorBadName, QStringLiteral("未知的列名：") + QLatin1String(table.name) + "." + column);
}
