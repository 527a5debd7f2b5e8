#pragma once
#include <QString>
#include <functional>

// The program's own message and confirmation boxes, reached through one seam so that plain
// logic can report and ask without knowing the windows, and tests can answer without a modal
// loop. The user interface installs handlers that show frmMessage and frmComfirm; until then a
// message goes to stderr and every question is answered "no".
struct MessageHandlers {
    // Shows text in the program's message box and returns when the box is closed.
    std::function<void(const QString& text, const QString& title)> message;
    // Asks in the confirmation box; returns "yes" or "no".
    std::function<QString(const QString& text)> confirm;
};

// The program's caption, for the plain system message box (a database that cannot be opened,
// a missing pinyin table).
inline QString ProgramCaption() { return QStringLiteral("Quorvel"); }

void SetMessageHandlers(MessageHandlers handlers);
const MessageHandlers& CurrentMessageHandlers();

void ShowProgramMessage(const QString& text, const QString& title = QString());
QString AskConfirmation(const QString& text);

// "错误号为：" & number & CR LF & "错误描述为：" & description: how an unexpected error is reported.
QString FormatErrorMessage(int number, const QString& description);
