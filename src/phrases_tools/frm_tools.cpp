/*
 * Runs the tool manager: clicks pass the edit area's form to the save and delete functions, and
 * the list is filled from the personal database. ToolManagerRow turns a tool into a row and
 * LoadRow turns the row back into a tool, so the two must agree on the cell order. Change and
 * delete use the id of the loaded row, which an add, a successful change and a query drop.
 */
#include "phrases_tools/frm_tools.h"

#include <QComboBox>

#include "app/qt_edge.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/pylib.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

// Places in twips: the edit area, the buttons under it, the list frame below them (its height
// is the window's less 4950, set at Load).
constexpr QRect kManagerFrame1(120, 420, 5400, 3420);
// The edit area ends at 420 + 3420 = 3840, so the buttons start 120 twips below it. At 330 high
// they end at 4290, 150 above the list frame at 4440.
constexpr int kManagerButtonsTop = 3960;
constexpr QRect kManagerFrameQuery(120, 4440, 5400, 3000);
constexpr QRect kManagerListView1(105, 240, 5190, 2590);

// Declared ahead because LoadOwn and QueryClick pass it to Fill before its definition at the end.
ManagerRow ReadToolManagerRow(const QSqlQuery& q);

}  // namespace

QList<ManagerColumn> ToolManagerColumns()
{
    // Path, type and description have width 0: they are not shown, but the row carries them so
    // that LoadRow can rebuild the tool without a query.
    return {{QString(), 300, 0},     {QStringLiteral("编号"), 0, 1}, {QStringLiteral("名称"), 3220, 2},
            {QStringLiteral("路径"), 0, 3}, {QStringLiteral("类型"), 0, 4}, {QStringLiteral("描述"), 0, 5},
            {QStringLiteral("分类"), 1300, 6}};
}

ManagerRow ToolManagerRow(const ToolItem& item)
{
    ManagerRow row;
    row.key = QString::number(item.id);
    // The first cell here is read back as cell(2) and the last as cell(6), since the picture and
    // the id take columns 0 and 1. The type travels as decimal text, which LoadRow turns back with
    // toInt.
    row.cells = {item.name, item.path, QString::number(item.type), item.description, item.categoryName};
    row.icon = ToolListIcon(item.type);
    return row;
}

frmTools::frmTools(const Services& services, QWidget* parent)
    : ManagerWindow(services, QStringLiteral("frmTools"), ToolManagerColumns(), parent)
{
    using qvui::NewButton;
    m_fields = new ToolFields(this, ToolWindowKind::Manager, kManagerFrame1);
    m_btnToolsAdd = NewButton(this, "btnToolsAdd", QStringLiteral("新增"), {120, kManagerButtonsTop, 1000, 330});
    m_btnToolsEdit = NewButton(this, "btnToolsEdit", QStringLiteral("编辑"), {1200, kManagerButtonsTop, 1000, 330});
    m_btnToolsDel = NewButton(this, "btnToolsDel", QStringLiteral("删除"), {2280, kManagerButtonsTop, 1000, 330});
    m_btnToolsQuery = NewButton(this, "btnToolsQuery", QStringLiteral("查询"), {3360, kManagerButtonsTop, 1000, 330});
    m_btnClear = NewButton(this, "btnClear", QStringLiteral("清空"), {4440, kManagerButtonsTop, 1000, 330});
    SetRowButtons(m_btnToolsEdit, m_btnToolsDel);
    OnClick(m_btnToolsAdd, [this] { AddClick(); });
    OnClick(m_btnToolsEdit, [this] { EditClick(); });
    OnClick(m_btnToolsDel, [this] { DelClick(); });
    OnClick(m_btnToolsQuery, [this] { QueryClick(); }, qvdw::Handler::Other);
    OnClick(m_btnClear, [this] { ClearClick(); }, qvdw::Handler::Other);

    frameQuery()->setGeometry(TwipsRectToPixels(kManagerFrameQuery));
    // The caption is set only if the frame really is a CaptionFrame; another kind of frame is left
    // without one.
    if (auto* caption = qobject_cast<CaptionFrame*>(frameQuery()))
        caption->setCaption(QStringLiteral("查询"));
    ListView1()->setGeometry(TwipsRectToPixels(kManagerListView1));

    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &frmTools::LoadRow));
}

frmTools::~frmTools() = default;

QWidget* frmTools::MainTextBox()
{
    return m_fields->txtName();
}

void frmTools::LoadOwn()
{
    // The pictures are set before Fill brings in rows that refer to them by icon.
    SetListPictures({QStringLiteral("imgProgram"), QStringLiteral("imgFile")});
    m_fields->FillCategories();
    Fill(DbKind::Personal, ToolListStatement(services().config->Order()), ReadToolManagerRow);
    m_fields->StartExtName();
}

void frmTools::LoadRow(const ManagerRow& row)
{
    ToolItem item;
    // The tool shown is the one the list holds, not a fresh read of the database. A key that is no
    // number gives id 0.
    item.id = row.key.toLongLong();
    item.name = row.cell(2);
    item.path = row.cell(3);
    item.type = row.cell(4).toInt();
    item.description = row.cell(5);
    item.categoryName = row.cell(6);
    m_fields->ShowTool(item);
    RowLoaded(item.id);
}

void frmTools::AddClick()
{
    // Done before the save, so a refused add also leaves no tool loaded.
    NothingLoaded();
    const ToolSave saved = SaveTool(ToolWriter::ManagerAdd, m_fields->Form(), 0, Pinyin(), &m_patches, services().views);
    if (!saved.check.ok) {
        m_fields->ShowCheck(saved.check);
        return;
    }
    FinishAdd();
}

void frmTools::ClearForNext()
{
    m_fields->ClearTexts();
}

void frmTools::EditClick()
{
    // With an empty list there is nothing to change, and the save is not reached.
    if (EmptyListFocus())
        return;
    const ToolSave saved =
        SaveTool(ToolWriter::ManagerEdit, m_fields->Form(), LoadedId(), Pinyin(), &m_patches, services().views);
    if (!saved.check.ok) {
        m_fields->ShowCheck(saved.check);
        return;
    }
    FinishEdit();
    // After a change the next one needs a row chosen again; a refused change returns earlier and
    // keeps its row.
    NothingLoaded();
}

void frmTools::DelClick()
{
    const auto remove = [this](qint64 id) { DeleteItem(ToolWrites(), id, &m_patches, services().views); };
    // No .allowed is given, so unlike the phrase manager this window adds no grade check. The
    // texts are emptied only when the call returns true.
    if (DeleteLoadedRow({.selectMessage = kToolSelectDeleteMessage, .question = kToolDeleteQuestion, .remove = remove}))
        m_fields->ClearTexts();
}

void frmTools::QueryClick()
{
    // Only the name box takes part in the query, with its text untrimmed; the other fields are
    // ignored.
    Fill(DbKind::Personal, ToolQueryStatement(m_fields->txtName()->text(), services().config->Order()),
         ReadToolManagerRow);
    NothingLoaded();
}

void frmTools::ClearClick()
{
    // The loaded tool stays loaded, so a following 编辑 still saves to its id.
    m_fields->ClearTexts();
}

namespace {

ManagerRow ReadToolManagerRow(const QSqlQuery& q)
{
    // Going through ToolManagerRow keeps the cell order in one place.
    return ToolManagerRow(ReadToolItem(q));
}

}  // namespace
