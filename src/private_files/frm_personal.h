#pragma once
// frmPersonal "私人知识": every private item in a list below an edit area. A left click on a row
// loads it (everything is read first; a load that fails leaves no row loaded); "新增", "编辑" and
// "删除" add, change and delete (the change and the delete act on the row last loaded); a click
// on the picture chooses one, "清除" clears it, "查看" shows it; "查询" filters by title and
// category; with "查询" ticked every change of the title's text searches by title alone, except
// the change a selection makes; "清空" empties the texts; "生成所有图片" writes the missing cached
// copies of every stored picture. The workflows are in personal_logic.h.
#include <memory>

#include "private_files/personal_fields.h"
#include "ui/managers/manager_window.h"

class XPCheckBox;
class XPCmdButton;

// The manager's columns: the icon, "编号" (hidden), "标题", "描述" (hidden), "所属分类".
QList<ManagerColumn> PersonalManagerColumns();
// An item as a row of the manager's list: its id, title, description and category, icon 2 with a
// picture and 1 without.
ManagerRow PersonalManagerRow(const PersonalItem& item);
// The private items' rows as the catalogue holds them (kind Personal) in PersonalManagerRow's
// cells, the category named from the catalogue's personaltype rows, the description read by id.
std::shared_ptr<const CatalogueRowFormat> PersonalManagerFormat();

class frmPersonal : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmPersonal(const Services& services, QWidget* parent = nullptr);
    ~frmPersonal() override;

    PersonalFields& fields() const { return *m_fields; }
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

private:
    void LoadRow(const ManagerRow& row);
    void RunLiveSearch();
    void Fill(const ManagerListing& listing);
    bool RunSave(PersonalWriter writer);

    PersonalFields* m_fields = nullptr;
    XPCheckBox* m_chkQuery = nullptr;
    XPCmdButton* m_btnPersonalNew = nullptr;
    XPCmdButton* m_btnPersonalEdit = nullptr;
    XPCmdButton* m_btnPersonalDel = nullptr;
    XPCmdButton* m_btnCreateFullPic = nullptr;
    XPCmdButton* m_btnClear = nullptr;
    XPCmdButton* m_btnQuery = nullptr;
    ManagerItemRows<PersonalItem> m_patches{*this, &PersonalManagerRow};
};
