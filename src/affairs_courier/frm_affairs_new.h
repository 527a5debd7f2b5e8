#pragma once
// frmAffairsNew "公司事务-新增": adds one company affair. Its node goes under "I3" at once and is
// made visible; no list row is added. After a save it closes or stays, emptied, for the next one
// by MainNewAfterFlag.
#include "affairs_courier/affair_fields.h"

class frmAffairsNew : public AffairEditWindow {
    Q_OBJECT
public:
    explicit frmAffairsNew(const Services& services, QWidget* parent = nullptr);
    void ConfirmClick() override;

protected:
    void ClearForNext() override;
};
