#pragma once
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

struct BrowseSelection {
    // ---- tree (SelectTreeNode) ----
    QString txtKey;      // NodeKey of the selected node
    QString txtCaption;  // its text, or "" (see SelectTreeNode)
    QString txtTag;      // its tag (description or web address), or ""
    QString txtIcon;     // its image index as text (kept on a left click)
    // ---- query list (SelectQueryItem) ----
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
    QString g_CurrentPanel;       // "1" tree, "2" query list, "3" phrases, "4" files, "5" tools, "6" private
    QString g_TreeItemOpenFrom;   // "1" tree, "2" query list, "3" quick-search bar
    QString g_PanelItemOpenFrom;  // "1" the entry's own panel list, "2" query list, "3" quick-search bar
    QString g_GoodsOpenFrom;      // "1" the tree (set by every tree selection, never set back)
    QString g_SimpleNewFrom, g_FileNewFrom, g_ToolsNewFrom, g_PersonalNewFrom;  // "1" bar, "2" entry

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

// SelectTreeNode: copies the node into txtKey/txtCaption/txtTag/txtIcon by the rules of the
// button last pressed on the tree (m_TreeButton), sets g_TreeItemOpenFrom, g_GoodsOpenFrom and
// g_CurrentPanel to "1" and counts one use of a "T" (table type) or "G" (table goods) node. A
// failing use-count statement is reported in the message box; the selection stands.
void SelectTreeNode(const RunState& run, BrowseSelection& sel, const TreeNodeData& node);

// SelectQueryItem, SelectSimpleItem, SelectFileItem, SelectToolsItem, SelectPersonalItem in one:
// `row` is the list's selected row (nullptr: none selected, nothing changes), rowCount the
// number of rows of the list including its count row (0: nothing changes).
void SelectListItem(const RunState& run, BrowseSelection& sel, BrowseList list, const ListRowData* row, int rowCount);
// The same for row `index` (1-based) of a list: the row is read whole (a catalogue row's
// description by id) only when the selection takes it. A failing read is reported in the message
// box and changes nothing.
class ListViewPatch;
void SelectListItem(const RunState& run, BrowseSelection& sel, BrowseList list, const ListViewPatch& view, int index);

// Adds 1 to the usetime of a category row: "update <table> set usetime=usetime+1 where id=?" on
// the shared database when database is "1", on the private one otherwise. The table must be a
// table of that database (type, goods, simpletype, filetype, toolstype, personaltype).
void IncrementTypeUseCount(const QString& table, const QString& id, const QString& database);
