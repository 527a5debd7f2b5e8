#pragma once
// frmKnowledgeEdit: changes one knowledge item: title, description, categories, "常用" and picture.
// The key comes from the selection g_TreeItemOpenFrom names (the tree, the main query list, or
// the quick-search bar, which makes it the bar edit window: shorter, above the bar, main
// window and bar disabled while it is open). Load reads the row once (a row that is gone leaves
// the window empty after the error message) and shows its stored picture from the cached copy.
// "确定" checks the input, updates exactly that row (a row deleted meanwhile is reported and
// nothing is patched), deletes the cached copy and patches the tree and both query lists.
#include "knowledge/knowledge_edit_window.h"
#include "knowledge/knowledge_mirror.h"

class frmKnowledgeEdit : public KnowledgeEditWindow {
    Q_OBJECT
public:
    explicit frmKnowledgeEdit(const Services& services);

    // What Load read of the row, for the mirroring after a save (txtGoodsTypeidPre, txtGoodsidPre,
    // chkCommonPre).
    const KnowledgeBefore& Before() const { return m_before; }

    // "确定".
    void ConfirmClick();

protected:
    void LoadOwn() override;
    void LayoutForBar() override;

private:
    // The item id of the key; 0 when the key names no knowledge item ("K", "C" or "W" and a number).
    qint64 EditedId() const;
    KnowledgeBefore m_before;
};
