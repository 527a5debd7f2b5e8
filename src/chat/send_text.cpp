/*
 * Builds the texts that a send pastes, out of strings the caller has or knowledge rows read by id.
 * HotKeyText takes its ids from ParseHotKeyIds, binds them to one query and joins the rows;
 * ComposeSendText works on its arguments and the settings alone. Both trim each part with
 * TrimSpaces before adding line breaks.
 */
#include "chat/send_text.h"

#include <QSet>
#include <QStringList>

#include "app/typed_settings.h"
#include "data/database.h"
#include "data/own_connection.h"

QString ComposeSendText(const Settings& settings, QChar kind, const QString& title, const QString& description)
{
    const QString t = TrimSpaces(title);
    const QString d = TrimSpaces(description);
    QString text;
    if (kind == QLatin1Char('S'))
        text = t;
    else if (!settings.SendCaptionWithDescription())
        text = d;
    else
        text = t + kSendLineBreak + d;
    if (settings.IsOn(SettingKey::EndNewLineOne))
        text += kSendLineBreak;
    if (settings.IsOn(SettingKey::EndNewLineTwo))
        text += kSendLineBreak;
    return text;
}

QList<qint64> ParseHotKeyIds(const QString& content)
{
    QList<qint64> ids;
    for (const QString& part : content.split(QLatin1Char(','))) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        // toLongLong alone would take a sign, as in "+5", so the digits are checked too; ok then
        // refuses numbers too large for qint64. "12, 7,,x3" gives 12 and 7.
        bool digits = true;
        for (QChar c : p)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        bool ok = false;
        const qint64 id = p.toLongLong(&ok);
        if (digits && ok)
            ids << id;
    }
    return ids;
}

QString HotKeyText(const Settings& settings, int index, QList<qint64>* gone, int busyMs,
                   const std::function<void(bool)>& waiting)
{
    if (index < 0 || index > 11)
        return {};
    const QList<qint64> ids = ParseHotKeyIds(settings.HotKeyContent(index));
    if (ids.isEmpty())
        return {};
    const bool withTitle = settings.HotKeySendsTitle(index);
    // One placeholder per id: "3,8" gives in(?,?), and the ids travel beside the SQL as values.
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = (withTitle ? QStringLiteral("select id,name,description from knowledge where id in(")
                                   : QStringLiteral("select id,description from knowledge where id in(")) +
                        marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QString text;
    int rows = 0;
    QSet<qint64> found;
    const int wait = busyMs > 0 ? busyMs : CurrentDbBusyTimeouts().atWorkMs;
    for (const QStringList& r : ReadRowsAside(DbKind::Shared, sql, ids, wait, waiting)) {
        ++rows;
        found.insert(r.value(0).toLongLong());
        if (withTitle)
            text += TrimSpaces(r.value(1)) + kSendLineBreak;
        text += TrimSpaces(r.value(withTitle ? 2 : 1)) + kSendLineBreak + kSendLineBreak;
    }
    // Runs before the empty return below, so missing ids are reported even when no row came back;
    // a repeated id is listed once.
    if (gone)
        for (qint64 id : ids)
            if (!found.contains(id) && !gone->contains(id))
                gone->append(id);
    if (rows == 0)
        return {};
    // Each row ended in two line breaks of two characters, so the last four characters go.
    if (!settings.HotKeyEndNewLine())
        text.chop(4);
    return TrimSpaces(text);
}
