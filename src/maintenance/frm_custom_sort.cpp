#include "maintenance/frm_custom_sort.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTreeWidget>
#include <tuple>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/wait_aside.h"
#include "app/typed_settings.h"
#include "app/twips.h"
#include "controls/cls_tooltip.h"
#include "controls/kind_pictures.h"
#include "controls/xp_cmd_button.h"
#include "platform/desktop.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/managers/manager_list.h"
#include "ui/common/message_boxes.h"
#include "ui/common/twips_controls.h"

using namespace qvsort;

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;

// The design, in twips.
const QRect kBtnSave(120, 540, 795, 330);
const QRect kBtnClose(1020, 540, 795, 330);
const QRect kPicCount(3260, 590, 1500, 330);
const QRect kLabel1(5110, 600, 2925, 225);
const QRect kBtnClear(8100, 540, 900, 330);
constexpr int kFramesTop = 870;
constexpr int kFrameTreeLeft = 120, kFrameTreeWidth = 3120;
constexpr int kFrameLVLeft = 3330, kFrameLVWidth = 4680;
constexpr int kFrameSortLeft = 8100, kFrameSortWidth = 910;

constexpr uint32_t kGreenBgr = 0x8000;
constexpr uint32_t kNoteBgr = 0xC0;

QColor Bgr(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void SetForeColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// The pictures of imgList, by the menu form's names, in the tree's icon order 1..10.
constexpr const char* kTreePictures[] = {"imgCommon", "imgKnowledge", "imgHome", "imgExpress", "imgBig",
                                         "imgSmall",  "imgSimple",    "imgFile", "imgTools",   "imgPersonal"};

int ButtonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return kTreeLeft;
    case Qt::RightButton: return kTreeRight;
    case Qt::MiddleButton: return kTreeMiddle;
    default: return kTreeNone;
    }
}

// A row of the list as a manager's row of two cells ("名称", "序号") gives it.
ListRowData ToListRow(SortRow&& r)
{
    ListRowData row;
    row.key = std::move(r.id);
    row.title = std::move(r.name);
    row.description = std::move(r.number);
    return row;
}

}  // namespace

frmCustomSort::frmCustomSort(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmCustomSort"), parent)
{
    using qvui::NewButton;
    using qvui::NewLabel;
    using qvui::Placed;
    m_btnSave = NewButton(this, "btnSave", QStringLiteral("保存"), kBtnSave);
    m_btnClose = NewButton(this, "btnClose", QStringLiteral("关闭"), kBtnClose);
    m_picCount = Placed(new QWidget(this), "picCount", kPicCount);
    m_lblName = NewLabel(m_picCount, "lblName", QStringLiteral("数量："), QRect(0, 0, 600, 330));
    m_lblCount = NewLabel(m_picCount, "lblCount", QStringLiteral("0"), QRect(600, 0, 900, 330));
    SetForeColor(m_lblCount, Bgr(kGreenBgr));
    m_Label1 = NewLabel(this, "Label1", QStringLiteral("在设置中选择自定义排序后才有效果"), kLabel1);
    SetForeColor(m_Label1, Bgr(kNoteBgr));
    m_btnClear = NewButton(this, "btnClear", QStringLiteral("清除序号"), kBtnClear);

    m_FrameTree = Placed(new QFrame(this), "FrameTree", QRect(kFrameTreeLeft, kFramesTop, kFrameTreeWidth, 6000));
    m_FrameTree->setFrameShape(QFrame::Box);
    m_picTree = Placed(new QWidget(m_FrameTree), "picTree", QRect(60, 80, kFrameTreeWidth - 120, 5840));
    m_TreeView1 = Placed(new QTreeWidget(m_picTree), "TreeView1", QRect(40, 40, kFrameTreeWidth - 200, 5760));
    m_TreeView1->setHeaderHidden(true);
    m_TreeView1->setColumnCount(1);
    m_TreeView1->setIconSize(QSize(16, 16));

    m_frameLV = Placed(new QFrame(this), "frameLV", QRect(kFrameLVLeft, kFramesTop, kFrameLVWidth, 6000));
    m_frameLV->setFrameShape(QFrame::Box);
    const QList<ManagerColumn> columns{{QStringLiteral("编号"), 0, 1},
                                       {QStringLiteral("名称"), 3660, 2},
                                       {QStringLiteral("序号"), 700, 3, Qt::AlignHCenter}};
    m_ListView1 = CreateManagerList(m_frameLV, columns, Descriptor().lockedColumns, {});
    m_ListView1->setGeometry(TwipsRectToPixels(QRect(60, 80, kFrameLVWidth - 120, 5850)));
    m_ListView1->header()->setSectionsClickable(true);
    m_ListView1->viewport()->setMouseTracking(true);
    m_ListView1->viewport()->installEventFilter(this);
    connect(m_ListView1->header(), &QHeaderView::sectionClicked, this,
            Guarded([this](int logical) { RunGuarded([&] { ListView1_ColumnClick(logical + 1); }, qvdw::Handler::Other); }));

    m_frameSort = Placed(new QFrame(this), "frameSort", QRect(kFrameSortLeft, kFramesTop, kFrameSortWidth, 6000));
    m_frameSort->setFrameShape(QFrame::Box);
    for (int i = 0; i < 25; ++i) {
        QLabel* label = NewLabel(m_frameSort, "lblNum", QString::number(i + 1), QRect(160, 200, 540, 270));
        label->setProperty("Index", i);
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        ShowLabelPressed(label, false);
        m_lblNum.append(label);
    }
    m_txtNum = Placed(new QLineEdit(m_frameSort), "txtNum", QRect(100, 5150, 710, 300));
    // Digits only (backspace and the other editing keys keep working).
    m_txtNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_txtNum));
    m_btnCopy = NewButton(m_frameSort, "btnCopy", QStringLiteral("复制"), QRect(100, 5580, 710, 330));
    m_txtKey = Placed(new QLineEdit(this), "txtKey", QRect(0, 0, 100, 100));
    m_txtKey->hide();

    m_Tooltip = new clsTooltip(this);
    m_TreeView1->viewport()->installEventFilter(this);
    m_TreeView1->installEventFilter(this);
    connect(m_TreeView1, &QTreeWidget::currentItemChanged, this, Guarded([this](QTreeWidgetItem* current) {
        // Chosen by the keyboard; a press of the pointer chooses on its release.
        if (current && !m_treePointer && !m_treeFocusing)
            TreeView1_NodeClick(current->data(0, kKeyRole).toString());
    }));

    OnClick(m_btnSave, [this] { btnSave_Click(); });
    OnClick(m_btnClose, [this] { close(); }, qvdw::Handler::Other);
    OnClick(m_btnClear, [this] { btnClear_Click(); }, qvdw::Handler::Other);
    OnClick(m_btnCopy, [this] { btnCopy_Click(); }, qvdw::Handler::Other);
}

frmCustomSort::~frmCustomSort() = default;

QString frmCustomSort::SortScopeKey() const
{
    return m_txtKey->text();
}

QList<SortRow> frmCustomSort::Rows() const
{
    BrowseListModel* model = m_ListView1->listModel();
    QList<SortRow> rows;
    rows.reserve(model->rowCount());
    for (int i = 1; i <= model->rowCount(); ++i)
        rows.append({model->cellText(i, 1), model->cellText(i, 2), model->cellText(i, 3)});
    return rows;
}

QTreeWidgetItem* frmCustomSort::Node(const QString& key) const
{
    for (QTreeWidgetItemIterator it(m_TreeView1); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key)
            return *it;
    return nullptr;
}

// ---- Load ----------------------------------------------------------------------------------------

void frmCustomSort::LoadOwn()
{
    LayoutForHeight();
    m_Tooltip->setStyle(1);
    m_Tooltip->setTopMost(services().topCheck && services().topCheck->MainWindowTopTicked() ? 1 : 0);
    m_txtKey->setText(QStringLiteral("I1"));
    InitTreeIcons();
    // A tree that cannot be read (a file locked past the wait) is reported, and the window stays
    // closed, as a manager whose list cannot be read does.
    if (!RunGuarded([this] { LoadSortTree(); }, qvdw::Handler::Other)) {
        LoadFailed();
        return;
    }
    FillSortList(*ChooseSortScope(QStringLiteral("I1"), kTreeLeft));
}

void frmCustomSort::LayoutForHeight()
{
    const int height = PixelsToTwips(this->height());
    const int frames = height - 970;
    const auto setHeight = [](QWidget* w, int twips) { w->resize(w->width(), TwipsToPixels(twips)); };
    setHeight(m_FrameTree, frames);
    setHeight(m_picTree, frames - 160);
    setHeight(m_TreeView1, frames - 240);
    setHeight(m_frameLV, frames);
    setHeight(m_ListView1, frames - 150);
    setHeight(m_frameSort, frames);
    const int mainHeight = Host() ? Host()->MainHeightTwips() : 0;
    const int step = (mainHeight > 0 ? mainHeight : height) / 25 - 78;
    for (int i = 0; i < m_lblNum.size(); ++i)
        m_lblNum[i]->setGeometry(TwipsRectToPixels(QRect(160, 200 + i * step, 540, 270)));
    m_txtNum->move(m_txtNum->x(), TwipsToPixels(frames - 850));
    m_btnCopy->move(m_btnCopy->x(), TwipsToPixels(frames - 420));
}

void frmCustomSort::InitTreeIcons()
{
    m_imgList.clear();
    for (const char* picture : kTreePictures)
        m_imgList.append(QIcon(qvskin::KindPicture(QLatin1String(picture))));
}

void frmCustomSort::LoadSortTree()
{
    m_TreeView1->clear();
    QList<SortTreeNode> nodes;
    // The nodes read before an error are shown, then the error is reported.
    auto show = [&] {
        QHash<QString, QTreeWidgetItem*> made;
        for (const SortTreeNode& n : nodes) {
            QTreeWidgetItem* parent = made.value(n.parent);
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_TreeView1);
            item->setText(0, n.text);
            item->setData(0, kKeyRole, n.key);
            if (n.icon >= 1 && n.icon <= m_imgList.size())
                item->setIcon(0, m_imgList.at(n.icon - 1));
            made.insert(n.key, item);
        }
    };
    try {
        LoadSortTreeNodes(nodes, services().config->Order());
    } catch (...) {
        show();
        throw;
    }
    show();
}

// ---- scopes and rows -----------------------------------------------------------------------------

void frmCustomSort::TreeView1_NodeClick(const QString& nodeKey)
{
    const std::optional<SortScope> scope = ChooseSortScope(nodeKey, m_TreeButton);
    if (!scope)
        return;
    m_txtKey->setText(scope->key);
    RunGuarded([&] { FillSortList(*scope); }, qvdw::Handler::Other);
}

void frmCustomSort::FillSortList(const SortScope& scope)
{
    // The list shows what was read; a failed read leaves it empty.
    SetRows({});
    m_read = {};
    // A scope of a million rows takes a second or two to read: it is read, in short parts that let
    // other workstations' commits through, and made into the list's rows on a thread of its own
    // while the window paints and answers (the user's input waits).
    // The rows read are let go there too: only the list's rows, made ready for the list's model,
    // and the widest number come back.
    const ListOrder order = services().config->Order();
    // The numbers as read are kept there too: a save writes only the rows whose number changed.
    auto [list, digits, numbers] = WaitAside([&] {
        SortRowsRead read = ReadSortRowsInOrder(scope, order);
        std::vector<ListRowData> rows;
        rows.reserve(size_t(read.size()));
        read.TakeRows([&rows](SortRow&& r) { rows.push_back(ToListRow(std::move(r))); });
        return std::tuple(BrowseListModel::PrepareRows(std::move(rows)), read.widestNumber, std::move(read.numbers));
    });
    m_ListView1->WaitForRowTable(int(list.refs.size()));
    ShowRows(std::move(list), digits);
    m_read = std::move(numbers);
}

qsizetype frmCustomSort::WidestNumber(const QList<SortRow>& rows)
{
    qsizetype digits = 0;
    for (const SortRow& r : rows)
        digits = std::max(digits, r.number.size());
    return digits;
}

QList<ListRowData> frmCustomSort::ListRows(const QList<SortRow>& rows)
{
    QList<ListRowData> list;
    list.reserve(rows.size());
    for (SortRow r : rows)
        list.append(ToListRow(std::move(r)));
    return list;
}

void frmCustomSort::SetRows(const QList<SortRow>& rows)
{
    ShowRows(BrowseListModel::PrepareRows(ListRows(rows)), WidestNumber(rows));
}

void frmCustomSort::ShowRows(BrowseListModel::PreparedRows list, qsizetype digits)
{
    const size_t count = list.refs.size();
    m_ListView1->listModel()->setPreparedRows(std::move(list));
    m_lblCount->setText(QString::number(count));
    FitNumberColumn(digits);
}

void frmCustomSort::FitNumberColumn(qsizetype digits)
{
    // A number as wide as `digits` digits shows whole: the "序号" column widens (never narrows),
    // taking the room from "名称", so the list does not scroll sideways.
    QHeaderView* header = m_ListView1->header();
    const int cellMargins = 2 * (m_ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_ListView1) + 1);
    const int needed =
        m_ListView1->fontMetrics().horizontalAdvance(QString(int(digits), QLatin1Char('0'))) + cellMargins + 2;
    const int now = header->sectionSize(2);
    if (needed <= now)
        return;
    header->resizeSection(1, std::max(header->sectionSize(1) - (needed - now), 0));
    header->resizeSection(2, needed);
}

// ---- numbering -----------------------------------------------------------------------------------

void frmCustomSort::PutNumberText(const QString& number)
{
    if (services().desktop)
        services().desktop->SetClipboardText(SortNumberText(number));
}

void frmCustomSort::lblNum_Click(int index)
{
    if (QLabel* label = lblNum(index))
        PutNumberText(label->text());
}

void frmCustomSort::ShowLabelPressed(QLabel* label, bool pressed)
{
    QFont f = label->font();
    f.setPointSize(pressed ? 12 : 10);
    f.setBold(pressed);
    label->setFont(f);
    SetForeColor(label, pressed ? Bgr(kGreenBgr) : palette().color(QPalette::ButtonText));
}

void frmCustomSort::btnCopy_Click()
{
    if (m_txtNum->text().isEmpty()) {
        m_txtNum->setFocus();
        return;
    }
    PutNumberText(m_txtNum->text().trimmed());
}

void frmCustomSort::ListView1_Click(const QPoint& viewportPos)
{
    const std::optional<QString> number =
        NumberOfSortText(services().desktop ? services().desktop->ClipboardText() : QString());
    const int row = m_ListView1->rowAt(viewportPos);
    if (row == 0 || m_ListView1->header()->logicalIndexAt(viewportPos.x()) != 2 || !number)
        return;
    BrowseListModel* model = m_ListView1->listModel();
    ListRowData r = model->row(row);
    r.setSubItem(3, *number);
    model->setRow(row, r);
    FitNumberColumn(number->size());
}

void frmCustomSort::ListView1_ColumnClick(int column)
{
    if (m_ListView1->listModel()->rowCount() == 0)
        return;
    QList<SortRow> rows = Rows();
    // The list orders itself by its sort column first.
    OrderSortRows(rows, m_sortColumn, m_ascending);
    if (column == 2) {
        m_sortColumn = SortColumn::Name;
        m_ascending = !m_ascending;
        OrderSortRows(rows, m_sortColumn, m_ascending);
        SetRows(rows);
        return;
    }
    SetRows(rows);
    if (column != 3)
        return;
    if (services().config->IsOn(SettingKey::CustomSortInitialize) && !Confirm(QStringLiteral("您确认要初始化序号吗?")))
        return;
    RenumberSortRows(rows);
    SetRows(rows);
}

void frmCustomSort::btnClear_Click()
{
    QList<SortRow> rows = Rows();
    ClearSortNumbers(rows);
    SetRows(rows);
    m_TreeView1->setFocus();
}

void frmCustomSort::btnSave_Click()
{
    if (m_ListView1->listModel()->rowCount() == 0)
        return;
    // The scope and the numbers as the click found them: the busy state moves the focus, and
    // nothing it sets off may change what is written.
    const QString scopeKey = m_txtKey->text();
    // A list of a million rows takes a while to go through: that is done aside too (the window's
    // thread meanwhile only paints, which reads the list as well; the user's input waits).
    QList<SortRow> rows = WaitAside([this] { return Rows(); });
    RunBusy([&] { SaveSortNumbers(scopeKey, rows); });
    // A million rows are let go aside too.
    WaitAside([&rows] { QList<SortRow>().swap(rows); });
}

void frmCustomSort::SaveSortNumbers(const QString& scopeKey, const QList<SortRow>& rows)
{
    const SortSaveResult result = qvsort::SaveSortNumbers(scopeKey, rows, &m_read);
    if (result.badRow > 0) {
        m_ListView1->setCurrentRow(result.badRow);
        m_ListView1->scrollTo(m_ListView1->listModel()->index(result.badRow - 1, 2));
        Message(BadSortNumberText(result.badRow, rows.at(result.badRow - 1)));
        return;
    }
    Message(QStringLiteral("保存成功!"));
}

// ---- the tooltip ---------------------------------------------------------------------------------

void frmCustomSort::ListView1_MouseMove(const QPoint& viewportPos)
{
    if (services().config->WinToolTipsOff())
        return;
    const int row = m_ListView1->rowAt(viewportPos);
    QHeaderView* header = m_ListView1->header();
    if (row == 0 || header->logicalIndexAt(viewportPos.x()) != 1) {
        m_Tooltip->Destroy();
        return;
    }
    const QString text = m_ListView1->listModel()->cellText(row, 2);
    const int textTwips = PixelsToTwips(QFontMetrics(font()).horizontalAdvance(text));
    if (textTwips + 180 > PixelsToTwips(header->sectionSize(1))) {
        m_Tooltip->setTipText(text);
        m_Tooltip->Create(m_ListView1->viewport());
    } else {
        m_Tooltip->Destroy();
    }
}

// ---- events --------------------------------------------------------------------------------------

bool frmCustomSort::eventFilter(QObject* watched, QEvent* event)
try {
    const QEvent::Type type = event->type();
    if (watched == m_TreeView1 && type == QEvent::FocusIn && !m_TreeView1->currentItem() &&
        m_TreeView1->topLevelItemCount() > 0) {
        // A tree without a current node makes its first node current when it takes the focus
        // (from "保存", "清除序号" or the keyboard). That chooses nothing: the list keeps the
        // scope and the numbers it shows. The node is made current here, quietly, so the tree
        // finds one.
        const QScopedValueRollback quiet(m_treeFocusing, true);
        m_TreeView1->selectionModel()->setCurrentIndex(m_TreeView1->indexFromItem(m_TreeView1->topLevelItem(0)),
                                                       QItemSelectionModel::NoUpdate);
    } else if (watched == m_TreeView1->viewport()) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(event);
            m_TreeButton = ButtonNumber(me->button());
            m_pressedNode = m_TreeView1->itemAt(me->position().toPoint());
            m_treePointer = true;
        } else if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            QTreeWidgetItem* node = m_TreeView1->itemAt(me->position().toPoint());
            const bool chosen = m_treePointer && node && node == m_pressedNode &&
                                (me->button() == Qt::LeftButton || me->button() == Qt::RightButton);
            if (chosen)
                m_TreeView1->setCurrentItem(node);
            m_treePointer = false;
            m_pressedNode = nullptr;
            if (chosen)
                TreeView1_NodeClick(node->data(0, kKeyRole).toString());
        }
    } else if (watched == m_ListView1->viewport()) {
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ListView1_Click(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (type == QEvent::MouseMove)
            ListView1_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (type == QEvent::Leave)
            m_Tooltip->Destroy();
    } else if (auto* label = qobject_cast<QLabel*>(watched); label && m_lblNum.contains(label)) {
        if (type == QEvent::MouseButtonPress) {
            ShowLabelPressed(label, true);
        } else if (type == QEvent::MouseButtonRelease) {
            ShowLabelPressed(label, false);
            if (label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                lblNum_Click(label->property("Index").toInt());
        }
    }
    return DataWindow::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}
