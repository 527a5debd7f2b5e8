#pragma once
// Database files for the tests of backup, restore and compaction, made and read through SQLite's
// own interface (so the helper program and the benchmark can use them too): statements run on a
// file, knowledge rows with pictures, a digest of every row of a file, its integrity check.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <stdexcept>

#include "data/db_schema.h"

namespace qvtest {

class SqliteHandle {
public:
    explicit SqliteHandle(const QString& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string e = sqlite3_errmsg(db);
            sqlite3_close(db);
            throw std::runtime_error("cannot open " + path.toStdString() + ": " + e);
        }
        sqlite3_busy_timeout(db, 10000);
    }
    ~SqliteHandle() { sqlite3_close_v2(db); }
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;
    void exec(const QString& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string e = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(sql.toStdString() + ": " + e);
        }
    }
    sqlite3* db = nullptr;
};

inline void ExecOnFile(const QString& path, const QString& sql)
{
    SqliteHandle(path).exec(sql);
}

// `count` knowledge rows named "<prefix><n>"; every picEvery-th row gets a picture of picBytes
// bytes (picEvery 0: none). One transaction.
inline void AddKnowledgeRows(const QString& path, const QString& prefix, int count, int picEvery, int picBytes)
{
    SqliteHandle h(path);
    h.exec("BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h.db, "INSERT INTO knowledge (name, description, typeid, goodsid, pic) VALUES (?, ?, 1, 1, ?)",
                       -1, &st, nullptr);
    QByteArray pic(picBytes, '\0');
    for (int i = 0; i < count; ++i) {
        const QByteArray name = (prefix + QString::number(i)).toUtf8();
        const QByteArray description = QByteArray("说明 ") + name + QByteArray(200, 'x');
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, description.constData(), int(description.size()), SQLITE_TRANSIENT);
        if (picEvery > 0 && i % picEvery == 0) {
            for (int b = 0; b < picBytes; ++b)
                pic[b] = char((b * 31 + i * 7) & 0xFF);
            sqlite3_bind_blob(st, 3, pic.constData(), int(pic.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(st, 3);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(h.db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    h.exec("COMMIT");
}

// A digest of every row of every table of the kind's format, in row order; "" when the file
// cannot be read.
inline QByteArray RowsDigest(const QString& path, DbKind kind)
{
    try {
        SqliteHandle h(path, SQLITE_OPEN_READONLY);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        h.exec("BEGIN");
        for (const DbTableDef& t : SchemaTables(kind)) {
            if (t.isView)
                continue;
            const QByteArray sql = QByteArray("SELECT * FROM \"") + t.name + "\" ORDER BY rowid";
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h.db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                return {};
            hash.addData(QByteArray(t.name));
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    const int type = sqlite3_column_type(st, c);
                    hash.addData(QByteArray::number(type));
                    const void* bytes = sqlite3_column_blob(st, c);
                    hash.addData(QByteArrayView(static_cast<const char*>(bytes), sqlite3_column_bytes(st, c)));
                }
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                return {};
        }
        h.exec("COMMIT");
        return hash.result().toHex();
    } catch (const std::exception&) {
        return {};
    }
}

// "ok", or what PRAGMA integrity_check (or opening) reports.
inline QString IntegrityOf(const QString& path)
{
    try {
        SqliteHandle h(path, SQLITE_OPEN_READWRITE);  // read-write: a journal left behind is rolled back
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(h.db));
        QString out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (rc != SQLITE_DONE)
            out += QString::fromUtf8(sqlite3_errmsg(h.db));
        sqlite3_finalize(st);
        return out;
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

}  // namespace qvtest
