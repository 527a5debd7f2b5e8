/*
 * Holds one folder override and joins paths as plain text.
 */
#include "app/paths.h"

#include <QCoreApplication>

namespace {
QString g_programFolder;
}

QString ProgramFolder()
{
    // An empty override means the executable's folder; before the application object exists the
    // result is empty.
    if (g_programFolder.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return g_programFolder;
}

void SetProgramFolder(const QString& folder)
{
    g_programFolder = folder;
}

QString JoinProgramPath(const QString& folder, const QString& name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + "/" + name;
}
