#pragma once
// What the company-affair windows share on top of the data-window family: the texts of their
// boxes read into an AffairForm, a refused check shown with the focus where it belongs, and the
// New and Edit windows' dialog (the frame with title, description, "启用网址" and the address,
// "确定" and "取消" under it) with the Edit window's moves for the quick-search bar's height.
#include <QRect>

#include "affairs_courier/affairs_logic.h"
#include "ui/common/data_window.h"

class clsPYLib;
class LimitedLineEdit;
class LimitedPlainTextEdit;
class QFrame;
class XPCheckBox;
class XPCmdButton;

// A skinned check box on the dialog's background, named and placed in twips.
XPCheckBox* NewAffairCheck(QWidget* parent, const char* name, const QString& caption, const QRect& twips);

// ---- the New and Edit windows' places, in twips (the View window's address row too) ----
// The frame, the description box, the two check boxes, the address box and the buttons (the
// check boxes, box and buttons as rectangles of their parents: the frame, or the window for the
// buttons).
struct AffairEditLayout {
    QRect frameEdit;
    QRect txtAffairsDescribe;
    QRect chkUseUrl;
    QRect chkUseUrlFix;
    QRect txtAffairsUrl;
    QRect btnConfirm;
    QRect btnCancel;
};
AffairEditLayout AffairEditDesignLayout();
// The places at a window height: the frame 990 less high than the window, the description
// 2100 less high than the frame, the check boxes 80 below it, the address 30 below them and the
// buttons 90 below the frame (the quick-search bar's height; the starting height gives the starting layout).
AffairEditLayout AffairEditLayoutFor(const AffairEditLayout& design, int windowHeightTwips);

// frmAffairsNew and frmAffairsEdit: the dialog and its "确定" through the affairs' writers.
class AffairEditWindow : public DataWindow {
    Q_OBJECT
public:
    AffairEditWindow(const Services& services, const QString& name);

    QFrame* frame() const { return m_frame; }
    LimitedLineEdit* txtAffairsName() const { return m_txtAffairsName; }
    LimitedPlainTextEdit* txtAffairsDescribe() const { return m_txtAffairsDescribe; }
    XPCheckBox* chkUseUrl() const { return m_chkUseUrl; }
    LimitedLineEdit* txtAffairsUrl() const { return m_txtAffairsUrl; }
    XPCmdButton* btnConfirm() const { return m_btnConfirm; }
    XPCmdButton* btnCancel() const { return m_btnCancel; }

    AffairForm Form() const;
    virtual void ConfirmClick() = 0;

protected:
    // The writer's save with the window's boxes; a refused check is shown. True when written.
    bool Save(AffairWriter writer, qint64 id);
    QWidget* MainTextBox() override;
    // Places the frame, its boxes and the buttons.
    void ApplyLayout(const AffairEditLayout& layout);
    XPCheckBox* m_chkUseUrlFix = nullptr;  // the Edit window's: the flag as loaded

private:
    QFrame* m_frame;
    LimitedLineEdit* m_txtAffairsName;
    LimitedPlainTextEdit* m_txtAffairsDescribe;
    XPCheckBox* m_chkUseUrl;
    LimitedLineEdit* m_txtAffairsUrl;
    XPCmdButton* m_btnConfirm;
    XPCmdButton* m_btnCancel;
};

// Shows a refused check's message in the window's box and puts the focus into the box it names.
void ShowAffairCheck(DataWindow& window, const AffairCheck& check, QWidget* title, QWidget* description, QWidget* url);
