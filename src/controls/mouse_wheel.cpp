/*
 * Diverts vertical wheel turns from a chosen window to an MWheel control, which reports them as a
 * signal. EnableWheel hooks the captured window by installing one shared event filter and linking
 * the objects through dynamic properties. On a turn the filter follows those links to the control,
 * packs keys, delta and position into two 32-bit words, and RaiseWheelScroll unpacks them for
 * WheelScroll. DisableWheel, also run by the destructor, removes the filter and the links.
 */
#include "controls/mouse_wheel.h"

#include <QAbstractScrollArea>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/qt_edge.h"

namespace mwheel {

// The upper half is read as a signed number: 0xFF880000 gives 0xFF88, which is -120.
int16_t HiWordSigned(int32_t value)
{
    return int16_t(uint16_t((uint32_t(value) >> 16) & 0xFFFF));
}

int16_t LoWordSigned(int32_t value)
{
    return int16_t(uint16_t(uint32_t(value) & 0xFFFF));
}

namespace {

// The first two properties sit on the control's own window: one marks it as hooked, the other
// leads to the control. The third sits on each watched widget and leads to that window.
constexpr char kOldProc[] = "OldWheelProc";
constexpr char kWheelPtr[] = "WheelPtr";
constexpr char kWheelWnd[] = "WheelWnd";

// Stands in for the replaced window procedure: takes wheel turns, lets everything else through.
class WheelProc : public QObject {
public:
    static WheelProc* instance()
    {
        static WheelProc proc;
        return &proc;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    try {
        if (e->type() != QEvent::Wheel)
            return false;
        auto* we = static_cast<QWheelEvent*>(e);
        if (we->angleDelta().y() == 0)
            return false;  // a sideways turn is another message: it reaches the window
        // The filter is shared and holds no state, so the control is found in two steps: watched
        // widget to control window, then to MWheel. If either link is missing, the turn passes
        // through untouched.
        auto* wnd = watched->property(kWheelWnd).value<QObject*>();
        if (!wnd)
            return false;
        auto* control = qobject_cast<MWheel*>(wnd->property(kWheelPtr).value<QObject*>());
        if (!control)
            return false;
        uint32_t keys = 0;
        const Qt::MouseButtons b = we->buttons();
        if (b & Qt::LeftButton)
            keys |= 1;
        if (b & Qt::RightButton)
            keys |= 2;
        if (we->modifiers() & Qt::ShiftModifier)
            keys |= 4;
        if (we->modifiers() & Qt::ControlModifier)
            keys |= 8;
        if (b & Qt::MiddleButton)
            keys |= 16;
        if (b & Qt::XButton1)
            keys |= 32;
        if (b & Qt::XButton2)
            keys |= 64;
        // Clamping keeps a huge turn from wrapping to the opposite sign in 16 bits. A delta of
        // -120 with Ctrl held packs to 0xFF880008.
        const int delta = std::clamp(we->angleDelta().y(), -32768, 32767);
        const uint32_t wParam = (uint32_t(uint16_t(int16_t(delta))) << 16) | keys;
        const QPointF g = we->globalPosition();
        const int x = int(std::lround(g.x())), y = int(std::lround(g.y()));
        const uint32_t lParam = (uint32_t(uint16_t(int16_t(y))) << 16) | uint16_t(int16_t(x));
        control->RaiseWheelScroll(qobject_cast<QWidget*>(watched), kWmMouseWheel, wParam, lParam);
        // The turn is consumed here, so the watched window does not scroll as well.
        return true;
    } catch (...) {
        ReportAtEdge();
        return {};
    }
};

// The widgets that receive hWnd's wheel turns: the window itself and, for a scrolling view,
// its viewport (where the turns arrive first).
QList<QWidget*> Targets(QWidget* hWnd)
{
    QList<QWidget*> list{hWnd};
    if (auto* area = qobject_cast<QAbstractScrollArea*>(hWnd))
        list << area->viewport();
    return list;
}

}  // namespace

void HookMouseWheelWindow(MWheel* control, QWidget* hWnd)
{
    if (!control || !hWnd)
        return;
    QWidget* own = control->ControlWindow();
    // A control hooks one window at a time; a second call changes nothing until it is unhooked.
    if (own->property(kOldProc).isValid())
        return;
    own->setProperty(kOldProc, QVariant::fromValue<QObject*>(hWnd));
    own->setProperty(kWheelPtr, QVariant::fromValue<QObject*>(control));
    for (QWidget* w : Targets(hWnd)) {
        w->setProperty(kWheelWnd, QVariant::fromValue<QObject*>(own));
        w->installEventFilter(WheelProc::instance());
    }
}

void UnhookMouseWheelWindow(MWheel* control, QWidget* hWnd)
{
    if (!control)
        return;
    QWidget* own = control->ControlWindow();
    if (!own->property(kOldProc).isValid())
        return;
    if (hWnd) {
        for (QWidget* w : Targets(hWnd)) {
            w->removeEventFilter(WheelProc::instance());
            // An invalid QVariant removes a dynamic property, so the isValid checks see the object
            // as unhooked and it can be hooked again.
            w->setProperty(kWheelWnd, QVariant());
        }
    }
    own->setProperty(kWheelPtr, QVariant());
    own->setProperty(kOldProc, QVariant());
}

}  // namespace mwheel

MWheel::MWheel(QWidget* parent) : QWidget(parent)
{
    setFixedSize(32, 32);
}

MWheel::~MWheel()
{
    // Unhooks first, so the watched widgets keep no link that leads to a destroyed control.
    DisableWheel();
}

void MWheel::resizeEvent(QResizeEvent*)
try {
    if (size() != QSize(32, 32))
        resize(32, 32);
} catch (...) {
    ReportAtEdge();
}

void MWheel::EnableWheel()
{
    // With no captured window there is nothing to hook, and the wheel stays off.
    if (!m_capture)
        return;
    m_wheelOn = true;
    mwheel::HookMouseWheelWindow(this, m_capture);
}

void MWheel::DisableWheel()
{
    if (!m_capture || !m_wheelOn)
        return;
    mwheel::UnhookMouseWheelWindow(this, m_capture);
    m_wheelOn = false;
}

void MWheel::RaiseWheelScroll(QWidget*, uint32_t, uint32_t wParam, uint32_t lParam)
{
    // Reverses the filter's packing. The signed halves matter for positions too, since a screen
    // left of or above the main one has negative coordinates.
    short keys = mwheel::LoWordSigned(int32_t(wParam));
    short delta = mwheel::HiWordSigned(int32_t(wParam));
    float x = mwheel::LoWordSigned(int32_t(lParam));
    float y = mwheel::HiWordSigned(int32_t(lParam));
    emit WheelScroll(keys, delta, x, y);
}
