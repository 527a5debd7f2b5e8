#pragma once
// Answering the program's own message and confirmation boxes with a real click, from inside the
// modal loop of the click that opened them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "test_wait.h"
#include "x11_program_fixture.h"
#include "x11_tools.h"

namespace qvtest {

// Answers the program's box named `box` ("frmMessage", "frmComfirm") with a real click on its
// button `button` ("btnComfirm" 确定 by default, "btnCancel" 取消) once it shows. The box runs its own event loop inside the click that opened it, so the
// answer is given from a timer that runs inside that loop.
class BoxAnswer {
public:
    BoxAnswer(qv::X11Desktop& desktop, const char* box, const char* button = "btnComfirm")
        : m_desktop(desktop), m_box(QString::fromLatin1(box)), m_button(QString::fromLatin1(button))
    {
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { Look(); });
        m_watch.start();
    }
    bool answered() const { return m_answered; }
    // Runs just before the click with the box and its client area where the X server shows it.
    void BeforeClick(std::function<void(QWidget* box, const QRect& client)> look) { m_beforeClick = std::move(look); }
    QString text() const { return m_text; }

private:
    void Look()
    {
        QWidget* box = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == m_box && top->isVisible())
                box = top;
        if (!box)
            return;
        m_watch.stop();
        if (auto* label = box->findChild<QLabel*>("lblMessage"))
            m_text = label->text();
        const qv::WindowId id = box->winId();
        QWidget* ok = box->findChild<QWidget*>(m_button);
        // The box is clicked where the X server shows it: the program may not have heard yet where
        // the window manager put it.
        QRect frame, client;
        auto button = [&] { return client.topLeft() + (ok ? ok->mapTo(box, ok->rect().center()) : QPoint()); };
        const bool front = qvtest::WaitUntil([&] {
            return box->windowHandle()->isExposed() &&
                   (m_desktop.IsWindowActive(id) || (m_desktop.ActivateWindow(id) && m_desktop.IsWindowActive(id))) &&
                   m_desktop.WindowRect(id, &frame, &client) && client.size() == box->size() &&
                   // and the program has no move of its own still on the way there
                   qvtest::CaughtUpWithServer() && box->geometry() == client &&
                   // and no window stands over the button. The program may have shown one over the
                   // box just before it took the focus (the bar and the docked main window come
                   // back while the chat window is in front for a moment between a file chooser
                   // and the box, and go again once the box is); the window manager has handled
                   // every request sent until now, and the program sends none before the click.
                   qvtest::CaughtUpWithWindowManager() && NothingOver(id, button());
        });
        if (front && m_beforeClick)
            m_beforeClick(box, client);
        const bool clicked = front && ok && qvtest::ClickAt(button());
        m_answered = clicked && qvtest::WaitUntil([&] { return !box->isVisible(); });
        EXPECT_TRUE(m_answered) << m_box.toStdString() << " answered with " << m_button.toStdString() << ": in front "
                                << front << ", clicked " << clicked << ", active " << qvtest::ActiveWindow() << ", box "
                                << id;
        if (!m_answered)
            box->close();  // the box must end for the test to end
    }

    // True when no window shown on the screen stands over the point above the window `id`.
    bool NothingOver(qv::WindowId id, QPoint p)
    {
        const QList<quint64> stacking = qvtest::Stacking();
        qsizetype i = stacking.indexOf(id);
        if (i < 0)
            return false;
        for (++i; i < stacking.size(); ++i) {
            const qv::WindowId above = stacking[i];
            QRect frame, client;
            if (m_desktop.IsWindowVisible(above) && !m_desktop.IsWindowMinimised(above) &&
                m_desktop.WindowRect(above, &frame, &client) && frame.contains(p))
                return false;
        }
        return true;
    }

    qv::X11Desktop& m_desktop;
    QString m_box;
    QString m_button;
    QTimer m_watch;
    bool m_answered = false;
    QString m_text;
    std::function<void(QWidget*, const QRect&)> m_beforeClick;
};

}  // namespace qvtest
