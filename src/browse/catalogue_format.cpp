/*
 * Adapts catalogue results for lists that show them. One stateless format object turns a row
 * reference into cells, icon and colour by handing each request to the shared catalogue functions,
 * and turns a row key back into a kind and id. The other half builds a manager's query by name,
 * runs it and thins the rows with the listing's own filter.
 */
#include "browse/catalogue_format.h"

#include "app/typed_settings.h"
#include "data/database.h"
#include "browse/entry_keys.h"
#include "browse/query_list.h"

namespace {

// The kind of a row key's letter (the catalogue kinds' keys: W S C E F L P).
std::optional<QueryRowKind> KindOfKeyLetter(QChar letter)
{
    switch (letter.unicode()) {
    case 'W': return QueryRowKind::Knowledge;
    case 'S': return QueryRowKind::Simple;
    case 'C': return QueryRowKind::Affair;
    case 'E': return QueryRowKind::Express;
    case 'F': return QueryRowKind::File;
    case 'L': return QueryRowKind::Tool;
    case 'P': return QueryRowKind::Personal;
    default: return std::nullopt;
    }
}

class PanelFormat final : public CatalogueRowFormat {
public:
    QString cell(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const override
    {
        return CatalogueCell(snapshot, ref, subItem);
    }
    int icon(const CatalogueSnapshot& snapshot, CatalogueRef ref) const override
    {
        return CatalogueIcon(snapshot, ref);
    }
    std::optional<uint32_t> color(const CatalogueSnapshot&, CatalogueRef ref, int subItem) const override
    {
        // Only the title, sub-item 2, can have a colour of its own.
        return subItem == 2 ? CatalogueTitleColor(ref) : std::nullopt;
    }
    bool descriptionNotHeld(CatalogueRef ref) const override { return CatalogueDescriptionNotHeld(ref); }
    ListRowData fullRow(const CatalogueSnapshot& snapshot, CatalogueRef ref) const override
    {
        return CatalogueFullRow(snapshot, ref);
    }
    std::optional<std::pair<QueryRowKind, int64_t>> keyRow(const QString& key) const override
    {
        const std::optional<RowKey> parsed = ParseRowKey(key);
        if (!parsed)
            return std::nullopt;
        // A key can be refused twice: when it does not parse, and when its letter belongs to no
        // kind. For "W12" the letter W gives Knowledge.
        const std::optional<QueryRowKind> kind = KindOfKeyLetter(parsed->prefix);
        if (!kind)
            return std::nullopt;
        return std::pair<QueryRowKind, int64_t>{*kind, parsed->id};
    }
};

}  // namespace

const std::shared_ptr<const CatalogueRowFormat>& PanelRowFormat()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid and all callers share one object.
    static const std::shared_ptr<const CatalogueRowFormat> format = std::make_shared<PanelFormat>();
    return format;
}

ManagerListing NameListing(QueryRowKind kind, bool search, const QString& text, ListOrder order)
{
    ManagerListing listing;
    listing.query.kind = kind;
    listing.query.serialColumn = QStringLiteral("serialnum");
    listing.query.order = order;
    listing.query.search = search;
    listing.query.nameOnly = true;
    listing.query.text = text.trimmed();
    return listing;
}

CatalogueResult SearchManagerListing(const ManagerListing& listing, const CatalogueSearcher& search)
{
    // An empty searcher tests as false, which sends the query to the shared catalogue.
    CatalogueResult result = search ? search({listing.query}) : TheCatalogue().Search({listing.query});
    if (listing.keep) {
        // A subset of the query's rows keeps their order.
        const CatalogueSnapshot& snapshot = *result.snapshot;
        // Compacts in place: the write position never overtakes the read position, so no unread
        // reference is overwritten. With rows a, b, c and b refused, c moves to the second place
        // and the erase drops the leftover tail.
        auto out = result.refs.begin();
        for (const CatalogueRef ref : result.refs)
            if (listing.keep(snapshot.entry(ref)))
                *out++ = ref;
        result.refs.erase(out, result.refs.end());
    }
    return result;
}

bool LikeContainsText(const QString& text, const QString& part)
{
    // Both sides are folded first, so the case-sensitive comparison ignores case for A-Z only. An
    // empty part is found in every text.
    return FoldAscii(text).contains(FoldAscii(part), Qt::CaseSensitive);
}
