// Helpers that write SQL text: the ordering clause of a list order, LIKE conditions and their
// escaped values, the name search, and the quoting of a checked name.
#include <QString>
#include <QStringList>

#include "data/database.h"
#include "data/db_internal.h"

namespace dbdetail {

QString QuoteName(const QString& name)
{
    return '"' + name + '"';
}

}  // namespace dbdetail

QString AppendOrderBy(const QString& sql, const QString& serialColumn, ListOrder order)
{
    static const QStringList serialColumns{"serialnum", "typeserialnum", "bigserialnum", "littleserialnum",
                                           "commonserialnum"};
    if (!serialColumns.contains(serialColumn, Qt::CaseInsensitive))
        throw DbError(kDbErrorBadName, QStringLiteral("未知的排序列：") + serialColumn, sql);
    switch (order) {
    case ListOrder::IdDescending: return sql + " order by id desc";
    case ListOrder::LastUsedFirst: return sql + " order by usetime desc";
    case ListOrder::Custom: return sql + " order by " + serialColumn + " asc";
    case ListOrder::IdAscending: break;
    }
    return sql + " order by id asc";
}

namespace {

// A column name, bare or qualified by its table: ASCII letters, digits and "_", not starting with
// a digit, at most one "." between two such names. Checked by hand: a regular expression here
// would compile and load its engine on the first search of every process.
bool IsColumnName(const QString& column)
{
    int dots = 0;
    bool atStart = true;
    for (const QChar ch : column) {
        const char16_t c = ch.unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (c == u'.') {
            if (atStart || ++dots > 1)
                return false;
            atStart = true;
        } else if (letter || (!atStart && c >= u'0' && c <= u'9')) {
            atStart = false;
        } else {
            return false;
        }
    }
    return !atStart;
}

}  // namespace

QString LikeContains(const QString& column)
{
    if (!IsColumnName(column))
        throw DbError(kDbErrorBadName, QStringLiteral("未知的列名：") + column);
    return column + QStringLiteral(" like '%' || ? || '%' escape '\\'");
}

BoundStatement NameSearchStatement(const QString& select, const QString& text, ListOrder order)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {AppendOrderBy(select, QStringLiteral("serialnum"), order), {}};
    return {AppendOrderBy(select + QStringLiteral(" where ") + LikeContains(QStringLiteral("name")),
                          QStringLiteral("serialnum"), order),
            {EscapeLikeText(trimmed)}};
}

QString EscapeLikeText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}
