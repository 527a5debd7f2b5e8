#pragma once
// The edit area of the stored-file windows (frmFile, frmFileNew, frmFileEdit, frmFileView): the
// frame Frame1 with the name box, "选择..." and "清除", the extension label lblExtName in large
// letters, the box "扩展名", the description and the category box cbType, with the hidden state
// the windows keep beside them (txtTypeId, txtPath, txtFlag). It carries what the windows share:
// the file choice (behind the services' file picker), "清除", the box "扩展名" written to the
// settings at each click, the category choice and the boxes read into a FileForm. Handlers run
// under the window's error boundary. The texts the window puts into the boxes are never cut: the
// typing limits bind only what the user types.
#include <QObject>
#include <QString>

#include "private_files/file_logic.h"

class DataWindow;
class LimitedLineEdit;
class LimitedPlainTextEdit;
class QComboBox;
class QFrame;
class QLabel;
class XPCheckBox;
class XPCmdButton;

enum class FileWindowKind {
    Manager,  // the edit area above the list; the focus stays after a choice
    New,      // "确定" and "取消"; the focus goes to the description after a choice
    Edit,     // as New, the name labelled "文件名"; the focus stays after a choice
    View,     // no chooser, no "清除", no "扩展名"; the boxes read-only, the category box disabled
};

class FileFields : public QObject {
    Q_OBJECT
public:
    FileFields(DataWindow* window, FileWindowKind kind);

    QFrame* Frame1() const { return m_frame; }
    LimitedLineEdit* txtName() const { return m_txtName; }
    LimitedPlainTextEdit* txtDesc() const { return m_txtDesc; }
    QLabel* lblExtName() const { return m_lblExtName; }
    QComboBox* cbType() const { return m_cbType; }
    XPCheckBox* chkExtName() const { return m_chkExtName; }  // null in View
    XPCmdButton* btnSelect() const { return m_btnSelect; }   // null in View
    XPCmdButton* btnClear() const { return m_btnClear; }     // null in View
    XPCmdButton* btnConfirm() const { return m_btnConfirm; }  // New and Edit
    XPCmdButton* btnCancel() const { return m_btnCancel; }    // New and Edit
    const QString& txtTypeId() const { return m_txtTypeId; }
    const QString& txtPath() const { return m_txtPath; }
    const QString& txtFlag() const { return m_txtFlag; }

    // cbType filled with "请选择分类" and every category (ordered by serialnum), entry 0 chosen.
    void FillCategories();
    // Chooses the entry with this name and sets txtTypeId (the choice stays when none has it).
    void SelectCategoryByName(const QString& name);
    // Chooses the category of this id by its name; a category that is gone chooses nothing.
    void SelectCategoryById(qint64 id);
    // chkExtName takes the setting FileTitleExtName (ticked only for "1").
    void StartExtName();
    // The extension label's text.
    void SetExtensionLabel(const QString& text);
    // The boxes as a save reads them.
    // A category shown whose id the choice could not read is read again (ShownCategoryId: DbError
    // to the caller).
    FileForm Form() const;
    // Shows a refused check's message and moves the focus to the box it names.
    void ShowCheck(const FileCheck& check);
    // Empties the name, the chosen file and the description, shows "无" and puts the focus in the
    // name box (the category stays).
    void ClearForNext();
    // The chosen file is forgotten.
    void ForgetChosenFile() { m_txtPath.clear(); }

    // ---- handlers (also connected to their controls) ----
    // cbType: txtTypeId is the selected category's id, "" for entry 0.
    void CategoryChosen();
    // "选择...": the chooser, then the size messages or the name, the path and the extension.
    void SelectClick();
    // "清除": the name and the chosen file forgotten, "无", txtFlag "1", the focus in the name box.
    void ClearClick();
    // "扩展名": its value written to the settings (Set, FileTitleExtName) and the settings object.
    void ExtNameClick();

private:
    DataWindow* m_window;
    FileWindowKind m_kind;
    QFrame* m_frame = nullptr;
    LimitedLineEdit* m_txtName = nullptr;
    LimitedPlainTextEdit* m_txtDesc = nullptr;
    QLabel* m_lblExtName = nullptr;
    QComboBox* m_cbType = nullptr;
    XPCheckBox* m_chkExtName = nullptr;
    XPCmdButton* m_btnSelect = nullptr;
    XPCmdButton* m_btnClear = nullptr;
    XPCmdButton* m_btnConfirm = nullptr;
    XPCmdButton* m_btnCancel = nullptr;
    QString m_txtTypeId;
    QString m_txtPath;
    QString m_txtFlag = QStringLiteral("0");
};
