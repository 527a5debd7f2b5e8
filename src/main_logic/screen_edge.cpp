#include "main_logic/screen_edge.h"

#include <algorithm>

namespace {

int64_t OverlapArea(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    return i.isEmpty() ? 0 : int64_t(i.width()) * i.height();
}

// Two ranges [a0, a1) and [b0, b1) share some length.
bool Overlap(int a0, int a1, int b0, int b1)
{
    return a0 < b1 && b0 < a1;
}

}  // namespace

EdgeScreen ScreenHoldingWindow(const QRect& windowPx, const QList<QRect>& screens, int primary)
{
    EdgeScreen out;
    if (screens.isEmpty())
        return out;
    int best = primary >= 0 && primary < screens.size() ? primary : 0;
    int64_t bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const int64_t area = OverlapArea(windowPx, screens[i]);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    const PixelRect s = PixelRect::FromQRect(screens[best]);
    out.px = s;
    for (int i = 0; i < screens.size(); ++i) {
        if (i == best)
            continue;
        const PixelRect o = PixelRect::FromQRect(screens[i]);
        if (o.bottom == s.top && Overlap(o.left, o.right, s.left, s.right))
            out.topEdge = false;
        if (o.right == s.left && Overlap(o.top, o.bottom, s.top, s.bottom))
            out.leftEdge = false;
        if (o.left == s.right && Overlap(o.top, o.bottom, s.top, s.bottom))
            out.rightEdge = false;
    }
    return out;
}

PosTickResult PosTickStep(const PosTickInput& in)
{
    PosTickResult out;
    if (in.docked || in.minimised)
        return out;
    const PixelRect& r = in.windowPx;
    const QPoint& c = in.cursor;
    const EdgeScreen& s = in.screen;
    const int L = in.window.left;
    const int T = in.window.top;
    const int W = in.window.width;
    const int H = in.window.height;
    const bool inside = c.x() > r.left && c.x() < r.right && c.y() > r.top && c.y() < r.bottom;
    const bool restore = in.hideMini && in.collapsed;

    if (inside) {
        // Slide out from behind the edge the window hides at.
        if (s.topEdge && T < s.topTwips()) {
            out.moveTo = TwipPoint{L, s.topTwips() - 10};
        } else if (s.leftEdge && L < s.leftTwips()) {
            out.moveTo = TwipPoint{s.leftTwips() - 10, T};
            out.restore = restore;
        } else if (s.rightEdge && L + W >= s.rightTwips()) {
            out.moveTo = TwipPoint{s.rightTwips() - W + 10, T};
            out.restore = restore;
        } else {
            return out;
        }
        out.show = !in.visible;
        return out;
    }

    // The cursor is outside: tuck away behind the first edge the window touches.
    if (s.topEdge && r.top - s.px.top <= 4) {
        if (!in.subWindowOpen)
            out.moveTo = TwipPoint{L, s.topTwips() + 60 - H};
        return out;
    }
    if (s.leftEdge && r.left - s.px.left <= 4) {
        if (!in.subWindowOpen) {
            out.moveTo = TwipPoint{s.leftTwips() + 60 - W, T};
            if (in.hideMini && !in.collapsed)
                out.collapse = Collapse::Left;
        }
        return out;
    }
    if (s.rightEdge && L + W >= s.rightTwips() - 4) {
        if (!in.subWindowOpen) {
            out.moveTo = TwipPoint{s.rightTwips() - 60, T};
            if (in.hideMini && !in.collapsed)
                out.collapse = Collapse::Right;
        }
        return out;
    }
    return out;
}

bool PosTickNeedsCursor(const PosTickInput& in)
{
    if (in.docked || in.minimised)
        return false;
    const PixelRect& r = in.windowPx;
    const EdgeScreen& s = in.screen;
    const int L = in.window.left;
    const int T = in.window.top;
    const int W = in.window.width;
    // The edges PosTickStep acts at: hidden behind one (the cursor inside slides the window out)
    // or touching one (the cursor outside tucks it away).
    const bool top = s.topEdge && (T < s.topTwips() || r.top - s.px.top <= 4);
    const bool left = s.leftEdge && (L < s.leftTwips() || r.left - s.px.left <= 4);
    const bool right = s.rightEdge && L + W >= s.rightTwips() - 4;
    return top || left || right;
}

bool PlacementMemo::ShouldMove(QPoint targetPx, QPoint currentPx) const
{
    if (targetPx == currentPx)
        return false;
    if (!m_asked)
        return true;
    // The window manager answers each axis on its own: on an axis the request asks what the last
    // one asked, it puts the window where it put it then. A request it would answer with the place
    // the window has gets no answer, and the toolkit would keep the place asked for.
    const QPoint answer(targetPx.x() == m_asked->x() ? m_landed.x() : targetPx.x(),
                        targetPx.y() == m_asked->y() ? m_landed.y() : targetPx.y());
    return answer != currentPx;
}

void PlacementMemo::Asked(QPoint targetPx)
{
    if (m_asked && *m_asked != targetPx) {
        std::erase(m_older, *m_asked);
        m_older.push_back(*m_asked);
        if (m_older.size() > 8)
            m_older.erase(m_older.begin());
    }
    std::erase(m_older, targetPx);
    m_sent.Sent(targetPx);
    m_asked = targetPx;
    m_landed = targetPx;
    m_answered = false;
}

std::optional<QPoint> PlacementMemo::Moved(QPoint px, bool late)
{
    if (!m_asked || px == m_landed)
        return std::nullopt;
    if (m_sent.LateAnswer(px) || late)
        return m_landed;
    // The place the window manager gave an earlier request for another place, heard again: that
    // request's late answer.
    for (auto it = m_answers.rbegin(); it != m_answers.rend(); ++it) {
        if (it->second != px || it->first == *m_asked)
            continue;
        if (m_sent.LateAnswer(it->first) || std::find(m_older.begin(), m_older.end(), it->first) != m_older.end())
            return m_landed;
    }
    if (!m_answered) {
        // The first place other than the one asked for: the window manager's answer.
        m_landed = px;
        m_answered = true;
        std::erase_if(m_answers, [&](const auto& a) { return a.first == *m_asked; });
        m_answers.emplace_back(*m_asked, px);
        if (m_answers.size() > 8)
            m_answers.erase(m_answers.begin());
        return std::nullopt;
    }
    Forget();
    return std::nullopt;
}

bool PlacementMemo::Answered(QPoint askedPx, QPoint landedPx) const
{
    return std::find(m_answers.begin(), m_answers.end(), std::make_pair(askedPx, landedPx)) != m_answers.end();
}

void PlacementMemo::Forget()
{
    // The requests sent stay known: their answers may still come.
    m_asked.reset();
    m_landed = {};
    m_answered = false;
}

std::vector<SkinPiece> CollapsedLeftPieces(int W, int PW)
{
    return {
        {{0, 0, 280, 900}, {0, 0, 280, 900}},
        {{280, 0, W - 560, 900}, {280, 0, 120, 900}},
        {{W - 280, 0, 280, 900}, {PW - 280, 0, 280, 900}},
    };
}
