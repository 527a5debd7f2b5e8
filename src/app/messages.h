#pragma once
#include <QString>
#include <exception>
#include <functional>

// The program's own message and confirmation boxes. Windows reach them through the MessageBoxes
// of their Services. Plain logic that has no window at hand (the database layer's failure
// messages, the selection procedures) reports and asks through one process-wide seam, the
// handlers below: the program points them at the same boxes at start-up (SetMessageHandlers);
// until then a message goes to stderr and every question is answered "no".

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows text in the program's message box (with title when not empty) and returns when the
    // box is closed.
    virtual void Message(const QString& text, const QString& title = QString()) = 0;
    // Asks in the confirmation box; returns "yes" or "no".
    virtual QString Confirm(const QString& text) = 0;
};
struct MessageHandlers {
    // Shows text in the program's message box and returns when the box is closed.
    std::function<void(const QString& text, const QString& title)> message;
    // Asks in the confirmation box; returns "yes" or "no".
    std::function<QString(const QString& text)> confirm;
};

// The program's caption, for the plain system message box (a database that cannot be opened,
// a missing pinyin table).
inline QString ProgramCaption()
{
    return QStringLiteral("Quorvel");
}

void SetMessageHandlers(MessageHandlers handlers);
// Points the handlers at boxes (not owned; they must outlive the handlers' use).
void SetMessageHandlers(MessageBoxes& boxes);
const MessageHandlers& CurrentMessageHandlers();

void ShowProgramMessage(const QString& text, const QString& title = QString());
QString AskConfirmation(const QString& text);

// "错误号为：" & number & CR LF & "错误描述为：" & description: how an unexpected error is reported.
QString FormatErrorMessage(int number, const QString& description);

// The text of an exception caught at an error boundary: label & number & CR LF & "错误描述为：" &
// description. A NumberedError (a database's among them: a file another workstation keeps locked,
// named in the text) gives its own number and description, or its description alone when that
// stands alone (NumberedError::standsAlone); running out of memory the number 7 and "内存不足";
// any other standard exception the number 0 and InternalErrorText(), its what() written to the
// log (the standard error) only; anything else the number 0 and "未知错误".
inline QString InternalErrorText()
{
    return QStringLiteral("程序内部错误");
}
QString CaughtErrorText(const std::exception_ptr& error, const QString& label = QString());

// Reports a caught exception in the program's message box (ShowProgramMessage), as
// CaughtErrorText gives it. The application's event boundary (GuardedApplication) reports through
// it every exception a handler, a timer's function, a queued call or a result taken from a thread
// lets go; the roads that do something of their own on a failure report through it too.
void ReportCaughtError(const std::exception_ptr& error);

// The error boundary of one handler: runs fn; an exception it throws is reported as
// CaughtErrorText gives it (with `label` when not empty), through `report` (ShowProgramMessage when
// empty). Nothing goes further; the caller's window stays usable. True when fn finished.
bool RunReportingErrors(const std::function<void()>& fn,
                        const std::function<void(const QString& text)>& report = {},
                        const QString& label = QString());
