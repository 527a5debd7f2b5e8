// The context menus of the tree and the query list as data: for each kind of key, an ordinary
// user (grade 0) and a manager (grade 1), which menu pops up and how its items are set; items not
// mentioned keep the state of the previous popup.
#include <gtest/gtest.h>

#include <map>

#include "browse/menu_states.h"

#include "qstring_print.h"

namespace {

// Expected item states after the setup: "v" visible, "h" hidden, "-" unchanged; enabled "1"/"0"/"-".
struct Expect {
    const char* item;
    char visible;
    char enabled;
    const char* caption;  // nullptr: unchanged
};

void Check(const MenuSetup& s, const std::vector<Expect>& expects)
{
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.item);
        auto v = s.visible(e.item);
        if (e.visible == '-')
            EXPECT_FALSE(v.has_value());
        else
            EXPECT_EQ(v, std::optional<bool>(e.visible == 'v'));
        auto en = s.enabled(e.item);
        if (e.enabled == '-')
            EXPECT_FALSE(en.has_value());
        else
            EXPECT_EQ(en, std::optional<bool>(e.enabled == '1'));
        auto c = s.caption(e.item);
        if (!e.caption)
            EXPECT_FALSE(c.has_value());
        else
            EXPECT_EQ(c, std::optional<QString>(QString::fromUtf8(e.caption)));
    }
}

}  // namespace

TEST(TreeMenu, KeysWithoutMenu)
{
    for (const char* key : {"", "I5", "I", "X1", "W3", "S1"})
        EXPECT_FALSE(TreeMenuSetup(key, 1, false).has_value()) << key;
    EXPECT_TRUE(TreeMenuSetup(" K3 ", 1, false).has_value());  // the field is trimmed
    EXPECT_TRUE(TreeMenuNeedsPicture("K3"));
    EXPECT_TRUE(TreeMenuNeedsPicture("C3"));
    EXPECT_FALSE(TreeMenuNeedsPicture("T301"));
}

TEST(TreeMenu, BigCategoryMenus)
{
    for (int16_t grade : {0, 1}) {
        SCOPED_TRACE(grade);
        const char g = grade == 0 ? '0' : '-';
        auto root = TreeMenuSetup("I2", grade, false);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->menu, "mnuRightGoodsType");
        Check(*root, {{"mnuRightGoodsTypeAddGoods", 'h', '-', nullptr},
                      {"mnuGoodsType_separator1", 'h', '-', nullptr},
                      {"mnuRightGoodsTypeAdd", '-', g, nullptr},
                      {"mnuRightGoodsTypeEdit", 'h', '-', nullptr},
                      {"mnuRightGoodsTypeDel", 'h', '-', nullptr}});
        auto big = TreeMenuSetup("T2017", grade, false);
        ASSERT_TRUE(big);
        EXPECT_EQ(big->menu, "mnuRightGoodsType");
        Check(*big, {{"mnuRightGoodsTypeAddGoods", 'v', g, nullptr},
                     {"mnuGoodsType_separator1", 'v', '-', nullptr},
                     {"mnuRightGoodsTypeAdd", 'v', g, nullptr},
                     {"mnuRightGoodsTypeEdit", 'v', g, nullptr},
                     {"mnuRightGoodsTypeDel", 'v', g, nullptr}});
    }
}

TEST(TreeMenu, RootMenus)
{
    struct Case {
        const char* key;
        const char *add, *edit, *del;
    };
    const Case cases[] = {{"I1", "新增知识", "编辑知识", "删除常用"},
                          {"I3", "新增公司事务", "编辑公司事务", "删除公司事务"},
                          {"I4", "新增快递", "编辑快递", "删除快递"}};
    for (const Case& c : cases) {
        for (int16_t grade : {0, 1}) {
            SCOPED_TRACE(std::string(c.key) + " grade " + std::to_string(grade));
            auto s = TreeMenuSetup(c.key, grade, true);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->menu, "mnuRight");
            Check(*s, {{"mnuRightAdd", 'v', grade == 0 ? '0' : '-', c.add},
                       {"mnuRightEdit", 'h', '-', c.edit},
                       {"mnuRightDel", 'h', '-', c.del},
                       {"mnuRightView", 'h', '-', nullptr},
                       {"mnuRightCopyPic", 'h', '-', nullptr},
                       {"mnuRightCopyPicFile", 'h', '-', nullptr},
                       {"mnuRight_separator1", 'h', '-', nullptr},
                       {"mnuRight_separator4", 'h', '-', nullptr},
                       {"mnuRightGoodsAdd", 'h', '-', nullptr},
                       {"mnuRightSendCommon", 'h', '-', nullptr}});
        }
    }
}

TEST(TreeMenu, KnowledgeAndCommonNodes)
{
    for (bool pic : {false, true}) {
        for (int16_t grade : {0, 1}) {
            SCOPED_TRACE(std::string("pic ") + (pic ? "yes" : "no") + " grade " + std::to_string(grade));
            const char p = pic ? '1' : '0';
            const char g = grade == 0 ? '0' : '-';
            auto k = TreeMenuSetup("K12", grade, pic);
            ASSERT_TRUE(k);
            EXPECT_EQ(k->menu, "mnuRight");
            Check(*k, {{"mnuRightView", 'v', '-', nullptr},
                       {"mnuRight_separator1", 'v', '-', nullptr},
                       {"mnuRight_separator2", 'v', '-', nullptr},
                       {"mnuRight_separator3", 'h', '-', nullptr},
                       {"mnuRight_separator4", 'v', '-', nullptr},
                       {"mnuRightCopyPic", 'v', p, nullptr},
                       {"mnuRightCopyPicFile", 'v', p, nullptr},
                       {"mnuRightAdd", 'v', g, "新增知识"},
                       {"mnuRightEdit", 'v', g, "编辑知识"},
                       {"mnuRightDel", 'v', g, "删除知识"},
                       {"mnuRightGoodsAdd", 'h', '-', nullptr},
                       {"mnuRightGoodsEdit", 'h', '-', nullptr},
                       {"mnuRightGoodsDel", 'h', '-', nullptr},
                       {"mnuRightSendCommon", 'v', g, nullptr}});
            auto c = TreeMenuSetup("C12", grade, pic);
            ASSERT_TRUE(c);
            Check(*c, {{"mnuRight_separator3", 'h', '-', nullptr},
                       {"mnuRight_separator4", 'h', '-', nullptr},
                       {"mnuRightCopyPic", 'v', p, nullptr},
                       {"mnuRightDel", 'v', g, "移出常用"},
                       {"mnuRightSendCommon", 'h', g, nullptr}});
        }
    }
}

TEST(TreeMenu, AffairCourierAndSmallCategoryNodes)
{
    for (int16_t grade : {0, 1}) {
        SCOPED_TRACE(grade);
        const char g = grade == 0 ? '0' : '-';
        struct Case {
            const char* key;
            const char *add, *edit, *del;
        };
        for (const Case& c :
             {Case{"T305", "新增公司事务", "编辑公司事务", "删除公司事务"},
              Case{"T315", "新增公司事务", "编辑公司事务", "删除公司事务"},
              Case{"T416", "新增快递", "编辑快递", "删除快递"}, Case{"T516", nullptr, nullptr, nullptr}}) {
            SCOPED_TRACE(c.key);
            auto s = TreeMenuSetup(c.key, grade, true);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->menu, "mnuRight");
            Check(*s, {{"mnuRightView", 'v', '-', nullptr},
                       {"mnuRight_separator1", 'h', '-', nullptr},
                       {"mnuRight_separator2", 'v', '-', nullptr},
                       {"mnuRightCopyPic", 'h', '-', nullptr},
                       {"mnuRightAdd", 'v', g, c.add},
                       {"mnuRightEdit", 'v', g, c.edit},
                       {"mnuRightDel", 'v', g, c.del},
                       {"mnuRightGoodsDel", 'h', '-', nullptr},
                       {"mnuRightSendCommon", 'h', '-', nullptr}});
        }
        auto s = TreeMenuSetup("G3", grade, false);
        ASSERT_TRUE(s);
        Check(*s, {{"mnuRightAdd", 'v', g, "新增知识"},
                   {"mnuRight_separator3", 'v', '-', nullptr},
                   {"mnuRightGoodsAdd", 'v', g, nullptr},
                   {"mnuRightGoodsEdit", 'v', g, nullptr},
                   {"mnuRightGoodsDel", 'v', g, nullptr},
                   {"mnuRightView", 'h', '-', nullptr},
                   {"mnuRightEdit", 'h', '-', nullptr},
                   {"mnuRightDel", 'h', '-', nullptr},
                   {"mnuRightSendCommon", 'h', '-', nullptr}});
    }
}

TEST(QueryMenu, EachRowKind)
{
    EXPECT_FALSE(QueryMenuSetup("", 1, false).has_value());    // count row or nothing selected
    EXPECT_FALSE(QueryMenuSetup("K1", 1, false).has_value());  // not a row key
    for (int16_t grade : {0, 1}) {
        for (bool pic : {false, true}) {
            SCOPED_TRACE(std::string("grade ") + std::to_string(grade) + (pic ? " pic" : ""));
            const char g = grade == 0 ? '0' : '-';
            const char p = pic ? '1' : '0';
            auto w = QueryMenuSetup("W3", grade, pic);
            ASSERT_TRUE(w);
            EXPECT_EQ(w->menu, "mnuRightQuery");
            Check(*w, {{"mnuRightQuery_separator1", 'v', '-', nullptr},
                       {"mnuRightQueryCopyPic", 'v', p, nullptr},
                       {"mnuRightQueryCopyPicFile", 'v', p, nullptr},
                       {"mnuRightQueryView", '-', '-', nullptr},
                       {"mnuRightQueryEdit", '-', g, "编辑知识"},
                       {"mnuRightQueryDel", '-', g, "删除知识"}});
            auto c = QueryMenuSetup("C13", grade, pic);
            ASSERT_TRUE(c);
            Check(*c, {{"mnuRightQuery_separator1", 'h', '-', nullptr},
                       {"mnuRightQueryCopyPic", 'h', '-', nullptr},
                       {"mnuRightQueryEdit", '-', g, "编辑公司事务"},
                       {"mnuRightQueryDel", '-', g, "删除公司事务"}});
            auto e = QueryMenuSetup("E03", grade, pic);
            ASSERT_TRUE(e);
            Check(*e, {{"mnuRightQueryCopyPicFile", 'h', '-', nullptr},
                       {"mnuRightQueryEdit", '-', g, "编辑快递"},
                       {"mnuRightQueryDel", '-', g, "删除快递"}});

            struct Panel {
                const char* key;
                const char* menu;
                std::vector<const char*> copies;
                bool gradeLimited;
                bool pictureCopies;
            };
            for (const Panel& pm :
                 {Panel{"S1", "mnuSimple", {"mnuSimpleCopy"}, true, false},
                  Panel{"F1", "mnuRightFile", {"mnuRightFileCopyFile"}, true, false},
                  Panel{"L1", "mnuToolsPlus", {"mnuToolsPlusCopyFile"}, false, false},
                  Panel{"P1", "mnuPersonal", {"mnuPersonalCopyPic", "mnuPersonalCopyPicFile"}, false, true}}) {
                SCOPED_TRACE(pm.key);
                auto s = QueryMenuSetup(pm.key, grade, pic);
                ASSERT_TRUE(s);
                EXPECT_EQ(s->menu, pm.menu);
                const QString m = pm.menu;
                const char onOff = pm.gradeLimited && grade == 0 ? '0' : '1';
                Check(*s, {{qPrintable(m + "View"), 'v', '-', nullptr},
                           {qPrintable(m + "_separator1"), 'v', '-', nullptr},
                           {qPrintable(m + "_separator2"), 'v', '-', nullptr},
                           {qPrintable(m + "NewType"), 'h', '-', nullptr},
                           {qPrintable(m + "_separator3"), 'h', '-', nullptr},
                           {qPrintable(m + "New"), 'h', '-', nullptr},
                           {qPrintable(m + "Edit"), '-', onOff, nullptr},
                           {qPrintable(m + "Del"), '-', onOff, nullptr}});
                for (const char* copy : pm.copies)
                    Check(*s, {{copy, 'v', pm.pictureCopies ? p : '-', nullptr}});
            }
        }
    }
}

TEST(MenuStates, UnmentionedItemsKeepThePreviousPopupsState)
{
    MenuStateStore store;
    EXPECT_EQ(store.state("mnuRightAdd").caption, QStringLiteral("新增"));
    EXPECT_TRUE(store.state("mnuRightView").visible);
    // A common-list root hides View; a small category does not mention Edit's caption, so the
    // caption "编辑公司事务" an affair node set stays.
    store.apply(*TreeMenuSetup("T315", 1, false));
    store.apply(*TreeMenuSetup("G3", 1, false));
    EXPECT_EQ(store.state("mnuRightEdit").caption, QStringLiteral("编辑公司事务"));
    EXPECT_FALSE(store.state("mnuRightEdit").visible);
    EXPECT_TRUE(store.state("mnuRightGoodsAdd").visible);
    // The query list's menu: a courier row hides the copy items; the View item is never touched.
    store.apply(*QueryMenuSetup("E13", 1, false));
    EXPECT_FALSE(store.state("mnuRightQueryCopyPic").visible);
    store.apply(*QueryMenuSetup("W1", 1, true));
    EXPECT_TRUE(store.state("mnuRightQueryCopyPic").visible);
    EXPECT_TRUE(store.state("mnuRightQueryCopyPic").enabled);
    // Grade 0: an item once switched off stays off through every later popup.
    MenuStateStore ordinary;
    for (const char* key : {"K1", "C1", "T305", "G1", "I1", "I2", "T201"}) {
        ordinary.apply(*TreeMenuSetup(key, 0, true));
        EXPECT_FALSE(ordinary.state("mnuRightAdd").enabled) << key;
    }
    EXPECT_FALSE(ordinary.state("mnuRightGoodsTypeAdd").enabled);
    EXPECT_FALSE(ordinary.state("mnuRightSendCommon").enabled);
    for (const auto& [item, caption] : MenuDesignItems("mnuPersonal"))
        EXPECT_TRUE(ordinary.has(item)) << qPrintable(item);
}

// The entry menus of the four panel lists, as the store shows them after the popup: both states,
// with and without categories, for a manager and an ordinary user.
TEST(PanelListMenu, RowsAndEmptyStatesByGrade)
{
    struct Row {
        PanelKind panel;
        bool empty;
        int64_t categories;
        int16_t grade;
        bool picture;
        // visible / enabled of: View, Copy (first copy item), NewType, New, Edit, Del
        const char* visible;
        const char* enabled;
    };
    const Row rows[] = {
        {PanelKind::Simple, true, 0, 1, false, "hhvvvv", "11-000"},
        {PanelKind::Simple, true, 3, 1, false, "hhhvvv", "11-100"},
        {PanelKind::Simple, true, 3, 0, false, "hhhvvv", "110000"},
        {PanelKind::Simple, false, 0, 1, false, "vvhvvv", "11-111"},
        {PanelKind::File, false, 0, 0, false, "vvhvvv", "11-000"},
        {PanelKind::Tools, false, 0, 0, false, "vvhvvv", "11-111"},
        {PanelKind::Tools, true, 0, 0, false, "hhvvvv", "11-000"},
        {PanelKind::Personal, false, 0, 1, false, "vvhvvv", "10-111"},
        {PanelKind::Personal, false, 0, 0, true, "vvhvvv", "11-111"},
    };
    for (const Row& r : rows) {
        MenuStateStore store;
        const MenuSetup s = PanelListMenuSetup(r.panel, r.empty, r.categories, r.grade, r.picture);
        store.apply(s);
        const auto design = MenuDesignItems(s.menu);
        ASSERT_FALSE(design.isEmpty());
        const QString m = s.menu;
        const QString copy = design[2].first;  // the first copy item follows View and its separator
        const QString items[6] = {m + "View", copy, m + "NewType", m + "New", m + "Edit", m + "Del"};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(qPrintable(items[i] + QString(" row of ") + m));
            ASSERT_TRUE(store.has(items[i]));
            EXPECT_EQ(store.state(items[i]).visible, r.visible[i] == 'v');
            if (r.enabled[i] != '-') {
                EXPECT_EQ(store.state(items[i]).enabled, r.enabled[i] == '1');
            }
        }
    }
    // The second copy item of the private list follows the picture too; the captions never change.
    MenuStateStore store;
    store.apply(PanelListMenuSetup(PanelKind::Personal, false, 0, 1, false));
    EXPECT_FALSE(store.state("mnuPersonalCopyPicFile").enabled);
    EXPECT_EQ(store.state("mnuSimpleNew").caption, QStringLiteral("新增简洁"));
    EXPECT_EQ(PanelListMenu(PanelKind::File), QStringLiteral("mnuRightFile"));
}

TEST(BarMenus, ButtonAndFreeSpaceMenusByGrade)
{
    // A category button of a panel bar: all four items on, off for grade 0 on phrases and files.
    struct ButtonRow {
        PanelKind panel;
        int16_t grade;
        bool on;
        const char* first;
    };
    for (const ButtonRow& r : {ButtonRow{PanelKind::Simple, 0, false, "mnuSimpleTypeNewSimple"},
                               ButtonRow{PanelKind::File, 0, false, "mnuFileTypeNewFile"},
                               ButtonRow{PanelKind::Tools, 0, true, "mnuToolsTypeNewTools"},
                               ButtonRow{PanelKind::Personal, 1, true, "mnuPersonalTypeNewPersonal"},
                               ButtonRow{PanelKind::Simple, 1, true, "mnuSimpleTypeNewSimple"}}) {
        MenuStateStore store;
        const MenuSetup s = BarButtonMenuSetup(r.panel, r.grade);
        store.apply(s);
        for (const QString& item : {QString(r.first), s.menu + "New", s.menu + "Edit", s.menu + "Del"}) {
            ASSERT_TRUE(store.has(item)) << qPrintable(item);
            EXPECT_EQ(store.state(item).enabled, r.on) << qPrintable(item);
        }
    }
    // The free space: only New category on, and off for grade 0 on big, small, phrase, file bars.
    for (int bar = 0; bar < 6; ++bar)
        for (int16_t grade : {int16_t(0), int16_t(1)}) {
            MenuStateStore store;
            const MenuSetup s = BarFreeSpaceMenuSetup(bar, grade);
            store.apply(s);
            const bool limited = bar <= 3;
            for (const auto& [item, caption] : MenuDesignItems(s.menu)) {
                if (caption.isEmpty())
                    continue;
                const bool isNew = item == s.menu + "New";
                EXPECT_EQ(store.state(item).enabled, isNew && !(limited && grade == 0))
                    << qPrintable(item) << " grade " << grade;
            }
        }
    EXPECT_EQ(MenuDesignItems("mnuLvLittleType").size(), 3);
    EXPECT_EQ(MenuDesignItems("mnuToolsType").at(2).second, QStringLiteral("新增分类"));
}
