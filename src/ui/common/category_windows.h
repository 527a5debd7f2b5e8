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
#include <QString>
#include <optional>

#include "ui/common/category_store.h"
#include "ui/common/data_window.h"

class LimitedLineEdit;
class QFrame;
class XPCmdButton;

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
    // The empty-name check on the text as typed; false after its message.
    bool CheckNotEmpty();

    const CategoryKind& m_kind;
    QFrame* m_Frame1 = nullptr;
    LimitedLineEdit* m_txtName = nullptr;
    XPCmdButton* m_btnConfirm = nullptr;
    XPCmdButton* m_btnCancel = nullptr;
    std::optional<qint64> m_id;
};

// The texts the category windows share.
namespace qvcat {
inline QString EnterNameText()
{
    return QStringLiteral("请输入名称!");
}
inline QString NameExistsText()
{
    return QStringLiteral("此名称已经存在!");
}
inline QString SelectToEditText()
{
    return QStringLiteral("请选择要编辑的分类!");
}
inline QString SelectToDeleteText()
{
    return QStringLiteral("请选择要删除的分类!");
}
inline QString DeleteRecordsFirstText()
{
    return QStringLiteral("请先删除此分类下所有的记录!");
}
inline QString ConfirmDeleteText()
{
    return QStringLiteral("您确认要删除此分类吗?");
}
inline QString ConfirmDeleteWithRecordsText()
{
    return QStringLiteral("此分类下的所有的记录将被\r\n一起删除,您确定要删除此分类吗?");
}
}  // namespace qvcat
