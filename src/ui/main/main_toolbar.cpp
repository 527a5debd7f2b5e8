// frmMain's toolbar buttons and tray icon.
#include "ui/main/frm_main.h"

#include <QCursor>

#include "app/globals.h"
#include "app/run_state.h"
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
#include "browse/query_list.h"

// ---- toolbar and tray icon -------------------------------------------------------------------

void frmMain::btnManage_Click()
{
    m_tmrPos->stop();
    if (MainMenus* menus = m_services.menus)
        menus->Popup(*this, "mnuManage", m_btnManage->mapToGlobal(QPoint(0, m_btnManage->height())));
    m_tmrPos->start();
}

void frmMain::btnAbout_Click()
{
    m_tmrPos->stop();
    if (MainMenus* menus = m_services.menus) {
        if (g_UserGrade == 0) {
            // The full import writes shared material, as restore does.
            for (const char* item : {"mnuAboutBackup", "mnuAboutRestore", "mnuAboutCompact", "mnuAboutImport"})
                menus->SetItemEnabled(item, false);
        }
        menus->Popup(*this, "mnuAbout", QCursor::pos());
    }
    m_tmrPos->start();
}

void frmMain::btnSet_Click()
{
    SettingsWindows* windows = m_services.settingsWindows;
    if (!windows || windows->SettingsVisible())
        return;
    windows->ShowSettings(*this);
}

void frmMain::btnRefresh_Click()
{
    FinishStartLoads();
    CategoryBars* bars = m_services.categoryBars;
    auto loadBar = [&](const char* bar) {
        if (bars)
            bars->LoadCategoryBar(*this, bar);
    };
    const QString& tab = m_layout.currentTab;
    if (tab == "1") {
        if (m_browse)
            m_browse->LoadTree();
        return;
    }
    if (tab == "2") {
        m_ReloadBigBar = true;
        if (m_layout.at("picContainerBig").visible)
            loadBar("Big");
        return;
    }
    struct {
        const char* tab;
        SettingKey startSetting;
        const char* container;
        const char* bar;
        bool* built;
    } rows[] = {
        {"3", SettingKey::StartLoadSimple, "picContainerSimple", "Simple", &m_SimpleBarBuilt},
        {"4", SettingKey::StartLoadFile, "picContainerFile", "File", &m_FileBarBuilt},
        {"5", SettingKey::StartLoadTools, "picContainerTools", "Tools", &m_ToolsBarBuilt},
        {"6", SettingKey::StartLoadPersonal, "picContainerPersonal", "Personal", &m_PersonalBarBuilt},
    };
    for (const auto& r : rows) {
        if (tab != r.tab)
            continue;
        const bool containerVisible = m_layout.at(r.container).visible;
        if (m_services.config->IsOn(r.startSetting) || *r.built) {
            if (containerVisible)
                loadBar(r.bar);
        } else {
            loadBar(r.bar);
            *r.built = true;
        }
        if (bars)
            bars->FillList(*this, r.bar, PanelFill{});
        ApplyLayout();
    }
}

void frmMain::trayNotify1_DblClick()
{
    const bool dockedAtEntry = m_services.run->docked;
    JcButton* xiFu = m_btnXiFu;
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
        if (TopTwips() < 0)
            MoveTwips(LeftTwips(), MainStartTop(ScreenHeightTwips(), m_layout.height(),
                                                m_services.config->Size(SettingKey::MainStartTopSize)));
        if (LeftTwips() < 0) {
            MoveTwips(80, TopTwips());
            unCollapse();
        }
        if (LeftTwips() + width() * kTwipsPerPixel >= screenW) {
            MoveTwips(screenW - width() * kTwipsPerPixel - 80, TopTwips());
            unCollapse();
        }
        m_tmrPos->start();
    } else {
        const Settings& config = *m_services.config;
        ResizeTwips(config.Size(SettingKey::StartMainWidth), config.Size(SettingKey::StartMainHeight));
        const TwipPoint start = MainStartPosition(screenW, ScreenHeightTwips(), m_layout.width(), m_layout.height(),
                                                  config.Size(SettingKey::MainStartTopSize));
        MoveTwips(start.left, start.top);
    }
}

void frmMain::trayNotify1_MouseDown(int button)
{
    if (button != 2 || m_services.run->setWindowOpen)
        return;
    // Brought to the foreground and activated, so that the tray menu closes when the user
    // clicks elsewhere; the no-activate style comes back when the window loses the activation.
    raise();
    ActivateForTyping(this, nullptr);
    if (MainMenus* menus = m_services.menus)
        menus->Popup(*this, "mnuTray", QCursor::pos());
}
