#pragma once
// Decoding a picture safely: the size the picture declares in its header is read first (nothing
// is decoded for that) and a picture above the pixel budget is refused before any pixel memory is
// taken. A few kilobytes of PNG or JPEG can declare a picture of billions of pixels; decoding one
// would hold the window for seconds and take gigabytes.
//
// Qt's own allocation limit (QImageReader::setAllocationLimit) is process-wide: it is never
// changed here, so every decode of the program keeps Qt's default on top of this budget.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QImageReader;

// The most pixels a picture may declare: 32 Mi pixels (33,554,432), what Qt's default allocation
// limit of 128 MB holds at four bytes a pixel. So every picture the box shows can also be sent (the
// sending road decodes at full size, within that limit), and the box never shows one that a send
// would then refuse. An 8K screenshot (7680 x 4320, 33,177,600 pixels) and the photos of today's
// usual cameras fit; a file that declares more is treated as unreadable.
constexpr qint64 kPictureBudgetPixels = 32LL * 1024 * 1024;

// Whether the picture the reader is set to declares a size within the budget (width x height,
// read from the header without decoding). A picture whose size cannot be read is outside it.
bool PictureWithinBudget(QImageReader& reader, qint64 budgetPixels = kPictureBudgetPixels);

enum class PictureDecodeStatus {
    Decoded,
    NotFound,     // no file at the path
    NotReadable,  // not a regular file (a FIFO, a folder, a device), or no permission
    OverBudget,   // declares more pixels than the budget (or no size at all): not decoded
    Undecodable,  // not a picture Qt can decode
};

struct PictureDecodeOptions {
    // When valid: a picture larger than this (either side) is decoded scaled down to fit inside it,
    // aspect kept; a smaller one is decoded at its own size.
    QSize fitInside;
    // Apply the picture's own orientation (a photo's EXIF rotation).
    bool autoTransform = false;
    qint64 budgetPixels = kPictureBudgetPixels;
};

struct DecodedPicture {
    PictureDecodeStatus status = PictureDecodeStatus::Undecodable;
    QImage image;   // Decoded only
    QSize declared;  // the size the picture declares (invalid when unknown or not read)

    bool ok() const { return status == PictureDecodeStatus::Decoded; }
};

// Decodes what the reader is set to, within the budget.
DecodedPicture DecodePicture(QImageReader& reader, const PictureDecodeOptions& options = {});
// Decodes the file at path: only a regular file, opened without blocking (OpenChosenFile); the
// content decides the format, not the name.
DecodedPicture DecodePictureFile(const QString& path, const PictureDecodeOptions& options = {});
// Decodes a picture held in memory (a stored picture).
DecodedPicture DecodePictureBytes(const QByteArray& bytes, const PictureDecodeOptions& options = {});

// Whether the bytes of a chosen file are a picture the program takes: one Qt decodes, declaring no
// more pixels than the budget; the check the picture box makes when a file is chosen. A save reads
// the chosen file again and checks its bytes by this, because the file may have been replaced
// since the choice.
bool ChosenPictureUsable(const QByteArray& bytes);
