#pragma once
// frmPersonalNew "私人知识-新增": adds one private item (title, description, category, picture).
// The category is preselected from the main window's selection: by g_PersonalNewFrom CategoryBar
// the category button last clicked, otherwise the selected item's category, or else that button's.
// "确定" saves and appends the item to the main private list (personal_logic.h).
#include "private_files/personal_edit_window.h"

class frmPersonalNew : public PersonalEditWindow {
    Q_OBJECT
public:
    explicit frmPersonalNew(const Services& services);
    void ConfirmClick();

protected:
    void LoadOwn() override;
    void ClearForNext() override;
};
