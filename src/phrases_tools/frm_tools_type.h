#pragma once
// The tool categories (toolstype in the private database; the tools of table tools name theirs in
// typeid): the New and Edit dialogs opened from the main window's tool menus and the manager
// frmToolsType. What they do is the category windows' (ui/common/category_windows.h), over the
// tools' kind row.
#include "ui/managers/category_windows.h"

// The tool categories: rows "L" id of lvTools, the bar "Tools", the id box txtToolsTypeId.
const CategoryKind& ToolsCategoryKind();

// "工具分类-新增".
class frmToolsTypeNew : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmToolsTypeNew(const Services& services, QWidget* parent = nullptr);
};

// "工具分类-编辑": renames the category of the main window's txtToolsTypeId.
class frmToolsTypeEdit : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmToolsTypeEdit(const Services& services, QWidget* parent = nullptr);
};

// "工具分类": the manager of the tool categories, opened by the management menu.
class frmToolsType : public CategoryManagerWindow {
    Q_OBJECT
public:
    explicit frmToolsType(const Services& services, QWidget* parent = nullptr);
};
