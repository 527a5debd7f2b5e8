#pragma once
// The plain rules of the hot-key window frmHotKey and of its content picker frmSelectContent:
// the checks of a save, the [HotKey] keys it writes, the defaults, the content ids, the picker's
// statements and where the picker opens. No widgets; the statements read the Sort setting for their
// ordering, everything else comes from the caller.
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

#include "data/database.h"

inline constexpr int kHotKeyRows = 12;

// One row of the hot-key window (row n = index + 1 in every text and key).
struct HotKeyRow {
    QString text = QStringLiteral("无");  // the capture box: "Ctrl + F5", "无", "Ctrl + " (incomplete)
    int keyCode = 0;                      // virtual-key code of the main key, 0 none
    int modKeyCode = 0;                   // 1 Alt, 2 Ctrl, 4 Shift
    QString content;                      // the content box: knowledge ids joined by ","
    int captionDesc = 0;                  // chkSendTitleAndDesc: 1 title and description, 0 description
    bool operator==(const HotKeyRow&) const = default;
};
using HotKeyRows = std::array<HotKeyRow, kHotKeyRows>;

// The first failure of a save's checks: its message and the row (0..11) that takes the focus.
struct HotKeySaveCheck {
    bool ok = true;
    QString message;
    int focusRow = -1;
};

// The first other row (lowest index first) whose capture text equals text, or -1.
int FindDuplicateHotKey(const HotKeyRows& rows, const QString& text, int row);

// "K3热键不能使用Ctrl + Alt + F1，此组合键被系统用于切换终端！": a combination the display server keeps to
// switch the virtual terminal, named by its control (K1 .. K12) and its text.
QString TerminalSwitchKeyMessage(const QString& control, const QString& text);
// Whether the row's codes are such a combination (Ctrl+Alt+F1..F12, without Shift).
bool IsTerminalSwitchKey(int keyCode, int modKeyCode);

// The checks of "保存", row by row from 1 to 12, every test of a row before the next row:
// an incomplete text (ending in "+" once trimmed) "Kn热键输入不全！", the text "无" "Kn热键未设置！",
// a combination that switches the terminal (TerminalSwitchKeyMessage), another row with the same
// text "不能重复设置热键！" with the focus in that other row. The first failure wins.
HotKeySaveCheck CheckHotKeyRows(const HotKeyRows& rows);

// The [HotKey] keys a save writes, rows 1..12 in order, each row's five keys in the order Kn,
// KnKeyCode, KnModKeyCode, KnSendContent, KnCaptionDescFlag: texts and contents trimmed, codes and
// the flag as decimal text.
QList<QPair<QString, QString>> HotKeyIniValues(const HotKeyRows& rows);

// "还原默认设置": row n "Fn" with key code 111 + n and no modifier, no content, flag 0.
HotKeyRows DefaultHotKeyRows();

// A CaptionDescFlag value as the check box takes it: a whole number, 0 for any other text.
int CaptionDescValue(const QString& flag);

// ---- content ids ----
// The ids of a content text: the pieces between "," that are whole numbers (blanks around a piece
// allowed), in order; other pieces are dropped.
QList<qint64> ParseContentIds(const QString& content);
// Whether id is one of the whole-number pieces of ids.
bool IsIdInList(qint64 id, const QString& ids);
// Whether a content text names an item for its hot key to send (a whole number). A hot key that
// sends nothing is not taken from the desktop while the hot keys are on: the other programs keep
// that key (F5 to refresh, F2 to rename, F11 for a full screen).
bool HotKeySendsSomething(const QString& content);
// The ids joined by "," in the order given.
QString JoinContentIds(const QList<qint64>& ids);
// At most this many rows may be ticked in the picker.
inline constexpr int kMaxPickedItems = 10;

// ---- the picker's statements ----
// Every statement selects id, name, TypeName, goodsname, commonflag of v_knowledge (never the
// description or the picture) and ends with the ordering for serialnum of the Sort setting.
// Opening: every item.
BoundStatement PickerListStatement(ListOrder order);
// "查询": the trimmed title as a literal part of the name (unless empty or the prompt
// "请输入标题"), then the big and the small category ids when chosen (whole numbers, bound).
BoundStatement PickerQueryStatement(const QString& title, const QString& bigCategoryId, const QString& smallCategoryId,
                                    ListOrder order);
// Typing in the title box: the trimmed title as a literal part of the name or of the pinyin
// initials; the categories are not looked at.
BoundStatement PickerTypingStatement(const QString& title, ListOrder order);

// ---- where the picker opens (twips) ----
struct PickerPlacementInput {
    QPoint window;     // the hot-key window's outer top-left corner
    QPoint frame;      // frameHK's top-left inside the client area
    QRect box;         // the content box inside frameHK
    QPoint inset;      // the client area's offset from the outer corner
    QSize picker;      // the picker's size
    int screenHeight;  // the screen's height
};
// Right edges aligned and 30 below the box; when that runs past the screen's bottom, above the
// box (20 above its top edge, left edge unchanged); below, it moves 50 to the right.
QPoint PickerPosition(const PickerPlacementInput& in);
// The inset used when the client area's offset cannot be measured.
inline constexpr QPoint kDefaultClientInset{60, 450};
