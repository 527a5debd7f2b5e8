// The screen-edge auto-hide as plain logic: every branch of the tick, the screen that holds the
// window with its free edges for several screen layouts, the memory that keeps a tucked window from
// being asked again, and the pieces of the collapsed strip.
#include <gtest/gtest.h>

#include "main_logic/screen_edge.h"

namespace {

constexpr int W = 4500;  // 300 x 492 pixels
constexpr int H = 7380;
const QRect kScreen(0, 0, 1280, 800);  // 19200 x 12000 twips

// The window at (leftPx, topPx), 300 x 492 pixels, on the single 1280 x 800 screen; the cursor
// far away unless a test puts it inside.
PosTickInput At(int leftPx, int topPx, int width = W, int height = H)
{
    PosTickInput in;
    in.window = {leftPx * 15, topPx * 15, width, height};
    in.windowPx = {leftPx, topPx, leftPx + width / 15, topPx + height / 15};
    in.screen = ScreenHoldingWindow(QRect(leftPx, topPx, width / 15, height / 15), {kScreen}, 0);
    in.cursor = QPoint(640, 790);
    return in;
}
PosTickInput Inside(PosTickInput in)
{
    in.cursor = QPoint(in.windowPx.left + 2, in.windowPx.bottom - 2);
    if (in.windowPx.left + 2 >= 1280)
        in.cursor.setX(1279);
    if (in.windowPx.bottom - 2 < 0)
        in.cursor.setY(0);
    return in;
}

PosTickResult Move(int left, int top, bool show = false, bool restore = false, Collapse c = Collapse::None)
{
    PosTickResult r;
    r.moveTo = TwipPoint{left, top};
    r.show = show;
    r.restore = restore;
    r.collapse = c;
    return r;
}

struct TickCase {
    const char* what;
    PosTickInput in;
    PosTickResult expected;
};

TEST(PosTick, EveryBranchOfTheTick)
{
    auto docked = At(100, 0);
    docked.docked = true;
    auto minimised = At(100, 0);
    minimised.minimised = true;
    auto hidden = Inside(At(100, -442));
    hidden.visible = false;
    auto dialogTop = At(100, 0);
    dialogTop.subWindowOpen = true;
    auto dialogLeft = At(0, 100);
    dialogLeft.subWindowOpen = true;
    dialogLeft.hideMini = true;
    auto dialogSlide = Inside(At(100, -442));
    dialogSlide.subWindowOpen = true;
    auto leftMini = At(4, 100);
    leftMini.hideMini = true;
    auto leftMiniCollapsed = At(4, 100, W, 900);
    leftMiniCollapsed.hideMini = true;
    leftMiniCollapsed.collapsed = true;
    auto cornerMini = At(0, 0);
    cornerMini.hideMini = true;
    auto rightMini = At(980, 100);
    rightMini.hideMini = true;
    auto slideLeftCollapsed = Inside(At(-270, 100, W, 900));
    slideLeftCollapsed.hideMini = true;
    slideLeftCollapsed.collapsed = true;
    auto slideRightCollapsed = Inside(At(1250, 100, W, 900));
    slideRightCollapsed.hideMini = true;
    slideRightCollapsed.collapsed = true;
    auto slideLeftNotMini = Inside(At(-270, 100));
    slideLeftNotMini.collapsed = true;  // stale flag without LeftAndRightHideMini: no restore
    auto onEdge = At(100, 0);
    onEdge.cursor = QPoint(100, 10);  // on the left edge: not inside (strict)

    const TickCase cases[] = {
        {"docked: nothing", docked, {}},
        {"minimised: nothing", minimised, {}},
        {"free, cursor outside", At(100, 100), {}},
        {"free, cursor inside", Inside(At(100, 100)), {}},
        {"top 4 px: tucks", At(100, 4), Move(1500, 60 - H)},
        {"top 5 px: free", At(100, 5), {}},
        {"above the top (where openbox leaves it): asked again", At(100, -442), Move(1500, 60 - H)},
        {"tucked at the top, cursor in: slides out", Inside(At(100, -442)), Move(1500, -10)},
        {"hidden and tucked, cursor in: slides out and shows", hidden, Move(1500, -10, true)},
        {"dialog open: no tuck at the top, left not tried", dialogTop, {}},
        {"dialog open: no tuck nor collapse at the left", dialogLeft, {}},
        {"dialog open: slides out all the same", dialogSlide, Move(1500, -10)},
        {"corner: top only, no collapse", cornerMini, Move(0, 60 - H)},
        {"left 4 px: tucks", At(4, 100), Move(60 - W, 1500)},
        {"left 5 px: free", At(5, 100), {}},
        {"left, strip on: collapses", leftMini, Move(60 - W, 1500, false, false, Collapse::Left)},
        {"left, already collapsed: no second collapse", leftMiniCollapsed, Move(60 - W, 1500)},
        {"right edge touches: tucks", At(980, 100), Move(19200 - 60, 1500)},
        {"right edge within 4 twips", At(980, 100, W - 4, H), Move(19200 - 60, 1500)},
        {"right edge 5 twips short", At(980, 100, W - 5, H), {}},
        {"right edge 3 px short: free", At(977, 100), {}},
        {"right, strip on: collapses", rightMini, Move(19200 - 60, 1500, false, false, Collapse::Right)},
        {"tucked at the left, cursor in: slides out", Inside(At(-270, 100)), Move(-10, 1500)},
        {"collapsed at the left: slides out and restores", slideLeftCollapsed, Move(-10, 1500, false, true)},
        {"collapsed flag without the strip setting: no restore", slideLeftNotMini, Move(-10, 1500)},
        {"tucked at the right, cursor in: slides out", Inside(At(1250, 100)), Move(19200 - W + 10, 1500)},
        {"collapsed at the right: slides out and restores", slideRightCollapsed,
         Move(19200 - W + 10, 1500, false, true)},
        {"cursor on the window's edge is outside", onEdge, Move(1500, 60 - H)},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PosTickResult r = PosTickStep(c.in);
        EXPECT_EQ(r.moveTo.has_value(), c.expected.moveTo.has_value());
        if (r.moveTo && c.expected.moveTo) {
            EXPECT_EQ(r.moveTo->left, c.expected.moveTo->left);
            EXPECT_EQ(r.moveTo->top, c.expected.moveTo->top);
        }
        EXPECT_EQ(r.show, c.expected.show);
        EXPECT_EQ(r.restore, c.expected.restore);
        EXPECT_EQ(int(r.collapse), int(c.expected.collapse));
    }
}

struct LayoutCase {
    const char* what;
    QList<QRect> screens;
    int primary;
    QRect window;
    QRect expectedScreen;
    bool top, left, right;
};

TEST(PosTick, ScreenHoldingTheWindowAndItsFreeEdges)
{
    const QRect a(0, 0, 1280, 800);
    const QRect rightOfA(1280, 0, 1920, 1080);
    const QRect aboveA(0, -800, 1280, 800);
    const QRect lowerRight(1280, 400, 1280, 800);
    const QRect diagonal(1280, 800, 1280, 800);
    const LayoutCase cases[] = {
        {"one screen", {a}, 0, QRect(100, 100, 300, 492), a, true, true, true},
        {"left of two: the right edge is shared", {a, rightOfA}, 0, QRect(900, 100, 300, 492), a, true, true, false},
        {"right of two: the left edge is shared",
         {a, rightOfA},
         0,
         QRect(1400, 100, 300, 492),
         rightOfA,
         true,
         false,
         true},
        {"mostly on the right screen", {a, rightOfA}, 0, QRect(1200, 100, 300, 492), rightOfA, true, false, true},
        {"a screen above: the top is shared", {a, aboveA}, 0, QRect(100, 100, 300, 492), a, false, true, true},
        {"offset neighbour still shares the edge", {a, lowerRight}, 0, QRect(100, 100, 300, 492), a, true, true, false},
        {"corner to corner: nothing shared", {a, diagonal}, 0, QRect(100, 100, 300, 492), a, true, true, true},
        {"off every screen: the primary", {a, rightOfA}, 1, QRect(-900, -900, 300, 492), rightOfA, true, false, true},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const EdgeScreen s = ScreenHoldingWindow(c.window, c.screens, c.primary);
        EXPECT_EQ(s.px, PixelRect::FromQRect(c.expectedScreen));
        EXPECT_EQ(s.topEdge, c.top);
        EXPECT_EQ(s.leftEdge, c.left);
        EXPECT_EQ(s.rightEdge, c.right);
    }
}

TEST(PosTick, AWindowOnASecondScreenTucksOnlyAtThatScreensFreeEdges)
{
    const QList<QRect> screens{QRect(0, 0, 1280, 800), QRect(1280, 0, 1280, 800)};
    auto on = [&](int leftPx, int topPx) {
        PosTickInput in = At(leftPx, topPx);
        in.screen = ScreenHoldingWindow(QRect(leftPx, topPx, 300, 492), screens, 0);
        return in;
    };
    // Free on the second screen: the primary's width would tuck it at once.
    EXPECT_FALSE(PosTickStep(on(1400, 100)).moveTo);
    // At the primary's right edge, which the second screen continues: no tuck.
    EXPECT_FALSE(PosTickStep(on(980, 100)).moveTo);
    // At the second screen's left edge, shared too.
    EXPECT_FALSE(PosTickStep(on(1282, 100)).moveTo);
    // At the desktop's right edge: behind it, 60 twips on the screen.
    const PosTickResult right = PosTickStep(on(2260, 100));
    ASSERT_TRUE(right.moveTo);
    EXPECT_EQ(right.moveTo->left, 2560 * 15 - 60);
    // At the second screen's top edge.
    const PosTickResult top = PosTickStep(on(1400, 2));
    ASSERT_TRUE(top.moveTo);
    EXPECT_EQ(top.moveTo->top, 60 - H);
    // A screen whose origin is not 0: thresholds and targets follow it.
    PosTickInput low = At(100, 100);
    low.screen = ScreenHoldingWindow(QRect(100, 100, 300, 492), {QRect(0, 96, 1280, 800)}, 0);
    const PosTickResult lowTop = PosTickStep(low);
    ASSERT_TRUE(lowTop.moveTo);
    EXPECT_EQ(lowTop.moveTo->top, 96 * 15 + 60 - H);
}

// The tick skips reading the cursor when PosTickNeedsCursor says it cannot matter: for every
// window place (free, touching or behind each edge, on one screen and on the second of two), flag
// and cursor (inside and all around), a "no" must mean the step does nothing whatever the cursor.
TEST(PosTick, TheCursorIsSkippedOnlyWhereItCannotChangeTheOutcome)
{
    const QList<QList<QRect>> layouts{{kScreen}, {kScreen, QRect(1280, 0, 1280, 800)}};
    const int lefts[] = {-400, -296, -10, 0, 2, 4, 5, 6, 100, 640, 975, 976, 980, 981, 1000, 1270, 1282, 1400, 2260};
    const int tops[] = {-488, -442, -5, 0, 2, 4, 5, 6, 100, 300, 790};
    int skipped = 0, read = 0;
    for (const QList<QRect>& screens : layouts)
        for (int left : lefts)
            for (int top : tops)
                for (int flags = 0; flags < 32; ++flags) {
                    PosTickInput in = At(left, top);
                    in.screen = ScreenHoldingWindow(QRect(left, top, 300, 492), screens, 0);
                    in.subWindowOpen = flags & 1;
                    in.hideMini = flags & 2;
                    in.collapsed = flags & 4;
                    in.visible = !(flags & 8);
                    in.minimised = flags & 16;
                    if (PosTickNeedsCursor(in)) {
                        ++read;
                        continue;
                    }
                    ++skipped;
                    const QPoint inside = Inside(in).cursor;
                    for (const QPoint cursor : {inside, QPoint(640, 790), QPoint(left + 150, top + 246),
                                                QPoint(left - 1, top - 1), QPoint(0, 0), QPoint(2559, 799)}) {
                        in.cursor = cursor;
                        ASSERT_EQ(PosTickStep(in), PosTickResult{})
                            << "window at " << left << "," << top << " flags " << flags << " cursor " << cursor.x()
                            << "," << cursor.y() << " screens " << screens.size();
                    }
                }
    EXPECT_GT(skipped, 0);
    EXPECT_GT(read, 0);
    // The idle case it is for: a floating window away from the edges reads no cursor; one that
    // touches an edge or hides behind it does, and a docked one never.
    EXPECT_FALSE(PosTickNeedsCursor(At(400, 200)));
    for (const PosTickInput& edge : {At(0, 200), At(400, 0), At(980, 200), At(-296, 200), At(400, -442)})
        EXPECT_TRUE(PosTickNeedsCursor(edge)) << edge.windowPx.left << "," << edge.windowPx.top;
    PosTickInput docked = At(0, 0);
    docked.docked = true;
    EXPECT_FALSE(PosTickNeedsCursor(docked));
}

// Each step: the window reported at `moved` (the toolkit's report of a request, the window
// manager's answer, a late answer to an earlier request, a move of someone else's), or a request
// for `ask` with the window where the steps so far left it, which must go out or not.
struct MemoStep {
    const char* what;
    std::optional<QPoint> moved;
    std::optional<QPoint> ask;
    bool sent = false;
    std::optional<QPoint> back = std::nullopt;  // a report: where the window is put back to
};

void RunMemoSteps(QPoint at, const std::vector<MemoStep>& steps)
{
    PlacementMemo memo;
    for (const MemoStep& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.moved && !s.ask) {
            at = *s.moved;
            const std::optional<QPoint> back = memo.Moved(at);
            EXPECT_EQ(back, s.back);
            if (back) {
                at = *back;
                EXPECT_EQ(memo.Moved(at), std::nullopt);
            }
            continue;
        }
        if (s.moved)
            at = *s.moved;
        const bool sent = memo.ShouldMove(*s.ask, at);
        EXPECT_EQ(sent, s.sent);
        if (sent) {
            memo.Asked(*s.ask);
            at = *s.ask;  // the toolkit reports the asked place at once
            memo.Moved(at);
        }
    }
}

TEST(PlacementMemo, ARequestTheManagerAnsweredElsewhereIsNotSentAgain)
{
    const QPoint tuck(100, -488), landed(100, -442), out(100, -1);
    RunMemoSteps(QPoint(100, 2),
                 {
                     {"a request from a free place goes out", std::nullopt, tuck, true},
                     {"openbox keeps a tenth on the screen", landed, std::nullopt},
                     {"the same request again (the tick after imgGoUp)", std::nullopt, tuck, false},
                     {"and again", std::nullopt, tuck, false},
                     {"slid out", std::nullopt, out, true},
                     {"tucked again", std::nullopt, tuck, true},
                     {"answered again", landed, std::nullopt},
                     {"held there", std::nullopt, tuck, false},
                     {"moved by someone else after the answer", QPoint(130, 0), std::nullopt},
                     {"the request goes out anew", std::nullopt, tuck, true},
                     {"a place where the window already is", QPoint(130, 0), QPoint(130, 0), false},
                 });

    // A window manager slow to answer: the pointer slides the collapsed strip out and leaves
    // before openbox has moved it, so the answer to the slide-out comes after the next tuck
    // went out. Taken for the tuck's answer, the tuck's real answer would end the memory, and
    // the tuck asked again from where openbox holds the window gets no answer: the window would
    // keep the place asked for, 26 pixels left of where it is.
    const QPoint strip(-296, 200), held(-270, 200), beside(-1, 200), right(980, 400);
    RunMemoSteps(QPoint(0, 200),
                 {
                     {"collapsed at the left edge", std::nullopt, strip, true},
                     {"openbox keeps a tenth on the screen", held, std::nullopt},
                     {"slid out under the pointer", std::nullopt, beside, true},
                     {"tucked again before openbox moved it", std::nullopt, strip, true},
                     {"the late answer to the slide-out: back where the tuck asked", beside, std::nullopt, false,
                      strip},
                     {"its second notice: back again", beside, std::nullopt, false, strip},
                     {"the tuck's answer", held, std::nullopt},
                     {"the next tick keeps it where openbox put it", std::nullopt, strip, false},
                     {"slid out again", std::nullopt, beside, true},
                     {"answered where asked", beside, std::nullopt},
                     {"tucked again", std::nullopt, strip, true},
                     {"answered again", held, std::nullopt},
                     {"a late answer after the answer: back where openbox put it", beside, std::nullopt, false,
                      held},
                     {"kept there", std::nullopt, strip, false},
                     // Restored, collapsed and restored again, then put at the right edge, all
                     // before openbox has moved the window.
                     {"slid out once more", std::nullopt, beside, true},
                     {"tucked once more", std::nullopt, strip, true},
                     {"slid out again", std::nullopt, beside, true},
                     {"placed at the right edge", std::nullopt, right, true},
                     {"the tuck's late answer, where openbox held the strip before: back at the right", held,
                      std::nullopt, false, right},
                     {"the slide-out's late answer: back at the right", beside, std::nullopt, false, right},
                     {"answered where asked", right, std::nullopt},
                     {"moved by someone else", QPoint(40, 200), std::nullopt},
                     {"a tuck from there goes out", QPoint(0, 200), strip, true},
                 });

    // The same late answers in the other order: the toolkit took the slide-out's place from a notice
    // of a size change (it asks the X server where the window is at that moment) before openbox's
    // own notice of the tuck's place came. The tuck's place is still no answer to the right edge:
    // taken for it, the strip asked again later would be sent back from its own answer each time.
    RunMemoSteps(QPoint(0, 200),
                 {
                     {"collapsed at the left edge", std::nullopt, strip, true},
                     {"openbox keeps a tenth on the screen", held, std::nullopt},
                     {"slid out", std::nullopt, beside, true},
                     {"tucked again", std::nullopt, strip, true},
                     {"slid out again", std::nullopt, beside, true},
                     {"placed at the right edge", std::nullopt, right, true},
                     {"the slide-out's late answer: back at the right", beside, std::nullopt, false, right},
                     {"the tuck's late answer after it: back at the right", held, std::nullopt, false, right},
                     {"answered where asked", right, std::nullopt},
                     {"collapsed at the left edge again", std::nullopt, strip, true},
                     {"its answer is kept", held, std::nullopt},
                     {"and not asked again", std::nullopt, strip, false},
                 });

    // openbox pushes a tall window placed at the right edge up as well as in; collapsed, the tick
    // asks the right edge again at the height openbox chose, which openbox answers on each axis as
    // before: with the place the window has, so no notice would come.
    const QPoint edge(1276, 400), pushed(1250, 308);
    RunMemoSteps(QPoint(400, 400),
                 {
                     {"placed at the right edge", std::nullopt, edge, true},
                     {"openbox keeps a tenth on the screen and the whole height", pushed, std::nullopt},
                     {"the edge at the height openbox chose", std::nullopt, QPoint(1276, 308), false},
                     {"the edge at another height goes out", std::nullopt, QPoint(1276, 200), true},
                 });

    // A window placed exactly where it was asked: the first other place is taken as the answer.
    PlacementMemo exact;
    exact.Asked(QPoint(10, 10));
    exact.Moved(QPoint(10, 10));
    EXPECT_FALSE(exact.ShouldMove(QPoint(10, 10), QPoint(10, 10)));
    EXPECT_TRUE(exact.ShouldMove(QPoint(20, 10), QPoint(10, 10)));
}

TEST(SentRequests, AValueAnEarlierRequestAskedForIsItsLateAnswer)
{
    // Sizes asked for by a window collapsing to a strip and restored, in turn; each report: is it
    // the late answer to an earlier request?
    const QSize tall(300, 492), strip(300, 60);
    struct Case {
        const char* what;
        std::vector<QSize> sent;
        QSize reported;
        bool late;
    };
    const std::vector<Case> cases = {
        {"nothing sent", {}, strip, false},
        {"the answer to the last request", {tall, strip}, strip, false},
        {"the restored size heard after the next collapse", {strip, tall, strip}, tall, true},
        {"the strip heard after the restore", {tall, strip, tall}, strip, true},
        {"a size no request asked for", {tall, strip}, QSize(310, 492), false},
        {"the last request sent twice", {tall, strip, strip}, tall, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SentRequests<QSize> sent;
        for (const QSize& s : c.sent)
            sent.Sent(s);
        EXPECT_EQ(sent.LateAnswer(c.reported), c.late);
        EXPECT_EQ(sent.Last(), c.sent.empty() ? std::nullopt : std::optional<QSize>(c.sent.back()));
    }
    // An answer heard late may come twice (the X server's notice and the window manager's); the
    // requests before it are answered.
    const QSize wide(600, 492);
    SentRequests<QSize> sent;
    for (const QSize& s : {wide, strip, tall, strip})
        sent.Sent(s);
    EXPECT_TRUE(sent.LateAnswer(tall));
    EXPECT_TRUE(sent.LateAnswer(tall));
    EXPECT_FALSE(sent.LateAnswer(wide));
    EXPECT_FALSE(sent.LateAnswer(strip));
}

TEST(PosTick, CollapsedLeftStripPieces)
{
    const std::vector<SkinPiece> pieces = CollapsedLeftPieces(4500, 4500);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].dest, (TwipRect{0, 0, 280, 900}));
    EXPECT_EQ(pieces[0].src, (TwipRect{0, 0, 280, 900}));
    EXPECT_EQ(pieces[1].dest, (TwipRect{280, 0, 3940, 900}));
    EXPECT_EQ(pieces[1].src, (TwipRect{280, 0, 120, 900}));
    EXPECT_EQ(pieces[2].dest, (TwipRect{4220, 0, 280, 900}));
    EXPECT_EQ(pieces[2].src, (TwipRect{4220, 0, 280, 900}));
    EXPECT_EQ(CollapsedLeftPieces(6000, 4500)[2].dest, (TwipRect{5720, 0, 280, 900}));
}

}  // namespace
