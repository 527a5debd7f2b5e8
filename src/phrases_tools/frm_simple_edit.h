#pragma once
// frmSimpleEdit "简洁-编辑": changes the quick phrase selected in the main window's phrase list
// ("1", txtLv2id), its query list ("2", txtLvid) or the quick-search bar ("3", the bar's txtLvid;
// then "简洁-底部查询-编辑" above the bar, main window and bar disabled until it closes), by
// g_PanelItemOpenFrom. Load reads the phrase and selects its category (a category row that is
// gone leaves "请选择分类", without a message; a phrase that is gone is reported). "确定" checks
// ("请选择要编辑的记录!", "请输入内容!", a duplicate other than itself, the category), updates exactly
// that row (one deleted meanwhile is reported and nothing is patched), rewrites its text in the
// phrase list, the main query list and the bar's list, then the family's ending ("编辑成功!" by
// CloseMainNewEditPrompt; the window closes).
#include "phrases_tools/phrase_dialog.h"

class frmSimpleEdit : public PhraseDialog {
    Q_OBJECT
public:
    explicit frmSimpleEdit(const Services& services, QWidget* parent = nullptr);

    // "确定".
    void ConfirmClick();

protected:
    void LoadOwn() override;

private:
    // The phrase id of the key; 0 when the key names no phrase.
    qint64 EditedId() const;
};
