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
QString g_QueryShowSimpleFlag;
QString g_QueryShowFileFlag;
QString g_QueryShowToolsFlag;
QString g_QueryShowPersonalFlag;
QString g_StartLoadSimple;
QString g_StartLoadFile;
QString g_StartLoadTools;
QString g_StartLoadPersonal;
QString g_TypeDelMode;
QString g_MainNewAfterFlag;
QString g_MessageSound;
QString g_CloseMainNewEditPrompt;
QString g_DatabasePath;
QString g_BackupInitPath;
QString g_BackupInitPathPer;
QString g_Sort;
QString g_LeftAndRightHideMini;
int32_t g_MainStartTopSize = 0;
int32_t g_StartMainWidth = 0;
int32_t g_StartMainHeight = 0;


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

bool g_SubWindowOpen = false;
int16_t g_BottomEditForm = 0;
