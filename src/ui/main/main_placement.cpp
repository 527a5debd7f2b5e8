// Where frmMain is and how the user moves and sizes it (MainPlacement), and the window's own
// geometry members that go through it: the twip geometry, the grips' handlers and the rebuild of
// the category bars a width change asks for.
#include "ui/main/main_placement.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/twips.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_window_parts.h"

using mainwin::PxRect;

// ---- MainPlacement ---------------------------------------------------------------------------

MainPlacement::MainPlacement(QWidget& window, RunState& run) : m_window(window), m_grips(run) {}

int MainPlacement::ScreenWidthTwips()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() * kTwipsPerPixel : 1280 * kTwipsPerPixel;
}

int MainPlacement::ScreenHeightTwips()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() * kTwipsPerPixel : 800 * kTwipsPerPixel;
}

int MainPlacement::LeftTwips() const
{
    return m_window.x() * kTwipsPerPixel;
}

int MainPlacement::TopTwips() const
{
    return m_window.y() * kTwipsPerPixel;
}

int MainPlacement::WidthTwips() const
{
    return m_window.width() * kTwipsPerPixel;
}

int MainPlacement::HeightTwips() const
{
    return m_window.height() * kTwipsPerPixel;
}

EdgeScreen MainPlacement::HoldingScreen() const
{
    QList<QRect> screens;
    int primary = 0;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (int i = 0; i < all.size(); ++i) {
        screens << all[i]->geometry();
        if (all[i] == QGuiApplication::primaryScreen())
            primary = i;
    }
    if (screens.isEmpty())
        screens << QRect(0, 0, ScreenWidthTwips() / kTwipsPerPixel, ScreenHeightTwips() / kTwipsPerPixel);
    return ScreenHoldingWindow(m_window.frameGeometry(), screens, primary);
}

bool MainPlacement::AnsweredAlready(const QRect& px) const
{
    return px != m_window.geometry() && px.size() == m_window.size() &&
           !m_memo.ShouldMove(px.topLeft(), m_window.pos());
}

void MainPlacement::Place(const QRect& px)
{
    QRect to = px;
    if (m_memo.ShouldMove(px.topLeft(), m_window.pos())) {
        m_memo.Asked(px.topLeft());
        m_askedSize = px.size();
    } else {
        to.moveTopLeft(m_window.pos());
    }
    m_sizes.Sent(to.size());
    SetWhole(to);
}

void MainPlacement::Moved()
{
    // The toolkit has taken a late answer for the window's place and would send no request for
    // the place it thinks the window has: the window goes back to where the last request put it
    // or will put it.
    // A place heard together with a size asked before the last one, other than the size the last
    // place was asked with, is the answer to an earlier request (the window manager answers them
    // in turn, and a size change brings its place along): it is not taken for the answer to the
    // last request.
    const QWindow* handle = m_window.windowHandle();
    const QSize heard = handle ? handle->geometry().size() : m_window.size();
    const bool late = heard != m_askedSize && m_sizes.SentBeforeLast(heard);
    if (const std::optional<QPoint> back = m_memo.Moved(m_window.pos(), late))
        SetWhole(QRect(*back, m_window.size()));
}

void MainPlacement::CatchUp()
{
    // The toolkit tells the window of a place only when it differs from the last one it heard:
    // the window manager's answer to a request for a place it answered before with the place the
    // window has already goes unheard, and the window keeps the place it asked for.
    QWindow* handle = m_window.windowHandle();
    if (!handle || !m_window.isVisible())
        return;
    const QPoint server = handle->position();
    if (m_window.pos() == server || !m_memo.Answered(m_window.pos(), server))
        return;
    // The window takes its window's place as it does when it hears of a move (its moveEvent).
    QMoveEvent heard(server, m_window.pos());
    QCoreApplication::sendEvent(handle, &heard);
}

void MainPlacement::Resize(QSize px)
{
    m_sizes.Sent(px);
    SetWhole(QRect(m_window.pos(), px));
}

bool MainPlacement::ResizedLate()
{
    if (!m_sizes.LateAnswer(m_window.size()))
        return false;
    // The toolkit has taken the old size for the window's own and would send no request for a
    // size it thinks the window has: the window goes back to the size last asked for, which is
    // where the window system puts it once it has read that request.
    SetWhole(QRect(m_window.pos(), *m_sizes.Last()));
    return true;
}

void MainPlacement::SetWhole(const QRect& px)
{
    // The toolkit asks the window system for a new place alone with the size the window system
    // last reported, and for a new size alone with the place it last reported. Heard late, those
    // are old values: a window that goes back to the place it asked for while its new size is on
    // the way would ask for its old size again, and end at it. The request carries the whole
    // rectangle, and the window's own change then asks for nothing more.
    if (QWindow* handle = m_window.windowHandle(); handle && m_window.isVisible())
        handle->setGeometry(px);
    m_window.setGeometry(px);
}

QPoint MainPlacement::CursorPos() const
{
    return m_cursorSource ? m_cursorSource->Pos() : QCursor::pos();
}

void MainPlacement::startDrag(QPoint globalPx)
{
    m_drag.Press(globalPx, m_window.pos());
}

void MainPlacement::dragTo(int buttons, QPoint globalPx)
{
    if (const std::optional<QPoint> to = m_drag.Move(buttons, globalPx))
        Place(QRect(*to, m_window.size()));
}

void MainPlacement::BodyPress(bool onBody, QPoint globalPx)
{
    m_dragArmed = onBody;
    if (m_dragArmed)
        startDrag(globalPx);
}

bool MainPlacement::BodyMove(int buttons, QPoint globalPx)
{
    if (buttons == Qt::NoButton)
        return false;
    if (m_dragArmed)
        dragTo(buttons, globalPx);
    return true;
}

bool MainPlacement::LabelEvent(QEvent* e)
{
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        startDrag(me->globalPosition().toPoint());
        return false;  // the press still reaches the window (Form_Click)
    case QEvent::MouseMove:
        if (me->buttons() != Qt::NoButton)
            dragTo(int(me->buttons()), me->globalPosition().toPoint());
        return true;  // a move over the labels leaves the title-bar pictures alone
    default: return false;
    }
}

void MainPlacement::GripPress(Grip g)
{
    m_grips.Press(g, CursorPos());
}

std::optional<TwipRect> MainPlacement::GripStep(Grip g)
{
    const TwipRect window = RectTwips();
    const GripChange c = m_grips.Step(g, CursorPos(), window, ScreenHeightTwips());
    if (c.empty())
        return std::nullopt;
    TwipRect r = window;
    if (c.left)
        r.left = *c.left;
    if (c.width)
        r.width = *c.width;
    if (c.height)
        r.height = *c.height;
    return r;
}

std::optional<bool> MainPlacement::GripRelease(Grip g)
{
    if (m_grips.Tag(g).isEmpty())
        return std::nullopt;
    return m_grips.Release(g);
}

// ---- frmMain's geometry ----------------------------------------------------------------------

int frmMain::ScreenWidthTwips()
{
    return MainPlacement::ScreenWidthTwips();
}

int frmMain::ScreenHeightTwips()
{
    return MainPlacement::ScreenHeightTwips();
}

void frmMain::SetGeometryTwips(const TwipRect& r)
{
    const QRect px = PxRect(r);
    if (m_placement.AnsweredAlready(px))
        return;
    m_layout.SetWindowSize(r.width, r.height);
    m_placement.Place(px);
    ApplyLayout();
    RepaintSkin();
}

void frmMain::MoveTwips(int left, int top)
{
    m_placement.Place(QRect(QPoint(TwipsToPixels(left), TwipsToPixels(top)), size()));
}

void frmMain::ResizeTwips(int width, int height)
{
    m_layout.SetWindowSize(width, height);
    m_placement.Resize(QSize(TwipsToPixels(width), TwipsToPixels(height)));
    ApplyLayout();
    RepaintSkin();
}

void frmMain::moveEvent(QMoveEvent* e)
try {
    QWidget::moveEvent(e);
    m_placement.Moved();
} catch (...) {
    ReportAtEdge();
}

// ---- resize grips ----------------------------------------------------------------------------

bool frmMain::gripEvent(QObject* watched, QEvent* e)
{
    int index = -1;
    for (int i = 0; i < 4; ++i)
        if (watched == m_grips[i])
            index = i;
    if (index < 0)
        return false;
    const Grip g = Grip(index);
    switch (e->type()) {
    // A press within the double-click time of a click on the grip arrives as a double-click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: Grip_MouseDown(g); return true;
    case QEvent::MouseMove: Grip_MouseMove(g); return true;
    case QEvent::MouseButtonRelease:
        // Any button's release ends the resize; with another button still held the grip keeps
        // the pointer (the grab) until the last one goes.
        Grip_MouseUp(g);
        return true;
    default: return false;
    }
}

void frmMain::Grip_MouseDown(Grip g)
{
    m_placement.GripPress(g);
    m_tmrPos->stop();
}

void frmMain::Grip_MouseMove(Grip g)
{
    if (const std::optional<TwipRect> r = m_placement.GripStep(g))
        SetGeometryTwips(*r);
}

void frmMain::Grip_MouseUp(Grip g)
{
    const std::optional<bool> rebuild = m_placement.GripRelease(g);
    if (!rebuild)
        return;
    m_tmrPos->start();
    if (*rebuild) {
        RebuildVisibleBars();
        m_placement.GripRebuildDone();
    }
}

void frmMain::RebuildVisibleBars()
{
    CategoryBars* bars = m_services.categoryBars;
    if (!bars)
        return;
    RunReportingErrors([&] {
        for (const char* bar : {"Big", "Simple", "File", "Tools", "Personal"}) {
            if (m_layout.at(QStringLiteral("picContainer") + bar).visible)
                bars->LoadCategoryBar(*this, bar);
        }
    });
}
