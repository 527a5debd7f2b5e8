#pragma once
#include <functional>
// The selection of the main window: its hidden selection fields (txtKey, txtLvid, ...), the
// opener variables that tell the view, edit and new windows and the menu commands where the
// current selection came from (g_CurrentPanel, g_TreeItemOpenFrom, ...), and the mouse buttons
// last pressed on the tree and on the lists. One object, owned by the main window
// (frmMain::Selection()); every window reads the entry it acts on from there.
//
// The select procedures copy a tree node or list row into it. They do nothing while an edit window
// opened from the quick-search bar is open (the run's bottomEditForm not 0).
#include <QString>
#include <cstdint>

#include "browse/view_rows.h"

struct RunState;

// The quick-search bar's selection fields: the row picked in its result list. The data windows
// read them through their host, so they live beside the main window's selection.
struct BarSelection {
    QString txtLvid, txtLvCaption, txtLvDescribe;
};

// The panel of the main window the last selection was made in (g_CurrentPanel): Enter sends its
// entry, and the private picture commands read the key of the query list's or the private panel's.
enum class BrowsePanel {
    None,  // nothing selected yet
    Tree,
    Query,
    Simple,
    File,
    Tools,
    Personal,
};

// Where a view or edit window takes its entry from (g_TreeItemOpenFrom, g_PanelItemOpenFrom).
enum class OpenFrom {
    None,   // nothing selected yet
    Own,    // the tree (for a tree item) or the entry's own panel list
    Query,  // the main window's query list
    Bar,    // the quick-search bar's result list
};

// Where a category window takes the category it works on (g_GoodsOpenFrom).
enum class CategoryFrom {
    None,         // never set
    Tree,         // the tree's selected node (txtKey); every tree selection sets it
    CategoryBar,  // the category bars' id boxes
};

// Where a New window takes the category it preselects (g_SimpleNewFrom ... g_PersonalNewFrom).
enum class NewFrom {
    None,         // never set
    CategoryBar,  // the category button last clicked
    Entry,        // the entry last selected in the panel list
};

struct BrowseSelection {
    // ---- tree (SelectTreeNode) ----
    QString txtKey;      // NodeKey of the selected node
    QString txtCaption;  // its text, or "" (see SelectTreeNode)
    QString txtTag;      // its tag (description or web address), or ""
    QString txtIcon;     // its image index as text (kept on a left click)
    // ---- query list (SelectListItem with BrowseList::Query) ----
    QString txtLvid, txtLvCaption, txtLvDescribe;
    // ---- panel lists ----
    QString txtLv2id, txtLv2Caption;                             // lvSimple
    QString txtLvFileid, txtLvFileName, txtLvExtName;            // lvFile
    QString txtLvToolid, txtLvToolsCaption, txtLvToolsPath;      // lvTools
    QString txtPersonalId, txtPersonalCaption, txtPersonalDesc;  // lvPersonal
    // ---- category bars: bare id of the button last clicked ----
    QString txtBigid, txtLittleid, txtSimpleTypeId, txtFileTypeId, txtToolsTypeId, txtPersonalTypeid;
    // The foreground window's title read by CaptureTargetWindow.
    QString txtWinTitle;

    // ---- opener variables ----
    BrowsePanel g_CurrentPanel = BrowsePanel::None;
    OpenFrom g_TreeItemOpenFrom = OpenFrom::None;   // Own: the tree
    OpenFrom g_PanelItemOpenFrom = OpenFrom::None;  // Own: the entry's own panel list
    CategoryFrom g_GoodsOpenFrom = CategoryFrom::None;  // Tree after every tree selection, never set back
    NewFrom g_SimpleNewFrom = NewFrom::None, g_FileNewFrom = NewFrom::None, g_ToolsNewFrom = NewFrom::None,
            g_PersonalNewFrom = NewFrom::None;

    // ---- mouse buttons (1 left, 2 right, 4 middle; 0 none yet) ----
    int16_t m_TreeButton = 0;  // last MouseDown on TreeView1
    int16_t m_ListButton = 0;  // last MouseDown on any of the five lists
};

// The lists of the main window, as the list selection procedures and lookups name them.
enum class BrowseList {
    Query,
    Simple,
    File,
    Tools,
    Personal
};

// The selection a popup menu was opened on, put back into `now` before the command chosen in it
// runs: the command and the windows it opens act on the row or node the menu was opened on,
// never on one that took its place while the menu was open (an answer or another workstation's
// change replaced the rows, and the focus the closing menu gave back to the list took its new
// current row). The foreground window's title and the mouse buttons stay as they are now.
void RestoreMenuSelection(BrowseSelection& now, const BrowseSelection& opened);

// SelectTreeNode: copies the node into txtKey/txtCaption/txtTag/txtIcon by the rules of the
// button last pressed on the tree (m_TreeButton), sets g_TreeItemOpenFrom, g_GoodsOpenFrom and
// g_CurrentPanel to the tree and counts one use of a "T" (table type) or "G" (table goods) node of
// the shared file: handed to `count` (table, id) when given, which writes it elsewhere; otherwise
// written here, and a failing use-count statement is reported in the message box. The selection
// stands either way.
using UseCounting = std::function<void(const QString& table, qint64 id)>;
void SelectTreeNode(const RunState& run, BrowseSelection& sel, const TreeNodeData& node,
                    const UseCounting& count = {});

// SelectListItem: copies the row into the selection fields of `list` and sets the opener
// variables and g_CurrentPanel for it. `row` is the list's selected row (nullptr: none selected,
// nothing changes), rowCount the number of rows of the list including its count row (0: nothing
// changes).
void SelectListItem(const RunState& run, BrowseSelection& sel, BrowseList list, const ListRowData* row, int rowCount);
// The same for row `index` (1-based) of a list: the row is read whole (a catalogue row's
// description by id) only when the selection takes it. A failing read is reported in the message
// box and changes nothing.
class ListViewPatch;
void SelectListItem(const RunState& run, BrowseSelection& sel, BrowseList list, const ListViewPatch& view, int index);

// Adds 1 to the usetime of a category row: "update <table> set usetime=usetime+1 where id=?" on
// the shared database when database is "1", on the private one otherwise. The table must be a
// table of that database (type, goods, simpletype, filetype, toolstype, personaltype). A file this
// user may only read keeps the counter as it is, without a word (UseCounterSkipped).
void IncrementTypeUseCount(const QString& table, const QString& id, const QString& database);
