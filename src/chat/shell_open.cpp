#include "chat/shell_open.h"

#include <QDir>
#include <QFileInfo>

#include "app/messages.h"
#include "app/paths.h"
#include "platform/desktop.h"

bool OpenWebAddress(qv::Desktop& desktop, MessageBoxes& messages, const QString& address)
{
    const QString url = qv::OpenableWebAddress(address);
    if (url.isEmpty()) {
        messages.Message(kWebAddressRefusedMessage);
        return false;
    }
    // The desktop found no program to hand the address to (no browser opener installed, or it
    // could not be started): the user learns why nothing opened.
    if (!desktop.OpenUrl(url)) {
        messages.Message(kNoWebOpenerMessage);
        return false;
    }
    return true;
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
