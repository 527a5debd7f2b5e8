/*
 * Keeps the settings in memory and moves them to and from a SettingsStore, guided by one table
 * with a row per key. Load passes each text it reads to SetText, which keeps it by type as plain
 * text, as a number or as two fields; Text builds the text again from whichever form holds it.
 * Readers such as IsOn, StartTab and Order interpret the value at each call and leave it
 * unchanged. Save brings a text into its written form, writes it to the store and then updates
 * memory. Until Load has run, texts are empty and sizes 0.
 */
#include "app/typed_settings.h"

#include <QStringList>

#include "app/settings.h"
#include "app/settings_file.h"

namespace {

using K = SettingKey;
using T = SettingType;

// Fills in the section shared by all rows. The last four parameters are all plain texts, so two
// swapped columns still compile; their order is that of SettingInfo's fields.
constexpr SettingInfo Row(K key, const char* name, T type, const char* file, const char* missing,
                          const char* window, const char* restore)
{
    return {key, "Set", name, type, file, missing, window, restore};
}

// The [Set] section. Columns: file, start-up missing, window missing, "默认".
const SettingInfo kTable[] = {
    Row(K::StartCommon, "StartCommon", T::Switch, "1", "1", "1", "1"),
    Row(K::StartProductKnowledge, "StartProductKnowledge", T::Switch, "1", "1", "1", "1"),
    Row(K::StartGoodsType, "StartGoodsType", T::Switch, "1", "1", "1", "1"),
    Row(K::StartProduct, "StartProduct", T::Switch, "1", "1", "1", "1"),
    Row(K::StartCompanyAffairs, "StartCompanyAffairs", T::Switch, "1", "1", "1", "1"),
    Row(K::StartExpress, "StartExpress", T::Switch, "1", "1", "1", "1"),
    Row(K::StartTop, "StartTop", T::Switch, "1", "1", "1", "1"),
    Row(K::StartInterface, "StartInterface", T::Choice, "1", "1", "1", "1"),
    Row(K::DbClickChat, "DbClickChat", T::Switch, "1", "1", "1", "1"),
    Row(K::EndNewLineOne, "EndNewLineOne", T::Switch, "1", "1", "1", "1"),
    Row(K::EndNewLineTwo, "EndNewLineTwo", T::Switch, "0", "1", "1", "1"),
    Row(K::SendCaptionDesc, "SendCaptionDesc", T::Switch, "0", "0", "1", "0"),
    Row(K::AutoPressSendKey, "AutoPressSendKey", T::SendKey, "0|CtrlEnter", "0|CtrlEnter", "0|CtrlEnter", "0|CtrlEnter"),
    Row(K::StartHotKey, "StartHotKey", T::Switch, "0", "1", "1", "0"),
    Row(K::DefaultShowHotKeyContent, "DefaultShowHotKeyContent", T::Switch, "1", "1", "1", "1"),
    Row(K::AddHotKeyEndNewLine, "AddHotKeyEndNewLine", T::Switch, "0", "1", "1", "0"),
    Row(K::QueryShowSimpleFlag, "QueryShowSimpleFlag", T::Switch, "1", "1", "1", "1"),
    Row(K::QueryShowFileFlag, "QueryShowFileFlag", T::Switch, "1", "1", "1", "1"),
    Row(K::QueryShowToolsFlag, "QueryShowToolsFlag", T::Switch, "1", "1", "1", "1"),
    Row(K::QueryShowPersonalFlag, "QueryShowPersonalFlag", T::Switch, "1", "1", "1", "1"),
    Row(K::StartLoadSimple, "StartLoadSimple", T::Switch, "1", "1", "1", "1"),
    Row(K::StartLoadFile, "StartLoadFile", T::Switch, "1", "1", "1", "1"),
    Row(K::StartLoadTools, "StartLoadTools", T::Switch, "1", "1", "1", "1"),
    Row(K::StartLoadPersonal, "StartLoadPersonal", T::Switch, "1", "1", "1", "1"),
    Row(K::TypeDelMode, "TypeDelMode", T::Switch, "1", "1", "0", "1"),
    Row(K::MainNewAfterFlag, "MainNewAfterFlag", T::Switch, "0", "0", "0", "0"),
    Row(K::StartLoadQuery, "StartLoadQuery", T::Switch, "0", "0", "0", "0"),
    Row(K::MessageSound, "MessageSound", T::Switch, "1", "1", "1", nullptr),
    Row(K::CloseMainNewEditPrompt, "CloseMainNewEditPrompt", T::Switch, "1", "0", "0", "1"),
    Row(K::QueryBarShowFlag, "QueryBarShowFlag", T::Switch, "1", "1", "1", "1"),
    Row(K::KeepInputFocus, "KeepInputFocus", T::Switch, "1", "1", "1", "1"),
    Row(K::DatabasePath, "DatabasePath", T::Text, "", "", "", nullptr),
    Row(K::BackupInitPath, "BackupInitPath", T::Text, "", "", "", nullptr),
    Row(K::BackupInitPathPer, "BackupInitPathPer", T::Text, "", "", "", nullptr),
    Row(K::Sort, "Sort", T::Choice, "1", "1", "1", "1"),
    Row(K::MainFontSize, "MainFontSize", T::Choice, "small", "small", "small", "small"),
    Row(K::XiFuQQ, "XiFuQQ", T::Switch, "1", "1", "1", "1"),
    Row(K::XiFuWeiXin, "XiFuWeiXin", T::Switch, "1", "1", "1", "1"),
    Row(K::XiFuQiYeWeiXin, "XiFuQiYeWeiXin", T::Switch, "1", "1", "1", "1"),
    Row(K::XiFuQianNiu, "XiFuQianNiu", T::Switch, "1", "1", "1", "1"),
    Row(K::XiFuWangWang, "XiFuWangWang", T::Switch, "1", "1", "1", "1"),
    Row(K::XiFuDingDing, "XiFuDingDing", T::Switch, "1", "1", "1", "1"),
    Row(K::XiFuBaiduShangQiao, "XiFuBaiduShangQiao", T::Switch, "1", "1", "1", "1"),
    Row(K::XiFuMainShowPos, "XiFuMainShowPos", T::Choice, "2", "2", "1", "2"),
    Row(K::LeftAndRightHideMini, "LeftAndRightHideMini", T::Switch, "1", "0", nullptr, nullptr),
    Row(K::WinToolTip, "WinToolTip", T::Switch, "1", "1", nullptr, nullptr),
    Row(K::TreeToolTip, "TreeToolTip", T::Switch, "0", "0", nullptr, nullptr),
    Row(K::MainStartTopSize, "MainStartTopSize", T::Size, "360", "80", nullptr, nullptr),
    Row(K::StartMainWidth, "StartMainWidth", T::Size, "4500", "4500", nullptr, nullptr),
    Row(K::StartMainHeight, "StartMainHeight", T::Size, "9450", "7380", nullptr, nullptr),
    Row(K::CustomSortInitialize, "CustomSortInitialize", T::Switch, "0", "0", nullptr, nullptr),
    Row(K::FileTitleExtName, "FileTitleExtName", T::Switch, "1", "1", nullptr, nullptr),
    Row(K::ToolsTitleExtName, "ToolsTitleExtName", T::Switch, "0", "0", nullptr, nullptr),
};
// Catches a missing or surplus row, but not two rows in the wrong order. InfoOf uses the key's
// number as the row index, so a new key needs its row at the same position as in the enum.
static_assert(std::size(kTable) == kSettingKeyCount);

// The last of the seven chat-program switches; the chat-window table is built right after it.
constexpr K kLastChatSwitch = K::XiFuBaiduShangQiao;

}  // namespace

std::span<const SettingInfo> SettingTable()
{
    return kTable;
}

const SettingInfo& InfoOf(SettingKey key)
{
    return kTable[size_t(key)];
}

// The result points into the static table, so it stays valid for the whole run and must not be
// deleted; an unknown name gives nullptr.
const SettingInfo* FindSetting(const QString& name)
{
    for (const SettingInfo& info : kTable)
        if (name == QLatin1String(info.name))
            return &info;
    return nullptr;
}

int32_t ParseSizeSetting(const QString& text, int32_t fallback)
{
    bool ok = false;
    // Blanks around the number are dropped and negative numbers pass. "", "12.5" and "3000000000"
    // (beyond 32 bits) leave ok false and end in the fallback.
    const int value = text.trimmed().toInt(&ok);  // int is 32 bits on every supported platform
    static_assert(sizeof(int) == sizeof(int32_t));
    return ok ? static_cast<int32_t>(value) : fallback;
}

QString SendKeyText(const QString& flag, const QString& name)
{
    // The name must match exactly, so flag "1" with "enter" becomes "1|0", which KeyAfterPaste
    // reads as no key.
    const bool known = name == QLatin1String("Enter") || name == QLatin1String("CtrlEnter");
    return QLatin1String(flag == QLatin1String("1") ? "1|" : "0|") + (known ? name : QStringLiteral("0"));
}

QString StoredText(SettingKey key, const QString& text)
{
    const SettingInfo& info = InfoOf(key);
    // The inner call turns the row's missing value into the numeric fallback. For
    // MainStartTopSize, " 0400 " becomes "400" and "abc" becomes "80", the missing value, not the
    // 360 of the file column.
    if (info.type == SettingType::Size)
        return QString::number(ParseSizeSetting(text, ParseSizeSetting(QLatin1String(info.missingValue), 0)));
    if (info.type == SettingType::SendKey) {
        QString flag, name;
        SplitAutoPressSendKey(text, &flag, &name);
        return SendKeyText(flag, name);
    }
    return text;
}

QString Settings::Text(SettingKey key) const
{
    // SetText puts this key into m_sendFlag and m_sendName and sizes into m_size, so their places
    // in m_text stay empty and must not be read. The result is the written form: fields "2" and
    // "Enter" give "0|Enter", while SendKeyFlag still returns "2".
    if (key == SettingKey::AutoPressSendKey)
        return SendKeyText(SendKeyFlag(), SendKeyName());
    if (InfoOf(key).type == SettingType::Size)
        return QString::number(m_size[size_t(key)]);
    return m_text[size_t(key)];
}

bool Settings::IsOn(SettingKey key) const
{
    return Is(key, "1");
}

bool Settings::IsOff(SettingKey key) const
{
    return Is(key, "0");
}

bool Settings::Is(SettingKey key, const char* value) const
{
    return Text(key) == QLatin1String(value);
}

int Settings::StartTab() const
{
    bool ok = false;
    const int tab = Text(SettingKey::StartInterface).trimmed().toInt(&ok);
    return ok && tab >= 1 && tab <= 6 ? tab : 1;
}

Settings::CategoryDelete Settings::CategoryDeleteMode() const
{
    if (IsOff(SettingKey::TypeDelMode))
        return CategoryDelete::RefuseWhileFilled;
    if (IsOn(SettingKey::TypeDelMode))
        return CategoryDelete::WithRecords;
    return CategoryDelete::Nothing;
}

Settings::BoxSound Settings::MessageSound() const
{
    // This test has to come first, because "0" would also pass the numeric test below and end as
    // NumberedOnly. There " 0" and "0.0" read as zero, while an empty text fails to convert and
    // gives Never, as "1" does.
    if (IsOff(SettingKey::MessageSound))
        return BoxSound::Always;
    bool ok = false;
    const double v = Text(SettingKey::MessageSound).trimmed().toDouble(&ok);
    return ok && v == 0.0 ? BoxSound::NumberedOnly : BoxSound::Never;
}

Settings::FontSize Settings::MainFontSize() const
{
    if (Is(SettingKey::MainFontSize, "middle"))
        return FontSize::Middle;
    if (Is(SettingKey::MainFontSize, "big"))
        return FontSize::Big;
    return FontSize::Small;
}

int32_t Settings::Size(SettingKey key) const
{
    if (InfoOf(key).type == SettingType::Size)
        return m_size[size_t(key)];
    // A key of another type is parsed at each call. Its fallback is its own missing value, or 0
    // where that is no number either: an empty DatabasePath gives 0.
    return ParseSizeSetting(Text(key), ParseSizeSetting(QLatin1String(InfoOf(key).missingValue), 0));
}

Settings::SortOrder Settings::Order() const
{
    if (Is(SettingKey::Sort, "2"))
        return SortOrder::IdDescending;
    if (Is(SettingKey::Sort, "3"))
        return SortOrder::LastUsedFirst;
    if (Is(SettingKey::Sort, "4"))
        return SortOrder::Custom;
    return SortOrder::IdAscending;
}

Settings::SendKey Settings::KeyAfterPaste() const
{
    // The fields are compared with the same exact texts as in SendKeyText, so a value acts the
    // same before and after it is brought into its written form.
    if (SendKeyFlag() != QLatin1String("1"))
        return SendKey::None;
    if (SendKeyName() == QLatin1String("Enter"))
        return SendKey::Enter;
    if (SendKeyName() == QLatin1String("CtrlEnter"))
        return SendKey::CtrlEnter;
    return SendKey::None;
}

QString Settings::SendKeyFlag() const
{
    return m_sendFlag;
}

QString Settings::SendKeyName() const
{
    return m_sendName;
}

void Settings::SetText(SettingKey key, const QString& text)
{
    // The type decides which member takes the value and must agree with the choice made in Text;
    // otherwise a value would be stored where no reader looks.
    const SettingType type = InfoOf(key).type;
    if (type == SettingType::Size) {
        SetSize(key, ParseSizeSetting(text, ParseSizeSetting(QLatin1String(InfoOf(key).missingValue), 0)));
        return;
    }
    if (type == SettingType::SendKey) {
        QString flag, name;
        SplitAutoPressSendKey(text, &flag, &name);
        SetSendKey(flag, name);
        return;
    }
    QString& value = m_text[size_t(key)];
    if (value == text)
        return;
    value = text;
}

void Settings::SetSize(SettingKey key, int32_t value)
{
    // A number for a key of another type is dropped, since Text would read m_text for that key and
    // never show it.
    if (InfoOf(key).type != SettingType::Size)
        return;
    int32_t& size = m_size[size_t(key)];
    if (size == value)
        return;
    size = value;
}

void Settings::SetSendKey(const QString& flag, const QString& name)
{
    // Both fields are kept as given, odd ones included; Text and KeyAfterPaste apply the rules
    // when they read them.
    if (m_sendFlag == flag && m_sendName == name)
        return;
    m_sendFlag = flag;
    m_sendName = name;
}

QString Settings::HotKeyContent(int index) const
{
    // An index outside 0..11 gives a null string here and is ignored in SetHotKey, so callers may
    // pass one without a check of their own.
    return index >= 0 && index < kHotKeyCount ? m_hotKeyContent[index] : QString();
}

QString Settings::HotKeyCaptionFlag(int index) const
{
    return index >= 0 && index < kHotKeyCount ? m_hotKeyCaption[index] : QString();
}

void Settings::SetHotKey(int index, const QString& content, const QString& captionFlag)
{
    if (index < 0 || index >= kHotKeyCount)
        return;
    m_hotKeyContent[index] = content;
    m_hotKeyCaption[index] = captionFlag;
}

void Settings::Load(SettingsStore& store, const std::function<void()>& afterChatSwitches)
{
    for (const SettingInfo& info : kTable) {
        SetText(info.key, store.Read(QLatin1String(info.section), QLatin1String(info.name),
                                     QLatin1String(info.missingValue)));
        // At this point the chat switches hold their new values, but XiFuMainShowPos and the rows
        // after it, such as StartMainWidth, still hold what they had before Load. The callback may
        // rely only on keys up to this row.
        if (info.key == kLastChatSwitch && afterChatSwitches)
            afterChatSwitches();
    }

    const QString hotKey = QStringLiteral("HotKey");
    // The file counts hot keys from 1 and the arrays from 0: "K1SendContent" goes to index 0,
    // "K12SendContent" to index 11. The bound has to agree with kHotKeyCount, as SetHotKey drops
    // anything beyond it.
    for (int n = 1; n <= 12; ++n) {
        const QString prefix = QStringLiteral("K%1").arg(n);
        SetHotKey(n - 1, store.Read(hotKey, prefix + "SendContent", QString()),
                  store.Read(hotKey, prefix + "CaptionDescFlag", QStringLiteral("0")));
    }
}

void Settings::Save(SettingsStore* store, SettingKey key, const QString& text)
{
    // Without a store, SetText still applies the size rule, so Text returns the same number as
    // after a save to a file.
    if (store)
        Save(*store, key, text);
    else
        SetText(key, text);
}

void Settings::Save(SettingsStore& store, SettingKey key, const QString& text)
{
    const SettingInfo& info = InfoOf(key);
    // The store and memory get the same text, so the running program agrees with what a later Load
    // reads. For StartMainHeight, " 9000 " is written as "9000" and "tall" as "7380". Memory
    // changes last, so an exception from Write leaves the old value in place.
    const QString stored = StoredText(key, text);
    store.Write(QLatin1String(info.section), QLatin1String(info.name), stored);
    SetText(key, stored);
}
