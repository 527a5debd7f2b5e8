/*
 * Runs a push button whose look comes down to one number, the face cell in m_cell. Events end
 * either in Redraw, which picks the resting face from the state and the enabled flag, or in
 * PaintState, which shows a pressed or hover face until the next Redraw. A click needs a press
 * that arms it and a release that finds it still armed, so the press, double-click, release and
 * enabled-change handlers share m_clickArmed. The first move starts a timer that polls the cursor
 * and ends the hover face. Signals run host code that may delete the button, so the mouse handlers
 * check a QPointer before going on.
 */
#include "controls/xp_cmd_button.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "app/qt_edge.h"
#include "controls/skin_strips.h"

namespace {

// Fits one 18 x 21 face cell to W x H: corners copied, edges stretched along their length,
// the middle stretched both ways.
void DrawNineSlice(QPainter& p, const QImage& cell, int W, int H)
{
    if (cell.isNull())
        return;
    struct Slice {
        QRect dst, src;
    };
    // At 50 x 22 the top edge grows from 12 to 44 pixels wide and the middle from 12 x 15 to 44 x
    // 16.
    const Slice slices[9] = {
        {{0, 0, 3, 3}, {0, 0, 3, 3}},           {{W - 3, 0, 3, 3}, {15, 0, 3, 3}},
        {{W - 3, H - 3, 3, 3}, {15, 18, 3, 3}}, {{0, H - 3, 3, 3}, {0, 18, 3, 3}},
        {{3, 0, W - 6, 3}, {3, 0, 12, 3}},      {{W - 3, 3, 3, H - 6}, {15, 3, 3, 15}},
        {{0, 3, 3, H - 6}, {0, 3, 3, 15}},      {{3, H - 3, W - 6, 3}, {3, 18, 12, 3}},
        {{3, 3, W - 6, H - 6}, {3, 3, 12, 15}},
    };
    for (const Slice& slice : slices) {
        // At a width or height of 6 or less the stretched slices have no extent left, and only the
        // corners are drawn in that direction.
        if (slice.dst.width() <= 0 || slice.dst.height() <= 0)
            continue;
        // The slice is cut out before it is scaled, so smooth filtering cannot blend in pixels of
        // the neighbouring slices.
        QImage img = cell.copy(slice.src);
        if (img.size() != slice.dst.size())
            img = img.scaled(slice.dst.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(slice.dst.topLeft(), img);
    }
}


}  // namespace

XPCmdButton::XPCmdButton(QWidget* parent) : QWidget(parent)
{
    m_watch.setInterval(10);
    connect(&m_watch, &QTimer::timeout, this, Guarded(this, &XPCmdButton::WatchTick));
    // Without tracking, Qt sends moves only while a button is held, and neither the hover face nor
    // the watch would start.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, false);
    resize(sizeHint());
    Redraw();
    InitProperties();
}

XPCmdButton::XPCmdButton(const QString& name, QWidget* parent) : XPCmdButton(parent)
{
    setObjectName(name);
    // The delegated constructor has already run InitProperties with an empty object name, so the
    // caption has to be set again.
    setCaption(name);
}

// ---------------------------------------------------------------------------------------------
// Properties

void XPCmdButton::setState(int state)
{
    m_state = state;
    Redraw();
    emit propertyChanged(QStringLiteral("State"));  // last: a host may delete the button here
}

void XPCmdButton::setCaption(const QString& caption)
{
    m_caption = caption;
    // The old access key goes first, or its letter would still raise Click under the new caption.
    // An id of 0 means that no key is grabbed.
    if (m_shortcut) {
        releaseShortcut(m_shortcut);
        m_shortcut = 0;
    }
    // "&Save" yields Alt+S, while a caption without a mnemonic yields an empty sequence and grabs
    // nothing.
    const QKeySequence access = QKeySequence::mnemonic(caption);
    if (!access.isEmpty())
        m_shortcut = grabShortcut(access);
    Redraw();  // the label re-centres itself with the resize handling
    emit propertyChanged(QStringLiteral("Caption"));
}

void XPCmdButton::setMousePointer(int code)
{
    if (!IsPointerShape(code))
        return;
    m_mousePointer = code;
    ApplyMousePointer();
    emit propertyChanged(QStringLiteral("MPTR"));
}

void XPCmdButton::setMouseIcon(const QPixmap& picture)
{
    m_mouseIcon = picture;
    ApplyMousePointer();
    emit propertyChanged(QStringLiteral("MICON"));
}

void XPCmdButton::ApplyMousePointer()
{
    ApplyPointerShape(this, m_mousePointer, m_mouseIcon);
}

void XPCmdButton::InitProperties()
{
    setState(0);
    setEnabled(true);
    setCaption(objectName());
    setFont(QFont());  // the host's font
}

void XPCmdButton::ReadProperties(const QVariantMap& bag)
{
    m_state = bag.value(QStringLiteral("State"), 0).toInt();
    setEnabled(bag.value(QStringLiteral("Enabled"), true).toBool());
    // setEnabled causes a change event only when the value differs, so the state read above needs
    // its own redraw.
    Redraw();
    setCaption(bag.value(QStringLiteral("Caption"), objectName()).toString());
    if (bag.contains(QStringLiteral("Font")))
        setFont(bag.value(QStringLiteral("Font")).value<QFont>());
    else
        setFont(QFont());
    const int code = bag.value(QStringLiteral("MPTR"), 0).toInt();
    // Unlike the setter, which keeps the old pointer, an unknown code falls back to 0 here.
    m_mousePointer = IsPointerShape(code) ? code : 0;
    m_mouseIcon = bag.value(QStringLiteral("MICON")).value<QPixmap>();
    ApplyMousePointer();
}

QVariantMap XPCmdButton::WriteProperties() const
{
    QVariantMap bag;
    if (m_state != 0)
        bag.insert(QStringLiteral("State"), m_state);
    if (!isEnabled())
        bag.insert(QStringLiteral("Enabled"), false);
    if (m_caption != objectName())
        bag.insert(QStringLiteral("Caption"), m_caption);
    // When the key is missing, ReadProperties resets the font to QFont().
    if (font() != AmbientFont(this))
        bag.insert(QStringLiteral("Font"), font());
    bag.insert(QStringLiteral("MPTR"), m_mousePointer);
    bag.insert(QStringLiteral("MICON"), m_mouseIcon);
    return bag;
}

// ---------------------------------------------------------------------------------------------
// Drawing

QRect XPCmdButton::LabelRect(QSize control, QSize label)
{
    // A 31 x 13 label in a 50 x 22 button lands at (10, 4). A label 60 wide starts at -4, left of
    // the button.
    return QRect(QPoint((control.width() - label.width()) / 2 + 1, (control.height() - label.height()) / 2), label);
}

QRect XPCmdButton::labelRect() const
{
    return LabelRect(size(), fontMetrics().size(Qt::TextShowMnemonic, m_caption));
}

void XPCmdButton::Redraw()
{
    // The rest cell is kept up to date even while the button is disabled, so enabling it with
    // state 1 brings back cell 4.
    if (m_state == 1)
        m_restCell = 4;
    else if (m_state == 0)
        m_restCell = 0;
    PaintState(isEnabled() ? m_restCell : 2);
}

void XPCmdButton::PaintState(int cell)
{
    // shownCell reports the new cell at once; update only schedules the painting, so several
    // changes in a row can end in one paint.
    m_cell = cell;
    update();
}

void XPCmdButton::paintEvent(QPaintEvent*)
try {
    QPainter p(this);
    DrawNineSlice(p, CmdButtonFaces().cell(m_cell), width(), height());
    p.setFont(font());
    p.setPen(isEnabled() ? QColor(Qt::black) : qvdraw::ToQColor(kDisabledCaption));
    p.drawText(labelRect(), Qt::AlignCenter | Qt::TextShowMnemonic, m_caption);
} catch (...) {
    // Qt does not support exceptions leaving an event handler, so they are caught at this
    // boundary.
    ReportAtEdge();
}

void XPCmdButton::resizeEvent(QResizeEvent*)
try {
    Redraw();
} catch (...) {
    ReportAtEdge();
}

void XPCmdButton::showEvent(QShowEvent*)
try {
    Redraw();
} catch (...) {
    ReportAtEdge();
}

void XPCmdButton::changeEvent(QEvent* e)
try {
    QWidget::changeEvent(e);
    // The notice comes last: a host may delete the button from it.
    if (e->type() == QEvent::EnabledChange) {
        // A button disabled between press and release must not click on that release, even if it
        // is enabled again by then.
        m_clickArmed = false;
        Redraw();
        emit propertyChanged(QStringLiteral("Enabled"));
    } else if (e->type() == QEvent::FontChange) {
        Redraw();
        emit propertyChanged(QStringLiteral("Font"));
    }
} catch (...) {
    ReportAtEdge();
}

// ---------------------------------------------------------------------------------------------
// Focus and keys

void XPCmdButton::focusInEvent(QFocusEvent* e)
try {
    QWidget::focusInEvent(e);
    // Focus is stored as State 1, so it raises a property notice, and WriteProperties saves it if
    // called meanwhile.
    setState(1);
} catch (...) {
    ReportAtEdge();
}

void XPCmdButton::focusOutEvent(QFocusEvent* e)
try {
    QWidget::focusOutEvent(e);
    // The focus stays with the button while its window is inactive or a popup is open.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        setState(0);
} catch (...) {
    ReportAtEdge();
}

bool XPCmdButton::event(QEvent* e)
try {
    if (e->type() == QEvent::Shortcut) {
        // The access key of the caption.
        if (isEnabled())
            emit Click();
        // The shortcut counts as handled even when the button is disabled. No member is touched
        // after Click, which may have deleted the button.
        return true;
    }
    return QWidget::event(e);
} catch (...) {
    ReportAtEdge();
    return {};
}

void XPCmdButton::keyPressEvent(QKeyEvent* e)
try {
    ForwardKeyPress(this, e);
} catch (...) {
    ReportAtEdge();
}

void XPCmdButton::keyReleaseEvent(QKeyEvent* e)
try {
    ForwardKeyRelease(this, e);
} catch (...) {
    ReportAtEdge();
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool XPCmdButton::Inside(QPointF p) const
{
    // The right and bottom limits are inclusive: at width 50, x = 50 is still inside, although
    // rect() ends at pixel 49.
    return p.x() >= 0 && p.y() >= 0 && p.x() <= width() && p.y() <= height();
}

// The position a pointer event reports: over the caption, a press or release is given in the
// caption's own coordinates and a move as the caption's top-left corner.
QPointF XPCmdButton::EventPoint(QPointF p, bool move) const
{
    const QRect label = labelRect();
    if (!rect().contains(p.toPoint()) || !label.contains(p.toPoint()))
        return p;
    // With the label at (10, 4) and the pointer at (15, 9), a press reports (5, 5) and a move
    // reports (10, 4).
    return move ? QPointF(label.topLeft()) : p - QPointF(label.topLeft());
}

void XPCmdButton::mousePressEvent(QMouseEvent* e)
try {
    if (e->flags() & Qt::MouseEventCreatedDoubleClick) {
        // The second press of a double-click: no press and no click of its own.
        m_clickArmed = false;
        return;
    }
    // Only a press of the left button alone starts a click; any further press cancels it.
    m_clickArmed = e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton;
    // The pointer turns null if a host deletes the button during MouseDown, and the pressed face
    // is then skipped.
    QPointer<XPCmdButton> self(this);
    const QPointF at = EventPoint(e->position(), false);
    emit MouseDown(PointerButtonCode(e->button()), ShiftCode(e->modifiers()), float(at.x()), float(at.y()));
    if (self)
        PaintState(1);
} catch (...) {
    ReportAtEdge();
}

void XPCmdButton::mouseDoubleClickEvent(QMouseEvent*)
try {
    // With the flag cleared, the release that follows still raises MouseUp but no second Click.
    m_clickArmed = false;
} catch (...) {
    ReportAtEdge();
}

void XPCmdButton::mouseMoveEvent(QMouseEvent* e)
try {
    if (!m_watch.isActive())
        m_watch.start();
    // The inside test looks at the pointer itself: a caption wider or taller than the button
    // starts left of or above it, and its corner would fail the test.
    if (!Inside(e->position()))
        return;
    const QPointF at = EventPoint(e->position(), true);
    QPointer<XPCmdButton> self(this);
    // A move event has no button of its own, so the held buttons are used. Code 1 keeps the
    // pressed face during a drag.
    const int button = PointerButtonCode(e->buttons());
    emit MouseMove(button, ShiftCode(e->modifiers()), float(at.x()), float(at.y()));
    if (self)
        PaintState(button == 1 ? 1 : 3);
} catch (...) {
    ReportAtEdge();
}

void XPCmdButton::mouseReleaseEvent(QMouseEvent* e)
try {
    // This is settled before MouseUp runs host code. That code may disable the button, which is
    // why isEnabled is tested again before Click.
    const bool click =
        m_clickArmed && e->button() == Qt::LeftButton && e->buttons() == Qt::NoButton && Inside(e->position());
    if (e->buttons() == Qt::NoButton)
        m_clickArmed = false;
    QPointer<XPCmdButton> self(this);
    const QPointF at = EventPoint(e->position(), false);
    emit MouseUp(PointerButtonCode(e->button()), ShiftCode(e->modifiers()), float(at.x()), float(at.y()));
    if (!self)
        return;
    // The resting face returns even with the pointer still over the button; the next move brings
    // back the hover face.
    Redraw();
    if (click && isEnabled())
        emit Click();
} catch (...) {
    ReportAtEdge();
}

void XPCmdButton::WatchTick()
{
    // Asking for the global cursor position detects the exit even when no further mouse event
    // reaches the button.
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (Inside(p))
        return;
    // Stopping before the signal keeps a handler that runs its own event loop from getting more
    // ticks, and lets the next move start a new watch.
    m_watch.stop();
    QPointer<XPCmdButton> self(this);
    emit MOUSEOUT();
    if (self)
        Redraw();
}
