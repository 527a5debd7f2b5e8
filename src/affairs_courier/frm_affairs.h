#pragma once
// frmAffairs "公司事务": every company affair in one list below an edit area. A left click on a row
// loads it; "新增", "编辑" and "删除" add, change and delete (the change and the delete act on the
// row last loaded, whatever the list's selection shows); "查询" lists by title, and with
// "启用网址" ticked the switched-on affairs by address; with "查询" ticked each change of the title
// searches by title alone, except the title a clicked row puts there (the row stays loaded);
// "清空" empties title and description. The workflows are in affairs_logic.h.
#include "affairs_courier/affairs_logic.h"
#include "ui/managers/manager_window.h"

class LimitedLineEdit;
class LimitedPlainTextEdit;
class XPCheckBox;
class XPCmdButton;

// An affair as a row of the manager's list: its id, title, description, "已启用" in green or
// "未启用" in red, and address.
ManagerRow AffairManagerRow(const AffairItem& item);
// The affairs' rows as the catalogue holds them (kind Affair), in AffairManagerRow's cells, the
// description read by id.
std::shared_ptr<const CatalogueRowFormat> AffairManagerFormat();

class frmAffairs : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmAffairs(const Services& services, QWidget* parent = nullptr);
    ~frmAffairs() override;

    LimitedLineEdit* txtAffairsName() const { return m_txtAffairsName; }
    LimitedPlainTextEdit* txtAffairsDescribe() const { return m_txtAffairsDescribe; }
    XPCheckBox* chkQuery() const { return m_chkQuery; }
    XPCheckBox* chkUseUrl() const { return m_chkUseUrl; }
    XPCheckBox* chkUseUrlFix() const { return m_chkUseUrlFix; }
    LimitedLineEdit* txtAffairsUrl() const { return m_txtAffairsUrl; }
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
    void Fill(const ManagerListing& listing);
    AffairForm Form() const;
    void ShowCheck(const AffairCheck& check);

    LimitedLineEdit* m_txtAffairsName = nullptr;
    LimitedPlainTextEdit* m_txtAffairsDescribe = nullptr;
    XPCheckBox* m_chkQuery = nullptr;
    XPCheckBox* m_chkUseUrl = nullptr;
    XPCheckBox* m_chkUseUrlFix = nullptr;
    LimitedLineEdit* m_txtAffairsUrl = nullptr;
    XPCmdButton* m_btnAffairsEdit = nullptr;
    XPCmdButton* m_btnAffairsDel = nullptr;
    ManagerItemRows<AffairItem> m_patches{*this, &AffairManagerRow};
};

// The manager's columns: "编号" (hidden), "标题", "描述" (hidden), "启用网址" (centred), "网址".
QList<ManagerColumn> AffairManagerColumns();
