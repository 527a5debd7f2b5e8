#pragma once
// The settings of config.ini as one typed object: a key for every setting, and one table that says
// where each one lives, what it holds and which value it takes in each situation. Readers ask it
// for a typed value (a switch is on, a size in twips, the text of an option) instead of comparing
// text. Plain logic: Qt Core.
#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

#include "app/list_order.h"

class SettingsStore;

// One key per setting of the [Set] section, in the order of the default file.
enum class SettingKey {
    StartCommon,
    StartProductKnowledge,
    StartGoodsType,
    StartProduct,
    StartCompanyAffairs,
    StartExpress,
    StartTop,
    StartInterface,
    DbClickChat,
    EndNewLineOne,
    EndNewLineTwo,
    SendCaptionDesc,
    AutoPressSendKey,
    StartHotKey,
    DefaultShowHotKeyContent,
    AddHotKeyEndNewLine,
    QueryShowSimpleFlag,
    QueryShowFileFlag,
    QueryShowToolsFlag,
    QueryShowPersonalFlag,
    StartLoadSimple,
    StartLoadFile,
    StartLoadTools,
    StartLoadPersonal,
    TypeDelMode,
    MainNewAfterFlag,
    StartLoadQuery,
    MessageSound,
    CloseMainNewEditPrompt,
    QueryBarShowFlag,
    KeepInputFocus,
    DatabasePath,
    BackupInitPath,
    BackupInitPathPer,
    Sort,
    MainFontSize,
    XiFuQQ,
    XiFuWeiXin,
    XiFuQiYeWeiXin,
    XiFuQianNiu,
    XiFuWangWang,
    XiFuDingDing,
    XiFuBaiduShangQiao,
    XiFuMainShowPos,
    LeftAndRightHideMini,
    WinToolTip,
    TreeToolTip,
    MainStartTopSize,
    StartMainWidth,
    StartMainHeight,
    CustomSortInitialize,
    FileTitleExtName,
    ToolsTitleExtName,
};
inline constexpr int kSettingKeyCount = int(SettingKey::ToolsTitleExtName) + 1;

enum class SettingType {
    Switch,   // "1" on; the text is kept as written ("0", "2", "" stay what they are)
    Choice,   // one of a few texts ("1".."6", "small"/"middle"/"big")
    Text,     // free text (a folder)
    Size,     // a whole number of twips
    SendKey,  // "flag|key": whether a key is pressed after a paste, and which
};

// One row of the table. The values differ on purpose by situation, and each has its column:
//   fileValue     what a first start writes into the new config.ini;
//   missingValue  what the program runs with when the key is absent at start-up;
//   windowMissing what the settings window shows when the key is absent (nullptr: the window
//                 has no control for the key);
//   restoreValue  what the settings window's "默认" gives (nullptr: the control keeps its value).
// Where they disagree, the file and start-up columns are what earlier files rely on, and the
// window's columns are what its controls have always shown.
struct SettingInfo {
    SettingKey key;
    const char* section;
    const char* name;
    SettingType type;
    const char* fileValue;
    const char* missingValue;
    const char* windowMissing;
    const char* restoreValue;
};

std::span<const SettingInfo> SettingTable();
const SettingInfo& InfoOf(SettingKey key);
const SettingInfo* FindSetting(const QString& name);  // by its name in the file (exact spelling)

// The settings as the program runs with them. Values are the texts of config.ini, kept as they
// were read or written, so that saving a value writes back exactly what the file held; the sizes
// and AutoPressSendKey are kept as the program reads them (StoredText).
class Settings {
public:
    // The stored text: what the file holds, for the settings window and for writing back; a size
    // and AutoPressSendKey in the form the program writes them.
    QString Text(SettingKey key) const;
    // A switch that is on for exactly "1"; every other text (also " 1", "2" or empty) is off.
    bool IsOn(SettingKey key) const;
    // A switch that is off for exactly "0" (the switches that only "0" turns off); every other
    // text (also "2" or empty) is not.
    bool IsOff(SettingKey key) const;
    // A size in twips.
    int32_t Size(SettingKey key) const;
    // AutoPressSendKey's two fields: the flag ("1" presses a key) and the key's name.
    QString SendKeyFlag() const;
    QString SendKeyName() const;

    // ---- what the program does with them; the rule for odd values is written here once ----
    // Values outside what the settings window writes ("2" for a switch, " 1", an unknown option)
    // are kept as text and written back unchanged; these reads say how each one acts.

    // Clicks into the tree, the lists and the bars leave the focus with the chat window unless
    // KeepInputFocus is exactly "0".
    bool KeepInputFocus() const { return !IsOff(SettingKey::KeepInputFocus); }
    // A pick in the main window sends the entry; DbClickChat exactly "0" opens its view window.
    bool DbClickSends() const { return !IsOff(SettingKey::DbClickChat); }
    // SendCaptionDesc exactly "0" sends the description alone; anything else title and description.
    bool SendCaptionWithDescription() const { return !IsOff(SettingKey::SendCaptionDesc); }
    // AddHotKeyEndNewLine exactly "0" drops the final two line breaks of a hot key's text.
    bool HotKeyEndNewLine() const { return !IsOff(SettingKey::AddHotKeyEndNewLine); }
    // The New and Edit dialogs say "新增成功!" / "编辑成功!" only for CloseMainNewEditPrompt exactly
    // "0" (the key names the prompt's closing).
    bool AddEditSuccessSaid() const { return IsOff(SettingKey::CloseMainNewEditPrompt); }
    // A New dialog closes after a successful add for MainNewAfterFlag exactly "1"; otherwise it
    // empties its input for the next entry.
    bool NewWindowClosesAfterAdd() const { return IsOn(SettingKey::MainNewAfterFlag); }
    // The main window's "总在最前" box starts ticked for StartTop "1" (blanks around it allowed).
    bool StartTopTicked() const { return Text(SettingKey::StartTop).trimmed() == QLatin1String("1"); }
    // The page the main window starts on: StartInterface 1..6 (blanks allowed); any other text 1.
    int StartTab() const;
    // Tool tips over the lists and bars are off for WinToolTip exactly "0".
    bool WinToolTipsOff() const { return IsOff(SettingKey::WinToolTip); }

    // How a category that still holds records is deleted (TypeDelMode).
    enum class CategoryDelete {
        RefuseWhileFilled,  // "0": refused while it holds records; an empty one after one question
        WithRecords,        // "1": after one question, with everything filed under it
        Nothing,            // any other text: nothing is asked and nothing deleted
    };
    CategoryDelete CategoryDeleteMode() const;

    // Whether a message box plays the sound (MessageSound; "0" plays it, the key names silence).
    enum class BoxSound {
        Always,        // exactly "0"
        NumberedOnly,  // another text that reads as the number 0 (" 0", "0.0"): boxes that show a
                       // number take the value as a number, the others as text
        Never,         // anything else
    };
    BoxSound MessageSound() const;

    // MainFontSize "small", "middle" or "big"; any other text is small.
    enum class FontSize {
        Small,
        Middle,
        Big
    };
    FontSize MainFontSize() const;

    using SortOrder = ListOrder;
    // Sort "2", "3" and "4"; any other text is the order of ids.
    SortOrder Order() const;
    // A new row goes to the end of a list for Sort exactly "1" and to the top otherwise (also for
    // an odd Sort that lists by id).
    bool NewRowsAtEnd() const { return IsOn(SettingKey::Sort); }
    enum class SendKey {
        None,
        Enter,
        CtrlEnter
    };
    // The key pressed after the paste: AutoPressSendKey "1" and its second field "Enter" or
    // "CtrlEnter".
    SendKey KeyAfterPaste() const;
    // The file window's box "扩展名" starts ticked for FileTitleExtName "1" (blanks around it
    // allowed); the tool window's box takes ToolsTitleExtName as its number.
    bool FileTitleWithExtension() const { return Text(SettingKey::FileTitleExtName).trimmed() == QLatin1String("1"); }
    int ToolsTitleExtensionBox() const { return Text(SettingKey::ToolsTitleExtName).trimmed().toInt(); }
    // The quick-search bar is switched off, and hidden at the next tick, only by exactly "0".
    bool QueryBarOff() const { return IsOff(SettingKey::QueryBarShowFlag); }

    // Changes the value in memory (not the file).
    void SetText(SettingKey key, const QString& text);
    void SetSize(SettingKey key, int32_t value);
    void SetSendKey(const QString& flag, const QString& name);

    // ---- the [HotKey] section: hot key n (1..12) at index n-1 ----
    static constexpr int kHotKeyCount = 12;
    // The ids it sends ("12,7") and whether it sends title and description ("1").
    QString HotKeyContent(int index) const;
    QString HotKeyCaptionFlag(int index) const;
    bool HotKeySendsTitle(int index) const { return HotKeyCaptionFlag(index) == QLatin1String("1"); }
    // Changes one hot key's contents in memory (the hot-key window writes the file).
    void SetHotKey(int index, const QString& content, const QString& captionFlag);
    void SetHotKeyContent(int index, const QString& content) { SetHotKey(index, content, HotKeyCaptionFlag(index)); }
    void SetHotKeyCaptionFlag(int index, const QString& flag) { SetHotKey(index, HotKeyContent(index), flag); }

    // Reads every [Set] key from the store (absent keys take missingValue) and the hot-key
    // contents of [HotKey]. afterChatSwitches runs right after the seven chat-program switches
    // have been read and before XiFuMainShowPos.
    void Load(SettingsStore& store, const std::function<void()>& afterChatSwitches = {});
    // Writes one key's text into the store and takes it as the value; the file changes in that
    // key's line only. A size or AutoPressSendKey is written as StoredText gives it.
    void Save(SettingsStore& store, SettingKey key, const QString& text);
    // The same where a store may be missing (a window without a settings file): the value only.
    void Save(SettingsStore* store, SettingKey key, const QString& text);

private:
    // The text is exactly `value`.
    bool Is(SettingKey key, const char* value) const;

    // The values, as texts; a size is kept as its number.
    QString m_text[kSettingKeyCount];
    int32_t m_size[kSettingKeyCount] = {};
    QString m_sendFlag;  // AutoPressSendKey's two fields
    QString m_sendName;
    QString m_hotKeyContent[kHotKeyCount];
    QString m_hotKeyCaption[kHotKeyCount];
};

// A size setting in twips as a 32-bit integer; fallback when the text is empty, not a whole
// number or out of range.
int32_t ParseSizeSetting(const QString& text, int32_t fallback);

// The text a key's value is written as: a size as the decimal number the program reads from
// `text` (the key's missing value for a text that is no whole number), AutoPressSendKey as
// SendKeyText of its two fields, every other key `text` unchanged.
QString StoredText(SettingKey key, const QString& text);
// AutoPressSendKey as the program writes it and acts on it: "1" for the flag "1" and "0" for every
// other flag, "|", then "Enter" or "CtrlEnter" as named and "0" for any other key ("yes" → "0|0").
QString SendKeyText(const QString& flag, const QString& name);
