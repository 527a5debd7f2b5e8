// The catalogue's connections, the reading of its tables and the checks that keep them current.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "catalogue/catalogue.h"
#include "data/busy_wait.h"
#include "data/database.h"
#include "data/sqlite_error_text.h"

std::function<void(CatalogueTable)> g_catalogueReadPartEnded;

namespace {

constexpr int kCantOpen = SQLITE_CANTOPEN;

struct TableInfo {
    CatalogueTable table;
    DbKind db;
    const char* name;
};

constexpr std::array<TableInfo, kCatalogueTableCount> kTables{{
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

const TableInfo& Info(CatalogueTable t)
{
    return kTables[size_t(t)];
}

QString Described(const QString& text, const QString& path)
{
    return text + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）");
}

// ---- reading values ----------------------------------------------------------------------------

// A column's text, decoded from UTF-8 once.
QString TextAt(sqlite3_stmt* s, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, column)) : QString();
}

// The column as text the way the lists show it: what Qt's SQLite driver hands the statements of
// query_list.h turned into text (a real in its shortest form, an integer in decimal, a blob's
// bytes as UTF-8, Null as "").
QString ShownText(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, column)).toString();
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(s, column));
    }
    default: return TextAt(s, column);
    }
}

// The column as an integer the way the lists read it (QVariant::toInt of the driver's value).
int ShownInt(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(s, column))).toInt();
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, column)).toInt();
    default: return QVariant(ShownText(s, column)).toInt();
    }
}

SqlValue ValueAt(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return SqlValue();
    case SQLITE_INTEGER: return SqlValue::Integer(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT: return SqlValue::Real(sqlite3_column_double(s, column));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
        return SqlValue::OfText(SqlValue::Blob, QString::fromLatin1(p, sqlite3_column_bytes(s, column)));
    }
    default: return SqlValue::OfText(SqlValue::Text, TextAt(s, column));
    }
}

void ReadName(CatalogueEntry& e, CatalogueEntryTexts& texts, sqlite3_stmt* s, int column)
{
    e.nameNull = sqlite3_column_type(s, column) == SQLITE_NULL;
    texts.name = ShownText(s, column);
    // LIKE compares SQLite's own text of the value; for text (nearly every name) that is the same.
    texts.nameFolded = FoldAscii(sqlite3_column_type(s, column) == SQLITE_FLOAT ? TextAt(s, column) : texts.name);
}

void ReadPycode(CatalogueEntry& e, CatalogueEntryTexts& texts, sqlite3_stmt* s, int column)
{
    e.pycodeNull = sqlite3_column_type(s, column) == SQLITE_NULL;
    texts.pycodeFolded = e.pycodeNull ? QString() : FoldAscii(TextAt(s, column));
}

// The statement that reads a table: only the fields the catalogue holds, by place; the picture or
// stored file only as whether there is one (typeof() reads the row header, not the value).
const char* LoadSql(CatalogueTable t)
{
    switch (t) {
    case CatalogueTable::Item: return "select id,name from item";
    case CatalogueTable::SimpleType: return "select id,name from simpletype";
    case CatalogueTable::PersonalType: return "select id,name from personaltype";
    case CatalogueTable::Type: return "select id,name,pycode,itemid,flag,url,serialnum,usetime from type";
    case CatalogueTable::Goods: return "select id,name,typeid,serialnum,usetime from goods";
    case CatalogueTable::Knowledge:
        return "select id,name,pycode,typeid,goodsid,commonflag,serialnum,bigserialnum,littleserialnum,"
               "commonserialnum,usetime,typeof(pic)<>'null' from knowledge";
    case CatalogueTable::Simple: return "select id,name,pycode,typeid,serialnum,typeserialnum,usetime from simple";
    case CatalogueTable::File:
        return "select id,name,pycode,typeid,extname,serialnum,typeserialnum,usetime,typeof(file)<>'null' from file";
    case CatalogueTable::Tools:
        return "select id,name,pycode,typeid,type,path,serialnum,typeserialnum,usetime from tools";
    case CatalogueTable::Personal:
        return "select id,name,pycode,typeid,serialnum,typeserialnum,usetime,typeof(pic)<>'null' from personal";
    }
    return "";
}

// Reads a row's values into `e` and its texts into `texts`.
void ReadEntry(CatalogueTable t, sqlite3_stmt* s, CatalogueEntry& e, CatalogueEntryTexts& texts)
{
    e.id = sqlite3_column_int64(s, 0);
    ReadName(e, texts, s, 1);
    switch (t) {
    case CatalogueTable::Item:
    case CatalogueTable::SimpleType:
    case CatalogueTable::PersonalType: break;
    case CatalogueTable::Type:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        e.flag = ValueAt(s, 4);
        texts.flagText = ShownText(s, 4).trimmed();
        texts.url = ShownText(s, 5);
        e.serial = ValueAt(s, 6);
        e.useTime = ValueAt(s, 7);
        break;
    case CatalogueTable::Goods:
        e.typeId = ValueAt(s, 2);
        e.serial = ValueAt(s, 3);
        e.useTime = ValueAt(s, 4);
        break;
    case CatalogueTable::Knowledge:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        e.goodsId = ValueAt(s, 4);
        e.flag = ValueAt(s, 5);
        e.serial = ValueAt(s, 6);
        e.bigSerial = ValueAt(s, 7);
        e.littleSerial = ValueAt(s, 8);
        e.commonSerial = ValueAt(s, 9);
        e.useTime = ValueAt(s, 10);
        e.hasPicture = sqlite3_column_int(s, 11) != 0;
        break;
    case CatalogueTable::Simple:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        e.serial = ValueAt(s, 4);
        e.typeSerial = ValueAt(s, 5);
        e.useTime = ValueAt(s, 6);
        break;
    case CatalogueTable::File:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        texts.extra = ShownText(s, 4);
        e.serial = ValueAt(s, 5);
        e.typeSerial = ValueAt(s, 6);
        e.useTime = ValueAt(s, 7);
        e.hasPicture = sqlite3_column_int(s, 8) != 0;
        break;
    case CatalogueTable::Tools:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        e.toolType = int16_t(std::clamp(ShownInt(s, 4), -32768, 32767));
        texts.extra = ShownText(s, 5);
        e.serial = ValueAt(s, 6);
        e.typeSerial = ValueAt(s, 7);
        e.useTime = ValueAt(s, 8);
        break;
    case CatalogueTable::Personal:
        ReadPycode(e, texts, s, 2);
        e.typeId = ValueAt(s, 3);
        e.serial = ValueAt(s, 4);
        e.typeSerial = ValueAt(s, 5);
        e.useTime = ValueAt(s, 6);
        e.hasPicture = sqlite3_column_int(s, 7) != 0;
        break;
    }
}

// Reads a row on its own: its texts in a string of its own.
void ReadEntry(CatalogueTable t, sqlite3_stmt* s, CatalogueEntry& e)
{
    CatalogueEntryTexts texts;
    ReadEntry(t, s, e, texts);
    texts.applyTo(e);
}

// The description statement of a kind whose description is read by id (nullptr for the others).
const char* DescriptionSql(QueryRowKind kind)
{
    switch (kind) {
    case QueryRowKind::Knowledge: return "select description from knowledge where id=?";
    case QueryRowKind::Affair:
    case QueryRowKind::Express: return "select description from type where id=?";
    case QueryRowKind::Personal: return "select description from personal where id=?";
    default: return nullptr;
    }
}

// Rows a read on a connection of its own takes in one read transaction. A commit waits until no
// connection reads its file: a whole table read at once (a million rows, seconds) kept this
// program's own saves and other workstations' commits waiting past their busy wait. Read in parts,
// a commit waits for one part at the most. A commit between two parts changes the file's
// data_version, so such rows are never taken (Ahead::current).
constexpr int kRowsPerReadPart = 5000;

// The statement of Catalogue::RowsWhere: the table's read with "column=?1", in parts: the rows
// whose row id lies in ?2..?3, in the order of their row ids, at most ?4 of them (-1: all). The
// row id comes last, after the fields ReadEntry takes by place.
QByteArray RowsWhereSql(CatalogueTable t, Catalogue::Column column)
{
    const char* name = column == Catalogue::Column::CommonFlag ? "commonflag" : "goodsid";
    QByteArray sql = LoadSql(t);
    sql.insert(sql.lastIndexOf(" from "), ",rowid");
    return sql + " where " + name + "=?1 and rowid>=?2 and rowid<=?3 order by rowid limit ?4";
}

// The lowest and highest row id of a table (from the ends of its b-tree); false for an empty
// table, or with *rc set when they cannot be asked.
bool RowIdBounds(sqlite3* db, CatalogueTable t, sqlite3_int64* low, sqlite3_int64* high, int* rc)
{
    sqlite3_int64* bounds[2] = {low, high};
    const char* ask[2] = {"select min(rowid) from ", "select max(rowid) from "};
    bool any = true;
    for (int i = 0; i < 2 && *rc == SQLITE_OK; ++i) {
        const QByteArray sql = QByteArray(ask[i]) + Info(t).name;
        sqlite3_stmt* s = nullptr;
        *rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
        if (*rc == SQLITE_OK && (*rc = sqlite3_step(s)) == SQLITE_ROW) {
            any = any && sqlite3_column_type(s, 0) != SQLITE_NULL;
            *bounds[i] = sqlite3_column_int64(s, 0);
            *rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
    }
    return *rc == SQLITE_OK && any;
}

// Row ids a part of RowsWhere's read over a column without an index (commonflag) goes through:
// such a read looks at every row of its range, whether it matches or not.
constexpr sqlite3_int64 kRowIdsPerScanPart = 20000;

// Reads the rows of each value on `db` and leaves them in the table's order, each once. The read
// is made in parts, each a read transaction of its own (a statement run to its end), so that no
// other connection's commit waits for all of it: over an indexed column (goodsid) parts of
// kRowsPerReadPart rows, over one without an index (commonflag) ranges of kRowIdsPerScanPart row
// ids. SQLITE_OK, or the result code of the step that failed.
int ReadRowsWhere(sqlite3* db, CatalogueTable t, Catalogue::Column column, const std::vector<int64_t>& values,
                  std::vector<CatalogueEntry>& rows)
{
    constexpr sqlite3_int64 kLast = std::numeric_limits<sqlite3_int64>::max();
    const bool indexed = column == Catalogue::Column::GoodsId;
    sqlite3_int64 low = std::numeric_limits<sqlite3_int64>::min(), high = kLast;
    int rc = SQLITE_OK;
    if (!indexed && !RowIdBounds(db, t, &low, &high, &rc))
        return rc;  // an empty table, or the failure
    const QByteArray sql = RowsWhereSql(t, column);
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    const int rowidColumn = sqlite3_column_count(s) - 1;
    for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
        sqlite3_int64 from = low;
        for (;;) {
            const sqlite3_int64 to = indexed || high - from < kRowIdsPerScanPart ? high : from + kRowIdsPerScanPart - 1;
            sqlite3_bind_int64(s, 1, values[i]);
            sqlite3_bind_int64(s, 2, from);
            sqlite3_bind_int64(s, 3, to);
            sqlite3_bind_int(s, 4, indexed ? kRowsPerReadPart : -1);
            int read = 0;
            sqlite3_int64 last = from;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                rows.emplace_back();
                ReadEntry(t, s, rows.back());
                last = sqlite3_column_int64(s, rowidColumn);
                ++read;
            }
            if (rc != SQLITE_DONE)
                break;
            rc = sqlite3_reset(s);  // ends the part's read
            if (g_catalogueReadPartEnded)
                g_catalogueReadPartEnded(t);
            const bool done = indexed ? read < kRowsPerReadPart || last == kLast : to == high;
            if (rc != SQLITE_OK || done)
                break;
            from = indexed ? last + 1 : to + 1;
        }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_OK)
        return rc;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.id < b.id; });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.id == b.id; }),
               rows.end());
    return SQLITE_OK;
}

// The same on a connection of its own, opened and closed here: what a prefetch runs on its thread.
// Everything it uses comes in by value. Throws on any failure.
std::vector<CatalogueEntry> ReadRowsWhereAlone(const QString& path, int busyMs, CatalogueTable t,
                                               Catalogue::Column column, const std::vector<int64_t>& values)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error("no database file");
    sqlite3* db = nullptr;
    std::vector<CatalogueEntry> rows;
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        SetBusyWait(db, busyMs);
        rc = sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = ReadRowsWhere(db, t, column, values, rows);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("read failed");
    return rows;
}


// The most rows a table's read makes room for at once (a row id far beyond the rows' number, set
// by another program, must not ask for more): beyond it, the rows' vector grows as they come.
constexpr sqlite3_int64 kMostRowsReserved = sqlite3_int64(1) << 22;

// A whole table, read on `db` in the table's order; SQLite's result code. With partRows 0 it is
// one statement, in the caller's transaction; otherwise parts of that many rows in the order of
// their row ids, each in a read transaction of its own.
int LoadTableRows(sqlite3* db, CatalogueTable t, std::vector<CatalogueEntry>& rows, int partRows = 0)
{
    // Room for the rows before they are read, so that the entries are not moved while it grows.
    // The highest row id bounds their number and is read from the end of the table's b-tree (a
    // page or two); a count(*) would walk every page of the table in one read, which at a million
    // rows holds the file for a second or more. Room that rows never take is never touched.
    size_t expected = 16;
    {
        const QByteArray sql = QByteArray("select max(rowid) from ") + Info(t).name;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            expected = size_t(std::clamp<sqlite3_int64>(sqlite3_column_int64(s, 0), 16, kMostRowsReserved));
        sqlite3_finalize(s);
    }
    sqlite3_stmt* s = nullptr;
    QByteArray sql = LoadSql(t);
    if (partRows > 0) {
        // The row id comes last, after the fields ReadEntry takes by place.
        sql.insert(sql.lastIndexOf(" from "), ",rowid");
        sql += " where rowid>=?1 order by rowid limit ?2";
    }
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return rc;
    }
    rows.reserve(expected);
    // The rows' texts go into one string of the table, shared out once every row is read.
    CatalogueTableTexts tableTexts;
    tableTexts.reserve(expected);
    const int rowidColumn = sqlite3_column_count(s) - 1;
    sqlite3_int64 from = std::numeric_limits<sqlite3_int64>::min();
    for (;;) {
        if (partRows > 0) {
            rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                break;
            sqlite3_bind_int64(s, 1, from);
            sqlite3_bind_int(s, 2, partRows);
        }
        int read = 0;
        sqlite3_int64 last = from;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            rows.emplace_back();
            CatalogueEntryTexts texts;
            ReadEntry(t, s, rows.back(), texts);
            tableTexts.add(texts, rows.back());
            if (partRows > 0)
                last = sqlite3_column_int64(s, rowidColumn);
            ++read;
        }
        sqlite3_reset(s);
        if (partRows <= 0)
            break;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);  // ends the part's read
        if (g_catalogueReadPartEnded)
            g_catalogueReadPartEnded(t);
        if (rc != SQLITE_DONE || read < partRows || last == std::numeric_limits<sqlite3_int64>::max())
            break;
        from = last + 1;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return rc;
    tableTexts.share(rows);
    return SQLITE_OK;
}

// The highest row id of a table (from the end of its b-tree: a page or two read), which bounds the
// number of its rows (0 for an empty table); -1 when it cannot be asked.
sqlite3_int64 LastRowId(sqlite3* db, CatalogueTable t, int* rc = nullptr)
{
    const QByteArray sql = QByteArray("select max(rowid) from ") + Info(t).name;
    sqlite3_stmt* s = nullptr;
    sqlite3_int64 last = -1;
    int result = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_step(s);
    if (result == SQLITE_ROW)
        last = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    if (rc)
        *rc = result;
    return last;
}

// SQLite's change counter of the file (bytes 24..27 of its header), which every commit raises by
// one in a rollback journal's mode; read through the connection's own handle of the file, inside
// a read transaction (which keeps it as it is). False when it cannot be read, or the file keeps a
// write-ahead log (byte 18 is 2), whose commits leave the counter as it is.
bool ReadChangeCounter(sqlite3* db, uint32_t* counter)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    unsigned char b[10] = {};
    if (file->pMethods->xRead(file, b, sizeof b, 18) != SQLITE_OK || b[0] != 1)
        return false;
    *counter = uint32_t(b[6]) << 24 | uint32_t(b[7]) << 16 | uint32_t(b[8]) << 8 | uint32_t(b[9]);
    return true;
}

// The same on a connection of its own, in parts (kRowsPerReadPart), opened and closed here: what a
// read ahead runs on its thread. Throws DbError on any failure, naming the file as a read of the
// catalogue's own connection would.
std::shared_ptr<const std::vector<CatalogueEntry>> LoadTableAlone(const QString& path, int busyMs, CatalogueTable t)
{
    const QByteArray file = QFile::encodeName(path);
    sqlite3* db = nullptr;
    auto rows = std::make_shared<std::vector<CatalogueEntry>>();
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        SetBusyWait(db, busyMs);
        rc = LoadTableRows(db, t, *rows, kRowsPerReadPart);
    }
    if (rc != SQLITE_OK) {
        // The failure's own code: a part's read that failed is ended with a COMMIT, which leaves
        // the connection's error code at "not an error".
        const bool told = db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff);
        const int code = told ? sqlite3_extended_errcode(db) : rc;
        const QString text = told ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DbError(code, Described(SqliteErrorText(code, text), path), QString::fromUtf8(LoadSql(t)));
    }
    sqlite3_close_v2(db);
    return rows;
}

}  // namespace

// ---- the catalogue's state ---------------------------------------------------------------------

struct Catalogue::State {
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
        // Since when, and till when, a glance (glanceVersion) has found the file locked, in one
        // run of glances a moment apart.
        std::optional<std::chrono::steady_clock::time_point> lockedSince, lockedLast;
    };
    struct Table {
        bool stale = true;
        uint64_t writes = 0;  // DbTableWriteCount when it was read
        // A read ahead of the table ended after another connection had committed to the file
        // since it began; no read ahead of it has been taken since.
        bool overtaken = false;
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
        std::shared_future<std::shared_ptr<const std::vector<CatalogueEntry>>> rows;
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
        bool done() const { return rows.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    };
    std::optional<Ahead> ahead[kCatalogueTableCount];
    // Reads ahead that were replaced while still running: left to end on their threads, never
    // waited for on this one (but by Reset and the destructor).
    std::vector<std::shared_future<std::shared_ptr<const std::vector<CatalogueEntry>>>> dropped;

    // A read ahead of the table that begins now, with the file's state as the connection sees it.
    void startAhead(File& f, CatalogueTable table, sqlite3_int64 version, uint64_t writes)
    {
        std::optional<Ahead>& slot = ahead[int(table)];
        const QString path = f.path;
        const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
        drop(slot);  // one a table: one not taken is dropped, still running or not
        slot = Ahead{table, path, f.connection, version, writes,
                     std::async(std::launch::async, [path, busyMs, table] {
                         return LoadTableAlone(path, busyMs, table);
                     }).share()};
    }

    void drop(std::optional<Ahead>& slot)
    {
        dropped.erase(std::remove_if(dropped.begin(), dropped.end(),
                                     [](const auto& r) {
                                         return r.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                     }),
                      dropped.end());
        if (slot && !slot->done())
            dropped.push_back(std::move(slot->rows));
        slot.reset();
    }

    File& file(DbKind kind) { return files[kind == DbKind::Shared ? 0 : 1]; }

    void close(File& f)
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
        markStale(f.kind);
    }

    void markStale(DbKind kind)
    {
        for (const TableInfo& t : kTables)
            if (t.db == kind)
                tables[int(t.table)].stale = true;
    }

    DbError error(File& f, const QString& sql)
    {
        const int code = f.db ? sqlite3_extended_errcode(f.db) : SQLITE_NOMEM;
        const QString text = f.db ? QString::fromUtf8(sqlite3_errmsg(f.db)) : QStringLiteral("out of memory");
        return DbError(code, Described(SqliteErrorText(code, text), f.path), sql);
    }

    // Throws the connection's error, closing the connection first so the next search starts over.
    [[noreturn]] void fail(File& f, const QString& sql)
    {
        DbError e = error(f, sql);
        close(f);
        throw e;
    }

    sqlite3_stmt* prepare(File& f, const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(f.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            fail(f, QString::fromUtf8(sql));
        }
        return s;
    }

    void exec(File& f, const char* sql)
    {
        if (sqlite3_exec(f.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(f, QString::fromUtf8(sql));
    }

    // The connection is open on this file: the one of this name that was read, not another put
    // in its place.
    static bool openOn(const File& f, const QString& path, const struct stat& st)
    {
        return f.db && f.path == path && f.device == st.st_dev && f.inode == st.st_ino;
    }

    // PRAGMA data_version of the file's open connection; false when it cannot be asked.
    static bool askVersion(File& f, sqlite3_int64* version)
    {
        sqlite3_reset(f.version);
        const bool asked = sqlite3_step(f.version) == SQLITE_ROW;
        if (asked)
            *version = sqlite3_column_int64(f.version, 0);
        sqlite3_reset(f.version);
        return asked;
    }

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
    static int glanceStep(File& f, sqlite3_stmt* s)
    {
        return glance(f, [s] { return sqlite3_step(s); });
    }

    static bool lockedOut(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

    enum class Glance { Asked, Locked };
    // PRAGMA data_version without the whole busy wait: Locked while another connection keeps the
    // file locked. Once the glances of one run have found it locked for the busy timeout, the
    // lock's error (naming the file) is thrown, as a read's is after its wait.
    Glance glanceVersion(File& f, sqlite3_int64* version)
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
            if (!f.lockedSince || now - *f.lockedLast > milliseconds(kGlanceRunGapMs))
                f.lockedSince = now;
            f.lockedLast = now;
            if (now - *f.lockedSince < milliseconds(CurrentDbBusyTimeouts().atWorkMs))
                return Glance::Locked;
            f.lockedSince.reset();
        }
        close(f);
        throw e;
    }

    // The file as it is named now, opened; a renamed, replaced or moved file is opened anew and
    // everything read from it is stale. A missing file is an error (never created).
    void open(File& f)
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

    // Takes the file's change counter and the count of own commit records beside the
    // dataVersion just asked, in the same read transaction.
    void noteChanges(File& f)
    {
        f.ownCommits = DbOwnCommitCount(f.kind);
        f.changesKnown = !DbOwnCommitUnderWay(f.kind) && ReadChangeCounter(f.db, &f.changes);
    }

    // When every commit to the file since dataVersion was asked is one of this program's own
    // recorded ones (the change counter moved by their number, no other connection committed in
    // between), the held tables are brought up to the file in `next`: the rows the commits name
    // are read again by id and put in place, the tables they changed otherwise count as stale.
    // False, changing nothing, when some commit is not explained so. In a read transaction.
    bool patchOwnCommits(File& f, std::shared_ptr<CatalogueSnapshot>& next)
    {
        uint32_t changes = 0;
        if (!f.changesKnown || DbOwnCommitUnderWay(f.kind) || !ReadChangeCounter(f.db, &changes))
            return false;
        const uint64_t own = DbOwnCommitCount(f.kind) - f.ownCommits;
        if (own == 0 || own > std::numeric_limits<uint32_t>::max() || uint32_t(changes - f.changes) != own)
            return false;
        const std::optional<QList<DbOwnCommit>> commits = DbOwnCommitsSince(f.kind, f.ownCommits);
        if (!commits || uint64_t(commits->size()) != own)
            return false;
        for (const TableInfo& t : kTables) {
            if (t.db != f.kind)
                continue;
            const QLatin1String name(t.name);
            Table& state = tables[int(t.table)];
            bool whole = false;
            std::vector<int64_t> ids;
            for (const DbOwnCommit& c : *commits) {
                whole = whole || c.wholeTables.contains(name);
                for (const auto& [table, id] : c.rows)
                    if (table == name)
                        ids.push_back(id);
            }
            if (whole)
                state.stale = true;
            if (whole || ids.empty() || state.stale || !next->m_tables[int(t.table)])
                continue;
            next->m_tables[int(t.table)] = patched(f, t.table, *next->m_tables[int(t.table)], ids);
            state.writes = DbTableWriteCount(f.kind, name);
        }
        return true;
    }

    // The held rows with those of `ids` read again by id: a row still there takes its place in
    // the order of ids (the table's order), a row gone is left out.
    std::shared_ptr<const std::vector<CatalogueEntry>> patched(File& f, CatalogueTable t,
                                                               const std::vector<CatalogueEntry>& held,
                                                               std::vector<int64_t> ids)
    {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        const QByteArray sql = QByteArray(LoadSql(t)) + " where id=?";
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(f.db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            fail(f, QString::fromUtf8(sql));
        }
        std::vector<std::optional<CatalogueEntry>> now(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            sqlite3_bind_int64(s, 1, ids[i]);
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW)
                ReadEntry(t, s, now[i].emplace());
            else if (rc != SQLITE_DONE) {
                sqlite3_finalize(s);
                fail(f, QString::fromUtf8(sql));
            }
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        auto rows = std::make_shared<std::vector<CatalogueEntry>>();
        rows->reserve(held.size() + ids.size());
        auto from = held.begin();
        for (size_t i = 0; i < ids.size(); ++i) {
            const auto to = std::lower_bound(from, held.end(), ids[i],
                                             [](const CatalogueEntry& e, int64_t id) { return e.id < id; });
            rows->insert(rows->end(), from, to);
            from = to != held.end() && to->id == ids[i] ? to + 1 : to;
            if (now[i])
                rows->push_back(std::move(*now[i]));
        }
        rows->insert(rows->end(), from, held.end());
        return rows;
    }

    // The same outside a search: brings the held tables of the file up to it in `current` when
    // only this program's own recorded commits changed it. False when they do not explain the
    // change, or the file is locked now (not waited for).
    bool patchNow(File& f)
    {
        if (!f.db || !f.changesKnown || sqlite3_exec(f.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        bool patchedAll = false;
        try {
            sqlite3_int64 version = -1;
            auto next = std::make_shared<CatalogueSnapshot>(*current);
            if (glance(f, [&] { return askVersion(f, &version); }) && version != f.dataVersion &&
                patchOwnCommits(f, next)) {
                f.dataVersion = version;
                noteChanges(f);
                current = std::move(next);
                patchedAll = true;
            }
        } catch (...) {
            if (f.db)
                sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        sqlite3_exec(f.db, "COMMIT", nullptr, nullptr, nullptr);
        return patchedAll;
    }

    // Whether the tables (those of one file) are held as the file has them now: the file is the
    // one read, no connection has committed to it since, and no write of this program named them.
    bool holds(File& f, const std::vector<CatalogueTable>& wanted)
    {
        const QString path = QFileInfo(DbPath(f.kind)).absoluteFilePath();
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !openOn(f, path, st))
            return false;
        // Only a question: a file locked now is not waited for.
        sqlite3_reset(f.version);
        const bool asked = glanceStep(f, f.version) == SQLITE_ROW;
        const sqlite3_int64 version = asked ? sqlite3_column_int64(f.version, 0) : -1;
        sqlite3_reset(f.version);
        return asked && holdsAt(f, wanted, version);
    }

    // The same, with the file open on its connection and its data_version asked now.
    bool holdsAt(File& f, const std::vector<CatalogueTable>& wanted, sqlite3_int64 version)
    {
        if (version != f.dataVersion)
            return false;
        for (CatalogueTable t : wanted) {
            const Table& state = tables[int(t)];
            if (state.stale || !current->m_tables[int(t)] ||
                DbTableWriteCount(f.kind, QLatin1String(Info(t).name)) != state.writes)
                return false;
        }
        return true;
    }

    // Makes the tables current (those of one file).
    void refresh(File& f, const std::vector<CatalogueTable>& wanted, std::shared_ptr<CatalogueSnapshot>& next)
    {
        open(f);
        SetBusyWait(f.db, CurrentDbBusyTimeouts().atWorkMs);
        // One read transaction for the version check and the tables taken from reads ahead; the
        // tables read here are read after it, in parts (each a read transaction of its own), so
        // that no other connection's commit waits for a whole table. A commit between two parts
        // changes data_version from the one asked here: the next ask reads the tables again.
        std::vector<CatalogueTable> readHere;
        bool releasePages = false;
        exec(f, "BEGIN");
        try {
            sqlite3_int64 version = -1;
            if (!askVersion(f, &version))
                fail(f, QStringLiteral("PRAGMA data_version"));
            // A commit by any other connection (another workstation, or this program's own): we
            // cannot tell which table it wrote, but for this program's own recorded commits.
            if (version != f.dataVersion && !patchOwnCommits(f, next))
                markStale(f.kind);
            if (version != f.dataVersion || !f.changesKnown)
                noteChanges(f);
            f.dataVersion = version;
            bool read = false;
            for (CatalogueTable t : wanted) {
                Table& state = tables[int(t)];
                const uint64_t writes = DbTableWriteCount(f.kind, QLatin1String(Info(t).name));
                if (writes != state.writes)
                    state.stale = true;
                if (!state.stale && next->m_tables[int(t)])
                    continue;
                bool overtaken = false;
                next->m_tables[int(t)] = takeAhead(f, t, version, writes, &overtaken);
                if (!next->m_tables[int(t)]) {
                    readHere.push_back(t);
                    state.overtaken = false;
                }
                read = true;
                state.stale = overtaken;
                state.writes = writes;
            }
            releasePages = read;
        } catch (...) {
            if (f.db)
                sqlite3_exec(f.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        exec(f, "COMMIT");
        for (CatalogueTable t : readHere)
            next->m_tables[int(t)] = load(f, t);
        // The pages a table read went through are not read again until the next change: the
        // connection keeps none of them (a description read by id reads its few pages anew).
        if (releasePages)
            sqlite3_db_release_memory(f.db);
    }

    std::shared_ptr<const std::vector<CatalogueEntry>> load(File& f, CatalogueTable t)
    {
        auto rows = std::make_shared<std::vector<CatalogueEntry>>();
        const int rc = LoadTableRows(f.db, t, *rows, kRowsPerReadPart);
        if (rc != SQLITE_OK) {
            // A part's read that failed is ended with a COMMIT, which leaves the connection's
            // error code at "not an error": the failure's own code then.
            if ((sqlite3_extended_errcode(f.db) & 0xff) == (rc & 0xff))
                fail(f, QString::fromUtf8(LoadSql(t)));
            DbError e(rc, Described(SqliteErrorText(rc, QString::fromUtf8(sqlite3_errstr(rc))), f.path),
                      QString::fromUtf8(LoadSql(t)));
            close(f);
            throw e;
        }
        ++reads;
        ++readsHere[int(t)];
        return rows;
    }

    // The rows a read ahead made of the table, when the file is still as it was when the read
    // began (the connection asked then is still open on it, no connection has committed to it and
    // no write of this program named the table since: the read saw what a read now would see);
    // nullptr otherwise, or when it failed.
    std::shared_ptr<const std::vector<CatalogueEntry>> takeAhead(File& f, CatalogueTable t,
                                                                 sqlite3_int64 version, uint64_t writes, bool* stale)
    {
        std::optional<Ahead>& slot = ahead[int(t)];
        if (!slot)
            return nullptr;
        Ahead a = std::move(*slot);
        slot.reset();
        const bool current = a.current(f, version, writes);
        if (!current && !(a.takenOvertaken && a.overtaken(f, writes)))
            return nullptr;  // waited for and dropped
        try {
            std::shared_ptr<const std::vector<CatalogueEntry>> rows = a.rows.get();
            ++reads;
            // Rows of a file that changed while they were read: read again at the next ask, and
            // the next read taken as it ends.
            tables[int(t)].overtaken = !current;
            *stale = !current;
            return rows;
        } catch (...) {
            return nullptr;  // read again here, where a failure is reported as every read's is
        }
    }
};

Catalogue::Catalogue() : m(std::make_unique<State>()), m_recent(NewRecentSearches()) {}

Catalogue::~Catalogue()
{
    for (State::File& f : m->files)
        m->close(f);
}

std::shared_ptr<const CatalogueSnapshot> Catalogue::Snapshot(std::initializer_list<CatalogueTable> tables)
{
    return Snapshot(std::vector<CatalogueTable>(tables));
}

std::shared_ptr<const CatalogueSnapshot> Catalogue::Snapshot(const std::vector<CatalogueTable>& tables)
{
    auto next = std::make_shared<CatalogueSnapshot>(*m->current);
    for (State::File& f : m->files) {
        std::vector<CatalogueTable> wanted;
        for (CatalogueTable t : tables)
            if (Info(t).db == f.kind && std::find(wanted.begin(), wanted.end(), t) == wanted.end())
                wanted.push_back(t);
        if (!wanted.empty())
            m->refresh(f, wanted, next);
    }
    bool same = true;
    for (int i = 0; i < kCatalogueTableCount; ++i)
        same = same && next->m_tables[i] == m->current->m_tables[i];
    if (!same)
        m->current = std::move(next);
    return m->current;
}

bool Catalogue::Holds(std::initializer_list<CatalogueTable> tables)
{
    for (State::File& f : m->files) {
        std::vector<CatalogueTable> wanted;
        for (CatalogueTable t : tables)
            if (Info(t).db == f.kind)
                wanted.push_back(t);
        if (!wanted.empty() && !m->holds(f, wanted))
            return false;
    }
    return true;
}

std::vector<CatalogueEntry> Catalogue::RowsWhere(CatalogueTable table, Column column,
                                                const std::vector<int64_t>& values)
{
    std::vector<CatalogueEntry> rows;
    if (values.empty())
        return rows;
    const QString path = QFileInfo(DbPath(Info(table).db)).absoluteFilePath();
    if (m->prefetch) {
        State::Prefetch p = std::move(*m->prefetch);
        m->prefetch.reset();
        if (p.table == table && p.column == column && p.values == values && p.path == path) {
            try {
                return p.rows.get();
            } catch (...) {
                // Read here, where a failure is reported as every read's is.
            }
        }
    }
    State::File& f = m->file(Info(table).db);
    m->open(f);
    ++m->rowReadsHere[int(table)];
    SetBusyWait(f.db, CurrentDbBusyTimeouts().atWorkMs);
    const QByteArray sql = RowsWhereSql(table, column);
    if (ReadRowsWhere(f.db, table, column, values, rows) != SQLITE_OK)
        m->fail(f, QString::fromUtf8(sql));  // closing the connection ends the transaction
    return rows;
}

void Catalogue::ReadAhead(CatalogueTable table)
{
    State::File& f = m->file(Info(table).db);
    m->open(f);
    sqlite3_int64 version = -1;
    if (!State::askVersion(f, &version))
        m->fail(f, QStringLiteral("PRAGMA data_version"));
    const uint64_t writes = DbTableWriteCount(f.kind, QLatin1String(Info(table).name));
    std::optional<State::Ahead>& slot = m->ahead[int(table)];
    if (slot && slot->current(f, version, writes))
        return;  // the read under way (or done) already sees the file as it is
    m->startAhead(f, table, version, writes);
}

bool Catalogue::ReadingAhead() const
{
    for (const std::optional<State::Ahead>& a : m->ahead)
        if (a && !a->done())
            return true;
    return false;
}

bool Catalogue::ReadingAhead(CatalogueTable table) const
{
    const std::optional<State::Ahead>& a = m->ahead[int(table)];
    return a && !a->done();
}

bool Catalogue::ReadyOrReadAhead(const std::vector<CatalogueTable>& tables, int64_t readHereRows)
{
    bool ready = true;
    for (CatalogueTable t : tables) {
        State::File& f = m->file(Info(t).db);
        m->open(f);
        // A file another connection keeps locked is asked again at the next call, not waited for.
        sqlite3_int64 version = -1;
        if (m->glanceVersion(f, &version) == State::Glance::Locked) {
            ready = false;
            continue;
        }
        if (m->holdsAt(f, {t}, version))
            continue;
        // Changed by this program's own commits alone: the rows they name are read by id here.
        if (version != f.dataVersion && m->patchNow(f) && m->holdsAt(f, {t}, f.dataVersion))
            continue;
        const uint64_t writes = DbTableWriteCount(f.kind, QLatin1String(Info(t).name));
        std::optional<State::Ahead>& slot = m->ahead[int(t)];
        State::Table& state = m->tables[int(t)];
        if (slot) {
            const bool current = slot->current(f, version, writes);
            // A file that other connections commit to all the time (each workstation's use
            // counters) never stays as it is for the whole read of a large table in parts. A read
            // they overtake is made again at once; when the next one is overtaken too, it is let
            // end and its rows are taken as they were read. The table then counts as changed and
            // is read again at the next ask.
            const bool settling = !current && state.overtaken && slot->overtaken(f, writes);
            if (current || settling || slot->takenOvertaken) {
                if (!slot->done()) {
                    ready = false;
                    continue;
                }
                // A read aside that failed is never made again on this thread. One that met a
                // lock past its wait begins again: the file is free now (a lock that lasts is
                // found and reported by the glances above). Any other failure (a damaged file) is
                // reported, once.
                try {
                    (void)slot->rows.get();
                    if (!current)
                        slot->takenOvertaken = true;
                } catch (const DbError& e) {
                    const bool locked = State::lockedOut(e.number());
                    slot.reset();
                    if (!locked)
                        throw;
                    m->startAhead(f, t, version, writes);
                    ready = false;
                } catch (...) {
                    // Read where it is asked, which reports it as every read's failure is.
                }
                continue;
            }
            if (slot->overtaken(f, writes))
                state.overtaken = true;
        }
        // A small table is read where it is asked: a few milliseconds, less than the wait for a
        // thread would cost. So is one whose size cannot be asked but for a lock: the
        // Snapshot's read reports why.
        if (readHereRows >= 0) {
            int rc = SQLITE_OK;
            const sqlite3_int64 last = State::glance(f, [&] { return LastRowId(f.db, t, &rc); });
            if (State::lockedOut(rc)) {
                ready = false;
                continue;
            }
            if (last <= readHereRows)
                continue;
        }
        m->startAhead(f, t, version, writes);
        ready = false;
    }
    return ready;
}

void Catalogue::PrefetchRowsWhere(CatalogueTable table, Column column, const std::vector<int64_t>& values)
{
    const QString path = QFileInfo(DbPath(Info(table).db)).absoluteFilePath();
    const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
    m->prefetch.reset();  // one at a time: a prefetch not taken is waited for and dropped
    m->prefetch = State::Prefetch{table, column, values, path,
                                  std::async(std::launch::async, [path, busyMs, table, column, values] {
                                      return ReadRowsWhereAlone(path, busyMs, table, column, values);
                                  })};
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
        a.reset();
    m->dropped.clear();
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

Catalogue& TheCatalogue()
{
    static Catalogue catalogue;
    return catalogue;
}
