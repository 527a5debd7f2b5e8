#pragma once
// The edit area of the private-knowledge windows (frmPersonal, frmPersonalNew, frmPersonalEdit,
// frmPersonalView): the title and description boxes, the category box cbType with its hidden id
// (txtPersonalTypeid), the picture area over the private items' store in imgPhoto's place with
// "清除" and "查看", and the window's buttons, created with their design names and captions and
// placed in twips. The Edit window's shorter layout above the quick-search bar is the knowledge
// Edit window's arithmetic (KnowledgeEditLayoutFor) applied to these controls.
//
// The category choice runs under the window's error boundary; the fills and selections called
// from code throw DbError to their caller.
#include <QObject>
#include <QRect>
#include <QString>

#include "private_files/personal_logic.h"

class DataWindow;
class LimitedLineEdit;
class LimitedPlainTextEdit;
class PictureArea;
class QComboBox;
class QFrame;
class QLabel;
class XPCmdButton;

enum class PersonalWindowKind {
    Manager,  // the fields in frame "Frame1" (labels lblTitleKnow, lblDesc); the manager adds its buttons
    New,      // the fields on the window; "确定" and "取消"
    Edit,     // the fields in frame "frameEdit"; "确定" and "取消"
    View,     // the fields in frame "Frame1", read-only, the category box disabled; the copy buttons
};

// Rectangles in twips of the controls the Edit window's bar layout moves: frameEdit and the
// buttons on the window, the others inside frameEdit.
struct PersonalEditLayout {
    QRect frameEdit;
    QRect txtDescribe;
    QRect lblType;
    QRect cbType;
    QRect btnConfirm;
    QRect btnCancel;
};
// The Edit window's design layout (window 7380 twips high).
PersonalEditLayout PersonalEditDesignLayout();
// The layout for a window `windowHeight` twips high: frameEdit's height = windowHeight - 990;
// txtDescribe's height = frameEdit's height - 2100; lblType 100 below txtDescribe; cbType 30
// below lblType; the buttons 90 below frameEdit.
PersonalEditLayout PersonalEditLayoutFor(const PersonalEditLayout& design, int windowHeight);

class PersonalFields : public QObject {
    Q_OBJECT
public:
    PersonalFields(DataWindow* window, PersonalWindowKind kind);

    QFrame* frame() const { return m_frame; }  // Frame1 or frameEdit; null in New
    LimitedLineEdit* txtCaption() const { return m_txtCaption; }
    LimitedPlainTextEdit* txtDescribe() const { return m_txtDescribe; }
    QLabel* lblType() const { return m_lblType; }
    QComboBox* cbType() const { return m_cbType; }
    PictureArea& pictureArea() const { return *m_area; }
    QLabel* lblView() const { return m_lblView; }
    QLabel* lblClear() const { return m_lblClear; }  // null in View
    XPCmdButton* btnConfirm() const { return m_btnConfirm; }  // New and Edit
    XPCmdButton* btnCancel() const { return m_btnCancel; }
    XPCmdButton* btnCopyCaption() const { return m_btnCopyCaption; }  // View
    XPCmdButton* btnCopyDescribe() const { return m_btnCopyDescribe; }
    XPCmdButton* btnCopyPic() const { return m_btnCopyPic; }
    XPCmdButton* btnCopyCaptionDescribe() const { return m_btnCopyCaptionDescribe; }
    // The id of the category chosen in cbType, "" while "请选择分类" is chosen.
    const QString& txtPersonalTypeid() const { return m_typeId; }

    // cbType filled with "请选择分类" and every category (ordered by serialnum), entry 0 chosen.
    void FillCategories();
    // The handling of a choice in cbType, for the entry shown now.
    void CategoryChosen();
    // Chooses the entry with this name (the choice stays when no entry has it).
    void SelectCategoryByName(const QString& name);
    // Chooses the category of this id by its name; a category that is gone chooses nothing.
    void SelectCategoryById(qint64 id);
    // The boxes as a save reads them.
    // A category shown whose id the choice could not read is read again (ShownCategoryId: DbError
    // to the caller).
    PersonalForm Form() const;
    // Shows a refused check's message and puts the focus into the box it names.
    void ShowCheck(const KnowledgeCheck& check);
    // Empties title and description and puts the focus into the title.
    void ClearTexts();

    // The Edit window's bar layout.
    void ApplyEditLayout(const PersonalEditLayout& layout);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataWindow* m_window;
    PersonalWindowKind m_kind;
    QString m_typeId;
    PictureArea* m_area = nullptr;
    QFrame* m_frame = nullptr;
    LimitedLineEdit* m_txtCaption = nullptr;
    LimitedPlainTextEdit* m_txtDescribe = nullptr;
    QLabel* m_lblType = nullptr;
    QComboBox* m_cbType = nullptr;
    QLabel* m_lblView = nullptr;
    QLabel* m_lblClear = nullptr;
    XPCmdButton* m_btnConfirm = nullptr;
    XPCmdButton* m_btnCancel = nullptr;
    XPCmdButton* m_btnCopyCaption = nullptr;
    XPCmdButton* m_btnCopyDescribe = nullptr;
    XPCmdButton* m_btnCopyPic = nullptr;
    XPCmdButton* m_btnCopyCaptionDescribe = nullptr;
};
