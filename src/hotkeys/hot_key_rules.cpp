/*
 * Checks the twelve hot-key rows, turns them into ini pairs, supplies the defaults, and builds the
 * content picker's SQL and opening position. CheckHotKeyRows and HotKeyIniValues do not call each
 * other, so a caller that saves has to run the check first. The tests on content ids rest on
 * ParseContentIds and so agree on what counts as an id. The picker statements share one select
 * list and pass through Ordered, with typed text bound as parameters. Nothing here keeps state
 * between calls.
 */
#include "hotkeys/hot_key_rules.h"

#include "platform/desktop.h"
#include "platform/vk_codes.h"

namespace {

QString RowName(int index)
{
    return QStringLiteral("K") + QString::number(index + 1);
}

// The select list of the picker: the five columns it shows, nothing it does not.
QString PickerSelect()
{
    return QStringLiteral("select id,name,TypeName,goodsname,commonflag from v_knowledge");
}

BoundStatement Ordered(const QString& sql, QVariantList params, ListOrder order)
{
    return {AppendOrderBy(sql, QStringLiteral("serialnum"), order), std::move(params)};
}

// A category id box's text as a bound whole number; anything else matches no row (-1: no
// category has it, and an entry without category holds 0 or Null).
qint64 IdValue(const QString& id)
{
    bool ok = false;
    const qint64 v = id.trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

}  // namespace

int FindDuplicateHotKey(const HotKeyRows& rows, const QString& text, int row)
{
    // The row itself is skipped, or it would match its own text.
    for (int j = 0; j < kHotKeyRows; ++j)
        if (j != row && rows[size_t(j)].text == text)
            return j;
    return -1;
}

QString TerminalSwitchKeyMessage(const QString& control, const QString& text)
{
    return control + QStringLiteral("热键不能使用") + text + QStringLiteral("，此组合键被系统用于切换终端！");
}

bool IsTerminalSwitchKey(int keyCode, int modKeyCode)
{
    return qv::IsReservedHotKey(keyCode, modKeyCode);
}

HotKeySaveCheck CheckHotKeyRows(const HotKeyRows& rows)
{
    for (int i = 0; i < kHotKeyRows; ++i) {
        const HotKeyRow& r = rows[size_t(i)];
        const QString text = r.text.trimmed();
        // Trimming comes first: an unfinished "Ctrl + " ends in a blank and shows its "+" only as
        // "Ctrl +".
        if (text.endsWith('+'))
            return {false, RowName(i) + QStringLiteral("热键输入不全！"), i};
        if (r.text == QStringLiteral("无"))
            return {false, RowName(i) + QStringLiteral("热键未设置！"), i};
        if (IsTerminalSwitchKey(r.keyCode, r.modKeyCode))
            return {false, TerminalSwitchKeyMessage(RowName(i), text), i};
        // With "F5" in K3 and K7, the loop stops at i = 2 and gets 6 back, so K7 takes the focus.
        const int other = FindDuplicateHotKey(rows, text, i);
        if (other >= 0)
            return {false, QStringLiteral("不能重复设置热键！"), other};
    }
    return {};
}

QList<QPair<QString, QString>> HotKeyIniValues(const HotKeyRows& rows)
{
    QList<QPair<QString, QString>> values;
    for (int i = 0; i < kHotKeyRows; ++i) {
        const HotKeyRow& r = rows[size_t(i)];
        const QString k = RowName(i);
        values.append({k, r.text.trimmed()});
        values.append({k + QStringLiteral("KeyCode"), QString::number(r.keyCode)});
        values.append({k + QStringLiteral("ModKeyCode"), QString::number(r.modKeyCode)});
        values.append({k + QStringLiteral("SendContent"), r.content.trimmed()});
        values.append({k + QStringLiteral("CaptionDescFlag"), QString::number(r.captionDesc)});
    }
    return values;
}

HotKeyRows DefaultHotKeyRows()
{
    HotKeyRows rows;
    for (int i = 0; i < kHotKeyRows; ++i) {
        HotKeyRow& r = rows[size_t(i)];
        r.text = QStringLiteral("F") + QString::number(i + 1);
        // F1 to F12 have consecutive virtual-key codes: index 4 gets "F5" and 112 + 4 = 116.
        r.keyCode = qv::kVkF1 + i;
        r.modKeyCode = 0;
        r.content.clear();
        r.captionDesc = 0;
    }
    return rows;
}

int CaptionDescValue(const QString& flag)
{
    bool ok = false;
    const int v = flag.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QList<qint64> ParseContentIds(const QString& content)
{
    QList<qint64> ids;
    for (const QString& piece : content.split(',')) {
        bool ok = false;
        // "3, x,,7" gives 3 and 7: the empty piece fails the conversion just as "x" does. An empty
        // content gives an empty list; repeated ids are kept.
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

bool HotKeySendsSomething(const QString& content)
{
    return !ParseContentIds(content).isEmpty();
}

bool IsIdInList(qint64 id, const QString& ids)
{
    // Compares numbers, not text, so 1 is not found in "12,31".
    return ParseContentIds(ids).contains(id);
}

QString JoinContentIds(const QList<qint64>& ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(',');
}

BoundStatement PickerListStatement(ListOrder order)
{
    return Ordered(PickerSelect(), {}, order);
}

BoundStatement PickerQueryStatement(const QString& title, const QString& bigCategoryId, const QString& smallCategoryId,
                                    ListOrder order)
{
    // The always-true condition lets each filter below start with " and ". Parameters must be
    // added in the order of their placeholders: title, big category, small category.
    QString sql = PickerSelect() + QStringLiteral(" where 1=1");
    QVariantList params;
    const QString t = title.trimmed();
    if (!t.isEmpty() && t != QStringLiteral("请输入标题")) {
        sql += QStringLiteral(" and ") + LikeContains(QStringLiteral("name"));
        params << EscapeLikeText(t);
    }
    // Blank means no filter; "abc" becomes -1 and gives an empty list instead of the full one.
    if (!bigCategoryId.trimmed().isEmpty()) {
        sql += QStringLiteral(" and typeid=?");
        params << IdValue(bigCategoryId);
    }
    if (!smallCategoryId.trimmed().isEmpty()) {
        sql += QStringLiteral(" and goodsid=?");
        params << IdValue(smallCategoryId);
    }
    return Ordered(sql, params, order);
}

BoundStatement PickerTypingStatement(const QString& title, ListOrder order)
{
    const QString t = EscapeLikeText(title.trimmed());
    // The title is bound twice, once for each column. A further condition joined with "and" would
    // need brackets around this "or".
    return Ordered(PickerSelect() + QStringLiteral(" where ") + LikeContains(QStringLiteral("name")) +
                       QStringLiteral(" or ") + LikeContains(QStringLiteral("pycode")),
                   {t, t}, order);
}

QPoint PickerPosition(const PickerPlacementInput& in)
{
    // Window (1000,1000), frame (100,100), box (200,300) sized 3000 x 300, picker 4000 x 1000 and
    // inset (60,450) give x = 360 and y = 2180. On a tall screen the picker opens at (410,2180);
    // with a screen height of 3000, 2180 + 1000 is too much and it opens at (360,830).
    const int x = in.window.x() + in.frame.x() + in.box.x() + in.box.width() - in.picker.width() + in.inset.x();
    const int y = in.window.y() + in.frame.y() + in.box.y() + in.box.height() + in.inset.y() + 30;
    if (y + in.picker.height() > in.screenHeight)
        return {x, in.window.y() + in.frame.y() + in.box.y() + in.inset.y() - in.picker.height() - 20};
    return {x + 50, y};
}
