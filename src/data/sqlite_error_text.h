#pragma once
// What the user reads of a failure SQLite reports: SQLite's texts are English, and they stand in
// the program's Chinese messages after its number ("错误号为：5" ... "错误描述为：数据库已被锁定").
#include <QSqlError>
#include <QString>

#include "data/database.h"

// A failure of Qt's driver that comes without a code of SQLite's.
constexpr int kDbErrorDriver = 1;

// A Chinese text for each of SQLite's result codes (an extended code by its primary code, its low
// byte), or SQLite's own text after a Chinese lead-in for a code this program does not know; a
// trigger's own refusal (RAISE) keeps its text after the Chinese one.
QString SqliteErrorText(int code, const QString& sqliteText);
// A failure of Qt SQL as DbError: SQLite's code with SqliteErrorText, or the driver's text after a
// Chinese lead-in (number kDbErrorDriver) when SQLite gave no code.
DbError DbErrorOf(const QSqlError& error, const QString& sql = {});
