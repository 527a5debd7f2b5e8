#pragma once
// The edit area the three knowledge windows share (new, edit and view): title and description
// boxes, the pair of category boxes with their cascade, the "常用" box, the picture area and the
// window's buttons, created on the window with their design names and captions and placed in
// twips. Also the edit window's shorter layout above the quick-search bar, as plain arithmetic.
//
// The category boxes: cbGoodsType lists "请选择大类" and the big categories (type rows with
// itemid 2); choosing one sets categoryIds().txtGoodsTypeid and fills cbGoods with "请选择小类"
// and that category's small categories (goods), enabled; choosing entry 0 empties the id and
// leaves cbGoods with its prompt alone, disabled. Choosing in cbGoods sets txtGoodsid. Selections
// made from code run the same handling. In the view window both boxes stay disabled: the cascade
// refills cbGoods but never enables or disables it.
//
// Errors: the selections and loaders called from code throw DbError to their caller (nothing is
// changed when the row they read is gone). A choice the user makes runs under the owning window's
// error boundary (the guard given at construction): a category gone meanwhile is reported there.
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariantList>
#include <functional>

#include "knowledge/knowledge_rules.h"

class QComboBox;
class QFrame;
class QLabel;
class QWidget;
class Settings;
class LimitedLineEdit;
class LimitedPlainTextEdit;
class XPCheckBox;
class XPCmdButton;

enum class KnowledgeWindowKind {
    New,
    Edit,
    View,
    Manager,  // the knowledge manager's edit area: the fields in frame "Frame1", no buttons
};

// Typing limits of the boxes (text set from code is kept whole).
inline constexpr int kKnowledgeCaptionLimit = 50;
inline constexpr int kKnowledgeViewCaptionLimit = 40;
inline constexpr int kKnowledgeDescribeLimit = 1000;

// The ids behind the category boxes, as text ("" when none is chosen).
struct KnowledgeCategoryIds {
    QString txtGoodsTypeid;
    QString txtGoodsid;
};

// What the edit window loaded, for comparing with the values it saves.
struct KnowledgeLoadedCategories {
    QString txtGoodsTypeidPre;
    QString txtGoodsidPre;
    int chkCommonPre = 0;
};

// Rectangles in twips of the controls the edit window's bar layout moves. The field controls are
// placed inside frameEdit (their rectangles are relative to it); frameEdit and the buttons on the
// window.
struct KnowledgeEditLayout {
    QRect frameEdit;
    QRect txtDescribe;
    QRect lblGoodsType;
    QRect lblGoods;
    QRect cbGoodsType;
    QRect cbGoods;
    QRect chkCommon;
    QRect btnConfirm;
    QRect btnCancel;
};

// The edit window's design layout (window 7380 twips high).
KnowledgeEditLayout KnowledgeEditDesignLayout();
// The layout for a window `windowHeight` twips high: frameEdit's height = windowHeight - 990;
// txtDescribe's height = frameEdit's height - 2100; the category labels 100 below txtDescribe;
// the combo boxes and chkCommon 30 below the labels; the buttons 90 below frameEdit. Everything
// else keeps its place.
KnowledgeEditLayout KnowledgeEditLayoutFor(const KnowledgeEditLayout& design, int windowHeight);

class KnowledgeFields : public QObject {
    Q_OBJECT
public:
    // Runs a handling the user's choice started under the owning window's error boundary
    // (DataWindow::RunGuarded).
    using Guard = std::function<void(const std::function<void()>&)>;

    // Creates the controls on `window` (which owns them; the object is its child as well).
    // config: the settings whose Sort orders the category boxes.
    KnowledgeFields(QWidget* window, const Settings& config, KnowledgeWindowKind kind, Guard guard);

    KnowledgeWindowKind kind() const { return m_kind; }

    // ---- controls (objectNames as the names) ----
    QFrame* frameEdit() const { return m_frameEdit; }  // frameEdit, or the manager's Frame1; null otherwise
    QLabel* Label1() const { return m_Label1; }
    LimitedLineEdit* txtCaption() const { return m_txtCaption; }
    QLabel* Label2() const { return m_Label2; }
    LimitedPlainTextEdit* txtDescribe() const { return m_txtDescribe; }
    QLabel* lblGoodsType() const { return m_lblGoodsType; }
    QComboBox* cbGoodsType() const { return m_cbGoodsType; }
    QLabel* lblGoods() const { return m_lblGoods; }
    QComboBox* cbGoods() const { return m_cbGoods; }
    XPCheckBox* chkCommon() const { return m_chkCommon; }  // null in the view window
    QWidget* imgPhoto() const { return m_imgPhoto; }
    QLabel* lblView() const { return m_lblView; }
    QLabel* lblClear() const { return m_lblClear; }       // null in the view window
    XPCmdButton* btnConfirm() const { return m_btnConfirm; }  // null in the view window
    XPCmdButton* btnCancel() const { return m_btnCancel; }    // null in the view window
    XPCmdButton* btnCopyCaption() const { return m_btnCopyCaption; }  // view window only
    XPCmdButton* btnCopyDescribe() const { return m_btnCopyDescribe; }
    XPCmdButton* btnCopyCaptionDescribe() const { return m_btnCopyCaptionDescribe; }
    XPCmdButton* btnCopyPic() const { return m_btnCopyPic; }

    // After a refused check: the focus to the box the check names, when it can take it.
    void FocusField(KnowledgeField field) const;

    // Puts the picture box in imgPhoto's place (parent, geometry and objectName "imgPhoto"); the
    // placeholder widget, or the box put there before, is deleted.
    void SetPictureBox(QWidget* box);

    // ---- category boxes ----
    const KnowledgeCategoryIds& categoryIds() const { return m_ids; }
    const KnowledgeLoadedCategories& loadedCategories() const { return m_loaded; }

    // Fills cbGoodsType with "请选择大类" and the big categories, ordered by serialnum, and runs the
    // big-category handling for entry 0 (cbGoods back to its prompt, ids empty). Throws DbError.
    void FillGoodsTypes();
    // The handling of a choice in cbGoodsType and in cbGoods, for the entry shown now.
    void GoodsTypeChosen();
    void GoodsChosen();
    // Selects the big category by its name (which fills cbGoods) and then the small one by its
    // name; a name no entry shows leaves that box as it was. Throws DbError.
    void SelectByNames(const QString& goodsTypeName, const QString& goodsName);

    // The new window's preselection from the selected tree node: 'G' (small category `id`) or
    // 'K' (knowledge item `id`) selects its categories by name; other letters do nothing. Throws
    // DbError (kDbErrorNoRow when the row is gone; nothing is changed then).
    void SelectCategories(QChar letter, qint64 id);
    // The edit window's loading of item `id`'s categories and common flag: sets the loaded
    // values and chkCommon, then selects the categories by name. Throws DbError (kDbErrorNoRow
    // when the row is gone; nothing is changed then).
    void LoadCategories(qint64 id);

    // ---- layout ----
    // Places the controls the bar layout moves (edit window only).
    void ApplyEditLayout(const KnowledgeEditLayout& layout);

signals:
    void lblViewClicked();
    void lblClearClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateFields(QWidget* host);
    void CreateButtons(QWidget* window);
    KnowledgeWindowKind m_kind;
    QWidget* m_window;
    const Settings& m_config;
    Guard m_guard;
    KnowledgeCategoryIds m_ids;
    KnowledgeLoadedCategories m_loaded;

    QFrame* m_frameEdit = nullptr;
    QLabel* m_Label1 = nullptr;
    LimitedLineEdit* m_txtCaption = nullptr;
    QLabel* m_Label2 = nullptr;
    LimitedPlainTextEdit* m_txtDescribe = nullptr;
    QLabel* m_lblGoodsType = nullptr;
    QComboBox* m_cbGoodsType = nullptr;
    QLabel* m_lblGoods = nullptr;
    QComboBox* m_cbGoods = nullptr;
    XPCheckBox* m_chkCommon = nullptr;
    QWidget* m_imgPhoto = nullptr;
    QLabel* m_lblView = nullptr;
    QLabel* m_lblClear = nullptr;
    XPCmdButton* m_btnConfirm = nullptr;
    XPCmdButton* m_btnCancel = nullptr;
    XPCmdButton* m_btnCopyCaption = nullptr;
    XPCmdButton* m_btnCopyDescribe = nullptr;
    XPCmdButton* m_btnCopyCaptionDescribe = nullptr;
    XPCmdButton* m_btnCopyPic = nullptr;
};
