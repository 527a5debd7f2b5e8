#pragma once
// The quick-phrase categories (simpletype in the shared database; the phrases of table simple
// name theirs in typeid): their kind row and their windows, the New and Edit dialogs opened from
// the main window's phrase menus and the manager frmSimpleType. What they do is the category
// windows' (ui/common/category_windows.h).
#include "ui/managers/category_windows.h"

// The phrase categories: rows "S" id of lvSimple, the bar "Simple", the id box txtSimpleTypeId.
const CategoryKind& SimpleCategoryKind();

// "简洁分类-新增".
class frmSimpleTypeNew : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmSimpleTypeNew(const Services& services, QWidget* parent = nullptr);
};

// "简洁分类-编辑": renames the category of the main window's txtSimpleTypeId.
class frmSimpleTypeEdit : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmSimpleTypeEdit(const Services& services, QWidget* parent = nullptr);
};

// "简洁分类": the manager of the phrase categories, opened by the management menu.
class frmSimpleType : public CategoryManagerWindow {
    Q_OBJECT
public:
    explicit frmSimpleType(const Services& services, QWidget* parent = nullptr);
};
