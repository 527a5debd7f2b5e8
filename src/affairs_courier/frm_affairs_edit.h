#pragma once
// frmAffairsEdit "公司事务-编辑": changes the company affair the main tree ("T3" flag id), the main
// query list ("C" flag id) or the quick-search bar names; a key of another kind names nothing.
// Switching "启用网址" changes the keys of the affair's node and rows in place. Opened from the bar
// it is "公司事务-底部查询-编辑", 4800 twips high, above the bar, with the main window and the bar
// disabled until it closes.
#include "affairs_courier/affair_fields.h"

class frmAffairsEdit : public AffairEditWindow {
    Q_OBJECT
public:
    explicit frmAffairsEdit(const Services& services, QWidget* parent = nullptr);
    XPCheckBox* chkUseUrlFix() const { return m_chkUseUrlFix; }
    void ConfirmClick() override;

protected:
    void LoadOwn() override;
    void LayoutForBar() override;
};
