#pragma once
// The floating main window's screen-edge auto-hide as plain logic: the 300 ms tick as a function of
// what it reads (mode, window state, cursor and window rectangle in pixels, geometry in twips, the
// screen and the flags), the screen that holds the window with the edges it may tuck behind, the
// memory of where the window was asked to go and where it landed, and the pieces of the
// strip picture a window collapsed at the left edge shows.
#include <QList>
#include <QRect>
#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "main_logic/main_layout.h"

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
    bool docked = false;     // the run's dock mode "1"
    bool minimised = false;  // the main window minimised
    bool visible = true;
    QPoint cursor;               // pixels
    PixelRect windowPx;          // the window rectangle read back, pixels
    TwipRect window;             // Left, Top, Width, Height in twips
    EdgeScreen screen;           // the screen holding the window
    bool subWindowOpen = false;  // the run's subWindowOpen
    bool hideMini = false;       // LeftAndRightHideMini "1"
    bool collapsed = false;      // collapsed to its strip (MainLayout::collapsed)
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

// Whether the cursor can change what PosTickStep does with this input (its cursor is not read):
// false for a docked or minimised window and for one that neither touches nor hides behind an edge
// it may tuck behind. A tick that finds false does nothing, so it need not ask where the cursor is.
bool PosTickNeedsCursor(const PosTickInput& in);

// The last requests sent for one of the window's values (its place or its size), oldest first.
// The window system answers requests in the order they were sent, but the window may hear the
// answer to one after it has sent a later one: a value reported that an earlier request asked for,
// and the last did not, is that earlier request's late answer, not what the window has now.
template <class T>
class SentRequests {
public:
    void Sent(const T& v)
    {
        if (!m_sent.empty() && m_sent.back() == v)
            return;
        m_sent.push_back(v);
        if (m_sent.size() > kKept)
            m_sent.erase(m_sent.begin());
    }
    // Whether `v` is the late answer to a request sent before the last one; the ones before that
    // request are then answered. The X server and the window manager each tell of a change, so
    // the same answer may come twice.
    bool LateAnswer(const T& v)
    {
        if (m_sent.empty() || m_sent.back() == v)
            return false;
        const auto it = std::find(m_sent.rbegin() + 1, m_sent.rend(), v);
        if (it == m_sent.rend())
            return false;
        m_sent.erase(m_sent.begin(), std::prev(it.base()));
        return true;
    }
    std::optional<T> Last() const { return m_sent.empty() ? std::nullopt : std::optional<T>(m_sent.back()); }
    // Whether `v` is a value sent before the last one and not the last: what LateAnswer would take
    // as a late answer, asked without forgetting anything.
    bool SentBeforeLast(const T& v) const
    {
        return !m_sent.empty() && m_sent.back() != v && std::find(m_sent.begin(), m_sent.end(), v) != m_sent.end();
    }

private:
    static constexpr size_t kKept = 8;
    std::vector<T> m_sent;
};

// Where the main window was last asked to go and where the window manager put it. openbox keeps a
// tenth of a window on the screen and answers a request it changes with the place it chose; a
// request for the place the window already sits at gets no answer, so the toolkit keeps the
// position asked for and the window's rectangle goes stale. Every move of the main window asks
// here first: the request it sent last is not sent again while the window sits where that request
// landed, so the rectangle read back stays the one the window manager gave.
class PlacementMemo {
public:
    // Whether to ask for `targetPx` with the window at `currentPx` (both pixels).
    bool ShouldMove(QPoint targetPx, QPoint currentPx) const;
    // The request for `targetPx` goes out now.
    void Asked(QPoint targetPx);
    // The window is at `px` now: the toolkit's own report of the request, the window manager's
    // answer to it, a late answer to an earlier request, or a move of someone else's, which ends
    // what is remembered. A late answer is no place the window keeps: the place to put it back
    // to, the last request's answer or, before that answer, the place it asked for.
    // `late`: the caller knows the place for the answer to an earlier request (it came with the
    // size that request asked for); it is then never taken for the last request's answer.
    std::optional<QPoint> Moved(QPoint px, bool late = false);
    void Forget();
    // Whether the window manager has put the window at `landedPx` for a request for `askedPx`.
    bool Answered(QPoint askedPx, QPoint landedPx) const;

private:
    SentRequests<QPoint> m_sent;
    // Where the window manager put the window for places asked before (asked, landed), the latest
    // last: an answer that comes late may be one it changed.
    std::vector<std::pair<QPoint, QPoint>> m_answers;
    // Places asked before the last one, the latest last. Unlike the requests sent, they are kept
    // when a late answer to a request after them is heard: the toolkit may take the window's
    // current place from a notice of a size change before the window manager's own notice of an
    // older place comes.
    std::vector<QPoint> m_older;
    std::optional<QPoint> m_asked;
    QPoint m_landed;
    bool m_answered = false;
};

// The three pieces of picMini (PW twips wide, 900 high) painted onto a window collapsed at the left
// edge, W twips wide: left end, stretched middle, right end (dest, src).
std::vector<SkinPiece> CollapsedLeftPieces(int W, int PW);
