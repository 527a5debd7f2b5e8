#pragma once
// The program's own message box frmMessage (one button "确定") and confirmation box frmComfirm
// ("确定" and "取消"): skinned dialogs with the shared dialog frame that size themselves to their
// text, can play sound.wav and stay above an always-on-top main window.
//
// Windows reach them through the MessageBoxes of their Services (the program's is a
// qvui::ProgramMessageBoxes); plain logic goes through app/messages.h (ShowProgramMessage,
// AskConfirmation), which the program points at the same boxes at start-up. Tests answer with
// qvui::RecordedMessageBoxes (ui/common/recorded_message_boxes.h), without a modal loop.
//
// The boxes read their texts from the module variables g_MessageText / g_MessageTitle and
// g_ConfirmText / g_ConfirmTitle and leave the confirmation's answer in g_ConfirmAnswer:
// "yes" only for its "确定" button, "no" for every other way of closing it (取消, Esc, the close
// image, the window manager's close).
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

#include "app/messages.h"
#include "app/on_demand_library.h"
#include "app/system_hooks.h"
#include "app/typed_settings.h"
#include "controls/dialog_frame.h"

class QLabel;
class QMessageBox;
class QFont;
class QWidget;
class Settings;

// Window caption of the confirmation box when not empty (the frame's title label always reads
// "提示"). Like g_MessageTitle it stays in force until a caller changes it.
extern QString g_ConfirmTitle;

// The exit question of the main window; while it is open the run's subWindowOpen is true.
inline QString ExitQuestion()
{
    return QStringLiteral("您确认要退出吗？");
}

struct RunState;

namespace qvui {

// ---- layout (twips) ----
struct BoxLayout {
    QSize window;   // whole window
    QRect icon;     // imgIcon
    QRect label;    // lblMessage
    QRect buttons;  // btnComfirm (message box) or picLocation (confirmation box)
};
// Width of the widest line and height of all lines of `text` in `font`, in twips, as a label
// drawing the text in that font needs them. Lines are separated by CR LF (a lone LF or CR
// counts too).
QSize MeasureBoxText(const QString& text, const QFont& font);
// Largest window side in twips; bigger texts are cut.
inline constexpr int kMaxBoxTwips = 32767;
BoxLayout MessageBoxLayout(QSize textTwips);
BoxLayout ConfirmBoxLayout(QSize textTwips);
// What either box adds to its text's width: the window is this much wider than its text.
inline constexpr int kBoxTextMarginTwips = 1480;
// The text with each line too wide for `widthTwips` (as MeasureBoxText measures it in `font`)
// broken into lines that fit: after the last path separator ('/' or '\\') that leaves a fitting
// line, else after the last character that fits (at least one; a character outside the basic
// plane stays whole). The lines of a text that was broken are joined by LF; a text whose lines
// all fit comes back as it was.
QString WrapBoxText(const QString& text, const QFont& font, int widthTwips);

// ---- sound ----
// Plays sound.wav for the boxes. Tests give the boxes a recording player.
class BoxSoundPlayer {
public:
    virtual ~BoxSoundPlayer() = default;
    virtual void play(const QString& wavPath) = 0;
};
// The program's player: plays through QSoundEffect and stays silent where there is no audio
// device. QSoundEffect lives in the module quorvel-sound.so, opened at the first sound from the
// program's folder (or from `moduleFolder`); without the module the boxes stay silent.
class SoundEffectPlayer : public BoxSoundPlayer {
public:
    explicit SoundEffectPlayer(QString moduleFolder = QString());
    ~SoundEffectPlayer() override;
    void play(const QString& wavPath) override;

private:
    QString m_moduleFolder;
    std::unique_ptr<OnDemandLibrary> m_module;
    QPointer<QObject> m_effect;
};
// The sound file of the boxes: sound.wav in the program folder.
QString BoxSoundPath();
// Whether the MessageSound setting asks for the sound: the message box plays for exactly "0",
// the confirmation box (numeric == true) also for any text that reads as the number 0 ("00", "0.0").
bool BoxSoundWanted(Settings::BoxSound sound, bool numeric);

// ---- topmost rule ----
// Whether the main window's always-on-top box chkTop is ticked.
class TopmostCheck {
public:
    virtual ~TopmostCheck() = default;
    virtual bool MainWindowTopTicked() const = 0;
};
// The program's check: looks for a top-level "frmMain" with a child "chkTop" and reads its
// Value (1 ticked; an XPCheckBox, or a "Value" property) or, for a plain check box, its checked
// state. False while there is no main window.
class MainWindowTopCheck : public TopmostCheck {
public:
    bool MainWindowTopTicked() const override;
};

// What the boxes use besides their texts: the player of sound.wav (none: no sound), the
// topmost rule (none: the MainWindowTopCheck lookup) and the settings whose MessageSound says
// whether they play (none: no sound).
struct BoxSupport {
    BoxSoundPlayer* sound = nullptr;
    const TopmostCheck* topCheck = nullptr;
    const Settings* settings = nullptr;
    // The run state: the boxes follow the main window's topmost box only once it has been shown
    // (none: never); a message box stays on top while an edit window from the bar is open; the
    // exit question marks the run's subWindowOpen while it is open.
    RunState* run = nullptr;
    bool mainWindowTopTicked() const;
    bool mainShown() const;
    bool barEditWindowOpen() const;
};

// The window a box opens centred over when the caller names none: the active window, else a
// visible "frmMain", else none (centred on the screen).
QWidget* DefaultBoxOwner();

}  // namespace qvui

// The message box. Constructing it runs its Load from g_MessageText and g_MessageTitle.
class frmMessage : public PlacedDialog<QDialog> {
    Q_OBJECT
public:
    explicit frmMessage(QWidget* owner = nullptr, const qvui::BoxSupport& support = {});

    QLabel* lblMessage() const { return m_message; }
    QLabel* imgIcon() const { return m_icon; }
    QWidget* btnComfirm() const { return m_ok; }

protected:
    // Return, Enter and space press the button that has the keyboard focus (Return and Enter
    // 确定 when none has it); a key held down since before the box appeared answers nothing.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Load(const qvui::BoxSupport& support);
    QLabel* m_icon;
    QLabel* m_message;
    QWidget* m_ok;
};

// The confirmation box. Constructing it runs its Load from g_ConfirmText and g_ConfirmTitle.
class frmComfirm : public PlacedDialog<QDialog> {
    Q_OBJECT
public:
    explicit frmComfirm(QWidget* owner = nullptr, const qvui::BoxSupport& support = {});
    ~frmComfirm() override;

    QLabel* lblMessage() const { return m_message; }
    QLabel* imgIcon() const { return m_icon; }
    QWidget* picLocation() const { return m_location; }
    QWidget* btnComfirm() const { return m_ok; }
    QWidget* btnCancel() const { return m_cancel; }

    void done(int result) override;

protected:
    // Return, Enter and space press the button that has the keyboard focus (Return and Enter
    // 确定 when none has it); a key held down since before the box appeared answers nothing.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Load(const qvui::BoxSupport& support);
    QLabel* m_icon;
    QLabel* m_message;
    QWidget* m_location;
    QWidget* m_ok;
    QWidget* m_cancel;
    RunState* m_run = nullptr;
    bool m_yes = false;
};

// Shows frmMessage modally with g_MessageText (and g_MessageTitle); returns when it closes.
void ShowMessageBox(const qvui::BoxSupport& support, QWidget* owner = nullptr);
// Shows frmComfirm modally with g_ConfirmText; returns g_ConfirmAnswer ("yes" or "no").
QString ShowConfirmBox(const qvui::BoxSupport& support, QWidget* owner = nullptr);

// The plain system message box (a database that cannot be opened, a missing pinyin table):
// text and caption as given, shown as plain text, the exclamation mark for
// SystemIcon::Exclamation. ShowSystemMessageBox shows it modally; the program installs it with
// SetSystemMessageHandler.
std::unique_ptr<QMessageBox> MakeSystemMessageBox(const QString& text, const QString& caption, SystemIcon icon);
void ShowSystemMessageBox(const QString& text, const QString& caption, SystemIcon icon);

namespace qvui {
// The program's boxes: a message sets g_MessageText (and g_MessageTitle when a title is given)
// and shows frmMessage, a question sets g_ConfirmText and shows frmComfirm.
class ProgramMessageBoxes : public MessageBoxes {
public:
    explicit ProgramMessageBoxes(BoxSupport support) : m_support(support) {}
    void Message(const QString& text, const QString& title = QString()) override;
    QString Confirm(const QString& text) override;

private:
    BoxSupport m_support;
};
}  // namespace qvui
