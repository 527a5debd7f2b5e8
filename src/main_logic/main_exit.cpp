/*
 * Asks whether to quit and, on yes, runs the caller's teardown steps with the window size saved
 * just before the last.
 */
#include "main_logic/main_exit.h"

#include <QString>

#include "app/messages.h"
#include "app/settings_file.h"

bool MainExit::Run(int widthTwips, int heightTwips, const MainExitSteps& steps, MessageBoxes& boxes,
                   SettingsStore& settings)
{
    // Set before the question, so exiting() is already true while Confirm runs.
    m_exiting = true;
    if (boxes.Confirm(QStringLiteral("您确认要退出吗？")) != QLatin1String("yes")) {
        m_exiting = false;
        return false;
    }
    // Skips an unset step; calling an empty std::function would throw.
    auto run = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    run(steps.removeWheelHook);
    run(steps.hideTrayIcon);
    run(steps.unhookListHeaders);
    run(steps.releasePinyin);
    settings.Write("Set", "StartMainWidth", QString::number(widthTwips));
    settings.Write("Set", "StartMainHeight", QString::number(heightTwips));
    run(steps.unloadAllForms);
    return true;
}
