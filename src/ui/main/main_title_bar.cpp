// frmMain's modes (docked and floating), its title-bar buttons and the collapse to the strip.
#include "ui/main/frm_main.h"

#include <QLabel>
#include <QPainter>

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

// ---- modes -----------------------------------------------------------------------------------

ModeControls frmMain::modeControls() const
{
    return {m_btnXiFu->Caption(), m_chkTop->Value(), m_chkTop->isEnabled(), m_tmrPos->isActive()};
}

void frmMain::applyModeControls(const ModeControls& c)
{
    if (c.tmrPosRunning)
        m_tmrPos->start();
    else
        m_tmrPos->stop();
    m_btnXiFu->setCaption(c.xiFuCaption);
    if (m_chkTop->Value() != c.chkTopValue)
        m_chkTop->setValue(c.chkTopValue);  // raises no Click
    m_chkTop->setEnabled(c.chkTopEnabled);
}

void frmMain::SetDockedMode()
{
    ModeControls c = modeControls();
    const bool makeTopmost = ::SetDockedMode(c, *m_services.run);
    applyModeControls(c);
    if (makeTopmost)
        SetTopmost(true);
}

void frmMain::SetFloatingMode()
{
    ModeControls c = modeControls();
    ::SetFloatingMode(c, *m_services.run);
    applyModeControls(c);
}

void frmMain::ShowFromTray()
{
    const bool wasDocked = m_services.run->docked;
    show();
    if (m_btnXiFu->Caption() == FloatCaption()) {
        m_btnXiFu->setCaption(DockCaption());
        m_services.run->docked = false;
        m_chkTop->setEnabled(true);
    }
    const Settings& config = *m_services.config;
    const TrayShowState s =
        TrayShowPlacement(wasDocked, {LeftTwips(), TopTwips(), WidthTwips(), HeightTwips()}, m_layout.collapsed,
                          ScreenWidthTwips(),
                          {config.Size(SettingKey::MainStartTopSize), config.Size(SettingKey::StartMainWidth),
                           config.Size(SettingKey::StartMainHeight), config.IsOn(SettingKey::LeftAndRightHideMini)});
    m_layout.collapsed = s.collapsed;
    SetGeometryTwips(s.rect);
    if (s.startTmrPos)
        m_tmrPos->start();
}

void frmMain::btnXiFu_Click()
{
    if (m_btnXiFu->Caption() == DockCaption()) {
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
    m_services.run->subWindowOpen = true;
    m_services.run->barRelayout = true;
    m_services.run->keepLittleSelection = LittleBarSelection::Saved;
    SetGeometryTwips(LogoResetPlacement(ScreenWidthTwips(), ScreenHeightTwips(),
                                        m_services.config->Size(SettingKey::MainStartTopSize)));
    if (m_btnXiFu->Caption() == FloatCaption())
        SetFloatingMode();
    RebuildVisibleBars();
    m_services.run->subWindowOpen = false;
}

// ---- title-bar buttons -----------------------------------------------------------------------

void frmMain::showTitleButtonLooks()
{
    const std::pair<QLabel*, mainpic::TitleButton> images[] = {
        {m_imgMin, mainpic::TitleButton::Min},
        {m_imgGoUp, mainpic::TitleButton::GoUp},
        {m_imgClose, mainpic::TitleButton::Close},
    };
    for (int i = 0; i < 3; ++i) {
        const int look = m_titleButtons.Look(TitleButtons::Button(i));
        QLabel* img = images[i].first;
        if (img->property("look").toInt() != look) {
            img->setPixmap(mainpic::TitleButtonPicture(images[i].second, look));
            img->setProperty("look", look);
        }
    }
}

bool frmMain::titleButtonEvent(QObject* watched, QEvent* e)
{
    TitleButtons::Button b;
    if (watched == m_imgMin)
        b = TitleButtons::Min;
    else if (watched == m_imgGoUp)
        b = TitleButtons::GoUp;
    else if (watched == m_imgClose)
        b = TitleButtons::Close;
    else
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: m_titleButtons.Down(b); break;
    case QEvent::MouseMove: m_titleButtons.Move(b); break;
    case QEvent::MouseButtonRelease: m_titleButtons.Up(b); break;
    default: return false;
    }
    showTitleButtonLooks();
    // The press is the button's own; the release goes on to the clicks.
    return e->type() != QEvent::MouseButtonRelease;
}

void frmMain::imgMin_Click()
{
    if (!m_services.run->docked) {
        // Without a notification area no tray icon could bring a hidden window back.
        if (m_services.desktop->TrayAvailable())
            hide();
        else
            showMinimized();
    }
    m_tmrPos->stop();
    m_posStoppedByMin = true;
}

// The auto-hide that imgMin stopped runs again once the window is back, however it came back:
// the tray, its menu, the task bar or the window manager.
void frmMain::restartPosAfterMin()
{
    if (!m_posStoppedByMin || !isVisible() || isMinimized())
        return;
    m_posStoppedByMin = false;
    m_tmrPos->start();
}

void frmMain::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    restartPosAfterMin();
}

void frmMain::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        restartPosAfterMin();
}

void frmMain::imgGoUp_Click()
{
    if (m_services.run->docked)
        return;
    MoveTwips(LeftTwips(), HoldingScreen().topTwips() + 60 - HeightTwips());
}

// ---- collapse to the strip -------------------------------------------------------------------

void frmMain::CollapseToStrip(Collapse where)
{
    if (where == Collapse::None)
        return;
    m_layout.collapsed = true;
    const QPixmap strip = mainpic::MiniStripPicture();
    const int W = WidthTwips();
    QPixmap pm(TwipsToPixels(W), TwipsToPixels(900));
    pm.fill(mainpic::MainBackColor());
    if (where == Collapse::Left) {
        QPainter p(&pm);
        for (const SkinPiece& piece : CollapsedLeftPieces(W, strip.width() * kTwipsPerPixel)) {
            const QRect dest = PxRect(piece.dest);
            if (dest.width() > 0 && dest.height() > 0)
                p.drawPixmap(dest, strip, PxRect(piece.src));
        }
    } else {
        QPainter p(&pm);
        p.drawPixmap(0, 0, strip);
    }
    m_picMini->setPixmap(pm);
    m_picMini->setGeometry(0, 0, pm.width(), pm.height());
    m_picMini->show();
    m_picMini->raise();
    ResizeTwips(W, 900);
}

void frmMain::RestoreFromStrip()
{
    const Settings& config = *m_services.config;
    if (!config.IsOn(SettingKey::LeftAndRightHideMini) || !m_layout.collapsed)
        return;
    const int width = config.Size(SettingKey::StartMainWidth);
    const int height = config.Size(SettingKey::StartMainHeight);
    m_layout.collapsed = false;
    m_picMini->hide();
    ResizeTwips(width, HeightTwips());
    ResizeTwips(width, height);
}
