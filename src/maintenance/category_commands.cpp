// The category commands of the tree (the small-category items of mnuRight, mnuRightGoodsType) and
// of the category bars' menus. The deletes are the category managers' own workflows
// (DeleteKnowledgeCategory, DeletePanelCategory) with the texts of these menus.
#include <QHash>
#include <QSqlRecord>

#include "app/globals.h"
#include "app/messages.h"
#include "data/database.h"
#include "knowledge/knowledge_category_delete.h"
#include "maintenance/category_commands.h"
#include "browse/entry_keys.h"
#include "categories/category_delete.h"
#include "categories/category_kinds.h"

namespace {

using Level = KnowledgeCategoryLevel;

// Where a small- or big-category window takes its category from: the tree's key or the bar's id
// boxes (txtBigid, txtLittleid).
enum class Source {
    Tree,
    Bar
};

// The texts of the tree's and bars' knowledge category deletes.
const CategoryTexts& MenuTexts(Level level)
{
    static const CategoryTexts big = [] {
        CategoryTexts t;
        t.selectToDelete = QStringLiteral("请选择要删除的大类!");
        t.deleteRecordsFirst = QStringLiteral("请先删除此大类下所有小类!");
        t.confirmDelete = QStringLiteral("您确认要删除此大类吗?");
        t.confirmDeleteWithRecords = QStringLiteral("此大类下的所有小类包括知识将被\r\n一起删除,您确定要删除此大类吗?");
        return t;
    }();
    static const CategoryTexts small = [] {
        CategoryTexts t;
        t.selectToDelete = QStringLiteral("请选择要删除的小类!");
        t.deleteRecordsFirst = QStringLiteral("请先删除此小类下的所有记录!");
        t.confirmDelete = QStringLiteral("您确认要删除此小类吗?");
        t.confirmDeleteWithRecords = QStringLiteral("此小类下的所有记录将被一起删除,\r\n您确定要删除此小类吗?");
        return t;
    }();
    return level == Level::Big ? big : small;
}

CategoryDeleteDialogue Dialogue(MenuCommandContext& ctx)
{
    return {[&ctx](const QString& q) { return ctx.messages.Confirm(q) == QLatin1String("yes"); },
            [&ctx](const QString& m) { ctx.messages.Message(m); }};
}

// The outcome of a delete in the main window: its views, its fields and its bars.
CategoryDeleteViews MainWindowViews(MenuCommandContext& ctx, bool emptyIdBox)
{
    CategoryDeleteViews v;
    v.views = ctx.views;
    v.selection = &ctx.sel;
    v.emptyIdBox = emptyIdBox;
    v.rebuildBar = [&ctx](CategoryBar bar, qint64 bigId) { ctx.host.RebuildCategoryBar(bar, bigId); };
    v.run = ctx.run;
    return v;
}

// The tree's key, copied into the menu form's txtKey; trimmed.
QString TreeKey(MenuCommandContext& ctx)
{
    ctx.txtKey = ctx.sel.txtKey;
    return ctx.txtKey.trimmed();
}

// Opens a small- or big-category window that reads its category from `source`: g_GoodsOpenFrom
// says which while the window is open (the tree or the bars) and is given back afterwards,
// so a bar's window never takes the category of the tree's last selection.
void OpenCategoryWindow(MenuCommandContext& ctx, const QString& window, Source source)
{
    const CategoryFrom former = ctx.sel.g_GoodsOpenFrom;
    ctx.sel.g_GoodsOpenFrom = source == Source::Tree ? CategoryFrom::Tree : CategoryFrom::CategoryBar;
    ctx.host.OpenWindow(window);
    ctx.sel.g_GoodsOpenFrom = former;
}

// A tree command that opens a window for a key of the allowed kinds; the only root it takes is
// `root` (the knowledge root "I2").
void OpenForTreeKey(MenuCommandContext& ctx, KeyKinds allowed, const QString& window, int64_t root = 0)
{
    if (RefusedForGrade(ctx))
        return;
    const QString key = TreeKey(ctx);
    const std::optional<NodeKey> node = ParseNodeKey(key);
    if (!ParseItemId(key, allowed) || (node && node->prefix == QLatin1Char('I') && node->id != root))
        return;
    OpenCategoryWindow(ctx, window, Source::Tree);
}

// The category of a knowledge delete: from the tree's key (a key of the level's kind; another key
// deletes nothing) or from the bar's id box. Empty when there is nothing to delete; the message
// has been shown when the key or box names no category.
std::optional<KnowledgeCategoryToDelete> KnowledgeCategoryOf(Level level, const QString& source,
                                                             MenuCommandContext& ctx)
{
    KnowledgeCategoryToDelete what;
    what.level = level;
    std::optional<int64_t> id;
    if (source == QLatin1String("1")) {
        const QString key = TreeKey(ctx);
        if (!key.startsWith(level == Level::Big ? QStringLiteral("T2") : QStringLiteral("G")))
            return std::nullopt;
        id = ParseItemId(key, level == Level::Big ? KeyKinds(KeyKind::NodeBig) : KeyKinds(KeyKind::NodeGoods));
        what.nodeKey = key;  // the selected node
    } else {
        id = ParseItemId(level == Level::Big ? ctx.sel.txtBigid : ctx.sel.txtLittleid, KeyKind::PlainId);
    }
    if (!id) {
        ctx.messages.Message(MenuTexts(level).selectToDelete);
        return std::nullopt;
    }
    what.id = *id;
    return what;
}

void DeleteKnowledgeCategoryFrom(Level level, const QString& source, MenuCommandContext& ctx)
{
    if (RefusedForGrade(ctx))
        return;
    std::optional<KnowledgeCategoryToDelete> what = KnowledgeCategoryOf(level, source, ctx);
    if (!what)
        return;
    RunTrapped(ctx, [&] {
        if (level == Level::Small)
            what->bigId = getBigId(QString::number(what->id));
        DeleteKnowledgeCategory(*what, MenuTexts(level), ctx.categoryDelete, ctx.userGrade, Dialogue(ctx),
                                MainWindowViews(ctx, false));
    });
}

// What an item of a category bar's menu does.
enum class BarAction {
    Open,       // opens its window
    DeleteBig,  // DeleteBigCategory("2")
    DeleteSmall,
    DeletePanel  // the panel kind's category delete
};

struct BarItem {
    BarAction action;
    CategoryBar bar;
    QString window;  // Open: the window
};

const QHash<QString, BarItem>& BarItems()
{
    static const QHash<QString, BarItem> items = [] {
        QHash<QString, BarItem> h{
            {QStringLiteral("mnuLvBigTypeNewLittle"), {BarAction::Open, CategoryBar::Big, QStringLiteral("frmGoodsNew")}},
            {QStringLiteral("mnuLvBigTypeNew"), {BarAction::Open, CategoryBar::Big, QStringLiteral("frmGoodsTypeNew")}},
            {QStringLiteral("mnuLvBigTypeEdit"), {BarAction::Open, CategoryBar::Big, QStringLiteral("frmGoodsTypeEdit")}},
            {QStringLiteral("mnuLvBigTypeDel"), {BarAction::DeleteBig, CategoryBar::Big, {}}},
            {QStringLiteral("mnuLvLittleTypeNew"), {BarAction::Open, CategoryBar::Little, QStringLiteral("frmGoodsNew")}},
            {QStringLiteral("mnuLvLittleTypeEdit"), {BarAction::Open, CategoryBar::Little, QStringLiteral("frmGoodsEdit")}},
            {QStringLiteral("mnuLvLittleTypeDel"), {BarAction::DeleteSmall, CategoryBar::Little, {}}},
        };
        // The panel bars: "mnu" & stem & "Type" then "New" & entry, "New", "Edit", "Del".
        const struct {
            const char* stem;
            const char* entry;
            CategoryBar bar;
        } panels[] = {{"Simple", "Simple", CategoryBar::Simple},
                      {"File", "File", CategoryBar::File},
                      {"Tools", "Tools", CategoryBar::Tools},
                      {"Personal", "Personal", CategoryBar::Personal}};
        for (const auto& p : panels) {
            const CategoryKind& kind = *PanelCategoryKind(p.bar);
            const QString menu = QStringLiteral("mnu%1Type").arg(QLatin1String(p.stem));
            h.insert(menu + QStringLiteral("New") + QLatin1String(p.entry),
                     {BarAction::Open, p.bar, QStringLiteral("frm%1New").arg(QLatin1String(p.stem))});
            h.insert(menu + QStringLiteral("New"), {BarAction::Open, p.bar, kind.newWindow});
            h.insert(menu + QStringLiteral("Edit"), {BarAction::Open, p.bar, kind.editWindow});
            h.insert(menu + QStringLiteral("Del"), {BarAction::DeletePanel, p.bar, {}});
        }
        return h;
    }();
    return items;
}

// Shared material: everything but the tool and private categories and their entries.
bool SharedBar(CategoryBar bar)
{
    return bar != CategoryBar::Tools && bar != CategoryBar::Personal;
}

bool RunBarCommand(const QString& item, MenuCommandContext& ctx)
{
    const auto it = BarItems().constFind(item);
    if (it == BarItems().constEnd())
        return false;
    const BarItem& b = it.value();
    switch (b.action) {
    case BarAction::Open:
        if (SharedBar(b.bar) && RefusedForGrade(ctx))
            break;
        if (b.bar == CategoryBar::Big || b.bar == CategoryBar::Little)
            OpenCategoryWindow(ctx, b.window, Source::Bar);
        else
            ctx.host.OpenWindow(b.window);
        break;
    case BarAction::DeleteBig:
        DeleteBigCategory(QStringLiteral("2"), ctx);
        break;
    case BarAction::DeleteSmall:
        DeleteSmallCategory(QStringLiteral("2"), ctx);
        break;
    case BarAction::DeletePanel:
        DeletePanelBarCategory(b.bar, ctx);
        break;
    }
    return true;
}

}  // namespace

void DeleteSmallCategory(const QString& source, MenuCommandContext& ctx)
{
    DeleteKnowledgeCategoryFrom(Level::Small, source, ctx);
}

void DeleteBigCategory(const QString& source, MenuCommandContext& ctx)
{
    DeleteKnowledgeCategoryFrom(Level::Big, source, ctx);
}

void DeletePanelBarCategory(CategoryBar bar, MenuCommandContext& ctx)
{
    const CategoryKind* kind = PanelCategoryKind(bar);
    if (!kind || (SharedBar(bar) && RefusedForGrade(ctx)))
        return;
    // The bar's id box holds the button's bare id; anything else deletes nothing.
    const std::optional<int64_t> id = ParseItemId(ctx.sel.*kind->categoryIdBox, KeyKind::PlainId);
    if (!id)
        return;
    RunTrapped(ctx,
               [&] { DeletePanelCategory(*kind, *id, ctx.categoryDelete, Dialogue(ctx), MainWindowViews(ctx, true)); });
}

bool RunCategoryCommand(const QString& item, MenuCommandContext& ctx)
{
    const KeyKinds big = KeyKind::NodeBig;
    const KeyKinds small = KeyKind::NodeGoods;
    if (item == QLatin1String("mnuRightGoodsAdd"))
        OpenForTreeKey(ctx, small, QStringLiteral("frmGoodsNew"));
    else if (item == QLatin1String("mnuRightGoodsEdit"))
        OpenForTreeKey(ctx, small, QStringLiteral("frmGoodsEdit"));
    else if (item == QLatin1String("mnuRightGoodsDel"))
        DeleteSmallCategory(QStringLiteral("1"), ctx);
    else if (item == QLatin1String("mnuRightGoodsTypeAddGoods"))
        OpenForTreeKey(ctx, big, QStringLiteral("frmGoodsNew"));
    else if (item == QLatin1String("mnuRightGoodsTypeAdd"))
        OpenForTreeKey(ctx, big | KeyKind::NodeRoot, QStringLiteral("frmGoodsTypeNew"), 2);
    else if (item == QLatin1String("mnuRightGoodsTypeEdit"))
        OpenForTreeKey(ctx, big, QStringLiteral("frmGoodsTypeEdit"));
    else if (item == QLatin1String("mnuRightGoodsTypeDel"))
        DeleteBigCategory(QStringLiteral("1"), ctx);
    else
        return RunBarCommand(item, ctx);
    return true;
}

QString getBigId(const QString& smallCategoryId)
{
    const std::optional<int64_t> id = ParseItemId(smallCategoryId, KeyKind::PlainId);
    const QList<QSqlRecord> rows =
        id ? QueryRowsShared(QStringLiteral("select typeid from goods where id=?"), {qint64(*id)}) : QList<QSqlRecord>();
    if (rows.isEmpty())
        throw DbError(kDbErrorNoRow, QStringLiteral("该小类已不存在（可能已被删除）"), QStringLiteral("select typeid from goods where id=?"));
    return rows.first().value(0).toString();
}
