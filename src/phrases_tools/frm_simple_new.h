#pragma once
// frmSimpleNew "简洁-新增": adds a quick phrase, opened from the phrase list's menu or a phrase
// category button's menu. Load preselects a category: from a category button (g_SimpleNewFrom
// CategoryBar) the one of txtSimpleTypeId; otherwise the selected phrase's (txtLv2id), or when none is
// selected the last category button's, or nothing. "确定" checks (an empty phrase "内容不能为空!",
// a duplicate before the category), inserts the phrase with the user's name and adds its row to
// the main window's phrase list; then the family's ending: "新增成功!" by CloseMainNewEditPrompt,
// closed by MainNewAfterFlag "1", else emptied for the next phrase with the category kept.
#include "phrases_tools/phrase_dialog.h"

class frmSimpleNew : public PhraseDialog {
    Q_OBJECT
public:
    explicit frmSimpleNew(const Services& services, QWidget* parent = nullptr);

    // The id of the last phrase added (0 before the first).
    qint64 InsertedId() const { return m_insertedId; }

    // "确定".
    void ConfirmClick();

protected:
    void LoadOwn() override;
    void ClearForNext() override;

private:
    qint64 m_insertedId = 0;
};
