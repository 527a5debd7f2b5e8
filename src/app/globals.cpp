#include "app/globals.h"

QString g_StartCommon;
QString g_StartProductKnowledge;
QString g_StartGoodsType;
QString g_StartProduct;
QString g_StartCompanyAffairs;
QString g_StartExpress;
QString g_StartTop;
QString g_StartInterface;
QString g_StartHotKey;
QString g_DefaultShowHotKeyContent;
QString g_StartLoadSimple;
QString g_StartLoadFile;
QString g_StartLoadTools;
QString g_StartLoadPersonal;
QString g_DatabasePath;
QString g_Sort;
QString g_LeftAndRightHideMini;
int32_t g_MainStartTopSize = 0;
int32_t g_StartMainWidth = 0;
int32_t g_StartMainHeight = 0;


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
