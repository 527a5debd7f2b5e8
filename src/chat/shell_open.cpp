#include "chat/shell_open.h"

#include <QFileInfo>
#include <QUrl>

#include "app/messages.h"
#include "platform/desktop.h"

QString WebAddressFor(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.contains(QLatin1String("://")) && QUrl(text).scheme().isEmpty())
        text = QStringLiteral("http://") + text;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

bool OpenWebAddress(qv::Desktop& desktop, MessageBoxes& messages, const QString& address)
{
    const QString url = WebAddressFor(address);
    if (url.isEmpty()) {
        messages.Message(kWebAddressRefusedMessage);
        return false;
    }
    return desktop.OpenUrl(url);
}

bool LaunchTool(qv::Desktop& desktop, MessageBoxes& messages, const QString& path)
{
    const QString p = path.trimmed();
    const QFileInfo info(p);
    if (p.isEmpty() || !info.exists()) {
        messages.Message(kPathNotFoundMessage);
        return false;
    }
    if (info.isFile() && info.isExecutable())
        return desktop.LaunchProgram(info.absoluteFilePath());
    return desktop.OpenDocument(info.absoluteFilePath());
}
