#pragma once
// frmPersonalEdit "私人知识-编辑": changes the private item the main window's private list, its
// query list or the quick-search bar names (by g_PanelItemOpenFrom); from the bar it opens in bar
// mode, 4800 twips high with its description, category and buttons moved up. "确定" saves the
// texts and category, and the picture only when one was chosen or cleared here, rewrites the
// item's rows in the lists that show it, drops the cached copy and closes.
#include "private_files/personal_edit_window.h"

class frmPersonalEdit : public PersonalEditWindow {
    Q_OBJECT
public:
    explicit frmPersonalEdit(const Services& services);
    void ConfirmClick();

protected:
    void LoadOwn() override;
    void LayoutForBar() override;
};
