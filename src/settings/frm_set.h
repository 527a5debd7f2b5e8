#pragma once
// frmSet ("设置"): the settings over the [Set] section of config.ini on three pages of seven
// frames. It reads every key from the file each time it opens; "默认" restores a set of values,
// "确定" checks, writes the keys in one replacement of the file, copies them into the module
// settings, rebuilds the chat-window table and switches the main window's hot keys on or off.
// "设置热键" hands over to the hot-key window (opened by name through the opener table).
//
// It follows the dialog life cycle of the data windows (placement beside the main window, the
// topmost rule, the wheel hook off while open, the run's subWindowOpen); besides, the run state's
// setWindowOpen is set while it is open and the main window is enabled again when it closes.
//
// Opened modally by the main window's settings button (ProgramSettingsWindows), and modeless,
// owned by the main window, when the hot-key window closes (ShowSettingsModeless, registered as
// "frmSet" in the opener table).
#include <QPointer>

#include "settings/set_keys.h"
#include "ui/common/data_window.h"
#include "ui/common/data_window_openers.h"

class JcButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class XPCheckBox;
class XPCmdButton;

class frmSet : public DataWindow {
    Q_OBJECT
public:
    // `openers` opens the hot-key window ("frmHotKey") by name.
    frmSet(const Services& services, DataWindowOpeners openers, QWidget* parent = nullptr);
    ~frmSet() override;

    // Shows the window without blocking other windows (set before Load).
    void SetModeless(bool modeless) { m_modeless = modeless; }

    // The values the controls show, by [Set] key (see qvset::SetValues), and showing values.
    qvset::SetValues FormValues() const;
    void ShowValues(const qvset::SetValues& values);
    // The page shown now (1..3).
    int Page() const { return m_page; }

    void btnFirst_Click() { ShowPage(1); }
    void btnSecond_Click() { ShowPage(2); }
    void btnThird_Click() { ShowPage(3); }
    void btnDefault_Click();
    void btnComfirm_Click();
    void btnSetHotKey_Click();
    void lblHotKeyExplain_Click();
    void chkAutoPressSendKey_Click();
    void btnDBSelectPath_Click();
    void btnBackupSelectPath_Click();
    void btnBackupSelectPathPer_Click();

    // The page buttons' colours: the current page's and the others'.
    static constexpr uint32_t kCurrentPageColor = 0x80C0FF;
    static constexpr uint32_t kOtherPageColor = 0xFFD1AD;

protected:
    void LoadOwn() override;
    void UnloadOwn() override;
    void setVisible(bool visible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ShowPage(int page);
    void PickFolder(QLineEdit* box, const QString& title);
    MainHost* MainForm() const;
    XPCheckBox* Check(const char* name) const;
    QRadioButton* Option(const char* name) const;

    const DataWindowOpeners m_openers;
    bool m_modeless = false;
    bool m_ToHotKeyWindow = false;
    int m_page = 1;
    QList<QGroupBox*> m_frames;  // frameNode .. frameXiFuTools
    JcButton* m_pageButtons[3] = {};
    QLineEdit* txtDatabasePath = nullptr;
    QLineEdit* txtBackupInitPath = nullptr;
    QLineEdit* txtBackupInitPathPer = nullptr;
    QLabel* lblHotKeyExplain = nullptr;
};

// Shows frmSet modeless, owned by the main window (the hot-key window's close); returns at once.
// The window deletes itself when it closes.
frmSet* ShowSettingsModeless(const Services& services, const DataWindowOpeners& openers);

// The main window's settings button: frmSet modal, without an owner, unless one is visible.
class ProgramSettingsWindows : public SettingsWindows {
public:
    ProgramSettingsWindows(const Services& services, DataWindowOpeners openers)
        : m_services(services), m_openers(std::move(openers))
    {
    }
    void ShowSettings(MainHost& window) override;
    bool SettingsVisible() const override;
    // The update notice, modeless, when a newer version is offered.
    void CheckForUpdate() override;

private:
    const Services& m_services;
    const DataWindowOpeners m_openers;
};
