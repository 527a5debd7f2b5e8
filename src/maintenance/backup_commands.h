#pragma once
// The backup, restore and compaction items of the About menu, for the shared database
// (mnuAboutBackup, mnuAboutRestore, mnuAboutCompact; refused for a user of grade 0) and the
// private one (mnuAboutBackupPer, mnuAboutRestorePer, mnuAboutCompactPer).
//
// - Backup: the save chooser (CDialogBackup / CDialogBackupPer) proposes "Corvix" or "personal"
//   with the time stamp, in the start folder of BackupInitPath / BackupInitPathPer or else in the
//   program's backup or pbackup folder, made for it when missing; a name without a suffix gets
//   ".bak". The copy goes through BackupDatabase, then "备份成功!".
// - Restore: the open chooser (the same start folder, never made), the question, then
//   RestoreDatabase, which refuses a file that is no backup of that database before anything is
//   touched; after a restore the catalogue forgets what it held, "恢复成功,请重新启动软件!" names
//   the safety copy, and the program ends at once (EndProgram).
// - Compaction: the question, then frmCompact / frmCompactPer, modal over the main window.
// A cancel in a chooser or any answer but "yes" does nothing. Failures are shown in the program's
// error format and the program goes on.
#include <QDateTime>
#include <QString>

#include "data/database.h"
#include "ui/common/services.h"
#include "ui/common/file_pickers.h"

class FileChooser;

struct BackupCommandContext {
    const Services& services;     // messages, file picker, main window (dataHost), topmost check
    FileChooser& backupDialog;     // the menu form's CDialogBackup
    FileChooser& backupDialogPer;  // the menu form's CDialogBackupPer
    int userGrade = 1;             // g_UserGrade
};

// Runs the item's command; false when the item is none of the six.
bool RunBackupItem(const QString& item, BackupCommandContext& ctx);

// How the choosers open (what RunBackupItem asks the file picker), from the settings now. With
// the start-folder setting empty, BackupFileSetup makes the program's backup folder when it is
// missing; RestoreFileSetup never makes it.
class Settings;
qvui::FileDialogSetup BackupFileSetup(DbKind kind, const QDateTime& now, const Settings& settings);
qvui::FileDialogSetup RestoreFileSetup(DbKind kind, const Settings& settings);
// The name to write for a chosen name: ".bak" added when it has no suffix.
QString WithBackupSuffix(const QString& chosen);
