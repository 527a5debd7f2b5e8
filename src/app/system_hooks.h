#pragma once
#include <QString>
#include <functional>

// Two ways out of the plain logic that only the running program (or a test) decides:
// a plain system message box (used where the program's own boxes cannot be used, for
// example a database that cannot be opened) and ending the program at once.
// The program installs handlers that show a QMessageBox and quit; the default handlers
// print to stderr and call std::exit. Tests install recording handlers.
using SystemMessageHandler = std::function<void(const QString& text, const QString& caption)>;
using EndProgramHandler = std::function<void(int code)>;

void SetSystemMessageHandler(SystemMessageHandler handler);
void SetEndProgramHandler(EndProgramHandler handler);

void ShowSystemMessage(const QString& text, const QString& caption);
// Does not return with the default handler; a test handler may throw to unwind instead.
void EndProgram(int code);
