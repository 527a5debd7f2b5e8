// Where the main window is, on a bare window of the offscreen platform: a request the window
// system answers with the place the window has already brings the window no notice of a move, and
// the window still takes the window system's place once it is looked at again.
#include <gtest/gtest.h>

#include <QMoveEvent>
#include <QWidget>
#include <QWindow>

#include "app/run_state.h"
#include "test_wait.h"
#include "ui/main/main_placement.h"

namespace {

// A window that tells its placement of every move it hears, as the main window does.
class PlacedWindow : public QWidget {
public:
    // Frameless, as the main window is: its place is its client area's.
    PlacedWindow() : QWidget(nullptr, Qt::FramelessWindowHint), placement(*this, run) {}
    RunState run;
    MainPlacement placement;

protected:
    void moveEvent(QMoveEvent* e) override
    {
        QWidget::moveEvent(e);
        placement.Moved();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        placement.ResizedLate();
    }
};

TEST(MainPlacement, APlaceTheWindowSystemAnsweredWithTheWindowsOwnIsCaughtUpWith)
{
    PlacedWindow w;
    w.setGeometry(100, 100, 300, 492);
    w.show();
    // A maximised window stands for a window manager that answers every request with the place
    // the window has: the offscreen platform then keeps the window where it is and tells nothing.
    w.setWindowState(Qt::WindowMaximized);
    QWindow* handle = w.windowHandle();
    ASSERT_NE(handle, nullptr);
    QV_WAIT_FOR(handle->windowStates().testFlag(Qt::WindowMaximized) && w.pos() == handle->position(),
                "the window maximised and told where it is")
        << " (" << w.pos().x() << "," << w.pos().y() << " against " << handle->position().x() << ","
        << handle->position().y() << ")";
    const QPoint server = handle->position();
    const QPoint tuck = server + QPoint(-296, 0);
    const QPoint out = server + QPoint(-1, 0);

    // The tuck is answered with the window system's place, which the window hears (a notice of
    // the move, as the window manager sends when it moves the window elsewhere than asked).
    w.placement.Place(QRect(tuck, w.size()));
    ASSERT_EQ(w.pos(), tuck) << "the toolkit takes the place asked for at once";
    QMoveEvent heard(server, tuck);
    QCoreApplication::sendEvent(handle, &heard);
    ASSERT_EQ(w.pos(), server);
    w.placement.CatchUp();
    EXPECT_EQ(w.pos(), server) << "a window where the window system has it stays there";

    // Slid out and tucked again before the window system has moved it: the tuck's answer, the
    // place it has, brings no notice.
    w.placement.Place(QRect(out, w.size()));
    ASSERT_EQ(w.pos(), out);
    w.placement.Place(QRect(tuck, w.size()));
    ASSERT_EQ(w.pos(), tuck) << "the tuck goes out again from the place slid out to";
    EXPECT_EQ(handle->position(), server);
    w.placement.CatchUp();
    EXPECT_EQ(w.pos(), server) << "the window keeps the place it asked for, not the one it has";

    // A place the window system has not answered that way is left to its own answer.
    w.placement.Place(QRect(out, w.size()));
    ASSERT_EQ(w.pos(), out);
    w.placement.CatchUp();
    EXPECT_EQ(w.pos(), out);
}

// The window manager answers a strip's place (changed: it keeps a strip past an edge partly on the
// screen) only after the window asked for another place and size; the window system moves and
// resizes the window to the strip's answer, and then to the newer request. The strip's answer,
// which comes with the strip's size, is not the newer request's: the window goes on to the newer
// place, and a strip asked for again later takes its answer and stays there.
TEST(MainPlacement, AnOldRequestsAnswerHeardAfterANewerRequestIsNotTakenForItsAnswer)
{
    PlacedWindow w;
    w.setGeometry(400, 200, 300, 492);
    w.show();
    QWindow* handle = w.windowHandle();
    ASSERT_NE(handle, nullptr);
    QV_WAIT_FOR(w.pos() == handle->position(), "the window where the window system has it");
    const QRect strip(-296, 200, 300, 60), answer(-270, 200, 300, 60), newer(700, 300, 300, 492);
    w.placement.Place(strip);
    w.placement.Place(newer);
    ASSERT_EQ(w.geometry(), newer);
    // The window system has the strip's answer (what the window manager did first), and the window
    // hears of its place before its size, as it does on X11.
    handle->setGeometry(answer);
    QMoveEvent heard(answer.topLeft(), newer.topLeft());
    QCoreApplication::sendEvent(handle, &heard);
    QV_WAIT_FOR(handle->geometry() == newer && w.geometry() == newer, "the window at the newer place")
        << " (" << w.x() << "," << w.y() << " " << w.width() << "x" << w.height() << ")";
    w.placement.CatchUp();
    EXPECT_EQ(w.geometry(), newer);

    // The strip again, answered where the window manager keeps it: the window stays there.
    w.placement.Place(strip);
    handle->setGeometry(answer);
    QV_WAIT_FOR(w.geometry() == answer, "the window at the strip's answer")
        << " (" << w.x() << "," << w.y() << " " << w.width() << "x" << w.height() << ")";
    for (int tick = 0; tick < 3; ++tick) {
        w.placement.CatchUp();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.geometry(), answer) << "tick " << tick;
    }
}

}  // namespace
