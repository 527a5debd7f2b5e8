#pragma once
// The context menus of the knowledge tree and the query list as data: for the key the selection
// fields hold, the user's grade and whether the entry has a picture, which menu of the menu form
// pops up and how each of its items changes (shown or hidden, switched on or off, caption).
// Items a setup does not mention keep the state the previous popup of the same menu left; the menu
// form keeps those states (MenuStateStore models it). Grade 0 switches items off, never hides them.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct MenuItemChange {
    QString item;                 // the item's name, e.g. "mnuRightAdd"
    std::optional<bool> visible;  // unset: unchanged
    std::optional<bool> enabled;
    std::optional<QString> caption;
};

struct MenuSetup {
    QString menu;                   // "mnuRight", "mnuRightGoodsType", "mnuRightQuery", "mnuSimple", ...
    QList<MenuItemChange> changes;  // applied in order

    // The last change that sets this property of the item, if any.
    std::optional<bool> visible(const QString& item) const;
    std::optional<bool> enabled(const QString& item) const;
    std::optional<QString> caption(const QString& item) const;
};

// ---- the tree (TreeView1_MouseUp) ----
// True when the menu for this key depends on the item's picture ("K" and "C" nodes).
bool TreeMenuNeedsPicture(const QString& key);
// The menu for txtKey (trimmed inside); nullopt when the key shows no menu (not "I1".."I4" and
// not prefix "G", "C", "K" or "T").
std::optional<MenuSetup> TreeMenuSetup(const QString& key, int16_t grade, bool hasPicture);

// ---- the query list (lvQuery_MouseUp) ----
// True for "W" and "P" rows, whose copy items follow the picture.
bool QueryMenuNeedsPicture(const QString& key);
// The menu for txtLvid (trimmed inside); nullopt for an empty key or an unknown prefix.
std::optional<MenuSetup> QueryMenuSetup(const QString& key, int16_t grade, bool hasPicture);

// ---- the panel lists (lvSimple, lvFile, lvTools, lvPersonal: their MouseUp) ----
// The entry menu of a panel list: mnuSimple, mnuRightFile, mnuToolsPlus, mnuPersonal. emptyState:
// the list holds only its count row; categoryCount: the panel's categories (read in the empty
// state only); hasPicture: the private item's picture (rows state of the private list only).
// Grade 0 switches New, Edit and Delete off (and New category in the empty state) on the phrase
// and file lists.
enum class PanelKind {
    Simple,
    File,
    Tools,
    Personal
};
MenuSetup PanelListMenuSetup(PanelKind panel, bool emptyState, int64_t categoryCount, int16_t grade, bool hasPicture);
QString PanelListMenu(PanelKind panel);

// ---- the category bars ----
// The right release on a category button of a panel bar: the four items of mnuSimpleType,
// mnuFileType, mnuToolsType, mnuPersonalType on (all off for grade 0 on the phrase and file bars).
MenuSetup BarButtonMenuSetup(PanelKind panel, int16_t grade);
// The right release on the free space of a bar (bar index as CategoryBar: 0 big, 1 small,
// 2 phrases, 3 files, 4 tools, 5 private items): only New category on, and that off too for
// grade 0 on the big, small, phrase and file bars.
MenuSetup BarFreeSpaceMenuSetup(int bar, int16_t grade);

// ---- the menu form's states ----
struct MenuItemState {
    bool visible = true;
    bool enabled = true;
    QString caption;
};

// The seventeen menus of the menu form, in the form's order.
QStringList MenuNames();
// A menu's root caption (never shown), "" for a name that is not a menu.
QString MenuRootCaption(const QString& menu);
// The items of a menu in menu order with their design captions ("" for a separator).
QList<std::pair<QString, QString>> MenuDesignItems(const QString& menu);

// The states of every item of the seventeen menus, starting from MenuDesignItems and changed by each
// applied setup; what a popup shows. The menu form holds the program's one store.
class MenuStateStore {
public:
    MenuStateStore();
    void apply(const MenuSetup& setup);
    MenuItemState state(const QString& item) const { return m_states.value(item); }
    bool has(const QString& item) const { return m_states.contains(item); }

private:
    QHash<QString, MenuItemState> m_states;
};
