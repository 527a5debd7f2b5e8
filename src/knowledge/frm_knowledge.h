#pragma once
// frmKnowledge "知识库": every knowledge item in one list above an edit area. A left click on a row
// loads it (everything is read first, then the edit area is replaced whole; a load that fails
// leaves no row loaded); "新增", "编辑" and "删除" add, change and delete; a left click on a row's
// "常用" cell switches the item's common flag; "查询" filters by title, categories and "常用"; with
// "查询" ticked, what the user types into the title searches by title alone (keystrokes in quick
// succession run one search, for the last text). "生成所有图片" writes the missing cached copies
// of every stored picture. The workflows are in knowledge_manager_logic.h.

#include "knowledge/knowledge_fields.h"
#include "knowledge/knowledge_manager_logic.h"
#include "ui/managers/manager_window.h"
#include "ui/common/picture_area.h"

class XPCheckBox;
class XPCmdButton;

class frmKnowledge : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmKnowledge(const Services& services, QWidget* parent = nullptr);

    KnowledgeFields& fields() const { return *m_fields; }
    PictureArea& pictureArea() const { return *m_area; }
    // The id of the loaded row; 0 when none is loaded (txtid empty).
    qint64 LoadedId() const { return m_loadedId; }

    void AddClick();
    void EditClick();
    void DelClick();
    void QueryClick();
    void ClearClick();
    void CreateFullPicClick();

protected:
    void LoadOwn() override;
    void ClearForNext() override;
    QWidget* MainTextBox() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ListPatches;
    void LoadRow(const ManagerRow& row);
    void ListClicked(const QModelIndex& index);
    void RunLiveSearch();
    void NothingLoaded();
    // The edit area and the buttons at the window's bottom edge, the list frame above them.
    void PlaceParts();
    KnowledgeForm Form() const;
    void ShowCheck(const KnowledgeCheck& check);
    const clsPYLib& Pinyin() const;

    KnowledgeFields* m_fields = nullptr;
    PictureArea* m_area = nullptr;
    XPCheckBox* m_chkQuery = nullptr;
    XPCmdButton* m_btnKnowledgeAdd = nullptr;
    XPCmdButton* m_btnKnowledgeEdit = nullptr;
    XPCmdButton* m_btnKnowledgeDel = nullptr;
    XPCmdButton* m_btnQuery = nullptr;
    XPCmdButton* m_btnClear = nullptr;
    XPCmdButton* m_btnCreateFullPic = nullptr;
    qint64 m_loadedId = 0;
    KnowledgeBefore m_before;
    std::unique_ptr<KnowledgeManagerList> m_patches;
};
