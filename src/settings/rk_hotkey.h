#pragma once
// RKHotKey: a capture box for a key combination that owns one system-wide hot key.
//
// Host: set objectName ("K1" .. "K12") and INIFileName, call LoadSettings() once, then switch the
// key on with SetHotKeyEnabled(true); connect HotKeyPressed. Registration problems are reported
// through ShowProgramMessage as g_HotKeyMessageOwner says.
#include <QLineEdit>
#include <QWidget>

#include "platform/desktop.h"
#include "settings/hotkey_capture.h"

class RKHotKey : public QWidget {
    Q_OBJECT
public:
    // desktop: where the hot key is registered; the current desktop when null.
    explicit RKHotKey(QWidget* parent = nullptr, qv::Desktop* desktop = nullptr);
    ~RKHotKey() override;

    QLineEdit* txtHotKey() const { return m_box; }

    // The combination as shown ("Ctrl + Alt + F5", "无").
    QString Text() const { return m_box->text(); }
    void SetText(const QString& text);
    int KeyCode() const { return m_capture.keyCode; }
    int MKeyCode() const { return m_capture.keyCode; }
    void SetMKeyCode(int vk);        // stored; a registered key is not changed until re-enabled
    int ModKeyCode() const { return m_capture.modKeyCode; }
    void SetModKeyCode(int mask);    // likewise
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
    void KeyDown(int keyCode, int shift);
    void KeyUp(int keyCode, int shift);
    void Click();
    void DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qv::Desktop& Desk() const;
    void Report(const QString& text);

    QLineEdit* m_box;
    qv::Desktop* m_desktop;
    HotKeyCapture m_capture;
    int m_hotKeyId = 0;
    bool m_clash = false;
    bool m_loaded = false;
    QString m_iniFileName = QStringLiteral("set.ini");
    int m_settingLocation = 0;
    QString m_regKeyName = QStringLiteral("RKHotKey");
};
