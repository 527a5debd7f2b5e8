#include "app/globals.h"

QString g_DatabasePath;
QString g_Sort;


QString g_IniPath;
QString g_MainShown;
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

QString g_DockMode;
bool g_SubWindowOpen = false;
bool g_SetWindowOpen = false;
int16_t g_SetPage = 1;
bool g_MainCollapsed = false;
int16_t g_BottomEditForm = 0;
QString g_HotKeyMessageOwner;
QString g_HotKeyRow;
QString g_QueryMode;
bool g_SimpleBarCollapsed = false;
bool g_FileBarCollapsed = false;
bool g_ToolsBarCollapsed = false;
bool g_PersonalBarCollapsed = false;
bool g_BarRelayout = false;
QString g_KeepLittleSelection;
