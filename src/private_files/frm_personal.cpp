/*
 * Builds the manager's controls and ties its list, edit area and stored items together. A chosen
 * row goes through LoadRow into the fields and becomes the loaded id, which edit and delete work
 * on. Add and edit share RunSave, which gathers the form and the picture state and reports a
 * refusal, so that the caller finishes only after a real save. The first listing, the query button
 * and the live search fill the list through Fill; the latter two then let the loaded row go.
 */
#include "private_files/frm_personal.h"

#include <QComboBox>

#include "app/qt_edge.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "controls/dialog_skin.h"
#include "controls/ole_color.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/pylib.h"
#include "ui/common/limited_edit.h"
#include "ui/common/picture_area.h"
#include "ui/common/twips_controls.h"

namespace {

constexpr int kManagerButtonTop = 3855;
// These rectangles are in twips and pass through TwipsRectToPixels before they reach a widget.
constexpr QRect kManagerFrameQuery(120, 4275, 6480, 3000);  // its height follows the window's at Load
constexpr QRect kManagerListView1(120, 285, 6220, 2580);

// ReadPersonalItem's row from the catalogue's.
ManagerRow PersonalEntryRow(const CatalogueEntry& e, const QString& category, const QString& description)
{
    // Goes through PersonalManagerRow, so rows from the catalogue and rows patched after a save
    // have the same cells and icon.
    return PersonalManagerRow({e.id, e.name().trimmed(), description.trimmed(), category.trimmed(), e.hasPicture});
}

}  // namespace

std::shared_ptr<const CatalogueRowFormat> PersonalManagerFormat()
{
    return std::make_shared<EntryRowFormat>(QueryRowKind::Personal, &PersonalEntryRow, true,
                                            TheCatalogue().Snapshot({CatalogueTable::PersonalType}),
                                            CatalogueTable::PersonalType);
}

QList<ManagerColumn> PersonalManagerColumns()
{
    return {{QString(), 290, 0},
            {QStringLiteral("编号"), 0, 1},
            {QStringLiteral("标题"), 4300, 2},
            {QStringLiteral("描述"), 0, 3},
            {QStringLiteral("所属分类"), 1300, 4}};
}

ManagerRow PersonalManagerRow(const PersonalItem& item)
{
    ManagerRow row;
    row.key = QString::number(item.id);
    // Holds the three texts alone: the id travels as the key and the picture state as the icon.
    // Their order has to follow the columns from "标题" on.
    row.cells = {item.title, item.description, item.categoryName};
    row.icon = PersonalListIcon(item.hasPicture);
    return row;
}

frmPersonal::frmPersonal(const Services& services, QWidget* parent)
    : ManagerWindow(services, QStringLiteral("frmPersonal"), PersonalManagerColumns(), parent)
{
    using qvui::NewButton;
    m_fields = new PersonalFields(this, PersonalWindowKind::Manager);
    m_chkQuery = new XPCheckBox(QStringLiteral("chkQuery"), m_fields->frame());
    m_chkQuery->setCaption(QStringLiteral("查询"));
    const QColor back = qvskin::DialogBackColor();
    m_chkQuery->setBackColor(qvdraw::RGBValue(back.red(), back.green(), back.blue()));
    m_chkQuery->setGeometry(TwipsRectToPixels(QRect(4770, 510, 675, 330)));

    m_btnPersonalNew = NewButton(this, "btnPersonalNew", QStringLiteral("新增"), {120, kManagerButtonTop, 750, 330});
    m_btnPersonalEdit = NewButton(this, "btnPersonalEdit", QStringLiteral("编辑"), {975, kManagerButtonTop, 750, 330});
    m_btnPersonalDel = NewButton(this, "btnPersonalDel", QStringLiteral("删除"), {1830, kManagerButtonTop, 750, 330});
    m_btnCreateFullPic =
        NewButton(this, "btnCreateFullPic", QStringLiteral("生成所有图片"), {3075, kManagerButtonTop, 1200, 330});
    m_btnClear = NewButton(this, "btnClear", QStringLiteral("清空"), {4395, kManagerButtonTop, 750, 330});
    m_btnQuery = NewButton(this, "btnQuery", QStringLiteral("查询"), {5835, kManagerButtonTop, 750, 330});
    SetRowButtons(m_btnPersonalEdit, m_btnPersonalDel);
    OnClick(m_btnPersonalNew, [this] { AddClick(); });
    OnClick(m_btnPersonalEdit, [this] { EditClick(); });
    OnClick(m_btnPersonalDel, [this] { DelClick(); });
    OnClick(m_btnCreateFullPic, [this] { CreateFullPicClick(); }, qvdw::Handler::Other);
    OnClick(m_btnClear, [this] { ClearClick(); }, qvdw::Handler::Other);
    OnClick(m_btnQuery, [this] { QueryClick(); }, qvdw::Handler::Other);

    frameQuery()->setGeometry(TwipsRectToPixels(kManagerFrameQuery));
    ListView1()->setGeometry(TwipsRectToPixels(kManagerListView1));
    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &frmPersonal::LoadRow));

    // Every change of the title's text searches while "查询" is ticked (typed, or emptied by the
    // window), except the change a selection makes.
    SetLiveSearch(m_fields->txtCaption(), LiveSearchOn::EveryChange, [this] { return m_chkQuery->Value() != 0; },
                  [this] { RunLiveSearch(); });
}

frmPersonal::~frmPersonal() = default;

QWidget* frmPersonal::MainTextBox()
{
    return m_fields->txtCaption();
}

void frmPersonal::Fill(const ManagerListing& listing)
{
    LoadList(listing, PersonalManagerFormat);
}

void frmPersonal::LoadOwn()
{
    SetListPictures({QStringLiteral("imgText"), QStringLiteral("imgPic")});
    // The live search's condition reads this box, so a freshly loaded window does not search on
    // title changes until the user ticks it.
    m_chkQuery->setValue(0);
    m_fields->FillCategories();
    Fill(PersonalListListing(services().config->Order()));
    m_fields->pictureArea().Reset();
    SetLoadedId(0);
}

void frmPersonal::LoadRow(const ManagerRow& row)
{
    // Nothing stays loaded unless the whole load succeeds: the picture state of the row loaded
    // before is dropped first, so a choice made for it can reach no other row.
    SetLoadedId(0);
    m_fields->pictureArea().Reset();
    const PersonalLoad load = LoadPersonalRow(row.key.toLongLong());
    m_fields->txtCaption()->setText(load.row.title.trimmed());
    m_fields->txtDescribe()->setPlainText(load.row.description.trimmed());
    m_fields->SelectCategoryByName(load.row.categoryName.trimmed());
    m_fields->pictureArea().ShowLoaded(load.picture, load.stored);
    RowLoaded(load.row.id);
}

// Returns true only when the save ran through, the form passed its check and the picture was not
// refused. In the other cases the fields stay as they are for another try.
bool frmPersonal::RunSave(PersonalWriter writer)
{
    const PendingPicture& picture = m_fields->pictureArea().picture();
    PendingPicture working = picture;
    // A picture state that belongs to another record must not be written to the loaded one. With 9
    // loaded and a state made for 7, the save gets a new state for 9 without a picture, and the
    // choice for 7 is left out. Only the copy is replaced; the picture area keeps its own state.
    if (writer == PersonalWriter::ManagerEdit && working.itemId() != LoadedId())
        working = PendingPicture::Loaded(LoadedId(), false, QString(), QString());
    PersonalSave saved;
    auto save = [&] {
        saved = SavePersonal(writer, m_fields->Form(), working, Pinyin(), &m_patches, services().views);
    };
    // Decides whether the save has to read a picture and so runs under RunBusy. That is so for a
    // newly chosen picture, and for an add that keeps a stored one, since the new item needs its
    // own copy; an edit that keeps its picture reads nothing.
    const bool readsPicture = working.pending() == PendingPicture::Pending::Replace ||
                              (writer == PersonalWriter::ManagerAdd && working.pending() == PendingPicture::Pending::Keep &&
                               working.hasStored());
    if (!(readsPicture ? RunBusy(save) : RunGuarded(save)))
        return false;
    if (!saved.check.ok) {
        m_fields->ShowCheck(saved.check);
        return false;
    }
    if (saved.pictureRefusal != PictureRefusal::None) {
        Message(m_fields->pictureArea().store().RefusalMessage(saved.pictureRefusal));
        return false;
    }
    return true;
}

void frmPersonal::AddClick()
{
    // Comes before the save, so it holds even when the add is then refused.
    NothingLoaded();
    if (RunSave(PersonalWriter::ManagerAdd))
        FinishAdd();
}

void frmPersonal::ClearForNext()
{
    m_fields->pictureArea().Reset();
    m_fields->ClearTexts();
}

void frmPersonal::EditClick()
{
    if (EmptyListFocus())
        return;
    if (!RunSave(PersonalWriter::ManagerEdit))
        return;
    FinishEdit();
    // Follows the saved change, so the next "编辑" or "删除" needs a row to be chosen again.
    NothingLoaded();
    m_fields->txtCaption()->setFocus();
}

void frmPersonal::DelClick()
{
    const auto remove = [this](qint64 id) { DeleteItem(PersonalWrites(), id, &m_patches, services().views); };
    if (!DeleteLoadedRow({.selectMessage = kPersonalSelectDeleteMessage,
                          .question = kPersonalDeleteQuestion,
                          .remove = remove,
                          .busy = true}))
        return;
    m_fields->pictureArea().Reset();
    m_fields->ClearTexts();
    m_fields->cbType()->setCurrentIndex(0);
    // QComboBox emits no activated signal for an index set in code, and no change signal when it
    // was 0 already, so the follow-up to a category choice is called directly.
    RunGuarded([this] { m_fields->CategoryChosen(); }, qvdw::Handler::Other);
}

void frmPersonal::QueryClick()
{
    // Index 0 stands for no category, and -1 is an empty box; both send an empty category id. From
    // index 1 on, the id of the chosen category goes into the query.
    const bool category = m_fields->cbType()->currentIndex() > 0;
    Fill(PersonalQueryListing(m_fields->txtCaption()->text(), category ? m_fields->txtPersonalTypeid() : QString(),
                              services().config->Order()));
    NothingLoaded();
}

void frmPersonal::RunLiveSearch()
{
    Fill(PersonalLiveSearchListing(m_fields->txtCaption()->text(), services().config->Order()));
    NothingLoaded();
}

void frmPersonal::ClearClick()
{
    // Leaves the picture and the loaded id alone. With "查询" ticked, however, emptying a filled
    // title is itself a change, so RunLiveSearch lists again and lets the loaded row go.
    m_fields->ClearTexts();
}

void frmPersonal::CreateFullPicClick()
{
    if (RowCount() == 0) {
        Message(kPersonalNoPicturesMessage);
        return;
    }
    StoredPicturesExport result;
    if (!RunBusy([&result] { result = ExportPersonalPictures(); }, qvdw::Handler::Other))
        return;
    Message(PersonalExportMessage(result));
}
