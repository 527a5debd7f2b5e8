#pragma once
// The menu form's pictures of a kind of entry or window, painted in code: the twelve pictures of
// the main window's image list, the data windows' logos and the tool viewer's pictures. Each is
// designed on a 16-unit grid and scaled to the size asked for, so a list, a logo and the tool
// viewer's larger picture share one drawing.
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace qvskin {

// The twelve pictures of the main window's image list, index 1..12: common, knowledge, home,
// express, big category, small category, text, picture, web address, affairs, program, file;
// size x size pixels. Any other index gives a transparent picture.
QPixmap ImageListPicture(int index, int size);

// Every name KindPicture draws: the image list's twelve in their order (imgCommon .. imgFile),
// then imgSimple, imgTools, imgPersonal, imgSet, imgOther, imgFileView, imgHomelittle,
// imgExpressSmall, imgFileSmall.
const QStringList& KindPictureNames();

// The picture of that name, size x size pixels; a null pixmap for a name not in the list above.
QPixmap KindPicture(const QString& name, int size = 16);

}  // namespace qvskin
