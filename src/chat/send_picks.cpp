/*
 * Decides what a pick does, without doing it. PlanPick trims the key and branches on the control,
 * Enter and the spot hit; helpers then read the key's first letter to choose action and counter.
 * StartPickSend takes the finished plan and asks the paste queue for a turn when there is
 * something to do. CounterFor maps the plan's counter and the same key to a table, id and
 * database. A letter's meaning depends on its source, so the counter kind must travel with the
 * key: "C" is a knowledge item in the tree but a row of `type` in the query list.
 */
#include "chat/send_picks.h"

#include "chat/paste_sequence.h"

namespace {

QChar KindOf(const QString& key)
{
    // An empty key gives a null QChar, which matches no letter in the tests that follow.
    return key.isEmpty() ? QChar() : key.at(0);
}

PickPlan Plan(SendAction action, UseCounter counter, const QString& view = {})
{
    PickPlan p;
    p.action = action;
    p.counter = counter;
    p.view = view;
    return p;
}

// SendPicture (the main window); fromTree: the tree or the private list.
PickPlan SendPicture(const PickInput& in, const QString& key, bool fromTree)
{
    if (!in.sends)
        return {};
    const QChar kind = KindOf(key);
    // Outside the tree "C" is no knowledge item. Without this exit "C112" would pass the next
    // test, and CounterFor would count knowledge row 112.
    if (kind == QLatin1Char('C') && !fromTree)
        return {};
    if (KeyKindIn(kind, "KCWP"))
        return Plan(SendAction::Picture, UseCounter::Picture);
    if (kind == QLatin1Char('L'))
        return Plan(SendAction::ToolFile, UseCounter::Picture);
    // The letters that get here have no table under the Picture counter, so CounterFor returns
    // nothing for them.
    return Plan(SendAction::None, UseCounter::Picture);
}

PickPlan SendTreeNode(const PickInput& in, const QString& key)
{
    const QChar kind = KindOf(key);
    PickPlan p = Plan(SendAction::None, UseCounter::Tree);
    if (KeyKindIn(kind, "KC")) {
        if (in.sends)
            p.action = SendAction::Text;
        else
            p = Plan(SendAction::View, UseCounter::Tree, QStringLiteral("frmKnowledgeView"));
    } else if (kind == QLatin1Char('T') && key.size() >= 3 && KeyKindIn(key.at(1), "34")) {
        // A "T" key holds a kind digit, a flag digit and then the id, and the size test above
        // makes both digits readable. "T3015" is kind 3 with flag 0 and opens frmAffairsView;
        // "T4115" goes to its web address.
        const bool affair = key.at(1) == QLatin1Char('3');
        if (key.at(2) != QLatin1Char('0'))
            p.action = SendAction::WebAddress;
        else
            p = Plan(SendAction::View, UseCounter::Tree,
                     affair ? QStringLiteral("frmAffairsView") : QStringLiteral("frmExpressView"));
    }
    return p;
}

PickPlan SendQueryItem(const PickInput& in, const QString& key)
{
    const QChar kind = KindOf(key);
    if (KeyKindIn(kind, "CE")) {
        // The flag comes from the row here, not from the key, and any value but "0", a blank one
        // included, means the web address. This and the "L" test stand before the `sends` test, so
        // DbClickChat does not affect these rows.
        if (in.rowFlag.trimmed() == QLatin1String("0"))
            return Plan(SendAction::View, UseCounter::Use,
                        kind == QLatin1Char('C') ? QStringLiteral("frmAffairsView") : QStringLiteral("frmExpressView"));
        return Plan(SendAction::WebAddress, UseCounter::Use);
    }
    if (kind == QLatin1Char('L'))
        return Plan(SendAction::Launch, UseCounter::Use);
    if (!in.sends) {
        const char* view = kind == QLatin1Char('W')   ? "frmKnowledgeView"
                           : kind == QLatin1Char('S') ? "frmSimpleView"
                           : kind == QLatin1Char('F') ? "frmFileView"
                           : kind == QLatin1Char('P') ? "frmPersonalView"
                                                      : nullptr;
        return view ? Plan(SendAction::View, UseCounter::Use, QLatin1String(view))
                    : Plan(SendAction::None, UseCounter::Use);
    }
    PickPlan p = Plan(kind == QLatin1Char('F') ? SendAction::StoredFile : SendAction::Text, UseCounter::Use);
    // ReadSendPlan uses this for a stored document found empty: nothing is pasted, yet the pick
    // counts. The File list's plan leaves it false.
    p.countWhenEmpty = true;
    return p;
}

PickPlan SendPersonalItem(const PickInput& in)
{
    if (in.sends)
        return Plan(SendAction::Text, UseCounter::Use);
    return Plan(SendAction::View, UseCounter::Use, QStringLiteral("frmPersonalView"));
}

PickPlan Bar(const PickInput& in, const QString& key)
{
    const QChar kind = KindOf(key);
    PickPlan p;
    // Enter is tested along with the hit here and below, because `hit` has no meaning for Enter
    // and may hold any value.
    if (!in.enter && in.hit == PickHit::Nowhere)
        return p;
    if (!in.enter && in.hit == PickHit::Icon) {
        p.counter = UseCounter::ResultPicture;
        if (KeyKindIn(kind, "WP"))
            p.action = SendAction::Picture;
        else if (kind == QLatin1Char('L'))
            p.action = SendAction::ToolFile;
    } else {
        // The bar does not look at `sends`, so its rows are sent or launched whatever DbClickChat
        // says.
        p.counter = UseCounter::Result;
        if (kind == QLatin1Char('L')) {
            p.action = SendAction::Launch;
        } else {
            p.action = kind == QLatin1Char('F') ? SendAction::StoredFile : SendAction::Text;
            p.countWhenEmpty = true;
        }
    }
    // The bar's own sends wait 100 ms before the keys; the tool's file goes through the copy
    // operation shared with the main window, which pastes at once.
    if (p.action == SendAction::Text || p.action == SendAction::Picture || p.action == SendAction::StoredFile)
        p.waitMs = 100;
    return p;
}

}  // namespace

PickPlan PlanPick(const PickInput& in)
{
    if (in.key.isEmpty())
        return {};
    const QString key = in.key.trimmed();
    // Where a case tests `enter` first, a 2 left from an earlier right click stops only
    // double-clicks.
    const bool rightButton = in.lastButton == 2;
    switch (in.source) {
    case PickSource::Tree:
        if (in.enter)
            return SendTreeNode(in, key);
        if (rightButton)
            return {};
        if (in.hit == PickHit::Icon)
            return SendPicture(in, key, true);
        return in.hit == PickHit::Label ? SendTreeNode(in, key) : PickPlan{};
    case PickSource::Query:
        if (in.enter)
            return SendQueryItem(in, key);
        if (rightButton)
            return {};
        if (in.hit == PickHit::Icon)
            return SendPicture(in, key, false);
        return in.hit == PickHit::Label ? SendQueryItem(in, key) : PickPlan{};
    case PickSource::Simple:
        if (rightButton)
            return {};
        // The hit is not read for this list, so the icon does the same as the label.
        if (in.sends)
            return Plan(SendAction::Text, UseCounter::Use);
        return Plan(SendAction::View, UseCounter::Use, QStringLiteral("frmSimpleView"));
    case PickSource::File:
        if (rightButton)
            return {};
        if (in.sends)
            return Plan(SendAction::StoredFile, UseCounter::Use);
        return Plan(SendAction::View, UseCounter::Use, QStringLiteral("frmFileView"));
    case PickSource::Tools:
        if (in.enter)
            return Plan(SendAction::Launch, UseCounter::Use);
        if (rightButton)
            return {};
        if (in.hit == PickHit::Icon)
            return Plan(SendAction::ToolFile, UseCounter::Use);
        // A hit on Nowhere keeps the Use counter, so for "L7" CounterFor still names tools row 7;
        // the tree and query list give an empty plan instead.
        return Plan(in.hit == PickHit::Label ? SendAction::Launch : SendAction::None, UseCounter::Use);
    case PickSource::Personal:
        if (in.enter)
            return SendPersonalItem(in);
        if (rightButton)
            return {};
        if (in.hit == PickHit::Icon)
            return SendPicture(in, key, true);
        return in.hit == PickHit::Label ? SendPersonalItem(in) : PickPlan{};
    case PickSource::Bar:
        if (!in.enter && rightButton)
            return {};
        return Bar(in, key);
    }
    return {};
}

bool StartPickSend(PasteQueue& paste, const PickPlan& plan, const QString& key, quint32 stamp,
                   const std::function<void(std::function<void()> ended)>& start)
{
    if (plan.action == SendAction::None) {
        // `start` must test the function before calling it, as calling an empty std::function
        // throws.
        start(std::function<void()>());
        return true;
    }
    // Equal picks must give equal names: " W12 " and "W12" match once trimmed, while another
    // action or view makes a different name. One arg call fills in view and key together, so a "%"
    // in the view cannot be taken for the key's place.
    const QString what = QStringLiteral("%1 %2 %3").arg(int(plan.action)).arg(plan.view, key.trimmed());
    return paste.TakeSendTurn(what, stamp, start);
}

std::optional<CounterTarget> CounterFor(UseCounter counter, const QString& rawKey)
{
    const QString key = rawKey.trimmed();
    const QChar kind = KindOf(key);
    QString table;
    // Number of characters before the id: one letter by default, two for "C" and "E" in the lists
    // ("C112" gives 12), three for "T" nodes ("T3015" gives 15).
    qsizetype skip = 1;
    DbKind db = DbKind::Shared;
    switch (counter) {
    case UseCounter::None: return std::nullopt;
    case UseCounter::Use:
    case UseCounter::Result:
        // With Result, "C" and "E" match no branch and leave the table empty, so nothing is
        // counted.
        if (kind == QLatin1Char('W'))
            table = QStringLiteral("knowledge");
        else if (counter == UseCounter::Use && KeyKindIn(kind, "CE"))
            table = QStringLiteral("type"), skip = 2;
        else if (kind == QLatin1Char('S'))
            table = QStringLiteral("simple");
        else if (kind == QLatin1Char('F'))
            table = QStringLiteral("file");
        else if (kind == QLatin1Char('L'))
            table = QStringLiteral("tools"), db = DbKind::Personal;
        else if (kind == QLatin1Char('P'))
            table = QStringLiteral("personal"), db = DbKind::Personal;
        break;
    case UseCounter::Tree:
        // Tree "C" keys carry no flag digit: "C112" is knowledge row 112 here, but `type` row 12
        // under Use.
        if (KeyKindIn(kind, "KC"))
            table = QStringLiteral("knowledge");
        else if (kind == QLatin1Char('T') && key.size() >= 3 && KeyKindIn(key.at(1), "34"))
            table = QStringLiteral("type"), skip = 3;
        break;
    case UseCounter::Picture:
    case UseCounter::ResultPicture:
        if (counter == UseCounter::Picture ? KeyKindIn(kind, "KCW") : kind == QLatin1Char('W'))
            table = QStringLiteral("knowledge");
        else if (kind == QLatin1Char('L'))
            table = QStringLiteral("tools"), db = DbKind::Personal;
        else if (kind == QLatin1Char('P'))
            table = QStringLiteral("personal"), db = DbKind::Personal;
        break;
    }
    // An empty table is the sign that no branch knew the key's letter.
    if (table.isEmpty())
        return std::nullopt;
    const std::optional<qint64> id = KeyId(key, skip);
    if (!id)
        return std::nullopt;
    return CounterTarget{table, *id, db};
}

bool KeyKindIn(QChar c, const char* set)
{
    // The loop ends before the closing zero, so a null QChar never matches. The comparison is
    // case-sensitive.
    for (const char* p = set; *p; ++p)
        if (c == QLatin1Char(*p))
            return true;
    return false;
}

std::optional<qint64> KeyId(const QString& key, qsizetype skip)
{
    const QString rest = key.mid(skip);
    // Both checks are needed. toLongLong alone would take a sign, so "W-5" would pass as -5; the
    // digit test alone would let through a number too large for qint64, which `ok` reports. A key
    // no longer than `skip` leaves an empty rest and gives no id.
    bool digits = !rest.isEmpty();
    for (QChar c : rest)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool ok = false;
    const qint64 id = rest.toLongLong(&ok);
    if (!digits || !ok)
        return std::nullopt;
    return id;
}
