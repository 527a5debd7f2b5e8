#pragma once
// frmHotKey ("热键设置"): the twelve hot-key rows. Each row holds a combination captured in K(i)
// with the capture rules of the hot-key control, the knowledge ids it sends in T(i) (chosen in
// frmSelectContent) and chkSendTitleAndDesc(i). Only "保存" checks the rows, pushes them into the
// main window's controls K1..K12, writes [HotKey] of config.ini as one replacement and updates the
// module copies.
//
// Opened modeless from the settings window (which has switched the hot keys off and disabled the
// main window); shown above the main window as its owner. Every close switches the keys on again
// when StartHotKey is "1", sets the settings window's page to 2 (in the run state) and opens
// "frmSet" through the opener table; the main window stays disabled until that settings window
// closes. The window deletes itself when closed.
//
// Controls by objectName: frameHK; per row i (0..11) lblK(i), K(i), lblContent(i), T(i),
// chkSendTitleAndDesc(i); btnRestoreDefault, btnCancel, btnSave, lblPrompt.
#include <QWidget>
#include <array>

#include "hotkeys/hot_key_rules.h"
#include "hotkeys/hotkey_capture.h"
#include "ui/common/data_window_openers.h"
#include "ui/common/services.h"

class QFrame;
class QLineEdit;
class XPCheckBox;
class XPCmdButton;

class frmHotKey : public QWidget {
    Q_OBJECT
public:
    // openers: where "frmSet" is opened when this window closes.
    frmHotKey(const Services& services, DataWindowOpeners openers);
    ~frmHotKey() override;

    // Shows a new window as the settings window's button does: modeless, above the main window,
    // deleted when closed. Returns at once.
    static frmHotKey* Show(const Services& services, DataWindowOpeners openers);

    // Load: the dialog frame, placement beside the main window, the topmost rule, the rows from
    // the main window's controls and the module copies, the run state's setWindowOpen and the run's subWindowOpen.
    void Load();

    QLineEdit* K(int i) const { return m_rows[size_t(i)].box; }
    QLineEdit* T(int i) const { return m_rows[size_t(i)].content; }
    XPCheckBox* chkSendTitleAndDesc(int i) const { return m_rows[size_t(i)].check; }
    // The rows as the window holds them now.
    HotKeyRows Rows() const;

    void btnSave_Click();
    void btnRestoreDefault_Click();
    // A click on the content box of row i: the picker's row, then the picker placed beside the
    // box, modal; returns when it has closed.
    void T_Click(int i);
    // The row (0..11) whose content the picker edits or last edited; -1 before the first click.
    int PickerRow() const { return m_pickerRow; }
    // Where the picker opens for row i (pixels, global).
    QPoint PickerPlace(int i, QSize pickerPixels) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct RowControls {
        QLineEdit* box = nullptr;
        QLineEdit* content = nullptr;
        XPCheckBox* check = nullptr;
        HotKeyCapture capture;
    };
    MainHost* Main() const;
    void ShowRow(int i, const HotKeyRow& row);
    void FocusRow(int i);
    // Pushes the rows into the main window's controls; the row whose registration this push
    // attempted and which clashed, or -1.
    int PushRows(const HotKeyRows& rows);
    void CloseSteps();

    const Services& m_services;
    const DataWindowOpeners m_openers;
    QFrame* m_frame = nullptr;
    std::array<RowControls, kHotKeyRows> m_rows;
    bool m_closed = false;
    int m_pickerRow = -1;
};
