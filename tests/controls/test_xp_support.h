#pragma once
// Pointer helpers for the tests of the skinned controls. Input goes through the window, as the
// platform delivers it, so that Qt itself decides what is a double-click and who has the mouse.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "test_wait.h"

namespace xptest {

inline QWindow* Win(QWidget* w)
{
    return w->window()->windowHandle();
}
inline QPoint InWin(QWidget* w, QPoint p)
{
    return w->mapTo(w->window(), p);
}

// Puts the cursor at p (in w's coordinates) without sending input.
inline void CursorAt(QWidget* w, QPoint p)
{
    QCursor::setPos(w->mapToGlobal(p));
}

// A pointer move to p with whatever buttons are held; the cursor goes there too.
inline void Move(QWidget* w, QPoint p)
{
    CursorAt(w, p);
    QTest::mouseMove(Win(w), InWin(w, p));
}

inline void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    CursorAt(w, p);
    QTest::mousePress(Win(w), b, {}, InWin(w, p));
}

inline void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    CursorAt(w, p);
    QTest::mouseRelease(Win(w), b, {}, InWin(w, p));
}

inline void Click(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    CursorAt(w, p);
    QTest::mouseClick(Win(w), b, {}, InWin(w, p));
}

// Press, release, press, release within the double-click interval.
inline void DoubleClick(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    CursorAt(w, p);
    QTest::mouseDClick(Win(w), b, {}, InWin(w, p));
}

// A window that hosts the controls under test, shown and exposed.
struct Host : QWidget {
    Host()
    {
        resize(400, 300);
        setStyleSheet({});
        move(100, 100);
    }
    void showAndWait()
    {
        show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this, qvtest::kWaitMs));
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this, qvtest::kWaitMs));
    }
};

}  // namespace xptest
