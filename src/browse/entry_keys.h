#pragma once
// The keys by which every window addresses an entry, the icon numbers of the main window's image
// list and the count row that closes each list of the main window.
//
// NodeKey, the key of a knowledge-tree node:
//   "I" id           a root (1 common list, 2 knowledge, 3 company affairs, 4 courier links)
//   "T" kind flag id a row of `type`: big category "T2"+flag+id (flag 0: "T20"+id), company
//                    affair "T3"+flag+id, courier link "T4"+flag+id; kind and flag are one digit
//   "G" id           small category
//   "K" id           knowledge item under its small category
//   "C" id           knowledge item under the common list
// RowKey, the key of a list row:
//   "W" id knowledge item, "C" flag id company affair, "E" flag id courier link, "S" id quick
//   phrase, "F" id stored file, "L" id tool, "P" id private knowledge item.
//
// Keys compare exactly (case-sensitive). Parse* accept exactly what Format* produce: the prefix,
// the one-digit parts, and an id of decimal digits without sign or blanks; anything else (also
// the empty key of a count row) is no key.
#include <QChar>
#include <QFlags>
#include <QString>
#include <cstdint>
#include <optional>

// ---- icon numbers of imgList (1..12) ----
enum BrowseIcon : int {
    kIconNone = 0,
    kIconCommonRoot = 1,  // roots "I1".."I4" use their own id as icon
    kIconKnowledgeRoot = 2,
    kIconAffairsRoot = 3,
    kIconExpressRoot = 4,  // also a courier-link row whose flag is 0
    kIconBigCategory = 5,
    kIconSmallCategory = 6,
    kIconText = 7,     // knowledge or private item without picture; quick phrase
    kIconPicture = 8,  // knowledge or private item with picture
    kIconWeb = 9,      // affair/courier link with its web-address flag; courier-link nodes
    kIconAffair = 10,  // company affair whose flag is 0
    kIconTool = 11,    // tool: 11 plus its type
    kIconFile = 12,    // stored file (and a tool of type 1)
};

// 9 or 10 for kind 'C' (9 when flag is not 0), 9 or 4 for kind 'E', 0 for any other kind.
int GetTypeIcon(QChar kind, int16_t flag);
// 7 without picture, 8 with one (knowledge and private items).
inline int PictureIcon(bool hasPicture)
{
    return hasPicture ? kIconPicture : kIconText;
}
// Icon of a `type` node under root itemId: 5 big category; affair 10 for flag 0 else 9; others 9.
int TypeNodeIcon(int itemId, int flag);
// 11 plus the tool's type value.
inline int ToolIcon(int toolType)
{
    return kIconTool + toolType;
}

// ---- NodeKey ----
struct NodeKey {
    QChar prefix;      // 'I', 'T', 'G', 'K' or 'C'
    int itemKind = 0;  // 'T' only: 2 big category, 3 company affair, 4 courier link
    int flag = 0;      // 'T' only: 0..9
    int64_t id = 0;

    static NodeKey Root(int64_t itemId) { return {QChar('I'), 0, 0, itemId}; }
    static NodeKey Type(int itemKind, int flag, int64_t id) { return {QChar('T'), itemKind, flag, id}; }
    static NodeKey Goods(int64_t id) { return {QChar('G'), 0, 0, id}; }
    static NodeKey Knowledge(int64_t id) { return {QChar('K'), 0, 0, id}; }
    static NodeKey Common(int64_t id) { return {QChar('C'), 0, 0, id}; }

    QString text() const;  // the key as the tree holds it
    bool operator==(const NodeKey&) const = default;
};
std::optional<NodeKey> ParseNodeKey(const QString& key);

// ---- RowKey ----
struct RowKey {
    QChar prefix;  // 'W', 'C', 'E', 'S', 'F', 'L' or 'P'
    int flag = 0;  // 'C' and 'E' only: 0..9
    int64_t id = 0;

    static RowKey Knowledge(int64_t id) { return {QChar('W'), 0, id}; }
    static RowKey Affair(int flag, int64_t id) { return {QChar('C'), flag, id}; }
    static RowKey Express(int flag, int64_t id) { return {QChar('E'), flag, id}; }
    static RowKey Simple(int64_t id) { return {QChar('S'), 0, id}; }
    static RowKey File(int64_t id) { return {QChar('F'), 0, id}; }
    static RowKey Tool(int64_t id) { return {QChar('L'), 0, id}; }
    static RowKey Personal(int64_t id) { return {QChar('P'), 0, id}; }

    bool hasFlag() const { return prefix == QChar('C') || prefix == QChar('E'); }
    QString text() const;
    bool operator==(const RowKey&) const = default;
};
std::optional<RowKey> ParseRowKey(const QString& key);

// The bare id of a key as the windows read it: the key without its first character, or without
// its first three characters for a "T" node key / first two for a "C"/"E" row key. Empty when the
// key is not a key of that sort.
QString NodeKeyId(const QString& key);
QString RowKeyId(const QString& key);

// ---- the id a window reads from a key ----
// The key kinds a window accepts. "C" is both a row key (company affair "C" flag id) and a node
// key (knowledge item under the common list "C" id): a window names which one it reads.
enum class KeyKind : unsigned {
    RowKnowledge = 1u << 0,   // "W" id
    RowAffair = 1u << 1,      // "C" flag id
    RowExpress = 1u << 2,     // "E" flag id
    RowSimple = 1u << 3,      // "S" id
    RowFile = 1u << 4,        // "F" id
    RowTool = 1u << 5,        // "L" id
    RowPersonal = 1u << 6,    // "P" id
    NodeRoot = 1u << 7,       // "I" id
    NodeBig = 1u << 8,        // "T2" flag id
    NodeAffairType = 1u << 9, // "T3" flag id
    NodeExpressType = 1u << 10,  // "T4" flag id
    NodeGoods = 1u << 11,     // "G" id
    NodeKnowledge = 1u << 12, // "K" id
    NodeCommon = 1u << 13,    // "C" id
    PlainId = 1u << 14,       // an id without a kind letter (the main window's category id boxes)
};
Q_DECLARE_FLAGS(KeyKinds, KeyKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(KeyKinds)

// The id of a key of one of the allowed kinds (the key trimmed first); nothing for an empty key,
// a key of another kind, an id that is not a whole number of digits, or a key that two allowed
// kinds would read as different ids.
std::optional<int64_t> ParseItemId(const QString& key, KeyKinds allowed);

// A 0/1 flag column read as text ("" for Null) as one digit: its value when it is 0..9, "0" for
// Null or empty, otherwise 1 (a set flag), so that every key built from it parses again.
int FlagDigit(const QString& trimmedFlag);

// ---- the count row ----
// "数量：" followed by the number of entry rows.
QString CountRowText(int entryRows);
// &H984E00: the fore colour of the count row's title (red 0, green 78, blue 152).
constexpr uint32_t kCountRowColorBgr = 0x984E00;
// Title colours of company-affair and courier-link rows (&HBBGGRR).
constexpr uint32_t kAffairTitleColorBgr = 0x008000;
constexpr uint32_t kExpressTitleColorBgr = 0xDC4C0E;
