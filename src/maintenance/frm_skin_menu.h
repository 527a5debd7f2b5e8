#pragma once
// frmSkinMenu, the menu form: a window that is never shown and holds, in one place, the
// seventeen popup menus of the program (QMenus named after the menus, their actions named after
// the items, separators included), the states of their items (one MenuStateStore, kept between
// popups), the command behind every item, the hidden key field txtKey, the four file choosers
// of the Excel import and of backup and restore, and the skin pictures by name.
//
// It is the program's MainMenus: a caller gives the items their states (Apply, SetItemEnabled)
// and pops a menu (Popup); the call returns after the chosen item's command has run. The
// command gets the main window's and the bar's selection fields from the data-window host of
// the services and reaches windows, copies and bars through a MenuCommandHost. The main window's
// selection is put back as it was when the menu opened before the command runs
// (RestoreMenuSelection): the command acts on the row or node the menu was opened on.
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include "browse/menu_states.h"
#include "maintenance/excel_read.h"
#include "maintenance/file_chooser.h"
#include "ui/common/services.h"

class QAction;
class QMenu;
class MenuCommandHost;
struct MenuCommandContext;

class frmSkinMenu : public QWidget, public MainMenus {
    Q_OBJECT
public:
    static QString Caption() { return QStringLiteral("皮肤图片 和 菜单"); }

    // services must outlive the form (its members may be set later); host may be set later.
    explicit frmSkinMenu(const Services& services, MenuCommandHost* host = nullptr, QWidget* parent = nullptr);
    ~frmSkinMenu() override;

    void SetHost(MenuCommandHost* host) { m_host = host; }

    // ---- menus ----
    QMenu* Menu(const QString& name) const { return m_menus.value(name); }
    QAction* Item(const QString& name) const { return m_items.value(name); }
    const MenuStateStore& States() const { return m_states; }

    // MainMenus: the states, then the menu at `at`; returns when the menu has closed and the
    // chosen item's command has run.
    void Popup(MainHost& window, const QString& menu, const QPoint& at) override;
    // The same for any caller: the window plays no part in it.
    void PopupMenu(const QString& menu, const QPoint& at);
    void SetItemEnabled(const QString& item, bool enabled) override;
    void Apply(const MenuSetup& setup) override;

    // Runs the command of the item (what a choice in a popup runs): the shared commands first
    // (RunMenuCommand), then the form's own items. False when nothing ran.
    bool RunItem(const QString& item);

    // How a popup shows its menu and returns the chosen action (null: none): QMenu::exec by
    // default. Tests of the popup path without a screen put a chooser of their own here.
    using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& at)>;
    void SetMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }
    // The shared commands (RunMenuCommand by default).
    using CommandRunner = std::function<bool(const QString& item, MenuCommandContext& ctx)>;
    void SetCommandRunner(CommandRunner runner) { m_commandRunner = std::move(runner); }

    // ---- what the commands and windows read ----
    QString txtKey;
    QString getBigId(const QString& smallCategoryId) const;
    FileChooser CDialogImport, CDialogImportPer, CDialogBackup, CDialogBackupPer;
    // How the Excel import runs its workbook reader (the program's own by default; tests put a
    // stand-in here).
    WorkbookReaderProcess workbookReader;
    // A skin picture by its name (picBack, imgClose1, imgKnowledge, ...); null for a name the
    // program has no picture for.
    static QPixmap Picture(const QString& name);
    // Every name Picture draws.
    static const QStringList& PictureNames();

private:
    bool RunOwnItem(const QString& item);
    // The main window's selection as the services give it now (null without one).
    BrowseSelection* MainSelectionNow() const;

    const Services& m_services;
    MenuCommandHost* m_host;
    MenuStateStore m_states;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QAction*> m_items;
    MenuRunner m_menuRunner;
    CommandRunner m_commandRunner;
};
