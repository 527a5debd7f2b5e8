#pragma once
// The commands behind the items of the menu form's popup menus, as plain logic: each takes the
// main window's selection fields, the quick-search bar's fields, the main views, the user's grade,
// TypeDelMode and the message boxes from one context, and reaches windows, clipboard copies and
// category bars through a small host interface. The menu form's actions only call RunMenuCommand;
// tests call the commands with a recording host and plain views.
//
// Rules every command keeps:
// - The entry is read from the selection fields the menus were prepared from (txtKey of the tree,
//   txtLvid of the query list or the bar, the panel lists' key boxes by g_PanelItemOpenFrom, the
//   category bars' id boxes); the command copies that key into the menu form's txtKey first.
//   Keys and ids go through the one key parser (entry_keys.h); a key or id that is not one deletes
//   nothing.
// - Every command that adds, changes or deletes shared material refuses a user of grade 0 with
//   NoRightText() and changes nothing; private material (tools, private items and their
//   categories) stays open to every user.
// - A delete runs all its statements in one transaction; the views are patched and bars rebuilt
//   only after the commit. A failure rolls back, leaves the views as they were and is reported in
//   the error format ("错误号为：" ...).
// - A delete of an entry asks its question with the entry's title on a line of its own (the one
//   the list or the tree shows for the key). An entry another workstation deleted meanwhile is
//   said gone ("该记录已不存在（可能已被删除）", as a send says it); its nodes and rows still leave
//   the views.
// - Nothing is synthesised: after a list delete the list's selection fields are taken again from
//   its current row (MenuCommandHost::Reselect).
#include <QString>
#include <functional>

#include "app/typed_settings.h"
#include "browse/category_bar_layout.h"
#include "browse/selection.h"

class MessageBoxes;
struct MainViewSet;
struct BarSelection;
struct RunState;

// What the commands need of the program around them.
class MenuCommandHost {
public:
    virtual ~MenuCommandHost() = default;
    // Opens the named window ("frmKnowledgeEdit", "frmGoodsNew", ...) modally without an owner and
    // returns when it has closed; false when the program has no such window yet (nothing opens).
    virtual bool OpenWindow(const QString& name) = 0;
    // Whether the named window is open at the moment.
    virtual bool WindowOpen(const QString& name) const = 0;
    // After a delete from a list: the list's selection fields (and opener values) taken again from
    // the list's current row, or emptied when no row is current.
    virtual void Reselect(BrowseList list) = 0;
    // Rebuilds a category bar of the main window: the big bar, the small bar of big category
    // bigId, or a panel bar.
    virtual void RebuildCategoryBar(CategoryBar bar, qint64 bigId = 0) = 0;
    // ---- clipboard copies; each shows its own failures and never pastes ----
    // The picture of a knowledge ("W", "K", "C") or private ("P") key; asFile: as a file copy.
    virtual void CopyItemPicture(const QString& key, bool asFile) = 0;
    // The stored file with this id and extension ("无" for none) as a file copy.
    virtual void CopyStoredFile(const QString& id, const QString& ext) = 0;
    // The file at path as a file copy ("路径或文件名错误！" when it is not there).
    virtual void CopyFileViaShell(const QString& path) = 0;
    // Plain text on the clipboard.
    virtual void SetClipboardText(const QString& text) = 0;
};

struct MenuCommandContext {
    BrowseSelection& sel;               // the main window's selection fields and opener values
    const BarSelection* bar = nullptr;  // the quick-search bar's fields; null without a bar
    MainViewSet* views = nullptr;       // the main views; null: nothing to patch
    MessageBoxes& messages;             // the message and confirmation boxes (owner: the main window)
    MenuCommandHost& host;
    QString& txtKey;    // the menu form's txtKey
    int userGrade = 1;  // g_UserGrade
    // The TypeDelMode setting.
    Settings::CategoryDelete categoryDelete = Settings::CategoryDelete::RefuseWhileFilled;
    RunState* run = nullptr;  // the run's shared state (Services::run)
};

// The refusal of a shared-material command for a user of grade 0.
inline QString NoRightText()
{
    return QStringLiteral("普通用户没有此操作的权限!");
}
// True (after the refusal message) when the user may not change shared material.
bool RefusedForGrade(MenuCommandContext& ctx);
// Runs fn; a NumberedError (DbError, ...) it throws is shown in the error format. False then.
bool RunTrapped(MenuCommandContext& ctx, const std::function<void()>& fn);

// Runs the command of menu item `item` (its objectName, "mnuRightDel"); false when the item has
// no command here.
bool RunMenuCommand(const QString& item, MenuCommandContext& ctx);

// The commands of the tree's entry items, the query list, the bar's list and the panel lists
// (list_commands.cpp); false when the item is not one of theirs.
bool RunListCommand(const QString& item, MenuCommandContext& ctx);
// The category commands of the tree and the category bars (category_commands.cpp).
bool RunCategoryCommand(const QString& item, MenuCommandContext& ctx);

// getBigId: the big category of a small category; DbError when the small category is not there.
QString getBigId(const QString& smallCategoryId);
