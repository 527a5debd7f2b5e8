#pragma once
// frmExpress "快递": every courier link in one list below the name and address boxes. A left click
// on a row loads it; "新增", "编辑" and "删除" add, change and delete (the change and the delete act
// on the row last loaded); "查询" lists the links whose name holds the name box's text. The
// workflows are in courier_logic.h.
#include "affairs_courier/courier_logic.h"
#include "ui/managers/manager_window.h"

class LimitedLineEdit;
class XPCmdButton;

// The manager's columns: "编号" (hidden), "名称", "网址".
QList<ManagerColumn> CourierManagerColumns();
ManagerRow CourierManagerRow(const CourierItem& item);
// The courier links' rows as the catalogue holds them (kind Express), in CourierManagerRow's cells.
std::shared_ptr<const CatalogueRowFormat> CourierManagerFormat();

class frmExpress : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmExpress(const Services& services, QWidget* parent = nullptr);
    ~frmExpress() override;

    LimitedLineEdit* txtExpressName() const { return m_txtExpressName; }
    LimitedLineEdit* txtExpressUrl() const { return m_txtExpressUrl; }
    void AddClick();
    void EditClick();
    void DelClick();
    void QueryClick();

protected:
    void LoadOwn() override;
    void ClearForNext() override;
    QWidget* MainTextBox() override;

private:
    void LoadRow(const ManagerRow& row);
    void Fill(const ManagerListing& listing);
    CourierForm Form() const;

    LimitedLineEdit* m_txtExpressName = nullptr;
    LimitedLineEdit* m_txtExpressUrl = nullptr;
    XPCmdButton* m_btnExpressEdit = nullptr;
    XPCmdButton* m_btnExpressDel = nullptr;
    ManagerItemRows<CourierItem> m_patches{*this, &CourierManagerRow};
};
