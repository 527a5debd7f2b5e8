#pragma once
// frmAffairsView "公司事务-查看": the company affair the main tree or the main query list names,
// read-only. Each copy button puts its text on the clipboard, says so and closes; the button of
// an empty field (and "复制标题和描述" when either is empty) does nothing at all.
#include "ui/common/data_window.h"

class LimitedLineEdit;
class LimitedPlainTextEdit;
class XPCheckBox;
class XPCmdButton;

class frmAffairsView : public DataWindow {
    Q_OBJECT
public:
    explicit frmAffairsView(const Services& services, QWidget* parent = nullptr);

    LimitedLineEdit* txtCaption() const { return m_txtCaption; }
    LimitedPlainTextEdit* txtDescribe() const { return m_txtDescribe; }
    XPCheckBox* chkUseUrl() const { return m_chkUseUrl; }
    LimitedLineEdit* txtAffairsUrl() const { return m_txtAffairsUrl; }

    void CopyCaptionClick();
    void CopyDescribeClick();
    void CopyCaptionDescribeClick();
    void CopyUrlClick();

protected:
    void LoadOwn() override;
    QWidget* MainTextBox() override;

private:
    LimitedLineEdit* m_txtCaption;
    LimitedPlainTextEdit* m_txtDescribe;
    XPCheckBox* m_chkUseUrl;
    LimitedLineEdit* m_txtAffairsUrl;
};
