/*
 * Builds the statements behind the query list and the panel lists and turns what they select into
 * list rows. Make gives each statement its SQL and the same request as a CatalogueQuery, so one
 * list of statements can be run on the databases by BuildQueryRows or answered from the catalogue
 * by SearchCatalogue. The two paths build rows separately, QueryRowFromQuery from a result row and
 * the Catalogue functions from a snapshot entry, so a change to keys, icons or trimming in one has
 * to be repeated in the other.
 */
#include "browse/query_list.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "browse/entry_keys.h"
#include "data/sqlite_error_text.h"

namespace {

const QString kSerial = QStringLiteral("serialnum");

// Columns are read by their place in the statement (BaseSql), never looked up by name.
QString TrimmedAt(const QSqlQuery& q, int column)
{
    return q.value(column).toString().trimmed();
}
// Keeps leading and trailing spaces, for the titles that are shown exactly as they are stored.
QString Stored(const QSqlQuery& q, int column)
{
    return q.value(column).toString();
}

// Base statements of each kind; the picture is never read, only whether there is one: typeof()
// takes the column's type from the row's header, where "pic is null" would load the picture.
// The columns' places are those QueryRowFromQuery reads.
QString BaseSql(QueryRowKind kind)
{
    switch (kind) {
    case QueryRowKind::Knowledge:
        return QStringLiteral("select id,name,description,typeof(pic)='null' as nopic from knowledge");
    case QueryRowKind::Simple: return QStringLiteral("select id,name from simple");
    case QueryRowKind::Affair: return QStringLiteral("select id,name,description,flag,url from type where itemid=3");
    case QueryRowKind::Express: return QStringLiteral("select id,name,description,flag,url from type where itemid=4");
    case QueryRowKind::File: return QStringLiteral("select id,name,extname from file");
    case QueryRowKind::Tool: return QStringLiteral("select id,name,type,path from tools");
    case QueryRowKind::Personal:
        return QStringLiteral("select id,name,description,typeof(pic)='null' as nopic from personal");
    }
    return {};
}

// Tools and private items live in the personal database, the other kinds in the shared one.
// BuildQueryRows opens its session by this value.
DbKind DbOf(QueryRowKind kind)
{
    return kind == QueryRowKind::Tool || kind == QueryRowKind::Personal ? DbKind::Personal : DbKind::Shared;
}

// The kinds of the all-kinds list, in the order their rows appear, as the QueryShow* flags allow.
QList<QueryRowKind> AllKinds(const Settings& settings)
{
    // The first three kinds are listed whatever the flags say. Kinds of the shared database all
    // come before those of the personal one, so BuildQueryRows changes database at most once;
    // mixing the order would make it close and reopen sessions.
    QList<QueryRowKind> kinds{QueryRowKind::Knowledge, QueryRowKind::Affair, QueryRowKind::Express};
    if (settings.IsOn(SettingKey::QueryShowSimpleFlag))
        kinds << QueryRowKind::Simple;
    if (settings.IsOn(SettingKey::QueryShowFileFlag))
        kinds << QueryRowKind::File;
    if (settings.IsOn(SettingKey::QueryShowToolsFlag))
        kinds << QueryRowKind::Tool;
    if (settings.IsOn(SettingKey::QueryShowPersonalFlag))
        kinds << QueryRowKind::Personal;
    return kinds;
}

// What a statement asks in the catalogue's terms: a filter and whether the text is searched.
CatalogueQuery Ask(CatalogueQuery::Filter filter = CatalogueQuery::Filter::None, int64_t categoryId = 0)
{
    // Only the filter part is set here; Make fills in the kind, serial column, order and title
    // trimming.
    CatalogueQuery q;
    q.filter = filter;
    q.categoryId = categoryId;
    return q;
}

// Takes the text already trimmed but not escaped: the escaping in SearchStatements and
// PanelListStatement serves the SQL pattern only, and escape characters here would be searched for
// as text.
CatalogueQuery AskText(const QString& trimmedText, CatalogueQuery::Filter filter = CatalogueQuery::Filter::None)
{
    CatalogueQuery q = Ask(filter);
    q.search = true;
    q.text = trimmedText;
    return q;
}

// The statement of a kind, with an extra condition (already bound in params) and its ordering;
// `ask` is the same condition for the catalogue.
QueryStatement Make(QueryRowKind kind, const QString& condition, const QVariantList& params,
                    const QString& serialColumn, ListOrder order, bool trimTitle, CatalogueQuery ask)
{
    QString sql = BaseSql(kind);
    // The affair and express statements already have a where clause, so their condition is joined
    // with "and". As "and" binds tighter than "or", a condition with alternatives must come in its
    // own parentheses; otherwise a search among affairs would also return rows with another
    // itemid.
    if (!condition.isEmpty())
        sql += (sql.contains(QLatin1String(" where ")) ? QLatin1String(" and ") : QLatin1String(" where ")) + condition;
    // These four fields are overwritten from the arguments, so the catalogue request cannot differ
    // from the SQL in kind, ordering or trimming. The filter and the text stay as the caller set
    // them and must match the condition.
    ask.kind = kind;
    ask.serialColumn = serialColumn;
    ask.order = order;
    ask.trimTitle = trimTitle;
    return {kind, DbOf(kind), AppendOrderBy(sql, serialColumn, order), params, trimTitle, std::move(ask)};
}

// "The column contains the bound text", letter case of A-Z ignored, with "%", "_", "\" and
// quotes in the text matched as they are; a Null column matches nothing. A pattern match with
// the wildcards escaped is the fast form (it compares in place, where lower() copies every
// value). SQLite refuses a pattern longer than its limit (a long pasted text), so such a text
// is matched by instr() on lowered copies, which takes any length.
constexpr int kLongestPatternBytes = 10000;

bool UsePattern(const QString& text)
{
    // Counts UTF-8 bytes, not characters: 4000 characters of three bytes each make 12000 and take
    // the instr() form. The size is taken before escaping lengthens the text, so the limit has to
    // stay well below SQLite's own, 50000 bytes by default.
    return text.toUtf8().size() <= kLongestPatternBytes;
}

// The value bound to the placeholder must suit the form chosen: escaped text for the pattern,
// plain text for instr(). The column name is pasted into the SQL as it is, so it must be a name
// fixed in the code, not user input.
QString Contains(const QString& column, bool pattern)
{
    if (pattern)
        return LikeContains(column);
    return QStringLiteral("instr(lower(") + column + QStringLiteral("), lower(?)) > 0");
}

}  // namespace

// Gives one statement for a single mode, several for the all-kinds list, and an empty list for a
// mode not handled here. Only the all-kinds list asks for trimmed knowledge titles; the other
// modes show them as stored.
QList<QueryStatement> ModeStatements(QueryMode mode, const Settings& settings)
{
    QList<QueryStatement> list;
    if (mode == QueryMode::All) {
        for (QueryRowKind k : AllKinds(settings))
            list << Make(k, {}, {}, kSerial, settings.Order(), true, Ask());
    } else if (mode == QueryMode::Common) {
        // The common list has a serial column of its own, so its order is independent of the order
        // in the full knowledge list.
        list << Make(QueryRowKind::Knowledge, QStringLiteral("commonflag=1"), {}, QStringLiteral("commonserialnum"),
                     settings.Order(), false, Ask(CatalogueQuery::Filter::Common));
    } else if (mode == QueryMode::Knowledge) {
        list << Make(QueryRowKind::Knowledge, {}, {}, kSerial, settings.Order(), false, Ask());
    } else if (mode == QueryMode::Affairs) {
        list << Make(QueryRowKind::Affair, {}, {}, kSerial, settings.Order(), false, Ask());
    } else if (mode == QueryMode::Express) {
        list << Make(QueryRowKind::Express, {}, {}, kSerial, settings.Order(), false, Ask());
    }
    return list;
}

// Mirrors ModeStatements mode by mode, with the same kinds, ordering and trimming, and adds the
// condition that name or pycode contains the text. A mode added to one function needs its branch
// in the other.
QList<QueryStatement> SearchStatements(QueryMode mode, const QString& searchText, const Settings& settings)
{
    const QString t = searchText.trimmed();
    const bool pattern = UsePattern(t);
    // The outer parentheses let the match be joined with "and" to commonflag=1 or to the itemid
    // condition of the base statement.
    const QString match = QStringLiteral("(") + Contains(QStringLiteral("name"), pattern) + QStringLiteral(" or ") +
                          Contains(QStringLiteral("pycode"), pattern) + QStringLiteral(")");
    const QString bound = pattern ? EscapeLikeText(t) : t;
    // The text is bound twice, once for the name placeholder and once for pycode; the number of
    // values must follow the placeholders in match.
    const QVariantList params{bound, bound};
    QList<QueryStatement> list;
    if (mode == QueryMode::All) {
        for (QueryRowKind k : AllKinds(settings))
            list << Make(k, match, params, kSerial, settings.Order(), true, AskText(t));
    } else if (mode == QueryMode::Common) {
        // commonflag=1 is written out rather than bound, so the two search values remain the only
        // parameters.
        list << Make(QueryRowKind::Knowledge, QStringLiteral("commonflag=1 and ") + match, params,
                     QStringLiteral("commonserialnum"), settings.Order(), false,
                     AskText(t, CatalogueQuery::Filter::Common));
    } else if (mode == QueryMode::Knowledge) {
        list << Make(QueryRowKind::Knowledge, match, params, kSerial, settings.Order(), false, AskText(t));
    } else if (mode == QueryMode::Affairs) {
        list << Make(QueryRowKind::Affair, match, params, kSerial, settings.Order(), false, AskText(t));
    } else if (mode == QueryMode::Express) {
        list << Make(QueryRowKind::Express, match, params, kSerial, settings.Order(), false, AskText(t));
    }
    return list;
}

// Makes the one statement that fills a panel list: a category, a search or the whole table. The
// title is trimmed in all three cases.
QueryStatement PanelListStatement(QueryRowKind kind, const PanelFill& fill, ListOrder order)
{
    switch (fill.kind) {
    case PanelFill::Category:
        // The cast to qlonglong is needed because int64_t is long on some platforms, and QVariant
        // has no constructor for that type. Within a category the rows follow typeserialnum, not
        // the serialnum used for the whole table.
        return Make(kind, QStringLiteral("typeid=?"), {qlonglong(fill.categoryId)}, QStringLiteral("typeserialnum"),
                    order, true, Ask(CatalogueQuery::Filter::TypeId, fill.categoryId));
    // The search ignores fill.categoryId and goes through all categories of the kind.
    case PanelFill::Search: {
        const QString t = fill.text.trimmed();
        const bool pattern = UsePattern(t);
        const QString match = QStringLiteral("(") + Contains(QStringLiteral("name"), pattern) + QStringLiteral(" or ") +
                              Contains(QStringLiteral("pycode"), pattern) + QStringLiteral(")");
        const QString bound = pattern ? EscapeLikeText(t) : t;
        return Make(kind, match, {bound, bound}, kSerial, order, true, AskText(t));
    }
    case PanelFill::All: break;
    }
    return Make(kind, {}, {}, kSerial, order, true, Ask());
}

// A small category is matched by goodsid and ordered by littleserialnum, a big one by typeid and
// bigserialnum. The SQL column, the serial column and the catalogue filter must switch together,
// or the two paths would list different entries.
QueryStatement CategoryKnowledgeStatement(bool smallCategory, int64_t categoryId, ListOrder order)
{
    return Make(QueryRowKind::Knowledge, smallCategory ? QStringLiteral("goodsid=?") : QStringLiteral("typeid=?"),
                {qlonglong(categoryId)},
                smallCategory ? QStringLiteral("littleserialnum") : QStringLiteral("bigserialnum"), order, false,
                Ask(smallCategory ? CatalogueQuery::Filter::GoodsId : CatalogueQuery::Filter::TypeId, categoryId));
}

// Reads the row the query stands on, so next() must have succeeded first. The column numbers
// follow BaseSql, and a column added there in the middle shifts them. trimKnowledgeTitle matters
// for knowledge only: affair and express titles are never trimmed, those of the remaining kinds
// always are.
ListRowData QueryRowFromQuery(QueryRowKind kind, const QSqlQuery& q, bool trimKnowledgeTitle)
{
    ListRowData row;
    const QString id = TrimmedAt(q, 0);
    switch (kind) {
    case QueryRowKind::Knowledge:
    case QueryRowKind::Personal:  // id, name, description, nopic
        row.key = (kind == QueryRowKind::Knowledge ? QStringLiteral("W") : QStringLiteral("P")) + id;
        // nopic is 1 for a Null picture and 0 otherwise, so the comparison turns it into "has a
        // picture".
        row.icon = PictureIcon(q.value(3).toInt() == 0);
        row.title = kind == QueryRowKind::Knowledge && !trimKnowledgeTitle ? Stored(q, 1) : TrimmedAt(q, 1);
        row.description = TrimmedAt(q, 2);
        break;
    case QueryRowKind::Affair:
    case QueryRowKind::Express: {  // id, name, description, flag, url
        const bool affair = kind == QueryRowKind::Affair;
        const QChar letter = affair ? QChar('C') : QChar('E');
        row.flag = TrimmedAt(q, 3);
        // The digit goes into the key and selects the icon, while row.flag keeps the whole trimmed
        // text.
        const int flag = FlagDigit(row.flag);
        row.key = RowKey{letter, flag, id.toLongLong()}.text();
        row.icon = GetTypeIcon(letter, static_cast<int16_t>(flag));
        row.title = Stored(q, 1);
        row.description = TrimmedAt(q, 2);
        row.url = TrimmedAt(q, 4);
        row.titleColorBgr = affair ? kAffairTitleColorBgr : kExpressTitleColorBgr;
        row.hasTitleColor = true;
        break;
    }
    case QueryRowKind::Simple:  // id, name
        row.key = QStringLiteral("S") + id;
        row.icon = kIconText;
        row.title = TrimmedAt(q, 1);
        break;
    case QueryRowKind::File:  // id, name, extname
        row.key = QStringLiteral("F") + id;
        row.icon = kIconFile;
        row.title = TrimmedAt(q, 1);
        row.description = TrimmedAt(q, 2);
        break;
    case QueryRowKind::Tool:  // id, name, type, path
        row.key = QStringLiteral("L") + id;
        row.icon = ToolIcon(q.value(2).toInt());
        row.title = TrimmedAt(q, 1);
        // A tool shows its path as the description; its type is used only to choose the icon.
        row.description = TrimmedAt(q, 3);
        break;
    }
    return row;
}

// Runs the statements in order and appends their rows to one list, followed by a count row. A
// failing statement throws, and the rows read so far are dropped. With no statements no database
// is opened and the list holds just the count row.
QList<ListRowData> BuildQueryRows(const QList<QueryStatement>& statements)
{
    QList<ListRowData> rows;
    std::optional<DbSession> session;
    for (const QueryStatement& s : statements) {
        // One session serves consecutive statements on the same database and is replaced only when
        // the next one needs the other.
        if (!session || session->kind() != s.db) {
            session.reset();  // close the other database first
            session.emplace(s.db == DbKind::Shared ? OpenSharedDb() : OpenPersonalDb());
        }
        // The query is local to the loop body, so it is gone before its session is reset in the
        // next round or after the loop.
        QSqlQuery q = session->exec(s.sql, s.params);
        while (q.next())
            rows.append(QueryRowFromQuery(s.kind, q, s.trimKnowledgeTitle));
        // next() returns false at the end of the rows and also when reading fails; without this
        // check a broken read would pass for a short list.
        if (q.lastError().isValid())
            throw DbErrorOf(q.lastError(), s.sql);
    }
    session.reset();
    // The size is taken before the count row is added: 12 entries give a count of 12 in a list of
    // 13 rows.
    rows.append(MakeCountRow(rows.size()));
    return rows;
}

// ---- rows of the catalogue ----------------------------------------------------------------------

namespace {

// These letters must equal those QueryRowFromQuery writes, so that an entry has the same key
// whichever path built its row.
QChar KeyLetter(QueryRowKind kind)
{
    switch (kind) {
    case QueryRowKind::Knowledge: return QChar('W');
    case QueryRowKind::Simple: return QChar('S');
    case QueryRowKind::Affair: return QChar('C');
    case QueryRowKind::Express: return QChar('E');
    case QueryRowKind::File: return QChar('F');
    case QueryRowKind::Tool: return QChar('L');
    case QueryRowKind::Personal: return QChar('P');
    }
    return {};
}

bool IsTypeKind(QueryRowKind kind)
{
    return kind == QueryRowKind::Affair || kind == QueryRowKind::Express;
}

}  // namespace

// True for the kinds whose description CatalogueCell leaves empty although the entry may have one;
// CatalogueFullRow fetches it for them. Phrases are not among them because their rows have no
// description at all.
bool CatalogueDescriptionNotHeld(CatalogueRef ref)
{
    const QueryRowKind k = ref.kind();
    return k == QueryRowKind::Knowledge || k == QueryRowKind::Personal || IsTypeKind(k);
}

std::optional<uint32_t> CatalogueTitleColor(CatalogueRef ref)
{
    if (ref.kind() == QueryRowKind::Affair)
        return kAffairTitleColorBgr;
    if (ref.kind() == QueryRowKind::Express)
        return kExpressTitleColorBgr;
    return std::nullopt;
}

// Chooses icons by the same rules as QueryRowFromQuery, but from the snapshot's entry, without a
// query.
int CatalogueIcon(const CatalogueSnapshot& snapshot, CatalogueRef ref)
{
    const CatalogueEntry& e = snapshot.entry(ref);
    switch (ref.kind()) {
    case QueryRowKind::Knowledge:
    case QueryRowKind::Personal: return PictureIcon(e.hasPicture);
    case QueryRowKind::Affair:
    case QueryRowKind::Express:
        return GetTypeIcon(KeyLetter(ref.kind()), static_cast<int16_t>(FlagDigit(e.flagText())));
    case QueryRowKind::Simple: return kIconText;
    case QueryRowKind::File: return kIconFile;
    case QueryRowKind::Tool: return ToolIcon(e.toolType);
    }
    return 0;
}

// Gives the text of one cell, numbered from 1: key, title, description, flag, url. Any other
// number gives an empty text, as does a column the kind does not have.
QString CatalogueCell(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem)
{
    const CatalogueEntry& e = snapshot.entry(ref);
    const QueryRowKind kind = ref.kind();
    switch (subItem) {
    case 1:
        if (IsTypeKind(kind))
            return RowKey{KeyLetter(kind), FlagDigit(e.flagText()), e.id}.text();
        // Letter and id simply follow each other: knowledge entry 27 has the key "W27".
        return KeyLetter(kind) + QString::number(e.id);
    case 2:
        // Affair and express titles stay as stored, and so do knowledge titles unless the
        // statement behind the ref asked for trimming.
        if (IsTypeKind(kind) || (kind == QueryRowKind::Knowledge && !ref.trimTitle()))
            return e.name();
        return e.name().trimmed();
    case 3:
        if (kind == QueryRowKind::File || kind == QueryRowKind::Tool)
            return e.extra().trimmed();
        return {};
    case 4: return IsTypeKind(kind) ? e.flagText() : QString();
    case 5: return IsTypeKind(kind) ? e.url().trimmed() : QString();
    default: return {};
    }
}

// Assembles the row from the cell functions, so it agrees with what they give for single cells.
// The description stays empty for the kinds named by CatalogueDescriptionNotHeld.
ListRowData CatalogueRow(const CatalogueSnapshot& snapshot, CatalogueRef ref)
{
    ListRowData row;
    row.key = CatalogueCell(snapshot, ref, 1);
    row.icon = CatalogueIcon(snapshot, ref);
    row.title = CatalogueCell(snapshot, ref, 2);
    row.description = CatalogueCell(snapshot, ref, 3);
    row.flag = CatalogueCell(snapshot, ref, 4);
    row.url = CatalogueCell(snapshot, ref, 5);
    if (const std::optional<uint32_t> color = CatalogueTitleColor(ref)) {
        row.titleColorBgr = *color;
        row.hasTitleColor = true;
    }
    return row;
}

// Takes the catalogue half of each statement, keeping their order; the SQL and its parameters are
// not used.
std::vector<CatalogueQuery> CatalogueQueries(const QList<QueryStatement>& statements)
{
    std::vector<CatalogueQuery> queries;
    queries.reserve(size_t(statements.size()));
    for (const QueryStatement& s : statements)
        queries.push_back(s.query);
    return queries;
}

CatalogueResult SearchCatalogue(const QList<QueryStatement>& statements)
{
    return TheCatalogue().Search(CatalogueQueries(statements));
}

// Collects the table of each statement in order; when two statements use the same table, it is
// passed twice.
bool CatalogueReadyFor(const QList<QueryStatement>& statements)
{
    std::vector<CatalogueTable> tables;
    tables.reserve(size_t(statements.size()));
    for (const QueryStatement& s : statements)
        tables.push_back(TableOf(s.query.kind));
    return TheCatalogue().ReadyOrReadAhead(tables);
}

// Answers the first statement only, so for the all-kinds list the result covers knowledge entries
// alone. An empty result can mean no statements, no snapshot or no matches.
CatalogueResult CatalogueFirstRows(const QList<QueryStatement>& statements)
{
    if (statements.isEmpty())
        return {};
    CatalogueSearchPlan plan;
    plan.queries = {statements.first().query};
    // The snapshot must be in the plan before RunSearch is called, and a null one ends the
    // function here.
    plan.snapshot = TheCatalogue().FirstRowsAhead(TableOf(plan.queries.front().kind), plan.queries.front().order);
    if (!plan.snapshot)
        return {};
    Catalogue::RunSearch(plan);
    // A member of a local object is not moved on return by itself; without std::move the result
    // would be copied.
    return std::move(plan.result);
}

// Adds the description CatalogueRow leaves out, at the cost of a separate lookup by kind and id
// for each such row. The ref must belong to the snapshot passed with it, since both the row and
// the id are read through that snapshot.
ListRowData CatalogueFullRow(const CatalogueSnapshot& snapshot, CatalogueRef ref)
{
    ListRowData row = CatalogueRow(snapshot, ref);
    if (CatalogueDescriptionNotHeld(ref))
        row.description = TheCatalogue().Description(ref.kind(), snapshot.entry(ref).id).trimmed();
    return row;
}
