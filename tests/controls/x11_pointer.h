#pragma once
// The real X pointer for the X11 tests of the controls: moves, presses and clicks go through
// xdotool, and each call returns once the program has received the input it caused (a move
// once a window got the pointer at that place, a click once the window got its releases), so
// tests wait for what they sent instead of for a time.
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QProcess>
#include <QWindow>

#include "test_wait.h"

namespace xptest {

class XPointer : public QObject {
public:
    XPointer() { QCoreApplication::instance()->installEventFilter(this); }
    ~XPointer() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Moves the pointer to a screen point over one of the program's windows.
    bool MoveTo(QPoint global)
    {
        if (QCursor::pos() == global)
            return true;  // already there: X sends no motion
        if (!Run({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())}))
            return false;
        return qvtest::WaitUntil([&] { return m_lastMove == global; });
    }
    // Clicks `count` times in a row, `gapMs` apart (inside the double-click interval for a
    // double-click).
    bool Click(int button, int count = 1, int gapMs = 60)
    {
        const int target = m_releases + count;
        QStringList args{"click"};
        if (count > 1)
            args << "--repeat" << QString::number(count) << "--delay" << QString::number(gapMs);
        args << QString::number(button);
        return Run(args) && qvtest::WaitUntil([&] { return m_releases >= target; });
    }
    // `count` clicks as a hand makes them: each press held `holdMs`, `gapMs` from a release to the
    // next press (inside the double-click interval for a double-click), while the program handles
    // them as they come.
    bool HandClick(int button, int count, int holdMs = 100, int gapMs = 60)
    {
        const int target = m_releases + count;
        const QString b = QString::number(button);
        QStringList args;
        for (int i = 0; i < count; ++i) {
            if (i)
                args << "sleep" << QString::number(gapMs / 1000.0);
            args << "mousedown" << b << "sleep" << QString::number(holdMs / 1000.0) << "mouseup" << b;
        }
        QProcess xdo;
        xdo.start(QStringLiteral("xdotool"), args);
        return qvtest::WaitUntil([&] { return xdo.state() == QProcess::NotRunning; }) &&
               xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0 &&
               qvtest::WaitUntil([&] { return m_releases >= target; });
    }
    bool Down(int button)
    {
        const int target = m_presses + 1;
        return Run({"mousedown", QString::number(button)}) && qvtest::WaitUntil([&] { return m_presses >= target; });
    }
    bool Up(int button)
    {
        const int target = m_releases + 1;
        return Run({"mouseup", QString::number(button)}) && qvtest::WaitUntil([&] { return m_releases >= target; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Each X input event reaches exactly one of the program's windows first.
        if (qobject_cast<QWindow*>(watched)) {
            switch (e->type()) {
            case QEvent::MouseMove: m_lastMove = static_cast<QMouseEvent*>(e)->globalPosition().toPoint(); break;
            case QEvent::MouseButtonPress: ++m_presses; break;
            case QEvent::MouseButtonRelease: ++m_releases; break;
            default: break;
            }
        }
        return false;
    }

private:
    static bool Run(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

    QPoint m_lastMove{-1, -1};
    int m_presses = 0;
    int m_releases = 0;
};

}  // namespace xptest
