#include "app/messages.h"

#include <cstdio>
#include <exception>
#include <new>

#include "app/numbered_error.h"

namespace {
MessageHandlers g_handlers;
}

void SetMessageHandlers(MessageHandlers handlers)
{
    g_handlers = std::move(handlers);
}
const MessageHandlers& CurrentMessageHandlers()
{
    return g_handlers;
}

void SetMessageHandlers(MessageBoxes& boxes)
{
    MessageHandlers h;
    h.message = [&boxes](const QString& text, const QString& title) { boxes.Message(text, title); };
    h.confirm = [&boxes](const QString& text) { return boxes.Confirm(text); };
    g_handlers = std::move(h);
}

void ShowProgramMessage(const QString& text, const QString& title)
{
    if (g_handlers.message) {
        g_handlers.message(text, title);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

QString AskConfirmation(const QString& text)
{
    if (g_handlers.confirm)
        return g_handlers.confirm(text) == "yes" ? QStringLiteral("yes") : QStringLiteral("no");
    return QStringLiteral("no");
}

namespace {
// Writes the internal text of an error the user is told of in Chinese to the log (the standard
// error), for whoever looks into it.
void LogInternalError(const char* what)
{
    std::fprintf(stderr, "Quorvel: %s\n", what ? what : "");
}

QString LabelledErrorMessage(const QString& label, int number, const QString& description)
{
    return label + QString::number(number) + "\r\n" + QStringLiteral("错误描述为：") + description;
}
}  // namespace

QString FormatErrorMessage(int number, const QString& description)
{
    return LabelledErrorMessage(QStringLiteral("错误号为："), number, description);
}

QString CaughtErrorText(const std::exception_ptr& error, const QString& label)
{
    int number = 0;
    QString description;
    try {
        std::rethrow_exception(error);
    } catch (const NumberedError& e) {
        if (e.standsAlone())
            return e.description();
        number = e.number();
        description = e.description();
    } catch (const std::bad_alloc&) {
        number = 7;
        description = QStringLiteral("内存不足");
    } catch (const std::exception& e) {
        // The program's own fault (a control looked up by a wrong name, a thread the system
        // cannot start): its text is a developer's, in English, and goes to the log only.
        description = InternalErrorText();
        LogInternalError(e.what());
    } catch (...) {
        description = QStringLiteral("未知错误");
    }
    return label.isEmpty() ? FormatErrorMessage(number, description)
                           : LabelledErrorMessage(label, number, description);
}

void ReportCaughtError(const std::exception_ptr& error)
{
    ShowProgramMessage(CaughtErrorText(error));
}

bool RunReportingErrors(const std::function<void()>& fn, const std::function<void(const QString& text)>& report,
                        const QString& label)
{
    std::exception_ptr error;
    try {
        fn();
        return true;
    } catch (...) {
        error = std::current_exception();
    }
    // Reported once the exception is done with: the box runs an event loop of its own.
    const QString text = CaughtErrorText(error, label);
    if (report)
        report(text);
    else
        ShowProgramMessage(text);
    return false;
}
