#include "bar/query_bar_tracker.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "bar/frm_query.h"
#include "chat/paste_sequence.h"
#include "main_logic/main_modes.h"
#include "ui/common/window_activation.h"
#include "ui/main/frm_main.h"

QueryBarTracker::QueryBarTracker(const Services& services) : m_services(services) {}

QueryBarTracker::~QueryBarTracker() = default;

frmQuery& QueryBarTracker::Bar()
{
    if (!m_bar) {
        m_bar = std::make_unique<frmQuery>(m_services, m_main ? &m_main->Selection() : nullptr);
        // The bar's list menu comes from the menu form; the screen-edge timer is left alone.
        m_bar->popupMenu = [this](const BarMenuStates& states, const QPoint& at) {
            MainMenus* menus = m_services.menus;
            if (!menus || !m_main)
                return;
            menus->Apply(BarListMenuSetup(states));
            menus->Popup(*m_main, QStringLiteral("mnuRightBottomQuery"), at);
        };
    }
    return *m_bar;
}

void QueryBarTracker::QueryTick(MainHost& window)
{
    m_main = &window;
    if (!m_services.desktop)
        return;
    // A tick between the paste keys and the chat window's fetch of the clipboard (which is served
    // from this thread) holds the text back: its questions to the X server, and the first showing
    // of the bar, take milliseconds while the desktop is busy. While a paste is under way the tick
    // waits, as our repaints do, and no longer than they do.
    if (const PasteQueue* paste = m_services.paste; paste && paste->Busy()) {
        if (!m_heldSince.isValid())
            m_heldSince.start();
        if (m_heldSince.elapsed() < paste->timings().paintHoldMs)
            return;
    }
    m_heldSince.invalidate();
    Bar();  // the first tick loads the bar, hidden
    ::QueryTick(m_state, *m_services.desktop, *this, CurrentTrackerSettings(*m_services.config, *m_services.run));
    m_bar->SetChatWindow(m_state.tracked);
}

void QueryBarTracker::Prepare(MainHost& window)
{
    m_main = &window;
    if (!m_services.desktop)
        return;
    // Styled and given its window now, hidden: the tick that first shows it has less to do.
    Bar().ensurePolished();
    m_bar->winId();
}

void QueryBarTracker::CaptureTargetWindow()
{
    if (!m_main || !m_services.desktop)
        return;
    m_main->Selection().txtWinTitle = ::CaptureTargetWindow(frmMain::Caption(), *m_services.desktop);
    QWidget* main = &m_main->Widget();
    g_OwnActivationPending = !main->isActiveWindow();
    ActivateForTyping(main, nullptr);
    if (g_OwnActivationPending && !m_activationWatch) {
        // Cleared once the main window is active: the manager has handled the request.
        m_activationWatch = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, main, Guarded([main](QWindow* w) {
            if (w && w == main->windowHandle())
                g_OwnActivationPending = false;
        }));
    }
}

void QueryBarTracker::RegisterBottomEditForm(int form, QWidget* window)
{
    if (form >= 1 && form <= 7)
        m_editForms[size_t(form)] = window;
}

QWidget* QueryBarTracker::BottomEditForm() const
{
    const int form = m_services.run->bottomEditForm;
    return form >= 1 && form <= 7 ? m_editForms[size_t(form)].data() : nullptr;
}

bool QueryBarTracker::BarVisible()
{
    return m_bar && m_bar->isVisible();
}

void QueryBarTracker::ShowBar()
{
    Bar().show();  // no-activate: the chat window keeps the activation
}

void QueryBarTracker::HideBar()
{
    if (m_bar)
        m_bar->hide();
}

void QueryBarTracker::HideBottomEditForm()
{
    if (QWidget* w = BottomEditForm())
        w->hide();
}

void QueryBarTracker::ShowBottomEditForm()
{
    if (QWidget* w = BottomEditForm())
        w->show();
}

bool QueryBarTracker::MainVisible()
{
    return m_main && m_main->Widget().isVisible();
}

void QueryBarTracker::ShowMain()
{
    if (m_main)
        m_main->Widget().show();
}

void QueryBarTracker::HideMain()
{
    if (m_main)
        m_main->Widget().hide();
}

bool QueryBarTracker::MainClosing()
{
    return m_main && m_main->Exiting();
}

int QueryBarTracker::MainWidthTwips()
{
    return m_main ? m_main->WidthTwips() : 0;
}

void QueryBarTracker::Place(const DockPlacement& p, const QRect& chatFrame)
{
    // The work area of the chat window's screen (the screen under its centre, else the bar's).
    QScreen* screen = QGuiApplication::screenAt(chatFrame.center());
    if (!screen)
        screen = Bar().screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    Bar().PlaceTwips(p.barTop, p.barLeft, p.barWidth, area, chatFrame);
    if (!m_main || !(p.mainTop || p.mainLeft || p.mainHeight))
        return;
    TwipRect r{m_main->LeftTwips(), m_main->TopTwips(), m_main->WidthTwips(), m_main->HeightTwips()};
    if (p.mainTop)
        r.top = *p.mainTop;
    if (p.mainLeft)
        r.left = *p.mainLeft;
    if (p.mainHeight)
        r.height = *p.mainHeight;
    // Whole inside the work area: the window manager would push a window reaching past its edge
    // back over the chat window and the bar, or leave most of it off the screen.
    const int k = kTwipsPerPixel;
    r = DockedMainInWorkArea(r, chatFrame.x() * k, (chatFrame.x() + chatFrame.width()) * k,
                             m_services.config->IsOn(SettingKey::XiFuMainShowPos),
                             TwipRect{area.x() * k, area.y() * k, area.width() * k, area.height() * k});
    const QRect px(TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width), TwipsToPixels(r.height));
    if (px != m_main->Widget().geometry())  // nothing sent when nothing moved
        m_main->SetGeometryTwips(r);
}
