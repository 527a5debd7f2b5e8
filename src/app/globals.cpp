/*
 * Defines the storage for the shared variables: texts start empty, and the numbers at 0 except
 * g_UserGrade, which starts at 1.
 */
#include "app/globals.h"



QString g_IniPath;
QString g_CurrentVersion;
QString g_AppVersion;
QString g_OsVersion;
QString g_ExcelVersion;
QString g_HomePageUrl;
QString g_FeedbackUrl;
QString g_UserName;
int16_t g_UserGrade = 1;
int16_t g_MaxPicMB = 0;
int16_t g_MaxFileMB = 0;
QString g_UpdateFlag;
QString g_NewestVersion;

QString g_ChatWindowTable;

QString g_MessageText;
QString g_MessageTitle;
QString g_ConfirmText;
QString g_ConfirmAnswer;

