/*
 * Runs the manager window for knowledge items, with the list on top, the edit area and picture
 * below it and the buttons at the bottom. Choosing a row loads it into the fields, and Edit and
 * Delete then act on that loaded row, with m_before holding its state as last known. Add and Edit
 * gather the boxes through Form and pass them on with the picture; what comes back says whether
 * the check or the picture was refused. Add, a finished edit and both kinds of search drop the
 * loaded row, so a later change needs a new choice.
 */
#include "knowledge/frm_knowledge.h"

#include <QComboBox>
#include <QResizeEvent>
#include <algorithm>

#include "app/qt_edge.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "controls/dialog_skin.h"
#include "controls/image_box.h"
#include "controls/ole_color.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/pylib.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

using qvui::NewButton;

// Below the list: the edit area and the buttons, kept at the window's bottom edge; the list frame
// takes the height above them (twips).
constexpr int kEditAreaTwips = 4390;
constexpr QRect kFrameQuery(120, 450, 7400, 4000);  // its height follows the window's
constexpr int kButtonHeight = 330;
// 4390 - 600 = 3790 twips.
constexpr int kEditFrameHeight = kEditAreaTwips - 600;
constexpr int kBottomMargin = 120;
constexpr int kGap = 60;
constexpr int kShortestFrame = 1500;

const QString kDeleteQuestion = QStringLiteral("您确认要删除此条记录吗?");
const QString kSelectDeleteMessage = QStringLiteral("请选择要删除的记录!");

}  // namespace

frmKnowledge::frmKnowledge(const Services& services, QWidget* parent)
    : ManagerWindow(services, QStringLiteral("frmKnowledge"), KnowledgeManagerColumns(), parent)
{
    // The callback lets the fields run their own work under this window's guard.
    m_fields = new KnowledgeFields(this, *services.config, KnowledgeWindowKind::Manager,
                                   [this](const std::function<void()>& fn) { RunGuarded(fn, qvdw::Handler::Other); });
    m_area = new PictureArea(this, KnowledgePictureStore(), PictureArea::Choice::Allowed);
    // The fields lay out the picture box although the picture area creates it, so it is handed
    // over before the first PlaceParts.
    m_fields->SetPictureBox(m_area->imgPhoto());
    connect(m_fields, &KnowledgeFields::lblClearClicked, m_area, Guarded(m_area, &PictureArea::ClearClick));
    connect(m_fields, &KnowledgeFields::lblViewClicked, m_area, Guarded(m_area, &PictureArea::ViewClick));

    const int buttonTop = 0;  // PlaceParts puts them at the bottom edge
    m_chkQuery = new XPCheckBox(QStringLiteral("chkQuery"), this);
    m_chkQuery->setCaption(QStringLiteral("查询"));
    const QColor back = qvskin::DialogBackColor();
    m_chkQuery->setBackColor(qvdraw::RGBValue(back.red(), back.green(), back.blue()));
    m_chkQuery->setGeometry(TwipsRectToPixels(QRect(120, buttonTop, 700, kButtonHeight)));
    m_btnKnowledgeAdd = NewButton(this, "btnKnowledgeAdd", QStringLiteral("新增"), {840, buttonTop, 850, kButtonHeight});
    m_btnKnowledgeEdit = NewButton(this, "btnKnowledgeEdit", QStringLiteral("编辑"), {1750, buttonTop, 850, kButtonHeight});
    m_btnKnowledgeDel = NewButton(this, "btnKnowledgeDel", QStringLiteral("删除"), {2660, buttonTop, 850, kButtonHeight});
    m_btnQuery = NewButton(this, "btnQuery", QStringLiteral("查询"), {3570, buttonTop, 850, kButtonHeight});
    m_btnClear = NewButton(this, "btnClear", QStringLiteral("清空"), {4480, buttonTop, 850, kButtonHeight});
    m_btnCreateFullPic =
        NewButton(this, "btnCreateFullPic", QStringLiteral("生成所有图片"), {5390, buttonTop, 1800, kButtonHeight});

    SetRowButtons(m_btnKnowledgeEdit, m_btnKnowledgeDel);
    OnClick(m_btnKnowledgeAdd, [this] { AddClick(); });
    OnClick(m_btnKnowledgeEdit, [this] { EditClick(); });
    OnClick(m_btnKnowledgeDel, [this] { DelClick(); });
    OnClick(m_btnQuery, [this] { QueryClick(); });
    OnClick(m_btnClear, [this] { ClearClick(); });
    OnClick(m_btnCreateFullPic, [this] { CreateFullPicClick(); }, qvdw::Handler::Other);

    // Needs all the parts above, as it moves each of them.
    PlaceParts();

    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &frmKnowledge::LoadRow));
    connect(ListView1(), &QAbstractItemView::clicked, this, Guarded(this, &frmKnowledge::ListClicked));

    // Only the user's typing searches, never the window's own changes to the title.
    SetLiveSearch(m_fields->txtCaption(), LiveSearchOn::Typing, [this] { return m_chkQuery->Value() == 1; },
                  [this] { RunLiveSearch(); });
}

void frmKnowledge::PlaceParts()
{
    // A resize can arrive before the constructor has made the parts. The full-picture button is
    // the last one created, so once it exists the others do too.
    if (!m_fields || !m_btnCreateFullPic)
        return;
    // Reckoned from the bottom up. A height of 9000 gives buttonTop 8550, areaTop 4700 and a frame
    // height of 4190. At 5000 only 190 would be left for the frame, so it gets 1500.
    const int heightTwips = height() * kTwipsPerPixel;
    const int buttonTop = heightTwips - kBottomMargin - kButtonHeight;
    const int areaTop = buttonTop - kGap - kEditFrameHeight;
    const int frameHeight = std::max(kShortestFrame, areaTop - kGap - kFrameQuery.top());
    frameQuery()->setGeometry(TwipsRectToPixels(QRect(kFrameQuery.left(), kFrameQuery.top(), kFrameQuery.width(), frameHeight)));
    // Leaves 105 twips at each side, 240 above for the frame's caption and 180 below.
    ListView1()->setGeometry(TwipsRectToPixels(QRect(105, 240, kFrameQuery.width() - 210, frameHeight - 420)));
    // A window too short for all of it keeps the list's least height and lets the rest go below.
    const int top = kFrameQuery.top() + frameHeight + kGap;
    // The edit area: its fields in the compact layout of the edit window.
    KnowledgeEditLayout layout = KnowledgeEditLayoutFor(KnowledgeEditDesignLayout(), kEditAreaTwips - 330 + 990);
    // Replaces only the outer frame of the layout; the places of the fields within it stay as
    // worked out for 4390 - 330 + 990 = 5050 twips.
    layout.frameEdit = QRect(120, top, 7400, kEditFrameHeight);
    m_fields->ApplyEditLayout(layout);
    // Counted down from the real frame height, so nothing overlaps. At a height of 9000 this gives
    // 8550 again; at 5000 it gives 5860, below the window's edge.
    const int buttons = top + kEditFrameHeight + kGap;
    for (QWidget* w : {static_cast<QWidget*>(m_chkQuery), static_cast<QWidget*>(m_btnKnowledgeAdd),
                       static_cast<QWidget*>(m_btnKnowledgeEdit), static_cast<QWidget*>(m_btnKnowledgeDel),
                       static_cast<QWidget*>(m_btnQuery), static_cast<QWidget*>(m_btnClear),
                       static_cast<QWidget*>(m_btnCreateFullPic)}) {
        const QRect r = w->geometry();
        // Only the top changes; the left edge and size set in the constructor stay.
        w->move(r.x(), TwipsToPixels(buttons));
    }
}

// The whole body is a try block because Qt does not support exceptions leaving an event handler.
void frmKnowledge::resizeEvent(QResizeEvent* event)
try {
    ManagerWindow::resizeEvent(event);
    PlaceParts();
} catch (...) {
    ReportAtEdge();
}

QWidget* frmKnowledge::MainTextBox()
{
    return m_fields->txtCaption();
}

void frmKnowledge::LoadOwn()
{
    SetListPictures({QStringLiteral("imgText"), QStringLiteral("imgPic")});
    m_fields->FillGoodsTypes();
    m_area->Reset();
    // Live search starts switched off each time the window loads.
    m_chkQuery->setValue(0);
    LoadList(KnowledgeListListing(services().config->Order()), KnowledgeManagerFormat);
    // The list is loaded but none of its rows is in the fields yet.
    SetLoadedId(0);
}

void frmKnowledge::LoadRow(const ManagerRow& row)
{
    // Nothing stays loaded unless the whole load succeeds: the picture of the row loaded before
    // is dropped first, so it can reach no other row.
    SetLoadedId(0);
    m_area->Reset();
    const KnowledgeManagerLoad load = LoadKnowledgeManagerRow(row.key.toLongLong());
    m_fields->txtCaption()->setText(load.row.title.trimmed());
    m_fields->txtDescribe()->setPlainText(load.row.description.trimmed());
    m_fields->SelectByNames(load.row.bigCategoryName.trimmed(), load.row.smallCategoryName.trimmed());
    m_fields->chkCommon()->setValue(load.before.common ? 1 : 0);
    m_area->ShowLoaded(load.picture, load.stored);
    // Kept for the later save and delete, which need the state as read and not what the boxes show
    // by then.
    m_before = load.before;
    // Comes last: until here the loaded id is 0, so a failure above leaves no row that Edit or
    // Delete could act on.
    RowLoaded(load.row.id);
}

void frmKnowledge::ListClicked(const QModelIndex& index)
{
    if (!index.isValid() || MouseButton() != 1)
        return;
    const QList<ManagerColumn> columns = KnowledgeManagerColumns();
    // Only the last column reacts to the click; it switches the item's common mark at once,
    // without the Edit button.
    if (index.column() != columns.size() - 1)
        return;
    RunGuarded(
        [this] {
            const std::optional<ManagerRow> row = CurrentRow();
            if (!row)
                return;
            const qint64 id = row->key.toLongLong();
            const bool common = SwitchKnowledgeCommon(id, *this, services().views);
            // The clicked row may also be the one in the fields. Its check box and m_before must
            // then follow, or a later save would start from the old mark.
            if (id == LoadedId()) {
                m_fields->chkCommon()->setValue(common ? 1 : 0);
                m_before.common = common;
            }
        },
        qvdw::Handler::Other);
}

// Takes the boxes as they stand, untrimmed. Index and id of each category both go along, as an
// entry can be selected while its id is empty.
KnowledgeForm frmKnowledge::Form() const
{
    KnowledgeForm f;
    f.title = m_fields->txtCaption()->text();
    f.description = m_fields->txtDescribe()->toPlainText();
    f.bigCategoryIndex = m_fields->cbGoodsType()->currentIndex();
    f.smallCategoryIndex = m_fields->cbGoods()->currentIndex();
    f.bigCategoryId = m_fields->categoryIds().txtGoodsTypeid;
    f.smallCategoryId = m_fields->categoryIds().txtGoodsid;
    f.bigCategoryName = m_fields->cbGoodsType()->currentText();
    f.smallCategoryName = m_fields->cbGoods()->currentText();
    f.common = m_fields->chkCommon()->Value() == 1;
    return f;
}

void frmKnowledge::ShowCheck(const KnowledgeCheck& check)
{
    Message(check.message);
    m_fields->FocusField(check.focus);
}

void frmKnowledge::AddClick()
{
    // Dropped before the check, so after a refused add the boxes no longer stand for an existing
    // row.
    NothingLoaded();
    KnowledgeManagerSave saved;
    // Only defined here; RunBusy runs it and the result comes back through the captured saved.
    auto add = [this, &saved] { saved = AddKnowledgeItem(Form(), m_area->picture(), Pinyin(), *this, services().views); };
    // The title check and the write wait for the file aside while the window answers: the buttons
    // and the close are off meanwhile.
    if (!RunBusy(add, qvdw::Handler::Action))
        return;
    // After either refusal the boxes keep their contents, so the user can correct them and try
    // again.
    if (!saved.check.ok) {
        ShowCheck(saved.check);
        return;
    }
    if (saved.pictureRefusal != PictureRefusal::None) {
        Message(m_area->store().RefusalMessage(saved.pictureRefusal));
        return;
    }
    FinishAdd();
}

// The categories and the common mark stay as they are for the next item.
void frmKnowledge::ClearForNext()
{
    m_fields->txtCaption()->clear();
    m_area->Reset();
    m_fields->txtDescribe()->clear();
    m_fields->txtCaption()->setFocus();
}

void frmKnowledge::EditClick()
{
    if (EmptyListFocus())
        return;
    if (!RowLoadedOrSay(kKnowledgeSelectRecordMessage))
        return;
    KnowledgeManagerSave saved;
    auto change = [this, &saved] {
        // m_before goes along so that the change knows the item's state before the edit.
        saved = ChangeKnowledgeItem(Form(), m_area->picture(), m_before, Pinyin(), *this, services().views);
    };
    if (!RunBusy(change))
        return;
    if (!saved.check.ok) {
        ShowCheck(saved.check);
        return;
    }
    if (saved.pictureRefusal != PictureRefusal::None) {
        Message(m_area->store().RefusalMessage(saved.pictureRefusal));
        return;
    }
    FinishEdit();
    // A second press of Edit asks for a record instead of saving the same row again.
    NothingLoaded();
    m_fields->txtCaption()->setFocus();
}

void frmKnowledge::DelClick()
{
    // Uses the common mark from m_before, because the check box may have been changed without a
    // save.
    const auto remove = [this](qint64 id) { DeleteKnowledgeItem(id, m_before.common, *this, services().views); };
    // Without a delete the fields and the picture stay as they are.
    if (!DeleteLoadedRow(
            {.selectMessage = kSelectDeleteMessage, .question = kDeleteQuestion, .remove = remove, .busy = true}))
        return;
    m_area->Reset();
    m_fields->txtCaption()->clear();
    m_fields->txtDescribe()->clear();
    m_fields->cbGoodsType()->setCurrentIndex(0);
    // Called directly because the index was set by code and not chosen by the user; the small
    // categories have to follow the big one.
    RunGuarded([this] { m_fields->GoodsTypeChosen(); }, qvdw::Handler::Other);
    m_fields->chkCommon()->setValue(0);
    m_fields->txtCaption()->setFocus();
}

void frmKnowledge::QueryClick()
{
    // Index 0 is no choice. An empty id is then passed on in place of whatever the id box holds.
    const bool big = m_fields->cbGoodsType()->currentIndex() > 0;
    const bool small = m_fields->cbGoods()->currentIndex() > 0;
    LoadList(KnowledgeQueryListing(m_fields->txtCaption()->text(),
                                   big ? m_fields->categoryIds().txtGoodsTypeid : QString(),
                                   small ? m_fields->categoryIds().txtGoodsid : QString(),
                                   m_fields->chkCommon()->Value() == 1, services().config->Order()),
             KnowledgeManagerFormat);
    // The loaded row may not be in the new list, so it is no longer open to Edit or Delete.
    NothingLoaded();
}

// Searches by the title alone; the categories and the common mark, which QueryClick uses, are left
// out.
void frmKnowledge::RunLiveSearch()
{
    LoadList(KnowledgeLiveSearchListing(m_fields->txtCaption()->text(), services().config->Order()),
             KnowledgeManagerFormat);
    NothingLoaded();
}

// Empties only the two texts. The loaded row, the picture, the categories and the list stay.
void frmKnowledge::ClearClick()
{
    m_fields->txtCaption()->clear();
    m_fields->txtDescribe()->clear();
    m_fields->txtCaption()->setFocus();
}

void frmKnowledge::CreateFullPicClick()
{
    // The list only decides whether the export starts; the export takes no filter from it.
    if (RowCount() == 0) {
        Message(kKnowledgeNoPicturesMessage);
        return;
    }
    KnowledgeExport result;
    // A run that does not succeed ends here, so no result is announced for it.
    if (!RunBusy([&result] { result = ExportKnowledgePictures(); }, qvdw::Handler::Other))
        return;
    Message(KnowledgeExportMessage(result));
}
