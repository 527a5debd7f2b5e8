#pragma once
// What the courier-link dialogs share on top of the data-window family: the frame with the name
// and address boxes (also the View window's, read-only), and for frmExpressNew and frmExpressEdit
// "确定" and "取消" with the save through the links' writers.
#include "affairs_courier/courier_logic.h"
#include "ui/common/data_window.h"

class LimitedLineEdit;
class LimitedPlainTextEdit;
class XPCmdButton;

// The frame Frame1 with Label1 "名称：", txtExpressName, Label2 "网址：" and txtExpressUrl in the
// window; read-only boxes for the View window.
struct CourierBoxes {
    LimitedLineEdit* txtExpressName = nullptr;
    LimitedPlainTextEdit* txtExpressUrl = nullptr;
};
CourierBoxes NewCourierBoxes(QWidget* window, bool readOnly);

// Shows a refused check's message in the window's box and puts the focus into the box it names.
void ShowCourierCheck(DataWindow& window, const CourierCheck& check, QWidget* name, QWidget* url);

class CourierEditWindow : public DataWindow {
    Q_OBJECT
public:
    CourierEditWindow(const Services& services, const QString& name);

    LimitedLineEdit* txtExpressName() const { return m_boxes.txtExpressName; }
    LimitedPlainTextEdit* txtExpressUrl() const { return m_boxes.txtExpressUrl; }
    XPCmdButton* btnConfirm() const { return m_btnConfirm; }

    CourierForm Form() const;
    virtual void ConfirmClick() = 0;

protected:
    bool Save(CourierWriter writer, qint64 id);
    QWidget* MainTextBox() override;

private:
    CourierBoxes m_boxes;
    XPCmdButton* m_btnConfirm;
};
