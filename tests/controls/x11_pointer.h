#pragma once
// The real X pointer for the X11 tests: moves, presses, clicks and double-clicks go through
// xdotool, and each call returns once the program has received the input it caused (a move once a
// window got the pointer at that place, a click once the window got its releases, a double-click
// once the toolkit took it as one), so tests wait for what they sent instead of for a time.
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QProcess>
#include <QStyleHints>
#include <QWindow>
#include <cstdio>
#include <functional>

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
    // A click of `button` where the pointer is; returns once the program got its release.
    bool Click(int button)
    {
        const int target = m_releases + 1;
        return Run({"click", QString::number(button)}) && qvtest::WaitUntil([&] { return m_releases >= target; });
    }

    // How the two clicks of a double-click are made.
    enum class Gesture {
        Quick,       // two clicks 60 ms apart, each released at once
        Held,        // as a hand makes them: each press held 100 ms, 60 ms from a release to the next press
        SecondHeld,  // a click, then at once a press that stays down (Up ends it)
        Triple,      // three clicks 80 ms apart, each released at once (a double-click and one more)
    };
    // A double-click of `button` where the pointer is, that the program took as one: true once the
    // toolkit made the gesture's second press a double-click, whatever the widgets then do with it.
    // The toolkit decides by the two presses' X server times and its double-click interval. The
    // presses come from xdotool, a program of its own, while the program handles them as they
    // come; on a loaded machine xdotool's sleeps can put them further apart than the interval, and
    // the program then got two single clicks. The gesture is then made again, once `undo` has set
    // back what those two clicks did to what the test checks (false from it ends the attempts).
    // Each try begins once the interval has passed since the last press the program got, so that
    // its first press pairs with none before it.
    bool DoubleClick(int button, const std::function<bool()>& undo, Gesture how = Gesture::Quick)
    {
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        for (int attempt = 0; attempt < kDoubleClickAttempts; ++attempt) {
            // The first press must not pair with an earlier one.
            if (m_sinceLastPress.isValid() && !qvtest::WaitUntil([&] { return m_sinceLastPress.elapsed() > interval; }))
                return false;
            const int presses = m_presses;
            const int releases = m_releases;
            if (!RunAside(GestureArgs(button, how)))
                return false;
            // The second press has been handled once the last release has (or, held, once it has).
            const int clicks = how == Gesture::Triple ? 3 : 2;
            const bool handled = qvtest::WaitUntil([&] {
                return how == Gesture::SecondHeld ? m_presses >= presses + 2 : m_releases >= releases + clicks;
            });
            if (!handled)
                return false;
            if (m_doubleClickAtPress == presses + 2)
                return true;
            std::printf("[ pointer  ] the presses came %lld ms apart, past the double-click interval of %d ms: "
                        "two clicks; the double-click is made again\n",
                        static_cast<long long>(m_pressTime[3 - clicks + 1] - m_pressTime[3 - clicks]), interval);
            std::fflush(stdout);
            if (how == Gesture::SecondHeld && !Up(button))
                return false;
            if (!undo())
                return false;
        }
        return false;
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
    // True when the program had run what the release before the last press queued (the widgets
    // take a click after its release, in a later turn) before that press reached it. A busy
    // program reads a release and a press that follows it closely together, and then the press
    // comes first: a double-click made so has no click of its first press.
    bool LastPressCameAfterTheReleasesTurn() const { return m_pressAfterReleaseTurn; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Each X input event reaches exactly one of the program's windows first.
        if (qobject_cast<QWindow*>(watched)) {
            switch (e->type()) {
            case QEvent::MouseMove: m_lastMove = static_cast<QMouseEvent*>(e)->globalPosition().toPoint(); break;
            case QEvent::MouseButtonPress: {
                ++m_presses;
                m_pressTime[0] = m_pressTime[1];
                m_pressTime[1] = m_pressTime[2];
                m_pressTime[2] = static_cast<QMouseEvent*>(e)->timestamp();
                m_sinceLastPress.start();
                m_pressAfterReleaseTurn = m_releaseTurnRun;
                break;
            }
            // The toolkit sends it right after the press it made a double-click.
            case QEvent::MouseButtonDblClick: m_doubleClickAtPress = m_presses; break;
            case QEvent::MouseButtonRelease: {
                ++m_releases;
                // Queued before what the widgets queue on the release, and run in the same turn.
                m_releaseTurnRun = false;
                QMetaObject::invokeMethod(this, [this] { m_releaseTurnRun = true; }, Qt::QueuedConnection);
                break;
            }
            default: break;
            }
        }
        return false;
    }

private:
    static constexpr int kDoubleClickAttempts = 5;

    static bool Run(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }
    // The same while the program goes on handling the input it causes.
    static bool RunAside(const QStringList& args)
    {
        QProcess xdo;
        xdo.start(QStringLiteral("xdotool"), args);
        return qvtest::WaitUntil([&] { return xdo.state() == QProcess::NotRunning; }) &&
               xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
    }
    static QStringList GestureArgs(int button, Gesture how)
    {
        const QString b = QString::number(button);
        switch (how) {
        case Gesture::Quick: return {"click", "--repeat", "2", "--delay", "60", b};
        case Gesture::Held: {
            const QStringList held{"mousedown", b, "sleep", "0.1", "mouseup", b};
            return held + QStringList{"sleep", "0.06"} + held;
        }
        case Gesture::SecondHeld: return {"click", b, "mousedown", b};
        case Gesture::Triple: return {"click", "--repeat", "3", "--delay", "80", b};
        }
        return {};
    }

    QPoint m_lastMove{-1, -1};
    int m_presses = 0;
    int m_releases = 0;
    int m_doubleClickAtPress = -1;    // m_presses when the toolkit last made a press a double-click
    quint64 m_pressTime[3] = {0, 0, 0};  // the X server times of the last three presses
    QElapsedTimer m_sinceLastPress;
    bool m_releaseTurnRun = true;         // the last release's turn has run
    bool m_pressAfterReleaseTurn = true;  // ... when the last press came
};

}  // namespace xptest
