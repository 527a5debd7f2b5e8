// XPButton's behaviour under the user's hand: focus, keys, the pointer's presses, moves and
// releases, the click, and the watch that tells when the pointer has left.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "app/qt_edge.h"
#include "controls/xp_button.h"
#include "controls/skin_strips.h"

using namespace xpbutton;

namespace {

short XPButtonCode(Qt::MouseButton b)
{
    return short(PointerButtonCode(b));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Focus and keys

void XPButton::focusInEvent(QFocusEvent* e)
try {
    QWidget::focusInEvent(e);
    m_hasFocus = true;
    Repaint();
} catch (...) {
    ReportAtEdge();
}

void XPButton::focusOutEvent(QFocusEvent* e)
try {
    QWidget::focusOutEvent(e);
    // The focus stays with the button while its window is inactive or a popup is open.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    m_hasFocus = false;
    Repaint();
} catch (...) {
    ReportAtEdge();
}

bool XPButton::event(QEvent* e)
try {
    if (e->type() == QEvent::Shortcut) {
        // The access key of the caption.
        m_lastButton = 1;
        // ClickHandling drops the click unless the last button was 1, so the key path sets that
        // first; a disabled button still gives no click.
        ClickHandling();
        return true;
    }
    return QWidget::event(e);
} catch (...) {
    ReportAtEdge();
    return {};
}

void XPButton::keyPressEvent(QKeyEvent* e)
try {
    // A slot on any of these signals may delete the button. The guard turns null then, and every
    // later use of a member has to come after a test of it.
    QPointer<XPButton> self(this);
    short keyCode = short(KeyCodeOf(e));
    short shift = short(ShiftCode(e->modifiers()));
    emit KeyDown(keyCode, shift);
    if (!self)
        return;
    // Kept for keyReleaseEvent, which clicks only if space was also the last key pressed. Space
    // down, another key down, space up therefore gives no click.
    m_lastKey = keyCode;
    bool handled = true;
    switch (keyCode) {
    case 32: DrawButton(2, false); break;
    // The arrows move the focus within the host, as Shift+Tab and Tab would.
    case 37:
    case 38: focusPreviousChild(); break;
    case 39:
    case 40: focusNextChild(); break;
    default: handled = false; break;
    }
    if (!self)
        return;
    // The bound keeps the code within a short: 0x7FFF still fits, while 0x8000 would turn
    // negative.
    if (!e->text().isEmpty() && e->text().at(0).unicode() < 0x8000) {
        short ascii = short(e->text().at(0).unicode());
        emit KeyPress(ascii);
        if (!self)
            return;
    }
    // A key that is not handled stays unaccepted, so Qt offers it to the parent widget.
    e->setAccepted(handled);
} catch (...) {
    ReportAtEdge();
}

void XPButton::keyReleaseEvent(QKeyEvent* e)
try {
    // A held key sends repeated releases; dropping them leaves one KeyUp and at most one click for
    // each real release.
    if (e->isAutoRepeat()) {
        e->ignore();
        return;
    }
    QPointer<XPButton> self(this);
    short keyCode = short(KeyCodeOf(e));
    short shift = short(ShiftCode(e->modifiers()));
    emit KeyUp(keyCode, shift);
    if (!self)
        return;
    if (m_lastKey != 32 || keyCode != 32) {
        e->ignore();
        return;
    }
    if (m_checkBoxBehaviour)
        m_value = !m_value;
    DrawButton(0, false);
    // Unlike update(), repaint() paints at once, so the released face shows even if the Click
    // handler runs long. The emit comes last because the handler may delete the button.
    repaint();
    emit Click();
} catch (...) {
    ReportAtEdge();
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool XPButton::IsCursorOver() const
{
    // widgetAt gives the topmost widget under the pointer, so a window or sibling covering this
    // spot counts as the pointer being elsewhere.
    return QApplication::widgetAt(QCursor::pos()) == this;
}

void XPButton::PressHandling(short button, short shift, float x, float y)
{
    QPointer<XPButton> self(this);
    emit MouseDown(button, shift, x, y);
    if (!self)
        return;
    m_lastButton = button;
    if (button != 2)
        DrawButton(2, false);
}

void XPButton::mousePressEvent(QMouseEvent* e)
try {
    // Armed only when left is the sole button down; pressing a second button during the hold
    // disarms the click.
    m_clickArmed = e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton;
    PressHandling(XPButtonCode(e->button()), short(ShiftCode(e->modifiers())), float(e->position().x()),
                  float(e->position().y()));
} catch (...) {
    ReportAtEdge();
}

void XPButton::mouseDoubleClickEvent(QMouseEvent*)
try {
    // The second press of a double-click gives no click of its own.
    m_clickArmed = false;
    if (m_lastButton == 1)
        PressHandling(1, 0, 0.0f, 0.0f);
} catch (...) {
    ReportAtEdge();
}

void XPButton::mouseMoveEvent(QMouseEvent* e)
try {
    QPointer<XPButton> self(this);
    // This is the code for all buttons held during the move, not for one that changed. Anything
    // but none (0) or 1 leaves the face alone.
    short button = short(PointerButtonCode(e->buttons()));
    short shift = short(ShiftCode(e->modifiers()));
    float x = float(e->position().x()), y = float(e->position().y());
    emit MouseMove(button, shift, x, y);
    if (!self)
        return;
    if (button != 0 && button != 1)
        return;
    // Qt keeps sending moves to the pressed widget after the pointer has left it, so the position
    // must be checked to lift the face during a drag.
    if (!IsCursorOver()) {
        DrawButton(0, false);
    } else if (button == 0 && !m_hovering) {
        // The flag lets this branch run once per entry, so MouseOver is not repeated on each move.
        // The timer runs until WatchTick finds the pointer gone.
        m_overTimer.start();
        m_hovering = true;
        DrawButton(0, true);
        emit MouseOver();
    } else if (button == 1) {
        // The flag is up only while the pressed face is drawn. Since it ends false, the first move
        // without a button afterwards counts as a new entry.
        m_hovering = true;
        DrawButton(2, false);
        m_hovering = false;
    }
} catch (...) {
    ReportAtEdge();
}

void XPButton::mouseReleaseEvent(QMouseEvent* e)
try {
    // An empty mask means the widget is unshaped, so the whole rectangle counts. Otherwise a
    // release on a cut-off corner gives no click.
    const QRegion shape = mask().isEmpty() ? QRegion(rect()) : mask();
    // Settled before MouseUp is emitted, so nothing its handler does to the armed flag or the mask
    // changes the outcome.
    const bool click = m_clickArmed && e->button() == Qt::LeftButton && e->buttons() == Qt::NoButton &&
                       shape.contains(e->position().toPoint());
    if (e->buttons() == Qt::NoButton)
        m_clickArmed = false;
    QPointer<XPButton> self(this);
    short button = XPButtonCode(e->button());
    short shift = short(ShiftCode(e->modifiers()));
    float x = float(e->position().x()), y = float(e->position().y());
    emit MouseUp(button, shift, x, y);
    if (!self)
        return;
    if (button != 2)
        DrawButton(0, false);
    if (click)
        ClickHandling();
} catch (...) {
    ReportAtEdge();
}

// Common end of a mouse click and an access key. The value flips before Click is emitted, so the
// handler already reads the new state.
void XPButton::ClickHandling()
{
    if (m_lastButton != 1 || !m_enabled)
        return;
    if (m_checkBoxBehaviour)
        m_value = !m_value;
    DrawButton(0, true);
    repaint();  // the released or latched face shows before the host's handler runs
    emit Click();
}

void XPButton::WatchTick()
{
    if (IsCursorOver())
        return;
    // Stopping the timer on the first tick outside keeps MOUSEOUT from repeating; the next entry
    // starts it again.
    m_overTimer.stop();
    m_hovering = false;
    DrawButton(0, true);
    emit MOUSEOUT();
}
