#pragma once
// The values the program is given at start-up, from this one place: who the current user is,
// how large pictures and stored files may be, and whether a newer version is offered. Start-up
// copies them into their g_ variables (app/globals.h) before the main window is shown.
//
// Current user: the operating-system account the program runs under, with full rights
// (grade 1), while the shared database holds no account; once it holds accounts, the one signed
// in at start (settings/frm_login.h puts its name and grade in these values). Size limits: 5 MB per picture, 20 MB per stored file. Update: none offered
// (g_UpdateFlag "0", the newest version is the running one).
#include <QString>
#include <cstdint>

struct StartupValues {
    QString userName;
    int16_t userGrade = 1;  // 0 ordinary user (no management), any other value all functions
    int16_t maxPicMB = 5;
    int16_t maxFileMB = 20;
    QString updateFlag;     // "1" a newer version is offered
    QString newestVersion;  // the newest version's number, or "err"
};

// The values of this run.
StartupValues GivenStartupValues();

// The account name the program runs under ("" when the system names none).
QString OperatingSystemUserName();

// "2.0.1": major, minor and revision joined by dots; "2.0": major and minor.
QString ProgramVersionText();
QString ProgramMajorMinorText();

// The maker's home page and its feedback page.
QString HomePageUrl();
QString FeedbackUrl();

// Copies the update information and the size limits into g_UpdateFlag, g_NewestVersion,
// g_MaxFileMB and g_MaxPicMB.
void TakeUpdateAndSizeValues(const StartupValues& values);
// Copies the current user into g_UserName and g_UserGrade.
void TakeUserValues(const StartupValues& values);
