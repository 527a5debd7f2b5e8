/*
 * Works out where a dialog goes next to an anchor window and moves it there. Pixel rectangles from
 * Qt are turned into twips, a position function picks the corner, KeepOnScreen pulls it into the
 * available area, and the result goes back to pixels for the move.
 */
#include "ui/common/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/twips.h"

namespace {

QRect ToTwips(const QRect& px)
{
    return QRect(PixelsToTwips(px.x()), PixelsToTwips(px.y()), PixelsToTwips(px.width()), PixelsToTwips(px.height()));
}

QPoint ToPixels(const QPoint& tw)
{
    return QPoint(TwipsToPixels(tw.x()), TwipsToPixels(tw.y()));
}

QSize OuterSize(const QWidget* w)
{
    // The frame is counted only for a visible window; a hidden one gives its size without it.
    return w->isVisible() ? w->frameGeometry().size() : w->size();
}

QScreen* ScreenOf(const QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

}  // namespace

namespace qvui {

QPoint PlaceBesidePosition(const QRect& anchor, const QSize& dialog, const QRect& screen)
{
    const double half = screen.x() + screen.width() / 2.0;
    // Not QRect::right(), which is one less than x plus width.
    const int anchorRight = anchor.x() + anchor.width();
    // On a screen from 0 to 20000, an anchor at 1000 and 4000 wide puts the dialog at 5000; at
    // 12000, a dialog 3000 wide goes to 9000.
    const int left = half >= anchorRight ? anchorRight : anchor.x() - dialog.width();
    return QPoint(left, anchor.y());
}

QPoint PlaceAbovePosition(const QRect& anchor, const QSize& dialog)
{
    // A dialog wider than the anchor sticks out on both sides.
    return QPoint(anchor.x() + (anchor.width() - dialog.width()) / 2, anchor.y() - dialog.height());
}

QPoint KeepOnScreen(const QPoint& topLeft, const QSize& dialog, const QRect& available)
{
    int x = topLeft.x(), y = topLeft.y();
    x = qMin(x, available.x() + available.width() - dialog.width());
    y = qMin(y, available.y() + available.height() - dialog.height());
    x = qMax(x, available.x());
    y = qMax(y, available.y());
    return QPoint(x, y);
}

}  // namespace qvui

void PlaceBesideForm(QWidget* anchor, QWidget* dialog)
{
    if (!anchor || !dialog)
        return;
    QScreen* screen = ScreenOf(anchor);
    const QSize size = OuterSize(dialog) * kTwipsPerPixel;
    // The whole screen decides the side, while the area without panels limits the final position.
    QPoint tw = qvui::PlaceBesidePosition(ToTwips(anchor->frameGeometry()), size, ToTwips(screen->geometry()));
    tw = qvui::KeepOnScreen(tw, size, ToTwips(screen->availableGeometry()));
    dialog->move(ToPixels(tw));
}

void PlaceAboveForm(QWidget* anchor, QWidget* dialog)
{
    if (!anchor || !dialog)
        return;
    QScreen* screen = ScreenOf(anchor);
    const QSize size = OuterSize(dialog) * kTwipsPerPixel;
    QPoint tw = qvui::PlaceAbovePosition(ToTwips(anchor->frameGeometry()), size);
    // With too little room above, this pushes the dialog down over the anchor.
    tw = qvui::KeepOnScreen(tw, size, ToTwips(screen->availableGeometry()));
    dialog->move(ToPixels(tw));
}
