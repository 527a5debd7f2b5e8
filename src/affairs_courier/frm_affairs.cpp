/*
 * Runs the manager window for company affairs, with an edit area above the list. LoadOwn, the
 * query button and the live title search build a listing and hand it to Fill. A chosen row goes
 * through LoadRow into the boxes and becomes the loaded row, whose id an edit or a delete uses.
 * Adding and editing collect the boxes with Form and save through SaveAffair, which gets m_patches
 * to update the manager's own list. A query, a live search or the start of an add drops the loaded
 * row.
 */
#include "affairs_courier/frm_affairs.h"

#include <QFrame>

#include "affairs_courier/affair_fields.h"
#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

// In twips. Frame1 ends at 450 + 3345 = 3795, so the buttons start 75 below it; they are 330 high
// and end at 4200, 80 above the query frame at 4280. Changing one of these heights means moving
// the rest.
constexpr int kAffairsButtonsTop = 3870;

}  // namespace

// The third value is the column number that LoadRow passes to cell(): 1 is the key, 2 the title,
// and so on up to 5 for the address.
QList<ManagerColumn> AffairManagerColumns()
{
    return {{QStringLiteral("编号"), 0, 1},
            {QStringLiteral("标题"), 2850, 2},
            {QStringLiteral("描述"), 0, 3},
            {QStringLiteral("启用网址"), 900, 4, Qt::AlignHCenter},
            {QStringLiteral("网址"), 3200, 5}};
}

ManagerRow AffairManagerRow(const AffairItem& item)
{
    ManagerRow row;
    row.key = QString::number(item.id);
    // Column 1 is the key, so the cells start at column 2: the title at index 0 is cell(2), and
    // the flag text at index 2 is cell(4), the column coloured below. Reordering them means
    // changing AffairManagerColumns and LoadRow too.
    row.cells = {item.title, item.description, item.urlOn ? kAffairUrlOnText : kAffairUrlOffText, item.url};
    row.colors.insert(4, item.urlOn ? kAffairUrlOnColorBgr : kAffairUrlOffColorBgr);
    return row;
}

namespace {

// ReadAffairItem's row from the catalogue's: the flag on unless it reads "0".
ManagerRow AffairEntryRow(const CatalogueEntry& e, const QString&, const QString& description)
{
    return AffairManagerRow(
        {e.id, e.name().trimmed(), description.trimmed(), e.flagText() != QLatin1String("0"), e.url().trimmed()});
}

}  // namespace

std::shared_ptr<const CatalogueRowFormat> AffairManagerFormat()
{
    return std::make_shared<EntryRowFormat>(QueryRowKind::Affair, &AffairEntryRow, true);
}

frmAffairs::frmAffairs(const Services& services, QWidget* parent)
    : ManagerWindow(services, QStringLiteral("frmAffairs"), AffairManagerColumns(), parent)
{
    using qvui::NewButton;
    using qvui::NewLabel;
    using qvui::Placed;
    QFrame* frame = Placed(new QFrame(this), "Frame1", {120, 450, 7530, 3345});
    NewLabel(frame, "Label1", QStringLiteral("标题："), {120, 260, 700, 300});
    m_txtAffairsName = Placed(new LimitedLineEdit(frame), "txtAffairsName", {820, 220, 5500, 330});
    m_txtAffairsName->setTypingLimit(kAffairTitleLimit);
    m_chkQuery = NewAffairCheck(frame, "chkQuery", QStringLiteral("查询"), {6450, 220, 900, 330});
    NewLabel(frame, "Label2", QStringLiteral("描述："), {120, 680, 700, 300});
    m_txtAffairsDescribe = Placed(new LimitedPlainTextEdit(frame), "txtAffairsDescribe", {820, 640, 6550, 1800});
    m_txtAffairsDescribe->setTypingLimit(kAffairDescribeLimit);
    m_txtAffairsDescribe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_chkUseUrl = NewAffairCheck(frame, "chkUseUrl", QStringLiteral("启用网址"), {820, 2540, 1200, 330});
    m_chkUseUrlFix = NewAffairCheck(frame, "chkUseUrlFix", QStringLiteral("启用网址不变"), {2100, 2540, 1500, 330});
    m_chkUseUrlFix->hide();
    m_txtAffairsUrl = Placed(new LimitedLineEdit(frame), "txtAffairsUrl", {820, 2920, 6550, 330});
    m_txtAffairsUrl->setTypingLimit(kAffairUrlLimit);

    XPCmdButton* add = NewButton(this, "btnAffairsAdd", QStringLiteral("新增"), {120, kAffairsButtonsTop, 750, 330});
    m_btnAffairsEdit = NewButton(this, "btnAffairsEdit", QStringLiteral("编辑"), {975, kAffairsButtonsTop, 750, 330});
    m_btnAffairsDel = NewButton(this, "btnAffairsDel", QStringLiteral("删除"), {1830, kAffairsButtonsTop, 750, 330});
    XPCmdButton* clear = NewButton(this, "btnClear", QStringLiteral("清空"), {3150, kAffairsButtonsTop, 750, 330});
    XPCmdButton* query = NewButton(this, "btnQuery", QStringLiteral("查询"), {6885, kAffairsButtonsTop, 750, 330});
    SetRowButtons(m_btnAffairsEdit, m_btnAffairsDel);
    OnClick(add, [this] { AddClick(); });
    OnClick(m_btnAffairsEdit, [this] { EditClick(); });
    OnClick(m_btnAffairsDel, [this] { DelClick(); });
    OnClick(clear, [this] { ClearClick(); }, qvdw::Handler::Other);
    OnClick(query, [this] { QueryClick(); }, qvdw::Handler::Other);

    frameQuery()->setGeometry(TwipsRectToPixels({120, 4280, 7530, 3000}));
    if (auto* caption = qobject_cast<CaptionFrame*>(frameQuery()))
        caption->setCaption(QStringLiteral("查询"));
    ListView1()->setGeometry(TwipsRectToPixels({120, 285, 7280, 2580}));

    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &frmAffairs::LoadRow));
    // Every change of the title searches while "查询" is ticked (typed, or set by the window),
    // except the change a taken row makes.
    SetLiveSearch(
        m_txtAffairsName, LiveSearchOn::EveryChange, [this] { return m_chkQuery->Value() != 0; },
        [this] {
            // The this-> is needed: in the constructor the plain name services means the
            // parameter, which hides the member function and is not captured here.
            Fill(AffairLiveSearchListing(m_txtAffairsName->text(), this->services().config->Order()));
            NothingLoaded();
        });
}

frmAffairs::~frmAffairs() = default;

QWidget* frmAffairs::MainTextBox()
{
    return m_txtAffairsName;
}

void frmAffairs::Fill(const ManagerListing& listing)
{
    LoadList(listing, AffairManagerFormat);
}

void frmAffairs::LoadOwn()
{
    Fill(AffairListListing(services().config->Order()));
}

AffairForm frmAffairs::Form() const
{
    return {m_txtAffairsName->text(), m_txtAffairsDescribe->toPlainText(), m_chkUseUrl->Value() == 1,
            m_txtAffairsUrl->text()};
}

void frmAffairs::ShowCheck(const AffairCheck& check)
{
    ShowAffairCheck(*this, check, m_txtAffairsName, m_txtAffairsDescribe, m_txtAffairsUrl);
}

void frmAffairs::LoadRow(const ManagerRow& row)
{
    m_txtAffairsName->setText(row.cell(2));
    m_txtAffairsDescribe->setPlainText(row.cell(3));
    // The flag is recovered from the displayed text, so AffairManagerRow must write this same
    // constant; other text counts as on.
    const int on = row.cell(4) == kAffairUrlOffText ? 0 : 1;
    m_chkUseUrl->setValue(on);
    m_chkUseUrlFix->setValue(on);
    m_txtAffairsUrl->setText(row.cell(5));
    RowLoaded(row.key.toLongLong());
}

void frmAffairs::AddClick()
{
    // The loaded row is dropped before the checks, so even after a refused add a row must be
    // chosen again before it can be edited.
    NothingLoaded();
    const AffairSave saved =
        SaveAffair(AffairWriter::ManagerAdd, Form(), 0, Pinyin(), &m_patches, services().views);
    if (!saved.check.ok) {
        ShowCheck(saved.check);
        return;
    }
    FinishAdd();
}

// Empties the address and its tick as well, which ClearClick keeps. With "查询" ticked, clearing a
// title that is not empty also starts the live search, now with an empty title.
void frmAffairs::ClearForNext()
{
    m_txtAffairsName->clear();
    m_txtAffairsDescribe->clear();
    m_txtAffairsUrl->clear();
    m_chkUseUrl->setValue(0);
    m_txtAffairsName->setFocus();
}

void frmAffairs::EditClick()
{
    if (EmptyListFocus())
        return;
    const AffairSave saved =
        SaveAffair(AffairWriter::ManagerEdit, Form(), LoadedId(), Pinyin(), &m_patches, services().views);
    // A refused save returns with the row still loaded, so the fields can be corrected and "编辑"
    // pressed again; NothingLoaded is reached only after success.
    if (!saved.check.ok) {
        ShowCheck(saved.check);
        return;
    }
    FinishEdit();
    NothingLoaded();
}

void frmAffairs::DelClick()
{
    // Holds just the deletion itself; DeleteLoadedRow supplies the id and takes the texts for a
    // missing selection and for the confirmation.
    const auto remove = [this](qint64 id) { DeleteItem(AffairWrites(), id, &m_patches, services().views); };
    if (DeleteLoadedRow(
            {.selectMessage = kAffairSelectDeleteMessage, .question = kAffairDeleteQuestion, .remove = remove}))
        ClearForNext();
}

void frmAffairs::QueryClick()
{
    Fill(AffairQueryListing(m_txtAffairsName->text(), m_chkUseUrl->Value() == 1, m_txtAffairsUrl->text(),
                            services().config->Order()));
    NothingLoaded();
}

void frmAffairs::ClearClick()
{
    m_txtAffairsName->clear();
    m_txtAffairsDescribe->clear();
    m_txtAffairsName->setFocus();
}
