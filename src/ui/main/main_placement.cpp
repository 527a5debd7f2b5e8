// Where frmMain is and how the user moves and sizes it: its twip geometry, the one place it is
// moved from, the drag by the title and status labels, and the resize grips.
#include "ui/main/frm_main.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QScreen>

#include "app/globals.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/settings_file.h"
#include "app/typed_settings.h"
#include "app/twips.h"
#include "controls/cls_tooltip.h"
#include "controls/tray_notify.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "controls/xp_check_box.h"
#include "data/pylib.h"
#include "hotkeys/rk_hotkey.h"
#include "ui/browse/browse_panels.h"
#include "browse/category_bar_layout.h"
#include "browse/main_views.h"
#include "ui/browse/panel_lists.h"
#include "ui/browse/pointer_hover.h"
#include "browse/pointer_rules.h"
#include "ui/common/message_boxes.h"
#include "ui/common/window_utils.h"
#include "ui/main/jc_button.h"
#include "controls/kind_pictures.h"
#include "ui/main/main_pictures.h"
#include "ui/main/main_window_parts.h"

using mainwin::PxRect;

int frmMain::ScreenWidthTwips()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() * kTwipsPerPixel : 1280 * kTwipsPerPixel;
}

int frmMain::ScreenHeightTwips()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() * kTwipsPerPixel : 800 * kTwipsPerPixel;
}

int frmMain::LeftTwips() const
{
    return x() * kTwipsPerPixel;
}

int frmMain::TopTwips() const
{
    return y() * kTwipsPerPixel;
}

int frmMain::WidthTwips() const
{
    return width() * kTwipsPerPixel;
}

int frmMain::HeightTwips() const
{
    return height() * kTwipsPerPixel;
}

void frmMain::SetGeometryTwips(const TwipRect& r)
{
    const QRect px = PxRect(r);
    // Asked again for a place the window manager has answered with another one: nothing changes.
    if (px != geometry() && px.size() == size() && !m_placement.ShouldMove(px.topLeft(), pos()))
        return;
    m_layout.SetWindowSize(r.width, r.height);
    placeWindow(px);
    ApplyLayout();
    RepaintSkin();
}

void frmMain::placeWindow(const QRect& px)
{
    QRect to = px;
    if (m_placement.ShouldMove(px.topLeft(), pos()))
        m_placement.Asked(px.topLeft());
    else
        to.moveTopLeft(pos());
    setGeometry(to);
}

void frmMain::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    m_placement.Moved(pos());
}

EdgeScreen frmMain::HoldingScreen() const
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
    return ScreenHoldingWindow(frameGeometry(), screens, primary);
}

QPoint frmMain::CursorPos() const
{
    return m_cursorSource ? m_cursorSource->Pos() : QCursor::pos();
}

void frmMain::MoveTwips(int left, int top)
{
    placeWindow(QRect(QPoint(TwipsToPixels(left), TwipsToPixels(top)), size()));
}

void frmMain::ResizeTwips(int width, int height)
{
    m_layout.SetWindowSize(width, height);
    resize(TwipsToPixels(width), TwipsToPixels(height));
    ApplyLayout();
    RepaintSkin();
}


// ---- drag ------------------------------------------------------------------------------------

// The drag works from the pointer positions the events carry: a move is placed by where the
// pointer was when it moved, however late the event is handled.
void frmMain::startDrag(QPoint globalPx)
{
    m_drag.Press(globalPx, pos());
}

void frmMain::dragTo(int buttons, QPoint globalPx)
{
    if (const std::optional<QPoint> to = m_drag.Move(buttons, globalPx))
        placeWindow(QRect(*to, size()));
}

bool frmMain::dragEvent(QObject* watched, QEvent* e)
{
    if (watched != m_lblTitle && watched != m_lblStatus)
        return false;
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
    m_gripState.Press(g, CursorPos());
    m_tmrPos->stop();
}

void frmMain::Grip_MouseMove(Grip g)
{
    const TwipRect window{LeftTwips(), TopTwips(), WidthTwips(), HeightTwips()};
    const GripChange c = m_gripState.Step(g, CursorPos(), window, ScreenHeightTwips());
    if (c.empty())
        return;
    TwipRect r = window;
    if (c.left)
        r.left = *c.left;
    if (c.width)
        r.width = *c.width;
    if (c.height)
        r.height = *c.height;
    SetGeometryTwips(r);
}

void frmMain::Grip_MouseUp(Grip g)
{
    if (m_gripState.Tag(g).isEmpty())
        return;
    const bool rebuild = m_gripState.Release(g);
    m_tmrPos->start();
    if (rebuild) {
        RebuildVisibleBars();
        m_gripState.RebuildDone();
    }
}

void frmMain::RebuildVisibleBars()
{
    CategoryBars* bars = m_services.categoryBars;
    if (!bars)
        return;
    for (const char* bar : {"Big", "Simple", "File", "Tools", "Personal"}) {
        if (m_layout.at(QStringLiteral("picContainer") + bar).visible)
            bars->LoadCategoryBar(*this, bar);
    }
}
