#pragma once
// ListView1 of the manager windows: a BrowseListView over the program's list model, in report
// view with whole rows selected and no count row, laid out by the manager's columns. A column of
// width 0 is hidden but stays in the model, so its cells (ids, flags) are read as any other's; a
// locked column is a fixed section whose divider cannot be dragged (the window's
// ListView1_HeaderEvent refuses the same columns through the header hook). Rows carry their id as
// their key, so the patches of main_views.h find them by id through the model's hash.
//
// A manager whose rows the catalogue holds fills its list from the catalogue (FillManagerList over
// a ManagerListing): the list is a view over the catalogue's rows, in cells of the manager's own
// form, as the panel lists are; descriptions are read by id only when a row is taken. The other
// managers run one statement with bound values, which never reads picture bytes: the statements
// select only whether a picture exists.
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "data/database.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

// One row of a manager's list as the manager sees it: the id in column 1, the further cells in
// the order of their sub-items, a colour for some of them and the icon. The list holds it as the
// program's list row (ToListRow); CurrentRow and the fills give it back in this shape.
struct ManagerRow {
    QString key;                  // the row's id: sub-item 1, the text of column 1
    QStringList cells;            // sub-items 2, 3, ... in order
    QHash<int, uint32_t> colors;  // fore colour (&HBBGGRR) by sub-item; the list's own otherwise
    int icon = 0;                 // imgList index; 0: none

    // Sub-item n: 1 the key, 2.. the cells; "" for one the row does not hold.
    QString cell(int subItem) const;
    // Sets sub-item n (1 the key); the cells grow as needed.
    void setCell(int subItem, const QString& text);
    ListRowData ToListRow() const;
    // The row a list holds, with `cellCount` cells (sub-items 2 .. cellCount + 1).
    static ManagerRow FromListRow(const ListRowData& row, int cellCount);

    bool operator==(const ManagerRow& other) const = default;
};

// A manager's list as rows found by their key: what the manager window patches, and what the
// workflows that patch whole rows are given (tests implement it over plain lists).
class ManagerRowList {
public:
    virtual ~ManagerRowList() = default;
    // A new row, placed by the Sort setting; the count rewritten.
    virtual void AddRow(const ManagerRow& row) = 0;
    // Replaces the row with this id (its id may change with the new row). False when not there.
    virtual bool UpdateRowById(const QString& id, const ManagerRow& row) = 0;
    // Removes the row with this id; the count rewritten. False when not there.
    virtual bool RemoveRowById(const QString& id) = 0;
    // The row with this id, nothing when it is not listed.
    virtual std::optional<ManagerRow> RowById(const QString& id) const = 0;
};

// The key of the row that shows the item of this id.
inline QString ManagerRowKey(qint64 id)
{
    return QString::number(id);
}
inline const QString& ManagerRowKey(const QString& id)
{
    return id;
}

struct ManagerColumn {
    QString header;
    int widthTwips = 0;  // 0: hidden, its cells kept
    int subItem = 0;     // the row's sub-item it shows; 0: only the icon
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Creates "ListView1" in parent over a model of its own with these columns. lockedColumns: the
// 1-based column numbers the header reports whose width is fixed.
BrowseListView* CreateManagerList(QWidget* parent, const QList<ManagerColumn>& columns, const QList<int>& lockedColumns,
                                  BrowseIconProvider icons);
// Lays out an existing list by these columns: headers, the sub-item of each column, widths at 15
// twips per pixel, alignment, zero-width columns hidden, locked ones fixed, the others resizable;
// a list that shows one column only (a category manager's names) gives it its whole width.
void SetManagerColumns(BrowseListView* list, const QList<ManagerColumn>& columns, const QList<int>& lockedColumns);

// Reads one result row into a manager row (by column index, in the order of the statement's
// select list).
using ManagerRowReader = std::function<ManagerRow(const QSqlQuery& query)>;
// Runs the statement with its bound values on the database and replaces the list's rows with what
// `read` makes of the result rows; returns their number. Throws DbError: a statement that fails
// leaves the list as it was; once it has run, the list is emptied first, so a failure while its
// rows are read leaves the list empty.
int FillManagerList(BrowseListModel* model, DbKind db, const QString& sql, const QVariantList& params,
                    const ManagerRowReader& read);

// Makes the form a manager's rows show in from what the catalogue holds now. Throws DbError.
using ManagerRowFormatMaker = std::shared_ptr<const CatalogueRowFormat> (*)();
// Replaces the list's rows with the listing's rows, shown in the form `format` makes after the
// search (so what it looks up is as current as the rows); returns their number. A table the
// catalogue lacks is read, and a search over many rows runs, aside while the window answers
// (CatalogueFill::SearchWaiting). Throws DbError, leaving the list as it was.
int FillManagerList(BrowseListModel* model, const ManagerListing& listing, ManagerRowFormatMaker format);

// The rows of a manager whose cells come from what the catalogue holds of a row of `kind` (and,
// when `describes`, its description, read by id for a whole row only): each cell, colour and
// icon as the ManagerRow `rowOf` makes of the entry. With `names`, the name of the row's category
// is looked up in their table `categories` by typeid, as the views join it (a missing one "").
// Keys are the rows' ids.
class EntryRowFormat : public CatalogueRowFormat {
public:
    using RowOf = ManagerRow (*)(const CatalogueEntry& entry, const QString& category, const QString& description);
    EntryRowFormat(QueryRowKind kind, RowOf rowOf, bool describes,
                   std::shared_ptr<const CatalogueSnapshot> names = nullptr,
                   CatalogueTable categories = CatalogueTable::Item);
    QString cell(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const override;
    int icon(const CatalogueSnapshot& snapshot, CatalogueRef ref) const override;
    std::optional<uint32_t> color(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const override;
    bool descriptionNotHeld(CatalogueRef) const override { return m_describes; }
    ListRowData fullRow(const CatalogueSnapshot& snapshot, CatalogueRef ref) const override;
    std::optional<std::pair<QueryRowKind, int64_t>> keyRow(const QString& key) const override;

private:
    QString categoryName(const CatalogueEntry& e) const;
    ManagerRow rowOf(const CatalogueEntry& e, const QString& description) const;

    QueryRowKind m_kind;
    RowOf m_rowOf;
    bool m_describes;
    std::shared_ptr<const CatalogueSnapshot> m_names;
    CatalogueTable m_categories;
    QHash<int64_t, uint32_t> m_categoryIds;
};

// The caption of an item manager's frameQuery: "查询-" and the number of rows.
QString ManagerCountCaption(int rows);

// ---- the knowledge manager's list -----------------------------------------------------------
// Icon column, "编号" (hidden), "标题", "描述" (hidden), "所属大类", "所属小类", "常用" (centred).
QList<ManagerColumn> KnowledgeManagerColumns();

inline constexpr int kKnowledgeTextIcon = 1;            // imgList: an item without a picture
inline constexpr int kKnowledgePictureIcon = 2;         // an item with a stored picture
inline constexpr uint32_t kCommonYesColorBgr = 0x8000;  // "是", green
inline constexpr uint32_t kCommonNoColorBgr = 0xFF;     // "否", red
inline constexpr int kKnowledgeCommonSubItem = 6;       // the "常用" cell

struct KnowledgeListItem {
    QString id;  // plain digits
    QString title;
    QString description;
    QString bigCategory;
    QString smallCategory;
    bool common = false;
    bool hasPicture = false;
};
// A row of the knowledge manager's list: key and "编号" the id, the texts trimmed, "常用" "是" in
// green or "否" in red, icon 2 with a picture and 1 without.
ManagerRow MakeKnowledgeManagerRow(const KnowledgeListItem& item);
// Sets the "常用" cell of a row (text and colour).
void SetKnowledgeCommonCell(ManagerRow& row, bool common);

// The knowledge manager's rows as the catalogue holds them (table Knowledge), in the cells of
// MakeKnowledgeManagerRow: the category names looked up as the view v_knowledge joins them (by
// id, a missing one ""), "常用" from commonflag as ReadKnowledgeManagerRow reads it. Made from the
// catalogue's current category tables (TheCatalogue()); throws DbError.
std::shared_ptr<const CatalogueRowFormat> KnowledgeManagerFormat();

// The select list of the knowledge manager's statements: the shown columns and whether a picture
// is stored, never the picture itself. Callers append their conditions (bound) and the ordering.
QString KnowledgeManagerSelect();
// One result row of a statement beginning with KnowledgeManagerSelect(). A Null or 0 commonflag
// is not common.
ManagerRow ReadKnowledgeManagerRow(const QSqlQuery& query);
