#pragma once
// The edit area of the tool windows (frmTools, frmToolsNew, frmToolsEdit, frmToolsView): the frame
// Frame1 with the name, path and description boxes, the category box cbType, and, by window, the
// check boxes chkType ("文件") and chkExtName ("扩展名") and the buttons btnSelect ("选择...") and
// btnOpenPath ("打开路径"). It carries what the windows share: the category choice (txtTypeId),
// the file choice, the extension box that is written to the settings at each click, the folder
// opening, a tool shown in the boxes and the boxes read into a ToolForm. Handlers run under the
// window's error boundary.
#include <QObject>
#include <QRect>
#include <QString>

#include "phrases_tools/tool_logic.h"

class DataWindow;
class clsPYLib;
struct Services;
class LimitedLineEdit;
class LimitedPlainTextEdit;
class QComboBox;
class QFrame;
class QWidget;
class XPCheckBox;
class XPCmdButton;

enum class ToolWindowKind {
    Manager,  // everything; btnOpenPath in the edit area
    New,      // chkType, chkExtName, btnSelect
    Edit,     // as New
    View,     // read-only boxes (the name takes 40 characters); no check boxes, no btnSelect
};

class ToolFields : public QObject {
    Q_OBJECT
public:
    // Builds the edit area in `window` at frameTwips (a rectangle of the window, in twips).
    ToolFields(DataWindow* window, ToolWindowKind kind, const QRect& frameTwips);

    QFrame* Frame1() const { return m_frame; }
    LimitedLineEdit* txtName() const { return m_txtName; }
    LimitedPlainTextEdit* txtPath() const { return m_txtPath; }
    LimitedPlainTextEdit* txtDesc() const { return m_txtDesc; }
    QComboBox* cbType() const { return m_cbType; }
    XPCheckBox* chkType() const { return m_chkType; }        // null in View
    XPCheckBox* chkExtName() const { return m_chkExtName; }  // null in View
    XPCmdButton* btnSelect() const { return m_btnSelect; }   // null in View
    // In the edit area of the manager; the View window places its own in its button row.
    XPCmdButton* btnOpenPath() const { return m_btnOpenPath; }
    const QString& txtTypeId() const { return m_txtTypeId; }

    // cbType filled with "请选择分类" and every category, entry 0 selected (txtTypeId emptied).
    void FillCategories();
    // chkExtName takes the setting ToolsTitleExtName.
    void StartExtName();
    // Shows a tool: name, path, description and type; the category selected by its name (the
    // prompt stays when no entry has that name).
    void ShowTool(const ToolItem& item);
    // The boxes as a save reads them.
    // A category shown whose id the choice could not read is read again (ShownCategoryId: DbError
    // to the caller).
    ToolForm Form() const;
    // Shows a refused check's message and moves the focus to the box it names.
    void ShowCheck(const ToolCheck& check);
    void Focus(ToolField field);
    // Empties the name, path and description boxes and puts the focus in the name box.
    void ClearTexts();

    // ---- handlers (also connected to their controls) ----
    // cbType: txtTypeId is the selected category's id, "" for entry 0.
    void CategoryChosen();
    // "选择...": the chooser, then name, path (whole) and chkType from the chosen file; a cancel
    // only moves the focus to the name box.
    void SelectClick();
    // chkExtName: its value written to the settings (Set, ToolsTitleExtName) and the settings object.
    void ExtNameClick();
    // "打开路径" on the path box.
    void OpenPathClick();

private:
    DataWindow* m_window;
    ToolWindowKind m_kind;
    QFrame* m_frame = nullptr;
    LimitedLineEdit* m_txtName = nullptr;
    LimitedPlainTextEdit* m_txtPath = nullptr;
    LimitedPlainTextEdit* m_txtDesc = nullptr;
    QComboBox* m_cbType = nullptr;
    XPCheckBox* m_chkType = nullptr;
    XPCheckBox* m_chkExtName = nullptr;
    XPCmdButton* m_btnSelect = nullptr;
    XPCmdButton* m_btnOpenPath = nullptr;
    QString m_txtTypeId;
};
