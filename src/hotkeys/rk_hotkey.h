#pragma once
// RKHotKey: a capture box for a key combination that owns one system-wide hot key.
//
// Host: set objectName ("K1" .. "K12") and INIFileName, call LoadSettings() once, then switch the
// key on with SetHotKeyEnabled(true); connect HotKeyPressed. Registration problems are reported
// through ShowProgramMessage with the title of the window that switched the keys last (the run
// state's hotKeyReporter).
#include <QFont>
#include <QLineEdit>
#include <QWidget>
#include <cstdint>

#include "platform/desktop.h"
#include "hotkeys/hotkey_capture.h"

class QKeyEvent;
struct RunState;

// The capture rules' shift state (CaptureShiftBits) of a key event in a capture box whose key has
// the virtual-key code vk (qv::VkFromQtKey). X11 reports the modifiers as they were before the key
// went down, so a modifier key's own press adds its bit.
int HotKeyEventShift(const QKeyEvent* e, int vk);

class RKHotKey;

// The hot keys switched on, one key with what it sends (the key's KnSendContent): taken
// (SetHotKeyEnabled(true), with its reports) when the content names an item, let go otherwise, so
// that a key with nothing to send stays with the program that has the keyboard.
void SwitchOnForContent(RKHotKey& key, const QString& content);

class RKHotKey : public QWidget {
    Q_OBJECT
public:
    // desktop: where the hot key is registered (the window's Services::desktop); without one
    // the hot key cannot be switched on. run: the run state that says who reports a clash
    // (Services::run); without one nobody does, and the box keeps the title it has.
    explicit RKHotKey(QWidget* parent = nullptr, qv::Desktop* desktop = nullptr, const RunState* run = nullptr);
    ~RKHotKey() override;

    QLineEdit* txtHotKey() const { return m_box; }

    // The capture box's look: colours as &H00BBGGRR or system colours &H800000nn (window colour
    // &H80000005 and window-text colour &H80000008 by default), enabled state, font, border
    // style (0 none, 1 single line), appearance (0 flat, 1 sunken) and tooltip.
    uint32_t BackColor() const { return m_backColor; }
    void SetBackColor(uint32_t color);
    uint32_t ForeColor() const { return m_foreColor; }
    void SetForeColor(uint32_t color);
    // The stored properties "Enabled" and "Font" belong to the capture box, not to the control:
    // named BoxEnabled/BoxFont so that they are never taken for QWidget's setEnabled/setFont,
    // which act on the whole control.
    bool BoxEnabled() const { return m_box->isEnabled(); }
    void SetBoxEnabled(bool enabled) { m_box->setEnabled(enabled); }
    QFont BoxFont() const { return m_box->font(); }
    void SetBoxFont(const QFont& font) { m_box->setFont(font); }
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int style);
    int Appearance() const { return m_appearance; }
    void SetAppearance(int appearance);
    QString ToolTipText() const { return m_box->toolTip(); }
    void SetToolTipText(const QString& text) { m_box->setToolTip(text); }

    // The combination as shown ("Ctrl + Alt + F5", "无").
    QString Text() const { return m_box->text(); }
    void SetText(const QString& text);
    int KeyCode() const { return m_capture.keyCode; }
    int MKeyCode() const { return m_capture.keyCode; }
    void SetMKeyCode(int vk);  // stored; a registered key is not changed until re-enabled
    int ModKeyCode() const { return m_capture.modKeyCode; }
    void SetModKeyCode(int mask);  // likewise
    bool HotKeyEnabled() const { return m_hotKeyId > 0; }
    // true registers, false unregisters (see the class comment for the reports).
    void SetHotKeyEnabled(bool enabled);
    bool HotKeyClash() const { return m_clash; }

    // Where the combination is kept. Changeable only until LoadSettings has run.
    QString INIFileName() const { return m_iniFileName; }
    bool SetINIFileName(const QString& name);
    int SettingLocation() const { return m_settingLocation; }
    bool SetSettingLocation(int location);
    QString RegKeyName() const { return m_regKeyName; }
    bool SetRegKeyName(const QString& name);

    // Reads Text, KeyCode and ModKeyCode from [HotKey] of INIFileName under objectName (or from
    // the per-user settings store when SettingLocation is not 0). Points the program's settings
    // path at INIFileName, as the profile functions of this program share one path.
    void LoadSettings();
    // Writes Text, KeyCode and ModKeyCode back to the same place.
    void SaveSettings();
    // Raises HotKeyPressed.
    void RaiseEvents();

signals:
    void HotKeyPressed();
    void Click();
    void DblClick();
    // Key events of the capture box with the virtual-key code and the shift state (1 Shift,
    // 2 Ctrl, 4 Alt). A handler connected directly may change both: the capture goes on with
    // the changed values.
    void KeyDown(int& keyCode, int& shift);
    void KeyUp(int& keyCode, int& shift);
    // Mouse events of the capture box: button (1 left, 2 right, 4 middle), shift state, and the
    // position in twips.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Report(const QString& text);
    void ApplyColors();
    void ApplyFrame();

    QLineEdit* m_box;
    qv::Desktop* m_desktop;
    const RunState* m_run;
    HotKeyCapture m_capture;
    int m_hotKeyId = 0;
    bool m_clash = false;
    bool m_loaded = false;
    QString m_iniFileName = QStringLiteral("set.ini");
    int m_settingLocation = 0;
    QString m_regKeyName = QStringLiteral("RKHotKey");
    uint32_t m_backColor = 0x80000005u;
    uint32_t m_foreColor = 0x80000008u;
    int m_borderStyle = 1;
    int m_appearance = 1;
};
