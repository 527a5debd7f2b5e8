#pragma once
// Web addresses and tools from database rows, opened on the desktop.
#include <QString>

namespace qv {
class Desktop;
}
class MessageBoxes;

// The address a web-address entry may open: http and https only; an address without a scheme
// ("www.example.com/a") is taken as http. Blanks around the address are dropped and blanks inside
// it are encoded. Empty when the address is refused (another scheme, no host, blanks only).
QString WebAddressFor(const QString& address);

// Opens the address in the default browser; a refused address shows a message instead.
// False when refused or the desktop could not open it.
bool OpenWebAddress(qv::Desktop& desktop, MessageBoxes& messages, const QString& address);

// Starts a tool: an executable file starts directly (no shell, no arguments); any other file or a
// folder opens with the desktop's default program. A relative path is taken from the program
// folder, not from the working directory. A path that does not exist shows "路径或文件名错误！".
// False when nothing was started.
bool LaunchTool(qv::Desktop& desktop, MessageBoxes& messages, const QString& path);

// The messages of these roads.
inline const QString kPathNotFoundMessage = QStringLiteral("路径或文件名错误！");
inline const QString kWebAddressRefusedMessage = QStringLiteral("只能打开以 http:// 或 https:// 开头的网址！");
