#pragma once
// The program's menu form and its host of the commands over the real main window on a real X
// display with openbox, wired as the program wires them, and the steps of a user who works the
// popup menus with the real pointer. A popup and the windows its items open run their own event
// loops inside the click that opened them, so the steps that happen there are Steps: each runs
// once its condition holds, from inside whatever loop runs then.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "maintenance/frm_skin_menu.h"
#include "program/program_menu_host.h"
#include "test_wait.h"
#include "x11_program_fixture.h"
#include "x11_tools.h"

namespace qvtest {

// A step run once its condition holds, from inside whatever event loop runs then (a popup's, a
// modal window's). A step whose condition does not come within the wait fails the test and
// closes the open popup and modal windows, so that the test ends.
class Step : public QObject {
public:
    Step(std::function<bool()> ready, std::function<void()> run, std::string what)
        : m_ready(std::move(ready)), m_run(std::move(run)), m_what(std::move(what)), m_deadline(kWaitMs)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start(5);
    }
    bool done() const { return m_done; }

private:
    void Look()
    {
        // The condition may run the event loop (CaughtUpWithServer): no second look from inside.
        if (m_looking || m_done)
            return;
        m_looking = true;
        const bool ready = m_ready();
        m_looking = false;
        if (ready) {
            m_timer.stop();
            m_done = true;
            m_run();
        } else if (m_deadline.hasExpired()) {
            m_timer.stop();
            ADD_FAILURE() << "timed out waiting for: " << m_what << " (popup: "
                          << (QApplication::activePopupWidget()
                                  ? qPrintable(QApplication::activePopupWidget()->objectName())
                                  : "none")
                          << ")";
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    }
    std::function<bool()> m_ready;
    std::function<void()> m_run;
    std::string m_what;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
    bool m_done = false;
    bool m_looking = false;
};

// The main window with the program's menu form (Services::menus) and its ProgramMenuHost. A test
// that needs rows or settings of its own overrides SetUp as X11ProgramTest's do, and calls
// WireMenus() before OpenMain().
class MenuX11Test : public X11ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        WireMenus();
        ASSERT_NO_FATAL_FAILURE(OpenMain());
    }
    void TearDown() override
    {
        steps.clear();
        ts.services.menus = nullptr;
        X11ProgramTest::TearDown();
    }
    void WireMenus() { ts.services.menus = &form; }

    // The menu open on the screen.
    bool Showing(const char* menu)
    {
        QMenu* m = form.Menu(menu);
        return m->isVisible() && m->windowHandle() && m->windowHandle()->isExposed() && CaughtUpWithServer();
    }
    // A click at a point of the screen; the pointer moves there first unless it is there already
    // (a synchronous move to where it is would wait for a motion that never comes).
    static bool Click(QPoint p, int button)
    {
        if (QCursor::pos() == p)
            return Xdo({"click", N(button)});
        return Xdo({"mousemove", "--sync", N(p.x()), N(p.y()), "click", N(button)});
    }
    static QPoint Centre(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    // A click on a control of a window where the X server shows that window (the program may not
    // have heard yet where the window manager put it).
    bool ClickOn(QWidget* control)
    {
        QWidget* window = control->window();
        QRect frame, client;
        return desktop.WindowRect(window->winId(), &frame, &client) &&
               Click(client.topLeft() + control->mapTo(window, control->rect().center()), 1);
    }
    // The pointer onto an item of the open menu, then, once the menu shows the item under the
    // pointer as its active one, a click on it; the menu must close after it. Called from inside
    // the menu's loop.
    void PickItem(const char* item)
    {
        QAction* a = form.Item(item);
        auto* menu = qobject_cast<QMenu*>(a->parent());
        QPoint p = menu->mapToGlobal(menu->actionGeometry(a).center());
        if (QCursor::pos() == p)
            p += QPoint(2, 0);  // a synchronous move to where the pointer is would wait for ever
        EXPECT_TRUE(Xdo({"mousemove", "--sync", N(p.x()), N(p.y())}));
        steps.push_back(std::make_unique<Step>([menu, a] { return menu->activeAction() == a; },
                                               [] {
                                                   EXPECT_TRUE(Xdo({"click", "1"}));
                                               },
                                               std::string("the pointer on ") + item));
        steps.push_back(std::make_unique<Step>([menu] { return !menu->isVisible(); }, [] {},
                                               std::string("the menu closed by the click on ") + item));
    }
    // A click on an item of the open menu without waiting for it to become active (a switched-off
    // item never does).
    bool ClickItem(const char* item)
    {
        QAction* a = form.Item(item);
        auto* menu = qobject_cast<QMenu*>(a->parent());
        return Click(menu->mapToGlobal(menu->actionGeometry(a).center()), 1);
    }
    // The visible items of a menu in order, "name" or "name(off)", with the captions shown.
    QStringList Items(const char* menu)
    {
        QStringList out;
        for (QAction* a : form.Menu(menu)->actions())
            if (a->isVisible())
                out << a->objectName() + (a->isEnabled() ? "" : "(off)") +
                           (a->isSeparator() ? QString() : " " + a->text());
        return out;
    }
    static bool NoPopup() { return QApplication::activePopupWidget() == nullptr; }
    // The visible top-level window of class W with its window on the screen; null while none.
    template <typename W>
    static W* Shown()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<W*>(top);
                w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed())
                return w;
        return nullptr;
    }
    // Nothing of the program's left open: no popup, no modal window, no data window.
    bool AllClosed() const
    {
        return NoPopup() && QApplication::activeModalWidget() == nullptr && !ts.run.subWindowOpen;
    }

    ProgramMenuHost menuHost{ts.services};
    frmSkinMenu form{ts.services, &menuHost};
    std::vector<std::unique_ptr<Step>> steps;
};

}  // namespace qvtest
