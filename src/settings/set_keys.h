#pragma once
// The settings window's keys of [Set] in config.ini as plain data: which control shows each
// key; what it shows when the key is missing and what "默认" gives it come from the settings
// table (app/typed_settings.h). One list drives loading, restoring, the checks and saving. Plain
// logic: Qt Core.
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "app/typed_settings.h"

namespace qvset {

enum class SetKind {
    Check,    // an XPCheckBox: its Value as decimal text
    Options,  // a group of option buttons: the value of the selected one, "" for none
    SendKey,  // chkAutoPressSendKey with optEnter / optCtrlEnter: flag "|" key
    Path,     // a text box: its text (written trimmed)
};

struct SetOption {
    const char* control;  // optTree
    const char* value;    // "1"
};

struct SetKey {
    SettingKey setting;  // the [Set] key; its missing and restore values are in the settings table
    SetKind kind;
    const char* control;  // the check box or text box; the group's first option for Options
    std::span<const SetOption> options;
    bool applied = true;  // OK copies the written text into the settings (StartLoadQuery: next start)
};
// The key's name in the file.
QString NameOf(const SetKey& k);

// The 44 keys in the order OK writes them.
std::span<const SetKey> SetKeys();
const SetKey* FindSetKey(const QString& key);

// What the window shows or writes, by [Set] key: check boxes "0"/"1" (any whole number), option
// groups the selected value or "", AutoPressSendKey "flag|key", paths the text as typed.
using SetValues = QHash<QString, QString>;

// A check box's Value for a stored text: the whole number it reads as; 0 for a text that is no
// whole number (empty, "yes", "1.5").
int CheckValueOf(const QString& text);

// AutoPressSendKey split at the first "|": the box ticked when the flag reads as a number other
// than 0, and the key ("Enter", "CtrlEnter" or anything else for none); without "|" the whole
// text is the flag and the key is "0".
struct SendKeyParts {
    bool ticked = false;
    QString key;
};
SendKeyParts SplitSendKey(const QString& text);
// The text written: "1" or "0", "|", the key or "0" when none is selected.
QString JoinSendKey(bool ticked, const QString& key);

// The value each key shows when read from the file (the stored text, or the missing column),
// in the form the window's controls take: a check box's text normalised by CheckValueOf.
SetValues ValuesFromFile(const std::function<QString(const QString& key, const QString& missing)>& read);
// The values "默认" gives, over the ones shown now (paths and MessageSound keep theirs).
SetValues RestoredValues(const SetValues& shown);

// The checks of OK, in their order; the first failure wins. A failing path check names the
// field the caret goes to.
enum class SetField {
    None,
    DatabasePath,
    BackupPath,
};
struct SetCheckFailure {
    QString message;
    SetField field = SetField::None;
};
struct SetCheckFacts {
    // Whether a folder exists (an empty path counts as existing).
    std::function<bool(const QString& trimmedPath)> folderExists;
    // Whether the shared database file is in the folder a database path names (an empty path:
    // the program folder).
    std::function<bool(const QString& trimmedPath)> sharedDbPresent;
};
std::optional<SetCheckFailure> FirstSetCheckFailure(const SetValues& values, const SetCheckFacts& facts);
inline constexpr int kMaxPathChars = 300;

// The key/text pairs OK writes, in order (paths trimmed).
QList<std::pair<QString, QString>> WrittenSetValues(const SetValues& values);
// Copies the written texts into the settings: AutoPressSendKey split into its flag and key,
// StartLoadQuery not at all (it acts at the next start). afterChatSwitches runs once the seven
// chat-program switches are copied and before XiFuMainShowPos.
void ApplySetCopies(Settings& settings, const QList<std::pair<QString, QString>>& written,
                    const std::function<void()>& afterChatSwitches);

// The texts of the window.
QString SetSavedText();          // "设置成功!"
QString HotKeyExplainText();     // the explanation shown by "热键说明"
QString HotKeyExplainToolTip();  // its tooltip

}  // namespace qvset
