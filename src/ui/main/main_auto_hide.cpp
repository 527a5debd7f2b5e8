/*
 * Turns one timer tick into window actions: PosTick collects the window's state into a
 * PosTickInput, PosTickStep decides on it, and the actions that come back are carried out in a
 * fixed order. A docked window is left alone.
 */
#include "ui/main/main_auto_hide.h"

#include <QWidget>

#include "app/globals.h"
#include "app/typed_settings.h"

void MainAutoHide::PosTick(MainHost& w)
{
    PosTickInput in;
    in.docked = m_run.docked;
    if (in.docked)
        return;
    const QRect frame = w.Widget().frameGeometry();
    in.windowPx = PixelRect::FromQRect(frame);
    in.minimised = w.Widget().isMinimized();
    in.visible = w.Widget().isVisible();
    in.window = {w.LeftTwips(), w.TopTwips(), w.WidthTwips(), w.HeightTwips()};
    in.screen = w.HoldingScreen();
    in.subWindowOpen = m_run.subWindowOpen;
    in.hideMini = m_config.IsOn(SettingKey::LeftAndRightHideMini);
    in.collapsed = w.Geometry().collapsed;
    // Where the cursor is asks the X server (a round trip): only when it can change the outcome.
    if (!PosTickNeedsCursor(in))
        return;
    in.cursor = w.CursorPos();

    const PosTickResult r = PosTickStep(in);
    // The results are independent of each other. A move goes out before a show, so a window that
    // gets both appears at its new place.
    if (r.moveTo)
        w.MoveTwips(r.moveTo->left, r.moveTo->top);
    if (r.show)
        w.Widget().show();
    if (r.restore)
        w.RestoreFromStrip();
    if (r.collapse != Collapse::None)
        w.CollapseToStrip(r.collapse);
}
