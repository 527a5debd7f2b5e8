/*
 * Shows a list of knowledge items with tick boxes and writes the ids of the ticked ones into the
 * text box the caller handed in. Typing a title or pressing the query button builds a
 * ManagerListing; FillContentList runs it against the catalogue and gives the resulting references
 * to the model, which asks PickerRowFormat for the text of a cell. Ticks are kept by row number
 * beside the model's rows, so a fill works out which rows to tick first, replaces the rows, and
 * sets the ticks last. The category boxes feed two hidden id boxes, and the query button reads
 * those rather than the combos. Open loads the window if needed and then waits in its own event
 * loop until closeEvent ends it.
 */
#include "settings/frm_select_content.h"

#include <QComboBox>
#include <cstdlib>
#include <QEventLoop>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "app/globals.h"
#include "app/messages.h"
#include "app/numbered_error.h"
#include "app/qt_edge.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "controls/dialog_frame.h"
#include "controls/xp_cmd_button.h"
#include "platform/desktop.h"
#include "data/sqlite_error_text.h"
#include "browse/view_rows.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/common/combo_database.h"
#include "ui/common/header_hook.h"
#include "ui/managers/manager_list.h"
#include "ui/common/message_boxes.h"
#include "ui/common/twips_controls.h"
#include "ui/common/control_tweaks.h"

namespace {

constexpr int kPickerWidthTwips = 7230;
constexpr int kPickerHeightTwips = 3970;
constexpr int kComboDropPixels = 233;
// The title column's text needs this much room beyond its width before it counts as fitting.
constexpr int kTitleSlackTwips = 180;
constexpr int kTitleColumn = 1;  // "知识标题", 0-based

// The order matters to other code here: kTitleColumn and kLockedColumns point at these entries by
// position, so a column added or moved means changing both.
QList<ManagerColumn> PickerColumns()
{
    return {{QStringLiteral("编号"), 900, 1},
            {QStringLiteral("知识标题"), 2480, 2},
            {QStringLiteral("所属大类"), 1100, 3},
            {QStringLiteral("所属小类"), 1600, 4},
            {QStringLiteral("常用"), 600, 5, Qt::AlignHCenter}};
}
// Counted from 1, unlike kTitleColumn: 1 is "编号" and 5 is "常用". ListView1_HeaderEvent tests its
// column against the same numbers.
const QList<int> kLockedColumns{1, 5};

// One result row of a picker statement (id, name, TypeName, goodsname, commonflag).
// A category id box's text as a whole number; anything else matches no row (-1: no category has it).
qint64 PickerIdValue(const QString& id)
{
    // Spaces around the number are allowed, so " 12 " gives 12, while "12a" fails the conversion
    // and gives -1. Callers test for a blank id first, because a blank one means no filter rather
    // than no match.
    bool ok = false;
    const qint64 v = id.trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

// A row of the list: "编号", "标题", "所属大类", "所属小类" and "常用" as the knowledge manager shows them.
ListRowData PickerRow(const CatalogueSnapshot& snapshot, CatalogueRef ref, const CatalogueRowFormat& format)
{
    // The numbers asked of `format` are the knowledge manager's, not the picker's: its sub-items 4
    // and 5 land in the picker's columns 3 and 4. The key takes the id, so `cells` starts at the
    // second column.
    ManagerRow row;
    row.key = format.cell(snapshot, ref, 1);
    row.cells = {format.cell(snapshot, ref, 2), format.cell(snapshot, ref, 4), format.cell(snapshot, ref, 5)};
    row.setCell(5, format.cell(snapshot, ref, kKnowledgeCommonSubItem));
    if (const std::optional<uint32_t> color = format.color(snapshot, ref, kKnowledgeCommonSubItem))
        row.colors.insert(5, *color);
    return row.ToListRow();
}

// The list's rows as PickerRow makes them, each cell made when the list shows it: a fill of a
// million rows hands the list the catalogue's references and makes none of their texts.
class PickerRowFormat final : public CatalogueRowFormat {
public:
    PickerRowFormat() : m_knowledge(KnowledgeManagerFormat()) {}
    QString cell(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const override
    {
        // Translates the picker's column number before asking the knowledge manager's format. A
        // number outside 1 to 5 maps to 0 and gives an empty text.
        const int shown = KnowledgeSubItem(subItem);
        return shown > 0 ? m_knowledge->cell(snapshot, ref, shown) : QString();
    }
    int icon(const CatalogueSnapshot&, CatalogueRef) const override { return 0; }
    std::optional<uint32_t> color(const CatalogueSnapshot& snapshot, CatalogueRef ref, int subItem) const override
    {
        if (subItem != 5)
            return std::nullopt;
        return m_knowledge->color(snapshot, ref, kKnowledgeCommonSubItem);
    }
    // Sub-item 3 is the big category, which the catalogue holds.
    bool descriptionNotHeld(CatalogueRef) const override { return false; }
    // Passes the knowledge manager's format and not *this, because PickerRow already asks by that
    // format's numbers. With *this the mapping would run twice: the request for 4, the big
    // category, would be turned into 5 and show the small one.
    ListRowData fullRow(const CatalogueSnapshot& snapshot, CatalogueRef ref) const override
    {
        return PickerRow(snapshot, ref, *m_knowledge);
    }
    std::optional<std::pair<QueryRowKind, int64_t>> keyRow(const QString& key) const override
    {
        return m_knowledge->keyRow(key);
    }

private:
    // The knowledge manager's sub-item that the picker's sub-item shows; 0 for none.
    static int KnowledgeSubItem(int subItem)
    {
        // From the third column on the two lists differ: the picker's 3 is the knowledge manager's
        // 4, and its 4 is the other's 5. PickerRow spells out the same mapping, so the two must
        // change together.
        switch (subItem) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 4;
        case 4: return 5;
        case 5: return kKnowledgeCommonSubItem;
        default: return 0;
        }
    }
    std::shared_ptr<const CatalogueRowFormat> m_knowledge;
};

}  // namespace

// ---- the list model ----

PickerListModel::PickerListModel(QObject* parent) : BrowseListModel({}, {}, true, parent)
{
    // Rebuilds the ticks at the new row count with all of them clear. Without this, a tick on row
    // 3 would pass to whatever item the next fill puts on row 3.
    connect(this, &QAbstractItemModel::modelReset, this, ::Guarded([this] { m_ticks.assign(size_t(rowCount()), 0); }));
}

bool PickerListModel::IsCountRow(int row) const
{
    // Every fill ends with the count row.
    return row == rowCount() - 1;
}

bool PickerListModel::Ticked(int row) const
{
    // A row beyond the stored ticks reads as not ticked, so the vector may be shorter than the
    // model's row count.
    return row >= 0 && size_t(row) < m_ticks.size() && m_ticks[size_t(row)];
}

bool PickerListModel::SetTicked(int row, bool ticked)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Only setting a tick is refused here. Clearing the count row goes through and just stores 0
    // again.
    if (ticked && IsCountRow(row))
        return false;
    // If the row count has grown without a model reset, the vector is still short; the added
    // entries start clear.
    if (m_ticks.size() < size_t(rowCount()))
        m_ticks.resize(size_t(rowCount()), 0);
    m_ticks[size_t(row)] = ticked ? 1 : 0;
    // Announces just the one cell and the check role, which makes the views redraw the tick box
    // without treating the row's texts as changed.
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    return true;
}

QVariant PickerListModel::data(const QModelIndex& index, int role) const
try {
    // An empty value for the check role means the cell has no tick box at all, which differs from
    // Qt::Unchecked. The count row and the other columns get the empty one. Exceptions are caught
    // at the function's edge, since they must not pass through Qt's calling code.
    if (role == Qt::CheckStateRole) {
        if (!index.isValid() || index.column() != 0 || IsCountRow(index.row()))
            return {};
        return Ticked(index.row()) ? Qt::Checked : Qt::Unchecked;
    }
    return BrowseListModel::data(index, role);
} catch (...) {
    ReportAtEdge();
    return {};
}

bool PickerListModel::setData(const QModelIndex& index, const QVariant& value, int role)
try {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    // Anything but Qt::Checked clears the tick, a partly checked state included. SetTicked's
    // answer goes back to the delegate, so a refused tick reads as a failed edit.
    return SetTicked(index.row(), value.toInt() == Qt::Checked);
} catch (...) {
    ReportAtEdge();
    return {};
}

Qt::ItemFlags PickerListModel::flags(const QModelIndex& index) const
try {
    Qt::ItemFlags f = BrowseListModel::flags(index);
    // The item delegate toggles a tick box on a click only where this flag is set, so leaving it
    // off the count row keeps clicks there without effect.
    if (index.isValid() && index.column() == 0 && !IsCountRow(index.row()))
        f |= Qt::ItemIsUserCheckable;
    return f;
} catch (...) {
    ReportAtEdge();
    return {};
}

// ---- the window ----

frmSelectContent::frmSelectContent(const Services& services, QLineEdit* target)
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_services(services), m_target(target)
{
    using namespace qvui;
    setObjectName(QStringLiteral("frmSelectContent"));
    setWindowTitle(QStringLiteral("选择热键内容"));
    // The window has no parent, so without this Qt would count it among the windows whose closing
    // can end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    DialogFrame::Attach(this);

    m_title = Placed(new QLineEdit(this), "txtTitle", {120, 480, 1900, 300});
    m_title->setMaxLength(40);
    m_title->setPlaceholderText(QStringLiteral("请输入标题"));
    m_big = qvui::NewComboBox(this, "cbGoodsType", {2100, 480, 1500, 300});
    m_small = qvui::NewComboBox(this, "cbGoods", {3700, 480, 1500, 300});
    m_small->setEnabled(false);
    // The two hidden boxes hold the ids that belong to the chosen category names.
    // BigCategoryChosen and SmallCategoryChosen write them and btnQuery_Click reads them; an empty
    // box means no filter on that level.
    m_bigId = Named(new QLineEdit(this), "txtGoodsTypeid");
    m_bigId->hide();
    m_smallId = Named(new QLineEdit(this), "txtGoodsid");
    m_smallId->hide();
    m_query = NewButton(this, "btnQuery", QStringLiteral("查询"), {5300, 465, 900, 330});

    m_model = new PickerListModel(this);
    m_list = new BrowseListView(m_model, this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setGeometry(TwipsRectToPixels({120, 900, 6990, 2330}));
    // The first column shows its tick box; the shaped-text painter draws text only.
    m_list->setItemDelegateForColumn(0, new QStyledItemDelegate(m_list));
    m_list->setMouseTracking(true);
    // Tool tip events of a scrolling view go to its viewport, so the filter has to sit there and
    // not on the list itself.
    m_list->viewport()->installEventFilter(this);

    auto* hint = NewLabel(this, "Label5",
                          QStringLiteral("点列表左边的复选框，打上√点击确定即可选中热键内容，最多只能选10条"),
                          {120, 3300, 5600, 500});
    hint->setWordWrap(true);
    m_confirm = NewButton(this, "btnComfirm", QStringLiteral("确定"), {5900, 3330, 1100, 375});

    // The unqualified Guarded is this class's member, which shows a failure as a message. It hides
    // the global wrapper of the same name, hence the leading :: on the outer call.
    connect(m_big, &QComboBox::currentIndexChanged, this, ::Guarded([this] { Guarded([this] { BigCategoryChosen(); }); }));
    connect(m_small, &QComboBox::currentIndexChanged, this, ::Guarded([this] { Guarded([this] { SmallCategoryChosen(); }); }));
    connect(m_title, &QLineEdit::textChanged, this, ::Guarded([this] { Guarded([this] { TitleChanged(); }); }));
    connect(m_query, &XPCmdButton::Click, this, ::Guarded([this] { Guarded([this] { btnQuery_Click(); }); }));
    connect(m_confirm, &XPCmdButton::Click, this, ::Guarded([this] { btnComfirm_Click(); }));
}

frmSelectContent::~frmSelectContent()
{
    // Covers a window destroyed without having been closed; closeEvent clears the flag once it has
    // unhooked. The list still exists here, because child widgets are deleted only in the base
    // class destructor.
    if (m_hooked)
        UnhookListViewHeader(m_list);
}

bool frmSelectContent::Guarded(const std::function<void()>& fn)
{
    return RunReportingErrors(fn, [this](const QString& text) { m_services.messages->Message(text); });
}

void frmSelectContent::Load()
{
    SetupDialogWindow(this, kPickerWidthTwips, kPickerHeightTwips);
    if (QLabel* title = DialogTitleLabel(this))
        title->setText(QStringLiteral("选择热键内容"));
    m_hooked = HookListViewHeader(m_list);
    if (m_services.topCheck && m_services.topCheck->MainWindowTopTicked() && m_services.desktop)
        m_services.desktop->SetWindowAbove(qv::WindowId(winId()), true);
    SetManagerColumns(m_list, PickerColumns(), kLockedColumns);
    Guarded([this] {
        // The type table is read with itemid 2 here and again in BigCategoryChosen's lookup. The
        // two must agree, or a listed name would be looked up in another set.
        FillComboShared(QStringLiteral("请选择大类"), QStringLiteral("name"), QStringLiteral("type"), m_big,
                        m_services.config->Order(), QStringLiteral(" where itemid=?"), {2});
    });
    SetComboDropHeight(m_big, kComboDropPixels);
    SetComboDropHeight(m_small, kComboDropPixels);
    if (!m_services.config->IsOff(SettingKey::DefaultShowHotKeyContent)) {
        // The target may already be gone, in which case no ids are ticked. A failing fill is
        // reported by Guarded and loading carries on, so the window still opens.
        const QList<qint64> current = ParseContentIds(m_target ? m_target->text().trimmed() : QString());
        Guarded([&] { FillContentList(PickerQueryListing({}, {}, {}, m_services.config->Order()), current); });
    }
    // Set last, because TitleChanged does nothing until then and so cannot start a fill on a
    // half-built window.
    m_loaded = true;
}

void frmSelectContent::Open()
{
    if (!m_loaded)
        Load();
    setWindowModality(Qt::ApplicationModal);
    show();
    // show() returns at once, so this local loop is what makes Open wait. closeEvent reaches it
    // through m_loop; hiding the window without closing it would not end the wait. The pointer is
    // cleared afterwards because the loop lives on this stack frame.
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
}

void frmSelectContent::closeEvent(QCloseEvent* event)
try {
    QWidget::closeEvent(event);
    if (m_hooked) {
        UnhookListViewHeader(m_list);
        m_hooked = false;
    }
    if (m_loop)
        m_loop->quit();
} catch (...) {
    ReportAtEdge();
}

void frmSelectContent::FillContentList(const ManagerListing& listing, const QList<qint64>& ticked)
{
    // From the catalogue: a table it lacks is read aside in short parts, and a search over many
    // rows runs aside, while the window answers. The list formats the rows it shows.
    CatalogueResult result = SearchManagerListing(listing, CatalogueFill::SearchWaiting);
    // Row numbers are gathered while `result` still holds its references, as it is moved into the
    // model below. With result ids 7, 3, 9 and wanted ids 9, 7 this gives rows 0 and 2. Wanted ids
    // that the result lacks are passed over.
    std::vector<int> tick;
    if (!ticked.isEmpty())
        for (size_t r = 0; r < result.refs.size(); ++r)
            if (ticked.contains(result.snapshot->entry(result.refs[r]).id))
                tick.push_back(int(r));
    // The largest id decides how many digits the first column must hold: 8, 1204 and 95 give
    // "1204", so four digits. An empty result gives "0", one digit.
    int64_t widest = 0;
    for (const CatalogueRef ref : result.refs)
        widest = std::max(widest, std::abs(result.snapshot->entry(ref).id));
    FitIdColumn(QString::number(widest));
    m_list->WaitForRowTable(int(result.refs.size()) + (m_model->hasCountRow() ? 1 : 0));
    m_model->setResult(std::move(result), std::make_shared<const PickerRowFormat>());
    // Has to follow setResult, since the model reset clears every tick.
    for (const int r : tick)
        m_model->SetTicked(r, true);
}

void frmSelectContent::FitIdColumn(const QString& widestId)
{
    // The tick box and an id as wide as `widestId` show whole (a million rows' seven digits among
    // them): "编号" widens as the cell needs (never narrows), taking the room from "知识标题", so
    // the list does not scroll sideways.
    QStyleOptionViewItem cell;
    cell.initFrom(m_list);
    cell.font = m_list->font();
    cell.fontMetrics = QFontMetrics(cell.font);
    cell.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    // Only the number of digits counts: zeros are measured in place of the real id, which takes
    // the font's digits to be equally wide.
    cell.text = QString(widestId.size(), QLatin1Char('0'));
    const int needed = m_list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), m_list).width();
    QHeaderView* header = m_list->header();
    const int now = header->sectionSize(0);
    if (needed <= now)
        return;
    // What the first column gains the title loses. With 60 pixels now, 75 needed and a title of
    // 165, the title goes to 150 and the total stays the same. The title stops at 0, and only then
    // can the total grow.
    header->resizeSection(kTitleColumn, std::max(header->sectionSize(kTitleColumn) - (needed - now), 0));
    header->resizeSection(0, needed);
}

void frmSelectContent::BigCategoryChosen()
{
    m_bigId->setText(LookupComboIdShared(QStringLiteral("name"), QStringLiteral("type"), m_big,
                                         QStringLiteral(" and itemid=?"), {2}));
    // An empty id means no big category is in force; the small combo is then reset and disabled,
    // as there is nothing to choose from.
    if (!m_bigId->text().trimmed().isEmpty()) {
        FillComboShared(QStringLiteral("请选择小类"), QStringLiteral("name"), QStringLiteral("goods"), m_small,
                        m_services.config->Order(), QStringLiteral(" where typeid=?"),
                        {m_bigId->text().trimmed().toLongLong()});
        m_small->setEnabled(true);
    } else {
        {
            // Clearing and refilling the combo changes its index, and each change would run
            // SmallCategoryChosen with a lookup for an entry that is about to vanish.
            const QSignalBlocker quiet(m_small);
            m_small->clear();
            m_small->addItem(QStringLiteral("请选择小类"));
        }
        m_small->setCurrentIndex(0);
        // Cleared by hand because the blocker kept SmallCategoryChosen from doing it; a leftover
        // id would go on filtering the next query.
        m_smallId->clear();
        m_small->setEnabled(false);
    }
}

void frmSelectContent::SmallCategoryChosen()
{
    // The big category's id is part of the lookup, so a small category's name is resolved within
    // that big category even if another one uses the same name.
    m_smallId->setText(LookupComboIdShared(QStringLiteral("name"), QStringLiteral("goods"), m_small,
                                           QStringLiteral(" and typeid=?"),
                                           {m_bigId->text().trimmed().toLongLong()}));
}

void frmSelectContent::TitleChanged()
{
    if (!m_loaded)
        return;
    // Typing searches by title alone; the chosen categories take effect only through the query
    // button.
    FillContentList(PickerTypingListing(m_title->text(), m_services.config->Order()));
}

void frmSelectContent::btnQuery_Click()
{
    FillContentList(
        PickerQueryListing(m_title->text(), m_bigId->text(), m_smallId->text(), m_services.config->Order()));
}

QList<qint64> frmSelectContent::TickedIds() const
{
    QList<qint64> ids;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (!m_model->Ticked(r))
            continue;
        bool ok = false;
        // cellText counts rows from 1 while ticks count from 0, so row r is read as r + 1. Column
        // 1 is the id; a cell that is not a whole number is left out.
        const qint64 id = m_model->cellText(r + 1, 1).toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

void frmSelectContent::btnComfirm_Click()
{
    // A list that was never filled has no rows, and the click does nothing. A fill without hits
    // still has its count row, so it gets past this test with an empty id list.
    if (m_model->rowCount() == 0)
        return;
    const QList<qint64> ids = TickedIds();
    // Exactly the limit is accepted. Beyond it the window stays open with its ticks, so the user
    // can remove some. The message and the hint label spell out 10 themselves and must be kept in
    // step with the constant.
    if (ids.size() > kMaxPickedItems) {
        m_services.messages->Message(QStringLiteral("最多只能选10条数据!"));
        return;
    }
    // m_target is a QPointer and turns null if the edited row's box is destroyed while the picker
    // is open.
    if (m_target)
        m_target->setText(JoinContentIds(ids));
    close();
}

bool frmSelectContent::ListView1_HeaderEvent(int code, int column) const
{
    // The column is counted from 1, as in kLockedColumns. The title column and the two category
    // columns are not in that list, so they can be resized.
    return code == 4 && kLockedColumns.contains(column);
}

bool frmSelectContent::eventFilter(QObject* watched, QEvent* event)
try {
    if (watched == m_list->viewport() && event->type() == QEvent::ToolTip) {
        // The full title of a row whose title does not fit its column.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex at = m_list->indexAt(help->pos());
        if (m_services.config->WinToolTipsOff() || !at.isValid() || at.column() != kTitleColumn) {
            QToolTip::hideText();
            return true;
        }
        const QString text = at.data(Qt::DisplayRole).toString();
        // The slack is added to the text's width before comparing. At 15 twips to a pixel it is 12
        // pixels, so a text 150 wide counts as 162 and gets a tip in a column of 160.
        const int needed = m_list->fontMetrics().horizontalAdvance(text) + TwipsToPixels(kTitleSlackTwips);
        if (needed > m_list->columnWidth(kTitleColumn))
            QToolTip::showText(help->globalPos(), text, m_list->viewport());
        else
            QToolTip::hideText();
        // Tool tip events on the viewport end here in every case, so the view's own tool tip
        // handling does not run as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}

ManagerListing PickerQueryListing(const QString& title, const QString& bigCategoryId, const QString& smallCategoryId,
                                  ListOrder order)
{
    // A title of spaces only is treated as empty. The placeholder's text is compared as well, so
    // it is not searched for if it ever arrives as the title.
    const QString text = title.trimmed();
    ManagerListing listing =
        NameListing(QueryRowKind::Knowledge, !text.isEmpty() && text != QStringLiteral("请输入标题"), text, order);
    // The big category narrows the catalogue query itself, while the small one is a test applied
    // to each entry. With ids "3" and "12" an item must belong to type 3 and also have goodsId 12.
    if (!bigCategoryId.trimmed().isEmpty()) {
        listing.query.filter = CatalogueQuery::Filter::TypeId;
        listing.query.categoryId = PickerIdValue(bigCategoryId);
    }
    if (!smallCategoryId.trimmed().isEmpty())
        listing.keep = [small = PickerIdValue(smallCategoryId)](const CatalogueEntry& e) {
            return e.goodsId.equalsInteger(small);
        };
    return listing;
}

ManagerListing PickerTypingListing(const QString& title, ListOrder order)
{
    // The search flag is fixed to true and the title is passed as typed, without the trimming that
    // the query button's listing does.
    ManagerListing listing = NameListing(QueryRowKind::Knowledge, true, title, order);
    listing.query.nameOnly = false;  // the name or the initials
    return listing;
}
