#pragma once
// frmTools "工具": every tool of the private database in one list below an edit area. A left click
// on a row loads it into the edit area; "新增", "编辑" and "删除" add, change and delete (the
// change and the delete act on the row last loaded, whatever the list's selection shows);
// "查询" lists the tools whose name holds the name box's text; "清空" empties the texts. The
// workflows are in tool_logic.h, the edit area in tool_fields.h.
#include <memory>

#include "phrases_tools/tool_fields.h"
#include "ui/managers/manager_window.h"

class XPCmdButton;

class frmTools : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmTools(const Services& services, QWidget* parent = nullptr);
    ~frmTools() override;

    ToolFields& fields() const { return *m_fields; }
    // The id of the loaded row (txtid); 0 when none is loaded.
    qint64 LoadedId() const { return m_loadedId; }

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
    class ListPatches;
    void LoadRow(const ManagerRow& row);
    void NothingLoaded();

    ToolFields* m_fields = nullptr;
    XPCmdButton* m_btnToolsAdd = nullptr;
    XPCmdButton* m_btnToolsEdit = nullptr;
    XPCmdButton* m_btnToolsDel = nullptr;
    XPCmdButton* m_btnToolsQuery = nullptr;
    XPCmdButton* m_btnClear = nullptr;
    qint64 m_loadedId = 0;
    std::unique_ptr<ToolManagerList> m_patches;
};

// The manager's columns: the picture, "编号", "名称", "路径", "类型", "描述", "分类" (only
// "名称" and "分类" shown).
QList<ManagerColumn> ToolManagerColumns();
// A tool as a row of the manager's list: its id, name, path, type, description and category,
// picture type + 1.
ManagerRow ToolManagerRow(const ToolItem& item);
