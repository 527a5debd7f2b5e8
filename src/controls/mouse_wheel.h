#pragma once
// MWheel: hands the mouse wheel of another window to its host. The host names the window in
// hWndCapture and calls EnableWheel; from then on every (vertical) wheel turn that reaches that
// window is raised as WheelScroll on the host instead of reaching the window, until DisableWheel.
// The control is a fixed 32 x 32 pixel widget; the link between the two windows lives in
// properties of the windows ("OldWheelProc", "WheelPtr" on the control, "WheelWnd" on the
// captured window), set and removed by the hook procedures below.
#include <QPointer>
#include <QWidget>
#include <cstdint>

class MWheel : public QWidget {
    Q_OBJECT
public:
    explicit MWheel(QWidget* parent = nullptr);
    // Ends a capture still on (the host normally calls DisableWheel first).
    ~MWheel() override;

    void DisableWheel();
    void EnableWheel();
    QWidget* hWndCapture() const { return m_capture; }
    void sethWndCapture(QWidget* w) { m_capture = w; }
    bool IsWheelOn() const { return m_wheelOn; }

    // For the hook procedures only.
    QWidget* ControlWindow() { return this; }
    // Raises WheelScroll from a wheel message: keys and distance in wParam's low and high word,
    // the cursor's screen position in lParam's low (x) and high (y) word, all signed.
    void RaiseWheelScroll(QWidget* hWnd, uint32_t message, uint32_t wParam, uint32_t lParam);

signals:
    // Keys: 1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle button. Delta: multiple of 120,
    // positive when the wheel turns away from the user. X, Y: cursor in screen pixels.
    void WheelScroll(short& Keys, short& Delta, float& X, float& Y);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QPointer<QWidget> m_capture;
    bool m_wheelOn = false;
};

namespace mwheel {

inline constexpr uint32_t kWmMouseWheel = 0x20A;

// The high / low 16 bits of value read as a signed number.
int16_t HiWordSigned(int32_t value);
int16_t LoWordSigned(int32_t value);

// Routes hWnd's wheel turns to control; nothing when control's window already holds a hook.
void HookMouseWheelWindow(MWheel* control, QWidget* hWnd);
// Gives hWnd its wheel back and removes the three link properties; nothing when not hooked.
void UnhookMouseWheelWindow(MWheel* control, QWidget* hWnd);

}  // namespace mwheel
