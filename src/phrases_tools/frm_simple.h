#pragma once
// frmSimple "简洁": every quick phrase in one list below an edit area. A left click on a row loads
// it (its id, phrase and category); "新增", "编辑" and "删除" add, change and delete; "查询" lists
// the phrases holding the phrase box's text (every phrase for an empty box); "清空" empties the
// phrase box. Change and delete act on the loaded row, whatever row a right click or the keyboard
// selected since. A user of grade 0 never gets "删除". The workflow is in phrase_logic.h.
#include "phrases_tools/phrase_fields.h"
#include "ui/managers/manager_window.h"

class XPCmdButton;

// A phrase as a row of the manager's list: its id, text and category.
ManagerRow PhraseManagerRow(const PhraseListRow& row);
// A row of PhraseListStatement / PhraseSearchStatement: id, name, TypeName (trimmed).
ManagerRow ReadPhraseRow(const QSqlQuery& q);
// The phrases' rows as the catalogue holds them (kind Simple) in PhraseManagerRow's cells, the
// category named from the catalogue's simpletype rows.
std::shared_ptr<const CatalogueRowFormat> PhraseManagerFormat();

class frmSimple : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmSimple(const Services& services, QWidget* parent = nullptr);

    PhraseFields& fields() const { return *m_fields; }
    void AddClick();
    void EditClick();
    void DelClick();
    void QueryClick();
    void ClearClick();

protected:
    void LoadOwn() override;
    void ClearForNext() override;
    QWidget* MainTextBox() override;

private:
    void LoadRow(const ManagerRow& row);
    void ShowCheck(const PhraseCheck& check);

    PhraseFields* m_fields = nullptr;
    XPCmdButton* m_btnSimpleAdd = nullptr;
    XPCmdButton* m_btnSimpleEdit = nullptr;
    XPCmdButton* m_btnSimpleDel = nullptr;
    XPCmdButton* m_btnSimpleQuery = nullptr;
    XPCmdButton* m_btnClear = nullptr;
    ManagerItemRows<PhraseListRow> m_patches{*this, &PhraseManagerRow};
};
