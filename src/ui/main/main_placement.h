#pragma once
// Where the main window is and how the user moves and sizes it: the window's place in twips, the
// one place it is moved from, the drag by the window body, lblTitle and lblStatus, the state of
// the four resize grips and the cursor they all read. The main window owns one; what a new size
// does to its controls and its skin stays with the window.
//
// Every move goes through the memory of where the window manager put the window (PlacementMemo):
// a request it has answered with another place is not sent again.
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

#include "main_logic/main_grips.h"
#include "main_logic/main_layout.h"
#include "main_logic/screen_edge.h"

class QEvent;
class QWidget;
struct RunState;

class MainPlacement {
public:
    // window: the main window; run: the run's state, whose flags a width-changing grip sets.
    MainPlacement(QWidget& window, RunState& run);

    // Screen size in twips (15 per pixel).
    static int ScreenWidthTwips();
    static int ScreenHeightTwips();
    // The window's own Left/Top/Width/Height in twips.
    int LeftTwips() const;
    int TopTwips() const;
    int WidthTwips() const;
    int HeightTwips() const;
    TwipRect RectTwips() const { return {LeftTwips(), TopTwips(), WidthTwips(), HeightTwips()}; }
    // The screen holding the window, with the edges it may tuck behind.
    EdgeScreen HoldingScreen() const;

    // A change to `px` that keeps the size and asks again for a place the window manager has
    // answered with another one: it would change nothing.
    bool AnsweredAlready(const QRect& px) const;
    // The one place the window is moved from: to `px`, or only to its size at the place it has
    // when the window manager answered that request already.
    void Place(const QRect& px);
    // The window has moved (its moveEvent); a place it hears late is left for the one it asked
    // for last.
    void Moved();
    // The window's place as the window system has it, taken when the window kept a place it
    // asked for that the window manager answers with the place the window system has already.
    void CatchUp();
    // The one resize of the window alone, to `px`.
    void Resize(QSize px);
    // The window has been resized (its resizeEvent). A size the window hears late, the answer to
    // a request sent before the last one, is asked for again as the last request asked: true then,
    // and the size reported is not the window's.
    bool ResizedLate();

    // The global cursor position (pixels) that the drag, the grips and the auto-hide read: the
    // system's unless a test set a source of its own (nullptr: the system's again).
    void SetCursorSource(const CursorSource* source) { m_cursorSource = source; }
    QPoint CursorPos() const;

    // ---- drag ----
    // The drag works from the pointer positions the events carry: a move is placed by where the
    // pointer was when it moved, however late the event is handled.
    // A press on the window: only one on the window body itself (`onBody`, not on a control whose
    // press came up to the window) starts a drag.
    void BodyPress(bool onBody, QPoint globalPx);
    // A move over the window with `buttons` held: true when it belongs to a body drag.
    bool BodyMove(int buttons, QPoint globalPx);
    // An event of lblTitle or lblStatus, the labels that drag the window: true when the drag
    // takes it whole (a move); a press starts the drag and still goes on.
    bool LabelEvent(QEvent* e);

    // ---- resize grips ----
    // "1" from the press on the grip until the release, empty otherwise.
    QString GripTag(Grip g) const { return m_grips.Tag(g); }
    // The press on a grip, at the cursor.
    void GripPress(Grip g);
    // One step of a held grip: the window's new rectangle, nothing when it does not change.
    std::optional<TwipRect> GripStep(Grip g);
    // The release of a held grip: whether the width changed, so the visible category bars are
    // rebuilt (then GripRebuildDone). Nothing when the grip was not held.
    std::optional<bool> GripRelease(Grip g);
    void GripRebuildDone() { m_grips.RebuildDone(); }

private:
    // Moves and sizes the window to `px` (pixels) with requests that carry the whole rectangle.
    void SetWhole(const QRect& px);
    void startDrag(QPoint globalPx);
    void dragTo(int buttons, QPoint globalPx);

    QWidget& m_window;
    PlacementMemo m_memo;
    QSize m_askedSize;  // the size the memo's last place was asked with
    SentRequests<QSize> m_sizes;
    WindowDrag m_drag;
    bool m_dragArmed = false;  // the press was on the window body
    MainGrips m_grips;
    const CursorSource* m_cursorSource = nullptr;
};
