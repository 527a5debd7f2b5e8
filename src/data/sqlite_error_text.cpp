#include "data/sqlite_error_text.h"

#include <QSqlError>

namespace {

// SQLite's primary result codes (sqlite3.h; the texts sqlite3_errstr gives in English).
struct CodeText {
    int code;
    const char16_t* text;
};
constexpr CodeText kCodeTexts[] = {
    {0, u"没有错误"},                 // not an error
    {1, u"SQL语句或数据库逻辑错误"},  // SQL logic error
    {2, u"数据库内部错误"},           // internal malfunction
    {3, u"没有访问权限"},             // access permission denied
    {4, u"操作已中止"},               // query aborted
    {5, u"数据库已被锁定"},           // database is locked
    {6, u"数据表已被锁定"},           // database table is locked
    {7, u"内存不足"},                 // out of memory
    {8, u"试图写入只读数据库"},       // attempt to write a readonly database
    {9, u"操作被中断"},               // interrupted
    {10, u"磁盘读写错误"},            // disk I/O error
    {11, u"数据库文件已损坏"},        // database disk image is malformed
    {12, u"未知的操作"},              // unknown operation
    {13, u"数据库或磁盘已满"},        // database or disk is full
    {14, u"无法打开数据库文件"},      // unable to open database file
    {15, u"数据库锁定协议错误"},      // locking protocol
    {16, u"数据库内部错误"},          // (internal use only)
    {17, u"数据库结构已改变"},        // database schema has changed
    {18, u"文本或数据过大"},          // string or blob too big
    {19, u"违反约束条件"},            // constraint failed
    {20, u"数据类型不匹配"},          // datatype mismatch
    {21, u"参数错误或接口使用不当"},  // bad parameter or other API misuse
    {22, u"不支持大文件"},            // large file support is disabled
    {23, u"未获授权"},                // authorization denied
    {24, u"附加数据库格式错误"},      // auxiliary database format error
    {25, u"列序号超出范围"},          // column index out of range
    {26, u"文件不是数据库"},          // file is not a database
    {27, u"通知消息"},                // notification message
    {28, u"警告消息"},                // warning message
    {100, u"还有数据行"},             // another row available
    {101, u"没有更多数据行"},         // no more rows available
};

}  // namespace

QString SqliteErrorText(int code, const QString& sqliteText)
{
    // An extended result code keeps its primary code in the low byte.
    const int primary = code >= 0 ? code & 0xFF : code;
    // A trigger's RAISE carries the text its schema's author wrote, not one of SQLite's: it is
    // what tells the user which rule refused the change, so it stays after the Chinese text.
    constexpr int kConstraintTrigger = 19 | (7 << 8);
    for (const CodeText& c : kCodeTexts)
        if (c.code == primary) {
            if (code == kConstraintTrigger && !sqliteText.isEmpty())
                return QString::fromUtf16(c.text) + QStringLiteral("：") + sqliteText;
            return QString::fromUtf16(c.text);
        }
    return QStringLiteral("数据库错误：") + sqliteText;
}

DbError DbErrorOf(const QSqlError& error, const QString& sql)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok)
        return DbError(code, SqliteErrorText(code, error.databaseText()), sql);
    // A failure of Qt's driver itself, without a code of SQLite's.
    const QString text = !error.driverText().isEmpty() ? error.driverText() : error.text();
    return DbError(kDbErrorDriver, QStringLiteral("数据库驱动错误：") + text, sql);
}
