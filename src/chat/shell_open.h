#pragma once
// Web addresses and tools from database rows, opened on the desktop.
#include <QString>

#include "platform/web_address.h"

namespace qv {
class Desktop;
}
class MessageBoxes;

// Opens the address in the default browser when qv::OpenableWebAddress takes it; a refused address
// shows qv::kWebAddressRefusedMessage instead and nothing starts. When the desktop has no program
// that could open the address, kNoWebOpenerMessage is shown.
// False when refused or the desktop could not open it.
bool OpenWebAddress(qv::Desktop& desktop, MessageBoxes& messages, const QString& address);

// Starts a tool: an executable file starts directly (no shell, no arguments); any other file or a
// folder opens with the desktop's default program. A relative path is taken from the program
// folder, not from the working directory. A path that does not exist shows "路径或文件名错误！".
// False when nothing was started.
bool LaunchTool(qv::Desktop& desktop, MessageBoxes& messages, const QString& path);

// The messages of these roads.
inline const QString kPathNotFoundMessage = QStringLiteral("路径或文件名错误！");
inline const QString kNoWebOpenerMessage = QStringLiteral("没有可以打开此网址的程序！");
using qv::kWebAddressRefusedMessage;
