/*
 * Builds the popup menus once, shows one on request and turns the chosen action into a command.
 * PopupMenu refreshes the item states, runs the menu, puts the selection back and hands the
 * action's object name to RunItem. That offers the name to the command runner and, when it
 * declines, to RunOwnItem, which tries the about, backup, import and export handlers before the
 * table of windows. Picture and PictureNames serve images by name, independently of the menus.
 */
#include "maintenance/frm_skin_menu.h"

#include <QAction>
#include <QMenu>
#include <optional>

#include "app/globals.h"
#include "app/messages.h"
#include "app/typed_settings.h"
#include "controls/dialog_skin.h"
#include "controls/kind_pictures.h"
#include "maintenance/about_commands.h"
#include "maintenance/backup_commands.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_import_command.h"
#include "browse/selection.h"
#include "maintenance/menu_commands.h"
#include "ui/browse/browse_panels.h"
#include "ui/main/main_pictures.h"

namespace {

// The manage menu's items that open a window, by the window's name.
QString ManageWindow(const QString& item)
{
    static const QHash<QString, QString> windows{
        {"mnuManageType", "frmGoodsType"},
        {"mnuManageGoods", "frmGoods"},
        {"mnuManageKnowledge", "frmKnowledge"},
        {"mnuManageAffairs", "frmAffairs"},
        {"mnuManageExpress", "frmExpress"},
        {"mnuManageSimple", "frmSimple"},
        {"mnuManageSimpleType", "frmSimpleType"},
        {"mnuManageFile", "frmFile"},
        {"mnuManageFileType", "frmFileType"},
        {"mnuManageTools", "frmTools"},
        {"mnuManageToolsType", "frmToolsType"},
        {"mnuManagePersonal", "frmPersonal"},
        {"mnuManagePersonalType", "frmPersonalType"},
        {"mnuManageCustomSort", "frmCustomSort"},
        {"mnuManageUser", "frmUser"},
    };
    // An item missing from the table yields an empty string, which RunOwnItem takes as "not
    // handled".
    return windows.value(item);
}

}  // namespace

frmSkinMenu::frmSkinMenu(const Services& services, MenuCommandHost* host, QWidget* parent)
    : QWidget(parent), m_services(services), m_host(host), m_commandRunner(&RunMenuCommand)
{
    setObjectName(QStringLiteral("frmSkinMenu"));
    setWindowTitle(Caption());
    // Keeps this widget from counting when Qt decides whether the last window has closed and the
    // application should quit.
    setAttribute(Qt::WA_QuitOnClose, false);
    for (const QString& name : MenuNames()) {
        auto* menu = new QMenu(MenuRootCaption(name), this);
        menu->setObjectName(name);
        for (const auto& [item, caption] : MenuDesignItems(name)) {
            // An empty caption stands for a separator, which is named and entered in m_items like
            // the commands.
            QAction* a = caption.isEmpty() ? menu->addSeparator() : menu->addAction(caption);
            a->setObjectName(item);
            m_items.insert(item, a);
        }
        m_menus.insert(name, menu);
    }
}

frmSkinMenu::~frmSkinMenu() = default;

void frmSkinMenu::Apply(const MenuSetup& setup)
{
    m_states.apply(setup);
}

void frmSkinMenu::SetItemEnabled(const QString& item, bool enabled)
{
    MenuSetup s;
    // The change is only recorded in m_states here; PopupMenu puts the recorded states on a menu
    // just before it opens.
    s.changes.append({item, {}, enabled, {}});
    m_states.apply(s);
}

void frmSkinMenu::Popup(MainHost& window, const QString& name, const QPoint& at)
{
    (void)window;
    PopupMenu(name, at);
}

void frmSkinMenu::PopupMenu(const QString& name, const QPoint& at)
{
    QMenu* menu = Menu(name);
    if (!menu)
        return;
    // Comes before ApplyMenuItemStates, so that states recorded through this object still reach
    // the menu on this opening.
    if (name == QLatin1String("mnuAbout"))
        ApplyAboutItemStates(*this);
    ApplyMenuItemStates(menu, m_states);
    // The row or node the menu is opened on: its command acts on that one (RestoreMenuSelection).
    const BrowseSelection* sel = MainSelectionNow();
    // A copy rather than the pointer: the menu runs its own event loop, during which the live
    // selection can change.
    const std::optional<BrowseSelection> opened = sel ? std::optional(*sel) : std::nullopt;
    // A set m_menuRunner replaces exec. Either way a null result means nothing was chosen, and no
    // command runs.
    QAction* chosen = m_menuRunner ? m_menuRunner(*menu, at) : menu->exec(at);
    // The command runs after the menu has closed, so a window it opens is not under the menu.
    if (chosen && !chosen->objectName().isEmpty() && chosen->isEnabled()) {
        // The selection is fetched again instead of trusting the pointer taken before the menu
        // ran. Nothing is restored when there was no selection at opening or there is none now.
        if (BrowseSelection* now = MainSelectionNow(); now && opened)
            RestoreMenuSelection(*now, *opened);
        RunItem(chosen->objectName());
    }
}

BrowseSelection* frmSkinMenu::MainSelectionNow() const
{
    return m_services.dataHost ? m_services.dataHost->MainSelection() : nullptr;
}

bool frmSkinMenu::RunItem(const QString& item)
{
    if (!m_host)
        return false;
    DataWindowHost* data = m_services.dataHost;
    BrowseSelection* sel = data ? data->MainSelection() : nullptr;
    // Without a selection, messages or a runner, the item goes straight to RunOwnItem, so items
    // that need no selection still work.
    if (sel && m_services.messages && m_commandRunner) {
        MenuCommandContext ctx{*sel,
                               data->BarFields(),
                               m_services.views,
                               *m_services.messages,
                               *m_host,
                               txtKey,
                               g_UserGrade,
                               m_services.config->CategoryDeleteMode(),
                               m_services.run};
        if (m_commandRunner(item, ctx))
            return true;
    }
    return RunOwnItem(item);
}

bool frmSkinMenu::RunOwnItem(const QString& item)
{
    // The grade is tested ahead of all the handlers, so a refused item reaches none of them. The
    // refusal returns true, as the item counts as dealt with even when there is no message service
    // to say so.
    if (ManageItemNeedsGrade(item) && g_UserGrade == 0) {
        if (m_services.messages)
            m_services.messages->Message(NoRightText());
        return true;
    }
    MainHost* main = m_services.dataHost ? m_services.dataHost->Main() : nullptr;
    if (RunAboutItem(item, m_services, main))
        return true;
    if (BackupCommandContext b{m_services, CDialogBackup, CDialogBackupPer, g_UserGrade}; RunBackupItem(item, b))
        return true;
    if (RunExcelImportItem(item, m_services, CDialogImport, CDialogImportPer, workbookReader))
        return true;
    if (RunExcelExportItem(item, m_services))
        return true;
    const QString window = ManageWindow(item);
    if (window.isEmpty())
        return false;
    // m_host is used without a test: RunItem has already returned for a null host.
    m_host->OpenWindow(window);
    return true;
}

QString frmSkinMenu::getBigId(const QString& smallCategoryId) const
{
    // The leading :: selects the global function; without it the method would call itself without
    // end.
    return ::getBigId(smallCategoryId);
}

QPixmap frmSkinMenu::Picture(const QString& name)
{
    if (name == QLatin1String("picBack"))
        return qvskin::DialogSkinPicture();
    struct Button {
        const char* prefix;
        mainpic::TitleButton which;
    };
    static const Button buttons[] = {{"imgClose", mainpic::TitleButton::Close},
                                     {"imgMin", mainpic::TitleButton::Min},
                                     {"imgGoUp", mainpic::TitleButton::GoUp}};
    for (const Button& b : buttons) {
        const QString prefix = QString::fromLatin1(b.prefix);
        // Exactly one character may follow the prefix. "imgMin2" has 6 + 1 characters and gives
        // look 2, while "imgMin12" is too long. "imgMin0" passes the length test but fails the
        // range, as does a non-digit, whose digitValue is -1; such names fall through to
        // KindPicture.
        if (name.size() == prefix.size() + 1 && name.startsWith(prefix)) {
            const int look = name.back().digitValue();
            if (look >= 1 && look <= 3)
                return mainpic::TitleButtonPicture(b.which, look);
        }
    }
    // The kinds' pictures: the main window's image list, the windows' logos, the tool viewer's.
    return qvskin::KindPicture(name, 16);
}

const QStringList& frmSkinMenu::PictureNames()
{
    // Built once, on the first call: picBack and 3 x 3 title button names make 10, followed by the
    // kinds' names. The prefixes and looks must match those Picture accepts.
    static const QStringList names = [] {
        QStringList n{QStringLiteral("picBack")};
        for (const char* prefix : {"imgClose", "imgMin", "imgGoUp"})
            for (int look = 1; look <= 3; ++look)
                n << QLatin1String(prefix) + QString::number(look);
        return n + qvskin::KindPictureNames();
    }();
    return names;
}
