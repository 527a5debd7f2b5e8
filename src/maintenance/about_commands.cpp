/*
 * Turns the name of a menu item into an action on the desktop service or the main window, and
 * answers two questions about items: whether one can work on this machine and whether one needs a
 * user grade. The program lists serve both the launch and the enabling of the menu items, so both
 * judge by the same search. A name that matches nothing is handed back to the caller as false.
 */
#include "maintenance/about_commands.h"

#include <QStandardPaths>

#include "app/globals.h"
#include "app/messages.h"
#include "app/paths.h"
#include "chat/shell_open.h"
#include "platform/desktop.h"
#include "settings/frm_about.h"
#include "ui/common/services.h"

const QStringList& TextEditorCommands()
{
    static const QStringList commands{"gnome-text-editor", "gedit",  "mousepad", "pluma", "xed",
                                      "kwrite",            "kate",   "featherpad", "leafpad", "xedit"};
    return commands;
}

const QStringList& CalculatorCommands()
{
    static const QStringList commands{"gnome-calculator", "mate-calc", "galculator", "kcalc", "qalculate-gtk",
                                      "xcalc"};
    return commands;
}

// Searches PATH anew on each call and keeps nothing, so a launch may find another program than the
// one the menu state was based on, or none.
QString FirstProgramOnPath(const QStringList& commands)
{
    for (const QString& command : commands) {
        const QString path = QStandardPaths::findExecutable(command);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

namespace {

void StartFirst(const Services& services, const QStringList& commands)
{
    const QString program = FirstProgramOnPath(commands);
    if (!program.isEmpty() && services.desktop)
        services.desktop->LaunchProgram(program);
}

void OpenPage(const Services& services, const QString& address)
{
    if (services.desktop && services.messages)
        OpenWebAddress(*services.desktop, *services.messages, address);
}

}  // namespace

bool RunAboutItem(const QString& item, const Services& services, MainHost* main)
{
    if (item == QLatin1String("mnuAboutNotepad"))
        StartFirst(services, TextEditorCommands());
    else if (item == QLatin1String("mnuAboutCalc"))
        StartFirst(services, CalculatorCommands());
    else if (item == QLatin1String("mnuAboutSoftDir")) {
        if (services.desktop)
            services.desktop->OpenDocument(ProgramFolder());
    } else if (item == QLatin1String("mnuAboutFeedback"))
        OpenPage(services, g_FeedbackUrl);
    else if (item == QLatin1String("mnuAboutPelqo"))
        OpenPage(services, g_HomePageUrl);
    else if (item == QLatin1String("mnuAboutAbout"))
        ShowAboutWindow(services, main ? &main->Widget() : nullptr);
    else if (item == QLatin1String("mnuTrayShow")) {
        if (main)
            main->ShowFromTray();
    } else if (item == QLatin1String("mnuTrayExit")) {
        if (main)
            main->Widget().close();  // the closing sequence asks first
    } else
        return false;
    // True means the name was recognised, even when a missing service or main window kept anything
    // from happening.
    return true;
}

void ApplyAboutItemStates(MainMenus& menus)
{
    menus.SetItemEnabled(QStringLiteral("mnuAboutNotepad"), !FirstProgramOnPath(TextEditorCommands()).isEmpty());
    menus.SetItemEnabled(QStringLiteral("mnuAboutCalc"), !FirstProgramOnPath(CalculatorCommands()).isEmpty());
}

bool ManageItemNeedsGrade(const QString& item)
{
    static const QStringList privateItems{"mnuManageTools", "mnuManageToolsType", "mnuManagePersonal",
                                          "mnuManagePersonalType"};
    // mnuManageTools gives false because it is listed, mnuAboutCalc because it lacks the prefix; a
    // new mnuManage item needs a grade until it is added to the list.
    return item.startsWith(QLatin1String("mnuManage")) && !privateItems.contains(item);
}
