#pragma once
// Test stand-ins for the main window's plug-ins: a cursor the test puts where it likes, and a
// chat-window tracker tick that, only in docked mode, places the main window beside the
// foreground window when it is a WeChat window (class "WeChatMainWndForPC", title "微信"): its
// Top, its Left on the side XiFuMainShowPos names and its Height from the chat window's frame
// rectangle, at 15 twips per pixel. The real tracker replaces it in the program.
#include <QRect>

#include "app/globals.h"
#include "app/run_state.h"
#include "app/typed_settings.h"
#include "main_logic/main_grips.h"
#include "platform/desktop.h"
#include "ui/common/services.h"
#include "ui/main/frm_main.h"

namespace qvtest {

struct FakeCursor : CursorSource {
    QPoint at{-1000, -1000};
    mutable int reads = 0;  // the times the window asked where the cursor is
    QPoint Pos() const override
    {
        ++reads;
        return at;
    }
};

struct StandInTracker : ChatWindowTracker {
    StandInTracker(qv::Desktop& d, const Settings& s, const RunState& r) : desktop(d), settings(s), run(r) {}
    void QueryTick(MainHost& w) override
    {
        if (!run.docked)
            return;
        const qv::WindowId id = desktop.ForegroundWindow();
        if (!id || desktop.WindowClassName(id) != QLatin1String("WeChatMainWndForPC") ||
            desktop.WindowTitle(id) != QStringLiteral("微信"))
            return;
        QRect frame, client;
        if (!desktop.WindowRect(id, &frame, &client))
            return;
        const int k = 15;
        const int L = frame.x(), T = frame.y(), Rt = frame.x() + frame.width(), B = frame.y() + frame.height();
        const int left = settings.IsOn(SettingKey::XiFuMainShowPos) ? L * k - w.WidthTwips() : Rt * k;
        if (!w.Widget().isVisible())
            w.Widget().show();
        w.SetGeometryTwips({left, T * k, w.WidthTwips(), (B - T) * k});
        ++ticks;
    }
    void CaptureTargetWindow() override {}

    qv::Desktop& desktop;
    const Settings& settings;
    const RunState& run;
    int ticks = 0;
};

}  // namespace qvtest
