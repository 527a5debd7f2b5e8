#pragma once
// The query list lvQuery as plain data: the five modes of its buttons, the statements each mode
// runs (with or without the text of the search box) and the rows they give, ending with the count
// row. Every statement binds its values; the search text matches `name` or `pycode` anywhere, and
// "%", "_", "\" and "'" in it match themselves.
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "app/run_state.h"
#include "browse/view_rows.h"
#include "catalogue/catalogue.h"
#include "data/database.h"

// One statement of a filler: what it reads, from which database, with its bound values.
struct QueryStatement {
    QueryRowKind kind;
    DbKind db;
    QString sql;  // complete, with its ordering clause
    QVariantList params;
    // The title of a knowledge row is trimmed in the all-kinds list and kept as stored otherwise.
    bool trimKnowledgeTitle = false;
    // The same statement in the form the catalogue answers from memory (the program's lists are
    // filled from the catalogue; the SQL text is the reference the catalogue is held equal to).
    CatalogueQuery query{};
};

// The statements of a mode button's click (no search text), in the order the list shows their
// rows: All (FillQueryList) knowledge items, company affairs, courier links, then phrases,
// files, tools and private items, each of these four only when its QueryShow*Flag is "1"; the
// other modes one statement. None: no statement. The flags and the order (Sort) are read from
// `settings`.
class Settings;
QList<QueryStatement> ModeStatements(QueryMode mode, const Settings& settings);

// The statements of txtName_Change for the current mode and the trimmed search text. Knowledge
// searches every knowledge item, whatever category is selected. None: no statement.
QList<QueryStatement> SearchStatements(QueryMode mode, const QString& searchText, const Settings& settings);

// The knowledge statement of a big- or small-category button of the query panel: the items with
// typeid (big) or goodsid (small) equal to id, in `order` by bigserialnum / littleserialnum.
QueryStatement CategoryKnowledgeStatement(bool smallCategory, int64_t categoryId, ListOrder order);

// What a panel list shows: the whole table, the entries of one category (bound id) or the
// entries whose name or initials contain a text (bound, matched literally).
struct PanelFill {
    enum Kind {
        All,
        Category,
        Search
    };
    Kind kind = All;
    qint64 categoryId = 0;
    QString text;
};

// The statement of a panel list (kind Simple, File, Tool or Personal): the whole table in `order`
// by serialnum, one category (typeid bound) by typeserialnum, or a search of the trimmed text in
// name or pycode (bound, matched literally) by serialnum.
QueryStatement PanelListStatement(QueryRowKind kind, const PanelFill& fill, ListOrder order);

// Runs the statements in order (one open connection per run of statements on the same database)
// and builds their rows in the order returned, ending with the count row. Throws DbError when a
// statement fails.
QList<ListRowData> BuildQueryRows(const QList<QueryStatement>& statements);

// The row of the query's current record of the given kind (columns read by their places in the
// statements above).
class QSqlQuery;
ListRowData QueryRowFromQuery(QueryRowKind kind, const QSqlQuery& q, bool trimKnowledgeTitle);

// ---- the same rows from the catalogue ----
// The rows of the statements, in order, answered from the program's catalogue (TheCatalogue());
// the list shows them without a count row of its own (the model adds it). Throws DbError.
CatalogueResult SearchCatalogue(const QList<QueryStatement>& statements);
// The statements' queries, in order, as SearchCatalogue hands them to the catalogue.
std::vector<CatalogueQuery> CatalogueQueries(const QList<QueryStatement>& statements);
// Whether SearchCatalogue of the statements reads no table on this thread (the catalogue holds
// them, or has read them ahead); starts a read ahead of each table it lacks. Throws DbError.
bool CatalogueReadyFor(const QList<QueryStatement>& statements);
// The first rows of the statements' answer that are certain while the table of the first
// statement is still being read ahead (Catalogue::FirstRowsAhead): in ascending id the rows of its
// first part that the first statement gives come first in the whole answer and in the same order,
// in descending id those of its last part. In the order of last use or of the serial numbers any
// row still unread may come first: none then, nor before those rows are read. Reads nothing.
CatalogueResult CatalogueFirstRows(const QList<QueryStatement>& statements);

// The row of a catalogue row as QueryRowFromQuery builds it from the statement's record, except
// that sub-item 3 of knowledge, company-affair, courier-link and private rows (their description)
// is "" when it is not held: CatalogueDescriptionNotHeld is then true, and CatalogueFullRow reads
// it by id.
ListRowData CatalogueRow(const CatalogueSnapshot& snapshot, CatalogueRef ref);
ListRowData CatalogueFullRow(const CatalogueSnapshot& snapshot, CatalogueRef ref);  // throws DbError
bool CatalogueDescriptionNotHeld(CatalogueRef ref);
// Single cells of CatalogueRow, for painting only what is visible: sub-item n (1 the key, 2 the
// title, ...), the icon, the title's colour (none for most kinds).
QString CatalogueCell(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem);
int CatalogueIcon(const CatalogueSnapshot& snapshot, CatalogueRef ref);
std::optional<uint32_t> CatalogueTitleColor(CatalogueRef ref);
