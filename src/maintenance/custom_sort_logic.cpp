#include "maintenance/custom_sort_logic.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <deque>
#include <numeric>
#include <thread>
#include <vector>

#include "app/heap_release.h"
#include "app/wait_aside.h"
#include "data/own_connection.h"

namespace qvsort {

namespace {

const QString kMarker = QStringLiteral("pelqo");

enum class Button {
    Any,
    Left,
    Other,  // right, middle, or none pressed yet
};

// One line of the scope table: a kind of node (its prefix, "I" with one id only where onlyId is
// not 0) chosen with a button gives a scope. The filter takes the node's id, or `fixed` when the
// node's id names no category of its own.
struct ScopeRule {
    const char* kind;
    qint64 onlyId;
    Button button;
    bool itemScope;  // the scope key is "R" & the node key
    DbKind db;
    const char* table;
    const char* column;
    const char* filterColumn;  // "" for none
    qint64 fixed;              // 0: the node's id
};

constexpr DbKind S = DbKind::Shared;
constexpr DbKind P = DbKind::Personal;

// The first line that matches a node and a button wins.
const ScopeRule kScopeRules[] = {
    {"I", 1, Button::Any, false, S, "knowledge", "commonserialnum", "commonflag", 1},
    {"I", 2, Button::Left, false, S, "type", "serialnum", "itemid", 2},
    {"I", 2, Button::Other, true, S, "knowledge", "serialnum", "", 0},
    {"I", 0, Button::Any, false, S, "type", "serialnum", "itemid", 0},
    {"T", 0, Button::Left, false, S, "goods", "serialnum", "typeid", 0},
    {"T", 0, Button::Other, true, S, "knowledge", "bigserialnum", "typeid", 0},
    {"G", 0, Button::Any, false, S, "knowledge", "littleserialnum", "goodsid", 0},
    {"S", 0, Button::Left, false, S, "simpletype", "serialnum", "", 0},
    {"ST", 0, Button::Left, false, S, "simple", "typeserialnum", "typeid", 0},
    {"S", 0, Button::Other, true, S, "simple", "serialnum", "", 0},
    {"ST", 0, Button::Other, true, S, "simple", "serialnum", "", 0},
    {"F", 0, Button::Left, false, S, "filetype", "serialnum", "", 0},
    {"FT", 0, Button::Left, false, S, "file", "typeserialnum", "typeid", 0},
    {"F", 0, Button::Other, true, S, "file", "serialnum", "", 0},
    {"FT", 0, Button::Other, true, S, "file", "serialnum", "", 0},
    {"L", 0, Button::Left, false, P, "toolstype", "serialnum", "", 0},
    {"LT", 0, Button::Left, false, P, "tools", "typeserialnum", "typeid", 0},
    {"L", 0, Button::Other, true, P, "tools", "serialnum", "", 0},
    {"LT", 0, Button::Other, true, P, "tools", "serialnum", "", 0},
    {"P", 0, Button::Left, false, P, "personaltype", "serialnum", "", 0},
    {"PT", 0, Button::Left, false, P, "personal", "typeserialnum", "typeid", 0},
    {"P", 0, Button::Other, true, P, "personal", "serialnum", "", 0},
    {"PT", 0, Button::Other, true, P, "personal", "serialnum", "", 0},
};

struct ParsedNode {
    QString kind;
    std::optional<qint64> id;
    QString Key() const { return id ? kind + QString::number(*id) : kind; }
};

// A whole number written in the digits 0-9 only.
std::optional<qint64> DigitsValue(const QString& text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return text.toLongLong();
}

// The kind and id of a node key: "I", "T", "G" with an id; the groups "S", "F", "L", "P" alone;
// their categories "ST", "FT", "LT", "PT" with an id.
std::optional<ParsedNode> ParseNodeKey(const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    const QChar first = key.front();
    if (first == u'I' || first == u'T' || first == u'G') {
        const std::optional<qint64> id = DigitsValue(key.mid(1));
        if (!id)
            return std::nullopt;
        return ParsedNode{QString(first), id};
    }
    if (first == u'S' || first == u'F' || first == u'L' || first == u'P') {
        if (key.size() == 1)
            return ParsedNode{QString(first), std::nullopt};
        if (key.at(1) != u'T')
            return std::nullopt;
        const std::optional<qint64> id = DigitsValue(key.mid(2));
        if (!id)
            return std::nullopt;
        return ParsedNode{key.left(2), id};
    }
    return std::nullopt;
}

bool ButtonMatches(Button rule, int treeButton)
{
    switch (rule) {
    case Button::Any: return true;
    case Button::Left: return treeButton == kTreeLeft;
    case Button::Other: return treeButton != kTreeLeft;
    }
    return false;
}

// The names of the tree's roots that come from code.
struct Group {
    const char* key;
    const char* text;
    int icon;
    DbKind db;
    const char* categories;
};

const Group kGroups[] = {
    {"S", "简洁", kIconSimple, S, "simpletype"},
    {"F", "文件", kIconFile, S, "filetype"},
    {"L", "工具", kIconTools, P, "toolstype"},
    {"P", "私人", kIconPersonal, P, "personaltype"},
};

QString NameText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

}  // namespace

// ---- scopes --------------------------------------------------------------------------------------

BoundStatement SortScope::ListStatement(ListOrder order) const
{
    const QString serial = column == QLatin1String("serialnum") ? column : column + QStringLiteral(" as serialnum");
    QString sql = QStringLiteral("select id,name,") + serial + QStringLiteral(" from ") + table;
    QVariantList params;
    if (!filterColumn.isEmpty()) {
        sql += QStringLiteral(" where ") + filterColumn + QStringLiteral("=?");
        params << filterValue;
    }
    return {AppendOrderBy(sql, column, order), params};
}

QString SortScope::UpdateStatement() const
{
    return QStringLiteral("update ") + table + QStringLiteral(" set ") + column + QStringLiteral("=?1 where id=?2 and ") +
           column + QStringLiteral(" is not ?1");
}

std::optional<SortScope> ChooseSortScope(const QString& nodeKey, int treeButton)
{
    const std::optional<ParsedNode> node = ParseNodeKey(nodeKey);
    if (!node)
        return std::nullopt;
    for (const ScopeRule& rule : kScopeRules) {
        if (node->kind != QLatin1String(rule.kind) || !ButtonMatches(rule.button, treeButton))
            continue;
        if (rule.onlyId != 0 && node->id != rule.onlyId)
            continue;
        SortScope s;
        s.key = (rule.itemScope ? QStringLiteral("R") : QString()) + node->Key();
        s.db = rule.db;
        s.table = QLatin1String(rule.table);
        s.column = QLatin1String(rule.column);
        s.filterColumn = QLatin1String(rule.filterColumn);
        if (!s.filterColumn.isEmpty())
            s.filterValue = rule.fixed != 0 ? rule.fixed : node->id.value_or(0);
        return s;
    }
    return std::nullopt;
}

std::optional<SortScope> SortScopeOfKey(const QString& scopeKey)
{
    // "R" & a node key was chosen by another button than the left one; any other key by the left
    // one (the scopes that ignore the button give the same for both).
    const bool item = scopeKey.startsWith(u'R');
    std::optional<SortScope> s = ChooseSortScope(item ? scopeKey.mid(1) : scopeKey, item ? kTreeRight : kTreeLeft);
    if (!s || s->key != scopeKey)
        return std::nullopt;
    return s;
}

// ---- the tree ------------------------------------------------------------------------------------

void LoadSortTreeNodes(QList<SortTreeNode>& nodes, ListOrder order)
{
    const auto id = [](const QSqlQuery& q) { return q.value(0).toString(); };
    {
        DbSession shared(DbKind::Shared);
        QList<std::pair<QString, QString>> items;
        QSqlQuery q = shared.exec(QStringLiteral("select id,name from item order by id asc"));
        while (q.next())
            items.append({id(q), NameText(q.value(1))});
        for (const auto& [itemId, name] : items) {
            const int number = itemId.toInt();
            nodes.append({QStringLiteral("I") + itemId, {}, name, number >= 1 && number <= 4 ? number : 0});
            if (itemId != QLatin1String("2"))
                continue;
            QList<std::pair<QString, QString>> bigs;
            QSqlQuery b = shared.exec(AppendOrderBy(QStringLiteral("select id,name from type where itemid=?"),
                                                    QStringLiteral("serialnum"), order),
                                      {2});
            while (b.next())
                bigs.append({id(b), NameText(b.value(1))});
            for (const auto& [bigId, bigName] : bigs) {
                const QString bigKey = QStringLiteral("T") + bigId;
                nodes.append({bigKey, QStringLiteral("I2"), bigName, kIconBig});
                QSqlQuery g = shared.exec(AppendOrderBy(QStringLiteral("select id,name from goods where typeid=?"),
                                                        QStringLiteral("serialnum"), order),
                                          {bigId.toLongLong()});
                while (g.next())
                    nodes.append({QStringLiteral("G") + id(g), bigKey, NameText(g.value(1)), kIconSmall});
            }
        }
    }
    for (const DbKind db : {DbKind::Shared, DbKind::Personal}) {
        DbSession session(db);
        for (const Group& group : kGroups) {
            if (group.db != db)
                continue;
            const QString key = QLatin1String(group.key);
            nodes.append({key, {}, QString::fromUtf8(group.text), group.icon});
            QSqlQuery q =
                session.exec(AppendOrderBy(QStringLiteral("select id,name from ") + QLatin1String(group.categories),
                                           QStringLiteral("serialnum"), order));
            while (q.next())
                nodes.append({key + QStringLiteral("T") + id(q), key, NameText(q.value(1)), kIconSmall});
        }
    }
}

// ---- rows ----------------------------------------------------------------------------------------

namespace {

// SQLite's order of two values (BINARY collation): Null, then numbers by value, then texts by
// their UTF-8 bytes, then blobs by their bytes.
int ClassOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::LongLong:
    case QMetaType::Double: return 1;
    case QMetaType::QString: return 2;
    default: return 3;
    }
}

// UTF-16 in the order of the code points (as UTF-8 bytes compare): surrogates after U+E000-U+FFFF.
int CompareCodePoints(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x == y)
            continue;
        const auto fix = [](char16_t c) { return c >= 0xD800 ? char16_t(c >= 0xE000 ? c - 0x800 : c + 0x2000) : c; };
        return fix(x) < fix(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareSqlValues(const QVariant& a, const QVariant& b)
{
    const int ca = ClassOf(a), cb = ClassOf(b);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    switch (ca) {
    case 0: return 0;
    case 1:
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
    case 2: return CompareCodePoints(a.toString(), b.toString());
    default: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    }
}

QString CellText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return QString();
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.toString();
    }
}

}  // namespace

namespace {

// A row's place in the ordering of its scope's statement: its key as SQLite orders values. Whole
// numbers (the serial columns, ids, use counts) are compared here; reals, texts and blobs, which a
// file written by another program may hold, as CompareSqlValues compares them.
struct OrderKey {
    qint64 number = 0;
    qint32 other = -1;   // the value in the read's side list
    qint8 cls = 0;       // ClassOf
    bool whole = false;  // class 1: a whole number in `number`, else a real (in `other`)
};

}  // namespace

qsizetype SortRowsRead::size() const
{
    return qsizetype(m_order.size());
}

SortRowsRead ReadSortRowsInOrder(const SortScope& scope, ListOrder order)
{
    // The rows in parts by row id, each a short read of its own, so that a category of a million
    // rows never keeps another workstation's commit waiting; then put in the order the
    // statement's ordering clause gives (ListStatement), ties in the order they were read, as
    // SQLite's sorter leaves them.
    const bool byUse = order == ListOrder::LastUsedFirst;
    QStringList columns{QStringLiteral("id"), QStringLiteral("name"), scope.column};
    if (byUse)
        columns << QStringLiteral("usetime");
    const bool byId = order == ListOrder::IdAscending || order == ListOrder::IdDescending;
    SortRowsRead read;
    // In blocks: a million rows are never moved to a larger block as they come.
    std::deque<OrderKey> keys;
    QVariantList others;
    std::vector<SortNumbersRead::Number> numbers;
    ReadRowsInParts(scope.db, scope.table, columns,
                    scope.filterColumn.isEmpty() ? QString() : scope.filterColumn + QStringLiteral("=?"),
                    scope.filterColumn.isEmpty() ? QVariantList() : QVariantList{scope.filterValue},
                    [&](const QVariantList& r) {
                        const QVariant& id = r.at(0);
                        const QVariant& number = r.at(2);
                        SortRow& row = read.m_rows.emplace_back();
                        row.id = CellText(id);
                        row.name = NameText(r.at(1));
                        row.number = CellText(number);
                        read.widestNumber = std::max(read.widestNumber, row.number.size());
                        // The numbers as a save compares them (SortNumbersRead of the cells).
                        const bool wholeId = id.typeId() == QMetaType::LongLong && id.toLongLong() >= 0;
                        const std::optional<qint64> idValue = wholeId ? id.toLongLong() : DigitsValue(row.id.trimmed());
                        if (idValue) {
                            std::optional<qint32> n;
                            if (number.typeId() == QMetaType::LongLong) {
                                const qint64 v = number.toLongLong();
                                if (v >= 0 && v <= 2147483647)
                                    n = qint32(v);
                            } else {
                                n = SortNumberOf(row.number);
                            }
                            numbers.push_back({*idValue, n ? qint64(*n) : -1});
                        }
                        const QVariant& key = byUse ? r.at(3) : byId ? id : number;
                        OrderKey& k = keys.emplace_back();
                        k.cls = qint8(ClassOf(key));
                        if (key.typeId() == QMetaType::LongLong) {
                            k.whole = true;
                            k.number = key.toLongLong();
                        } else if (k.cls != 0) {
                            k.other = qint32(others.size());
                            others.append(key);
                        }
                    });
    read.numbers = SortNumbersRead(std::move(numbers));
    const auto compare = [&](const OrderKey& a, const OrderKey& b) {
        if (a.cls != b.cls)
            return a.cls < b.cls ? -1 : 1;
        if (a.whole && b.whole)
            return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        if (a.cls == 0)
            return 0;
        return CompareSqlValues(a.whole ? QVariant(a.number) : others.at(a.other),
                                b.whole ? QVariant(b.number) : others.at(b.other));
    };
    // Ties keep the order of reading: the row's place decides between equal keys.
    const bool descending = order == ListOrder::IdDescending || byUse;
    read.m_order.resize(read.m_rows.size());
    std::iota(read.m_order.begin(), read.m_order.end(), 0u);
    std::sort(read.m_order.begin(), read.m_order.end(), [&](quint32 a, quint32 b) {
        const int c = descending ? compare(keys[b], keys[a]) : compare(keys[a], keys[b]);
        return c != 0 ? c < 0 : a < b;
    });
    return read;
}

QList<SortRow> ReadSortRows(const SortScope& scope, ListOrder order)
{
    SortRowsRead read = ReadSortRowsInOrder(scope, order);
    QList<SortRow> rows;
    rows.reserve(read.size());
    read.TakeRows([&rows](SortRow&& r) { rows.append(std::move(r)); });
    return rows;
}

// ---- numbering -----------------------------------------------------------------------------------

QString SortNumberText(const QString& number)
{
    return kMarker + number;
}

std::optional<QString> NumberOfSortText(const QString& clipboardText)
{
    const QString text = clipboardText.trimmed();
    if (!text.startsWith(kMarker))
        return std::nullopt;
    return text.mid(kMarker.size());
}

void OrderSortRows(QList<SortRow>& rows, SortColumn column, bool ascending)
{
    // Ids are whole numbers (an id that is not one sorts first).
    const auto idLess = [](const SortRow& a, const SortRow& b) { return a.id.toLongLong() < b.id.toLongLong(); };
    const auto nameLess = [](const SortRow& a, const SortRow& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    };
    if (column == SortColumn::Id) {
        if (ascending)
            std::stable_sort(rows.begin(), rows.end(), idLess);
        else
            std::stable_sort(rows.begin(), rows.end(), [&](const SortRow& a, const SortRow& b) { return idLess(b, a); });
    } else {
        if (ascending)
            std::stable_sort(rows.begin(), rows.end(), nameLess);
        else
            std::stable_sort(rows.begin(), rows.end(),
                             [&](const SortRow& a, const SortRow& b) { return nameLess(b, a); });
    }
}

void RenumberSortRows(QList<SortRow>& rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].number = QString::number(i + 1);
}

void ClearSortNumbers(QList<SortRow>& rows)
{
    for (SortRow& r : rows)
        r.number = QStringLiteral("0");
}

std::optional<qint32> SortNumberOf(const QString& cell)
{
    const QString text = cell.trimmed();
    // Leading zeros aside, 2147483647 has ten digits.
    qsizetype first = 0;
    while (first + 1 < text.size() && text.at(first) == u'0')
        ++first;
    if (text.size() - first > 10)
        return std::nullopt;
    const std::optional<qint64> value = DigitsValue(text.mid(first));
    if (!value || *value > 2147483647)
        return std::nullopt;
    return qint32(*value);
}

// ---- saving --------------------------------------------------------------------------------------

QString BadSortNumberText(int row, const SortRow& bad)
{
    return QStringLiteral("第%1行“%2”的序号不是0到2147483647之间的整数，没有保存任何序号!").arg(row).arg(bad.name);
}

SortNumbersRead::SortNumbersRead(std::vector<Number> numbers)
    : m_numbers(std::move(numbers))
{
    std::stable_sort(m_numbers.begin(), m_numbers.end(), [](const Number& a, const Number& b) { return a.id < b.id; });
}

SortNumbersRead::SortNumbersRead(const QList<SortRow>& rows)
{
    m_numbers.reserve(size_t(rows.size()));
    for (const SortRow& r : rows) {
        const std::optional<qint64> id = DigitsValue(r.id.trimmed());
        if (!id)
            continue;
        const std::optional<qint32> number = SortNumberOf(r.number);
        m_numbers.push_back({*id, number ? qint64(*number) : -1});
    }
    std::stable_sort(m_numbers.begin(), m_numbers.end(), [](const Number& a, const Number& b) { return a.id < b.id; });
}

std::optional<qint32> SortNumbersRead::Of(qint64 id) const
{
    const auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), id,
                                     [](const Number& n, qint64 value) { return n.id < value; });
    if (it == m_numbers.end() || it->id != id || it->number < 0)
        return std::nullopt;
    return qint32(it->number);
}

bool SortNumbersRead::Set(qint64 id, qint32 number)
{
    const auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), id,
                                     [](const Number& n, qint64 value) { return n.id < value; });
    if (it == m_numbers.end() || it->id != id)
        return false;
    it->number = number;
    return true;
}

std::function<void()> g_sortSavePartEnded;

namespace {

// A part of a save: its statements take about this long (its commit's sync to the disk comes on
// top, and costs about as much for any part: on a loaded machine, parts that shrink with every slow
// moment would spend the save in commits), and its bounds in rows. At most 5,000 rows, half the log
// of changed rows that other workstations take a commit in by; at least 1,000 (some 10-50 ms).
constexpr qint64 kSavePartNs = 60'000'000;
constexpr qsizetype kSavePartFirst = 2000;
constexpr qsizetype kSavePartMin = 1000;
constexpr qsizetype kSavePartMax = 5000;
constexpr std::chrono::milliseconds kSavePartPause{3};

struct SortWrite {
    qint64 id;
    qint32 number;
};

// Writes the numbers in parts (see SaveSortNumbers); any thread. The rows changed in the file.
int WriteSortNumbersInParts(const SortScope& scope, const std::vector<SortWrite>& writes)
{
    const QString sql = scope.UpdateStatement();
    JointCommitConnection connection(scope.db, std::nullopt, CurrentDbBusyTimeouts().atWorkMs,
                                     JointCommitConnection::ConnectionCache::Default);
    int written = 0;
    qsizetype span = kSavePartFirst;
    for (size_t at = 0; at < writes.size();) {
        const size_t end = std::min(writes.size(), at + size_t(span));
        int changed = 0;
        qint64 ns = 0;
        // Each row's update has SQLite make a small b-tree of its own for the log of changed rows
        // (the log's trigger copies the row's id through one) and let it go at the statement's
        // end, some 90 KB; a C library that handed that back to the system at once would take it
        // again for the next row (page faults, the other cores' address caches flushed), some
        // 0.2-0.4 ms a row. While a part is written freed memory stays with the program.
        WarmHeapBlock::InHeap([&] {
            connection.beginWrite();
            QElapsedTimer held;
            held.start();
            for (size_t i = at; i < end; ++i)
                changed += connection.write(scope.db, sql, {writes[i].number, writes[i].id});
            // The part's length follows the time its statements took; the commit's sync to the
            // disk takes about as long for any part.
            ns = held.nsecsElapsed();
            connection.commit();
        });
        written += changed;
        at = end;
        if (g_sortSavePartEnded)
            g_sortSavePartEnded();
        // Another workstation waiting for the file tries again every millisecond or so: the next
        // part's lock waits long enough for it to get in first.
        if (at < writes.size())
            std::this_thread::sleep_for(kSavePartPause);
        const qsizetype aimed = ns > 0 ? qsizetype(double(span) * double(kSavePartNs) / double(ns)) : span * 4;
        span = std::clamp<qsizetype>(aimed, std::max(kSavePartMin, span / 2), std::min(kSavePartMax, span * 2));
    }
    return written;
}

}  // namespace

SortSaveResult SaveSortNumbers(const QString& scopeKey, const QList<SortRow>& rows, SortNumbersRead* read)
{
    const std::optional<SortScope> scope = SortScopeOfKey(scopeKey.trimmed());
    if (!scope)
        throw DbError(kDbErrorBadName, QStringLiteral("未知的排序范围：") + scopeKey);
    // A scope of a million rows takes a while to check, let alone to write: all of it aside.
    return WaitAside([&]() -> SortSaveResult {
        // Every cell is checked before anything is written; only the rows whose number changed
        // are written, in the order of their ids (the table's own order).
        std::vector<SortWrite> writes;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const std::optional<qint32> number = SortNumberOf(rows.at(i).number);
            const std::optional<qint64> id = DigitsValue(rows.at(i).id.trimmed());
            if (!number || !id)
                return {int(i + 1), 0};
            if (!read || read->Of(*id) != number)
                writes.push_back({*id, *number});
        }
        std::stable_sort(writes.begin(), writes.end(),
                         [](const SortWrite& a, const SortWrite& b) { return a.id < b.id; });
        const int written = writes.empty() ? 0 : WriteSortNumbersInParts(*scope, writes);
        if (read) {
            // The rows written hold their new numbers; a row the numbers as read did not know
            // (none the list read) makes them be taken again from the rows whole.
            bool known = true;
            for (const SortWrite& w : writes)
                known = read->Set(w.id, w.number) && known;
            if (!known)
                *read = SortNumbersRead(rows);
        }
        return {0, written};
    });
}

}  // namespace qvsort
