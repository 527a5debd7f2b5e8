/*
 * Builds one fixed table of window descriptors and answers questions about a window from its
 * descriptor. Small builder functions fill a descriptor by value and are nested around one
 * another; two family functions and an account function list the windows, and later passes set the
 * fields that follow from a window's name or role. The table is built on first use and only read
 * afterwards. Callers look up a descriptor by name and hand it to the rule functions, which hold
 * no state and work out mode, key field, caption, height, messages, new-row place and click gate.
 * ManagerWindow, for example, takes its locked columns, row placement and selection gate from
 * here.
 */
#include "window_rules/data_window_rules.h"

#include <algorithm>
#include <cmath>

namespace qvdw {

namespace {

// Serves both as the label that some windows carry in their descriptor and as the fallback of
// ErrorLabel.
const QString kLabelNumber = QStringLiteral("错误号为：");

// Shared by the New and Edit dialogs that pass through Busy. The entries are names in text, so the
// compiler does not notice when a button is renamed elsewhere.
const QStringList kDialogButtons{QStringLiteral("btnConfirm"), QStringLiteral("btnCancel")};

// The starting point of every descriptor, managers included. Fields without a parameter here keep
// the defaults of DataWindowDescriptor until a wrapper or a later pass sets them.
DataWindowDescriptor Dialog(const QString& name, Role role, const QString& title, int width, int height,
                            const QString& logo)
{
    DataWindowDescriptor d;
    d.name = name;
    d.role = role;
    d.title = title;
    // The caption starts equal to the title; a window that needs a different one is changed after
    // the table is listed, as frmKnowledgeView is.
    d.caption = title;
    d.widthTwips = width;
    d.heightTwips = height;
    d.logo = logo;
    return d;
}

// A manager takes its height from the main window.
DataWindowDescriptor Manager(const QString& name, Role role, const QString& title, int width, const QString& logo,
                             int designWidth, int a, int b, QList<int> locked)
{
    // Height 0 is the mark that makes ManagerHeightTwips compute the height. A manager that must
    // keep a fixed height has to get a positive value afterwards, as frmUser does.
    DataWindowDescriptor d = Dialog(name, role, title, width, 0, logo);
    d.designWidthTwips = designWidth;
    d.marginA = a;
    d.marginB = b;
    d.lockedColumns = std::move(locked);
    return d;
}

// The three fields stand for the ways of opening: ResolveKeyField reads the first for
// OpenFrom::Own, the second for Query and the third for Bar. Swapping two arguments would compile
// and make the window read the id of another selection.
DataWindowDescriptor WithKeys(DataWindowDescriptor d, KeySource source, KeyField one, KeyField two,
                              KeyField three = KeyField::None)
{
    d.keySource = source;
    d.keyFrom1 = one;
    d.keyFrom2 = two;
    d.keyFrom3 = three;
    return d;
}

// An edit window names its row by the main window's own key field when opened from the tree or
// the entry's own list (OpenFrom::Own), by the query list's (Query) or by the bar's (Bar).
DataWindowDescriptor EditKeys(DataWindowDescriptor d, KeySource source, KeyField fromMain)
{
    return WithKeys(std::move(d), source, fromMain, KeyField::MainTxtLvid, KeyField::BarTxtLvid);
}

// A view window opens from the main window and its query list only.
DataWindowDescriptor ViewKeys(DataWindowDescriptor d, KeySource source, KeyField fromMain)
{
    // The third field stays None, so ResolveKeyField names no key field for a view window when the
    // source is the bar.
    return WithKeys(std::move(d), source, fromMain, KeyField::MainTxtLvid);
}

// Gives an edit window its second mode, which DataWindowMode selects and CaptionFor titles. Each
// window wrapped here has its own form number, from 1 to 7, so a new one must not reuse a number.
DataWindowDescriptor WithBar(DataWindowDescriptor d, int form, const QString& caption, int height, bool disables,
                             bool retitles = false)
{
    d.barEditForm = form;
    d.barCaption = caption;
    d.barHeightTwips = height;
    d.barDisablesMainAndBar = disables;
    d.barRetitles = retitles;
    return d;
}

// In the tables the small-category windows (frmGoods, frmGoodsNew, frmGoodsEdit) take AfterDelete;
// the others wrapped here take Saved.
DataWindowDescriptor Keep(DataWindowDescriptor d, LittleBarSelection value)
{
    d.keepLittleSelection = value;
    return d;
}

// Replaces the whole list rather than adding to it, so a second Busy around the same descriptor
// would drop the first one's buttons.
DataWindowDescriptor Busy(DataWindowDescriptor d, QStringList buttons)
{
    d.busyButtons = std::move(buttons);
    return d;
}

// Sets the labels that ErrorLabel gives for Handler::Action and Handler::Picture; Handler::Other
// does not read them.
DataWindowDescriptor Labels(DataWindowDescriptor d, const QString& action, const QString& picture)
{
    d.actionErrorLabel = action;
    d.pictureErrorLabel = picture;
    return d;
}

// The windows of the knowledge base, the quick phrases and the tools.
std::vector<DataWindowDescriptor> KnowledgeAndPhraseWindows()
{
    using R = Role;
    using K = KeyField;
    // The numbers of a Manager entry are width, design width, margin A and margin B, then the
    // locked columns. So frmGoods is 5550 wide with a design width of 5520, margins 2030 and 420,
    // and column 1 locked.
    std::vector<DataWindowDescriptor> t{
        Keep(Manager("frmGoodsType", R::CategoryManager, "知识库大类", 3970, "imgBig", 3915, 550, 1070, {1}),
             LittleBarSelection::Saved),
        Keep(Manager("frmGoods", R::CategoryManager, "知识库小类", 5550, "imgSmall", 5520, 2030, 420, {1}),
             LittleBarSelection::AfterDelete),
        Labels(Busy(Manager("frmKnowledge", R::Manager, "知识库", 7750, "imgKnowledge", 7740, 4390, 420, {1, 2, 4, 7}),
                    {"btnKnowledgeAdd", "btnKnowledgeEdit", "btnKnowledgeDel", "btnCreateFullPic"}),
               kLabelNumber, kLabelNumber),
        Manager("frmSimple", R::Manager, "简洁", 5320, "imgSimple", 5295, 3720, 410, {1}),
        Manager("frmTools", R::Manager, "工具", 5640, "imgTools", 5625, 4950, 410, {1, 2, 4, 5, 6}),
        Manager("frmSimpleType", R::CategoryManager, "简洁分类", 3970, "imgSimple", 3915, 550, 1070, {1}),
        Manager("frmToolsType", R::CategoryManager, "工具分类", 3970, "imgTools", 3945, 550, 1070, {1}),

        Labels(Busy(Dialog("frmKnowledgeNew", R::New, "知识库-新增", 6970, 7380, "imgKnowledge"), kDialogButtons),
               kLabelNumber, kLabelNumber),
        Labels(Busy(WithBar(EditKeys(Dialog("frmKnowledgeEdit", R::Edit, "知识库-编辑", 6970, 7380, "imgKnowledge"),
                                     KeySource::TreeItemOpenFrom, K::MainTxtKey),
                            1, "知识库-底部查询-编辑", 4800, true),
                    kDialogButtons),
               kLabelNumber, kLabelNumber),
        ViewKeys(Dialog("frmKnowledgeView", R::View, "知识库-查看", 6970, 7380, "imgKnowledge"),
                 KeySource::TreeItemOpenFrom, K::MainTxtKey),

        Keep(Dialog("frmGoodsTypeNew", R::CategoryNew, "大类-新增", 3465, 1695, "imgBig"), LittleBarSelection::Saved),
        Keep(Dialog("frmGoodsTypeEdit", R::CategoryEdit, "大类-编辑", 3465, 1695, "imgBig"), LittleBarSelection::Saved),
        Keep(Dialog("frmGoodsNew", R::CategoryNew, "小类-新增", 3465, 2760, "imgSmall"),
             LittleBarSelection::AfterDelete),
        Keep(Dialog("frmGoodsEdit", R::CategoryEdit, "小类-编辑", 3465, 2760, "imgSmall"),
             LittleBarSelection::AfterDelete),

        Dialog("frmSimpleNew", R::New, "简洁-新增", 5320, 3630, "imgSimple"),
        WithBar(EditKeys(Dialog("frmSimpleEdit", R::Edit, "简洁-编辑", 5320, 3630, "imgSimple"),
                         KeySource::PanelItemOpenFrom, K::MainTxtLv2id),
                4, "简洁-底部查询-编辑", 0, true),
        ViewKeys(Dialog("frmSimpleView", R::View, "简洁-查看", 5320, 3630, "imgSimple"), KeySource::PanelItemOpenFrom,
                 K::MainTxtLv2id),

        Dialog("frmToolsNew", R::New, "工具-新增", 5655, 4875, "imgTools"),
        WithBar(EditKeys(Dialog("frmToolsEdit", R::Edit, "工具-编辑", 5655, 4875, "imgTools"),
                         KeySource::PanelItemOpenFrom, K::MainTxtLvToolid),
                6, "工具-底部查询-编辑", 0, true),
        ViewKeys(Dialog("frmToolsView", R::View, "工具-查看", 5655, 4875, "imgTools"), KeySource::PanelItemOpenFrom,
                 K::MainTxtLvToolid),

        Keep(Dialog("frmSimpleTypeNew", R::CategoryNew, "简洁分类-新增", 3465, 1695, "imgSimple"),
             LittleBarSelection::Saved),
        Keep(Dialog("frmSimpleTypeEdit", R::CategoryEdit, "简洁分类-编辑", 3465, 1695, "imgSimple"),
             LittleBarSelection::Saved),
        Keep(Dialog("frmToolsTypeNew", R::CategoryNew, "工具分类-新增", 3465, 1695, "imgTools"),
             LittleBarSelection::Saved),
        Keep(Dialog("frmToolsTypeEdit", R::CategoryEdit, "工具分类-编辑", 3465, 1695, "imgTools"),
             LittleBarSelection::Saved),
    };
    // This pass covers only the windows listed above; a window added to the table elsewhere must
    // get its version rule there.
    for (DataWindowDescriptor& d : t) {
        d.versionRule = VersionRule::IntegerPart;
        // The names are compared whole, so frmSimpleType and frmToolsType are not included. With
        // the flag, NewRowPosition asks for scrolling even when the new row goes in first.
        if (d.name == "frmSimple" || d.name == "frmTools")
            d.scrollNewRowAlways = true;
    }
    // The view window's caption differs from its title label.
    for (DataWindowDescriptor& d : t)
        if (d.name == "frmKnowledgeView")
            d.caption = QStringLiteral("知识查看");
    return t;
}

// The windows of the private knowledge, the stored files, the company affairs and the courier
// links.
std::vector<DataWindowDescriptor> PrivateFileAndAffairWindows()
{
    using R = Role;
    using K = KeyField;
    // frmAffairsEdit is the one entry that passes true for the last WithBar argument, barRetitles;
    // the other edit windows leave it false.
    std::vector<DataWindowDescriptor> t{
        Labels(Busy(Manager("frmPersonal", R::Manager, "私人知识", 6700, "imgPersonal", 6700, 4390, 420, {2, 4}),
                    {"btnCreateFullPic", "btnPersonalEdit", "btnPersonalDel"}),
               kLabelNumber, kLabelNumber),
        Labels(Busy(Dialog("frmPersonalNew", R::New, "私人知识-新增", 6720, 7380, "imgPersonal"), kDialogButtons),
               kLabelNumber, kLabelNumber),
        Labels(Busy(WithBar(EditKeys(Dialog("frmPersonalEdit", R::Edit, "私人知识-编辑", 6720, 7380, "imgPersonal"),
                                     KeySource::PanelItemOpenFrom, K::MainTxtPersonalId),
                            7, "私人知识-底部查询-编辑", 4800, true),
                    kDialogButtons),
               kLabelNumber, kLabelNumber),
        ViewKeys(Dialog("frmPersonalView", R::View, "私人知识-查看", 6720, 7380, "imgPersonal"),
                 KeySource::PanelItemOpenFrom, K::MainTxtPersonalId),
        Manager("frmPersonalType", R::CategoryManager, "私人分类", 3970, "imgSmall", 3945, 550, 1070, {1}),
        Keep(Dialog("frmPersonalTypeNew", R::CategoryNew, "私人分类-新增", 3465, 1695, "imgSmall"),
             LittleBarSelection::Saved),
        Keep(Dialog("frmPersonalTypeEdit", R::CategoryEdit, "私人分类-编辑", 3465, 1695, "imgSmall"),
             LittleBarSelection::Saved),

        Busy(Manager("frmFile", R::Manager, "文件", 5280, "imgFileSmall", 5280, 4530, 410, {1, 2, 4, 5, 6}),
             {"btnFileNew", "btnFileEdit", "btnFileDel", "btnExportFle"}),
        Busy(Dialog("frmFileNew", R::New, "文件-新增", 5275, 4560, "imgFileSmall"), kDialogButtons),
        Busy(WithBar(EditKeys(Dialog("frmFileEdit", R::Edit, "文件-编辑", 5275, 4560, "imgFileSmall"),
                              KeySource::PanelItemOpenFrom, K::MainTxtLvFileid),
                     5, "文件-底部查询-编辑", 0, true),
             kDialogButtons),
        ViewKeys(Dialog("frmFileView", R::View, "文件-查看", 5275, 4560, "imgFileSmall"), KeySource::PanelItemOpenFrom,
                 K::MainTxtLvFileid),
        Manager("frmFileType", R::CategoryManager, "文件分类", 3970, "imgFileSmall", 3945, 550, 1070, {1}),
        Keep(Dialog("frmFileTypeNew", R::CategoryNew, "文件分类-新增", 3465, 1695, "imgFileSmall"),
             LittleBarSelection::Saved),
        Keep(Dialog("frmFileTypeEdit", R::CategoryEdit, "文件分类-编辑", 3465, 1695, "imgFileSmall"),
             LittleBarSelection::Saved),

        Manager("frmAffairs", R::Manager, "公司事务", 7750, "imgHomelittle", 7750, 4390, 420, {1, 3, 4}),
        Dialog("frmAffairsNew", R::New, "公司事务-新增", 6960, 7380, "imgHomelittle"),
        WithBar(EditKeys(Dialog("frmAffairsEdit", R::Edit, "公司事务-编辑", 6970, 7380, "imgHomelittle"),
                         KeySource::TreeItemOpenFrom, K::MainTxtKey),
                2, "公司事务-底部查询-编辑", 4800, true, true),
        ViewKeys(Dialog("frmAffairsView", R::View, "公司事务-查看", 6960, 7380, "imgHomelittle"),
                 KeySource::TreeItemOpenFrom, K::MainTxtKey),

        Manager("frmExpress", R::Manager, "快递", 6540, "imgExpress", 6540, 2040, 420, {1}),
        Dialog("frmExpressNew", R::New, "快递-新增", 4500, 3510, "imgExpressSmall"),
        WithBar(EditKeys(Dialog("frmExpressEdit", R::Edit, "快递-编辑", 4500, 3510, "imgExpressSmall"),
                         KeySource::TreeItemOpenFrom, K::MainTxtKey),
                3, "快递-底部查询-编辑", 0, true),
        ViewKeys(Dialog("frmExpressView", R::View, "快递-查看", 4500, 3510, "imgExpressSmall"),
                 KeySource::TreeItemOpenFrom, K::MainTxtKey),
    };
    // The rule matters near a half: for "9.6" frmPersonalType gets 9 and frmPersonal gets 10, and
    // only the second reaches the extra height in ManagerHeightTwips.
    for (DataWindowDescriptor& d : t) {
        // The category managers take the integer value of the version, like the other family;
        // the rest round it.
        d.versionRule =
            (d.name == "frmPersonalType" || d.name == "frmFileType") ? VersionRule::IntegerPart : VersionRule::Rounded;
    }
    return t;
}

// The local user accounts: the user manager, which keeps its laid-out height, and its add dialog.
std::vector<DataWindowDescriptor> AccountWindows()
{
    DataWindowDescriptor manager =
        Manager("frmUser", Role::CategoryManager, "用户管理", 5025, "imgHome", 5025, 0, 0, {2, 3});
    // A positive height makes ManagerHeightTwips return at once, so neither the main window's
    // height nor the system version changes this window.
    manager.heightTwips = 5610;
    return {manager, Dialog("frmAddUser", Role::New, "新增用户", 3330, 2520, "imgHome")};
}

// The kinds of key each window reads its id from: the keys its selection fields hold (tree node,
// list row, bar row), or the bare id of a category id box.
KeyKinds KeyKindsOf(const QString& name)
{
    using KK = KeyKind;
    // The first matching prefix wins, so a longer prefix must stand before the shorter one it
    // begins with. frmSimpleTypeEdit starts with both "frmSimpleType" and "frmSimple"; in the
    // other order it would expect a list row's key instead of a plain id. One entry also serves
    // the New, Edit and View windows whose names begin with it.
    static const struct {
        const char* prefix;
        KeyKinds kinds;
    } kKinds[] = {
        {"frmKnowledge", KK::NodeKnowledge | KK::NodeCommon | KK::RowKnowledge},
        {"frmSimpleType", KK::PlainId},
        {"frmSimple", KK::RowSimple},
        {"frmToolsType", KK::PlainId},
        {"frmTools", KK::RowTool},
        {"frmPersonalType", KK::PlainId},
        {"frmPersonal", KK::RowPersonal},
        {"frmFileType", KK::PlainId},
        {"frmFile", KK::RowFile},
        {"frmAffairs", KK::NodeAffairType | KK::RowAffair},
        {"frmExpress", KK::NodeExpressType | KK::RowExpress},
        {"frmGoodsType", KK::NodeBig | KK::PlainId},
        {"frmGoods", KK::NodeGoods | KK::PlainId},
    };
    for (const auto& k : kKinds)
        if (name.startsWith(QLatin1String(k.prefix)))
            return k.kinds;
    // frmSet, frmCustomSort, frmUser and frmAddUser match no prefix and end here with no key
    // kinds.
    return {};
}

std::vector<DataWindowDescriptor> BuildTable()
{
    std::vector<DataWindowDescriptor> t = KnowledgeAndPhraseWindows();
    // The returned vector is a temporary that lives until the loop ends, so its descriptors can be
    // moved out instead of copied.
    for (DataWindowDescriptor& d : PrivateFileAndAffairWindows())
        t.push_back(std::move(d));
    // The settings window takes the dialogs' life cycle; it reads no row.
    t.push_back(Dialog("frmSet", Role::Settings, "设置", 4320, 7380, "imgSet"));
    // The custom sort-order editor: as tall as a manager, its frames laid out by itself, no
    // column of its list resizable; the save keeps its buttons off while it runs.
    DataWindowDescriptor sort = Busy(Manager("frmCustomSort", Role::Manager, "自定义排序", 9130, "imgOther", 9130, 0, 0,
                                             {1, 2, 3}),
                                     {"btnSave", "btnClose", "btnClear"});
    // Set by hand because this window belongs to neither family and so misses their version
    // passes.
    sort.versionRule = VersionRule::Rounded;
    t.push_back(std::move(sort));
    for (DataWindowDescriptor& d : AccountWindows())
        t.push_back(std::move(d));
    // Has to run after the last push_back: a descriptor added later would keep its default key
    // kinds and gate setting.
    for (DataWindowDescriptor& d : t) {
        d.keyKinds = KeyKindsOf(d.name);
        // Every manager acts on a selection only while its list has rows.
        d.gateNeedsRow = d.IsManager();
    }
    return t;
}

}  // namespace

const std::vector<DataWindowDescriptor>& DataWindowTable()
{
    // A function-local static is built once, on the first call, even when several threads arrive
    // together. The vector never changes afterwards, so references and pointers into it stay valid
    // while the program runs.
    static const std::vector<DataWindowDescriptor> table = BuildTable();
    return table;
}

// Matches the exact name, case included, and gives null for an unknown one. The pointer leads into
// the static table, so the caller must not delete it.
const DataWindowDescriptor* FindDataWindow(const QString& name)
{
    for (const DataWindowDescriptor& d : DataWindowTable())
        if (d.name == name)
            return &d;
    return nullptr;
}

int VersionNumber(const QString& osVersion, VersionRule rule)
{
    bool ok = false;
    // The whole text must be one number: "10.0" gives 10, while "6.1.7601" or an empty text fails
    // and ends as version 0.
    const double v = osVersion.trimmed().toDouble(&ok);
    // Checked before the casts below, because converting a double that does not fit into an int is
    // undefined behaviour.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e6)
        return 0;
    if (rule == VersionRule::IntegerPart)
        return int(std::floor(v));
    // So 9.5 becomes 10, but 10.5 also becomes 10. The tie rule comes from the default
    // floating-point rounding mode, which nearbyint follows.
    return int(std::nearbyint(v));  // to nearest, ties to even
}

int ManagerHeightTwips(const DataWindowDescriptor& d, int mainHeightTwips, const QString& osVersion)
{
    if (d.heightTwips > 0)
        return d.heightTwips;  // a manager with a height of its own
    // The minimum is applied before the 30 twips are added. With version "10.0" and a main window
    // above the minimum, the result is its height plus 30; a version that cannot be read counts as
    // 0 and adds nothing.
    return std::max(mainHeightTwips, kManagerMinHeightTwips) + (VersionNumber(osVersion, d.versionRule) >= 10 ? 30 : 0);
}

Mode DataWindowMode(const DataWindowDescriptor& d, OpenFrom source)
{
    // A window that has a bar mode also falls through to Mode::Bar for OpenFrom::None, not just
    // for OpenFrom::Bar.
    if (!d.HasBarMode() || source == OpenFrom::Own || source == OpenFrom::Query)
        return Mode::Normal;
    return Mode::Bar;
}

KeyField ResolveKeyField(const DataWindowDescriptor& d, OpenFrom source)
{
    if (d.keySource == KeySource::None)
        return KeyField::None;
    // For frmSimpleEdit, Own gives MainTxtLv2id, Query gives MainTxtLvid and Bar gives BarTxtLvid.
    // The switch has no default case, so a compiler that checks enum switches can point out a new
    // OpenFrom value.
    switch (source) {
    case OpenFrom::Own: return d.keyFrom1;
    case OpenFrom::Query: return d.keyFrom2;
    case OpenFrom::Bar: return d.keyFrom3;
    case OpenFrom::None: break;
    }
    return KeyField::None;
}

// The key is parsed against the kinds the window accepts, as KeyKindsOf assigned them. The result
// is empty when ParseItemId yields no id, so callers must test it before use.
std::optional<qint64> KeyItemId(const DataWindowDescriptor& d, const QString& key)
{
    const std::optional<int64_t> id = ParseItemId(key, d.keyKinds);
    if (!id)
        return std::nullopt;
    return qint64(*id);
}

QString CaptionFor(const DataWindowDescriptor& d, Mode mode)
{
    return mode == Mode::Bar ? d.barCaption : d.caption;
}

// A manager gets false here whatever successSaid is, the opposite of ShowEditSuccess, where a
// manager always gets true. For other windows both functions simply return successSaid.
bool ShowAddSuccess(const DataWindowDescriptor& d, bool successSaid)
{
    return !d.IsManager() && successSaid;
}

bool ShowEditSuccess(const DataWindowDescriptor& d, bool successSaid)
{
    return d.IsManager() || successSaid;
}

// With the number label, number 5 and description "x", the result is "错误号为：5", a CR LF line break,
// then "错误描述为：x".
QString ErrorText(const QString& label, int number, const QString& description)
{
    return label + QString::number(number) + "\r\n" + QStringLiteral("错误描述为：") + description;
}

QString ErrorLabel(const DataWindowDescriptor& d, Handler handler)
{
    switch (handler) {
    case Handler::Action: return d.actionErrorLabel;
    case Handler::Picture: return d.pictureErrorLabel;
    case Handler::Other: break;
    }
    // Reached for Handler::Other, which therefore uses the number label in every window, whatever
    // labels its descriptor holds.
    return kLabelNumber;
}

// The row is 0-based and the count must be taken before the insertion. With 5 rows and atEnd the
// place is row 5, which ManagerWindow::AddRow passes to the model as 6 because the model's
// insertRow counts from 1.
NewRowPlace NewRowPosition(const DataWindowDescriptor& d, bool atEnd, int rowCountBefore)
{
    NewRowPlace p;
    // A negative count is treated as an empty list, so the row is never below 0.
    p.row = atEnd ? qMax(0, rowCountBefore) : 0;
    p.scroll = atEnd || d.scrollNewRowAlways;
    return p;
}

bool IsLockedColumn(const DataWindowDescriptor& d, int column)
{
    return d.lockedColumns.contains(column);
}

bool ListView1_HeaderEvent(const DataWindowDescriptor& d, int code, int column)
{
    // Both conditions must hold: for frmGoods, code 4 gives true on column 1 and false on column
    // 2, and another code gives false on either.
    return code == 4 && IsLockedColumn(d, column);
}

// ManagerWindow::TakeRow asks this before it reads a row. Button 1 is the left one in
// ButtonNumber, and key moves pass 1 as well, so they go through the same gate as a click.
bool SelectionGate(const DataWindowDescriptor& d, int mouseButton, int rowCount)
{
    if (mouseButton != 1)
        return false;
    // BuildTable sets gateNeedsRow for managers only, so another window passes with an empty list.
    return !d.gateNeedsRow || rowCount > 0;
}

}  // namespace qvdw
