// The menu form on the offscreen platform: its seventeen menus with their items, item states that
// last between popups, the quick-search bar's menu by kind and grade, the main window's manage,
// About and tray menus popped through it, a chosen item's command, the file choosers, the skin
// pictures, and the program's host of the commands over a real main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <QTreeWidget>

#include "app/globals.h"
#include "controls/kind_pictures.h"
#include "bar/frm_query.h"
#include "bar/query_bar_logic.h"
#include "bar/query_bar_tracker.h"
#include "data/database.h"
#include "maintenance/frm_skin_menu.h"
#include "program/program_menu_host.h"
#include "menu_command_fakes.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_fixture.h"
#include "main_logic/main_layout.h"

namespace {

// What a popup showed (its items as they were at that moment) and where.
struct Shown {
    struct Item {
        bool visible, enabled;
        QString text;
    };
    QString menu;
    QPoint at;
    QMap<QString, Item> items;
    bool visible(const char* item) const { return items.value(item).visible; }
    bool enabled(const char* item) const { return items.value(item).enabled; }
    QString text(const char* item) const { return items.value(item).text; }
};

// The form with a menu runner that records each popup and chooses `choose` (none when empty).
struct FormFixture {
    explicit FormFixture(const Services& services) : form(services, &host)
    {
        form.SetMenuRunner([this](QMenu& menu, const QPoint& at) -> QAction* {
            Shown s{menu.objectName(), at, {}};
            for (QAction* a : menu.actions())
                s.items.insert(a->objectName(), {a->isVisible(), a->isEnabled(), a->text()});
            shown << s;
            timerOnDuringPopup << (window && window->tmrPos()->isActive());
            return choose.isEmpty() ? nullptr : form.Item(choose);
        });
    }
    RecordingMenuHost host;
    frmSkinMenu form;
    QList<Shown> shown;
    QList<bool> timerOnDuringPopup;
    QString choose;
    frmMain* window = nullptr;
};

class MenuFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        EnsureDatabases();
        ts.run.bottomEditForm = 0;
    }
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
};

TEST_F(MenuFormTest, HoldsTheSeventeenMenusWithTheirItemsInOrder)
{
    // menu, root caption, items in order ("-name" a separator, else "name caption").
    struct Menu {
        const char* name;
        const char* root;
        const char* items;
    };
    const Menu menus[] = {
        {"mnuManage", "管理",
         "mnuManageType 大类|mnuManageGoods 小类|mnuManageKnowledge 知识库|-mnuManage_separator1|"
         "mnuManageAffairs 公司事务|mnuManageExpress 快递|-mnuManage_separator2|mnuManageSimple 简洁|"
         "mnuManageSimpleType 简洁分类|-mnuManage_separator3|mnuManageFile 文件|mnuManageFileType 文件分类|"
         "-mnuManage_separator4|mnuManageTools 工具|mnuManageToolsType 工具分类|-mnuManage_separator5|"
         "mnuManagePersonal 私人|mnuManagePersonalType 私人分类|-mnuManage_separator6|"
         "mnuManageCustomSort 自定义排序|mnuManageUser 用户管理|-mnuManage_separator7|mnuManageExport 导出到Excel|"
         "mnuManageImport 从Excel导入"},
        {"mnuRight", "右键",
         "mnuRightView 查看|-mnuRight_separator1|mnuRightCopyPic 复制图片|mnuRightCopyPicFile 复制文件|"
         "-mnuRight_separator2|mnuRightAdd 新增|mnuRightEdit 编辑|mnuRightDel 删除|-mnuRight_separator3|"
         "mnuRightGoodsAdd 新增小类|mnuRightGoodsEdit 编辑小类|mnuRightGoodsDel 删除小类|-mnuRight_separator4|"
         "mnuRightSendCommon 移入常用"},
        {"mnuRightGoodsType", "大类",
         "mnuRightGoodsTypeAddGoods 新增小类|-mnuGoodsType_separator1|mnuRightGoodsTypeAdd 新增大类|"
         "mnuRightGoodsTypeEdit 编辑大类|mnuRightGoodsTypeDel 删除大类"},
        {"mnuRightQuery", "右键Query",
         "mnuRightQueryView 查看|-mnuRightQuery_separator1|mnuRightQueryCopyPic 复制图片|"
         "mnuRightQueryCopyPicFile 复制文件|-mnuRightQuery_separator2|mnuRightQueryEdit 编辑|mnuRightQueryDel 删除"},
        {"mnuRightBottomQuery", "右键底部查询",
         "mnuRightBottomQueryEdit 编辑|-mnuRightBottomQuery_separator1|mnuRightBottomQueryCopy 复制|"
         "mnuRightBottomQueryCopyFile 复制文件"},
        {"mnuSimple", "简洁",
         "mnuSimpleView 查看|-mnuSimple_separator1|mnuSimpleCopy 复制|-mnuSimple_separator2|"
         "mnuSimpleNewType 新增分类|-mnuSimple_separator3|mnuSimpleNew 新增简洁|mnuSimpleEdit 编辑简洁|"
         "mnuSimpleDel 删除简洁"},
        {"mnuRightFile", "右键文件",
         "mnuRightFileView 查看|-mnuRightFile_separator1|mnuRightFileCopyFile 复制文件|-mnuRightFile_separator2|"
         "mnuRightFileNewType 新增分类|-mnuRightFile_separator3|mnuRightFileNew 新增文件|"
         "mnuRightFileEdit 编辑文件|mnuRightFileDel 删除文件"},
        {"mnuToolsPlus", "工具Plus",
         "mnuToolsPlusView 查看|-mnuToolsPlus_separator1|mnuToolsPlusCopyFile 复制文件|-mnuToolsPlus_separator2|"
         "mnuToolsPlusNewType 新增分类|-mnuToolsPlus_separator3|mnuToolsPlusNew 新增工具|"
         "mnuToolsPlusEdit 编辑工具|mnuToolsPlusDel 删除工具"},
        {"mnuPersonal", "私人",
         "mnuPersonalView 查看|-mnuPersonal_separator1|mnuPersonalCopyPic 复制图片|mnuPersonalCopyPicFile 复制文件|"
         "-mnuPersonal_separator2|mnuPersonalNewType 新增分类|-mnuPersonal_separator3|mnuPersonalNew 新增知识|"
         "mnuPersonalEdit 编辑知识|mnuPersonalDel 删除知识"},
        {"mnuLvBigType", "右键查询大类",
         "mnuLvBigTypeNewLittle 新增小类|-mnuLvBigType_separator1|mnuLvBigTypeNew 新增大类|"
         "mnuLvBigTypeEdit 编辑大类|mnuLvBigTypeDel 删除大类"},
        {"mnuLvLittleType", "右键查询小类",
         "mnuLvLittleTypeNew 新增小类|mnuLvLittleTypeEdit 编辑小类|mnuLvLittleTypeDel 删除小类"},
        {"mnuSimpleType", "简洁分类",
         "mnuSimpleTypeNewSimple 新增简洁|-mnuSimpleType_separator1|mnuSimpleTypeNew 新增分类|"
         "mnuSimpleTypeEdit 编辑分类|mnuSimpleTypeDel 删除分类"},
        {"mnuFileType", "文件分类",
         "mnuFileTypeNewFile 新增文件|-mnuFileType_separator1|mnuFileTypeNew 新增分类|mnuFileTypeEdit 编辑分类|"
         "mnuFileTypeDel 删除分类"},
        {"mnuToolsType", "工具分类",
         "mnuToolsTypeNewTools 新增工具|-mnuToolsType_separator1|mnuToolsTypeNew 新增分类|"
         "mnuToolsTypeEdit 编辑分类|mnuToolsTypeDel 删除分类"},
        {"mnuPersonalType", "私人分类",
         "mnuPersonalTypeNewPersonal 新增知识|-mnuPersonalType_separator1|mnuPersonalTypeNew 新增分类|"
         "mnuPersonalTypeEdit 编辑分类|mnuPersonalTypeDel 删除分类"},
        {"mnuTray", "托盘", "mnuTrayShow 显示|mnuTrayExit 退出"},
        {"mnuAbout", "关于",
         "mnuAboutNotepad 记事本|mnuAboutCalc 计算器|mnuAboutSoftDir 软件目录|-mnuAbout_separator1|"
         "mnuAboutBackup 数据备份|mnuAboutRestore 数据恢复|mnuAboutCompact 数据压缩|-mnuAbout_separator3|"
         "mnuAboutBackupPer 数据备份(私人)|mnuAboutRestorePer 数据恢复(私人)|mnuAboutCompactPer 数据压缩(私人)|"
         "-mnuAbout_separator4|mnuAboutExportPer 导出Excel(私人)|mnuAboutImportPer 导入Excel(私人)|"
         "-mnuAbout_separator5|mnuAboutImport 导入Excel|-mnuAbout_separator6|mnuAboutFeedback 问题反馈|"
         "mnuAboutPelqo Quorvel官网|mnuAboutAbout 关于软件"},
    };
    frmSkinMenu form(ts.services);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("皮肤图片 和 菜单"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.findChildren<QMenu*>().size(), int(std::size(menus)));
    MenuStateStore store;
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.name);
        QMenu* menu = form.Menu(m.name);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(m.root));
        const QStringList items = QString::fromUtf8(m.items).split('|');
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            const bool separator = items[i].startsWith('-');
            const QString name = separator ? items[i].mid(1) : items[i].section(' ', 0, 0);
            EXPECT_EQ(actions[i]->objectName(), name);
            EXPECT_EQ(actions[i]->isSeparator(), separator) << qPrintable(name);
            if (!separator) {
                EXPECT_EQ(actions[i]->text(), items[i].section(' ', 1)) << qPrintable(name);
            }
            // The one store knows every item with its design state.
            ASSERT_TRUE(store.has(name)) << qPrintable(name);
            EXPECT_TRUE(store.state(name).visible && store.state(name).enabled);
            EXPECT_EQ(form.Item(name), actions[i]);
        }
    }
}

TEST_F(MenuFormTest, ItemStatesLastBetweenPopupsAndASetupChangesOnlyWhatItNames)
{
    FormFixture f(ts.services);
    auto popup = [&](const char* menu) { f.form.PopupMenu(menu, QPoint(5, 6)); };
    // A knowledge node without a picture for an ordinary user, then a small category for a manager,
    // which says nothing of the copy items nor switches Add on: they stay off, and the captions
    // the node set stay.
    f.form.Apply(*TreeMenuSetup("K7", 0, false));
    popup("mnuRight");
    f.form.Apply(*TreeMenuSetup("G3", 1, false));
    popup("mnuRight");
    ASSERT_EQ(f.shown.size(), 2);
    const Shown& s = f.shown[1];
    EXPECT_EQ(s.at, QPoint(5, 6));
    EXPECT_FALSE(s.visible("mnuRightCopyPic"));
    EXPECT_FALSE(s.enabled("mnuRightCopyPic"));
    EXPECT_TRUE(s.visible("mnuRightGoodsAdd"));
    EXPECT_FALSE(s.enabled("mnuRightAdd"));  // off since the first popup: no setup switched it on
    EXPECT_EQ(s.text("mnuRightDel"), QStringLiteral("删除知识"));
    // SetItemEnabled touches its item only; another menu's items keep their starting states.
    f.form.SetItemEnabled("mnuAboutBackup", false);
    popup("mnuAbout");
    EXPECT_FALSE(f.shown[2].enabled("mnuAboutBackup"));
    EXPECT_TRUE(f.shown[2].enabled("mnuAboutBackupPer"));
    EXPECT_TRUE(f.shown[2].visible("mnuAbout_separator1"));
    EXPECT_EQ(f.shown[2].text("mnuAboutBackup"), QStringLiteral("数据备份"));
    // A name that is not a menu pops nothing.
    popup("mnuNothing");
    EXPECT_EQ(f.shown.size(), 3);
}

// The quick-search bar's list menu by kind, grade and picture, popped one after another through
// the one form: nothing an earlier kind set shows through.
TEST_F(MenuFormTest, BarListMenuByKindAndGrade)
{
    struct Row {
        char kind;
        int grade;
        bool picture;
        const char* shown;    // Edit, separator, Copy, CopyFile: v shown, h hidden
        const char* enabled;  // of the shown ones, in the same places ('-' hidden)
        const char* copyCaption;
    };
    const Row rows[] = {
        {'W', 1, true, "vvvv", "1111", "复制图片"},  {'S', 1, false, "vhhh", "1---", nullptr},
        {'W', 0, false, "vvvv", "0-00", "复制图片"}, {'F', 0, false, "vvvh", "0-1-", "复制文件"},
        {'P', 0, false, "vvvv", "1-00", "复制图片"}, {'L', 0, false, "vvvh", "1-1-", "复制文件"},
        {'S', 0, false, "vhhh", "0---", nullptr},   {'P', 1, true, "vvvv", "1-11", "复制图片"},
    };
    FormFixture f(ts.services);
    const char* items[] = {"mnuRightBottomQueryEdit", "mnuRightBottomQuery_separator1", "mnuRightBottomQueryCopy",
                           "mnuRightBottomQueryCopyFile"};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(1, r.kind) + " grade " + std::to_string(r.grade));
        f.form.Apply(BarListMenuSetup(BarPopupStates(QChar(r.kind), r.grade, r.picture)));
        f.form.PopupMenu("mnuRightBottomQuery", QPoint());
        const Shown& s = f.shown.last();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.visible(items[i]), r.shown[i] == 'v') << items[i];
            if (r.enabled[i] == '0' || r.enabled[i] == '1') {
                EXPECT_EQ(s.enabled(items[i]), r.enabled[i] == '1') << items[i];
            }
        }
        if (r.copyCaption) {
            EXPECT_EQ(s.text("mnuRightBottomQueryCopy"), QString::fromUtf8(r.copyCaption));
        }
    }
}

// A choice in a popup runs its item's command after the menu has closed: the shared commands with
// the main window's selection, the bar's fields and the form's txtKey; the manage items open their
// windows through the host; a disabled or unknown item runs nothing.
TEST_F(MenuFormTest, AChosenItemRunsItsCommand)
{
    FormFixture f(ts.services);
    QStringList ran;
    f.form.SetCommandRunner([&](const QString& item, MenuCommandContext& ctx) {
        ran << item + " " + ctx.sel.txtLvid + " " + (ctx.bar ? ctx.bar->txtLvid : "-") + " " +
                   QString::number(ctx.userGrade) + " " +
                   (ctx.categoryDelete == Settings::CategoryDelete::Nothing ? "nothing" : "deletes");
        ctx.txtKey = ctx.sel.txtLvid;
        return item.startsWith("mnuRightQuery");
    });
    ts.dataHost.selection.txtLvid = "W12";
    ts.dataHost.hasBar = true;
    ts.dataHost.barFields.txtLvid = "S4";
    g_UserGrade = 1;
    ts.config.SetText(SettingKey::TypeDelMode, "2");
    g_ExcelVersion = "error";  // the export item answers with its message box, not the save dialog

    struct Case {
        const char* menu;
        const char* choose;
        QStringList ran;
        QStringList opened;
    };
    const Case cases[] = {
        {"mnuRightQuery", "mnuRightQueryDel", {"mnuRightQueryDel W12 S4 1 nothing"}, {}},
        {"mnuManage", "mnuManageKnowledge", {"mnuManageKnowledge W12 S4 1 nothing"}, {"open frmKnowledge"}},
        {"mnuManage", "mnuManageCustomSort", {"mnuManageCustomSort W12 S4 1 nothing"}, {"open frmCustomSort"}},
        {"mnuManage", "mnuManageUser", {"mnuManageUser W12 S4 1 nothing"}, {"open frmUser"}},
        {"mnuManage", "mnuManageExport", {"mnuManageExport W12 S4 1 nothing"}, {}},
        {"mnuManage", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choose);
        ran.clear();
        f.host.log.clear();
        f.choose = c.choose;
        f.form.PopupMenu(c.menu, QPoint());
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(f.host.log, c.opened);
    }
    EXPECT_EQ(f.form.txtKey, "W12");
    // A disabled item: QMenu never returns one, and the form runs none.
    f.form.SetItemEnabled("mnuManageGoods", false);
    f.choose = "mnuManageGoods";
    ran.clear();
    f.host.log.clear();
    f.form.PopupMenu("mnuManage", QPoint());
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(f.host.log.isEmpty());
    // RunItem is the same road without a popup; the default runner is RunMenuCommand.
    FormFixture plain(ts.services);
    EXPECT_TRUE(plain.form.RunItem("mnuManageFileType"));
    EXPECT_FALSE(plain.form.RunItem("mnuNoSuchItem"));
    EXPECT_EQ(plain.host.log, QStringList{"open frmFileType"});
}

TEST_F(MenuFormTest, FileChoosersRememberTheLastFileChosen)
{
    frmSkinMenu form(ts.services);
    qvtest::FakeFilePicker& picker = ts.filePicker;
    qvui::FileDialogSetup setup;
    setup.title = "t";
    setup.filter = "Excel (*.xls)";
    for (FileChooser* chooser :
         {&form.CDialogImport, &form.CDialogImportPer, &form.CDialogBackup, &form.CDialogBackupPer}) {
        picker.chosen = "/data/a.xls";
        EXPECT_EQ(chooser->Choose(&picker, nullptr, setup), "/data/a.xls");
        picker.chosen.clear();  // a cancel keeps the name
        EXPECT_EQ(chooser->Choose(&picker, nullptr, setup), "");
        EXPECT_EQ(chooser->FileName(), "/data/a.xls");
        EXPECT_EQ(chooser->Choose(nullptr, nullptr, setup), "");
    }
    EXPECT_EQ(picker.filters.last(), "Excel (*.xls)");
    form.CDialogBackup.SetFileName("/b/corvix.dll");
    EXPECT_EQ(form.CDialogBackup.FileName(), "/b/corvix.dll");
    EXPECT_EQ(form.CDialogBackupPer.FileName(), "/data/a.xls");
}

TEST_F(MenuFormTest, SkinPicturesByName)
{
    struct Row {
        const char* name;
        QSize size;  // empty: no picture
    };
    const Row rows[] = {
        {"picBack", {318, 244}},   {"imgClose1", {33, 17}}, {"imgClose3", {33, 17}}, {"imgMin2", {25, 17}},
        {"imgGoUp1", {25, 17}},    {"imgCommon", {16, 16}}, {"imgFile", {16, 16}},   {"imgAffairs", {16, 16}},
        {"imgClose4", {}},         {"imgClose", {}},        {"imgSet", {16, 16}},          {"picNothing", {}},
    };
    for (const Row& r : rows) {
        const QPixmap p = frmSkinMenu::Picture(r.name);
        EXPECT_EQ(p.isNull(), r.size.isEmpty()) << r.name;
        if (!p.isNull()) {
            EXPECT_EQ(p.size(), r.size) << r.name;
        }
    }
    EXPECT_EQ(frmSkinMenu::Picture("imgPic").toImage(), qvskin::ImageListPicture(8, 16).toImage());
}

namespace {

// Why a picture would show nothing: null, fully transparent, or one colour all over; empty when
// it shows something.
QString EmptyReason(const QImage& img)
{
    if (img.isNull())
        return QStringLiteral("null");
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    bool seen = false;
    QRgb first = 0;
    bool twoColours = false;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            if (qAlpha(c) == 0)
                continue;
            if (!seen) {
                seen = true;
                first = c;
            } else if (c != first) {
                twoColours = true;
            }
        }
    if (!seen)
        return QStringLiteral("fully transparent");
    return twoColours ? QString() : QStringLiteral("a single colour");
}

// Pixels that two pictures of one size show clearly differently (over white, as the windows show
// them).
int DifferingPixels(const QImage& a, const QImage& b)
{
    auto onWhite = [](const QImage& img) {
        QImage out(img.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter(&out).drawImage(0, 0, img);
        return out;
    };
    const QImage x = onWhite(a), y = onWhite(b);
    int n = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            n += d > 48 ? 1 : 0;
        }
    return n;
}

// Rows of labelled pictures on one white sheet.
QImage PictureSheet(const QList<QList<QPair<QString, QImage>>>& rows)
{
    const int pad = 8, label = 12, cell = 84;
    int width = 0, height = pad;
    for (const auto& row : rows) {
        int w = pad, h = 0;
        for (const auto& [name, img] : row) {
            w += std::max(img.width(), cell) + pad;
            h = std::max(h, img.height());
        }
        width = std::max(width, w);
        height += h + label + 2 * pad;
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    int y = pad;
    for (const auto& row : rows) {
        int x = pad, h = 0;
        for (const auto& [name, img] : row) {
            // The title-bar buttons are drawn for the main window's blue band.
            if (name.startsWith("imgClose") || name.startsWith("imgMin") || name.startsWith("imgGoUp"))
                p.fillRect(QRect(QPoint(x, y), img.size()), QColor(0x2F, 0x7F, 0xD8));
            p.drawImage(x, y, img);
            h = std::max(h, img.height());
            x += std::max(img.width(), cell) + pad;
        }
        x = pad;
        for (const auto& [name, img] : row) {
            p.drawText(QRect(x, y + h + 2, std::max(img.width(), cell), label), Qt::AlignLeft, name);
            x += std::max(img.width(), cell) + pad;
        }
        y += h + label + 2 * pad;
    }
    return sheet;
}

}  // namespace

// Every picture the form names shows something, the kinds' pictures at each size the windows
// use (16: logos, manager lists and the sort tree; 22: the tool viewer's box; the main window's
// icon sizes); each of the windows' own kinds is told apart from every other kind at 16 pixels.
// With QV_SHOT_DIR set, all of them go onto one sheet, skin_pictures.png.
TEST_F(MenuFormTest, EveryNamedPictureIsDrawnAndTheKindsLookApart)
{
    QList<int> sizes{16, 22};
    for (Settings::FontSize font : {Settings::FontSize::Small, Settings::FontSize::Middle, Settings::FontSize::Big})
        if (!sizes.contains(FontSizeFor(font).iconSize))
            sizes << FontSizeFor(font).iconSize;
    QList<QList<QPair<QString, QImage>>> sheet{{}, {}};
    for (const QString& name : frmSkinMenu::PictureNames()) {
        const QImage img = frmSkinMenu::Picture(name).toImage();
        EXPECT_EQ(EmptyReason(img), QString()) << name.toStdString();
        if (!qvskin::KindPictureNames().contains(name))
            sheet[name == "picBack" ? 0 : 1].append({name, img});
    }
    for (const int size : sizes) {
        QList<QPair<QString, QImage>> row;
        for (const QString& name : qvskin::KindPictureNames()) {
            const QImage img = qvskin::KindPicture(name, size).toImage();
            EXPECT_EQ(img.size(), QSize(size, size)) << name.toStdString();
            EXPECT_EQ(EmptyReason(img), QString()) << name.toStdString() << " at " << size;
            row.append({size == 16 ? name : QString::number(size), img});
        }
        sheet.append(row);
    }
    // The image list's twelve come first; the nine after them are the windows' own kinds.
    const QStringList kinds = qvskin::KindPictureNames();
    for (int i = 12; i < kinds.size(); ++i) {
        for (int j = 0; j < kinds.size(); ++j) {
            if (j == i)
                continue;
            EXPECT_GE(DifferingPixels(qvskin::KindPicture(kinds[i]).toImage(), qvskin::KindPicture(kinds[j]).toImage()),
                      24)
                << kinds[i].toStdString() << " and " << kinds[j].toStdString();
        }
    }
    EXPECT_TRUE(frmSkinMenu::Picture("imgNothing").isNull());
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
        const QImage img = PictureSheet(sheet);
        ASSERT_TRUE(img.save(qvtest::ShotDir() + "/skin_pictures.png"));
        ASSERT_TRUE(img.scaled(img.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(qvtest::ShotDir() + "/skin_pictures_x3.png"));
    }
}

// The main window with the form as its menus: the manage menu at the button's lower-left corner
// with every item on, the About menu with the shared database's items off for grade 0, the tray
// menu; the screen-edge timer is off while the manage and About menus are open.
TEST_F(MenuFormTest, MainWindowPopsItsMenusThroughTheForm)
{
    for (int16_t grade : {int16_t(1), int16_t(0)}) {
        SCOPED_TRACE(grade);
        g_UserGrade = grade;
        FormFixture f(ts.services);  // each grade starts from a fresh menu form
        ts.services.menus = &f.form;
        frmMain w(ts.services);
        f.window = &w;
        w.Form_Load();
        w.btnManage_Click();
        w.btnAbout_Click();
        w.trayNotify1_MouseDown(2);
        ts.services.menus = nullptr;
        ASSERT_EQ(f.shown.size(), 3);
        EXPECT_EQ(f.shown[0].menu, "mnuManage");
        JcButton* manage = w.Button("btnManage");
        EXPECT_EQ(f.shown[0].at, manage->mapToGlobal(QPoint(0, manage->height())));
        EXPECT_EQ(f.shown[0].items.size(), 24);
        for (auto it = f.shown[0].items.cbegin(); it != f.shown[0].items.cend(); ++it)
            EXPECT_TRUE(it->visible && it->enabled) << qPrintable(it.key());
        EXPECT_EQ(f.shown[1].menu, "mnuAbout");
        for (const char* item : {"mnuAboutBackup", "mnuAboutRestore", "mnuAboutCompact", "mnuAboutImport"})
            EXPECT_EQ(f.shown[1].enabled(item), grade != 0) << item;
        for (const char* item : {"mnuAboutBackupPer", "mnuAboutRestorePer", "mnuAboutCompactPer", "mnuAboutSoftDir",
                                 "mnuAboutImportPer", "mnuAboutAbout"})
            EXPECT_TRUE(f.shown[1].enabled(item)) << item;
        EXPECT_EQ(f.shown[2].menu, "mnuTray");
        EXPECT_EQ(f.timerOnDuringPopup.mid(0, 2), (QList<bool>{false, false}));
        EXPECT_TRUE(w.tmrPos()->isActive());
    }
}

// The quick-search bar pops its list's menu through the form with the states of the row's kind.
TEST_F(MenuFormTest, BarListMenuPopsThroughTheForm)
{
    FormFixture f(ts.services);
    ts.services.menus = &f.form;
    g_UserGrade = 1;
    frmMain w(ts.services);
    f.window = &w;
    w.Form_Load();
    QueryBarTracker tracker(ts.services);
    tracker.QueryTick(w);
    ASSERT_TRUE(tracker.HasBar());
    ASSERT_TRUE(tracker.Bar().popupMenu);
    const bool timerBefore = w.tmrPos()->isActive();
    tracker.Bar().popupMenu(BarPopupStates(QChar('F'), 1, false), QPoint(30, 40));
    ASSERT_EQ(f.shown.size(), 1);
    EXPECT_EQ(f.shown[0].menu, "mnuRightBottomQuery");
    EXPECT_EQ(f.shown[0].at, QPoint(30, 40));
    EXPECT_EQ(f.shown[0].text("mnuRightBottomQueryCopy"), QStringLiteral("复制文件"));
    EXPECT_FALSE(f.shown[0].visible("mnuRightBottomQueryCopyFile"));
    // The bar's menu leaves the screen-edge timer alone.
    EXPECT_EQ(f.timerOnDuringPopup[0], timerBefore);
}

// The program's host over a real main window: a list's selection taken again from its current row
// or emptied without one (nothing synthesised), windows by name, the clipboard through the desktop.
TEST_F(MenuFormTest, ProgramHostReselectsFromTheCurrentRowAndOpensWindowsByName)
{
    InsertRowShared("knowledge", {{"name", "甲"}, {"description", "一"}});
    const qint64 second = InsertRowShared("knowledge", {{"name", "乙"}, {"description", "二"}});
    qvtest::StartOnTab(ts.config, "2", "1");
    frmMain w(ts.services);
    w.Form_Load();
    ts.dataHost.main = &w;
    ts.dataHost.mainHost = &w;
    ProgramMenuHost host(ts.services);
    BrowseSelection& sel = w.Selection();
    BrowseListView* list = w.List("lvQuery");
    ASSERT_NE(list, nullptr);
    w.FinishStartLoads();
    ASSERT_GE(list->listModel()->rowCount(), 3);

    int row = 0;
    for (int i = 1; i <= list->listModel()->rowCount(); ++i)
        if (list->listModel()->row(i).key == "W" + QString::number(second))
            row = i;
    ASSERT_GT(row, 0);
    list->setCurrentRow(row);
    sel.txtLvid = "stale";
    host.Reselect(BrowseList::Query);
    EXPECT_EQ(sel.txtLvid, "W" + QString::number(second));
    EXPECT_EQ(sel.txtLvCaption, QStringLiteral("乙"));
    EXPECT_EQ(sel.g_TreeItemOpenFrom, OpenFrom::Query);

    list->setCurrentRow(0);
    sel.txtLv2id = "S1";
    host.Reselect(BrowseList::Query);
    EXPECT_TRUE(sel.txtLvid.isEmpty());
    EXPECT_TRUE(sel.txtLvCaption.isEmpty());
    EXPECT_TRUE(sel.txtLvDescribe.isEmpty());
    EXPECT_EQ(sel.txtLv2id, "S1");  // another list's fields stay
    for (BrowseList other : {BrowseList::Simple, BrowseList::File, BrowseList::Tools, BrowseList::Personal}) {
        BrowseSelection s;
        s.txtLv2id = s.txtLv2Caption = s.txtLvFileid = s.txtLvToolid = s.txtPersonalId = s.txtLvid = "x";
        ClearListSelection(s, other);
        EXPECT_EQ(s.txtLvid, "x");
        const QString* field = other == BrowseList::Simple ? &s.txtLv2id
                               : other == BrowseList::File ? &s.txtLvFileid
                               : other == BrowseList::Tools ? &s.txtLvToolid
                                                            : &s.txtPersonalId;
        EXPECT_TRUE(field->isEmpty());
    }

    EXPECT_FALSE(host.OpenWindow("frmNothing"));
    EXPECT_FALSE(host.WindowOpen("frmMain"));
    w.setObjectName("frmMain");
    w.show();
    EXPECT_TRUE(host.WindowOpen("frmMain"));
    host.SetClipboardText("hello");
    EXPECT_EQ(ts.desktop.clipboardText, "hello");
    host.RebuildCategoryBar(CategoryBar::Little, 7);
    ASSERT_EQ(ts.dataHost.rebuilt.size(), 1u);
    EXPECT_EQ(ts.dataHost.rebuilt[0].second, 7);
    // Nothing was synthesised on the way.
    EXPECT_TRUE(ts.desktop.KeyLog().isEmpty());
}

}  // namespace
