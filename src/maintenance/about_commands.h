#pragma once
// The About and tray menus' own commands (the small programs, the program folder, the web pages,
// the About window, bringing the main window back and ending the program), and the grade check
// of the manage menu's items.
#include <QString>
#include <QStringList>

struct Services;
class MainHost;
class MainMenus;

// The programs the About menu starts for "记事本" and "计算器": the first of each list found on
// PATH is started, without a shell.
const QStringList& TextEditorCommands();
const QStringList& CalculatorCommands();
// The full path of the first command of the list found on PATH; "" when none is.
QString FirstProgramOnPath(const QStringList& commands);

// Runs the item when it is one of the About or tray menus' own items; false otherwise.
// main: the main window (null: the items that need it do nothing).
bool RunAboutItem(const QString& item, const Services& services, MainHost* main);

// The item states of the About menu that depend on this machine: "记事本" and "计算器" off when
// no program of their list is found.
void ApplyAboutItemStates(MainMenus& menus);

// Whether a manage-menu item works on the shared material (refused for grade 0; the tool and
// private items stay open).
bool ManageItemNeedsGrade(const QString& item);
