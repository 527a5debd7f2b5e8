#include "platform/desktop.h"

namespace qv {

namespace {

// What CurrentDesktop() answers before a desktop is installed (and after it is taken away): no
// windows, no keys, no hot keys, nothing opened. The program installs its X11 desktop before any
// window exists, so this only meets code that runs outside the program's lifetime.
class NoDesktop final : public Desktop {
public:
    WindowId ForegroundWindow() override { return 0; }
    QString WindowClassName(WindowId) override { return QString(); }
    QString WindowTitle(WindowId) override { return QString(); }
    bool WindowRect(WindowId, QRect*, QRect*) override { return false; }
    bool WindowExists(WindowId) override { return false; }
    bool IsWindowVisible(WindowId) override { return false; }
    bool IsWindowMinimised(WindowId) override { return false; }
    bool IsWindowActive(WindowId) override { return false; }
    bool IsOwnWindow(WindowId) override { return false; }
    bool ActivateWindow(WindowId) override { return false; }
    bool RaiseWindow(WindowId) override { return false; }
    bool HasWindowManager() override { return false; }
    void KeyDown(int) override {}
    void KeyUp(int) override {}
    int HeldModifiers() override { return 0; }
    QList<int> HeldModifierKeys() override { return {}; }
    int RegisterHotKey(int, int, std::function<void()>) override { return kHotKeyInvalid; }
    void UnregisterHotKey(int) override {}
    void SetClipboardText(const QString&) override {}
    void SetClipboardImage(const QImage&) override {}
    void SetClipboardFiles(const QStringList&) override {}
    bool OpenUrl(const QString&) override { return false; }
    bool OpenDocument(const QString&) override { return false; }
    bool LaunchProgram(const QString&, const QStringList&, const QString&) override { return false; }
    bool TrayAvailable() override { return false; }
};

Desktop* g_desktop = nullptr;

}  // namespace

Desktop& CurrentDesktop()
{
    static NoDesktop none;
    return g_desktop ? *g_desktop : none;
}

void SetCurrentDesktop(Desktop* desktop) { g_desktop = desktop; }

}  // namespace qv
