#pragma once
// The stored-file categories (filetype in the shared database; the stored files of table file name
// theirs in typeid): the New and Edit dialogs opened from the main window's menus and the
// manager frmFileType. What they do is the category windows' (ui/common/category_windows.h), over the
// kind's row.
#include "ui/managers/category_windows.h"

// Rows "F" id of lvFile, the bar "File", the id box txtFileTypeId.
const CategoryKind& FileCategoryKind();

// "文件分类-新增".
class frmFileTypeNew : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmFileTypeNew(const Services& services, QWidget* parent = nullptr);
};

// "文件分类-编辑": renames the category of the main window's txtFileTypeId.
class frmFileTypeEdit : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmFileTypeEdit(const Services& services, QWidget* parent = nullptr);
};

// "文件分类": the manager of these categories, opened by the management menu.
class frmFileType : public CategoryManagerWindow {
    Q_OBJECT
public:
    explicit frmFileType(const Services& services, QWidget* parent = nullptr);
};
