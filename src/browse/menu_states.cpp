/*
 * Works out which items a popup menu shows, which are enabled and how they are worded, from a
 * node's or row's key, a panel's state, the user's grade and whether there is a picture. The setup
 * functions touch no widget: each returns a menu name with an ordered list of changes, where a
 * later change to the same property overrides an earlier one. MenuStateStore starts from the
 * design lists and plays such setups onto its states, so what a setup leaves unnamed stays as it
 * was. Item names are the only link between setups and design lists, so both must spell them
 * alike.
 */
#include "browse/menu_states.h"

namespace {

// Records changes in call order and merges nothing, so a call that narrows another, such as the
// grade check, has to come after it.
class Builder {
public:
    explicit Builder(const QString& menu) { m_setup.menu = menu; }
    Builder& show(std::initializer_list<const char*> items) { return set(items, true, {}); }
    Builder& hide(std::initializer_list<const char*> items) { return set(items, false, {}); }
    Builder& on(std::initializer_list<const char*> items) { return set(items, {}, true); }
    Builder& off(std::initializer_list<const char*> items) { return set(items, {}, false); }
    Builder& enable(std::initializer_list<const char*> items, bool enabled) { return set(items, {}, enabled); }
    Builder& caption(const char* item, const QString& text)
    {
        // The two empty optionals leave visibility and enabled state unnamed, so a new caption
        // does not bring back a hidden item.
        m_setup.changes.append({QString::fromLatin1(item), {}, {}, text});
        return *this;
    }
    // Grade 0 (ordinary user) switches these items off.
    Builder& offForGradeZero(int16_t grade, std::initializer_list<const char*> items)
    {
        // For another grade nothing is recorded; the items are not switched on, they keep the
        // state they have.
        return grade == 0 ? off(items) : *this;
    }
    // Moves the setup out, which leaves the builder spent: call it last, and once.
    MenuSetup take() { return std::move(m_setup); }

private:
    // An empty optional means "not mentioned", which is not the same as false: hide() records
    // visible = false and leaves enabled empty.
    Builder& set(std::initializer_list<const char*> items, std::optional<bool> visible, std::optional<bool> enabled)
    {
        for (const char* item : items)
            m_setup.changes.append({QString::fromLatin1(item), visible, enabled, {}});
        return *this;
    }
    MenuSetup m_setup;
};

// The null QChar of an empty key equals none of the letters the callers test for, so an empty key
// ends in their false or nullopt without reading past the end.
QChar Prefix(const QString& key)
{
    return key.isEmpty() ? QChar() : key[0];
}

// Captions of the add/edit/delete items of the tree menu for the roots and nodes of kinds 3, 4.
void AffairOrExpressCaptions(Builder& b, QChar kind)
{
    // A kind other than these two records nothing, so the items keep the wording they had.
    if (kind == QChar('3')) {
        b.caption("mnuRightAdd", QStringLiteral("新增公司事务"))
            .caption("mnuRightEdit", QStringLiteral("编辑公司事务"))
            .caption("mnuRightDel", QStringLiteral("删除公司事务"));
    } else if (kind == QChar('4')) {
        b.caption("mnuRightAdd", QStringLiteral("新增快递"))
            .caption("mnuRightEdit", QStringLiteral("编辑快递"))
            .caption("mnuRightDel", QStringLiteral("删除快递"));
    }
}

// Searches the changes for one property, given as a member pointer so that the three getters share
// the loop. It runs to the end instead of stopping at the first hit: for an "S" row and grade 0,
// mnuSimpleEdit is recorded as enabled and then as disabled, and the answer must be false.
template <typename T>
std::optional<T> LastOf(const QList<MenuItemChange>& changes, const QString& item,
                        std::optional<T> MenuItemChange::*member)
{
    std::optional<T> result;
    for (const auto& c : changes)
        if (c.item == item && (c.*member).has_value())
            result = c.*member;
    return result;
}

}  // namespace

// An empty result means the setup says nothing about the item's visibility, not that the item is
// hidden; test the optional before its value.
std::optional<bool> MenuSetup::visible(const QString& item) const
{
    return LastOf(changes, item, &MenuItemChange::visible);
}
std::optional<bool> MenuSetup::enabled(const QString& item) const
{
    return LastOf(changes, item, &MenuItemChange::enabled);
}
std::optional<QString> MenuSetup::caption(const QString& item) const
{
    return LastOf(changes, item, &MenuItemChange::caption);
}

// True for just the keys whose branch in TreeMenuSetup reads hasPicture; for other keys that
// argument has no effect. The key is trimmed as it is there, so both judge the same prefix.
bool TreeMenuNeedsPicture(const QString& key)
{
    const QChar p = Prefix(key.trimmed());
    return p == QChar('K') || p == QChar('C');
}

// Picks the menu by the key's first character and, for "T" keys, by the second as well: "T215" has
// kind '2' and gets the big-category menu, "T315" has kind '3' and gets mnuRight worded for
// company affairs. The "T2" case returns early, so the later "T" branch sees only other kinds.
// nullopt means the key has no menu.
std::optional<MenuSetup> TreeMenuSetup(const QString& rawKey, int16_t grade, bool hasPicture)
{
    const QString key = rawKey.trimmed();
    const QChar prefix = Prefix(key);
    const QChar kind = key.size() > 1 ? key[1] : QChar();
    // Roots are matched as whole keys: "I12" is no root, and since the prefix 'I' is not accepted
    // below either, it gets no menu.
    const bool root = key == QLatin1String("I1") || key == QLatin1String("I2") || key == QLatin1String("I3") ||
                      key == QLatin1String("I4");
    if (!root && prefix != QChar('G') && prefix != QChar('C') && prefix != QChar('K') && prefix != QChar('T'))
        return std::nullopt;

    // The I2 root shares its menu with the "T2" nodes but is itself no category to edit or delete,
    // so just mnuRightGoodsTypeAdd is left. Its visibility needs no entry because no setup here
    // hides it.
    if (key == QLatin1String("I2")) {
        Builder b("mnuRightGoodsType");
        b.hide(
             {"mnuRightGoodsTypeAddGoods", "mnuGoodsType_separator1", "mnuRightGoodsTypeEdit", "mnuRightGoodsTypeDel"})
            .offForGradeZero(grade, {"mnuRightGoodsTypeAdd"});
        return b.take();
    }
    if (prefix == QChar('T') && kind == QChar('2')) {
        Builder b("mnuRightGoodsType");
        // Shows again what the I2 setup hides; without this the items would stay hidden in a
        // MenuStateStore that had applied I2's setup before.
        b.show({"mnuRightGoodsTypeAddGoods", "mnuGoodsType_separator1", "mnuRightGoodsTypeAdd", "mnuRightGoodsTypeEdit",
                "mnuRightGoodsTypeDel"})
            .offForGradeZero(grade, {"mnuRightGoodsTypeAddGoods", "mnuRightGoodsTypeAdd", "mnuRightGoodsTypeEdit",
                                     "mnuRightGoodsTypeDel"});
        return b.take();
    }

    // Each branch below names the visibility of all fourteen items of mnuRight, as shown or
    // hidden, because the store carries states over from the node before. A new item in this menu
    // needs an entry in every branch.
    Builder b("mnuRight");
    if (root) {  // I1, I3, I4
        b.show({"mnuRightAdd"})
            .hide({"mnuRightView", "mnuRight_separator1", "mnuRight_separator2", "mnuRight_separator3",
                   "mnuRight_separator4", "mnuRightCopyPic", "mnuRightCopyPicFile", "mnuRightEdit", "mnuRightDel",
                   "mnuRightGoodsAdd", "mnuRightGoodsEdit", "mnuRightGoodsDel", "mnuRightSendCommon"});
        if (key == QLatin1String("I1")) {
            b.caption("mnuRightAdd", QStringLiteral("新增知识"))
                .caption("mnuRightEdit", QStringLiteral("编辑知识"))
                .caption("mnuRightDel", QStringLiteral("删除常用"));
        } else {
            // Here kind is the second character of "I3" or "I4", so one of the two caption sets
            // applies.
            AffairOrExpressCaptions(b, kind);
        }
        b.offForGradeZero(grade, {"mnuRightAdd"});
    } else if (prefix == QChar('K') || prefix == QChar('C')) {
        // A "C" node shows a knowledge item in the common list, so its delete item is worded as
        // taking it out of that list, and the item that sends knowledge there is hidden.
        const bool common = prefix == QChar('C');
        b.show({"mnuRightView", "mnuRight_separator1", "mnuRight_separator2", "mnuRightCopyPic", "mnuRightCopyPicFile",
                "mnuRightAdd", "mnuRightEdit", "mnuRightDel"});
        if (common)
            b.hide({"mnuRight_separator3", "mnuRight_separator4", "mnuRightGoodsAdd", "mnuRightGoodsEdit",
                    "mnuRightGoodsDel", "mnuRightSendCommon"});
        else
            b.show({"mnuRight_separator4", "mnuRightSendCommon"})
                .hide({"mnuRight_separator3", "mnuRightGoodsAdd", "mnuRightGoodsEdit", "mnuRightGoodsDel"});
        // The picture items get an entry whether hasPicture is true or false, so a node with a
        // picture undoes what one without it left. The grade call does not name them, so grade 0
        // can still copy.
        b.caption("mnuRightAdd", QStringLiteral("新增知识"))
            .caption("mnuRightEdit", QStringLiteral("编辑知识"))
            .caption("mnuRightDel", common ? QStringLiteral("移出常用") : QStringLiteral("删除知识"))
            .enable({"mnuRightCopyPic", "mnuRightCopyPicFile"}, hasPicture)
            .offForGradeZero(grade, {"mnuRightAdd", "mnuRightEdit", "mnuRightDel", "mnuRightSendCommon"});
    } else if (prefix == QChar('T')) {  // company affair or courier link
        b.show({"mnuRightView", "mnuRight_separator2", "mnuRightAdd", "mnuRightEdit", "mnuRightDel"})
            .hide({"mnuRight_separator1", "mnuRight_separator3", "mnuRight_separator4", "mnuRightCopyPic",
                   "mnuRightCopyPicFile", "mnuRightGoodsAdd", "mnuRightGoodsEdit", "mnuRightGoodsDel",
                   "mnuRightSendCommon"});
        AffairOrExpressCaptions(b, kind);
        b.offForGradeZero(grade, {"mnuRightAdd", "mnuRightEdit", "mnuRightDel"});
    } else {  // "G": small category
        // On a small category mnuRightAdd is worded for new knowledge, while the three Goods items
        // carry the small category's own add, edit and delete; the general edit and delete are
        // therefore hidden.
        b.show({"mnuRightAdd", "mnuRight_separator3", "mnuRightGoodsAdd", "mnuRightGoodsEdit", "mnuRightGoodsDel"})
            .hide({"mnuRightView", "mnuRight_separator1", "mnuRight_separator2", "mnuRight_separator4",
                   "mnuRightCopyPic", "mnuRightCopyPicFile", "mnuRightEdit", "mnuRightDel", "mnuRightSendCommon"})
            .caption("mnuRightAdd", QStringLiteral("新增知识"))
            .offForGradeZero(grade, {"mnuRightAdd", "mnuRightGoodsAdd", "mnuRightGoodsEdit", "mnuRightGoodsDel"});
    }
    return b.take();
}

// The letters here belong to list rows, not tree nodes: "C" is a company affair in a list but a
// common knowledge node in the tree, so this and TreeMenuNeedsPicture are not interchangeable.
bool QueryMenuNeedsPicture(const QString& key)
{
    const QChar p = Prefix(key.trimmed());
    return p == QChar('W') || p == QChar('P');
}

// Knowledge, affair and courier rows share mnuRightQuery; phrases, files, tools and private items
// reuse the menu of their own panel list with the items for new entries hidden. Other keys, an
// empty one included, give nullopt.
std::optional<MenuSetup> QueryMenuSetup(const QString& rawKey, int16_t grade, bool hasPicture)
{
    const QString key = rawKey.trimmed();
    const QChar prefix = Prefix(key);
    if (prefix == QChar('W') || prefix == QChar('C') || prefix == QChar('E')) {
        Builder b("mnuRightQuery");
        // Both branches name the visibility of the same three items and both captions, so neither
        // kind of row shows the other's items or wording.
        if (prefix == QChar('W')) {
            b.show({"mnuRightQuery_separator1", "mnuRightQueryCopyPic", "mnuRightQueryCopyPicFile"})
                .enable({"mnuRightQueryCopyPic", "mnuRightQueryCopyPicFile"}, hasPicture)
                .caption("mnuRightQueryEdit", QStringLiteral("编辑知识"))
                .caption("mnuRightQueryDel", QStringLiteral("删除知识"));
        } else {
            const bool affair = prefix == QChar('C');
            b.hide({"mnuRightQuery_separator1", "mnuRightQueryCopyPic", "mnuRightQueryCopyPicFile"})
                .caption("mnuRightQueryEdit", affair ? QStringLiteral("编辑公司事务") : QStringLiteral("编辑快递"))
                .caption("mnuRightQueryDel", affair ? QStringLiteral("删除公司事务") : QStringLiteral("删除快递"));
        }
        b.offForGradeZero(grade, {"mnuRightQueryEdit", "mnuRightQueryDel"});
        return b.take();
    }

    // The entry menus of phrases, files, tools and private items share one shape.
    QString menu;
    // Full item names, unlike the suffixes passed to add below, because the copy items differ in
    // name and number: one for "S", "F" and "L", two for "P".
    QStringList copies;
    bool gradeLimited = true;
    if (prefix == QChar('S')) {
        menu = QStringLiteral("mnuSimple");
        copies = {QStringLiteral("mnuSimpleCopy")};
    } else if (prefix == QChar('F')) {
        menu = QStringLiteral("mnuRightFile");
        copies = {QStringLiteral("mnuRightFileCopyFile")};
    } else if (prefix == QChar('L')) {
        menu = QStringLiteral("mnuToolsPlus");
        copies = {QStringLiteral("mnuToolsPlusCopyFile")};
        gradeLimited = false;  // tools live in the private database
    } else if (prefix == QChar('P')) {
        menu = QStringLiteral("mnuPersonal");
        copies = {QStringLiteral("mnuPersonalCopyPic"), QStringLiteral("mnuPersonalCopyPicFile")};
        gradeLimited = false;
    } else {
        return std::nullopt;
    }
    MenuSetup s;
    s.menu = menu;
    // Joins the item name at run time, "mnuSimple" + "Edit" giving "mnuSimpleEdit"; the result
    // must match a name in MenuDesignItems.
    auto add = [&](const QString& suffix, std::optional<bool> visible, std::optional<bool> enabled) {
        s.changes.append({menu + suffix, visible, enabled, {}});
    };
    add(QStringLiteral("View"), true, {});
    add(QStringLiteral("_separator1"), true, {});
    add(QStringLiteral("_separator2"), true, {});
    for (const QString& c : copies)
        s.changes.append({c, true, {}, {}});
    // PanelListMenuSetup shows New, and at times NewType, in these same menus, so they have to be
    // hidden explicitly here.
    add(QStringLiteral("NewType"), false, {});
    add(QStringLiteral("_separator3"), false, {});
    add(QStringLiteral("New"), false, {});
    // Switched on explicitly because PanelListMenuSetup disables Edit and Del for an empty list,
    // and a store would keep that state.
    add(QStringLiteral("Edit"), {}, true);
    add(QStringLiteral("Del"), {}, true);
    if (prefix == QChar('P'))
        for (const QString& c : copies)
            s.changes.append({c, {}, hasPicture, {}});
    // Appended after the enabling entries above, so for grade 0 the later false wins, in LastOf as
    // in MenuStateStore::apply.
    if (gradeLimited && grade == 0) {
        add(QStringLiteral("Edit"), {}, false);
        add(QStringLiteral("Del"), {}, false);
    }
    return s;
}

namespace {

// What differs between the panel lists' menus; their other item names are the menu name plus a
// common suffix. Where gradeLimited is false, grade 0 keeps the same items as other users.
struct PanelMenuShape {
    const char* menu;
    QStringList copies;
    bool gradeLimited;
};

// Personal leaves the switch for the return below it, which also covers a value outside the
// enumerators. The names must agree with those QueryMenuSetup uses for the same four menus.
PanelMenuShape ShapeOf(PanelKind panel)
{
    switch (panel) {
    case PanelKind::Simple: return {"mnuSimple", {QStringLiteral("mnuSimpleCopy")}, true};
    case PanelKind::File: return {"mnuRightFile", {QStringLiteral("mnuRightFileCopyFile")}, true};
    case PanelKind::Tools: return {"mnuToolsPlus", {QStringLiteral("mnuToolsPlusCopyFile")}, false};
    case PanelKind::Personal: break;
    }
    return {"mnuPersonal", {QStringLiteral("mnuPersonalCopyPic"), QStringLiteral("mnuPersonalCopyPicFile")}, false};
}

// The menu of one category bar. newEntry is stored as a full name because its ending differs from
// bar to bar, while New, Edit and Del are joined to the menu name.
struct BarMenuShape {
    const char* menu;
    const char* newEntry;  // "" for the small bar's menu, which has none
    bool gradeLimited;
};

// Bars are numbered 0 to 5 in table order. A number outside that range, such as -1 or 6, gets
// entry 2, the mnuSimpleType menu, instead of indexing past the array.
BarMenuShape BarMenuOf(int bar)
{
    static const BarMenuShape shapes[6] = {
        {"mnuLvBigType", "mnuLvBigTypeNewLittle", true},   {"mnuLvLittleType", "", true},
        {"mnuSimpleType", "mnuSimpleTypeNewSimple", true}, {"mnuFileType", "mnuFileTypeNewFile", true},
        {"mnuToolsType", "mnuToolsTypeNewTools", false},   {"mnuPersonalType", "mnuPersonalTypeNewPersonal", false},
    };
    return shapes[bar < 0 || bar > 5 ? 2 : bar];
}

// The numbers are positions in BarMenuOf's table, so reordering that table means changing them
// here. Entries 0 and 1, the big and small category bars, belong to no panel.
int BarOfPanel(PanelKind panel)
{
    switch (panel) {
    case PanelKind::Simple: return 2;
    case PanelKind::File: return 3;
    case PanelKind::Tools: return 4;
    case PanelKind::Personal: break;
    }
    return 5;
}

}  // namespace

// Gives the same name that PanelListMenuSetup puts into its result, as both take it from ShapeOf.
QString PanelListMenu(PanelKind panel)
{
    return QString::fromLatin1(ShapeOf(panel).menu);
}

// With emptyState the view and copy items go, and categoryCount decides what can be added: 0 shows
// NewType and leaves New visible but disabled, while 3 hides NewType and enables New. With rows
// categoryCount is not read; hasPicture counts only for Personal with rows.
MenuSetup PanelListMenuSetup(PanelKind panel, bool emptyState, int64_t categoryCount, int16_t grade, bool hasPicture)
{
    const PanelMenuShape shape = ShapeOf(panel);
    const QString menu = QString::fromLatin1(shape.menu);
    MenuSetup s;
    s.menu = menu;
    auto add = [&](const QString& suffix, std::optional<bool> visible, std::optional<bool> enabled) {
        s.changes.append({menu + suffix, visible, enabled, {}});
    };
    const bool rows = !emptyState;
    add(QStringLiteral("View"), rows, {});
    add(QStringLiteral("_separator1"), rows, {});
    for (const QString& c : shape.copies)
        s.changes.append({c, rows, {}, {}});
    add(QStringLiteral("_separator2"), rows, {});
    if (rows) {
        add(QStringLiteral("NewType"), false, {});
        add(QStringLiteral("_separator3"), false, {});
        // Visibility and enabled state are both given: QueryMenuSetup hides New in this menu, and
        // the empty state below disables Edit and Del.
        add(QStringLiteral("New"), true, true);
        add(QStringLiteral("Edit"), true, true);
        add(QStringLiteral("Del"), true, true);
        if (panel == PanelKind::Personal)
            for (const QString& c : shape.copies)
                s.changes.append({c, {}, hasPicture, {}});
    } else {
        const bool categories = categoryCount != 0;
        add(QStringLiteral("NewType"), !categories, {});
        add(QStringLiteral("_separator3"), !categories, {});
        add(QStringLiteral("New"), true, categories);
        add(QStringLiteral("Edit"), true, false);
        add(QStringLiteral("Del"), true, false);
    }
    // Comes last to override the entries above: for grade 0 and an empty Simple list without
    // categories, NewType and New are both visible but disabled. With rows NewType is hidden, so
    // it needs no entry.
    if (shape.gradeLimited && grade == 0) {
        if (emptyState)
            add(QStringLiteral("NewType"), {}, false);
        add(QStringLiteral("New"), {}, false);
        add(QStringLiteral("Edit"), {}, false);
        add(QStringLiteral("Del"), {}, false);
    }
    return s;
}

// Gives the four items one common enabled value and names no visibility or caption. It is false
// only for grade 0 on a grade-limited bar, so Tools and Personal get true for every grade.
MenuSetup BarButtonMenuSetup(PanelKind panel, int16_t grade)
{
    const BarMenuShape shape = BarMenuOf(BarOfPanel(panel));
    const QString menu = QString::fromLatin1(shape.menu);
    const bool on = !(shape.gradeLimited && grade == 0);
    MenuSetup s;
    s.menu = menu;
    // newEntry is not empty here: BarOfPanel returns 2 to 5, and the menu without such an item is
    // entry 1.
    for (const QString& item : {QString::fromLatin1(shape.newEntry), menu + "New", menu + "Edit", menu + "Del"})
        s.changes.append({item, {}, on, {}});
    return s;
}

// Leaves at most the New item usable; the others are switched off whatever the grade. For grade 0,
// New is off on bar 3 (files) but on for bar 4 (tools). On bars 2 to 5 BarButtonMenuSetup names
// the same four items, so either setup replaces the enabled states the other left.
MenuSetup BarFreeSpaceMenuSetup(int bar, int16_t grade)
{
    const BarMenuShape shape = BarMenuOf(bar);
    const QString menu = QString::fromLatin1(shape.menu);
    MenuSetup s;
    s.menu = menu;
    // Without this test the small bar would record a change with an empty item name.
    if (*shape.newEntry)
        s.changes.append({QString::fromLatin1(shape.newEntry), {}, false, {}});
    s.changes.append({menu + "Edit", {}, false, {}});
    s.changes.append({menu + "Del", {}, false, {}});
    s.changes.append({menu + "New", {}, !(shape.gradeLimited && grade == 0), {}});
    return s;
}

// The MenuStateStore constructor walks this list, so a menu left out would start without item
// states. Each name also has its items in MenuDesignItems and a caption in MenuRootCaption; keep
// the three in step.
QStringList MenuNames()
{
    return {"mnuManage",   "mnuRight",        "mnuRightGoodsType", "mnuRightQuery", "mnuRightBottomQuery",
            "mnuSimple",   "mnuRightFile",    "mnuToolsPlus",      "mnuPersonal",   "mnuLvBigType",
            "mnuLvLittleType", "mnuSimpleType", "mnuFileType",     "mnuToolsType",  "mnuPersonalType",
            "mnuTray",     "mnuAbout"};
}

// The table is built once, on the first call; an unknown menu gives an empty string, the default
// of QHash::value.
QString MenuRootCaption(const QString& menu)
{
    static const QHash<QString, QString> roots{
        {"mnuManage", "管理"},           {"mnuRight", "右键"},          {"mnuRightGoodsType", "大类"},
        {"mnuRightQuery", "右键Query"},  {"mnuRightBottomQuery", "右键底部查询"},
        {"mnuSimple", "简洁"},           {"mnuRightFile", "右键文件"},  {"mnuToolsPlus", "工具Plus"},
        {"mnuPersonal", "私人"},         {"mnuLvBigType", "右键查询大类"}, {"mnuLvLittleType", "右键查询小类"},
        {"mnuSimpleType", "简洁分类"},   {"mnuFileType", "文件分类"},   {"mnuToolsType", "工具分类"},
        {"mnuPersonalType", "私人分类"}, {"mnuTray", "托盘"},           {"mnuAbout", "关于"}};
    return roots.value(menu);
}

// Returns a menu's items in order as pairs of name and caption; a separator has an empty caption.
// Menus with a layout of their own are written out, while those of the panel lists and their
// category bars are put together from the two tables at the end. An unknown name gives an empty
// list.
QList<std::pair<QString, QString>> MenuDesignItems(const QString& menu)
{
    using Items = QList<std::pair<QString, QString>>;
    if (menu == QLatin1String("mnuManage"))
        return Items{{"mnuManageType", "大类"},
                     {"mnuManageGoods", "小类"},
                     {"mnuManageKnowledge", "知识库"},
                     {"mnuManage_separator1", ""},
                     {"mnuManageAffairs", "公司事务"},
                     {"mnuManageExpress", "快递"},
                     {"mnuManage_separator2", ""},
                     {"mnuManageSimple", "简洁"},
                     {"mnuManageSimpleType", "简洁分类"},
                     {"mnuManage_separator3", ""},
                     {"mnuManageFile", "文件"},
                     {"mnuManageFileType", "文件分类"},
                     {"mnuManage_separator4", ""},
                     {"mnuManageTools", "工具"},
                     {"mnuManageToolsType", "工具分类"},
                     {"mnuManage_separator5", ""},
                     {"mnuManagePersonal", "私人"},
                     {"mnuManagePersonalType", "私人分类"},
                     {"mnuManage_separator6", ""},
                     {"mnuManageCustomSort", "自定义排序"},
                     {"mnuManageUser", "用户管理"},
                     {"mnuManage_separator7", ""},
                     {"mnuManageExport", "导出到Excel"},
                     {"mnuManageImport", "从Excel导入"}};
    if (menu == QLatin1String("mnuRightBottomQuery"))
        return Items{{"mnuRightBottomQueryEdit", "编辑"},
                     {"mnuRightBottomQuery_separator1", ""},
                     {"mnuRightBottomQueryCopy", "复制"},
                     {"mnuRightBottomQueryCopyFile", "复制文件"}};
    if (menu == QLatin1String("mnuTray"))
        return Items{{"mnuTrayShow", "显示"}, {"mnuTrayExit", "退出"}};
    // The separator numbers skip 2. Names serve as keys in MenuStateStore, so renumbering them
    // would change the keys too.
    if (menu == QLatin1String("mnuAbout"))
        return Items{{"mnuAboutNotepad", "记事本"},
                     {"mnuAboutCalc", "计算器"},
                     {"mnuAboutSoftDir", "软件目录"},
                     {"mnuAbout_separator1", ""},
                     {"mnuAboutBackup", "数据备份"},
                     {"mnuAboutRestore", "数据恢复"},
                     {"mnuAboutCompact", "数据压缩"},
                     {"mnuAbout_separator3", ""},
                     {"mnuAboutBackupPer", "数据备份(私人)"},
                     {"mnuAboutRestorePer", "数据恢复(私人)"},
                     {"mnuAboutCompactPer", "数据压缩(私人)"},
                     {"mnuAbout_separator4", ""},
                     {"mnuAboutExportPer", "导出Excel(私人)"},
                     {"mnuAboutImportPer", "导入Excel(私人)"},
                     {"mnuAbout_separator5", ""},
                     {"mnuAboutImport", "导入Excel"},
                     {"mnuAbout_separator6", ""},
                     {"mnuAboutFeedback", "问题反馈"},
                     {"mnuAboutPelqo", "Quorvel官网"},
                     {"mnuAboutAbout", "关于软件"}};
    // Add, edit and delete start with general captions, which the setups from TreeMenuSetup reword
    // for the kind of node.
    if (menu == QLatin1String("mnuRight"))
        return Items{{"mnuRightView", "查看"},          {"mnuRight_separator1", ""},
                     {"mnuRightCopyPic", "复制图片"},   {"mnuRightCopyPicFile", "复制文件"},
                     {"mnuRight_separator2", ""},       {"mnuRightAdd", "新增"},
                     {"mnuRightEdit", "编辑"},          {"mnuRightDel", "删除"},
                     {"mnuRight_separator3", ""},       {"mnuRightGoodsAdd", "新增小类"},
                     {"mnuRightGoodsEdit", "编辑小类"}, {"mnuRightGoodsDel", "删除小类"},
                     {"mnuRight_separator4", ""},       {"mnuRightSendCommon", "移入常用"}};
    // The separator is mnuGoodsType_separator1, without the "Right" of its menu's name.
    // TreeMenuSetup spells it the same way; a name joined from the menu name would miss it.
    if (menu == QLatin1String("mnuRightGoodsType"))
        return Items{{"mnuRightGoodsTypeAddGoods", "新增小类"},
                     {"mnuGoodsType_separator1", ""},
                     {"mnuRightGoodsTypeAdd", "新增大类"},
                     {"mnuRightGoodsTypeEdit", "编辑大类"},
                     {"mnuRightGoodsTypeDel", "删除大类"}};
    if (menu == QLatin1String("mnuRightQuery"))
        return Items{{"mnuRightQueryView", "查看"},        {"mnuRightQuery_separator1", ""},
                     {"mnuRightQueryCopyPic", "复制图片"}, {"mnuRightQueryCopyPicFile", "复制文件"},
                     {"mnuRightQuery_separator2", ""},     {"mnuRightQueryEdit", "编辑"},
                     {"mnuRightQueryDel", "删除"}};
    if (menu == QLatin1String("mnuLvBigType"))
        return Items{{"mnuLvBigTypeNewLittle", "新增小类"},
                     {"mnuLvBigType_separator1", ""},
                     {"mnuLvBigTypeNew", "新增大类"},
                     {"mnuLvBigTypeEdit", "编辑大类"},
                     {"mnuLvBigTypeDel", "删除大类"}};
    if (menu == QLatin1String("mnuLvLittleType"))
        return Items{{"mnuLvLittleTypeNew", "新增小类"},
                     {"mnuLvLittleTypeEdit", "编辑小类"},
                     {"mnuLvLittleTypeDel", "删除小类"}};
    struct BarShape {
        const char* menu;
        const char* newEntry;
        const char* caption;
    };
    // These menus differ only in their first item; the rest is joined from the menu name, so
    // mnuFileType gives mnuFileTypeNew, mnuFileTypeEdit and mnuFileTypeDel, the names
    // BarButtonMenuSetup builds.
    static const BarShape bars[] = {{"mnuSimpleType", "mnuSimpleTypeNewSimple", "新增简洁"},
                                    {"mnuFileType", "mnuFileTypeNewFile", "新增文件"},
                                    {"mnuToolsType", "mnuToolsTypeNewTools", "新增工具"},
                                    {"mnuPersonalType", "mnuPersonalTypeNewPersonal", "新增知识"}};
    for (const BarShape& b : bars) {
        if (menu != QLatin1String(b.menu))
            continue;
        const QString m = menu;
        return Items{{b.newEntry, QString::fromUtf8(b.caption)},
                     {m + "_separator1", ""},
                     {m + "New", "新增分类"},
                     {m + "Edit", "编辑分类"},
                     {m + "Del", "删除分类"}};
    }
    struct Shape {
        const char* menu;
        QList<std::pair<QString, QString>> copies;
        const char* noun;
    };
    // The copy item names repeat those in ShapeOf and QueryMenuSetup, so a renamed item has to be
    // changed in all three places.
    static const QList<Shape> shapes{
        {"mnuSimple", {{"mnuSimpleCopy", "复制"}}, "简洁"},
        {"mnuRightFile", {{"mnuRightFileCopyFile", "复制文件"}}, "文件"},
        {"mnuToolsPlus", {{"mnuToolsPlusCopyFile", "复制文件"}}, "工具"},
        {"mnuPersonal", {{"mnuPersonalCopyPic", "复制图片"}, {"mnuPersonalCopyPicFile", "复制文件"}}, "知识"},
    };
    for (const Shape& sh : shapes) {
        if (menu != QLatin1String(sh.menu))
            continue;
        const QString m = menu;
        const QString noun = QString::fromUtf8(sh.noun);
        Items items{{m + "View", "查看"}, {m + "_separator1", ""}};
        // The copy items go between the first two separators, which makes nine items for mnuSimple
        // and ten for mnuPersonal with its two copies.
        items << sh.copies;
        items << Items{{m + "_separator2", ""},    {m + "NewType", "新增分类"}, {m + "_separator3", ""},
                       {m + "New", "新增" + noun}, {m + "Edit", "编辑" + noun}, {m + "Del", "删除" + noun}};
        return items;
    }
    return {};
}

// Starts each item as visible and enabled with its design caption. Separators get an entry as
// well, since the setups hide and show them by name.
MenuStateStore::MenuStateStore()
{
    for (const QString& menu : MenuNames())
        for (const auto& [item, caption] : MenuDesignItems(menu))
            m_states.insert(item, MenuItemState{true, true, caption});
}

// Plays the changes in order, so the last one with a value wins, as in LastOf. A property without
// a value keeps its state: after the setup for a "C" node, mnuRightDel stays worded 移出常用 until a
// later setup gives it a caption.
void MenuStateStore::apply(const MenuSetup& setup)
{
    for (const MenuItemChange& c : setup.changes) {
        // Adds an entry when the constructor did not seed this item. The reference is taken afresh
        // for each change because a later insertion may move the entries.
        MenuItemState& s = m_states[c.item];
        // Tests whether the optional holds a value, not the value itself, so a change to false
        // gets through and hides the item.
        if (c.visible)
            s.visible = *c.visible;
        if (c.enabled)
            s.enabled = *c.enabled;
        if (c.caption)
            s.caption = *c.caption;
    }
}
