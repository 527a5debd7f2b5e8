/*
 * Turns wheel events on registered controls into scrolling of one chosen target. The event filter
 * takes each wheel event of a widget inside a served control, adds its delta up in m_notches and
 * hands a finished notch to ApplyNotch, which moves either a scroll area or a bar kept in m_bars.
 * SetTarget must name a window and Install must have been called before a notch acts.
 */
#include "ui/common/wheel_filter.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

#include "app/qt_edge.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"

int WheelNotches::add(int delta)
{
    // A whole notch drops collected fine steps, so they cannot add a second one later.
    if (delta == 120 || delta == -120) {
        m_rest = 0;
        return delta > 0 ? 1 : -1;
    }
    if (delta == 0 || std::abs(delta) > 120) {
        m_rest = 0;
        return 0;
    }
    if ((m_rest > 0 && delta < 0) || (m_rest < 0 && delta > 0))
        m_rest = 0;
    // Both parts have the same sign and are below 120 in size, so the sum stays under 240 and one
    // subtraction is enough: steps of 50, 50, 50 give 0, 0, 1 and leave 30.
    m_rest += delta;
    if (m_rest >= 120) {
        m_rest -= 120;
        return 1;
    }
    if (m_rest <= -120) {
        m_rest += 120;
        return -1;
    }
    return 0;
}

MouseWheelHook::MouseWheelHook()
{
    // Stays in place for the object's life; Install and Remove only switch the scrolling, so
    // served controls get no wheel while it is off.
    qApp->installEventFilter(this);
}

MouseWheelHook::~MouseWheelHook()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void MouseWheelHook::SetTarget(QWidget* window, int target)
{
    // Naming the same target again keeps a half-collected notch.
    if (m_window != window || m_target != target)
        m_notches.reset();
    m_window = window;
    m_target = target;
}

void MouseWheelHook::Install()
{
    m_installed = true;
}

void MouseWheelHook::Remove()
{
    m_installed = false;
    m_notches.reset();
}

void MouseWheelHook::ServeControl(QWidget* control, int target, VertScroll* bar)
{
    m_served.append(control);
    // A null bar leaves the target's earlier entry alone.
    if (bar)
        m_bars.insert(target, bar);
}

bool MouseWheelHook::served(QWidget* w) const
{
    for (; w; w = w->parentWidget())
        for (const QPointer<QWidget>& s : m_served)
            if (s == w)
                return true;
    return false;
}

bool MouseWheelHook::underIsWheelWindow(QWidget* under) const
{
    if (!m_window || !under)
        return false;
    if (under == m_window)
        return true;
    // A category bar's buttons count as its panel.
    return m_target >= 7 && m_target <= 12 && under->parentWidget() == m_window && qobject_cast<XButton*>(under);
}

void MouseWheelHook::ApplyNotch(int notch)
{
    if (notch == 0)
        return;
    // The target may be a viewport or a deeper child, so the scroll area is looked for upwards.
    if ((m_target >= 1 && m_target <= 6) || m_target == 13) {
        QWidget* w = m_window;
        while (w && !qobject_cast<QAbstractScrollArea*>(w))
            w = w->parentWidget();
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area)
            return;
        QScrollBar* bar = area->verticalScrollBar();
        const auto action = notch > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
        bar->triggerAction(action);
        bar->triggerAction(action);
    } else if (m_target >= 7 && m_target <= 12) {
        VertScroll* bar = m_bars.value(m_target);
        // With the value at 100, a notch of 1 sets 80 and -1 sets 120.
        if (bar)
            bar->SetValue(double(bar->Value()) - 20.0 * notch);
    }
}

bool MouseWheelHook::eventFilter(QObject* watched, QEvent* event)
try {
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!served(w))
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // A spontaneous wheel event travels from the widget under the pointer to its parents; only
    // its first delivery counts.
    QWidget* under = wheel->spontaneous() ? QApplication::widgetAt(wheel->globalPosition().toPoint()) : w;
    // A purely sideways turn is kept from add, where a 0 would discard the collected steps.
    if (under == w && m_installed && underIsWheelWindow(under) && wheel->angleDelta().y() != 0)
        ApplyNotch(m_notches.add(wheel->angleDelta().y()));
    // Swallowed even when nothing scrolled, or the control or its parents would scroll by
    // themselves.
    event->accept();
    return true;
} catch (...) {
    ReportAtEdge();
    return {};
}
