#pragma once
// frmFile "文件": every stored document in a list below an edit area. A left click on a row loads
// it into the edit area (from the row; nothing is read); "选择..." chooses a document from disk
// for the record in the edit area; "新增", "编辑" and "删除" add, change and delete (the change
// and the delete act on the record last loaded, whatever the list's selection shows); "查询"
// lists the records whose name holds the name box's text; "导出所有文件" writes every stored
// document into the folder "file". The workflows are in file_logic.h, the edit area in
// file_fields.h.
#include <memory>

#include "private_files/file_fields.h"
#include "ui/managers/manager_window.h"

class XPCmdButton;

// The manager's columns: the icon, "编号", "名称", "描述", "分类", "类型" (only "名称" and "分类"
// shown).
QList<ManagerColumn> FileManagerColumns();
// A document as a row of the manager's list: its id, name, description, category and extension,
// picture 2.
ManagerRow FileManagerRow(const FileItem& item);

class frmFile : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmFile(const Services& services, QWidget* parent = nullptr);
    ~frmFile() override;

    FileFields& fields() const { return *m_fields; }
    void AddClick();
    void EditClick();
    void DelClick();
    void QueryClick();
    void ExportClick();

protected:
    void LoadOwn() override;
    void ClearForNext() override;
    QWidget* MainTextBox() override;

private:
    void LoadRow(const ManagerRow& row);
    bool RunSave(FileWriter writer);

    FileFields* m_fields = nullptr;
    XPCmdButton* m_btnFileNew = nullptr;
    XPCmdButton* m_btnFileEdit = nullptr;
    XPCmdButton* m_btnFileDel = nullptr;
    XPCmdButton* m_btnExportFle = nullptr;
    XPCmdButton* m_btnFileQuery = nullptr;
    FileCopyName m_loadedCopy;  // the name of the loaded record's copy
    ManagerItemRows<FileItem> m_patches{*this, &FileManagerRow};
};
