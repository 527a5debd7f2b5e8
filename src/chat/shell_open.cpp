#include "chat/shell_open.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/messages.h"
#include "app/paths.h"
#include "platform/desktop.h"

QString WebAddressFor(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.contains(QLatin1String("://")) && QUrl(text).scheme().isEmpty())
        text = QStringLiteral("http://") + text;
    // Addresses come from rows people typed: a blank inside (a file name with a space) is taken
    // as it would be in a browser's address bar and sent encoded.
    const QUrl url(text, QUrl::TolerantMode);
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
    QString p = path.trimmed();
    // A relative path names a file of the program folder, wherever the program was started from.
    if (!p.isEmpty() && QDir::isRelativePath(p))
        p = JoinProgramPath(ProgramFolder(), p);
    const QFileInfo info(p);
    if (p.isEmpty() || !info.exists()) {
        messages.Message(kPathNotFoundMessage);
        return false;
    }
    if (info.isFile() && info.isExecutable())
        return desktop.LaunchProgram(info.absoluteFilePath());
    return desktop.OpenDocument(info.absoluteFilePath());
}
