// The commands of the tree's entry items (mnuRight without its small-category items), the main
// query list (mnuRightQuery), the quick-search bar's list (mnuRightBottomQuery) and the four panel
// lists (mnuSimple, mnuRightFile, mnuToolsPlus, mnuPersonal).
#include <optional>

#include "app/messages.h"
#include "chat/entry_sender.h"
#include "data/database.h"
#include "maintenance/menu_commands.h"
#include "browse/entry_keys.h"
#include "browse/main_views.h"
#include "browse/selection.h"

namespace {

QString NoRecordText()
{
    return QStringLiteral("请选择要删除的记录!");
}
QString ConfirmDeleteRecordText()
{
    return QStringLiteral("您确认要删除此条记录吗?");
}
QString ConfirmDeleteShortText()
{
    return QStringLiteral("您确认要删除此记录吗?");
}
QString ConfirmUncommonText()
{
    return QStringLiteral("您确认要把此条记录移出常用吗?");
}
QString AlreadyCommonText()
{
    return QStringLiteral("已在常用列表!");
}

// The views to patch; an empty set when the context has none (every patch then skips).
MainViewSet Views(const MenuCommandContext& ctx)
{
    return ctx.views ? *ctx.views : MainViewSet{};
}

// Copies the entry's key into the menu form's txtKey and gives back its trimmed text.
QString TakeKey(MenuCommandContext& ctx, const QString& from)
{
    ctx.txtKey = from;
    return ctx.txtKey.trimmed();
}

QChar Kind(const QString& key)
{
    return key.isEmpty() ? QChar() : key.at(0);
}

bool Yes(MenuCommandContext& ctx, const QString& question)
{
    return ctx.messages.Confirm(question) == QLatin1String("yes");
}

// A delete's question with the title of the entry it deletes on a line of its own: the box says
// which entry the answer deletes (the one the menu was opened on).
QString DeleteQuestion(const QString& question, const QString& title)
{
    const QString shown = title.trimmed();
    return shown.isEmpty() ? question : question + QStringLiteral("\r\n") + shown;
}

// Runs the statements of one change in one transaction; nothing stays done when one fails.
template <typename Fn>
void InTransaction(DbKind kind, Fn&& statements)
{
    DbSession s = kind == DbKind::Shared ? OpenSharedDb() : OpenPersonalDb();
    s.beginWriteTransaction();
    statements(s);
    s.commit();
}

// Runs the one statement of a change to an entry in a transaction of its own; false when it
// changed no row: the entry is gone (another workstation deleted it after the list showed it).
bool ChangeEntry(DbKind kind, const QString& sql, const QVariantList& params)
{
    bool changed = false;
    InTransaction(kind, [&](DbSession& s) { changed = s.exec(sql, params).numRowsAffected() > 0; });
    return changed;
}

// Said, as a send says it, when the entry a command acts on is no longer in the file.
void SayGone(MenuCommandContext& ctx)
{
    ctx.messages.Message(kEntryGoneMessage);
}

// Windows open modally and the command goes on when they close; an edit window that is open
// already is not opened a second time.
void Open(MenuCommandContext& ctx, const char* window)
{
    ctx.host.OpenWindow(QString::fromLatin1(window));
}
void OpenEdit(MenuCommandContext& ctx, const char* window)
{
    const QString name = QString::fromLatin1(window);
    if (!ctx.host.WindowOpen(name))
        ctx.host.OpenWindow(name);
}

// How a delete of a list ends: Done goes on to take the list's selection again (also after "no"
// or a key of another kind); Stopped (the empty-id message, an error) leaves it as it is.
enum class DeleteEnd {
    Done,
    Stopped
};

// ---- knowledge items, affairs and courier links ----

// The knowledge item with its common-list node, its item node and its rows in the query list
// and the bar's list. An item deleted elsewhere meanwhile leaves the views too, and is said gone.
void DeleteKnowledgeItem(MenuCommandContext& ctx, int64_t id)
{
    const bool there = ChangeEntry(DbKind::Shared, QStringLiteral("delete from knowledge where id=?"), {qint64(id)});
    const MainViewSet v = Views(ctx);
    RemoveTreeNode(v.tree, NodeKey::Common(id).text());
    RemoveTreeNode(v.tree, NodeKey::Knowledge(id).text());
    RemoveListRow(v.lvQuery, RowKey::Knowledge(id).text());
    RemoveListRow(v.barList, RowKey::Knowledge(id).text());
    if (!there)
        SayGone(ctx);
}

// A company affair (itemKind 3) or courier link (4) with its node and its query-list row.
void DeleteTypeEntry(MenuCommandContext& ctx, int itemKind, int flag, int64_t id, bool fromBarToo)
{
    const bool there =
        ChangeEntry(DbKind::Shared, QStringLiteral("delete from type where id=? and itemid=?"), {qint64(id), itemKind});
    const MainViewSet v = Views(ctx);
    const QString row = (itemKind == 3 ? RowKey::Affair(flag, id) : RowKey::Express(flag, id)).text();
    RemoveTreeNode(v.tree, NodeKey::Type(itemKind, flag, id).text());
    RemoveListRow(v.lvQuery, row);
    if (fromBarToo)
        RemoveListRow(v.barList, row);
    if (!there)
        SayGone(ctx);
}

// The title the tree shows for the node of `key` (its selection's caption when the tree has no
// such node).
QString TreeTitle(const MenuCommandContext& ctx, const QString& key)
{
    const TreeViewPatch* tree = Views(ctx).tree;
    const int index = FindTreeNodeIndex(key, tree);
    return index != 0 ? tree->node(index).text : ctx.sel.txtCaption;
}

// DeleteTypeRecord: the affair or courier link of the tree's node key "T3"/"T4" flag id.
void DeleteTypeRecord(MenuCommandContext& ctx, const QString& key, int itemKind)
{
    if (key.mid(3).isEmpty()) {
        ctx.messages.Message(NoRecordText());
        return;
    }
    const std::optional<NodeKey> node = ParseNodeKey(key);
    if (!node || node->prefix != QChar('T') || node->itemKind != itemKind)
        return;
    if (!Yes(ctx, DeleteQuestion(ConfirmDeleteRecordText(), TreeTitle(ctx, key))))
        return;
    RunTrapped(ctx, [&] { DeleteTypeEntry(ctx, itemKind, node->flag, node->id, true); });
}

// DeleteQueryTypeRecord: the affair ("C") or courier link ("E") of a query-list row key.
DeleteEnd DeleteQueryTypeRecord(MenuCommandContext& ctx, const QString& key, QChar kind)
{
    if (key.mid(2).isEmpty()) {
        ctx.messages.Message(NoRecordText());
        return DeleteEnd::Stopped;
    }
    const std::optional<RowKey> row = ParseRowKey(key);
    if (!row || row->prefix != kind)
        return DeleteEnd::Done;
    if (!Yes(ctx, DeleteQuestion(ConfirmDeleteRecordText(), ctx.sel.txtLvCaption)))
        return DeleteEnd::Done;
    const int itemKind = kind == QChar('C') ? 3 : 4;
    // The quick-search bar never lists affairs or courier links.
    return RunTrapped(ctx, [&] { DeleteTypeEntry(ctx, itemKind, row->flag, row->id, false); }) ? DeleteEnd::Done
                                                                                                 : DeleteEnd::Stopped;
}

// ---- the tree ----

void TreeView(MenuCommandContext& ctx)
{
    const QString key = TakeKey(ctx, ctx.sel.txtKey);
    const QChar kind = Kind(key);
    if (kind == QChar('K') || kind == QChar('C'))
        Open(ctx, "frmKnowledgeView");
    else if (key.startsWith(QLatin1String("T3")))
        Open(ctx, "frmAffairsView");
    else if (key.startsWith(QLatin1String("T4")))
        Open(ctx, "frmExpressView");
}

void TreeCopyPicture(MenuCommandContext& ctx, bool asFile)
{
    const QString key = TakeKey(ctx, ctx.sel.txtKey);
    if (ParseItemId(key, KeyKind::NodeKnowledge | KeyKind::NodeCommon))
        ctx.host.CopyItemPicture(key, asFile);
}

void TreeAdd(MenuCommandContext& ctx)
{
    if (RefusedForGrade(ctx))
        return;
    const QString key = TakeKey(ctx, ctx.sel.txtKey);
    const QChar kind = Kind(key);
    if (key == QLatin1String("I1") || kind == QChar('C') || kind == QChar('G') || kind == QChar('K'))
        Open(ctx, "frmKnowledgeNew");
    else if (key == QLatin1String("I3") || key.startsWith(QLatin1String("T3")))
        Open(ctx, "frmAffairsNew");
    else if (key == QLatin1String("I4") || key.startsWith(QLatin1String("T4")))
        Open(ctx, "frmExpressNew");
}

void TreeEdit(MenuCommandContext& ctx)
{
    if (RefusedForGrade(ctx))
        return;
    const QString key = TakeKey(ctx, ctx.sel.txtKey);
    const QChar kind = Kind(key);
    if (kind == QChar('K') || kind == QChar('C'))
        OpenEdit(ctx, "frmKnowledgeEdit");
    else if (key.startsWith(QLatin1String("T3")))
        OpenEdit(ctx, "frmAffairsEdit");
    else if (key.startsWith(QLatin1String("T4")))
        OpenEdit(ctx, "frmExpressEdit");
}

void TreeDelete(MenuCommandContext& ctx)
{
    if (RefusedForGrade(ctx))
        return;
    const QString key = TakeKey(ctx, ctx.sel.txtKey);
    const QChar kind = Kind(key);
    if (kind == QChar('C')) {
        // Off the common list: the item and its node under its small category stay.
        const std::optional<int64_t> id = ParseItemId(key, KeyKind::NodeCommon);
        if (!id || !Yes(ctx, ConfirmUncommonText()))
            return;
        RunTrapped(ctx, [&] {
            const bool there = ChangeEntry(DbKind::Shared, QStringLiteral("update knowledge set commonflag=0 where id=?"),
                                           {qint64(*id)});
            RemoveTreeNode(Views(ctx).tree, NodeKey::Common(*id).text());
            if (!there)
                SayGone(ctx);
        });
    } else if (kind == QChar('K')) {
        if (key.mid(1).isEmpty()) {
            ctx.messages.Message(NoRecordText());
            return;
        }
        const std::optional<int64_t> id = ParseItemId(key, KeyKind::NodeKnowledge);
        if (!id || !Yes(ctx, DeleteQuestion(ConfirmDeleteRecordText(), TreeTitle(ctx, key))))
            return;
        RunTrapped(ctx, [&] { DeleteKnowledgeItem(ctx, *id); });
    } else if (key.startsWith(QLatin1String("T3"))) {
        DeleteTypeRecord(ctx, key, 3);
    } else if (key.startsWith(QLatin1String("T4"))) {
        DeleteTypeRecord(ctx, key, 4);
    }
}

void TreeSendCommon(MenuCommandContext& ctx)
{
    if (RefusedForGrade(ctx))
        return;
    const QString key = TakeKey(ctx, ctx.sel.txtKey);
    const std::optional<int64_t> id = ParseItemId(key, KeyKind::NodeKnowledge);
    if (!id)
        return;
    TreeViewPatch* tree = Views(ctx).tree;
    const QString commonKey = NodeKey::Common(*id).text();
    if (FindTreeNodeIndex(commonKey, tree) != 0) {
        ctx.messages.Message(AlreadyCommonText());
        return;
    }
    const TreeNodeData node{commonKey, QStringLiteral("I1"), ctx.sel.txtCaption.trimmed(),
                            ctx.sel.txtIcon.trimmed().toInt(), ctx.sel.txtTag.trimmed()};
    RunTrapped(ctx, [&] {
        // An item deleted elsewhere meanwhile gets no common node.
        if (!ChangeEntry(DbKind::Shared, QStringLiteral("update knowledge set commonflag=1 where id=?"), {qint64(*id)})) {
            SayGone(ctx);
            return;
        }
        if (AddTreeNode(tree, node))
            tree->makeVisible(FindTreeNodeIndex(commonKey, tree));
    });
}

// ---- the query list and the bar's list ----

void QueryView(MenuCommandContext& ctx)
{
    const QChar kind = Kind(TakeKey(ctx, ctx.sel.txtLvid));
    if (kind == QChar('W'))
        Open(ctx, "frmKnowledgeView");
    else if (kind == QChar('C'))
        Open(ctx, "frmAffairsView");
    else if (kind == QChar('E'))
        Open(ctx, "frmExpressView");
}

void QueryCopyPicture(MenuCommandContext& ctx, bool asFile)
{
    const QString key = TakeKey(ctx, ctx.sel.txtLvid);
    if (ParseItemId(key, KeyKind::RowKnowledge))
        ctx.host.CopyItemPicture(key, asFile);
}

// The edit window of each row kind, and whether the kind is shared material.
struct EditWindowOfKind {
    char kind;
    const char* window;
    bool shared;
};
constexpr EditWindowOfKind kEditWindows[] = {
    {'W', "frmKnowledgeEdit", true}, {'C', "frmAffairsEdit", true}, {'E', "frmExpressEdit", true},
    {'S', "frmSimpleEdit", true},    {'F', "frmFileEdit", true},    {'L', "frmToolsEdit", false},
    {'P', "frmPersonalEdit", false},
};

// EditQueryResult: the edit window of the row whose key is in lvid (the main window's or the
// bar's txtLvid).
void EditQueryResult(MenuCommandContext& ctx, const QString& lvid)
{
    const QChar kind = Kind(lvid.trimmed());
    for (const EditWindowOfKind& e : kEditWindows) {
        if (kind != QChar(e.kind))
            continue;
        if (e.shared && RefusedForGrade(ctx))
            return;
        TakeKey(ctx, lvid);
        OpenEdit(ctx, e.window);
        return;
    }
    TakeKey(ctx, lvid);
}

void QueryDelete(MenuCommandContext& ctx)
{
    if (RefusedForGrade(ctx))
        return;
    const QString key = TakeKey(ctx, ctx.sel.txtLvid);
    const QChar kind = Kind(key);
    if (kind == QChar('W')) {
        if (key.mid(1).isEmpty()) {
            ctx.messages.Message(NoRecordText());
            return;
        }
        const std::optional<int64_t> id = ParseItemId(key, KeyKind::RowKnowledge);
        if (id && Yes(ctx, DeleteQuestion(ConfirmDeleteRecordText(), ctx.sel.txtLvCaption)) &&
            !RunTrapped(ctx, [&] { DeleteKnowledgeItem(ctx, *id); }))
            return;
    } else if (kind == QChar('C') || kind == QChar('E')) {
        if (DeleteQueryTypeRecord(ctx, key, kind) == DeleteEnd::Stopped)
            return;
    }
    ctx.host.Reselect(BrowseList::Query);
}

void BarCopy(MenuCommandContext& ctx, bool asFile)
{
    if (!ctx.bar)
        return;
    const QString key = TakeKey(ctx, ctx.bar->txtLvid);
    const QChar kind = Kind(key);
    if (!asFile && kind == QChar('L')) {
        if (ParseItemId(key, KeyKind::RowTool))
            ctx.host.CopyFileViaShell(ctx.bar->txtLvDescribe.trimmed());
    } else if (!asFile && kind == QChar('F')) {
        if (const std::optional<int64_t> id = ParseItemId(key, KeyKind::RowFile))
            ctx.host.CopyStoredFile(QString::number(*id), ctx.bar->txtLvDescribe);
    } else if (ParseItemId(key, KeyKind::RowKnowledge | KeyKind::RowPersonal)) {
        ctx.host.CopyItemPicture(key, asFile);
    }
}

// ---- the panel lists ----

struct PanelMenu {
    const char* menu;  // item names are the menu's name and the item's part
    QChar letter;
    KeyKind kind;
    BrowseList list;
    DbKind db;
    const char* deleteSql;
    bool shortQuestion;  // "您确认要删除此记录吗?" rather than "...此条记录..."
    QString BrowseSelection::*ownKey;
    QString BrowseSelection::*ownTitle;
    const char *view, *newType, *add, *edit;
};

const PanelMenu kPanelMenus[] = {
    {"mnuSimple", QChar('S'), KeyKind::RowSimple, BrowseList::Simple, DbKind::Shared, "delete from simple where id=?",
     true, &BrowseSelection::txtLv2id, &BrowseSelection::txtLv2Caption, "frmSimpleView", "frmSimpleTypeNew", "frmSimpleNew", "frmSimpleEdit"},
    {"mnuRightFile", QChar('F'), KeyKind::RowFile, BrowseList::File, DbKind::Shared, "delete from file where id=?", false,
     &BrowseSelection::txtLvFileid, &BrowseSelection::txtLvFileName, "frmFileView", "frmFileTypeNew", "frmFileNew", "frmFileEdit"},
    {"mnuToolsPlus", QChar('L'), KeyKind::RowTool, BrowseList::Tools, DbKind::Personal, "delete from tools where id=?",
     false, &BrowseSelection::txtLvToolid, &BrowseSelection::txtLvToolsCaption, "frmToolsView", "frmToolsTypeNew", "frmToolsNew", "frmToolsEdit"},
    {"mnuPersonal", QChar('P'), KeyKind::RowPersonal, BrowseList::Personal, DbKind::Personal,
     "delete from personal where id=?", true, &BrowseSelection::txtPersonalId, &BrowseSelection::txtPersonalCaption,
     "frmPersonalView",
     "frmPersonalTypeNew", "frmPersonalNew", "frmPersonalEdit"},
};

// The menu is popped on the entry's own panel list (source "1") or on the main query list ("2").
// Any other source means the key fields hold an earlier selection, which the user did not make
// for this menu: the entry commands then do nothing.
bool FromPanel(const MenuCommandContext& ctx)
{
    return ctx.sel.g_PanelItemOpenFrom == OpenFrom::Own;
}
bool SourceKnown(const MenuCommandContext& ctx)
{
    return FromPanel(ctx) || ctx.sel.g_PanelItemOpenFrom == OpenFrom::Query;
}
const QString& SelectedKey(const MenuCommandContext& ctx, const PanelMenu& m)
{
    return FromPanel(ctx) ? ctx.sel.*m.ownKey : ctx.sel.txtLvid;
}

bool SharedRefused(MenuCommandContext& ctx, const PanelMenu& m)
{
    return m.db == DbKind::Shared && RefusedForGrade(ctx);
}

// Deletes the phrase, stored file, tool or private item selected in the panel list or the query
// list, takes its rows out of both lists and the bar's list, and takes the list's selection again.
void PanelDelete(MenuCommandContext& ctx, const PanelMenu& m)
{
    if (!SourceKnown(ctx) || SharedRefused(ctx, m))
        return;
    const QString key = TakeKey(ctx, SelectedKey(ctx, m));
    const BrowseList reselect = FromPanel(ctx) ? m.list : BrowseList::Query;
    if (Kind(key) == m.letter) {
        if (key.mid(1).isEmpty()) {
            ctx.messages.Message(NoRecordText());
            return;
        }
        const std::optional<int64_t> id = ParseItemId(key, m.kind);
        const QString question = DeleteQuestion(m.shortQuestion ? ConfirmDeleteShortText() : ConfirmDeleteRecordText(),
                                                 FromPanel(ctx) ? ctx.sel.*m.ownTitle : ctx.sel.txtLvCaption);
        if (id && Yes(ctx, question)) {
            const bool done = RunTrapped(ctx, [&] {
                const bool there = ChangeEntry(m.db, QString::fromLatin1(m.deleteSql), {qint64(*id)});
                MainViewSet v = Views(ctx);
                RemoveItemFromMainViews(v, QString(m.letter), QString::number(*id), m.list);
                if (!there)
                    SayGone(ctx);
            });
            if (!done)
                return;
        }
    }
    ctx.host.Reselect(reselect);
}

// The copy items of the panel menus.
bool PanelCopy(MenuCommandContext& ctx, const QString& item)
{
    BrowseSelection& sel = ctx.sel;
    if (item == QLatin1String("mnuSimpleCopy")) {
        if (SourceKnown(ctx))
            ctx.host.SetClipboardText(FromPanel(ctx) ? sel.txtLv2Caption : sel.txtLvCaption);
        return true;
    }
    if (item == QLatin1String("mnuToolsPlusCopyFile")) {
        if (SourceKnown(ctx)) {
            TakeKey(ctx, FromPanel(ctx) ? sel.txtLvToolid : sel.txtLvid);
            ctx.host.CopyFileViaShell((FromPanel(ctx) ? sel.txtLvToolsPath : sel.txtLvDescribe).trimmed());
        }
        return true;
    }
    if (item == QLatin1String("mnuRightFileCopyFile")) {
        if (SourceKnown(ctx)) {
            const QString key = TakeKey(ctx, FromPanel(ctx) ? sel.txtLvFileid : sel.txtLvid);
            if (const std::optional<int64_t> id = ParseItemId(key, KeyKind::RowFile))
                ctx.host.CopyStoredFile(QString::number(*id), FromPanel(ctx) ? sel.txtLvExtName : sel.txtLvDescribe);
        }
        return true;
    }
    const bool picture = item == QLatin1String("mnuPersonalCopyPic");
    if (picture || item == QLatin1String("mnuPersonalCopyPicFile")) {
        // The private pictures go by the panel last selected in: the query list or the private panel.
        const QString* from = sel.g_CurrentPanel == BrowsePanel::Query      ? &sel.txtLvid
                              : sel.g_CurrentPanel == BrowsePanel::Personal ? &sel.txtPersonalId
                                                                            : nullptr;
        if (from) {
            const QString key = TakeKey(ctx, *from);
            if (ParseItemId(key, KeyKind::RowPersonal))
                ctx.host.CopyItemPicture(key, !picture);
        }
        return true;
    }
    return false;
}

bool PanelCommand(MenuCommandContext& ctx, const QString& item)
{
    if (PanelCopy(ctx, item))
        return true;
    for (const PanelMenu& m : kPanelMenus) {
        const QString menu = QString::fromLatin1(m.menu);
        if (!item.startsWith(menu))
            continue;
        const QString part = item.mid(menu.size());
        if (part == QLatin1String("View")) {
            if (SourceKnown(ctx)) {
                TakeKey(ctx, SelectedKey(ctx, m));
                Open(ctx, m.view);
            }
        } else if (part == QLatin1String("NewType") || part == QLatin1String("New")) {
            // New windows take their category from the bar or the entry themselves.
            if (!SharedRefused(ctx, m))
                Open(ctx, part == QLatin1String("New") ? m.add : m.newType);
        } else if (part == QLatin1String("Edit")) {
            if (SourceKnown(ctx) && !SharedRefused(ctx, m)) {
                TakeKey(ctx, SelectedKey(ctx, m));
                OpenEdit(ctx, m.edit);
            }
        } else if (part == QLatin1String("Del")) {
            PanelDelete(ctx, m);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace

bool RunListCommand(const QString& item, MenuCommandContext& ctx)
{
    // mnuRight (the small-category items belong to the category commands)
    if (item == QLatin1String("mnuRightView"))
        TreeView(ctx);
    else if (item == QLatin1String("mnuRightCopyPic"))
        TreeCopyPicture(ctx, false);
    else if (item == QLatin1String("mnuRightCopyPicFile"))
        TreeCopyPicture(ctx, true);
    else if (item == QLatin1String("mnuRightAdd"))
        TreeAdd(ctx);
    else if (item == QLatin1String("mnuRightEdit"))
        TreeEdit(ctx);
    else if (item == QLatin1String("mnuRightDel"))
        TreeDelete(ctx);
    else if (item == QLatin1String("mnuRightSendCommon"))
        TreeSendCommon(ctx);
    // mnuRightQuery
    else if (item == QLatin1String("mnuRightQueryView"))
        QueryView(ctx);
    else if (item == QLatin1String("mnuRightQueryCopyPic"))
        QueryCopyPicture(ctx, false);
    else if (item == QLatin1String("mnuRightQueryCopyPicFile"))
        QueryCopyPicture(ctx, true);
    else if (item == QLatin1String("mnuRightQueryEdit"))
        EditQueryResult(ctx, ctx.sel.txtLvid);
    else if (item == QLatin1String("mnuRightQueryDel"))
        QueryDelete(ctx);
    // mnuRightBottomQuery
    else if (item == QLatin1String("mnuRightBottomQueryEdit")) {
        if (ctx.bar)
            EditQueryResult(ctx, ctx.bar->txtLvid);
    } else if (item == QLatin1String("mnuRightBottomQueryCopy"))
        BarCopy(ctx, false);
    else if (item == QLatin1String("mnuRightBottomQueryCopyFile"))
        BarCopy(ctx, true);
    // mnuSimple, mnuRightFile, mnuToolsPlus, mnuPersonal
    else
        return PanelCommand(ctx, item);
    return true;
}
