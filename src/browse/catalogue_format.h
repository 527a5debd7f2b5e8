#pragma once
// How a list shows rows of a catalogue result: the cells, icon and colours of a row from what the
// catalogue holds, the whole row with what it does not hold (a description, read by id), and the
// row a key names. The panel lists show the rows of the statements of query_list.h
// (PanelRowFormat); a manager's list shows the same catalogue rows in cells of its own.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "browse/view_rows.h"
#include "catalogue/catalogue.h"

class CatalogueRowFormat {
public:
    virtual ~CatalogueRowFormat() = default;
    // Sub-item n (1 the key) as held; "" for a description the catalogue does not hold.
    virtual QString cell(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const = 0;
    // The imgList index of the row's icon; 0 none.
    virtual int icon(const CatalogueSnapshot& snapshot, CatalogueRef ref) const = 0;
    // The fore colour (&HBBGGRR) of sub-item n; none for the list's own.
    virtual std::optional<uint32_t> color(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const = 0;
    // Sub-item 3 of this row is a description the catalogue does not hold: fullRow reads it.
    virtual bool descriptionNotHeld(CatalogueRef ref) const = 0;
    // The whole row, its description read by id. Throws DbError.
    virtual ListRowData fullRow(const CatalogueSnapshot& snapshot, CatalogueRef ref) const = 0;
    // The kind and id of the catalogue row whose key this would be; nothing when no row has such
    // a key. The list then checks cell 1 of the row it finds against the key.
    virtual std::optional<std::pair<QueryRowKind, int64_t>> keyRow(const QString& key) const = 0;
};

// The rows of the main window's lists and the quick-search bar: CatalogueCell, CatalogueIcon,
// CatalogueTitleColor and CatalogueFullRow of query_list.h, keys "W12", "C1_34", ...
const std::shared_ptr<const CatalogueRowFormat>& PanelRowFormat();

// What a manager lists from the catalogue: the rows of one query, in its order, kept only when
// `keep` (when set) passes them.
struct ManagerListing {
    CatalogueQuery query;
    std::function<bool(const CatalogueEntry&)> keep;
};
// Every row of `kind` in the order of AppendOrderBy(..., "serialnum", order); when `search`, only
// those whose name contains the text (trimmed), as LikeContains("name") finds it.
ManagerListing NameListing(QueryRowKind kind, bool search, const QString& text, ListOrder order);
// What answers a listing's query: TheCatalogue().Search unless given.
using CatalogueSearcher = std::function<CatalogueResult(const std::vector<CatalogueQuery>&)>;
// The catalogue's rows for the listing (TheCatalogue()). Throws DbError.
CatalogueResult SearchManagerListing(const ManagerListing& listing, const CatalogueSearcher& search = {});

// Whether `text` contains `part` as SQL's "like '%' || part || '%'" with the wildcards escaped
// finds it: literally, A-Z matched without case.
bool LikeContainsText(const QString& text, const QString& part);
