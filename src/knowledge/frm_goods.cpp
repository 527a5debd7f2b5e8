/*
 * Runs the manager window and the New and Edit dialogs for small categories. Each window owns one
 * GoodsFields, which ties the name box, the big-category combo and a hidden id together. A write
 * takes the same path in dialogs and manager: Accepted checks the boxes, InsertGoods or SaveGoods
 * stores the row, then PatchAdded or PatchSaved brings the main window's tree and small bar in
 * line. m_id names the row that an edit or delete acts on, and without it both are turned away.
 * Code that changes the combo's selection must also call Follow, or the id stays that of the
 * former entry.
 */
#include "knowledge/frm_goods.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "app/run_state.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/knowledge_category_delete.h"
#include "browse/main_views.h"
#include "ui/managers/category_windows.h"
#include "ui/common/combo_database.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

// The dialogs' places in twips: the frame on the window, the boxes in the frame.
constexpr QRect kDialogFrame1(120, 450, 3220, 1730);
constexpr QRect kDialogLabel1(120, 240, 900, 255);
constexpr QRect kDialogTxtName(120, 495, 2955, 330);
constexpr QRect kDialogLabel2(120, 975, 900, 255);
constexpr QRect kDialogCombo(120, 1230, 2965, 330);
// On the window, not in the frame: the frame ends at 450 + 1730 = 2180, so a top of 2280 leaves
// 100 twips between it and the buttons.
constexpr QRect kDialogBtnConfirm(1695, 2280, 750, 330);
constexpr QRect kDialogBtnCancel(2580, 2280, 750, 330);

// The manager's places in twips.
constexpr QRect kManagerFrameEdit(120, 450, 5330, 970);
constexpr QRect kManagerLabel1(120, 250, 900, 255);
constexpr QRect kManagerTxtName(120, 500, 3180, 330);
constexpr QRect kManagerLabel2(3450, 250, 900, 255);
constexpr QRect kManagerCombo(3450, 500, 1760, 330);
constexpr QRect kManagerBtnAdd(120, 1520, 750, 330);
constexpr QRect kManagerBtnEdit(975, 1520, 750, 330);
constexpr QRect kManagerBtnDel(1830, 1520, 750, 330);
constexpr QRect kManagerBtnQuery(4680, 1520, 750, 330);
constexpr QRect kManagerFrameQuery(120, 1920, 5330, 7420);
// Relative to the query frame: 300 + 7000 = 7300 keeps the list inside the frame's height of 7420.
constexpr QRect kManagerListView1(100, 300, 5080, 7000);

// Shared by the typing limit of the name box and by the kind row, so the two cannot drift apart.
constexpr int kNameLimit = 30;

QString ChooseBigText()
{
    return QStringLiteral("请选择大类!");
}

QString GoodsKey(qint64 id)
{
    return KnowledgeCategoryNodeKey(KnowledgeCategoryLevel::Small, id);
}

// Big id 7 gives T207. PreselectNew gets the id back by cutting these three leading characters, so
// prefix and cut must change together.
QString BigKey(const QString& bigId)
{
    return QStringLiteral("T20") + bigId;
}

// Builds the same shape as ReadGoodsListRow, so a row added or saved here looks like one read from
// the database and Choose can read either.
ManagerRow GoodsListRow(qint64 id, const QString& name, const QString& bigName)
{
    return {QString::number(id), {name, bigName}, {}, 0};
}

// Reads by position: the order id, name, TypeName in ListColumns must stay as it is.
ManagerRow ReadGoodsListRow(const QSqlQuery& q)
{
    return {q.value(0).toString(), {q.value(1).toString().trimmed(), q.value(2).toString().trimmed()}, {}, 0};
}

QString ListColumns()
{
    // The condition that is true for every row lets btnGoodsQuery_Click append each filter with a
    // leading "and", whether or not another came before it.
    return QStringLiteral("select id, name, TypeName from v_goods where 1=1");
}

QFrame* NewFrame(QWidget* parent, const char* name, const QRect& twips)
{
    auto* frame = qvui::Placed(new QFrame(parent), name, twips);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// After an add: the node under its big category, in view, and the small bar.
void PatchAdded(DataWindow& window, qint64 id, const QString& name, const QString& bigId)
{
    // Without main views there is no tree to patch; the bar below is still refreshed.
    if (MainViewSet* views = window.services().views) {
        const QString key = GoodsKey(id);
        // The node is brought into view only when AddTreeNode reports success, and its index is
        // looked up afresh by key.
        if (AddTreeNode(views->tree, {key, BigKey(bigId), name, 6}))
            views->tree->makeVisible(FindTreeNodeIndex(key, views->tree));
    }
    RefreshSmallBar(window.services().dataHost, window.services().run, bigId);
}

// After a save: the node renamed and, after a move, under its new big category with its items;
// the small bars of both big categories.
void PatchSaved(DataWindow& window, qint64 id, const QString& name, const QString& bigId, qint64 formerBig)
{
    // Compared as text: a former id of 3 against "3" is no move, against "5" it is one.
    const bool moved = QString::number(formerBig) != bigId;
    if (MainViewSet* views = window.services().views) {
        const int i = FindTreeNodeIndex(GoodsKey(id), views->tree);
        // Index 0 means the tree has no such node, and then there is nothing to rename or move.
        if (i != 0) {
            TreeNodeData node = views->tree->node(i);
            node.text = name;
            views->tree->setNode(i, node);
            // Works by key, not by the index found above. The rename comes first, so the node
            // already has its new name when it moves.
            if (moved)
                MoveTreeNode(views->tree, GoodsKey(id), BigKey(bigId));
        }
    }
    RefreshSmallBar(window.services().dataHost, window.services().run, bigId);
    // Each call compares its own id with the big category on show. After a move from 3 to 5 the
    // bar of 3 would otherwise still list the category that left.
    if (moved)
        RefreshSmallBar(window.services().dataHost, window.services().run, QString::number(formerBig));
}

}  // namespace

const CategoryKind& SmallCategoryKind()
{
    // Built on the first call and then kept, so callers may hold the returned reference.
    static const CategoryKind kind = [] {
        CategoryKind k;
        // The fourth value stays empty, where the big categories' row has 2, the itemid that marks
        // their rows in type.
        k.tables = {DbKind::Shared, QStringLiteral("goods"), QStringLiteral("knowledge"), std::nullopt};
        k.recordKeyPrefix = QStringLiteral("K");
        k.panelList = BrowseList::Query;
        k.bar = CategoryBar::Little;
        k.managerWindow = QStringLiteral("frmGoods");
        k.newWindow = QStringLiteral("frmGoodsNew");
        k.editWindow = QStringLiteral("frmGoodsEdit");
        // A pointer to the member, not a value: the id is read from whatever BrowseSelection is at
        // hand when it is needed.
        k.categoryIdBox = &BrowseSelection::txtLittleid;
        k.nameLimit = kNameLimit;
        k.texts.selectToEdit = QStringLiteral("请选择要编辑的小类!");
        k.texts.selectToDelete = QStringLiteral("请选择要删除的小类!");
        k.texts.deleteRecordsFirst = qvgoods::SmallChildrenFirstText();
        k.texts.confirmDelete = qvgoods::SmallConfirmText();
        k.texts.confirmDeleteWithRecords = qvgoods::SmallConfirmWithChildrenText();
        k.barInKnowledgeModeOnly = true;
        k.refuseBlankName = true;
        return k;
    }();
    return kind;
}

void RefreshSmallBar(DataWindowHost* host, const RunState* run, const QString& bigId)
{
    // Callers need no checks of their own: a null host or run, another query mode or an empty id
    // ends here quietly.
    if (!host || !run || run->queryMode != QueryMode::Knowledge || bigId.isEmpty())
        return;
    const BrowseSelection* sel = host->MainSelection();
    // Another big category on show means its bar is not affected by the change, so it is left
    // alone.
    if (sel && sel->txtBigid.trimmed() == bigId)
        host->RebuildCategoryBar(CategoryBar::Little, bigId.toLongLong());
}

// ---- GoodsFields ----

GoodsFields::GoodsFields(DataWindow& window, QWidget* parent, const QRect& nameTwips, const QRect& comboTwips)
    : m_window(window)
{
    m_name = qvui::Placed(new LimitedLineEdit(parent), "txtGoodsName", nameTwips);
    m_name->setTypingLimit(kNameLimit);
    m_combo = qvui::NewComboBox(parent, "cbGoodsType", comboTwips);
    // With no free typing, the current text is an entry of the list, which the lookup by name in
    // Follow relies on.
    m_combo->setEditable(false);
    // Whole-number division: 350 / 20 gives 17 rows.
    m_combo->setMaxVisibleItems(350 / 20);
    m_id = qvui::Named(new QLineEdit(parent), "txtGoodsTypeid");
    m_id->hide();
    // A save into a category another workstation deleted meanwhile reads the boxes again.
    window.SetCategoryRefill([this] { Fill(); });
    // The user's choice; a choice by code follows through SelectBigName.
    QObject::connect(m_combo, &QComboBox::activated, &window, Guarded([this] { m_window.RunGuarded([this] { Follow(); }); }));
}

QString GoodsFields::BigId() const
{
    return m_id->text().trimmed();
}

void GoodsFields::Fill()
{
    // Cleared before the list is filled again, so a fill that fails leaves no id from the former
    // list behind.
    m_id->clear();
    // The bound 2 limits the entries to the rows of type that are big categories, the same limit
    // Follow uses for its lookup.
    FillComboShared(QStringLiteral("请选择大类"), QStringLiteral("name"), QStringLiteral("type"), m_combo,
                    m_window.services().config->Order(), QStringLiteral(" where itemid=?"), {2});
}

void GoodsFields::SelectBigName(const QString& name)
{
    SelectComboItemByText(m_combo, name);
    // Runs even when no entry has the name, so the id is read for whichever entry is still
    // selected.
    Follow();
}

void GoodsFields::Follow()
{
    m_id->clear();
    // The id is looked up by name at the time of the choice, not kept from the fill. The itemid
    // condition keeps out a row of type that has the same name under another itemid.
    m_id->setText(LookupComboIdShared(QStringLiteral("name"), QStringLiteral("type"), m_combo,
                                      QStringLiteral(" and itemid=?"), {2}));
}

bool GoodsFields::Accepted(std::optional<qint64> exceptId)
{
    if (m_name->text().trimmed().isEmpty()) {
        m_window.Message(qvcat::EnterNameText());
        m_name->setFocus();
        return false;
    }
    // A name gone from the database leaves no id: no big category is chosen.
    if (m_combo->currentIndex() <= 0 || BigId().isEmpty()) {
        // Reached with index 0, the prompt entry, with -1, no selection at all, and with a real
        // entry whose name gave no id.
        m_window.Message(ChooseBigText());
        m_combo->setFocus();
        return false;
    }
    // Comes last because it needs the stored names, while the checks above need only the boxes.
    // exceptId is the row being renamed, so keeping its own name is no duplicate; a new row passes
    // none.
    return CategoryNameAccepted(m_window, SmallCategoryKind().tables, m_name, exceptId, true);
}

// ---- the dialogs ----

GoodsDialog::GoodsDialog(const Services& services, const QString& name, QWidget* parent)
    : DataWindow(services, name, parent),
      m_Frame1(NewFrame(this, "Frame1", kDialogFrame1)),
      m_fields(*this, m_Frame1, kDialogTxtName, kDialogCombo)
{
    // m_Frame1 is declared before m_fields in the class, so the frame exists when the fields are
    // created inside it. Keep that order.
    qvui::NewLabel(m_Frame1, "Label1", QStringLiteral("名称："), kDialogLabel1);
    qvui::NewLabel(m_Frame1, "Label2", QStringLiteral("大类："), kDialogLabel2);
    m_btnConfirm = qvui::NewButton(this, "btnConfirm", QStringLiteral("确定"), kDialogBtnConfirm);
    m_btnCancel = qvui::NewButton(this, "btnCancel", QStringLiteral("取消"), kDialogBtnCancel);
    OnClick(m_btnConfirm, [this] { btnConfirm_Click(); });
}

// The mode comes from the window's descriptor, not from m_id. An Edit dialog whose load failed
// therefore stays an Edit dialog, and its confirm is refused instead of inserting a new row.
bool GoodsDialog::IsEdit() const
{
    return Descriptor().role == qvdw::Role::CategoryEdit;
}

QWidget* GoodsDialog::MainTextBox()
{
    return m_fields.txtGoodsName();
}

void GoodsDialog::LoadOwn()
{
    // Dropped before anything below can throw, so no id from an earlier load survives a failed
    // one.
    m_id.reset();
    // Must come before any SelectBigName, which can only pick from entries already in the combo.
    m_fields.Fill();
    const BrowseSelection* sel = MainSelection();
    if (!sel)
        return;
    if (!IsEdit()) {
        PreselectNew(*sel);
        return;
    }
    // Opened from the tree, the selected node's key names the category; opened from the bar, its
    // id box does.
    const std::optional<qint64> id =
        ItemIdOf(sel->g_GoodsOpenFrom == CategoryFrom::Tree ? sel->txtKey : sel->txtLittleid);
    if (!id)
        throw DbError(kDbErrorNoRow, QStringLiteral("没有选中的小类"));
    // Everything is read before anything is shown: a failed load leaves no category loaded.
    const GoodsRow row = LoadGoodsRow(*id);
    m_fields.txtGoodsName()->setText(row.name);
    m_fields.SelectBigName(row.bigName);
    // Set last, because SelectBigName runs a lookup that can throw, and then there must be no id
    // to save under.
    m_id = *id;
}

// Chooses the big category a new small one most likely belongs to. From the tree, G15 takes the
// big category of small category 15, T207 gives big category 7, and any other key leaves the
// prompt entry selected. From the bar, txtBigid is taken.
void GoodsDialog::PreselectNew(const BrowseSelection& sel)
{
    const QString key = sel.txtKey.trimmed();
    QString bigName;
    if (sel.g_GoodsOpenFrom == CategoryFrom::Tree && key.startsWith(QLatin1Char('G'))) {
        bigName = LoadGoodsRow(key.mid(1).toLongLong()).bigName;
    } else {
        const QString big = sel.g_GoodsOpenFrom == CategoryFrom::Tree
                                ? (key.startsWith(QLatin1String("T2")) ? key.mid(3) : QString())
                                : sel.txtBigid.trimmed();
        // No big category is known, so the combo stays on its prompt and the user has to choose.
        if (big.isEmpty())
            return;
        bigName = LoadCategoryName({DbKind::Shared, QStringLiteral("type"), QStringLiteral("goods"), 2},
                                   big.toLongLong());
    }
    m_fields.SelectBigName(bigName);
}

void GoodsDialog::btnConfirm_Click()
{
    if (IsEdit() && !m_id) {
        Message(SmallCategoryKind().texts.selectToEdit);
        return;
    }
    // In a New dialog m_id is empty, so the name is checked against every small category; in an
    // Edit dialog its own row is left out.
    if (!m_fields.Accepted(m_id))
        return;
    // Read once before the write, so the database, the tree and the bar all get the same values.
    const QString name = m_fields.txtGoodsName()->text().trimmed();
    const QString big = m_fields.BigId();
    if (!IsEdit()) {
        // The database comes first: if the insert throws, the tree and the bar have not been
        // touched.
        const qint64 id = InsertGoods(name, big.toLongLong(), g_UserName);
        PatchAdded(*this, id, name, big);
        FinishAdd();
        return;
    }
    // The save returns the big category the row had before, which PatchSaved needs to tell a move
    // from a plain rename.
    const qint64 former = SaveGoods(*m_id, name, big.toLongLong());
    PatchSaved(*this, *m_id, name, big, former);
    FinishEdit();
}

void GoodsDialog::ClearForNext()
{
    // The big category stays chosen for the next one.
    m_fields.txtGoodsName()->clear();
    m_fields.txtGoodsName()->setFocus();
}

// The dialogs differ only in the name they pass on. It is the same text as newWindow or editWindow
// in SmallCategoryKind, so change both places together.
frmGoodsNew::frmGoodsNew(const Services& services, QWidget* parent)
    : GoodsDialog(services, QStringLiteral("frmGoodsNew"), parent)
{
}

frmGoodsEdit::frmGoodsEdit(const Services& services, QWidget* parent)
    : GoodsDialog(services, QStringLiteral("frmGoodsEdit"), parent)
{
}

// ---- the manager ----

frmGoods::frmGoods(const Services& services, QWidget* parent)
    : ManagerWindow(services, QStringLiteral("frmGoods"),
                    {{QStringLiteral("编号"), 0, 1}, {QStringLiteral("名称"), 3130, 2}, {QStringLiteral("大类"), 1600, 3}},
                    parent),
      m_frameEdit(NewFrame(this, "frameEdit", kManagerFrameEdit)),
      m_fields(*this, m_frameEdit, kManagerTxtName, kManagerCombo)
{
    m_Label1 = qvui::NewLabel(m_frameEdit, "Label1", QStringLiteral("名称："), kManagerLabel1);
    m_Label2 = qvui::NewLabel(m_frameEdit, "Label2", QStringLiteral("大类："), kManagerLabel2);
    // The frame and the list are made by ManagerWindow; only their places are set here.
    frameQuery()->setGeometry(TwipsRectToPixels(kManagerFrameQuery));
    ListView1()->setGeometry(TwipsRectToPixels(kManagerListView1));
    m_btnAdd = qvui::NewButton(this, "btnGoodsadd", QStringLiteral("新增"), kManagerBtnAdd);
    m_btnEdit = qvui::NewButton(this, "btnGoodsEdit", QStringLiteral("编辑"), kManagerBtnEdit);
    m_btnDel = qvui::NewButton(this, "btnGoodsDel", QStringLiteral("删除"), kManagerBtnDel);
    m_btnQuery = qvui::NewButton(this, "btnGoodsQuery", QStringLiteral("查询"), kManagerBtnQuery);
    OnClick(m_btnAdd, [this] { btnGoodsadd_Click(); });
    OnClick(m_btnEdit, [this] { btnGoodsEdit_Click(); });
    OnClick(m_btnDel, [this] { btnGoodsDel_Click(); });
    OnClick(m_btnQuery, [this] { btnGoodsQuery_Click(); }, qvdw::Handler::Other);
    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &frmGoods::Choose));
}

void frmGoods::LoadOwn()
{
    // Undoes the disabling done by DropChoice. Edit and Delete can thus be pressed with no row
    // chosen, and their handlers check m_id themselves.
    for (XPCmdButton* b : {m_btnAdd, m_btnEdit, m_btnDel, m_btnQuery})
        b->setEnabled(true);
    m_fields.Fill();
    LoadList(DbKind::Shared, AppendOrderBy(ListColumns(), QStringLiteral("serialnum"), services().config->Order()), {},
             ReadGoodsListRow);
}

// clearName is false where the typed name is still in use, as the name to add or the text searched
// for, and true once an edit or delete is done with it.
void frmGoods::DropChoice(bool clearName)
{
    m_id.reset();
    if (clearName)
        m_fields.txtGoodsName()->clear();
    m_btnEdit->setEnabled(false);
    m_btnDel->setEnabled(false);
    DropHighlight();
}

void frmGoods::Choose(const ManagerRow& row)
{
    m_id = ItemIdOf(row.key);
    // Cells count from 1 with the hidden id column first, so cell(2) is the name and cell(3) the
    // big category.
    m_fields.txtGoodsName()->setText(row.cell(2));
    m_fields.SelectBigName(row.cell(3));
    m_btnEdit->setEnabled(true);
    m_btnDel->setEnabled(true);
}

void frmGoods::btnGoodsadd_Click()
{
    // The choice goes before the check, so even a refused add leaves no row chosen. The name
    // stays, as it is the one to add.
    DropChoice(false);
    // No row is excepted: pressing Add with a chosen row's unchanged name is refused as a
    // duplicate.
    if (!m_fields.Accepted(std::nullopt))
        return;
    const QString name = m_fields.txtGoodsName()->text().trimmed();
    const QString big = m_fields.BigId();
    const qint64 id = InsertGoods(name, big.toLongLong(), g_UserName);
    // The list shows the big category by name, so the combo's text goes into the row while its id
    // went to the database.
    AddRow(GoodsListRow(id, name, cbGoodsType()->currentText().trimmed()));
    PatchAdded(*this, id, name, big);
    FinishAdd();
}

void frmGoods::ClearForNext()
{
    m_fields.txtGoodsName()->clear();
    m_fields.txtGoodsName()->setFocus();
}

void frmGoods::btnGoodsEdit_Click()
{
    // With an empty list there is nothing to choose, so the focus goes to the name box without a
    // message.
    if (RowCount() == 0) {
        m_fields.txtGoodsName()->setFocus();
        return;
    }
    if (!m_id) {
        Message(SmallCategoryKind().texts.selectToEdit);
        return;
    }
    if (!m_fields.Accepted(m_id))
        return;
    // Copied, because DropChoice resets m_id at the end.
    const qint64 id = *m_id;
    const QString name = m_fields.txtGoodsName()->text().trimmed();
    const QString big = m_fields.BigId();
    const qint64 former = SaveGoods(id, name, big.toLongLong());
    UpdateRowById(QString::number(id), GoodsListRow(id, name, cbGoodsType()->currentText().trimmed()));
    PatchSaved(*this, id, name, big, former);
    FinishEdit();
    // The next edit needs a newly chosen row.
    DropChoice(true);
    m_fields.txtGoodsName()->setFocus();
}

void frmGoods::btnGoodsDel_Click()
{
    if (RowCount() == 0)
        return;
    if (!m_id) {
        Message(SmallCategoryKind().texts.selectToDelete);
        return;
    }
    const qint64 id = *m_id;
    // The delete asks and reports through these two callbacks, so its questions appear as this
    // window's own messages.
    const CategoryDeleteDialogue dialogue{[this](const QString& q) { return Confirm(q); },
                                          [this](const QString& m) { Message(m); }};
    const CategoryDeleteResult result = DeleteKnowledgeCategory(
        {KnowledgeCategoryLevel::Small, id, m_fields.BigId(), {}}, services().config->CategoryDeleteMode(), g_UserGrade,
        dialogue, services().views, Host(), services().run);
    if (result == CategoryDeleteResult::Refused)
        return;  // the choice stays
    // Only a real delete takes the row out of the list and resets the combo. Any result other than
    // Refused still drops the choice below.
    if (result == CategoryDeleteResult::Deleted) {
        RemoveRowById(QString::number(id));
        cbGoodsType()->setCurrentIndex(0);
        // Setting the index by code does not emit activated, so the id has to be made to follow by
        // hand.
        m_fields.Follow();
        m_fields.txtGoodsName()->setFocus();
    }
    DropChoice(true);
}

// Builds the filter from whichever boxes are filled. With a name and big category 7, both
// conditions are added and the values bound are the name, then 7; with neither, the whole list is
// loaded.
void frmGoods::btnGoodsQuery_Click()
{
    QString sql = ListColumns();
    QVariantList params;
    const QString name = m_fields.txtGoodsName()->text().trimmed();
    if (!name.isEmpty()) {
        sql += QStringLiteral(" and ") + LikeContains(QStringLiteral("name"));
        // Escaped so that wildcard characters in the typed name are matched as plain text. Values
        // must be added in the order of their placeholders.
        params << EscapeLikeText(name);
    }
    if (cbGoodsType()->currentIndex() > 0) {
        sql += QStringLiteral(" and typeid=?");
        params << m_fields.BigId();
    }
    LoadList(DbKind::Shared, AppendOrderBy(sql, QStringLiteral("serialnum"), services().config->Order()), params,
             ReadGoodsListRow);
    // The chosen row may not be in the new list, so the choice is dropped; the name stays as the
    // search text.
    DropChoice(false);
}
