#pragma once
// The fixed format of the two database files: tables, columns and views, and the statements that
// create them. The layer checks every table or column name a procedure is given against this list.
#include <QString>
#include <QStringList>

#include "data/database.h"

struct DbColumnDef {
    const char* name;
    const char* declaration;  // SQL type and constraints
};

struct DbTableDef {
    const char* name;
    bool isView;
    QStringList columns;  // every column name, in order (views: base table + added columns)
};

// Tables and views of a database, tables first.
const QList<DbTableDef>& SchemaTables(DbKind kind);

// The layouts this program has made new files in. Both are read alike, as every statement names
// its columns: the current one keeps a row's picture or stored file in the table's last column;
// files made before that keep it among the other columns (knowledge and personal right after
// description, file right after name).
enum class SchemaLayout {
    Current,
    BlobAmongColumns,
};
constexpr SchemaLayout kSchemaLayouts[] = {SchemaLayout::Current, SchemaLayout::BlobAmongColumns};

// The statements that create an empty database of this kind, in order (tables, indexes, views and,
// for the shared database, the four item rows and, with `changeLog`, its log of changed rows).
QStringList SchemaCreateStatements(DbKind kind, SchemaLayout layout = SchemaLayout::Current, bool changeLog = true);

// The shared file's log of changed rows: the table rowchanges and, on each table the catalogue
// holds from the file (item, type, goods, knowledge, simple, file, simpletype), triggers that
// record, in the writing transaction itself, the id of every row inserted, updated (its old id
// too when the id changed) or deleted, as (seq, tbl, rid). Every writer of the file records
// there, this program, another workstation's or SQLite's own shell alike, so that a reader that
// finds the file changed reads again only the rows the log names since the last entry it saw
// instead of whole tables. seq only grows (AUTOINCREMENT): the entries after a seq are all there
// when their number is the newest seq (sqlite_sequence) minus it. A trigger keeps the log to
// about its newest kChangeLogKeep entries.
constexpr const char* kChangeLogTable = "rowchanges";
constexpr int kChangeLogKeep = 200000;
// The tables whose changes the log records.
const QList<const char*>& ChangeLogTables();
// The log's table and triggers as SQLite keeps them in sqlite_master (type, name, sql).
struct ChangeLogObject {
    QString type, name, sql;
};
const QList<ChangeLogObject>& ChangeLogObjects();
// The statements that add the log's table and triggers to a file (each IF NOT EXISTS: a file that
// has them keeps them as they are).
QStringList ChangeLogStatements();

// The table or view of this database with this name (letter case ignored), or nullptr.
const DbTableDef* FindSchemaTable(DbKind kind, const QString& name);
// True when the table or view has the column (letter case ignored).
bool SchemaHasColumn(const DbTableDef& table, const QString& column);

// Throw DbError(kDbErrorBadName) when the name is not a table/view of the database, or the column
// not a column of it. Return the table's definition, and the column's name as the schema spells it.
const DbTableDef& RequireSchemaTable(DbKind kind, const QString& name, bool allowViews = true);
const QString& RequireSchemaColumn(const DbTableDef& table, const QString& column);

// The category table whose row a column of a table names (knowledge.typeid: type,
// knowledge.goodsid: goods, simple.typeid: simpletype, ...), or nullptr for any other column.
const char* SchemaCategoryTable(const QString& table, const QString& column);

// The names of the four roots of the knowledge tree, ids 1 to 4.
QStringList ItemRootNames();
