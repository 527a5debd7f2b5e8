/*
 * Sets up and fills the list views of manager windows, and defines the columns, query and rows of
 * the knowledge list. Column descriptions are applied to the model and its header together, while
 * FillManagerList runs a query and turns each record into a row through a reader function. For the
 * knowledge list, KnowledgeManagerSelect and ReadKnowledgeManagerRow form a pair: the reader takes
 * values by position, so the order of the selected columns must match it.
 */
#include "ui/common/manager_list.h"

#include <QHeaderView>
#include <QSqlError>

#include "app/twips.h"

BrowseListView* CreateManagerList(QWidget* parent, const QList<ManagerColumn>& columns, const QList<int>& lockedColumns,
                                  BrowseIconProvider icons)
{
    BrowseListView* list = CreateBrowseList(parent, QStringLiteral("ListView1"), {}, std::move(icons), false);
    SetManagerColumns(list, columns, lockedColumns);
    return list;
}

void SetManagerColumns(BrowseListView* list, const QList<ManagerColumn>& columns, const QList<int>& lockedColumns)
{
    BrowseListModel* model = list->listModel();
    QStringList headers;
    QList<int> subItems;
    for (const ManagerColumn& c : columns) {
        headers << c.header;
        subItems << c.subItem;
    }
    // Headers and sub-items go in before the loop, which addresses the header's sections by index.
    model->setHeaders(headers);
    model->setColumnSubItems(subItems);
    QHeaderView* header = list->header();
    for (int i = 0; i < columns.size(); ++i) {
        const ManagerColumn& c = columns.at(i);
        model->setColumnAlignment(i, c.alignment);
        // The columns of a list may be set again, so each section is first shown and made
        // resizable, clearing a hidden or fixed state left by earlier columns.
        header->setSectionHidden(i, false);
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        header->resizeSection(i, TwipsToPixels(c.widthTwips));
        // Width 0 marks a column that exists but is not displayed.
        header->setSectionHidden(i, c.widthTwips == 0);
        // Locked columns are given by position on screen, counted from 1 and with hidden columns
        // included: 1 is the leftmost section.
        if (lockedColumns.contains(header->visualIndex(i) + 1))
            header->setSectionResizeMode(i, QHeaderView::Fixed);
    }
}

int FillManagerList(BrowseListModel* model, DbKind db, const QString& sql, const QVariantList& params,
                    const ManagerRowReader& read)
{
    QList<ListRowData> rows;
    {
        DbSession session(db);
        QSqlQuery q = session.exec(sql, params);
        // The statement ran: the old rows go before the new ones are read, so that a refill never
        // holds both lists at once.
        model->setRows({});
        while (q.next())
            rows.append(read(q));
        // next() returns false on an error as well as at the end. Throwing here drops the rows
        // read so far and leaves the list empty, as it was cleared above.
        if (q.lastError().isValid())
            throw DbError(q.lastError().nativeErrorCode().toInt(), q.lastError().text(), sql);
    }
    // Counted before the move, which leaves `rows` without dependable contents.
    const int n = int(rows.size());
    model->setRows(std::move(rows));
    return n;
}

QString ManagerCountCaption(int rows)
{
    return QStringLiteral("查询-") + QString::number(rows);
}

// ---- the knowledge manager's list --------------------------------------------------------------

QList<ManagerColumn> KnowledgeManagerColumns()
{
    // Each entry gives header, width in twips, sub-item and optional alignment. 编号 and 描述 have
    // width 0 and so stay hidden.
    return {
        {QString(), 290, 0},
        {QStringLiteral("编号"), 0, 1},
        {QStringLiteral("标题"), 3450, 2},
        {QStringLiteral("描述"), 0, 3},
        {QStringLiteral("所属大类"), 1300, 4},
        {QStringLiteral("所属小类"), 1300, 5},
        {QStringLiteral("常用"), 600, kKnowledgeCommonSubItem, Qt::AlignHCenter},
    };
}

// Sets text and colour together, so that a changed flag cannot leave the cell with the colour of
// its former value.
void SetKnowledgeCommonCell(ListRowData& row, bool common)
{
    row.setSubItem(kKnowledgeCommonSubItem, common ? QStringLiteral("是") : QStringLiteral("否"));
    row.setSubItemColor(kKnowledgeCommonSubItem, common ? kCommonYesColorBgr : kCommonNoColorBgr);
}

ListRowData MakeKnowledgeManagerRow(const KnowledgeListItem& item)
{
    ListRowData row;
    row.key = item.id.trimmed();
    row.icon = item.hasPicture ? kKnowledgePictureIcon : kKnowledgeTextIcon;
    row.title = item.title.trimmed();
    row.description = item.description.trimmed();
    row.flag = item.bigCategory.trimmed();   // "所属大类"
    row.url = item.smallCategory.trimmed();  // "所属小类"
    SetKnowledgeCommonCell(row, item.common);
    return row;
}

// The last column yields 1 or 0: a NULL picture has type 'null' and gives 0, while an empty blob
// still gives 1.
QString KnowledgeManagerSelect()
{
    // The picture is asked for by its type only: SQLite answers typeof() from the record header
    // without loading the bytes.
    return QStringLiteral(
        "select id,name,description,TypeName,goodsname,commonflag,typeof(pic)<>'null' from v_knowledge");
}

ListRowData ReadKnowledgeManagerRow(const QSqlQuery& q)
{
    // A NULL commonflag converts to 0 and reads as not common.
    return MakeKnowledgeManagerRow({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString(), q.value(5).toInt() != 0,
                                    q.value(6).toInt() != 0});
}
