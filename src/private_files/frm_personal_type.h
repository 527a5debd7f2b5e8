#pragma once
// The private-item categories (personaltype in the private database; the private items of table
// personal name theirs in typeid): the New and Edit dialogs opened from the main window's menus and the
// manager frmPersonalType. What they do is the category windows' (ui/common/category_windows.h), over the
// kind's row.
#include "ui/managers/category_windows.h"

// Rows "P" id of lvPersonal, the bar "Personal", the id box txtPersonalTypeid.
const CategoryKind& PersonalCategoryKind();

// "私人分类-新增".
class frmPersonalTypeNew : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmPersonalTypeNew(const Services& services, QWidget* parent = nullptr);
};

// "私人分类-编辑": renames the category of the main window's txtPersonalTypeid.
class frmPersonalTypeEdit : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmPersonalTypeEdit(const Services& services, QWidget* parent = nullptr);
};

// "私人分类": the manager of these categories, opened by the management menu.
class frmPersonalType : public CategoryManagerWindow {
    Q_OBJECT
public:
    explicit frmPersonalType(const Services& services, QWidget* parent = nullptr);
};
