#pragma once
// The main window's exit as logic: the question, and on "yes" the teardown in its order with the
// window size written to config.ini.
#include <functional>

class MessageBoxes;
class SettingsStore;

struct MainExitSteps {
    std::function<void()> removeWheelHook;
    std::function<void()> hideTrayIcon;
    std::function<void()> unhookListHeaders;
    std::function<void()> releasePinyin;
    std::function<void()> unloadAllForms;  // last: ends the program
};

class MainExit {
public:
    // True from the start of the question until it is answered with anything but "yes"; the
    // chat-window tracker reads it.
    bool exiting() const { return m_exiting; }

    // Asks "您确认要退出吗？" in boxes. Anything but "yes": returns false and nothing changes (the
    // window stays). "yes": runs the steps, writes StartMainWidth and StartMainHeight (twips) into
    // [Set] of settings and returns true; exiting() stays true.
    bool Run(int widthTwips, int heightTwips, const MainExitSteps& steps, MessageBoxes& boxes, SettingsStore& settings);

private:
    bool m_exiting = false;
};
