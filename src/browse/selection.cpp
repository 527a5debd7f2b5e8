/*
 * Copies the clicked tree node or list row into the shared BrowseSelection, along with the opener
 * values that tell other windows where the entry came from. Both paths leave the selection
 * untouched while bottomEditForm is not 0. A tree selection also counts one use of a category
 * node, and a failing count written here is reported without undoing the selection. A list
 * selection made by index first reads the row, then goes through the overload that takes a row
 * pointer.
 */
#include "browse/selection.h"

#include "app/run_state.h"
#include "app/messages.h"
#include "data/database.h"
#include "data/db_schema.h"
#include "browse/entry_keys.h"
#include "browse/main_views.h"
#include "catalogue/catalogue.h"

void IncrementTypeUseCount(const QString& table, const QString& id, const QString& database)
{
    const DbKind kind = database == QLatin1String("1") ? DbKind::Shared : DbKind::Personal;
    // The table name goes into the statement, so it must be one of this database's tables.
    const DbTableDef& def = RequireSchemaTable(kind, table, false);
    // The table check above stays outside the try, so its error reaches the caller without passing
    // the UseCounterSkipped test.
    try {
        ExecuteSql(kind, QStringLiteral("update %1 set usetime=usetime+1 where id=?").arg(QLatin1String(def.name)),
                   {id.toLongLong()});
    } catch (const DbError& e) {
        if (!UseCounterSkipped(e))
            throw;
    }
}

void RestoreMenuSelection(BrowseSelection& now, const BrowseSelection& opened)
{
    // Starts from the whole opened selection and carries over just the three current values, so a
    // field added to BrowseSelection is restored unless it is listed here.
    BrowseSelection restored = opened;
    restored.txtWinTitle = now.txtWinTitle;
    restored.m_TreeButton = now.m_TreeButton;
    restored.m_ListButton = now.m_ListButton;
    now = std::move(restored);
}

void SelectTreeNode(const RunState& run, BrowseSelection& sel, const TreeNodeData& node, const UseCounting& count)
{
    if (run.bottomEditForm != 0)
        return;
    sel.g_TreeItemOpenFrom = OpenFrom::Own;
    sel.g_GoodsOpenFrom = CategoryFrom::Tree;
    sel.txtKey = node.key;
    const QString key = sel.txtKey.trimmed();
    // An empty key gives a null prefix, which matches no branch below: nothing is counted, and a
    // left click clears caption and tag.
    const QChar prefix = key.isEmpty() ? QChar() : key[0];
    // Any button value but 1, including 0 for none yet, copies all the fields. The left-button
    // branches leave txtIcon at its earlier value.
    if (sel.m_TreeButton != 1) {
        sel.txtCaption = node.text;
        sel.txtTag = node.tag;
        sel.txtIcon = QString::number(node.image);
    } else if (prefix == QChar('K') || prefix == QChar('C')) {
        sel.txtCaption = node.text;
        sel.txtTag = node.tag;
    } else if (prefix == QChar('T')) {
        sel.txtTag = node.tag;
        sel.txtCaption.clear();
    } else {
        sel.txtCaption.clear();
        sel.txtTag.clear();
    }
    const bool type = prefix == QChar('T');
    if (type || prefix == QChar('G')) {
        const QString table = type ? QStringLiteral("type") : QStringLiteral("goods");
        // A type key carries two more characters between its prefix and the id: "T2115" gives
        // "15", as "G15" does.
        const QString id = key.mid(type ? 3 : 1);
        if (count) {
            count(table, id.toLongLong());
        } else {
            try {
                IncrementTypeUseCount(table, id, QStringLiteral("1"));
            } catch (const DbError& e) {
                ShowProgramMessage(e.message());
            }
        }
    }
    sel.g_CurrentPanel = BrowsePanel::Tree;
}

void SelectListItem(const RunState& run, BrowseSelection& sel, BrowseList list, const ListRowData* row, int rowCount)
{
    if (run.bottomEditForm != 0 || rowCount <= 0 || row == nullptr)
        return;
    const QString k = row->subItem(1), t = row->subItem(2), d = row->subItem(3);
    switch (list) {
    case BrowseList::Query:
        sel.txtLvid = k;
        sel.txtLvCaption = t;
        sel.txtLvDescribe = d;
        // A query row can be a knowledge item or a panel entry, so both openers are set; the panel
        // lists leave g_TreeItemOpenFrom alone.
        sel.g_TreeItemOpenFrom = OpenFrom::Query;
        sel.g_PanelItemOpenFrom = OpenFrom::Query;
        sel.g_CurrentPanel = BrowsePanel::Query;
        break;
    case BrowseList::Simple:
        sel.txtLv2id = k;
        sel.txtLv2Caption = t;
        sel.g_PanelItemOpenFrom = OpenFrom::Own;
        sel.g_SimpleNewFrom = NewFrom::Entry;
        sel.g_CurrentPanel = BrowsePanel::Simple;
        break;
    case BrowseList::File:
        sel.txtLvFileid = k;
        sel.txtLvFileName = t;
        sel.txtLvExtName = d;
        sel.g_PanelItemOpenFrom = OpenFrom::Own;
        sel.g_FileNewFrom = NewFrom::Entry;
        sel.g_CurrentPanel = BrowsePanel::File;
        break;
    case BrowseList::Tools:
        sel.txtLvToolid = k;
        sel.txtLvToolsCaption = t;
        sel.txtLvToolsPath = d;
        sel.g_PanelItemOpenFrom = OpenFrom::Own;
        sel.g_ToolsNewFrom = NewFrom::Entry;
        sel.g_CurrentPanel = BrowsePanel::Tools;
        break;
    case BrowseList::Personal:
        sel.txtPersonalId = k;
        sel.txtPersonalCaption = t;
        sel.txtPersonalDesc = d;
        sel.g_PanelItemOpenFrom = OpenFrom::Own;
        sel.g_PersonalNewFrom = NewFrom::Entry;
        sel.g_CurrentPanel = BrowsePanel::Personal;
        break;
    }
}

void SelectListItem(const RunState& run, BrowseSelection& sel, BrowseList list, const ListViewPatch& view, int index)
{
    // Tested before the read, so a refused selection costs no database access.
    if (run.bottomEditForm != 0 || index < 1 || index > view.rowCount())
        return;
    // A description the list does not hold is read now, unless another workstation holds the file
    // this moment: the row is then taken as the list holds it, without waiting and without a box
    // (a send reads its entry from the file itself, waiting aside).
    ListRowData row;
    try {
        // Lives to the end of the try block, so it covers this one read.
        const Catalogue::NoLockWait noWait;
        row = view.row(index);
    } catch (const DbError& e) {
        // Comparing the low byte lets extended error codes match their base code: 261 and 517 both
        // give 5.
        if ((e.number() & 0xff) != kDbErrorBusy) {
            ShowProgramMessage(e.message());
            return;
        }
        row = view.heldRow(index);
    }
    SelectListItem(run, sel, list, &row, view.rowCount());
}
