/*
 * Runs the manager window for courier links, with a name box and an address box above the list.
 * LoadOwn and the query button build a listing for Fill, and a chosen row passes through LoadRow
 * into the boxes and becomes the loaded row. Adding and editing send the boxes through Form to
 * SaveCourier, which checks them, writes the database and then updates the views, the manager's
 * own list among them through m_patches. Handlers finish only after an accepted save.
 */
#include "affairs_courier/frm_express.h"

#include <QFrame>

#include "affairs_courier/affair_fields.h"
#include "affairs_courier/courier_fields.h"
#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

QList<ManagerColumn> CourierManagerColumns()
{
    return {{QStringLiteral("编号"), 0, 1}, {QStringLiteral("名称"), 1610, 2}, {QStringLiteral("网址"), 4130, 3}};
}

// Both the catalogue rows and the rows m_patches builds after a save come from here, so they look
// alike. Column 1 is the key, which makes the name cell(2) and the address cell(3) in LoadRow.
ManagerRow CourierManagerRow(const CourierItem& item)
{
    ManagerRow row;
    row.key = QString::number(item.id);
    row.cells = {item.name, item.url};
    return row;
}

namespace {

ManagerRow CourierEntryRow(const CatalogueEntry& e, const QString&, const QString&)
{
    // Trimmed as ReadCourierItem trims its texts, so a link reads the same from the catalogue as
    // from a statement.
    return CourierManagerRow({e.id, e.name().trimmed(), e.url().trimmed()});
}

}  // namespace

std::shared_ptr<const CatalogueRowFormat> CourierManagerFormat()
{
    return std::make_shared<EntryRowFormat>(QueryRowKind::Express, &CourierEntryRow, false);
}

frmExpress::frmExpress(const Services& services, QWidget* parent)
    : ManagerWindow(services, QStringLiteral("frmExpress"), CourierManagerColumns(), parent)
{
    using qvui::NewButton;
    using qvui::NewLabel;
    using qvui::Placed;
    QFrame* frame = Placed(new QFrame(this), "Frame1", {120, 450, 6300, 970});
    NewLabel(frame, "Label1", QStringLiteral("名称："), {120, 210, 900, 255});
    m_txtExpressName = Placed(new LimitedLineEdit(frame), "txtExpressName", {120, 500, 1900, 330});
    m_txtExpressName->setTypingLimit(kCourierNameLimit);
    NewLabel(frame, "Label2", QStringLiteral("网址："), {2200, 210, 900, 255});
    m_txtExpressUrl = Placed(new LimitedLineEdit(frame), "txtExpressUrl", {2200, 500, 3950, 330});
    m_txtExpressUrl->setTypingLimit(kCourierManagerUrlLimit);

    // Frame1 ends at 450 + 970 = 1420 twips; the buttons run from 1520 to 1850, and the query
    // frame starts at 1920.
    XPCmdButton* add = NewButton(this, "btnExpressAdd", QStringLiteral("新增"), {120, 1520, 750, 330});
    m_btnExpressEdit = NewButton(this, "btnExpressEdit", QStringLiteral("编辑"), {975, 1520, 750, 330});
    m_btnExpressDel = NewButton(this, "btnExpressDel", QStringLiteral("删除"), {1830, 1520, 750, 330});
    XPCmdButton* query = NewButton(this, "btnExpressQuery", QStringLiteral("查询"), {5625, 1520, 780, 330});
    SetRowButtons(m_btnExpressEdit, m_btnExpressDel);
    OnClick(add, [this] { AddClick(); });
    OnClick(m_btnExpressEdit, [this] { EditClick(); });
    OnClick(m_btnExpressDel, [this] { DelClick(); });
    OnClick(query, [this] { QueryClick(); }, qvdw::Handler::Other);
    setTabOrder(m_txtExpressName, m_txtExpressUrl);
    setTabOrder(m_txtExpressUrl, add);
    setTabOrder(add, m_btnExpressEdit);
    setTabOrder(m_btnExpressEdit, m_btnExpressDel);
    setTabOrder(m_btnExpressDel, query);
    setTabOrder(query, ListView1());

    frameQuery()->setGeometry(TwipsRectToPixels({120, 1920, 6300, 3000}));
    // The caption is set only if the base class's frame really is a CaptionFrame; otherwise the
    // cast gives null and this is skipped.
    if (auto* caption = qobject_cast<CaptionFrame*>(frameQuery()))
        caption->setCaption(QStringLiteral("查询"));
    ListView1()->setGeometry(TwipsRectToPixels({100, 300, 6080, 2580}));

    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &frmExpress::LoadRow));
}

frmExpress::~frmExpress() = default;

QWidget* frmExpress::MainTextBox()
{
    return m_txtExpressName;
}

void frmExpress::Fill(const ManagerListing& listing)
{
    LoadList(listing, CourierManagerFormat);
}

void frmExpress::LoadOwn()
{
    Fill(CourierListListing(services().config->Order()));
}

CourierForm frmExpress::Form() const
{
    return {m_txtExpressName->text(), m_txtExpressUrl->text()};
}

void frmExpress::LoadRow(const ManagerRow& row)
{
    m_txtExpressName->setText(row.cell(2));
    m_txtExpressUrl->setText(row.cell(3));
    RowLoaded(row.key.toLongLong());
}

void frmExpress::AddClick()
{
    // Done before the checks, so a refused add also leaves no row loaded for "编辑" or "删除".
    NothingLoaded();
    const CourierSave saved =
        SaveCourier(CourierWriter::ManagerAdd, Form(), 0, Pinyin(), &m_patches, services().views);
    if (!saved.check.ok) {
        ShowCourierCheck(*this, saved.check, m_txtExpressName, m_txtExpressUrl);
        return;
    }
    FinishAdd();
}

void frmExpress::ClearForNext()
{
    m_txtExpressName->clear();
    m_txtExpressUrl->clear();
    m_txtExpressName->setFocus();
}

void frmExpress::EditClick()
{
    if (EmptyListFocus())
        return;
    // An id of 0 counts as no record and is refused by the check. If the link has meanwhile been
    // deleted, SaveCourier throws and the steps below do not run.
    const CourierSave saved =
        SaveCourier(CourierWriter::ManagerEdit, Form(), LoadedId(), Pinyin(), &m_patches, services().views);
    if (!saved.check.ok) {
        ShowCourierCheck(*this, saved.check, m_txtExpressName, m_txtExpressUrl);
        return;
    }
    // Reached only after a successful save; a refused one returns above with the row still loaded,
    // ready for another try.
    FinishEdit();
    NothingLoaded();
}

void frmExpress::DelClick()
{
    const auto remove = [this](qint64 id) { DeleteItem(CourierWrites(), id, &m_patches, services().views); };
    // The boxes are emptied only when DeleteLoadedRow reports true; otherwise they keep their
    // text.
    if (DeleteLoadedRow(
            {.selectMessage = kCourierSelectDeleteMessage, .question = kCourierDeleteQuestion, .remove = remove}))
        ClearForNext();
}

void frmExpress::QueryClick()
{
    // A blank name still filters: it lists the links that have a name, whereas LoadOwn lists every
    // link.
    Fill(CourierQueryListing(m_txtExpressName->text(), services().config->Order()));
    NothingLoaded();
}
