/*
 * Makes the toolbar buttons from a table and answers their clicks. The two menu buttons stop the
 * auto-hide timer, pop up a menu through the menu service and start the timer again, while the
 * settings button asks the settings service for its window. Refresh is only passed on as a signal.
 * Either service may be null, and the click then opens nothing.
 */
#include "ui/main/main_toolbar.h"

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "ui/common/services.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_window_parts.h"
#include "browse/query_list.h"

MainToolbar::MainToolbar(MainHost& host, const Services& services, QTimer& tmrPos)
    : QObject(&host.Widget()), m_host(host), m_services(services), m_tmrPos(tmrPos)
{
    // Each row names the member that receives the button and the handler of its click. A null
    // handler means that the click is passed on as refreshClicked.
    struct {
        JcButton* MainToolbar::*member;
        const char* name;
        const char* caption;
        void (MainToolbar::*handler)();
    } toolbar[] = {
        {&MainToolbar::m_btnManage, "btnManage", "管理", &MainToolbar::ManageClick},
        {&MainToolbar::m_btnSet, "btnSet", "设置", &MainToolbar::SetClick},
        {&MainToolbar::m_btnRefresh, "btnRefresh", " 刷新", nullptr},
        {&MainToolbar::m_btnAbout, "btnAbout", " 关于", &MainToolbar::AboutClick},
    };
    for (const auto& t : toolbar) {
        auto* b = new JcButton(QString::fromUtf8(t.caption), &host.Widget());
        b->setObjectName(t.name);
        b->setFont(mainwin::DesignFont());
        b->setBackColor(0xF7E6D5);
        if (t.handler)
            connect(b, &JcButton::clicked, this, Guarded(this, t.handler));
        else
            connect(b, &JcButton::clicked, this, &MainToolbar::refreshClicked);
        // The member pointer of the row selects the field, so a new button needs a field and a row
        // but no further code in the loop.
        this->*t.member = b;
    }
}

QList<QWidget*> MainToolbar::Controls() const
{
    return {m_btnManage, m_btnSet, m_btnRefresh, m_btnAbout};
}

void MainToolbar::ManageClick()
{
    m_tmrPos.stop();
    // The point (0, height) is the button's lower left corner, so the menu drops down below the
    // button.
    if (MainMenus* menus = m_services.menus)
        menus->Popup(m_host, "mnuManage", m_btnManage->mapToGlobal(QPoint(0, m_btnManage->height())));
    // Runs even without a menu service, so the stop above is always matched by a start.
    m_tmrPos.start();
}

void MainToolbar::AboutClick()
{
    m_tmrPos.stop();
    if (MainMenus* menus = m_services.menus) {
        // The grade is looked at on each click, before the popup, so the items are already
        // disabled when the menu appears.
        if (g_UserGrade == 0) {
            // The full import writes shared material, as restore does.
            for (const char* item : {"mnuAboutBackup", "mnuAboutRestore", "mnuAboutCompact", "mnuAboutImport"})
                menus->SetItemEnabled(item, false);
        }
        menus->Popup(m_host, "mnuAbout", QCursor::pos());
    }
    m_tmrPos.start();
}

void MainToolbar::SetClick()
{
    SettingsWindows* windows = m_services.settingsWindows;
    // While the settings window is visible another click does nothing, so it is not opened twice.
    if (!windows || windows->SettingsVisible())
        return;
    windows->ShowSettings(m_host);
}
