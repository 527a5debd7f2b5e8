#pragma once
// frmExpress "快递": every courier link in one list below the name and address boxes. A left click
// on a row loads it; "新增", "编辑" and "删除" add, change and delete (the change and the delete act
// on the row last loaded); "查询" lists the links whose name holds the name box's text. The
// workflows are in courier_logic.h.
#include <memory>

#include "affairs_courier/courier_logic.h"
#include "ui/managers/manager_window.h"

class LimitedLineEdit;
class XPCmdButton;

class frmExpress : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmExpress(const Services& services, QWidget* parent = nullptr);
    ~frmExpress() override;

    LimitedLineEdit* txtExpressName() const { return m_txtExpressName; }
    LimitedLineEdit* txtExpressUrl() const { return m_txtExpressUrl; }
    qint64 LoadedId() const { return m_loadedId; }

    void AddClick();
    void EditClick();
    void DelClick();
    void QueryClick();

protected:
    void LoadOwn() override;
    void ClearForNext() override;
    QWidget* MainTextBox() override;

private:
    class ListPatches;
    void LoadRow(const ManagerRow& row);
    void NothingLoaded();
    void Fill(const BoundStatement& statement);
    CourierForm Form() const;

    LimitedLineEdit* m_txtExpressName = nullptr;
    LimitedLineEdit* m_txtExpressUrl = nullptr;
    XPCmdButton* m_btnExpressEdit = nullptr;
    XPCmdButton* m_btnExpressDel = nullptr;
    qint64 m_loadedId = 0;
    std::unique_ptr<CourierManagerList> m_patches;
};

// The manager's columns: "编号" (hidden), "名称", "网址".
QList<ManagerColumn> CourierManagerColumns();
ManagerRow CourierManagerRow(const CourierItem& item);
