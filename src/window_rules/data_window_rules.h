#pragma once
// The data windows: the managers, New, Edit, View and category windows of the knowledge base,
// the quick phrases and tools, the private knowledge, the stored files, the company affairs and
// the courier links. They share one life cycle (ui/common/data_window.h); what differs between
// them is data, held here in one descriptor per window (DataWindowTable), together with the
// plain rules the windows apply (heights, keys, modes, messages, list rules).
//
// Plain logic: Qt Core only, no globals read; callers pass the values in.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/run_state.h"
#include "browse/entry_keys.h"
#include "browse/selection.h"

namespace qvdw {

enum class Role {
    Manager,          // a list of every row with an edit area
    New,              // adds one row
    Edit,             // changes one row (bar mode when it has a bar-edit value)
    View,             // shows one row read-only
    CategoryManager,  // a manager of categories
    CategoryNew,      // adds one category
    CategoryEdit,     // renames one category
    Settings,         // a dialog over config.ini, no row
};

// How the operating-system version text counts for the manager height.
enum class VersionRule {
    IntegerPart,  // the integer value of the number ("6.9" -> 6)
    Rounded,      // the number rounded to a whole number, halves to the even neighbour
};

// Which opener variable of the main window's selection names the key's source.
enum class KeySource {
    None,               // the window takes its id from its own opener, not from the selection
    TreeItemOpenFrom,   // g_TreeItemOpenFrom
    PanelItemOpenFrom,  // g_PanelItemOpenFrom
};

// A selection field the key is read from.
enum class KeyField {
    None,
    MainTxtKey,         // frmMain.txtKey (tree)
    MainTxtLvid,        // frmMain.txtLvid (main query list)
    MainTxtLv2id,       // frmMain.txtLv2id (phrase list)
    MainTxtLvToolid,    // frmMain.txtLvToolid (tool list)
    MainTxtLvFileid,    // frmMain.txtLvFileid (file list)
    MainTxtPersonalId,  // frmMain.txtPersonalId (private list)
    BarTxtLvid,         // frmQuery.txtLvid (quick-search bar)
};

// Which handler reports an unexpected error: the labels of the error number differ.
enum class Handler {
    Action,   // add, change, delete, confirm
    Picture,  // the picture choice
    Other,    // list fills, record loaders and everything else
};

struct DataWindowDescriptor {
    QString name;  // objectName ("frmKnowledgeEdit")
    Role role = Role::New;
    QString title;    // the title label lblTitle's fixed text
    QString caption;  // the window caption's fixed text (normal mode)
    int widthTwips = 0;
    int heightTwips = 0;  // 0 for managers: the manager height; a manager with a height keeps it
    VersionRule versionRule = VersionRule::IntegerPart;
    QString logo;  // the frmSkinMenu picture imgLogo shows ("imgKnowledge")

    // ---- managers ----
    int designWidthTwips = 0;         // the width before Load sizes the window (placement)
    int marginA = 0;                  // frameQuery height = window height - A (0: the member lays out)
    int marginB = 0;                  // ListView1 height = frameQuery height - B
    QList<int> lockedColumns;         // 1-based
    bool scrollNewRowAlways = false;  // scroll a new row into view also when inserted at the top
    bool gateNeedsRow = false;        // the selection handler also needs a row in the list

    // ---- Edit and View windows: where the key comes from ----
    KeySource keySource = KeySource::None;
    KeyField keyFrom1 = KeyField::None;  // source OpenFrom::Own
    KeyField keyFrom2 = KeyField::None;  // source OpenFrom::Query
    KeyField keyFrom3 = KeyField::None;  // source OpenFrom::Bar (Edit windows with a bar mode)
    KeyKinds keyKinds;                   // the kinds of key the window reads its id from

    // ---- bar mode (Edit windows opened from the quick-search bar) ----
    int barEditForm = 0;     // the run's bottomEditForm value; 0: no bar mode
    QString barCaption;      // the caption in bar mode
    int barHeightTwips = 0;  // the height in bar mode; 0: unchanged
    bool barDisablesMainAndBar = false;
    bool barRetitles = false;  // the title label takes the caption too

    bool topmostWhenChecked = true;  // the topmost step when frmMain.chkTop is ticked
    // The run's keepLittleSelection set at Load (nothing: left as it is).
    std::optional<LittleBarSelection> keepLittleSelection;
    QStringList busyButtons;  // objectNames EnableButtons switches
    QString actionErrorLabel = QStringLiteral("错误号为：");
    QString pictureErrorLabel = QStringLiteral("错误号为：");

    bool IsManager() const { return role == Role::Manager || role == Role::CategoryManager; }
    bool HasBarMode() const { return barEditForm != 0; }
};

// All data windows, in a fixed order.
const std::vector<DataWindowDescriptor>& DataWindowTable();
// The descriptor of a window by its objectName; nullptr when it is not a data window.
const DataWindowDescriptor* FindDataWindow(const QString& name);

// ---- heights ----
// The manager height: the descriptor's own height when it has one; otherwise the main window's height, but at least kManagerMinHeightTwips (a collapsed
// main window would leave no room for the list), plus 30 twips when the version text counts 10
// or more by the window's rule. A text that is no number counts 0.
inline constexpr int kManagerMinHeightTwips = 7380;
int ManagerHeightTwips(const DataWindowDescriptor& d, int mainHeightTwips, const QString& osVersion);
int VersionNumber(const QString& osVersion, VersionRule rule);

// ---- key and mode ----
enum class Mode {
    Normal,
    Bar,
};
// Bar mode only for a window with a bar mode whose source is neither its own list nor the query
// list (the bar, or nothing selected yet).
Mode DataWindowMode(const DataWindowDescriptor& d, OpenFrom source);
// The selection field the key is read from for that source; None when the window reads no key
// for it.
KeyField ResolveKeyField(const DataWindowDescriptor& d, OpenFrom source);
// The id in a key of one of the window's kinds (ParseItemId); nothing for any other key.
std::optional<qint64> KeyItemId(const DataWindowDescriptor& d, const QString& key);
// The caption for a mode.
QString CaptionFor(const DataWindowDescriptor& d, Mode mode);

// ---- messages ----
inline QString AddSuccessText()
{
    return QStringLiteral("新增成功!");
}
inline QString EditSuccessText()
{
    return QStringLiteral("编辑成功!");
}
inline QString NoRecordText()
{
    return QStringLiteral("请选择要编辑的记录!");
}
// After a successful add: the New dialogs say so when the settings ask for it
// (Settings::AddEditSuccessSaid); a manager never does.
bool ShowAddSuccess(const DataWindowDescriptor& d, bool successSaid);
// After a successful change: a manager always, an Edit dialog when the settings ask for it.
bool ShowEditSuccess(const DataWindowDescriptor& d, bool successSaid);
// The unexpected-error text: label & number, a line break, "错误描述为：" & description.
QString ErrorText(const QString& label, int number, const QString& description);
QString ErrorLabel(const DataWindowDescriptor& d, Handler handler);

// ---- manager lists ----
struct NewRowPlace {
    int row = 0;          // 0-based position of the new row
    bool scroll = false;  // scroll it into view
};
// After an add: appended at the end when the settings put new rows there (Settings::NewRowsAtEnd),
// else inserted first; scrolled into view when appended, or always for the managers that do so.
NewRowPlace NewRowPosition(const DataWindowDescriptor& d, bool atEnd, int rowCountBefore);
bool IsLockedColumn(const DataWindowDescriptor& d, int column);
// The header-lock contract: true (refuse) exactly for code 4 (start of a resize) on a locked
// column.
bool ListView1_HeaderEvent(const DataWindowDescriptor& d, int code, int column);
// The selection handler of a manager's list acts only after a left press (button 1) and only
// when the list has a row.
bool SelectionGate(const DataWindowDescriptor& d, int mouseButton, int rowCount);

}  // namespace qvdw
