// Waiting for work done aside on a real X display: a key the user presses while the work runs
// waits until it has ended, unless the wait lets the user's input in.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "app/wait_aside.h"
#include "qstring_print.h"
#include "test_wait.h"
#include "x11_tools.h"
// Xlib after the Qt headers: its macros clash with Qt names.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "x11_keyboard.h"

namespace {

TEST(X11WaitAside, TheUsersKeyWaitsForTheWorkUnlessItsInputIsLetIn)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the xcb platform";
    QLineEdit edit;
    edit.setGeometry(100, 100, 300, 40);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit, qvtest::kWaitMs));

    // The mark behind the key: another client deletes a property of a window of ours after the
    // key's press and release, so by the time the program has handled the notice it has read the
    // key too, and handled it unless it is held back.
    QWindow target;  // created on the X server, never mapped
    target.create();
    qvtest::PropertyMark mark;
    mark.window = xcb_window_t(target.winId());
    mark.state = XCB_PROPERTY_DELETE;
    QGuiApplication::instance()->installNativeEventFilter(&mark);
    qvtest::XTestKeyboard keys;
    ASSERT_TRUE(keys.d);
    const Atom property = XInternAtom(keys.d, "_QV_MARK", False);

    for (const bool userInput : {false, true}) {
        SCOPED_TRACE(userInput ? "input let in" : "input held back");
        edit.clear();
        mark.seen = false;
        std::atomic<bool> release{false};
        QString textAtTheMark = QStringLiteral("(the mark was never seen)");
        QTimer::singleShot(0, [&] {
            keys.Tap(XK_a);
            const unsigned char one = '1';
            XChangeProperty(keys.d, Window(mark.window), property, XA_STRING, 8, PropModeReplace, &one, 1);
            XDeleteProperty(keys.d, Window(mark.window), property);
            XSync(keys.d, False);
        });
        // A turn after the one that handled the mark: what the key did is done by then.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!mark.seen || release)
                return;
            textAtTheMark = edit.text();
            release = true;
        });
        look.start(1);
        const bool released = WaitAside(
            [&] {
                const QDeadlineTimer deadline(qvtest::kWaitMs);
                while (!release && !deadline.hasExpired())
                    std::this_thread::yield();
                return bool(release);
            },
            AsideWait().LettingInput(userInput));
        look.stop();
        ASSERT_TRUE(released) << "the mark did not come while the work ran";
        if (userInput) {
            EXPECT_EQ(textAtTheMark, QStringLiteral("a")) << "the key was not handled while the work ran";
        } else {
            EXPECT_EQ(textAtTheMark, QString()) << "the key was handled while the work ran";
            EXPECT_TRUE(qvtest::WaitUntil([&] { return edit.text() == "a"; })) << "the held key never came";
        }
    }
    QGuiApplication::instance()->removeNativeEventFilter(&mark);
}

}  // namespace
