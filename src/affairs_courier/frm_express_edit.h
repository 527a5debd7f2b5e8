#pragma once
// frmExpressEdit "快递-编辑": changes the name and address of the courier link the main tree
// ("T4" flag id), the main query list ("E" flag id) or the quick-search bar names, whatever its
// flag digit; a key of another kind names nothing. The stored address is loaded whole, whatever
// the box's typing limit. Opened from the bar it is "快递-底部查询-编辑" above the bar, with the
// main window and the bar disabled until it closes.
#include "affairs_courier/courier_fields.h"

class frmExpressEdit : public CourierEditWindow {
    Q_OBJECT
public:
    explicit frmExpressEdit(const Services& services, QWidget* parent = nullptr);
    void ConfirmClick() override;

protected:
    void LoadOwn() override;
};
