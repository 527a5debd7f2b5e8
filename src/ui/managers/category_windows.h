#pragma once
// The category windows of every kind, driven by the kind's row (category_store.h): the New and
// Edit dialogs (CategoryDialog) and the manager (CategoryManagerWindow). A kind's windows are thin
// classes that hand their row and window name over (frmSimpleTypeNew, frmSimpleTypeEdit, ...).
//
// The dialogs: one name box (at most the kind's name limit when typed) and "确定" / "取消".
// - New: an empty box (as typed) "请输入名称!" and the focus back; a trimmed name that a category
//   has already "此名称已经存在!"; else the category is added with the user's name, the kind's bar
//   is rebuilt through the host, and the family's add ending follows (message, close or an
//   emptied box with the focus).
// - Edit: the id is read at Load from the main window's category id box of the kind, the name
//   loaded, the caret after it. "确定": no id "请选择要编辑的分类!"; empty box "请输入名称!"; a name
//   another category has "此名称已经存在!" (its own name is allowed); else renamed, the bar
//   rebuilt, the family's edit ending (message, close).
//
// The manager: the list of the kind's categories ("编号" hidden, "名称"), one name box that is the
// search text, the new name and the new name of the chosen category, "新增", "编辑", "删除",
// "查询" and the count in LblCount. A left click on a row chooses it (txtid and the name box take
// it, "编辑" and "删除" go on, "删除" never for a user of grade 0).
// - "新增": drops the choice first, whatever follows; the dialog's checks; the row goes where Sort
//   says, the bar is rebuilt, the name box is emptied and focused (no message).
// - "编辑": an empty list only focuses the name box; no choice "请选择要编辑的分类!"; the dialog's
//   checks; renamed in the database and in its row, the bar rebuilt, "编辑成功!", the choice dropped.
// - "删除": an empty list only focuses the name box; no choice "请选择要删除的分类!"; then by
//   TypeDelMode: "0" refuses a category with records ("请先删除此分类下所有的记录!", the choice
//   stays) and asks "您确认要删除此分类吗?" for one without; "1" asks whether the records go too
//   and deletes both in one transaction, then takes the records' rows out of the main views; any
//   other value asks and deletes nothing. A confirmed delete removes the row and rebuilds the bar;
//   the choice is dropped.
// - "查询": lists the categories whose name contains the trimmed name box, literally; the choice
//   stays.
// The list's row of the chosen category is found by its id, also after a query refilled the list.
#include <QString>
#include <optional>

#include "categories/category_store.h"
#include "ui/common/data_window.h"
#include "ui/managers/manager_window.h"

class DataWindowHost;
class LimitedLineEdit;
struct MainViewSet;
class QFrame;
class QLabel;
class XPCmdButton;

// The checks of a name typed for a new category, or for category `exceptId` renamed: not empty as
// typed, or once trimmed with refuseBlank ("请输入名称!", the focus back to the box), and no other category has the trimmed name
// ("此名称已经存在!"). False after the message.
bool CategoryNameAccepted(DataWindow& window, const CategoryTables& tables, LimitedLineEdit* box,
                          std::optional<qint64> exceptId = std::nullopt, bool refuseBlank = false);

class CategoryDialog : public DataWindow {
    Q_OBJECT
public:
    // `name`: the kind's New or Edit window; what it does follows the descriptor's role.
    CategoryDialog(const Services& services, const CategoryKind& kind, const QString& name, QWidget* parent = nullptr);

    const CategoryKind& Kind() const { return m_kind; }
    bool IsEdit() const;

    LimitedLineEdit* txtName() const { return m_txtName; }
    XPCmdButton* btnConfirm() const { return m_btnConfirm; }
    XPCmdButton* btnCancel() const { return m_btnCancel; }
    // The category being renamed (txtid): none in a New dialog, or when the id box named none.
    std::optional<qint64> CategoryId() const { return m_id; }

    void btnConfirm_Click();

protected:
    void LoadOwn() override;
    QWidget* MainTextBox() override;
    void ClearForNext() override;

private:
    void ConfirmNew(const QString& name);
    void ConfirmEdit(const QString& name);

    const CategoryKind& m_kind;
    QFrame* m_Frame1 = nullptr;
    LimitedLineEdit* m_txtName = nullptr;
    XPCmdButton* m_btnConfirm = nullptr;
    XPCmdButton* m_btnCancel = nullptr;
    std::optional<qint64> m_id;
};

class CategoryManagerWindow : public ManagerWindow {
    Q_OBJECT
public:
    // `name`: the kind's manager window.
    CategoryManagerWindow(const Services& services, const CategoryKind& kind, const QString& name,
                          QWidget* parent = nullptr);

    const CategoryKind& Kind() const { return m_kind; }
    LimitedLineEdit* txtName() const { return m_txtName; }
    XPCmdButton* btnNew() const { return m_btnNew; }
    XPCmdButton* btnEdit() const { return m_btnEdit; }
    XPCmdButton* btnDel() const { return m_btnDel; }
    XPCmdButton* btnQuery() const { return m_btnQuery; }
    QLabel* LblCount() const { return m_LblCount; }
    // The chosen category (txtid); none after Load and whenever the choice is dropped.
    std::optional<qint64> CategoryId() const { return m_id; }

    void btnNew_Click();
    void btnEdit_Click();
    void btnDel_Click();
    void btnQuery_Click();

protected:
    void LoadOwn() override;
    void ClearForNext() override;

protected:
    enum class ChosenDelete {
        Refused,  // a message said why; the choice stays
        Kept,     // not deleted ("no", or a mode that deletes nothing); the choice is dropped
        Deleted   // row and views patched; the choice is dropped
    };
    // Deletes the chosen category as the kind does it (DeletePanelCategory): by TypeDelMode, the
    // bar rebuilt after a delete. A kind with more to delete overrides it.
    virtual ChosenDelete DeleteChosen(qint64 id);

private:
    void Choose(const ManagerRow& row);
    // Empties txtid (and the name box when asked), switches "编辑" and "删除" off and leaves no row
    // highlighted.
    void DropChoice(bool clearName);
    void SetChoiceButtons(bool on);

    const CategoryKind& m_kind;
    QLabel* m_Label1 = nullptr;
    LimitedLineEdit* m_txtName = nullptr;
    XPCmdButton* m_btnNew = nullptr;
    XPCmdButton* m_btnEdit = nullptr;
    XPCmdButton* m_btnDel = nullptr;
    XPCmdButton* m_btnQuery = nullptr;
    QLabel* m_Label2 = nullptr;
    QLabel* m_LblCount = nullptr;
    std::optional<qint64> m_id;
};

// The steps a kind's windows take after a change: its bar rebuilt (while shown), its tree node
// added (made visible) or renamed. Each skips what the kind or the program does not have.
void RebuildKindBar(DataWindowHost* host, RunState* run, const CategoryKind& kind);
void AddKindNode(MainViewSet* views, const CategoryKind& kind, qint64 id, const QString& name);
void RenameKindNode(MainViewSet* views, const CategoryKind& kind, qint64 id, const QString& name);

// The texts the category windows of every kind share (the others: CategoryTexts).
namespace qvcat {
inline QString EnterNameText()
{
    return QStringLiteral("请输入名称!");
}
inline QString NameExistsText()
{
    return QStringLiteral("此名称已经存在!");
}
}  // namespace qvcat
