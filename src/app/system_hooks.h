#pragma once
#include <QString>
#include <functional>

// Two ways out of the plain logic that only the running program (or a test) decides:
// a plain system message box (used where the program's own boxes cannot be used, for
// example a database that cannot be opened) and ending the program at once.
// The program installs handlers that show a QMessageBox and quit; the default handlers
// print to stderr and call std::exit. Tests install recording handlers.
// The icon of the plain message box: none (an OK box) or the exclamation mark.
enum class SystemIcon {
    None,
    Exclamation
};

using SystemMessageHandler = std::function<void(const QString& text, const QString& caption, SystemIcon icon)>;
using EndProgramHandler = std::function<void(int code)>;

void SetSystemMessageHandler(SystemMessageHandler handler);
void SetEndProgramHandler(EndProgramHandler handler);

void ShowSystemMessage(const QString& text, const QString& caption, SystemIcon icon = SystemIcon::None);
// Does not return with the default handler; a test handler may throw to unwind instead.
void EndProgram(int code);
