/*
 * Carries manager rows between the shape the managers work with (ManagerRow) and the list's own
 * ListRowData, lays out the list's columns, and fills the list in one of two ways. The SQL fill
 * runs a statement, turns its result rows into ManagerRows through a reader and hands the
 * converted rows to the model. The catalogue fill stores search results plus a row format, and
 * cells are then worked out from catalogue entries on request. EntryRowFormat and
 * KnowledgeRowFormat are such formats; both keep a snapshot of the category tables and an id index
 * into it, built once in the constructor. The knowledge manager has both paths, so its SQL reader
 * and its format must agree on sub-item numbers, texts and colours.
 */
#include "ui/managers/manager_list.h"

#include <QHeaderView>
#include <QSqlError>
#include <QVariant>
#include <cmath>

#include "app/twips.h"
#include "data/sqlite_error_text.h"
#include "ui/browse/catalogue_fill.h"

// ---- ManagerRow ---------------------------------------------------------------------------------

QString ManagerRow::cell(int subItem) const
{
    if (subItem == 1)
        return key;
    // QStringList::value gives an empty string past the end, so a row with fewer cells than the
    // list has columns can be asked for any of them. Sub-item 0, the icon column, also ends up as
    // "".
    return subItem >= 2 ? cells.value(subItem - 2) : QString();
}

void ManagerRow::setCell(int subItem, const QString& text)
{
    if (subItem == 1) {
        key = text;
        return;
    }
    if (subItem < 2)
        return;
    // Sub-item n lives at index n - 2, so the list needs at least n - 1 entries. Setting sub-item
    // 6 on a row of four cells appends one empty cell and then writes index 4.
    while (cells.size() < subItem - 1)
        cells.append(QString());
    cells[subItem - 2] = text;
}

ListRowData ManagerRow::ToListRow() const
{
    ListRowData row;
    row.key = key;
    row.icon = icon;
    for (int i = 0; i < cells.size(); ++i)
        row.setSubItem(i + 2, cells.at(i));
    // Colours are keyed by sub-item, not by cell index, so they need no shift here. One set for
    // the icon or the key column is dropped.
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        if (it.key() >= 2)
            row.setSubItemColor(it.key(), it.value());
    return row;
}

ManagerRow ManagerRow::FromListRow(const ListRowData& row, int cellCount)
{
    ManagerRow r;
    r.key = row.key;
    r.icon = row.icon;
    // The result has exactly cellCount cells, whatever number the manager first gave the row: with
    // cellCount 5, sub-items 2 to 6 are read. This matters when two ManagerRows are compared,
    // since equality includes the length of the cell list.
    for (int n = 2; n < cellCount + 2; ++n) {
        r.cells.append(row.subItem(n));
        if (const std::optional<uint32_t> color = row.subItemColor(n))
            r.colors.insert(n, *color);
    }
    return r;
}

// ---- the list ------------------------------------------------------------------------------------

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
    model->setHeaders(headers);
    model->setColumnSubItems(subItems);
    QHeaderView* header = list->header();
    for (int i = 0; i < columns.size(); ++i) {
        const ManagerColumn& c = columns.at(i);
        model->setColumnAlignment(i, c.alignment);
        // The list may have been laid out before with other columns. A hidden section only
        // remembers a new size for later, and a stretched one does not keep it, so the section is
        // shown and made interactive before it is resized; hiding comes last.
        header->setSectionHidden(i, false);
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        header->resizeSection(i, TwipsToPixels(c.widthTwips));
        header->setSectionHidden(i, c.widthTwips == 0);
        // Locked numbers are positions on the header, counted from 1, not indexes into columns.
        // Hidden sections count too: in the knowledge manager's initial order the title is
        // position 3, because the hidden id column is position 2.
        if (lockedColumns.contains(header->visualIndex(i) + 1))
            header->setSectionResizeMode(i, QHeaderView::Fixed);
    }
    QList<int> shown;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).widthTwips > 0)
            shown << i;
    // An icon column with a width counts as shown, so a list with icons and one text column is not
    // stretched. A single column that is locked keeps its fixed width.
    if (shown.size() == 1 && header->sectionResizeMode(shown.first()) != QHeaderView::Fixed)
        header->setSectionResizeMode(shown.first(), QHeaderView::Stretch);
}

int FillManagerList(BrowseListModel* model, DbKind db, const QString& sql, const QVariantList& params,
                    const ManagerRowReader& read)
{
    // Rows are gathered here and handed over in one go. The inner block ends the query and the
    // session before the model takes them.
    QList<ListRowData> rows;
    {
        DbSession session(db);
        QSqlQuery q = session.exec(sql, params);
        // The statement ran: the old rows go before the new ones are read, so that a refill never
        // holds both lists at once.
        model->setRows({});
        while (q.next())
            rows.append(read(q).ToListRow());
        // next() returns false at the end of the rows and also on a failure. Without this check a
        // list cut short by an error would pass for a complete one.
        if (q.lastError().isValid())
            throw DbErrorOf(q.lastError(), sql);
    }
    // The count is taken first because the move on the next line leaves rows unspecified.
    const int n = int(rows.size());
    model->setRows(std::move(rows));
    return n;
}

int FillManagerList(BrowseListModel* model, const ManagerListing& listing, ManagerRowFormatMaker format)
{
    CatalogueResult result = SearchManagerListing(listing, CatalogueFill::SearchWaiting);
    std::shared_ptr<const CatalogueRowFormat> shown = format();
    const int n = int(result.refs.size());
    // The view is found as the model's parent; a model with another parent, or none, skips the
    // wait. The number passed includes the count row: 500 results in a model that has one make
    // 501.
    if (auto* view = qobject_cast<BrowseListView*>(model->parent()))
        view->WaitForRowTable(n + (model->hasCountRow() ? 1 : 0));
    model->setResult(std::move(result), std::move(shown));
    return n;
}

// ---- EntryRowFormat ------------------------------------------------------------------------------

namespace {

// The id a join "category.id = <column>" finds for the column's value: an integer, or a real of
// an integral value; nothing for Null, text and blobs, which equal no row id.
std::optional<int64_t> JoinedId(const SqlValue& v)
{
    // Mirrors how SQLite compares a column with an integer row id: 3 and 3.0 both find id 3, while
    // 3.5 finds nothing. The bound 9.2e18 lies just under the largest int64_t, about 9.22e18, so
    // the cast cannot overflow, and infinities and NaN are rejected before it.
    if (v.cls() != SqlValue::Number)
        return std::nullopt;
    if (v.isInteger())
        return v.integer();
    const double r = v.real();
    if (std::isfinite(r) && std::trunc(r) == r && std::fabs(r) < 9.2e18)
        return int64_t(r);
    return std::nullopt;
}

}  // namespace

EntryRowFormat::EntryRowFormat(QueryRowKind kind, RowOf rowOf, bool describes,
                               std::shared_ptr<const CatalogueSnapshot> names, CatalogueTable categories)
    : m_kind(kind), m_rowOf(rowOf), m_describes(describes), m_names(std::move(names)), m_categories(categories)
{
    if (!m_names)
        return;
    // The index maps an id to its position in this table, so a lookup needs no scan. Positions
    // hold only for this snapshot, which m_names keeps alive as long as the format. Without names
    // the index stays empty and category names come out as "".
    const CatalogueRows& rows = m_names->table(m_categories);
    m_categoryIds.reserve(qsizetype(rows.size()));
    for (uint32_t i = 0; i < rows.size(); ++i)
        m_categoryIds.insert(rows[i].id, i);
}

QString EntryRowFormat::categoryName(const CatalogueEntry& e) const
{
    if (!m_names)
        return {};
    const std::optional<int64_t> joined = JoinedId(e.typeId);
    if (!joined)
        return {};
    // The position must be used on m_names, from which the index was built, and not on the
    // snapshot that is passed to cell() and its siblings.
    const auto it = m_categoryIds.constFind(*joined);
    return it == m_categoryIds.cend() ? QString() : m_names->table(m_categories)[it.value()].name();
}

ManagerRow EntryRowFormat::rowOf(const CatalogueEntry& e, const QString& description) const
{
    return m_rowOf(e, categoryName(e), description);
}

QString EntryRowFormat::cell(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const
{
    // The whole ManagerRow is built to take one cell from it, which keeps m_rowOf the single
    // source for cells, colours and icons. The description goes in empty, so asking for a cell
    // never causes a read by id; only fullRow fetches it.
    return rowOf(snapshot.entry(ref), QString()).cell(subItem);
}

int EntryRowFormat::icon(const CatalogueSnapshot& snapshot, CatalogueRef ref) const
{
    return rowOf(snapshot.entry(ref), QString()).icon;
}

std::optional<uint32_t> EntryRowFormat::color(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const
{
    const ManagerRow row = rowOf(snapshot.entry(ref), QString());
    const auto it = row.colors.constFind(subItem);
    // Nothing is returned when m_rowOf set no colour for this sub-item, which leaves the list's
    // own colour in use.
    return it == row.colors.cend() ? std::nullopt : std::optional<uint32_t>(it.value());
}

ListRowData EntryRowFormat::fullRow(const CatalogueSnapshot& snapshot, CatalogueRef ref) const
{
    const CatalogueEntry& e = snapshot.entry(ref);
    return rowOf(e, m_describes ? TheCatalogue().Description(m_kind, e.id) : QString()).ToListRow();
}

std::optional<std::pair<QueryRowKind, int64_t>> EntryRowFormat::keyRow(const QString& key) const
{
    // Only the form of the key is checked, not whether such a row exists: "12" gives m_kind with
    // id 12, while an empty or non-numeric key gives nothing.
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::pair<QueryRowKind, int64_t>{m_kind, id};
}

QString ManagerCountCaption(int rows)
{
    return QStringLiteral("查询-") + QString::number(rows);
}

// ---- the knowledge manager's list --------------------------------------------------------------

QList<ManagerColumn> KnowledgeManagerColumns()
{
    // The sub-item numbers here must match the cell order in MakeKnowledgeManagerRow and the
    // switch in KnowledgeRowFormat::cell. Changing one alone would show texts under the wrong
    // header.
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

void SetKnowledgeCommonCell(ManagerRow& row, bool common)
{
    // Text and colour are set together so that they cannot disagree. A row that still lacks the
    // cell is grown by setCell.
    row.setCell(kKnowledgeCommonSubItem, common ? QStringLiteral("是") : QStringLiteral("否"));
    row.colors.insert(kKnowledgeCommonSubItem, common ? kCommonYesColorBgr : kCommonNoColorBgr);
}

ManagerRow MakeKnowledgeManagerRow(const KnowledgeListItem& item)
{
    ManagerRow row;
    row.key = item.id.trimmed();
    row.icon = item.hasPicture ? kKnowledgePictureIcon : kKnowledgeTextIcon;
    // "标题", "描述", "所属大类", "所属小类"; "常用" below.
    row.cells = {item.title.trimmed(), item.description.trimmed(), item.bigCategory.trimmed(),
                 item.smallCategory.trimmed()};
    // Must follow the assignment to cells, which fills sub-items 2 to 5 and replaces the whole
    // list; done earlier, the cell for sub-item 6 would be lost.
    SetKnowledgeCommonCell(row, item.common);
    return row;
}

namespace {

// commonflag as ReadKnowledgeManagerRow takes it: the value as the SQL driver hands it over
// (integer, real, text or bytes), toInt() not 0.
bool CommonOf(const SqlValue& v)
{
    // Each storage class is wrapped in a QVariant so that the conversion rules are the same as for
    // a value read through QSqlQuery. Text "1" is common, while text that is no number converts to
    // 0 and is not.
    switch (v.cls()) {
    case SqlValue::Null: return false;
    case SqlValue::Number: return (v.isInteger() ? QVariant(qlonglong(v.integer())) : QVariant(v.real())).toInt() != 0;
    case SqlValue::Text: return QVariant(v.text()).toInt() != 0;
    case SqlValue::Blob: return QVariant(v.text().toLatin1()).toInt() != 0;
    }
    return false;
}

// Gives the cells of MakeKnowledgeManagerRow one at a time, without building a row for each
// request as EntryRowFormat does. A change to a text, colour or icon there has to be repeated
// here, or a row patched by the manager would look different from its neighbours.
class KnowledgeRowFormat final : public CatalogueRowFormat {
public:
    explicit KnowledgeRowFormat(std::shared_ptr<const CatalogueSnapshot> names) : m_names(std::move(names))
    {
        // Index uses m_names without a null test, so this format needs a snapshot that holds both
        // tables, unlike EntryRowFormat, where names are optional.
        Index(CatalogueTable::Type, m_types);
        Index(CatalogueTable::Goods, m_goods);
    }

    QString cell(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const override
    {
        const CatalogueEntry& e = snapshot.entry(ref);
        switch (subItem) {
        case 1: return QString::number(e.id);
        case 2: return e.name().trimmed();
        case 4: return Name(CatalogueTable::Type, m_types, e.typeId);
        case 5: return Name(CatalogueTable::Goods, m_goods, e.goodsId);
        case kKnowledgeCommonSubItem: return CommonOf(e.flag) ? QStringLiteral("是") : QStringLiteral("否");
        // Sub-item 3, the description, ends here: its text is not held in the entry and is read by
        // id in fullRow.
        default: return {};
        }
    }
    int icon(const CatalogueSnapshot& snapshot, CatalogueRef ref) const override
    {
        return snapshot.entry(ref).hasPicture ? kKnowledgePictureIcon : kKnowledgeTextIcon;
    }
    std::optional<uint32_t> color(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const override
    {
        if (subItem != kKnowledgeCommonSubItem)
            return std::nullopt;
        return CommonOf(snapshot.entry(ref).flag) ? kCommonYesColorBgr : kCommonNoColorBgr;
    }
    bool descriptionNotHeld(CatalogueRef) const override { return true; }
    ListRowData fullRow(const CatalogueSnapshot& snapshot, CatalogueRef ref) const override
    {
        const CatalogueEntry& e = snapshot.entry(ref);
        // The values are matched to KnowledgeListItem by position, so their order must follow its
        // fields. The two category names come from cell(), which keeps a full row equal to what
        // the list shows.
        return MakeKnowledgeManagerRow({QString::number(e.id), e.name(),
                                        TheCatalogue().Description(QueryRowKind::Knowledge, e.id), cell(snapshot, ref, 4),
                                        cell(snapshot, ref, 5), CommonOf(e.flag), e.hasPicture})
            .ToListRow();
    }
    std::optional<std::pair<QueryRowKind, int64_t>> keyRow(const QString& key) const override
    {
        bool ok = false;
        const qint64 id = key.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return std::pair<QueryRowKind, int64_t>{QueryRowKind::Knowledge, id};
    }

private:
    void Index(CatalogueTable t, QHash<int64_t, uint32_t>& ids) const
    {
        const CatalogueRows& rows = m_names->table(t);
        ids.reserve(qsizetype(rows.size()));
        for (uint32_t i = 0; i < rows.size(); ++i)
            ids.insert(rows[i].id, i);
    }
    QString Name(CatalogueTable t, const QHash<int64_t, uint32_t>& ids, const SqlValue& id) const
    {
        const std::optional<int64_t> joined = JoinedId(id);
        if (!joined)
            return {};
        const auto it = ids.constFind(*joined);
        // The name is trimmed here, whereas EntryRowFormat::categoryName passes it on as stored
        // and leaves trimming to its row function.
        return it == ids.cend() ? QString() : m_names->table(t)[it.value()].name().trimmed();
    }

    std::shared_ptr<const CatalogueSnapshot> m_names;
    QHash<int64_t, uint32_t> m_types, m_goods;
};

}  // namespace

std::shared_ptr<const CatalogueRowFormat> KnowledgeManagerFormat()
{
    // The snapshot is taken anew on each call and then stays fixed in the format, so a category
    // renamed later shows only once a new format is made.
    return std::make_shared<KnowledgeRowFormat>(
        TheCatalogue().Snapshot({CatalogueTable::Type, CatalogueTable::Goods}));
}

// ReadKnowledgeManagerRow reads these columns by index, so a column added or moved here must be
// changed there as well. The last one yields 1 or 0, and a stored picture of zero length still
// counts as a picture, since only Null has the type 'null'.
QString KnowledgeManagerSelect()
{
    // The picture is asked for by its type only: SQLite answers typeof() from the record header
    // without loading the bytes.
    return QStringLiteral(
        "select id,name,description,TypeName,goodsname,commonflag,typeof(pic)<>'null' from v_knowledge");
}

ManagerRow ReadKnowledgeManagerRow(const QSqlQuery& q)
{
    // Indexes 0 to 4 are the id and the texts, 5 is commonflag and 6 the picture test. Trimming,
    // icon and colour are left to MakeKnowledgeManagerRow, which fullRow uses too.
    return MakeKnowledgeManagerRow({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString(), q.value(5).toInt() != 0,
                                    q.value(6).toInt() != 0});
}
