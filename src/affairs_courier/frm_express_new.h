#pragma once
// frmExpressNew "快递-新增": adds one courier link (flag 1). Its node goes under "I4" at once and
// is made visible; no list row is added. After a save it closes or stays, emptied, for the next
// one by MainNewAfterFlag.
#include "affairs_courier/courier_fields.h"

class frmExpressNew : public CourierEditWindow {
    Q_OBJECT
public:
    explicit frmExpressNew(const Services& services, QWidget* parent = nullptr);
    void ConfirmClick() override;

protected:
    void ClearForNext() override;
};
