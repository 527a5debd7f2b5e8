#pragma once
// The mouse-wheel hook on X11. The wheel reaches the window under the pointer whatever window has
// the focus, so the hook is an application-wide event filter: while it is installed, a notch
// over the window SetTarget named scrolls the control its target number names (kWheelTree ..
// kWheelBarPersonal: two lines for the tree and the lists, 20 for a category bar's scroll bar).
// The controls that the hook serves get no wheel of their own: a turn that does not act scrolls
// nothing. Fine steps (touch pads, smooth-scrolling
// wheels send less than 120 at a time) add up until they make a notch; one event of more than a
// notch (a fast turn reported at once) does nothing.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include "ui/common/services.h"

class QWidget;
class VertScroll;

// Adds wheel deltas up to notches: exactly +-120 is one notch at once; smaller steps add up
// (a change of direction starts afresh); more than 120 in one event is no notch.
class WheelNotches {
public:
    // +1 for a notch away from the user, -1 towards, 0 none.
    int add(int delta);
    void reset() { m_rest = 0; }

private:
    int m_rest = 0;
};

class MouseWheelHook : public QObject, public WheelHook {
    Q_OBJECT
public:
    MouseWheelHook();
    ~MouseWheelHook() override;

    void SetTarget(QWidget* window, int target) override;
    void Install() override;
    void Remove() override;
    bool Installed() const override { return m_installed; }
    QWidget* WheelWindow() const { return m_window; }
    int WheelTarget() const { return m_target; }

    // Takes away the wheel handling of `control` and everything inside it; a bar target
    // (7..12) moves `bar`.
    void ServeControl(QWidget* control, int target, VertScroll* bar) override;

    // What one notch does to the target; public for tests and for the filter.
    void ApplyNotch(int notch);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool served(QWidget* w) const;
    bool underIsWheelWindow(QWidget* under) const;

    bool m_installed = false;    // between Install and Remove
    QPointer<QWidget> m_window;  // the window a notch must be over (SetTarget)
    int m_target = 0;            // the control a notch scrolls: kWheelTree .. kWheelBarPersonal
    QHash<int, QPointer<VertScroll>> m_bars;
    QList<QPointer<QWidget>> m_served;
    WheelNotches m_notches;
};

// Removes the hook for a window's life (its Load) and installs it again at its end (Unload).
class ScopedWheelHookRemoval {
public:
    explicit ScopedWheelHookRemoval(WheelHook* hook) : m_hook(hook)
    {
        if (m_hook)
            m_hook->Remove();
    }
    ~ScopedWheelHookRemoval()
    {
        if (m_hook)
            m_hook->Install();
    }
    ScopedWheelHookRemoval(const ScopedWheelHookRemoval&) = delete;
    ScopedWheelHookRemoval& operator=(const ScopedWheelHookRemoval&) = delete;

private:
    WheelHook* m_hook;
};
