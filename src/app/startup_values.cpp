/*
 * Supplies the start-up values in one struct and copies them into the g_ variables.
 * GivenStartupValues fills that struct from the system account, fixed limits and the version
 * macros; the two Take functions then copy separate parts of it, so the user can be replaced in
 * the struct between them.
 */
#include "app/startup_values.h"

#include <pwd.h>
#include <unistd.h>

#include "app/globals.h"

#ifndef QV_VERSION_MAJOR
#define QV_VERSION_MAJOR 2
#define QV_VERSION_MINOR 0
#define QV_VERSION_REVISION 1
#endif

QString OperatingSystemUserName()
{
    // The effective user id decides the account; fromLocal8Bit copies the name out of the static
    // buffer getpwuid returns. No entry or an empty name falls through to USER.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString ProgramVersionText()
{
    return QStringLiteral("%1.%2.%3").arg(QV_VERSION_MAJOR).arg(QV_VERSION_MINOR).arg(QV_VERSION_REVISION);
}

QString ProgramMajorMinorText()
{
    return QStringLiteral("%1.%2").arg(QV_VERSION_MAJOR).arg(QV_VERSION_MINOR);
}

QString HomePageUrl()
{
    return QStringLiteral("https://www.tandemyx.com/");
}

QString FeedbackUrl()
{
    return QStringLiteral("https://www.tandemyx.com/suggest.aspx");
}

StartupValues GivenStartupValues()
{
    StartupValues v;
    v.userName = OperatingSystemUserName();
    v.userGrade = 1;
    v.maxPicMB = 5;
    v.maxFileMB = 20;
    v.updateFlag = QStringLiteral("0");
    v.newestVersion = ProgramVersionText();
    return v;
}

void TakeUpdateAndSizeValues(const StartupValues& values)
{
    g_UpdateFlag = values.updateFlag;
    g_NewestVersion = values.newestVersion;
    g_MaxFileMB = values.maxFileMB;
    g_MaxPicMB = values.maxPicMB;
}

void TakeUserValues(const StartupValues& values)
{
    g_UserName = values.userName;
    g_UserGrade = values.userGrade;
}
