#pragma once
// Twips, the unit every placed control and window of the program is laid out in, and their
// conversion to screen pixels. The program draws at a fixed 15 twips per pixel everywhere.
#include <QRect>
#include <cmath>

inline constexpr int kTwipsPerPixel = 15;

// Nearest pixel of a twips value, a half going to the even neighbour. (A whole number of twips
// never falls on a half pixel, so for whole twips any rounding to nearest gives the same.)
inline int TwipsToPixels(double twips)
{
    return int(std::nearbyint(twips / kTwipsPerPixel));  // default mode: to nearest, ties to even
}

constexpr int PixelsToTwips(int px)
{
    return px * kTwipsPerPixel;
}

// A twips rectangle in pixels; each edge is rounded on its own, so neighbouring rectangles meet.
inline QRect TwipsRectToPixels(const QRect& twips)
{
    const int l = TwipsToPixels(twips.x());
    const int t = TwipsToPixels(twips.y());
    const int r = TwipsToPixels(double(twips.x()) + twips.width());
    const int b = TwipsToPixels(double(twips.y()) + twips.height());
    return QRect(l, t, r - l, b - t);
}
