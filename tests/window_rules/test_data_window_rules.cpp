// The data windows' descriptors against the two tables that define them, and the plain rules
// every data window applies.
#include <gtest/gtest.h>

#include <QSet>

#include "app/typed_settings.h"
#include "window_rules/data_window_rules.h"

using namespace qvdw;

namespace {

// Looks a window up by name for the tests below. A missing name records a failure that does not
// stop the test and hands back an empty descriptor, so the checks after it fail on their values
// instead of reading through a null pointer.
const DataWindowDescriptor& W(const char* name)
{
    const DataWindowDescriptor* d = FindDataWindow(QString::fromUtf8(name));
    EXPECT_NE(d, nullptr) << name;
    // Static because the function returns a reference: a plain local would be gone by the time the
    // caller reads its fields.
    static const DataWindowDescriptor none;
    return d ? *d : none;
}

// One expected window, with sizes in twips. A height of 0 implies a manager, but not the reverse:
// frmUser is a manager and has its own 5610.
struct SizeRow {
    const char* name;
    Role role;
    const char* title;
    int width;
    int height;  // 0: manager height
    const char* logo;
};

// Both tables of sizes and pictures, as the windows are laid out.
const SizeRow kSizes[] = {
    {"frmSet", Role::Settings, "设置", 4320, 7380, "imgSet"},
    {"frmGoodsType", Role::CategoryManager, "知识库大类", 3970, 0, "imgBig"},
    {"frmGoods", Role::CategoryManager, "知识库小类", 5550, 0, "imgSmall"},
    {"frmKnowledge", Role::Manager, "知识库", 7750, 0, "imgKnowledge"},
    {"frmSimple", Role::Manager, "简洁", 5320, 0, "imgSimple"},
    {"frmTools", Role::Manager, "工具", 5640, 0, "imgTools"},
    {"frmSimpleType", Role::CategoryManager, "简洁分类", 3970, 0, "imgSimple"},
    {"frmToolsType", Role::CategoryManager, "工具分类", 3970, 0, "imgTools"},
    {"frmKnowledgeNew", Role::New, "知识库-新增", 6970, 7380, "imgKnowledge"},
    {"frmKnowledgeEdit", Role::Edit, "知识库-编辑", 6970, 7380, "imgKnowledge"},
    {"frmKnowledgeView", Role::View, "知识库-查看", 6970, 7380, "imgKnowledge"},
    {"frmGoodsTypeNew", Role::CategoryNew, "大类-新增", 3465, 1695, "imgBig"},
    {"frmGoodsTypeEdit", Role::CategoryEdit, "大类-编辑", 3465, 1695, "imgBig"},
    {"frmGoodsNew", Role::CategoryNew, "小类-新增", 3465, 2760, "imgSmall"},
    {"frmGoodsEdit", Role::CategoryEdit, "小类-编辑", 3465, 2760, "imgSmall"},
    {"frmSimpleNew", Role::New, "简洁-新增", 5320, 3630, "imgSimple"},
    {"frmSimpleEdit", Role::Edit, "简洁-编辑", 5320, 3630, "imgSimple"},
    {"frmSimpleView", Role::View, "简洁-查看", 5320, 3630, "imgSimple"},
    {"frmToolsNew", Role::New, "工具-新增", 5655, 4875, "imgTools"},
    {"frmToolsEdit", Role::Edit, "工具-编辑", 5655, 4875, "imgTools"},
    {"frmToolsView", Role::View, "工具-查看", 5655, 4875, "imgTools"},
    {"frmSimpleTypeNew", Role::CategoryNew, "简洁分类-新增", 3465, 1695, "imgSimple"},
    {"frmSimpleTypeEdit", Role::CategoryEdit, "简洁分类-编辑", 3465, 1695, "imgSimple"},
    {"frmToolsTypeNew", Role::CategoryNew, "工具分类-新增", 3465, 1695, "imgTools"},
    {"frmToolsTypeEdit", Role::CategoryEdit, "工具分类-编辑", 3465, 1695, "imgTools"},
    {"frmPersonal", Role::Manager, "私人知识", 6700, 0, "imgPersonal"},
    {"frmPersonalNew", Role::New, "私人知识-新增", 6720, 7380, "imgPersonal"},
    {"frmPersonalEdit", Role::Edit, "私人知识-编辑", 6720, 7380, "imgPersonal"},
    {"frmPersonalView", Role::View, "私人知识-查看", 6720, 7380, "imgPersonal"},
    {"frmPersonalType", Role::CategoryManager, "私人分类", 3970, 0, "imgSmall"},
    {"frmPersonalTypeNew", Role::CategoryNew, "私人分类-新增", 3465, 1695, "imgSmall"},
    {"frmPersonalTypeEdit", Role::CategoryEdit, "私人分类-编辑", 3465, 1695, "imgSmall"},
    {"frmFile", Role::Manager, "文件", 5280, 0, "imgFileSmall"},
    {"frmFileNew", Role::New, "文件-新增", 5275, 4560, "imgFileSmall"},
    {"frmFileEdit", Role::Edit, "文件-编辑", 5275, 4560, "imgFileSmall"},
    {"frmFileView", Role::View, "文件-查看", 5275, 4560, "imgFileSmall"},
    {"frmFileType", Role::CategoryManager, "文件分类", 3970, 0, "imgFileSmall"},
    {"frmFileTypeNew", Role::CategoryNew, "文件分类-新增", 3465, 1695, "imgFileSmall"},
    {"frmFileTypeEdit", Role::CategoryEdit, "文件分类-编辑", 3465, 1695, "imgFileSmall"},
    {"frmAffairs", Role::Manager, "公司事务", 7750, 0, "imgHomelittle"},
    {"frmAffairsNew", Role::New, "公司事务-新增", 6960, 7380, "imgHomelittle"},
    {"frmAffairsEdit", Role::Edit, "公司事务-编辑", 6970, 7380, "imgHomelittle"},
    {"frmAffairsView", Role::View, "公司事务-查看", 6960, 7380, "imgHomelittle"},
    {"frmExpress", Role::Manager, "快递", 6540, 0, "imgExpress"},
    {"frmExpressNew", Role::New, "快递-新增", 4500, 3510, "imgExpressSmall"},
    {"frmExpressEdit", Role::Edit, "快递-编辑", 4500, 3510, "imgExpressSmall"},
    {"frmExpressView", Role::View, "快递-查看", 4500, 3510, "imgExpressSmall"},
    {"frmCustomSort", Role::Manager, "自定义排序", 9130, 0, "imgOther"},
    {"frmUser", Role::CategoryManager, "用户管理", 5025, 5610, "imgHome"},
    {"frmAddUser", Role::New, "新增用户", 3330, 2520, "imgHome"},
};

// What is expected of a manager beyond its SizeRow. The design width is a separate number from the
// width there: frmGoodsType is 3970 wide in kSizes and has 3915 here. `a` and `b` are compared
// with marginA and marginB.
struct ManagerRow {
    const char* name;
    int designWidth;
    int a;
    int b;
    QList<int> locked;
};

// Needs one row for each descriptor whose IsManager() is true, category managers and frmUser
// included, because the test compares the two counts. A new manager therefore needs a row here as
// well as one in kSizes.
const ManagerRow kManagers[] = {
    {"frmGoodsType", 3915, 550, 1070, {1}},
    {"frmGoods", 5520, 2030, 420, {1}},
    {"frmKnowledge", 7740, 4390, 420, {1, 2, 4, 7}},
    {"frmSimple", 5295, 3720, 410, {1}},
    {"frmTools", 5625, 4950, 410, {1, 2, 4, 5, 6}},
    {"frmSimpleType", 3915, 550, 1070, {1}},
    {"frmToolsType", 3945, 550, 1070, {1}},
    {"frmUser", 5025, 0, 0, {2, 3}},
    {"frmPersonal", 6700, 4390, 420, {2, 4}},
    {"frmFile", 5280, 4530, 410, {1, 2, 4, 5, 6}},
    {"frmPersonalType", 3945, 550, 1070, {1}},
    {"frmFileType", 3945, 550, 1070, {1}},
    {"frmAffairs", 7750, 4390, 420, {1, 3, 4}},
    {"frmExpress", 6540, 2040, 420, {1}},
    {"frmCustomSort", 9130, 0, 0, {1, 2, 3}},
};

// One edit window that can also be opened from the bar. `one`, `two` and `three` are the fields
// its key comes from when it is opened with OpenFrom::Own, Query and Bar, in that order; swapping
// two of them would make the window read another field's key.
struct BarRow {
    const char* name;
    KeySource source;
    KeyField one, two, three;
    const char* caption;
    const char* barCaption;
    int value;
    int barHeight;  // 0: unchanged
    bool disables;
    bool retitles;
};

// The values run from 1 to 7 without a repeat, so each window has its own barEditForm. The three
// windows with a bar height of 4800 are those whose normal height is 7380; the others keep their
// height in both modes.
const BarRow kBarEdits[] = {
    {"frmKnowledgeEdit", KeySource::TreeItemOpenFrom, KeyField::MainTxtKey, KeyField::MainTxtLvid, KeyField::BarTxtLvid,
     "知识库-编辑", "知识库-底部查询-编辑", 1, 4800, true, false},
    {"frmSimpleEdit", KeySource::PanelItemOpenFrom, KeyField::MainTxtLv2id, KeyField::MainTxtLvid, KeyField::BarTxtLvid,
     "简洁-编辑", "简洁-底部查询-编辑", 4, 0, true, false},
    {"frmToolsEdit", KeySource::PanelItemOpenFrom, KeyField::MainTxtLvToolid, KeyField::MainTxtLvid,
     KeyField::BarTxtLvid, "工具-编辑", "工具-底部查询-编辑", 6, 0, true, false},
    {"frmPersonalEdit", KeySource::PanelItemOpenFrom, KeyField::MainTxtPersonalId, KeyField::MainTxtLvid,
     KeyField::BarTxtLvid, "私人知识-编辑", "私人知识-底部查询-编辑", 7, 4800, true, false},
    {"frmFileEdit", KeySource::PanelItemOpenFrom, KeyField::MainTxtLvFileid, KeyField::MainTxtLvid,
     KeyField::BarTxtLvid, "文件-编辑", "文件-底部查询-编辑", 5, 0, true, false},
    {"frmAffairsEdit", KeySource::TreeItemOpenFrom, KeyField::MainTxtKey, KeyField::MainTxtLvid, KeyField::BarTxtLvid,
     "公司事务-编辑", "公司事务-底部查询-编辑", 2, 4800, true, true},
    {"frmExpressEdit", KeySource::TreeItemOpenFrom, KeyField::MainTxtKey, KeyField::MainTxtLvid, KeyField::BarTxtLvid,
     "快递-编辑", "快递-底部查询-编辑", 3, 0, true, false},
};

}  // namespace

// Three checks together pin the set of windows: the table is as long as kSizes, no name in it
// repeats, and each name of kSizes is found. A window added, dropped or renamed on one side alone
// breaks at least one of them.
TEST(DataWindowTable, HoldsEveryWindowOnceWithItsSizeTitleAndPicture)
{
    const auto& table = DataWindowTable();
    EXPECT_EQ(table.size(), std::size(kSizes));
    QSet<QString> names;
    // The set drops repeated names, so a window listed twice leaves it smaller than the table. The
    // length check alone would miss that if another window had been lost at the same time.
    for (const DataWindowDescriptor& d : table)
        names.insert(d.name);
    EXPECT_EQ(names.size(), qsizetype(table.size())) << "a window is listed twice";

    for (const SizeRow& r : kSizes) {
        // Adds the window's name to each failure message inside the loop, since the checks
        // themselves print only the two values that differ.
        SCOPED_TRACE(r.name);
        const DataWindowDescriptor& d = W(r.name);
        EXPECT_EQ(d.role, r.role);
        EXPECT_EQ(d.title, QString::fromUtf8(r.title));
        EXPECT_EQ(d.widthTwips, r.width);
        EXPECT_EQ(d.heightTwips, r.height);
        EXPECT_EQ(d.logo, QString::fromUtf8(r.logo));
        // Checked in this direction only: a height of 0 must belong to a manager, while a manager
        // may have a height of its own, as frmUser does.
        if (r.height == 0) {
            EXPECT_TRUE(d.IsManager()) << "only a manager takes its height from the main window";
        }
        // Caption and title are separate fields that agree everywhere but in frmKnowledgeView,
        // whose title is "知识库-查看" and whose caption, checked after the loop, is "知识查看".
        if (QString::fromUtf8(r.name) != "frmKnowledgeView") {
            EXPECT_EQ(d.caption, d.title);
        }
    }
    EXPECT_EQ(W("frmKnowledgeView").caption, QStringLiteral("知识查看"));
}

TEST(DataWindowTable, ManagersCarryTheirDesignWidthMarginsAndLockedColumns)
{
    // Each true adds one to the count. Comparing it with the rows of kManagers catches a manager
    // that has no row, which the loop over the rows could not notice.
    int managers = 0;
    for (const DataWindowDescriptor& d : DataWindowTable())
        managers += d.IsManager();
    EXPECT_EQ(managers, int(std::size(kManagers)));
    for (const ManagerRow& r : kManagers) {
        SCOPED_TRACE(r.name);
        const DataWindowDescriptor& d = W(r.name);
        EXPECT_EQ(d.designWidthTwips, r.designWidth);
        EXPECT_EQ(d.marginA, r.a);
        EXPECT_EQ(d.marginB, r.b);
        // The lists are compared element by element, so the order counts too: {2, 1} in a
        // descriptor would fail against {1, 2}.
        EXPECT_EQ(d.lockedColumns, r.locked);
    }
}

// Covers the edit windows that have a second mode, entered from the bar, with its own caption,
// height and key field. The category edit windows and frmAddUser have no such mode and so no row
// in kBarEdits.
TEST(DataWindowTable, EditWindowsWithABarModeCarryKeysCaptionsAndBarValues)
{
    // Counts the windows with a bar mode, so that one gaining it without a row in kBarEdits shows
    // up as 8 against 7.
    int barEdits = 0;
    for (const DataWindowDescriptor& d : DataWindowTable())
        barEdits += d.HasBarMode();
    EXPECT_EQ(barEdits, int(std::size(kBarEdits)));
    for (const BarRow& r : kBarEdits) {
        SCOPED_TRACE(r.name);
        const DataWindowDescriptor& d = W(r.name);
        EXPECT_EQ(d.keySource, r.source);
        EXPECT_EQ(d.keyFrom1, r.one);
        EXPECT_EQ(d.keyFrom2, r.two);
        EXPECT_EQ(d.keyFrom3, r.three);
        // The normal caption is checked beside the bar caption because the window picks between
        // the two by its mode; mixed up, they would show the wrong one in both.
        EXPECT_EQ(d.caption, QString::fromUtf8(r.caption));
        EXPECT_EQ(d.barCaption, QString::fromUtf8(r.barCaption));
        EXPECT_EQ(d.barEditForm, r.value);
        EXPECT_EQ(d.barHeightTwips, r.barHeight);
        EXPECT_EQ(d.barDisablesMainAndBar, r.disables);
        EXPECT_EQ(d.barRetitles, r.retitles);
    }
}

// A view window has a key field for OpenFrom::Own and one for OpenFrom::Query, and none for the
// bar. Even when asked about the bar it stays in the normal mode, unlike the edit window of the
// same data.
TEST(DataWindowTable, ViewWindowsReadTheirKeyOnlyFromTheMainWindow)
{
    struct Row {
        const char* name;
        KeySource source;
        KeyField one, two;
    } rows[] = {
        {"frmKnowledgeView", KeySource::TreeItemOpenFrom, KeyField::MainTxtKey, KeyField::MainTxtLvid},
        {"frmSimpleView", KeySource::PanelItemOpenFrom, KeyField::MainTxtLv2id, KeyField::MainTxtLvid},
        {"frmToolsView", KeySource::PanelItemOpenFrom, KeyField::MainTxtLvToolid, KeyField::MainTxtLvid},
        {"frmPersonalView", KeySource::PanelItemOpenFrom, KeyField::MainTxtPersonalId, KeyField::MainTxtLvid},
        {"frmFileView", KeySource::PanelItemOpenFrom, KeyField::MainTxtLvFileid, KeyField::MainTxtLvid},
        {"frmAffairsView", KeySource::TreeItemOpenFrom, KeyField::MainTxtKey, KeyField::MainTxtLvid},
        {"frmExpressView", KeySource::TreeItemOpenFrom, KeyField::MainTxtKey, KeyField::MainTxtLvid},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const DataWindowDescriptor& d = W(r.name);
        EXPECT_EQ(d.keySource, r.source);
        // Goes through ResolveKeyField instead of comparing keyFrom1 and keyFrom2, so the step
        // from the opening source to the field is tested along with the stored value.
        EXPECT_EQ(ResolveKeyField(d, OpenFrom::Own), r.one);
        EXPECT_EQ(ResolveKeyField(d, OpenFrom::Query), r.two);
        EXPECT_EQ(ResolveKeyField(d, OpenFrom::Bar), KeyField::None) << "the bar offers no view";
        EXPECT_EQ(DataWindowMode(d, OpenFrom::Bar), Mode::Normal);
    }
}

// Checks what a window does to its surroundings: which selection it keeps, which buttons it lists
// as busy, and which label stands before an error number. The first part runs over the whole
// table, the rest over chosen windows.
TEST(DataWindowTable, FlagsBusyButtonsAndErrorLabelsPerWindow)
{
    // The run's keepLittleSelection: Saved for the big-category and the phrase, tool, private and
    // file category dialogs, AfterDelete for the small-category windows, nothing elsewhere.
    const QSet<QString> keepOne{"frmGoodsType",        "frmGoodsTypeNew", "frmGoodsTypeEdit", "frmSimpleTypeNew",
                                "frmSimpleTypeEdit",   "frmToolsTypeNew", "frmToolsTypeEdit", "frmPersonalTypeNew",
                                "frmPersonalTypeEdit", "frmFileTypeNew",  "frmFileTypeEdit"};
    // Of the category managers only frmGoods, here, and frmGoodsType, above, keep a selection.
    // frmSimpleType, frmToolsType, frmPersonalType and frmFileType are in neither set, so they
    // must hold nothing even though their New and Edit dialogs are listed.
    const QSet<QString> keepTwo{"frmGoods", "frmGoodsNew", "frmGoodsEdit"};
    for (const DataWindowDescriptor& d : DataWindowTable()) {
        SCOPED_TRACE(d.name.toStdString());
        // A window in neither set is expected to hold an empty optional, which is a different
        // thing from either enum value. Windows are looked up by name, so a misspelt entry in the
        // sets would turn its window's expectation into "nothing".
        const std::optional<LittleBarSelection> keep =
            keepOne.contains(d.name)   ? std::optional(LittleBarSelection::Saved)
            : keepTwo.contains(d.name) ? std::optional(LittleBarSelection::AfterDelete)
                                       : std::nullopt;
        EXPECT_EQ(d.keepLittleSelection, keep);
        EXPECT_TRUE(d.topmostWhenChecked);
    }
    // Button lists are compared in order: frmKnowledge ends with btnCreateFullPic while
    // frmPersonal begins with it, and sorting either list in the table would fail.
    const QStringList dialogButtons{"btnConfirm", "btnCancel"};
    EXPECT_EQ(W("frmKnowledge").busyButtons,
              (QStringList{"btnKnowledgeAdd", "btnKnowledgeEdit", "btnKnowledgeDel", "btnCreateFullPic"}));
    EXPECT_EQ(W("frmPersonal").busyButtons, (QStringList{"btnCreateFullPic", "btnPersonalEdit", "btnPersonalDel"}));
    EXPECT_EQ(W("frmFile").busyButtons, (QStringList{"btnFileNew", "btnFileEdit", "btnFileDel", "btnExportFle"}));
    for (const char* n :
         {"frmKnowledgeNew", "frmKnowledgeEdit", "frmPersonalNew", "frmPersonalEdit", "frmFileNew", "frmFileEdit"})
        EXPECT_EQ(W(n).busyButtons, dialogButtons) << n;
    // An empty list is a valid value: not each New window has busy buttons, so code that walks the
    // list must cope with none.
    EXPECT_TRUE(W("frmSimpleNew").busyButtons.isEmpty());

    struct Labels {
        const char* name;
        const char* action;
        const char* picture;
    } labels[] = {
        // One form for every window's box, the knowledge and private items' among them.
        {"frmKnowledge", "错误号为：", "错误号为："},    {"frmKnowledgeNew", "错误号为：", "错误号为："},
        {"frmKnowledgeEdit", "错误号为：", "错误号为："}, {"frmPersonal", "错误号为：", "错误号为："},
        {"frmPersonalNew", "错误号为：", "错误号为："},  {"frmPersonalEdit", "错误号为：", "错误号为："},
        {"frmSimpleEdit", "错误号为：", "错误号为："},   {"frmFile", "错误号为：", "错误号为："},
    };
    for (const Labels& l : labels) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(ErrorLabel(W(l.name), Handler::Action), QString::fromUtf8(l.action));
        EXPECT_EQ(ErrorLabel(W(l.name), Handler::Picture), QString::fromUtf8(l.picture));
        // Handlers other than Action and Picture get the same text whichever window asks.
        EXPECT_EQ(ErrorLabel(W(l.name), Handler::Other), QStringLiteral("错误号为："));
    }
    // The label is used as it is passed in, here without the "为" that ErrorLabel gives. The number
    // follows it directly, then a carriage return and line feed, then the description.
    EXPECT_EQ(ErrorText(QStringLiteral("错误号："), 5, "database is locked"),
              QStringLiteral("错误号：5\r\n错误描述为：database is locked"));
}

// A manager's height follows the main window's, with 30 twips added when the version counts as ten
// or more. Two rules turn the version text into a number, and they part only between 9.5 and 10:
// "9.6" is 9 by the integer rule, giving 7380, and 10 by rounding, giving 7410.
TEST(DataWindowRules, ManagerHeightAddsThirtyTwipsFromVersionTen)
{
    // frmKnowledge takes the integer value of the version, frmPersonal rounds it.
    struct Row {
        // Text that is empty or not a number counts as below ten and adds nothing, while blanks
        // around the number do no harm: " 11 " gives 7410.
        const char* version;
        int integerRule;
        int roundedRule;
    } rows[] = {
        {"12", 7410, 7410},  {"10.0", 7410, 7410}, {"10", 7410, 7410},   {"6.1", 7380, 7380},
        {"6.2", 7380, 7380}, {"9.6", 7380, 7410},  {"9.5", 7380, 7410},  {"9.4", 7380, 7380},
        {"", 7380, 7380},    {"abc", 7380, 7380},  {" 11 ", 7410, 7410},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        EXPECT_EQ(ManagerHeightTwips(W("frmKnowledge"), 7380, r.version), r.integerRule);
        EXPECT_EQ(ManagerHeightTwips(W("frmPersonal"), 7380, r.version), r.roundedRule);
    }
    // A collapsed main window still gives a manager room for its list; a taller one is followed.
    EXPECT_EQ(ManagerHeightTwips(W("frmKnowledge"), 1200, "6.1"), 7380);
    // The lower limit of 7380 is applied before the 30 are added: 1200 is raised to 7380 and
    // becomes 7410. Adding first would give 1230, raised to 7380, and lose the extra.
    EXPECT_EQ(ManagerHeightTwips(W("frmKnowledge"), 1200, "10"), 7410);
    EXPECT_EQ(ManagerHeightTwips(W("frmKnowledge"), 9000, "10"), 9030);
    // A manager with a height of its own keeps it.
    EXPECT_EQ(ManagerHeightTwips(W("frmUser"), 9000, "10"), 5610);
    // This is the value that tells the rules of rounding apart: rounding halves up would give 11
    // here, whereas 11.5 gives 12 either way.
    EXPECT_EQ(VersionNumber("10.5", VersionRule::Rounded), 10) << "halves go to the even neighbour";
    EXPECT_EQ(VersionNumber("11.5", VersionRule::Rounded), 12);
}

// For a window with a bar mode, only Own and Query mean the normal mode; any other source tried
// here gives the bar mode. Being in the bar mode does not promise a key, since None and the
// unknown value 4 resolve to no field.
TEST(DataWindowRules, ModeAndKeyFollowTheSourceValue)
{
    const DataWindowDescriptor& edit = W("frmToolsEdit");
    struct Row {
        OpenFrom source;
        Mode mode;
        KeyField field;
    } rows[] = {
        {OpenFrom::Own, Mode::Normal, KeyField::MainTxtLvToolid},
        {OpenFrom::Query, Mode::Normal, KeyField::MainTxtLvid},
        {OpenFrom::Bar, Mode::Bar, KeyField::BarTxtLvid},
        {OpenFrom::None, Mode::Bar, KeyField::None},
        {OpenFrom(4), Mode::Bar, KeyField::None},  // a value no opener sets
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.source));
        EXPECT_EQ(DataWindowMode(edit, r.source), r.mode);
        EXPECT_EQ(ResolveKeyField(edit, r.source), r.field);
    }
    EXPECT_EQ(CaptionFor(edit, Mode::Normal), QStringLiteral("工具-编辑"));
    EXPECT_EQ(CaptionFor(edit, Mode::Bar), QStringLiteral("工具-底部查询-编辑"));
    // Windows without a bar mode are never in it and read no key of their own.
    EXPECT_EQ(DataWindowMode(W("frmGoodsEdit"), OpenFrom::Bar), Mode::Normal);
    // Having no key field is not the same as having no key kinds: frmGoodsEdit still turns "G8"
    // into 8 in the next test.
    EXPECT_EQ(ResolveKeyField(W("frmGoodsEdit"), OpenFrom::Own), KeyField::None);
}

// Every window reads its id through the descriptor's key kinds: the kind letter, the flag of a
// company-affair or courier row and the kind and flag of a tree type node are cut as the key's
// kind says; a key of another kind, an empty or a non-numeric one gives nothing.
TEST(DataWindowRules, WindowsReadTheIdOfTheirOwnKeyKindsOnly)
{
    // The same key can mean different ids: "C15" is 15 for frmKnowledgeEdit, which cuts only the
    // letter, and 5 for frmAffairsEdit, which also cuts the flag 1. In "T3142" the letter, the
    // kind 3 and the flag 1 go and 42 is left. "C1" and "T30" have nothing left after the cuts.
    // Outer blanks are ignored, but an inner blank, a sign or a decimal point refuses the key.
    struct Row {
        const char* window;
        const char* key;
        qint64 id;  // -1: nothing
    } rows[] = {
        {"frmKnowledgeEdit", " W15 ", 15},    {"frmKnowledgeEdit", "K15", 15},    {"frmKnowledgeEdit", "C15", 15},
        {"frmKnowledgeEdit", "S15", -1},      {"frmKnowledgeEdit", "T2015", -1},  {"frmKnowledgeView", "W7", 7},
        {"frmAffairsEdit", "C15", 5},         {"frmAffairsEdit", "T3015", 15},    {"frmAffairsView", "T3142", 42},
        {"frmAffairsEdit", "T4015", -1},      {"frmAffairsEdit", "W15", -1},      {"frmExpressEdit", "E142", 42},
        {"frmExpressView", "T4142", 42},      {"frmExpressEdit", "T3142", -1},    {"frmExpressEdit", "C142", -1},
        {"frmSimpleEdit", "S42", 42},         {"frmSimpleView", "L42", -1},       {"frmToolsEdit", "L9", 9},
        {"frmToolsView", "L9", 9},            {"frmPersonalEdit", "P3", 3},       {"frmPersonalView", "F3", -1},
        {"frmFileEdit", "F3", 3},             {"frmFileView", "F3", 3},           {"frmGoodsTypeEdit", "T2015", 15},
        {"frmGoodsTypeEdit", "15", 15},       {"frmGoodsTypeEdit", "T3015", -1},  {"frmGoodsEdit", "G8", 8},
        {"frmGoodsEdit", "8", 8},             {"frmSimpleTypeEdit", "12", 12},    {"frmSimpleTypeEdit", "S12", -1},
        {"frmToolsTypeEdit", " 12 ", 12},     {"frmPersonalTypeEdit", "4", 4},    {"frmFileTypeEdit", "4", 4},
        {"frmKnowledgeEdit", "", -1},         {"frmKnowledgeEdit", "   ", -1},    {"frmKnowledgeEdit", "W", -1},
        {"frmKnowledgeEdit", "Wx5", -1},      {"frmKnowledgeEdit", "W-5", -1},    {"frmKnowledgeEdit", "W 5", -1},
        {"frmAffairsEdit", "C", -1},          {"frmAffairsEdit", "C1", -1},       {"frmAffairsEdit", "T30", -1},
        {"frmSimpleTypeEdit", "", -1},        {"frmSimpleTypeEdit", "1.5", -1},   {"frmSimpleTypeEdit", "+3", -1},
    };
    for (const Row& r : rows) {
        // Turns "no id" into -1 so that one comparison serves both outcomes. The two cannot be
        // confused, because a key with a minus sign, such as "W-5", is refused.
        const std::optional<qint64> id = KeyItemId(W(r.window), QString::fromUtf8(r.key));
        EXPECT_EQ(id.value_or(-1), r.id) << r.window << " \"" << r.key << "\"";
    }
    // Windows that read a key name its kinds; a window that allows both readings of "C" would be
    // ambiguous, and none does.
    for (const DataWindowDescriptor& d : DataWindowTable()) {
        // The role is tested beside the key source because a category edit window such as
        // frmGoodsEdit resolves to no key field and yet has to read an id.
        if (d.keySource != KeySource::None || d.role == Role::CategoryEdit) {
            EXPECT_NE(d.keyKinds, KeyKinds{}) << d.name.toStdString();
        }
        // With both kinds allowed, "C15" could be read as 5 or as 15, and the window might open
        // the wrong item.
        EXPECT_FALSE(d.keyKinds.testFlag(KeyKind::RowAffair) && d.keyKinds.testFlag(KeyKind::NodeCommon))
            << d.name.toStdString();
    }
    // Two kinds that read one key differently give nothing.
    EXPECT_FALSE(ParseItemId("C15", KeyKind::RowAffair | KeyKind::NodeCommon));
    // The same key with one of the two kinds is read normally, which shows that the combination
    // caused the refusal above and not the key.
    EXPECT_EQ(ParseItemId("C15", KeyKind::NodeCommon).value_or(-1), 15);
}

// The settings as config.ini would give them: one key's text, read through the typed reads.
Settings With(SettingKey key, const char* text)
{
    // Only the given key is set; any other read of the result sees what a new Settings starts
    // with. A test should therefore read back just the setting it passed in.
    Settings settings;
    settings.SetText(key, QString::fromUtf8(text));
    return settings;
}

// Two settings steer what happens after a save. With the prompt setting at "0" the New and Edit
// windows report success, with "1" they stay silent. A manager ignores it both ways: it does not
// report an add and does report each edit.
TEST(DataWindowRules, SuccessMessagesAndWhatFollowsAnAdd)
{
    const DataWindowDescriptor& manager = W("frmSimple");
    const DataWindowDescriptor& newWindow = W("frmSimpleNew");
    const DataWindowDescriptor& editWindow = W("frmPersonalEdit");
    // Takes the raw text of the setting, so the typed read is tested together with the rule that
    // uses its result. The temporary Settings may go at the end of the statement because only the
    // answer is kept.
    auto said = [](const char* prompt) {
        return With(SettingKey::CloseMainNewEditPrompt, prompt).AddEditSuccessSaid();
    };
    auto closes = [](const char* flag) { return With(SettingKey::MainNewAfterFlag, flag).NewWindowClosesAfterAdd(); };
    EXPECT_FALSE(ShowAddSuccess(manager, said("0")));
    EXPECT_TRUE(ShowAddSuccess(newWindow, said("0")));
    EXPECT_FALSE(ShowAddSuccess(newWindow, said("1")));
    EXPECT_TRUE(ShowEditSuccess(manager, said("1"))) << "a manager reports every change";
    EXPECT_TRUE(ShowEditSuccess(manager, said("0")));
    EXPECT_TRUE(ShowEditSuccess(editWindow, said("0")));
    EXPECT_FALSE(ShowEditSuccess(editWindow, said("1")));
    // Only "1" closes the window after an add; an unset, empty value leaves it open just as "0"
    // does.
    EXPECT_TRUE(closes("1"));
    EXPECT_FALSE(closes("0"));
    EXPECT_FALSE(closes(""));
    EXPECT_EQ(AddSuccessText(), QStringLiteral("新增成功!"));
    EXPECT_EQ(EditSuccessText(), QStringLiteral("编辑成功!"));
}

// Sort "1" puts the new row at the end and the other values tried, "0", "2" and an empty one, put
// it first. A row at the end is scrolled to in each manager listed; a row put first is scrolled to
// by frmSimple and frmTools but not by frmKnowledge, frmGoods or frmExpress.
TEST(DataWindowRules, NewRowGoesFirstOrLastAndIsScrolledIntoViewByManager)
{
    struct Row {
        const char* name;
        const char* sort;
        int row;
        bool scroll;
    } rows[] = {
        {"frmSimple", "1", 5, true},    {"frmSimple", "0", 0, true},     {"frmTools", "0", 0, true},
        {"frmKnowledge", "1", 5, true}, {"frmKnowledge", "0", 0, false}, {"frmGoods", "", 0, false},
        {"frmExpress", "1", 5, true},   {"frmExpress", "2", 0, false},
    };
    for (const Row& r : rows) {
        // The std::string comes first because two plain C strings cannot be joined with +.
        SCOPED_TRACE(std::string(r.name) + " Sort " + r.sort);
        // The 5 passed in comes back unchanged as the row for the end, with 0 as the first place,
        // so it is an index just past five existing rows.
        const NewRowPlace p = NewRowPosition(W(r.name), With(SettingKey::Sort, r.sort).NewRowsAtEnd(), 5);
        EXPECT_EQ(p.row, r.row);
        EXPECT_EQ(p.scroll, r.scroll);
    }
}

// Runs through 81 pairs of code and column, so that both conditions are shown to be needed: code 4
// on column 3 passes, and so does code 5 on column 4. True means that the header event is refused.
TEST(DataWindowRules, HeaderLockRefusesOnlyTheStartOfAResizeOnALockedColumn)
{
    const DataWindowDescriptor& knowledge = W("frmKnowledge");
    for (int code = 1; code <= 9; ++code)
        for (int column = 0; column <= 8; ++column) {
            // Written out here instead of read from the descriptor, so that a change to the locked
            // columns in the table fails this test too.
            const bool locked = QList<int>{1, 2, 4, 7}.contains(column);
            EXPECT_EQ(IsLockedColumn(knowledge, column), locked) << column;
            EXPECT_EQ(ListView1_HeaderEvent(knowledge, code, column), code == 4 && locked)
                << "code " << code << " column " << column;
        }
    // The locked columns belong to the window: column 1 is locked in frmKnowledge but free in
    // frmPersonal, which locks 2 and 4.
    EXPECT_FALSE(ListView1_HeaderEvent(W("frmPersonal"), 4, 1));
    EXPECT_TRUE(ListView1_HeaderEvent(W("frmPersonal"), 4, 2));
}

// The gate opens only for button 1 with at least one row. Either condition alone is not enough:
// button 1 on an empty list and button 2 on three rows are both refused, and the windows listed
// here do not differ in this.
TEST(DataWindowRules, SelectionActsOnlyAfterALeftPressAndOnlyWithARow)
{
    struct Row {
        const char* name;
        int button;
        int rows;
        bool acts;
    } rows[] = {
        {"frmKnowledge", 1, 3, true},  {"frmKnowledge", 2, 3, false}, {"frmKnowledge", 4, 3, false},
        {"frmKnowledge", 0, 3, false}, {"frmKnowledge", 1, 0, false}, {"frmPersonal", 1, 3, true},
        {"frmPersonal", 1, 0, false},  {"frmPersonal", 2, 3, false},  {"frmFileType", 1, 0, false},
        {"frmSimpleType", 1, 0, false}, {"frmSimpleType", 1, 1, true}, {"frmGoodsType", 1, 0, false},
        {"frmGoods", 1, 0, false},     {"frmSimple", 1, 0, false},    {"frmTools", 1, 0, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SelectionGate(W(r.name), r.button, r.rows), r.acts)
            << r.name << " button " << r.button << " rows " << r.rows;
}
