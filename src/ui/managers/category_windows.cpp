/*
 * Provides one dialog and one manager window that serve every kind of category, with the
 * differences taken from a CategoryKind. A new or changed name passes CategoryNameAccepted, is
 * written to the database, and is then carried to the manager's list, the main window's tree and
 * the category bar. Both classes keep the category being worked on in m_id, and an empty m_id
 * means that nothing is chosen. The database is written first, since a new node or row needs the
 * id that the insert returns.
 */
#include "ui/managers/category_windows.h"

#include <QFrame>
#include <QLabel>

#include "app/globals.h"
#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "controls/xp_cmd_button.h"
#include "browse/main_views.h"
#include "categories/category_delete.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

// The user a rename writes into the category row, for the kinds that keep the last renaming user.
std::optional<QString> RenamingUser(const CategoryKind& kind)
{
    // For the other kinds the result is no value at all, which is different from an empty user
    // name.
    return kind.renameWritesUser ? std::optional<QString>(g_UserName) : std::nullopt;
}

// The dialogs' places in twips: the frame on the window, the name box in the frame.
constexpr QRect kDialogFrame1(120, 450, 3220, 680);
// Measured from the frame, not from the window: with the frame at (120, 450) the box lies at (240,
// 660) on the window.
constexpr QRect kDialogTxtName(120, 210, 2955, 330);
constexpr QRect kDialogBtnConfirm(1700, 1230, 750, 330);
constexpr QRect kDialogBtnCancel(2580, 1230, 750, 330);

// The manager's places in twips: the frame and the buttons on the window, the name box and the
// list in the frame (their heights follow the window's at Load).
constexpr QRect kManagerFrameQuery(120, 450, 3000, 6000);
constexpr QRect kManagerLabel1(100, 180, 900, 255);
constexpr QRect kManagerTxtName(100, 500, 2760, 330);
constexpr QRect kManagerListView1(105, 945, 2760, 4900);
// The buttons and the count share the left edge 3210, to the right of the frame, which ends at 120
// + 3000 = 3120.
constexpr QRect kManagerBtnNew(3210, 540, 645, 330);
constexpr QRect kManagerBtnEdit(3210, 1035, 645, 330);
constexpr QRect kManagerBtnDel(3210, 1530, 645, 330);
constexpr QRect kManagerBtnQuery(3210, 2030, 645, 330);
constexpr QRect kManagerLabel2(3210, 2520, 645, 255);
constexpr QRect kManagerLblCount(3210, 2835, 645, 255);

// The id becomes the row's key and the name its only text, which Choose reads back as cell 2.
// ReadCategoryListRow has to build the same shape.
ManagerRow CategoryListRow(qint64 id, const QString& name)
{
    return {QString::number(id), {name}, {}, 0};
}

// Expects the id and the name as the first two columns of the statement, in that order.
ManagerRow ReadCategoryListRow(const QSqlQuery& q)
{
    return {q.value(0).toString(), {q.value(1).toString().trimmed()}, {}, 0};
}

}  // namespace

void RebuildKindBar(DataWindowHost* host, RunState* run, const CategoryKind& kind)
{
    // The delete views are built here only to take their rebuildBar callback, so no view set is
    // needed and null is passed.
    RebuildKindBar(kind, HostDeleteViews(nullptr, host, run).rebuildBar, run);
}

void AddKindNode(MainViewSet* views, const CategoryKind& kind, qint64 id, const QString& name)
{
    // Without main views, or for a kind that has no place in the tree, there is nothing to add.
    if (!views || !kind.node)
        return;
    // The key is the kind's prefix followed by the id, so a prefix "K" and the id 12 would give
    // "K12". RenameKindNode must form it the same way to find the node again.
    const QString key = kind.node->keyPrefix + QString::number(id);
    // The tree scrolls to the new node only when adding it succeeded.
    if (AddTreeNode(views->tree, {key, kind.node->parentKey, name, kind.node->image}))
        views->tree->makeVisible(FindTreeNodeIndex(key, views->tree));
}

void RenameKindNode(MainViewSet* views, const CategoryKind& kind, qint64 id, const QString& name)
{
    if (!views || !kind.node)
        return;
    const QString key = kind.node->keyPrefix + QString::number(id);
    const int index = FindTreeNodeIndex(key, views->tree);
    // Index 0 stands for a node that was not found; the tree is then left as it is.
    if (index == 0)
        return;
    // Only the text of the copied node is replaced, so its key, parent and image are written back
    // unchanged.
    TreeNodeData node = views->tree->node(index);
    node.text = name;
    UpdateTreeNode(views->tree, node);
}

// ---- CategoryDialog ----

CategoryDialog::CategoryDialog(const Services& services, const CategoryKind& kind, const QString& name,
                               QWidget* parent)
    : DataWindow(services, name, parent), m_kind(kind)
{
    using qvui::NewButton;
    using qvui::Placed;
    // The frame has to exist before the name box, which is created as its child.
    m_Frame1 = Placed(new QFrame(this), "Frame1", kDialogFrame1);
    m_Frame1->setFrameShape(QFrame::StyledPanel);
    m_txtName = Placed(new LimitedLineEdit(m_Frame1), "txtName", kDialogTxtName);
    m_txtName->setTypingLimit(kind.nameLimit);
    m_btnConfirm = NewButton(this, "btnConfirm", QStringLiteral("确定"), kDialogBtnConfirm);
    m_btnCancel = NewButton(this, "btnCancel", QStringLiteral("取消"), kDialogBtnCancel);
    OnClick(m_btnConfirm, [this] { btnConfirm_Click(); });
}

bool CategoryDialog::IsEdit() const
{
    // The same class serves for adding and for editing; the role in the window's descriptor tells
    // which.
    return Descriptor().role == qvdw::Role::CategoryEdit;
}

QWidget* CategoryDialog::MainTextBox()
{
    return m_txtName;
}

void CategoryDialog::LoadOwn()
{
    // For a new category the box keeps its initial state and m_id stays unset.
    if (!IsEdit())
        return;
    // The id comes from the main window's selection: from the tree key when the window was opened
    // from the tree and the kind has nodes, otherwise from the id box that the kind names. Without
    // a selection m_id is empty, and ConfirmEdit answers with a message.
    const BrowseSelection* sel = MainSelection();
    if (!sel)
        m_id.reset();
    else if (m_kind.node && sel->g_GoodsOpenFrom == CategoryFrom::Tree)
        m_id = ItemIdOf(sel->txtKey);  // opened from the tree: its selected node
    else
        m_id = ItemIdOf(sel->*m_kind.categoryIdBox);
    if (m_id)
        m_txtName->setText(LoadCategoryName(m_kind.tables, *m_id));
}

// The check shared by the dialog and the manager for new and changed names. It shows the message
// itself, so a caller only has to stop on false.
bool CategoryNameAccepted(DataWindow& window, const CategoryTables& tables, LimitedLineEdit* box,
                          std::optional<qint64> exceptId, bool refuseBlank)
{
    // The empty check is on the text as typed unless the kind refuses a name of blanks; a name of
    // blanks that passes is stored trimmed, as an empty name.
    if ((refuseBlank ? box->text().trimmed() : box->text()).isEmpty()) {
        window.Message(qvcat::EnterNameText());
        box->setFocus();
        return false;
    }
    // The name is compared trimmed, as it will be stored. When renaming, exceptId leaves out the
    // category itself, so confirming an unchanged name is not refused as a duplicate.
    if (CategoryNameTaken(tables, box->text().trimmed(), exceptId)) {
        window.Message(qvcat::NameExistsText());
        return false;
    }
    return true;
}

void CategoryDialog::btnConfirm_Click()
{
    if (IsEdit())
        ConfirmEdit(m_txtName->text().trimmed());
    else
        ConfirmNew(m_txtName->text().trimmed());
}

void CategoryDialog::ConfirmNew(const QString& name)
{
    if (!CategoryNameAccepted(*this, m_kind.tables, m_txtName, std::nullopt, m_kind.refuseBlankName))
        return;
    // The new id is needed for the tree node's key, so the insert has to come first.
    const qint64 id = InsertCategory(m_kind.tables, name, g_UserName);
    AddKindNode(services().views, m_kind, id, name);
    // The bar keeps highlighting the category of its id box: the new one is not selected.
    RebuildKindBar(Host(), services().run, m_kind);
    FinishAdd();
}

void CategoryDialog::ConfirmEdit(const QString& name)
{
    if (!m_id) {
        Message(m_kind.texts.selectToEdit);
        return;
    }
    // Passing m_id allows the category to keep its own name.
    if (!CategoryNameAccepted(*this, m_kind.tables, m_txtName, m_id, m_kind.refuseBlankName))
        return;
    // The stored name changes first, and the tree and the bar follow, so they show what the
    // database holds.
    RenameCategory(m_kind.tables, *m_id, name, RenamingUser(m_kind));
    RenameKindNode(services().views, m_kind, *m_id, name);
    RebuildKindBar(Host(), services().run, m_kind);
    FinishEdit();
}

void CategoryDialog::ClearForNext()
{
    // The box is left empty and focused, so the next name can be typed at once.
    m_txtName->clear();
    m_txtName->setFocus();
}

// ---- CategoryManagerWindow ----

CategoryManagerWindow::CategoryManagerWindow(const Services& services, const CategoryKind& kind, const QString& name,
                                             QWidget* parent)
    : ManagerWindow(services, name, {{QStringLiteral("编号"), 0, 1}, {QStringLiteral("名称"), 2410, 2}}, parent),
      m_kind(kind)
{
    using qvui::NewButton;
    using qvui::NewLabel;
    using qvui::Placed;
    // The frame and the list are made by the base window; here they only get their places.
    frameQuery()->setGeometry(TwipsRectToPixels(kManagerFrameQuery));
    m_Label1 = NewLabel(frameQuery(), "Label1", QStringLiteral("名称："), kManagerLabel1);
    m_txtName = Placed(new LimitedLineEdit(frameQuery()), "txtName", kManagerTxtName);
    // The limit comes from the kind, as in the dialog, so both windows accept names of the same
    // length.
    m_txtName->setTypingLimit(kind.nameLimit);
    ListView1()->setGeometry(TwipsRectToPixels(kManagerListView1));
    m_btnNew = NewButton(this, "btnNew", QStringLiteral("新增"), kManagerBtnNew);
    m_btnEdit = NewButton(this, "btnEdit", QStringLiteral("编辑"), kManagerBtnEdit);
    m_btnDel = NewButton(this, "btnDel", QStringLiteral("删除"), kManagerBtnDel);
    m_btnQuery = NewButton(this, "btnQuery", QStringLiteral("查询"), kManagerBtnQuery);
    m_Label2 = NewLabel(this, "Label2", QStringLiteral("总数"), kManagerLabel2);
    m_LblCount = NewLabel(this, "LblCount", QString(), kManagerLblCount);
    OnClick(m_btnNew, [this] { btnNew_Click(); });
    OnClick(m_btnEdit, [this] { btnEdit_Click(); });
    OnClick(m_btnDel, [this] { btnDel_Click(); });
    OnClick(m_btnQuery, [this] { btnQuery_Click(); }, qvdw::Handler::Other);
    // A chosen row reaches Choose, which fills m_id and the name box for the edit and delete
    // buttons.
    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &CategoryManagerWindow::Choose));
}

void CategoryManagerWindow::LoadOwn()
{
    // The edit and delete buttons are on although no row is chosen yet; their handlers answer a
    // missing choice with a message.
    SetChoiceButtons(true);
    m_btnNew->setEnabled(true);
    m_btnQuery->setEnabled(true);
    const CategoryStatement all = CategoryListStatement(m_kind.tables, services().config->Order());
    LoadList(m_kind.tables.db, all.sql, all.params, ReadCategoryListRow);
}

void CategoryManagerWindow::SetChoiceButtons(bool on)
{
    m_btnEdit->setEnabled(on);
    // Deleting needs a user grade other than 0 as well. Switching the button only through this
    // function keeps that rule in one place.
    m_btnDel->setEnabled(on && g_UserGrade != 0);
}

// Forgets the chosen row together with all that depends on it. Clearing the name is optional,
// because btnNew_Click still needs the typed text.
void CategoryManagerWindow::DropChoice(bool clearName)
{
    m_id.reset();
    if (clearName)
        m_txtName->clear();
    SetChoiceButtons(false);
    DropHighlight();
}

void CategoryManagerWindow::Choose(const ManagerRow& row)
{
    // From here on the buttons work on this id, while the text in the name box may be changed
    // freely.
    m_id = ItemIdOf(row.key);
    m_txtName->setText(row.cell(2));
    SetChoiceButtons(true);
}

void CategoryManagerWindow::btnNew_Click()
{
    // The choice is dropped before the name is checked, so it is gone even when the name is then
    // refused.
    DropChoice(false);
    if (!CategoryNameAccepted(*this, m_kind.tables, m_txtName, std::nullopt, m_kind.refuseBlankName))
        return;
    const QString name = m_txtName->text().trimmed();
    const qint64 id = InsertCategory(m_kind.tables, name, g_UserName);
    // The row is built from the stored id and trimmed name, so the list need not be loaded again.
    AddRow(CategoryListRow(id, name));
    AddKindNode(services().views, m_kind, id, name);
    RebuildKindBar(Host(), services().run, m_kind);
    FinishAdd();
}

void CategoryManagerWindow::ClearForNext()
{
    m_txtName->clear();
    m_txtName->setFocus();
}

void CategoryManagerWindow::btnEdit_Click()
{
    // With an empty list there is nothing to choose, so the focus goes to the name box without a
    // message.
    if (RowCount() == 0) {
        m_txtName->setFocus();
        return;
    }
    if (!m_id) {
        Message(m_kind.texts.selectToEdit);
        return;
    }
    if (!CategoryNameAccepted(*this, m_kind.tables, m_txtName, m_id, m_kind.refuseBlankName))
        return;
    // The id and the name are copied here so that each step below uses the same values; the final
    // DropChoice clears both sources.
    const qint64 id = *m_id;
    const QString name = m_txtName->text().trimmed();
    RenameCategory(m_kind.tables, id, name, RenamingUser(m_kind));
    UpdateRowById(QString::number(id), CategoryListRow(id, name));
    RenameKindNode(services().views, m_kind, id, name);
    RebuildKindBar(Host(), services().run, m_kind);
    FinishEdit();
    DropChoice(true);
}

void CategoryManagerWindow::btnDel_Click()
{
    // "删除" is never switched on for a user of grade 0; the delete refuses such a user as well.
    if (g_UserGrade == 0)
        return;
    if (RowCount() == 0) {
        m_txtName->setFocus();
        return;
    }
    if (!m_id) {
        Message(m_kind.texts.selectToDelete);
        return;
    }
    // Only a refused delete keeps the choice. A category that was deleted, and one that was kept
    // for another reason, both lead to DropChoice below.
    if (DeleteChosen(*m_id) == ChosenDelete::Refused)
        return;  // the choice and the name box stay
    DropChoice(true);
}

CategoryManagerWindow::ChosenDelete CategoryManagerWindow::DeleteChosen(qint64 id)
{
    // The delete asks its questions and shows its messages through these two callbacks, so they
    // appear as this window's own.
    const CategoryDeleteDialogue dialogue{[this](const QString& q) { return Confirm(q); },
                                          [this](const QString& m) { Message(m); }};
    const CategoryDeleteViews views = HostDeleteViews(services().views, Host(), services().run);
    switch (DeletePanelCategory(m_kind, id, services().config->CategoryDeleteMode(), dialogue, views)) {
    case CategoryDeleteResult::Refused: return ChosenDelete::Refused;
    case CategoryDeleteResult::Deleted:
        // The row goes only once the category is reported as deleted, so the list never loses one
        // that still exists.
        RemoveRowById(QString::number(id));
        // In this mode the focus also returns to the name box. The DropChoice in btnDel_Click then
        // finds the choice already empty, which does no harm.
        if (services().config->CategoryDeleteMode() == Settings::CategoryDelete::RefuseWhileFilled) {
            DropChoice(true);
            m_txtName->setFocus();
        }
        return ChosenDelete::Deleted;
    // Any other result leaves the row in the list, and the caller still drops the choice.
    default:
        return ChosenDelete::Kept;
    }
}

void CategoryManagerWindow::btnQuery_Click()
{
    // The query uses the trimmed text of the name box and the same configured order as LoadOwn.
    // Its result is read by the same row reader, so it must return the id and the name first as
    // well.
    const CategoryStatement query =
        CategoryQueryStatement(m_kind.tables, m_txtName->text().trimmed(), services().config->Order());
    LoadList(m_kind.tables.db, query.sql, query.params, ReadCategoryListRow);
}
