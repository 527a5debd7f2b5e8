/*
 * Turns files and byte arrays into images through one road: both wrap their source in a
 * QImageReader and hand it to DecodePicture, which checks the declared size before reading pixels.
 * Failures come back as a status.
 */
#include "app/picture_budget.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "app/chosen_file.h"

bool PictureWithinBudget(QImageReader& reader, qint64 budgetPixels)
{
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty())
        return false;
    // Widened before multiplying, since 65536 x 65536 overflows an int.
    return qint64(declared.width()) * qint64(declared.height()) <= budgetPixels;
}

DecodedPicture DecodePicture(QImageReader& reader, const PictureDecodeOptions& options)
{
    DecodedPicture result;
    reader.setAutoTransform(options.autoTransform);
    // This size is taken before any rotation, so autoTransform can leave the image with its sides
    // swapped against it.
    result.declared = reader.size();
    if (!PictureWithinBudget(reader, options.budgetPixels)) {
        // A reader that cannot even read a size is not a picture at all.
        result.status = result.declared.isValid() ? PictureDecodeStatus::OverBudget : PictureDecodeStatus::Undecodable;
        return result;
    }
    const QSize& fit = options.fitInside;
    // With a 64 x 64 bound, 4000 x 3000 is read at 64 x 48; 10000 x 10 would scale to height 0, so
    // each side is kept at 1 or more.
    if (fit.isValid() && !fit.isEmpty() &&
        (result.declared.width() > fit.width() || result.declared.height() > fit.height()))
        reader.setScaledSize(result.declared.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    result.image = reader.read();
    result.status = result.image.isNull() ? PictureDecodeStatus::Undecodable : PictureDecodeStatus::Decoded;
    return result;
}

DecodedPicture DecodePictureFile(const QString& path, const PictureDecodeOptions& options)
{
    DecodedPicture result;
    ChosenFileHandle opened = OpenChosenFile(path);
    if (!opened.ok()) {
        result.status = opened.status == ChosenFileStatus::NotFound ? PictureDecodeStatus::NotFound
                                                                    : PictureDecodeStatus::NotReadable;
        return result;
    }
    QFile file;
    // On failure the handle still belongs to opened, and the status stays at its default,
    // Undecodable.
    if (!file.open(opened.fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return result;
    opened.Release();  // the QFile closes it now
    QImageReader reader(&file);
    return DecodePicture(reader, options);
}

bool ChosenPictureUsable(const QByteArray& bytes)
{
    // Decoded small: whether it decodes is the question, not how it looks.
    PictureDecodeOptions options;
    options.fitInside = QSize(64, 64);
    return DecodePictureBytes(bytes, options).ok();
}

DecodedPicture DecodePictureBytes(const QByteArray& bytes, const PictureDecodeOptions& options)
{
    QBuffer buffer;
    // Set before opening, because QBuffer ignores setData while open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return DecodePicture(reader, options);
}
