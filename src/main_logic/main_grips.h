#pragma once
// Moving and resizing the borderless main window as plain logic: the drag by the left button and
// the four resize grips with their strict limits. Cursor positions are global pixels; geometry is
// in twips at the grips' fixed 15 twips per pixel.
#include <QPoint>
#include <QString>
#include <array>
#include <optional>

#include "app/run_state.h"
#include "main_logic/main_layout.h"

// Where the global cursor is, in pixels: the system's in the program, a scripted one in tests.
class CursorSource {
public:
    virtual ~CursorSource() = default;
    virtual QPoint Pos() const = 0;
};

// The drag of the window body, lblTitle or lblStatus. The new position comes from the global
// cursor and the window's position at the press, so a window manager that moves the window
// asynchronously cannot make it shake.
class WindowDrag {
public:
    void Press(QPoint cursorPx, QPoint windowPx)
    {
        m_cursor = cursorPx;
        m_window = windowPx;
    }
    // The window's new position (pixels) for a move with `buttons` held (Qt::MouseButtons as an
    // int): only the left button alone drags.
    std::optional<QPoint> Move(int buttons, QPoint cursorPx) const;

private:
    QPoint m_cursor;
    QPoint m_window;
};

enum class Grip {
    Left,    // imgLeft
    Right,   // imgRight
    Bottom,  // imgBottom
    Jiao     // imgJiao, the bottom-right corner
};
const char* GripName(Grip g);

// What one resize step changes, in this order: Left, then Width, then Height.
struct GripChange {
    std::optional<int> left;
    std::optional<int> width;
    std::optional<int> height;
    bool operator==(const GripChange&) const = default;
    bool empty() const { return !left && !width && !height; }
};

// The limits the grips keep: strictly between 4500 and 9000 wide, strictly between 7380 and the
// screen height less 420 high.
bool GripWidthAllowed(int width);
bool GripHeightAllowed(int height, int screenHeightTwips);

class MainGrips {
public:
    // run: the run's shared state, whose bar flags a width-changing press sets.
    explicit MainGrips(RunState& run) : m_run(run) {}

    // "1" from the press on the grip until the release, empty otherwise.
    QString Tag(Grip g) const { return m_held[int(g)] ? QStringLiteral("1") : QString(); }
    bool AnyHeld() const;

    // The press (any button). Width-changing grips set the run's subWindowOpen,
    // keepLittleSelection Saved and barRelayout; the left grip takes its reference from the cursor.
    // The caller stops tmrPos.
    void Press(Grip g, QPoint cursorPx);
    // One step while the grip is held (nothing otherwise), for the cursor at `cursorPx` and the
    // window at `window` (twips). A value outside its limits leaves that dimension unchanged. The
    // left grip keeps the window's right edge where it is and puts the left edge 10 twips left of
    // the cursor.
    GripChange Step(Grip g, QPoint cursorPx, const TwipRect& window, int screenHeightTwips);
    // The release: clears the Tag; true when the grip changes the width, so the caller starts
    // tmrPos, rebuilds the visible category bars and then calls RebuildDone().
    bool Release(Grip g);
    // After the rebuild: the run's subWindowOpen = false.
    void RebuildDone();

    int GripLastX() const { return m_GripLastX; }

private:
    RunState& m_run;
    std::array<bool, 4> m_held{};
    int m_GripLastX = 0;
};
