#pragma once
// frmSimpleView: the quick phrase selected in the main window, read-only, with its category, and
// "复制" that puts the phrase on the clipboard. A View member of the data-window family; the key
// and the text come from the main window's selection (frmMain.txtLv2id and txtLv2Caption, or
// txtLvid and txtLvCaption, by g_PanelItemOpenFrom), the category from the database.
#include "ui/common/data_window.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class XPCmdButton;

class frmSimpleView : public DataWindow {
    Q_OBJECT
public:
    explicit frmSimpleView(const Services& services, QWidget* parent = nullptr);

    QPlainTextEdit* txtContent() const { return m_txtContent; }
    QComboBox* cbType() const { return m_cbType; }
    XPCmdButton* btnCopy() const { return m_btnCopy; }

    // The trimmed phrase on the clipboard as plain text, "复制成功!", and the window closes. An
    // empty box copies nothing.
    void btnCopy_Click();

protected:
    void LoadOwn() override;
    QWidget* MainTextBox() override;

private:
    QFrame* m_Frame1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QPlainTextEdit* m_txtContent = nullptr;
    QLabel* m_lblGoods = nullptr;
    QComboBox* m_cbType = nullptr;
    XPCmdButton* m_btnCopy = nullptr;
};
