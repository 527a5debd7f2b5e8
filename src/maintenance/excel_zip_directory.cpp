#include "maintenance/excel_zip_directory.h"

#include <QFile>

#include "maintenance/excel_read.h"

namespace {

constexpr quint32 kEndRecord = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr int kEndRecordSize = 22;
constexpr int kEntryFixedSize = 46;
constexpr qint64 kMaxCommentSize = 0xffff;

quint32 Le16(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8);
}
quint32 Le32(const uchar* p)
{
    return Le16(p) | (Le16(p + 2) << 16);
}

QString NotWorkbook()
{
    return QStringLiteral("所选文件不是有效的Excel文件(xlsx)！");
}
QString TooLarge()
{
    return QStringLiteral("所选Excel文件太大或内容过多，无法导入！");
}

}  // namespace

QString CheckWorkbookArchive(const QString& path, const WorkbookReadLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法打开文件：") + path;
    const qint64 size = file.size();
    if (size > limits.maxFileBytes)
        return TooLarge();
    if (size < kEndRecordSize)
        return NotWorkbook();

    // The end record sits at the end, behind a comment of at most 64 KiB.
    const qint64 tailSize = qMin(size, kEndRecordSize + kMaxCommentSize);
    if (!file.seek(size - tailSize))
        return NotWorkbook();
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return NotWorkbook();
    const auto* t = reinterpret_cast<const uchar*>(tail.constData());
    qint64 end = -1;
    for (qint64 i = tailSize - kEndRecordSize; i >= 0; --i) {
        if (Le32(t + i) == kEndRecord) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return NotWorkbook();
    const quint32 entries = Le16(t + end + 10);
    const quint32 directorySize = Le32(t + end + 12);
    const quint32 directoryOffset = Le32(t + end + 16);
    // A zip64 archive (sizes that do not fit the plain record) is beyond any workbook we take.
    if (entries == 0xffff || directorySize == 0xffffffffu || directoryOffset == 0xffffffffu)
        return TooLarge();
    if (entries == 0)
        return NotWorkbook();
    if (qint64(entries) > limits.maxEntries)
        return TooLarge();
    if (qint64(directoryOffset) + directorySize > size - tailSize + end)
        return NotWorkbook();

    if (!file.seek(directoryOffset))
        return NotWorkbook();
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qint64(directorySize))
        return NotWorkbook();
    const auto* d = reinterpret_cast<const uchar*>(directory.constData());
    qint64 at = 0;
    qint64 total = 0;
    for (quint32 i = 0; i < entries; ++i) {
        if (at + kEntryFixedSize > directory.size() || Le32(d + at) != kDirectoryEntry)
            return NotWorkbook();
        const quint32 packed = Le32(d + at + 20);
        const quint32 unpacked = Le32(d + at + 24);
        if (packed == 0xffffffffu || unpacked == 0xffffffffu)
            return TooLarge();
        if (qint64(unpacked) > limits.maxEntryBytes)
            return TooLarge();
        total += unpacked;
        if (total > limits.maxTotalBytes)
            return TooLarge();
        at += kEntryFixedSize + Le16(d + at + 28) + Le16(d + at + 30) + Le16(d + at + 32);
    }
    return QString();
}
