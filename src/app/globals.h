#pragma once
// Module-level state shared by the whole program, in one place: the values given at start-up,
// the chat-window table and the texts of the last message and confirmation boxes.
// The settings of config.ini are not here: they are one typed object (app/typed_settings.h) that
// start-up reads and hands to every window through Services::config.
//
// Everything else a window uses (desktop, message boxes, sound, folder picker, pinyin table,
// paste queue, settings store, main views, and the parts that plug into the main window) comes
// from the Services it is given (ui/common/services.h); there are no process-wide registries. The few
// process-wide seams that remain serve code that has no window at hand:
//   - app/messages.h     SetMessageHandlers: ShowProgramMessage / AskConfirmation for plain logic
//                        (the database layer's failure messages, the selection procedures);
//                        the program points them at its boxes at start-up.
//   - app/system_hooks.h SetSystemMessageHandler / SetEndProgramHandler: the plain system box
//                        and ending at once, for failures before or beneath any window.
//   - app/paths.h        the program folder (--folder), which every path is built from.
//   - data/database.h    SetSharedDbFolder: the folder of the shared database (the DatabasePath
//                        setting), handed over at start-up and by the settings window's save;
//                        SetDbBusyTimeouts: how long an open or a statement waits for a lock
//                        (the program keeps the defaults; tests set their own).
// Besides these, g_TargetWindow / g_TargetNeedsFocus / g_TargetIdentity / g_OwnActivationPending
// (chat/paste_sequence.h) and g_ConfirmTitle (ui/common/message_boxes.h) are module variables kept
// next to their code.
#include <QString>
#include <QStringList>
#include <cstdint>

// ---- start-up ----
extern QString g_IniPath;
extern QString g_CurrentVersion;
extern QString g_AppVersion;
extern QString g_OsVersion;
extern QString g_ExcelVersion;
extern QString g_HomePageUrl;
extern QString g_FeedbackUrl;
// Values given at start-up (see app/startup_values.h for where they come from).
extern QString g_UserName;
extern int16_t g_UserGrade;
extern int16_t g_MaxPicMB;
extern int16_t g_MaxFileMB;
extern QString g_UpdateFlag;
extern QString g_NewestVersion;

// ---- chat-window recognition ----
extern QString g_ChatWindowTable;

// ---- message and confirmation boxes ----
extern QString g_MessageText;
extern QString g_MessageTitle;
extern QString g_ConfirmText;
extern QString g_ConfirmAnswer;  // "yes" or "no"
