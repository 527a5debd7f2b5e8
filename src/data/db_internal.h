#pragma once
// What the files of the database layer share among themselves, and no code outside it uses: the
// write counters the sessions raise, the test that tells a read from a write, and the quoting of
// a table or column name the schema has checked.
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>

#include "data/database.h"

namespace dbdetail {

// The tables of the file that a statement names as a word (letter case ignored), as bits of their
// places in SchemaTables; every table when it names none (a statement we cannot place).
uint32_t WrittenTables(DbKind kind, const QString& sql);
// Raises the file's counter and those of the tables in `tables` (bits as WrittenTables gives them).
void RaiseWriteCounts(DbKind kind, uint32_t tables);
// A statement that only reads: one that starts with SELECT (anything else counts as a write).
bool IsReadStatement(const QString& sql);
// The record of commits of the sessions' connection (DbOwnCommitCount): BeginOwnCommit before a
// COMMIT (or a statement that commits by itself) starts, EndOwnCommit once it has ended, with the
// commit's record when it changed rows and every change is in the record.
void BeginOwnCommit(DbKind kind);
void EndOwnCommit(DbKind kind, const std::optional<DbOwnCommit>& record);
// What a written statement changed, added to `into`: the one row it names by id (`insertedId` for
// an insert of one row), or its tables whole.
void NoteWrittenRows(DbOwnCommit& into, DbKind kind, const QString& sql, const QVariantList& params,
                     std::optional<qint64> insertedId);
// A table or column name in double quotes; the name comes from the schema in code.
QString QuoteName(const QString& name);

}  // namespace dbdetail
