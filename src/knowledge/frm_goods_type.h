#pragma once
// The big categories of the knowledge base (rows of type with itemid 2; their small categories in
// goods name theirs in typeid): their kind row and their windows, the New and Edit dialogs opened
// from the tree's and the big bar's menus and the manager frmGoodsType. What they do is the
// category windows' (ui/common/category_windows.h), with these kind rows: node "T20" & id under
// "I2" with image 5, a name of blanks refused, the big bar rebuilt only while the query panel
// shows knowledge, and the manager's delete through the knowledge category delete (small categories and items with it).
#include "ui/managers/category_windows.h"

// The big categories: the bar "Big", the id box txtBigid (or the tree's txtKey when opened from
// the tree).
const CategoryKind& BigCategoryKind();

// "大类-新增".
class frmGoodsTypeNew : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmGoodsTypeNew(const Services& services, QWidget* parent = nullptr);
};

// "大类-编辑": renames the big category of the tree's selected node or of the big bar.
class frmGoodsTypeEdit : public CategoryDialog {
    Q_OBJECT
public:
    explicit frmGoodsTypeEdit(const Services& services, QWidget* parent = nullptr);
};

// "知识库大类": the manager of the big categories, opened by the management menu.
class frmGoodsType : public CategoryManagerWindow {
    Q_OBJECT
public:
    explicit frmGoodsType(const Services& services, QWidget* parent = nullptr);

protected:
    ChosenDelete DeleteChosen(qint64 id) override;
};
