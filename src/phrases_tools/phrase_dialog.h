#pragma once
// What frmSimpleNew and frmSimpleEdit share: a data window of 5320 x 3630 twips with the phrase
// edit area (phrase_fields.h) and the buttons "确定" (btnConfirm) and "取消" (btnCancel, which the
// family connects to closing the window). Each window adds its Load steps and its "确定".
#include "phrases_tools/phrase_fields.h"
#include "ui/common/data_window.h"

class XPCmdButton;

class PhraseDialog : public DataWindow {
    Q_OBJECT
public:
    PhraseFields& fields() const { return *m_fields; }
    XPCmdButton* btnConfirm() const { return m_btnConfirm; }
    XPCmdButton* btnCancel() const { return m_btnCancel; }

protected:
    PhraseDialog(const Services& services, const QString& name, QWidget* parent);
    QWidget* MainTextBox() override;
    // Shows a refused check's message and puts the focus where it says.
    void ShowCheck(const PhraseCheck& check);

private:
    PhraseFields* m_fields = nullptr;
    XPCmdButton* m_btnConfirm = nullptr;
    XPCmdButton* m_btnCancel = nullptr;
};
