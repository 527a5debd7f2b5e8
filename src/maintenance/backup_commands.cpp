/*
 * Carries out backup, restore and compaction for both the shared and the personal database. A menu
 * item's name is looked up in a table that yields an operation and a database kind, and that kind
 * then picks the settings key, the file chooser or the compaction window. Backup and restore ask
 * for a file first, do the long work inside WaitAside and show a thrown error as a message, while
 * compaction is left to a window of its own. A restore that succeeds ends the program.
 */
#include "maintenance/backup_commands.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "app/messages.h"
#include "app/numbered_error.h"
#include "app/system_hooks.h"
#include "app/typed_settings.h"
#include "app/wait_aside.h"
#include "catalogue/catalogue.h"
#include "data/backup.h"
#include "maintenance/file_chooser.h"
#include "maintenance/frm_compact.h"
#include "maintenance/menu_commands.h"

namespace {

enum class Command {
    Backup,
    Restore,
    Compact
};

struct ItemCommand {
    const char* item;
    Command command;
    DbKind kind;
};

// An item added here with one of the existing commands is dispatched by RunBackupItem without
// further code.
constexpr ItemCommand kItems[] = {
    {"mnuAboutBackup", Command::Backup, DbKind::Shared},
    {"mnuAboutRestore", Command::Restore, DbKind::Shared},
    {"mnuAboutCompact", Command::Compact, DbKind::Shared},
    {"mnuAboutBackupPer", Command::Backup, DbKind::Personal},
    {"mnuAboutRestorePer", Command::Restore, DbKind::Personal},
    {"mnuAboutCompactPer", Command::Compact, DbKind::Personal},
};

QString StartSetting(DbKind kind, const Settings& settings)
{
    return settings.Text(kind == DbKind::Shared ? SettingKey::BackupInitPath : SettingKey::BackupInitPathPer);
}

// The setting's folder when it is there; a missing one leaves the chooser at its own default.
QString SettingFolder(const QString& setting)
{
    return QFileInfo(setting).isDir() ? setting : QString();
}

// Runs fn; what it throws is shown as the program shows a caught error. False then.
bool Trapped(MessageBoxes& boxes, const std::function<void()>& fn)
{
    return RunReportingErrors(fn, [&boxes](const QString& text) { boxes.Message(text); });
}

QWidget* MainWindow(const BackupCommandContext& ctx)
{
    return ctx.services.dataHost ? ctx.services.dataHost->MainWindow() : nullptr;
}

FileChooser& Chooser(DbKind kind, BackupCommandContext& ctx)
{
    // One chooser for each database kind, held in the context, so the file remembered for one
    // stays apart from the other's.
    return kind == DbKind::Shared ? ctx.backupDialog : ctx.backupDialogPer;
}

// The file the chooser gives ("" for a cancel or without a picker), remembered by the chooser.
QString Choose(DbKind kind, const qvui::FileDialogSetup& setup, BackupCommandContext& ctx)
{
    return Chooser(kind, ctx).Choose(ctx.services.filePicker, MainWindow(ctx), setup);
}

void RunBackup(DbKind kind, BackupCommandContext& ctx)
{
    const QString chosen = Choose(kind, BackupFileSetup(kind, QDateTime::currentDateTime(), *ctx.services.config), ctx);
    if (chosen.isEmpty())
        return;
    MessageBoxes& boxes = *ctx.services.messages;
    // The read of a large file and the check of its copy take seconds: the windows answer meanwhile.
    const QString target = WithBackupSuffix(chosen);
    const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
    if (Trapped(boxes, [&] { WaitAside([&] { BackupDatabase(kind, target, {}, busyMs); }); }))
        boxes.Message(QStringLiteral("备份成功!"));
}

void RunRestore(DbKind kind, BackupCommandContext& ctx)
{
    const QString source = Choose(kind, RestoreFileSetup(kind, *ctx.services.config), ctx);
    if (source.isEmpty())
        return;
    MessageBoxes& boxes = *ctx.services.messages;
    // Asked once the file is known and before anything is replaced; an answer other than yes
    // leaves the current data as it is.
    if (boxes.Confirm(QStringLiteral("您确认要用备份文件恢复数据吗?\r\n当前数据将被替换！")) != QLatin1String("yes"))
        return;
    QString safety;
    // The copy of a large file takes seconds: the windows answer meanwhile.
    const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
    // safety takes the path RestoreDatabase returns for the copy of the replaced data. After an
    // error it stays empty, so the return below must come before the message that shows it.
    const bool done = Trapped(boxes, [&] { safety = WaitAside([&] { return RestoreDatabase(kind, source, {}, busyMs); }); });
    if (!done)
        return;
    // The rows held in memory are those of the file as it was.
    TheCatalogue().Reset();
    boxes.Message(QStringLiteral("恢复成功,请重新启动软件!\r\n恢复前的数据已保存为：") + QDir::toNativeSeparators(safety));
    // Comes after the message, which is where the user learns the path of the earlier data.
    EndProgram(0);
}

void RunCompact(DbKind kind, BackupCommandContext& ctx)
{
    const QString question = kind == DbKind::Shared ? QStringLiteral("您确认要压缩数据吗?")
                                                    : QStringLiteral("您确认要压缩私人数据吗?");
    if (ctx.services.messages->Confirm(question + QStringLiteral("\r\n执行前请先备份数据！")) != QLatin1String("yes"))
        return;
    if (kind == DbKind::Shared) {
        // exec holds this call until the window closes, so the window can live on the stack.
        frmCompact window(ctx.services, MainWindow(ctx));
        window.exec();
    } else {
        frmCompactPer window(ctx.services, MainWindow(ctx));
        window.exec();
    }
}

}  // namespace

qvui::FileDialogSetup BackupFileSetup(DbKind kind, const QDateTime& now, const Settings& settings)
{
    const QString setting = StartSetting(kind, settings);
    qvui::FileDialogSetup setup;
    setup.save = true;
    setup.title = QStringLiteral("选择文件保存位置");
    setup.filter = QStringLiteral("备份文件(*.bak)");
    // No .bak is added here; WithBackupSuffix sees to it once the user has chosen.
    setup.fileName = BackupBaseName(kind) + BackupTimeStamp(now);
    if (!setting.isEmpty()) {
        setup.startFolder = SettingFolder(setting);
    } else {
        const QString folder = DefaultBackupFolder(kind);
        // The default folder is created so that the chooser can open in it. A configured folder is
        // not created: a missing one becomes an empty start folder.
        QDir().mkpath(folder);
        setup.startFolder = folder + QLatin1Char('/');
    }
    return setup;
}

qvui::FileDialogSetup RestoreFileSetup(DbKind kind, const Settings& settings)
{
    const QString setting = StartSetting(kind, settings);
    qvui::FileDialogSetup setup;
    setup.title = QStringLiteral("选择备份文件");
    // All files as well: a backup written under another name stays within reach.
    setup.filter = QStringLiteral("备份文件(*.bak);;所有文件(*.*) (*)");
    // Unlike the backup setup, this creates no folder, since a restore only looks for a file
    // there.
    if (!setting.isEmpty())
        setup.startFolder = SettingFolder(setting);
    else
        setup.startFolder = DefaultBackupFolder(kind) + QLatin1Char('/');
    return setup;
}

QString WithBackupSuffix(const QString& chosen)
{
    // Only a name without a suffix is changed: data becomes data.bak, while data.bak and data.old
    // stay as they are.
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".bak") : chosen;
}

bool RunBackupItem(const QString& item, BackupCommandContext& ctx)
{
    for (const ItemCommand& c : kItems) {
        if (item != QLatin1String(c.item))
            continue;
        // The commands below use the message boxes without a check of their own, so without them
        // the item counts as handled and does nothing.
        if (!ctx.services.messages)
            return true;
        // Grade 0 is refused the shared database only; the personal items run whatever the grade.
        if (c.kind == DbKind::Shared && ctx.userGrade == 0) {
            ctx.services.messages->Message(NoRightText());
            return true;
        }
        switch (c.command) {
        case Command::Backup:
            RunBackup(c.kind, ctx);
            break;
        case Command::Restore:
            RunRestore(c.kind, ctx);
            break;
        case Command::Compact:
            RunCompact(c.kind, ctx);
            break;
        }
        return true;
    }
    // False says that the name is not in the table; a refused or cancelled command gives true.
    return false;
}
