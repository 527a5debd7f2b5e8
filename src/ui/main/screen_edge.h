#pragma once
// The floating main window's screen-edge auto-hide as plain logic: the 300 ms tick as a function of
// what it reads (mode, window state, cursor and window rectangle in pixels, geometry in twips, the
// screen and the flags), the screen that holds the window with the edges it may tuck behind, the
// memory that keeps a tucked window from being asked to move on every tick, and the pieces of the
// strip picture a window collapsed at the left edge shows.
#include <QList>
#include <QRect>
#include <optional>
#include <vector>

#include "ui/main/main_layout.h"

// A window or screen rectangle in pixels as the system reports it: right and bottom are the first
// pixel outside (left + width, top + height).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    static PixelRect FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    bool operator==(const PixelRect&) const = default;
};

// The screen the window is on, in pixels, and which of its edges a window may tuck behind: an edge
// that another screen continues is no edge of the desktop.
struct EdgeScreen {
    PixelRect px;
    bool topEdge = true;
    bool leftEdge = true;
    bool rightEdge = true;
    int leftTwips() const { return px.left * kTwipsPerPixel; }
    int topTwips() const { return px.top * kTwipsPerPixel; }
    int rightTwips() const { return px.right * kTwipsPerPixel; }
};

// The screen holding a window (the one it overlaps most; the primary screen when it overlaps
// none) among `screens` (pixels), with its free edges. An edge is shared when another screen
// touches it along some of its length.
EdgeScreen ScreenHoldingWindow(const QRect& windowPx, const QList<QRect>& screens, int primary);

struct PosTickInput {
    bool docked = false;     // g_DockMode "1"
    bool minimised = false;  // WindowState 1
    bool visible = true;
    QPoint cursor;               // pixels
    PixelRect windowPx;          // the window rectangle read back, pixels
    TwipRect window;             // Left, Top, Width, Height in twips
    EdgeScreen screen;           // the screen holding the window
    bool subWindowOpen = false;  // g_SubWindowOpen
    bool hideMini = false;       // LeftAndRightHideMini "1"
    bool collapsed = false;      // g_MainCollapsed
};

enum class Collapse {
    None,
    Left,
    Right
};

struct PosTickResult {
    std::optional<TwipPoint> moveTo;  // new Left and Top, twips
    bool show = false;                // the window is hidden: show it
    bool restore = false;             // restore from the strip (width, then height)
    Collapse collapse = Collapse::None;
    bool operator==(const PosTickResult&) const = default;
};

// One tick of the auto-hide, from what it reads to what it does.
PosTickResult PosTickStep(const PosTickInput& in);

// Keeps a window that the window manager put elsewhere than asked (openbox keeps a tenth of a
// window on the screen) from being asked again on every tick: once the window sits where it
// landed after a request, the same request is not repeated until the window moves.
class EdgeMoveMemo {
public:
    // Whether to ask for `target` now (twips) with the window at `currentPx` (pixels).
    bool ShouldMove(TwipPoint target, QPoint currentPx);
    void Forget() { *this = {}; }

private:
    std::optional<TwipPoint> m_asked;
    std::optional<QPoint> m_landed;
};

// The three pieces of picMini (PW twips wide, 900 high) painted onto a window collapsed at the left
// edge, W twips wide: left end, stretched middle, right end (dest, src).
std::vector<SkinPiece> CollapsedLeftPieces(int W, int PW);
