#pragma once
// frmExpressView "快递-查看": the courier link the main tree or the main query list names,
// read-only. Each copy button puts its text on the clipboard, says so and closes; the button of
// an empty field (and "复制名称和网址" when either is empty) does nothing at all.
#include "affairs_courier/courier_fields.h"

class frmExpressView : public DataWindow {
    Q_OBJECT
public:
    explicit frmExpressView(const Services& services, QWidget* parent = nullptr);

    LimitedLineEdit* txtExpressName() const { return m_boxes.txtExpressName; }
    LimitedPlainTextEdit* txtExpressUrl() const { return m_boxes.txtExpressUrl; }

    void CopyNameClick();
    void CopyUrlClick();
    void CopyNameUrlClick();

protected:
    void LoadOwn() override;
    QWidget* MainTextBox() override;

private:
    CourierBoxes m_boxes;
};
