#pragma once
// The small categories of the knowledge base (rows of goods; each names its big category in
// typeid, its items name it in goodsid): the manager frmGoods and the dialogs frmGoodsNew and
// frmGoodsEdit. Beyond the name box of every category window they carry the big-category combo
// cbGoodsType ("请选择大类" first, then the big categories); txtGoodsTypeid follows the combo: the id
// of the selected big category, empty on the first entry or when the selected name is gone from
// the database (the lookup's error is reported).
//
// Checks, in this order: an empty name once trimmed "请输入名称!"; no big category "请选择大类!"; a
// name any small category has, whatever its big category and letter case, "此名称已经存在!" (its
// own name is allowed on a rename). Every value is bound; the id is the insert's own.
//
// After a change the tree node "G" & id under "T20" & big (image 6) is added or renamed, and the
// small bar is rebuilt while the query panel shows knowledge and the main window shows that big
// category (txtBigid). Moving a small category to another big category moves its items with it
// (their typeid, in the same transaction), moves its tree node with the item nodes under the new
// big category and rebuilds the former big category's small bar when that one is shown.
#include <QString>
#include <optional>

#include "categories/category_store.h"
#include "knowledge/goods_store.h"
#include "ui/common/data_window.h"
#include "ui/managers/manager_window.h"

class DataWindowHost;
struct RunState;
class LimitedLineEdit;
struct MainViewSet;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class XPCmdButton;

// The small categories' kind row: their table, checks and texts.
const CategoryKind& SmallCategoryKind();

// The name box, the big-category combo and the id that follows it, as the three windows share them.
class GoodsFields {
public:
    GoodsFields(DataWindow& window, QWidget* parent, const QRect& nameTwips, const QRect& comboTwips);

    LimitedLineEdit* txtGoodsName() const { return m_name; }
    QComboBox* cbGoodsType() const { return m_combo; }
    // txtGoodsTypeid: the id of the selected big category, "" for none.
    QString BigId() const;

    // Fills the combo ("请选择大类" first) and selects the first entry.
    void Fill();
    // Selects the entry with this name (none: the selection stays) and follows it.
    void SelectBigName(const QString& name);
    // Sets the id from the selected entry: "" first; a lookup that fails leaves "" and throws.
    void Follow();
    // The checks above; false after the message (the focus to the box concerned).
    bool Accepted(std::optional<qint64> exceptId);

private:
    DataWindow& m_window;
    LimitedLineEdit* m_name = nullptr;
    QComboBox* m_combo = nullptr;
    QLineEdit* m_id = nullptr;
};

// Rebuilds the small bar of big category `bigId` while the query panel shows knowledge (the run's
// query mode) and the main window shows that big category.
void RefreshSmallBar(DataWindowHost* host, const RunState* run, const QString& bigId);

// "小类-新增" and "小类-编辑".
class GoodsDialog : public DataWindow {
    Q_OBJECT
public:
    GoodsDialog(const Services& services, const QString& name, QWidget* parent = nullptr);

    LimitedLineEdit* txtGoodsName() const { return m_fields.txtGoodsName(); }
    QComboBox* cbGoodsType() const { return m_fields.cbGoodsType(); }
    QString BigId() const { return m_fields.BigId(); }
    XPCmdButton* btnConfirm() const { return m_btnConfirm; }
    // The small category being edited: none in a New dialog or after a failed load.
    std::optional<qint64> GoodsId() const { return m_id; }

    void btnConfirm_Click();

protected:
    void LoadOwn() override;
    QWidget* MainTextBox() override;
    void ClearForNext() override;

private:
    bool IsEdit() const;
    void PreselectNew(const BrowseSelection& sel);

    QFrame* m_Frame1 = nullptr;
    GoodsFields m_fields;
    XPCmdButton* m_btnConfirm = nullptr;
    XPCmdButton* m_btnCancel = nullptr;
    std::optional<qint64> m_id;
};

class frmGoodsNew : public GoodsDialog {
    Q_OBJECT
public:
    explicit frmGoodsNew(const Services& services, QWidget* parent = nullptr);
};

class frmGoodsEdit : public GoodsDialog {
    Q_OBJECT
public:
    explicit frmGoodsEdit(const Services& services, QWidget* parent = nullptr);
};

// "知识库小类": the list of small categories ("编号" hidden, "名称", "大类") with the count in
// frameQuery's caption, the name box and the combo, "新增", "编辑", "删除", "查询".
class frmGoods : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmGoods(const Services& services, QWidget* parent = nullptr);

    LimitedLineEdit* txtGoodsName() const { return m_fields.txtGoodsName(); }
    QComboBox* cbGoodsType() const { return m_fields.cbGoodsType(); }
    QString BigId() const { return m_fields.BigId(); }
    XPCmdButton* btnGoodsadd() const { return m_btnAdd; }
    XPCmdButton* btnGoodsEdit() const { return m_btnEdit; }
    XPCmdButton* btnGoodsDel() const { return m_btnDel; }
    XPCmdButton* btnGoodsQuery() const { return m_btnQuery; }
    // The chosen small category (txtid).
    std::optional<qint64> GoodsId() const { return m_id; }

    void btnGoodsadd_Click();
    void btnGoodsEdit_Click();
    void btnGoodsDel_Click();
    void btnGoodsQuery_Click();

protected:
    void LoadOwn() override;
    void ClearForNext() override;

private:
    void Choose(const ManagerRow& row);
    void DropChoice(bool clearName);

    QLabel* m_Label1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QFrame* m_frameEdit = nullptr;
    GoodsFields m_fields;
    XPCmdButton* m_btnAdd = nullptr;
    XPCmdButton* m_btnEdit = nullptr;
    XPCmdButton* m_btnDel = nullptr;
    XPCmdButton* m_btnQuery = nullptr;
    std::optional<qint64> m_id;
};
