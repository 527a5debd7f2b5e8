#pragma once
// Typed reads of the settings that code tests. The g_ strings of globals.h stay the storage (the
// text of config.ini, written back unchanged by the windows that change a setting); each function
// here names one comparison the program makes, so callers read "is it on" instead of comparing
// text, and the rule for odd values (what "2" or an empty value mean) is written once.
#include <QLatin1String>
#include <QString>

#include "app/globals.h"

namespace cfg {

// A switch that is on for exactly "1"; every other text (also " 1", "2" or empty) is off.
inline bool IsOn(const QString& value)
{
    return value == QLatin1String("1");
}

// ---- start-up of the main window ----
inline bool StartTop()
{
    return IsOn(g_StartTop);
}
inline bool StartHotKey()
{
    return IsOn(g_StartHotKey);
}
inline bool StartLoadQuery()
{
    return IsOn(g_StartLoadQuery);
}
// The main window has been shown once (g_MainShown "1"); until then no box follows its topmost box.
inline bool MainShown()
{
    return IsOn(g_MainShown);
}

// ---- browsing ----
// The query over all kinds includes quick phrases, stored files, tools, private items.
inline bool QueryShowSimple()
{
    return IsOn(g_QueryShowSimpleFlag);
}
inline bool QueryShowFile()
{
    return IsOn(g_QueryShowFileFlag);
}
inline bool QueryShowTools()
{
    return IsOn(g_QueryShowToolsFlag);
}
inline bool QueryShowPersonal()
{
    return IsOn(g_QueryShowPersonalFlag);
}
// Clicks into the tree, the lists and the bars leave the focus with the chat window unless
// KeepInputFocus is exactly "0".
inline bool KeepInputFocus()
{
    return g_KeepInputFocus != QLatin1String("0");
}
// A floating window collapsed at the left or right screen edge shows its thin strip.
inline bool LeftAndRightHideMini()
{
    return IsOn(g_LeftAndRightHideMini);
}

// ---- order of lists ----
enum class SortOrder {
    IdAscending,
    IdDescending,
    LastUsedFirst,
    Custom
};
// Sort "2", "3" and "4"; any other text is the order of ids.
inline SortOrder Sort()
{
    if (g_Sort == QLatin1String("2"))
        return SortOrder::IdDescending;
    if (g_Sort == QLatin1String("3"))
        return SortOrder::LastUsedFirst;
    if (g_Sort == QLatin1String("4"))
        return SortOrder::Custom;
    return SortOrder::IdAscending;
}
// A new row goes to the end of a list for Sort exactly "1" and to the top otherwise (also for an
// odd Sort that lists by id).
inline bool NewRowsAtEnd()
{
    return IsOn(g_Sort);
}

// ---- sending ----
// A pick in the main window sends the entry; DbClickChat exactly "0" opens its view window instead.
inline bool DbClickSends()
{
    return g_DbClickChat != QLatin1String("0");
}
// SendCaptionDesc exactly "0" sends the description alone; anything else the title and description.
inline bool SendCaptionWithDescription()
{
    return g_SendCaptionDesc != QLatin1String("0");
}
inline bool EndNewLineOne()
{
    return IsOn(g_EndNewLineOne);
}
inline bool EndNewLineTwo()
{
    return IsOn(g_EndNewLineTwo);
}
// AddHotKeyEndNewLine exactly "0" drops the final two line breaks of a hot key's text.
inline bool HotKeyEndNewLine()
{
    return g_AddHotKeyEndNewLine != QLatin1String("0");
}
inline bool AutoPressSendKey()
{
    return IsOn(g_AutoPressSendKey);
}
enum class SendKey {
    None,
    Enter,
    CtrlEnter
};
// The key pressed after the paste: AutoPressSendKey "1" and its second field "Enter" or "CtrlEnter".
inline SendKey KeyAfterPaste()
{
    if (!AutoPressSendKey())
        return SendKey::None;
    if (g_AutoPressKey == QLatin1String("Enter"))
        return SendKey::Enter;
    if (g_AutoPressKey == QLatin1String("CtrlEnter"))
        return SendKey::CtrlEnter;
    return SendKey::None;
}

// ---- the chat-window tracker ----
// The quick-search bar is shown under a recognised chat window (QueryBarShowFlag "1"); it is
// switched off, and hidden at the next tick, only by exactly "0" (other values do neither).
inline bool QueryBarShown()
{
    return IsOn(g_QueryBarShowFlag);
}
inline bool QueryBarOff()
{
    return g_QueryBarShowFlag == QLatin1String("0");
}
// The main window is docked beside the chat window (g_DockMode "1"; empty at start = floating).
inline bool Docked()
{
    return IsOn(g_DockMode);
}
// Docked on the left of the chat window (XiFuMainShowPos "1"), else on its right.
inline bool DockOnLeft()
{
    return IsOn(g_XiFuMainShowPos);
}

}  // namespace cfg
