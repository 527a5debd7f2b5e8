/*
 * Converts the addresses of tree nodes and list rows to strings and back, and picks the icon that
 * belongs to a kind and flag. Both key parsers cut off the prefix and the one-digit parts and
 * leave the rest to ParseId, so a single rule decides what an id looks like. ParseItemId builds on
 * both: it tries a key as a row, as a node and as a bare number, and answers only when the allowed
 * readings agree. A failed parse comes back as nullopt or an empty string.
 */
#include "browse/entry_keys.h"

namespace {

// ASCII digits only: QChar::isDigit would also accept digits of other scripts, and subtracting '0'
// from those gives wrong values.
bool IsDigit(QChar c)
{
    return c >= QChar('0') && c <= QChar('9');
}

// A decimal id: digits only, at least one, no sign, fits in 63 bits.
std::optional<int64_t> ParseId(QStringView text)
{
    // Eighteen nines stay below the 63-bit limit of about 9.22e18, so the loop cannot overflow.
    // Leading zeros pass: "007" reads as 7.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    int64_t value = 0;
    for (QChar c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QString Digit(int value)
{
    // A value outside 0..9 is written as 1, which keeps this part of the key one character wide;
    // -1 gives "1".
    return QString(QChar('0' + (value >= 0 && value <= 9 ? value : 1)));
}

}  // namespace

int GetTypeIcon(QChar kind, int16_t flag)
{
    if (kind == QChar('C'))
        return flag != 0 ? kIconWeb : kIconAffair;
    if (kind == QChar('E'))
        return flag != 0 ? kIconWeb : kIconExpressRoot;
    return kIconNone;
}

int TypeNodeIcon(int itemId, int flag)
{
    if (itemId == 2)
        return kIconBigCategory;
    if (itemId == 3)
        return flag == 0 ? kIconAffair : kIconWeb;
    return kIconWeb;
}

QString NodeKey::text() const
{
    // Kind and flag have fixed widths, so no separator is needed: kind 3, flag 1, id 25 gives
    // "T3125".
    if (prefix == QChar('T'))
        return QStringLiteral("T") + Digit(itemKind) + Digit(flag) + QString::number(id);
    return QString(prefix) + QString::number(id);
}

std::optional<NodeKey> ParseNodeKey(const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    const QChar p = key[0];
    if (p == QChar('T')) {
        // Four characters are the least: prefix, kind, flag and one id digit. "T2015" is kind 2,
        // flag 0, id 15. The kind digit itself is not restricted here.
        if (key.size() < 4 || !IsDigit(key[1]) || !IsDigit(key[2]))
            return std::nullopt;
        auto id = ParseId(QStringView(key).mid(3));
        if (!id)
            return std::nullopt;
        return NodeKey::Type(key[1].unicode() - '0', key[2].unicode() - '0', *id);
    }
    if (p != QChar('I') && p != QChar('G') && p != QChar('K') && p != QChar('C'))
        return std::nullopt;
    auto id = ParseId(QStringView(key).mid(1));
    if (!id)
        return std::nullopt;
    return NodeKey{p, 0, 0, *id};
}

QString RowKey::text() const
{
    if (hasFlag())
        return QString(prefix) + Digit(flag) + QString::number(id);
    return QString(prefix) + QString::number(id);
}

std::optional<RowKey> ParseRowKey(const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    const QChar p = key[0];
    static const QString kPrefixes = QStringLiteral("WCESFLP");
    if (!kPrefixes.contains(p))
        return std::nullopt;
    // The prefix has to be set first, because hasFlag() reads it to decide where the id starts.
    RowKey k{p, 0, 0};
    int start = 1;
    if (k.hasFlag()) {
        if (key.size() < 3 || !IsDigit(key[1]))
            return std::nullopt;
        k.flag = key[1].unicode() - '0';
        start = 2;
    }
    auto id = ParseId(QStringView(key).mid(start));
    if (!id)
        return std::nullopt;
    k.id = *id;
    return k;
}

QString NodeKeyId(const QString& key)
{
    auto k = ParseNodeKey(key);
    return k ? QString::number(k->id) : QString();
}

QString RowKeyId(const QString& key)
{
    auto k = ParseRowKey(key);
    return k ? QString::number(k->id) : QString();
}

// "C15" is affair 5 with flag 1 as a row, but item 15 as a node. With both kinds allowed the
// result is nullopt; "C05" gives 5 either way and is accepted.
std::optional<int64_t> ParseItemId(const QString& rawKey, KeyKinds allowed)
{
    const QString key = rawKey.trimmed();
    std::optional<int64_t> found;
    bool ambiguous = false;
    auto take = [&](int64_t id) {
        if (found && *found != id)
            ambiguous = true;
        found = id;
    };
    if (const std::optional<RowKey> row = ParseRowKey(key)) {
        static const struct {
            char prefix;
            KeyKind kind;
        } kRows[] = {{'W', KeyKind::RowKnowledge}, {'C', KeyKind::RowAffair}, {'E', KeyKind::RowExpress},
                     {'S', KeyKind::RowSimple},    {'F', KeyKind::RowFile},   {'L', KeyKind::RowTool},
                     {'P', KeyKind::RowPersonal}};
        for (const auto& r : kRows)
            if (row->prefix == QChar(r.prefix) && allowed.testFlag(r.kind))
                take(row->id);
    }
    if (const std::optional<NodeKey> node = ParseNodeKey(key)) {
        // Stays zero for a "T" key whose kind digit is not 2, 3 or 4; the test below then drops
        // it.
        KeyKind kind{};
        const QChar p = node->prefix;
        if (p == QChar('I'))
            kind = KeyKind::NodeRoot;
        else if (p == QChar('G'))
            kind = KeyKind::NodeGoods;
        else if (p == QChar('K'))
            kind = KeyKind::NodeKnowledge;
        else if (p == QChar('C'))
            kind = KeyKind::NodeCommon;
        else if (node->itemKind == 2)
            kind = KeyKind::NodeBig;
        else if (node->itemKind == 3)
            kind = KeyKind::NodeAffairType;
        else if (node->itemKind == 4)
            kind = KeyKind::NodeExpressType;
        if (kind != KeyKind{} && allowed.testFlag(kind))
            take(node->id);
    }
    if (allowed.testFlag(KeyKind::PlainId))
        if (const std::optional<int64_t> id = ParseId(key))
            take(*id);
    if (ambiguous)
        return std::nullopt;
    return found;
}

int FlagDigit(const QString& trimmedFlag)
{
    if (trimmedFlag.isEmpty())
        return 0;
    // "-1", "10" and "True" are not single digits and end up as 1.
    if (trimmedFlag.size() == 1 && IsDigit(trimmedFlag[0]))
        return trimmedFlag[0].unicode() - '0';
    return 1;
}

QString CountRowText(int entryRows)
{
    return QStringLiteral("数量：") + QString::number(entryRows);
}
