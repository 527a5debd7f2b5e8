#pragma once
// frmKnowledgeNew: adds knowledge items. Opened for the selected node of the knowledge tree (the
// main window's txtKey): a small category ("G") or an item ("K") preselects its categories, the
// common root ("I1") or a common item ("C") ticks "常用". "确定" checks the input, inserts the row
// with the picture chosen (read at save, at most the size limit) and adds the item's nodes to the
// tree; then the window closes (MainNewAfterFlag "1") or empties title, description and picture
// for the next item, keeping the categories and "常用".
#include "knowledge/knowledge_edit_window.h"

class frmKnowledgeNew : public KnowledgeEditWindow {
    Q_OBJECT
public:
    explicit frmKnowledgeNew(const Services& services);

    // The id of the row the last successful "确定" inserted (0 before).
    qint64 InsertedId() const { return m_insertedId; }

    // "确定".
    void ConfirmClick();

protected:
    void LoadOwn() override;
    // Empties title, description and picture; the categories and "常用" stay.
    void ClearForNext() override;

private:
    qint64 m_insertedId = 0;
};
