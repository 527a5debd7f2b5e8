#pragma once
// What may be opened as a web address. Addresses come from rows people typed (company affairs,
// courier links, the home page, the About window's pages); only web pages may leave the program
// that way, never a file, a script or a command.
#include <QString>

namespace qv {

// The address as it is handed to the browser: http and https only; an address without a scheme
// ("www.example.com/track?no=1") is taken as http. Blanks around the address are dropped and blanks
// inside it are encoded. Empty when the address is refused: another scheme ("javascript:", "file:",
// "data:", "ftp:"), no host, or nothing but blanks.
QString OpenableWebAddress(const QString& address);

// What the program's box says when an address is refused.
inline const QString kWebAddressRefusedMessage = QStringLiteral("只能打开以 http:// 或 https:// 开头的网址！");

}  // namespace qv
