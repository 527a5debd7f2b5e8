#include "app/messages.h"

#include <cstdio>
#include <exception>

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

QString FormatErrorMessage(int number, const QString& description)
{
    return QStringLiteral("错误号为：") + QString::number(number) + "\r\n" + QStringLiteral("错误描述为：") +
           description;
}

bool RunReportingErrors(const std::function<void()>& fn, const std::function<void(const QString& text)>& report)
{
    QString text;
    try {
        fn();
        return true;
    } catch (const NumberedError& e) {
        text = FormatErrorMessage(e.number(), e.description());
    } catch (const std::exception& e) {
        text = FormatErrorMessage(0, QString::fromLocal8Bit(e.what()));
    }
    // Reported once the exception is done with: the box runs an event loop of its own.
    if (report)
        report(text);
    else
        ShowProgramMessage(text);
    return false;
}
