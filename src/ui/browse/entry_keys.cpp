/*
 * Turns tree-node and list-row keys into text and back, and picks icons and the count row's text.
 * A key is a prefix letter, for some prefixes one-digit fields, then a decimal id. Writing and
 * parsing must agree on those positions, since no separator marks them. Malformed keys parse to
 * nullopt, which the id helpers turn into an empty string.
 */
#include "ui/browse/entry_keys.h"

namespace {

// ASCII digits only, unlike QChar::isDigit: the callers subtract '0' from what passes.
bool IsDigit(QChar c)
{
    return c >= QChar('0') && c <= QChar('9');
}

// A decimal id: digits only, at least one, no sign, fits in 63 bits.
std::optional<int64_t> ParseId(QStringView text)
{
    // Eighteen digits stay below 10^18, so the sum below cannot overflow int64_t.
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

// Always one character, so the id after it keeps its place; a value outside 0 to 9, such as 12 or
// -1, is written as 1.
QString Digit(int value)
{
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
        // Prefix, kind, flag and at least one id digit: "T2015" gives kind 2, flag 0, id 15.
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
    RowKey k{p, 0, 0};
    int start = 1;
    // The prefix alone is set by now; it decides whether the id starts at 1 or 2.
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

// Empty gives 0, "3" gives 3, and other text, such as "12" or "X", gives 1.
int FlagDigit(const QString& trimmedFlag)
{
    if (trimmedFlag.isEmpty())
        return 0;
    if (trimmedFlag.size() == 1 && IsDigit(trimmedFlag[0]))
        return trimmedFlag[0].unicode() - '0';
    return 1;
}

QString CountRowText(int entryRows)
{
    return QStringLiteral("数量：") + QString::number(entryRows);
}
