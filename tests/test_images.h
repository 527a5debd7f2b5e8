#pragma once
// Small pictures for fixture databases and files.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace qvtest {

// A picture of one colour and the given size, in a file format ("JPG", "PNG", ...).
inline QByteArray ImageBytes(const char* format, QColor colour, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// The CRC of a PNG chunk (type and data).
inline quint32 PngCrc(const QByteArray& typeAndData)
{
    quint32 crc = 0xffffffffu;
    for (char ch : typeAndData) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

inline QByteArray BigEndian32(quint32 v)
{
    return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
}

inline QByteArray PngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type) + data;
    return BigEndian32(quint32(data.size())) + body + BigEndian32(PngCrc(body));
}

// A PNG of a few hundred bytes whose header declares a picture of `size` (RGB, 8 bits): its data
// holds the first rows only, all black.
inline QByteArray PngDeclaring(QSize size)
{
    const QByteArray header = BigEndian32(quint32(size.width())) + BigEndian32(quint32(size.height())) +
                              QByteArray::fromHex("0802000000");  // 8 bits, RGB, deflate, no filter, no interlace
    const QByteArray rows(qMin<qint64>(qint64(size.width()) * 3 + 1, 1 << 20) * 4, '\0');
    const QByteArray zlib = qCompress(rows).mid(4);  // qCompress puts the length in front
    return QByteArray::fromHex("89504e470d0a1a0a") + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", {});
}

// A complete one-bit black-and-white PNG of `size`, all black: kilobytes on disk for tens of
// megapixels, and one bit per pixel decoded, so Qt's own allocation limit lets a large one through.
inline QByteArray BilevelPng(QSize size)
{
    const QByteArray header = BigEndian32(quint32(size.width())) + BigEndian32(quint32(size.height())) +
                              QByteArray::fromHex("0100000000");  // 1 bit, greyscale
    const QByteArray rows((qint64(size.width() + 7) / 8 + 1) * size.height(), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4);
    return QByteArray::fromHex("89504e470d0a1a0a") + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", {});
}

// A small JPEG whose frame header declares a picture of `size` (at most 65535 a side): a 16 x 16
// picture with its width and height changed.
inline QByteArray JpegDeclaring(QSize size)
{
    QByteArray bytes = ImageBytes("JPG", Qt::gray, QSize(16, 16));
    const qsizetype sof = bytes.indexOf(QByteArray::fromHex("ffc0"));
    if (sof < 0)
        return {};
    // FFC0, length (2), precision (1), height (2), width (2)
    bytes[sof + 5] = char(size.height() >> 8);
    bytes[sof + 6] = char(size.height());
    bytes[sof + 7] = char(size.width() >> 8);
    bytes[sof + 8] = char(size.width());
    return bytes;
}

}  // namespace qvtest
