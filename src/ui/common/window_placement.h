#pragma once
// Where a dialog opens: beside or above another window, kept on that window's screen.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qvui {

// ---- placement arithmetic (twips; screen rectangles in twips as well) ----
// Beside: the dialog's top at the anchor's top; on the anchor's right when the anchor's right
// edge (Left + Width) is at or left of the middle of the screen, else on its left.
QPoint PlaceBesidePosition(const QRect& anchor, const QSize& dialog, const QRect& screen);
// Above: the dialog's bottom at the anchor's top, centred horizontally over the anchor.
QPoint PlaceAbovePosition(const QRect& anchor, const QSize& dialog);
// Moves a dialog's top-left corner so that the dialog lies inside the screen's available area
// (its left and top edges win when the dialog is larger than the area).
QPoint KeepOnScreen(const QPoint& topLeft, const QSize& dialog, const QRect& available);

}  // namespace qvui

// Puts `dialog` beside `anchor` at the anchor's top (see PlaceBesidePosition), kept on the
// anchor's screen.
void PlaceBesideForm(QWidget* anchor, QWidget* dialog);
// Centres `dialog` horizontally above `anchor`, kept on the anchor's screen.
void PlaceAboveForm(QWidget* anchor, QWidget* dialog);
