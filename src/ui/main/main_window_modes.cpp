// frmMain's modes (docked and floating), what its title-bar controls and tray icon do, and the
// collapse to the strip.
#include "ui/main/frm_main.h"

#include <QCursor>
#include <QEvent>
#include <QTimer>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "controls/xp_check_box.h"
#include "platform/desktop.h"
#include "ui/common/window_activation.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_title_bar.h"

// ---- modes -----------------------------------------------------------------------------------

ModeControls frmMain::modeControls() const
{
    // The values are given by position, so their order has to match the fields of ModeControls.
    return {m_titleBar->btnXiFu()->Caption(), m_chkTop->Value(), m_chkTop->isEnabled(), m_tmrPos->isActive()};
}

// Writes a changed ModeControls back to the real controls, the counterpart of modeControls.
// Starting a timer that already runs begins its interval anew.
void frmMain::applyModeControls(const ModeControls& c)
{
    if (c.tmrPosRunning)
        m_tmrPos->start();
    else
        m_tmrPos->stop();
    m_titleBar->btnXiFu()->setCaption(c.xiFuCaption);
    if (m_chkTop->Value() != c.chkTopValue)
        m_chkTop->setValue(c.chkTopValue);  // raises no Click
    m_chkTop->setEnabled(c.chkTopEnabled);
}

void frmMain::SetDockedMode()
{
    ModeControls c = modeControls();
    // The rules work on the copy and on the run state, not on the widgets. The leading :: is
    // needed, since the plain name would find this member function instead of the free one.
    const bool makeTopmost = ::SetDockedMode(c, *m_services.run);
    applyModeControls(c);
    if (makeTopmost)
        SetTopmost(true);
}

// Same read, change and write back as SetDockedMode, but without a step for the topmost state.
void frmMain::SetFloatingMode()
{
    ModeControls c = modeControls();
    ::SetFloatingMode(c, *m_services.run);
    applyModeControls(c);
}

void frmMain::ShowFromTray()
{
    // Read first, because the caption branch below clears the flag while the placement still needs
    // the mode from before the call.
    const bool wasDocked = m_services.run->docked;
    show();
    // The caption names what a click would do next, so the float caption means that the window is
    // docked now. Showing it from the tray makes it floating.
    if (m_titleBar->btnXiFu()->Caption() == FloatCaption()) {
        m_titleBar->btnXiFu()->setCaption(DockCaption());
        m_services.run->docked = false;
        m_chkTop->setEnabled(true);
    }
    const Settings& config = *m_services.config;
    const TrayShowState s =
        TrayShowPlacement(wasDocked, {LeftTwips(), TopTwips(), WidthTwips(), HeightTwips()}, m_layout.collapsed,
                          ScreenWidthTwips(),
                          {config.Size(SettingKey::MainStartTopSize), config.Size(SettingKey::StartMainWidth),
                           config.Size(SettingKey::StartMainHeight), config.IsOn(SettingKey::LeftAndRightHideMini)});
    // The collapsed state is stored before the geometry changes, so code that runs during the
    // resize sees the new state.
    m_layout.collapsed = s.collapsed;
    SetGeometryTwips(s.rect);
    if (s.startTmrPos)
        m_tmrPos->start();
}

void frmMain::btnXiFu_Click()
{
    // The caption serves as the state: the dock caption leads to docking, and any other one to
    // floating. Only the floating branch also sets a new geometry here.
    if (m_titleBar->btnXiFu()->Caption() == DockCaption()) {
        SetDockedMode();
        return;
    }
    SetFloatingMode();
    const Settings& config = *m_services.config;
    SetGeometryTwips(FloatPlacement(ScreenWidthTwips(), ScreenHeightTwips(), config.Size(SettingKey::StartMainWidth),
                                    config.Size(SettingKey::StartMainHeight), config.Size(SettingKey::MainStartTopSize)));
}

void frmMain::imgLogo_DblClick()
{
    // The flag stays raised while the window is moved and its bars are rebuilt, and is dropped at
    // the end. It is one of the inputs of the auto-hide tick.
    m_services.run->subWindowOpen = true;
    m_services.run->barRelayout = true;
    m_services.run->keepLittleSelection = LittleBarSelection::Saved;
    SetGeometryTwips(
        LogoResetPlacement(ScreenWidthTwips(), ScreenHeightTwips(), m_services.config->Size(SettingKey::MainStartTopSize)));
    // The mode is changed only for a docked window; a floating one just gets the new geometry.
    if (m_titleBar->btnXiFu()->Caption() == FloatCaption())
        SetFloatingMode();
    RebuildVisibleBars();
    m_services.run->subWindowOpen = false;
}

// ---- title-bar clicks ------------------------------------------------------------------------

void frmMain::imgMin_Click()
{
    // A docked window stays where it is; for it, only the timer below is stopped.
    if (!m_services.run->docked) {
        // Without a notification area no tray icon could bring a hidden window back.
        if (m_services.desktop->TrayAvailable())
            hide();
        else
            showMinimized();
    }
    m_tmrPos->stop();
    // Records who stopped the timer, so restartPosAfterMin starts it again only after this click.
    m_posStoppedByMin = true;
}

// The auto-hide that imgMin stopped runs again once the window is back, however it came back:
// the tray, its menu, the task bar or the window manager.
void frmMain::restartPosAfterMin()
{
    // Qt counts a minimised window as visible, so both tests are needed to tell that the user can
    // see it again.
    if (!m_posStoppedByMin || !isVisible() || isMinimized())
        return;
    // Cleared so that later show or state events do not start a timer that someone else has
    // stopped, such as the toolbar while its menu is up.
    m_posStoppedByMin = false;
    m_tmrPos->start();
}

void frmMain::showEvent(QShowEvent* e)
try {
    QWidget::showEvent(e);
    restartPosAfterMin();
} catch (...) {
    ReportAtEdge();
}

void frmMain::changeEvent(QEvent* e)
try {
    QWidget::changeEvent(e);
    // changeEvent also reports other changes, such as fonts or the enabled state, which must not
    // touch the timer.
    if (e->type() == QEvent::WindowStateChange)
        restartPosAfterMin();
} catch (...) {
    ReportAtEdge();
}

void frmMain::imgGoUp_Click()
{
    if (m_services.run->docked)
        return;
    // Leaves 60 twips of the window in view at the top edge. With a screen top of 0 and a height
    // of 9000 the new top is -8940, so the lower edge lies at 60.
    MoveTwips(LeftTwips(), HoldingScreen().topTwips() + 60 - HeightTwips());
}

// ---- collapse to the strip -------------------------------------------------------------------

void frmMain::CollapseToStrip(Collapse where)
{
    if (where == Collapse::None)
        return;
    // The flag is set and the strip laid over the controls before the window shrinks. The width
    // stays as it is; only the height becomes 900.
    m_layout.collapsed = true;
    const int W = WidthTwips();
    m_titleBar->ShowStrip(where, W);
    ResizeTwips(W, 900);
}

void frmMain::RestoreFromStrip()
{
    const Settings& config = *m_services.config;
    // Does nothing for a window that is not collapsed or while the setting is off, so callers need
    // not check first.
    if (!config.IsOn(SettingKey::LeftAndRightHideMini) || !m_layout.collapsed)
        return;
    const int width = config.Size(SettingKey::StartMainWidth);
    const int height = config.Size(SettingKey::StartMainHeight);
    m_layout.collapsed = false;
    m_titleBar->HideStrip();
    // The width is restored first at the present height, and the height follows in a second step.
    ResizeTwips(width, HeightTwips());
    ResizeTwips(width, height);
}

// ---- tray icon -------------------------------------------------------------------------------

void frmMain::trayNotify1_DblClick()
{
    // Kept from before the window is shown, because the branch below may clear the flag and the
    // choice further down depends on the earlier mode.
    const bool dockedAtEntry = m_services.run->docked;
    JcButton* xiFu = m_titleBar->btnXiFu();
    if (!isVisible()) {
        show();
        if (xiFu->Caption() == QStringLiteral("悬停")) {
            xiFu->setCaption(QStringLiteral("吸附"));
            m_services.run->docked = false;
            m_chkTop->setEnabled(true);
        }
    }
    const int screenW = ScreenWidthTwips();
    if (!dockedAtEntry) {
        auto unCollapse = [this] { RestoreFromStrip(); };
        // Each of the three tests reads the position again, so it works with what the one before
        // has left.
        if (TopTwips() < 0)
            MoveTwips(LeftTwips(), MainStartTop(ScreenHeightTwips(), m_layout.height(),
                                                m_services.config->Size(SettingKey::MainStartTopSize)));
        if (LeftTwips() < 0) {
            MoveTwips(80, TopTwips());
            unCollapse();
        }
        // A window reaching the right screen edge is put 80 twips inside it. With a screen of
        // 28800, a width of 4500 and a left of 28000 the sum is 32500, so the left becomes 28800 -
        // 4500 - 80 = 24220.
        if (LeftTwips() + width() * kTwipsPerPixel >= screenW) {
            MoveTwips(screenW - width() * kTwipsPerPixel - 80, TopTwips());
            unCollapse();
        }
        m_tmrPos->start();
    } else {
        const Settings& config = *m_services.config;
        // A window that was docked at entry gets its configured start size first and then the
        // start position. The timer is not started on this path.
        ResizeTwips(config.Size(SettingKey::StartMainWidth), config.Size(SettingKey::StartMainHeight));
        const TwipPoint start = MainStartPosition(screenW, ScreenHeightTwips(), m_layout.width(), m_layout.height(),
                                                  config.Size(SettingKey::MainStartTopSize));
        MoveTwips(start.left, start.top);
    }
}

void frmMain::trayNotify1_MouseDown(int button)
{
    // Only button 2 opens the menu, and not while the settings window is open.
    if (button != 2 || m_services.run->setWindowOpen)
        return;
    // Brought to the foreground and activated, so that the tray menu closes when the user
    // clicks elsewhere; the no-activate style comes back when the window loses the activation.
    raise();
    ActivateForTyping(this, nullptr);
    if (MainMenus* menus = m_services.menus)
        menus->Popup(*this, "mnuTray", QCursor::pos());
}
