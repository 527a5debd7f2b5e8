#pragma once
// What a pick does: Enter or a double-click on the knowledge tree, one of the main window's five
// lists or the quick-search bar's list, decided from the control, where the double-click hit,
// the entry's key, the last mouse button and DbClickChat, as one plan: an action and the use
// counter it raises. PlanPick decides; the sender (entry_sender.h) carries the plan out.
#include <QString>
#include <functional>
#include <optional>

#include "data/database.h"
#include "data/own_connection.h"

enum class PickSource {
    Tree,      // TreeView1 (key: txtKey)
    Query,     // lvQuery of the main window (txtLvid)
    Simple,    // lvSimple (txtLv2id)
    File,      // lvFile (txtLvFileid)
    Tools,     // lvTools (txtLvToolid)
    Personal,  // lvPersonal (txtPersonalId)
    Bar,       // lvQuery of the quick-search bar (its txtLvid)
};

// Where a double-click hit its control. Enter has no hit.
enum class PickHit {
    Label,    // the entry's text (a list: anywhere on the row but its icon)
    Icon,     // the entry's picture icon
    Nowhere,  // no row; a tree node's indentation or expand button
};

enum class SendAction {
    None,
    Text,        // the composed text, pasted
    Picture,     // the item's picture from its cache file: a picture, or a file copy for "png"
    StoredFile,  // the stored document from its cache file as a file copy, pasted
    ToolFile,    // the tool's file as a file copy, pasted
    View,        // the entry's view window (PickPlan::view)
    WebAddress,  // the entry's web address in the browser
    Launch,      // the tool starts
};

enum class UseCounter {
    None,
    Use,            // the entry's row: knowledge, affair, link, phrase, document, tool, private item
    Tree,           // the node: a knowledge item, an affair or a link
    Picture,        // the picture of a knowledge item, a tool or a private item
    Result,         // the bar's row: as Use, affairs and links left out
    ResultPicture,  // the bar's row's picture: knowledge item, tool, private item
};

struct PickInput {
    PickSource source = PickSource::Tree;
    bool enter = false;  // Enter instead of a double-click
    PickHit hit = PickHit::Label;
    QString key;         // the control's key field, as it holds it
    int lastButton = 0;  // the last mouse button stored for the control (2: right)
    bool sends = true;   // DbClickChat is not "0"
    QString rowFlag;     // a company-affair or courier row of lvQuery: its flag column
};

struct PickPlan {
    SendAction action = SendAction::None;
    QString view;  // SendAction::View: "frmKnowledgeView", "frmSimpleView", ...
    UseCounter counter = UseCounter::None;
    int waitMs = 0;  // the wait of the paste sequence (the bar: 100 ms)
    // A Null picture or document stops the pick: true when its counter is still raised.
    bool countWhenEmpty = false;
    bool operator==(const PickPlan&) const = default;
};

PickPlan PlanPick(const PickInput& in);

class PasteQueue;
// Starts a pick's send with its turn, one send at a time (PasteQueue::TakeSendTurn): now, or once
// the sends before it have ended; `start` is given what it calls once the send has ended. A plan
// that sends and opens nothing needs no turn: it starts at once, with an empty function. The pick
// is named by its key and what its plan does with it: the same row picked again while its send
// waits or pastes (or by input made meanwhile, `stamp`) starts nothing; false then.
bool StartPickSend(PasteQueue& paste, const PickPlan& plan, const QString& key, quint32 stamp,
                   const std::function<void(std::function<void()> ended)>& start);

// Whether `c` (a key's first letter) is one of the letters of `set`.
bool KeyKindIn(QChar c, const char* set);
// The id a key names after its first `skip` characters ("W12" -> 12, "C112" with skip 2 -> 12);
// std::nullopt when the rest is not all digits of a whole number.
std::optional<qint64> KeyId(const QString& key, qsizetype skip = 1);

// The statement target of a use counter for a key: "update <table> set usetime=usetime+1 where
// id=?" on `db`. Empty when the counter raises nothing for that key.
struct CounterTarget {
    QString table;
    qint64 id = 0;
    DbKind db = DbKind::Shared;
    bool operator==(const CounterTarget&) const = default;
};
std::optional<CounterTarget> CounterFor(UseCounter counter, const QString& key);
