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

}  // namespace qvtest
