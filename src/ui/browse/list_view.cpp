#include "ui/browse/list_view.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>
#include <algorithm>
#include <tuple>
#include <utility>

#include "app/qt_edge.h"
#include "ui/browse/list_delegate.h"

BrowseListView::BrowseListView(BrowseListModel* model, QWidget* parent)
    : QTreeView(parent), m_model(model), m_delegate(new ListItemDelegate(this))
{
    model->setParent(this);
    setModel(model);
    setItemDelegate(m_delegate);
    m_delegate->watch(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
    header()->setSectionsMovable(false);
    // A column at width 0 is not shown: the model reads no description for it.
    connect(header(), &QHeaderView::sectionResized, model,
            Guarded([model](int logical, int, int size) { model->setColumnShown(logical, size > 0); }));
    connect(model, &QAbstractItemModel::modelReset, this, Guarded([this] { ++m_answers; }));
}

BrowseListView::~BrowseListView() = default;

namespace {

// How rows of an earlier answer are drawn, greyed.
constexpr qreal kGreyedOpacity = 0.4;

}  // namespace

void BrowseListView::doItemsLayout()
try {
    const int rows = model() == m_model ? m_model->rowCount() : 0;
    m_rowTable.layOut(rows, [this] { QTreeView::doItemsLayout(); });
} catch (...) {
    ReportAtEdge();
}

void BrowseListView::setSelectionModel(QItemSelectionModel* selectionModel)
try {
    QTreeView::setSelectionModel(selectionModel);
    QHeaderView* h = header();
    if (!selectionModel || h->highlightSections())
        return;
    // The item views connect these by name; the header's own model and section signals stay.
    disconnect(selectionModel, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), h,
               SLOT(selectionChanged(QItemSelection, QItemSelection)));
    disconnect(selectionModel, SIGNAL(currentChanged(QModelIndex, QModelIndex)), h,
               SLOT(currentChanged(QModelIndex, QModelIndex)));
} catch (...) {
    ReportAtEdge();
}

void BrowseListView::SetRowsBehind(bool behind)
{
    m_behind = behind;
    if (behind) {
        // An answer that comes within a moment (a search over the rows held) shows no grey between
        // keystrokes; one that takes longer greys the rows it replaces.
        if (!m_greyTimer) {
            m_greyTimer = new QTimer(this);
            m_greyTimer->setSingleShot(true);
            m_greyTimer->setInterval(kGreyAfterMs);
            connect(m_greyTimer, &QTimer::timeout, this, Guarded([this] {
                if (!m_behind || m_greyed)
                    return;
                m_greyed = true;
                viewport()->update();
            }));
        }
        if (!m_greyed && !m_greyTimer->isActive())
            m_greyTimer->start();
        return;
    }
    if (m_greyTimer)
        m_greyTimer->stop();
    if (m_greyed) {
        m_greyed = false;
        viewport()->update();
    }
}

bool BrowseListView::RowsBehind() const
{
    return m_behind || (m_requestPending && m_requestPending());
}

bool BrowseListView::DoubleClickOnCurrentRows(const QMouseEvent& secondPress) const
{
    if (RowsBehind())
        return false;
    // The double-click's first press, when it came here (a double-click a program makes may come
    // without it): the rows then were these, and answered the latest request.
    const auto interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const quint64 at = secondPress.timestamp();
    const bool firstSeen = m_pressSeen && at >= m_pressTime && at - m_pressTime <= interval;
    return !firstSeen || (!m_pressBehind && m_pressAnswer == m_answers);
}

bool BrowseListView::PressedOnCurrentRows() const
{
    return m_pressSeen && !RowsBehind() && !m_pressBehind && m_pressAnswer == m_answers;
}

void BrowseListView::updateCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QRect cell = visualRect(current);
    viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
}

void BrowseListView::focusInEvent(QFocusEvent* event)
try {
    // The item view asks for a repaint of the whole viewport; that one request is held back.
    QWidget* vp = viewport();
    const bool held = vp->testAttribute(Qt::WA_UpdatesDisabled);
    vp->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTreeView::focusInEvent(event);
    vp->setAttribute(Qt::WA_UpdatesDisabled, held);
    updateCurrentRow();
} catch (...) {
    ReportAtEdge();
}

void BrowseListView::focusOutEvent(QFocusEvent* event)
try {
    QWidget* vp = viewport();
    const bool held = vp->testAttribute(Qt::WA_UpdatesDisabled);
    vp->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTreeView::focusOutEvent(event);
    vp->setAttribute(Qt::WA_UpdatesDisabled, held);
    updateCurrentRow();
} catch (...) {
    ReportAtEdge();
}

bool BrowseListView::viewportEvent(QEvent* event)
try {
    // The cell under the pointer, followed as the item view follows it for its own painting.
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: m_hover = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()); break;
    case QEvent::HoverLeave: m_hover = QPersistentModelIndex(); break;
    case QEvent::MouseButtonPress:
        // A double-click's first press (its second comes as a double-click event, which the
        // owners' filters act on before it reaches the view).
        m_pressSeen = true;
        m_pressTime = static_cast<QMouseEvent*>(event)->timestamp();
        m_pressBehind = RowsBehind();
        m_pressAnswer = m_answers;
        break;
    default: break;
    }
    return QTreeView::viewportEvent(event);
} catch (...) {
    ReportAtEdge();
    return {};
}

bool BrowseListView::paintsAsFlatList() const
{
    // What the tree view would paint differently from a plain list falls back to its own painting.
    // (These lists hide no rows and span no columns: each model row is a row of the view.)
    return !rootIsDecorated() && !allColumnsShowFocus() && !alternatingRowColors() && !isAnimated() &&
           isLeftToRight() && treePosition() == 0 && header()->logicalIndex(0) == 0 && state() != DraggingState &&
           uniformRowHeights() && model() == m_model;
}

void BrowseListView::paintEvent(QPaintEvent* event)
try {
    if (!paintsAsFlatList()) {
        QTreeView::paintEvent(event);
        return;
    }
    executeDelayedItemsLayout();
    QPainter painter(viewport());
    if (m_greyed)
        painter.setOpacity(kGreyedOpacity);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    if (m_model->rowCount() == 0 || header()->count() == 0 || !itemDelegate())
        return;
    const QRegion& region = event->region();
    const bool multipleRects = region.rectCount() > 1;
    const int viewportWidth = viewport()->width();
    QList<int> drawn;  // with several areas, a row they share is painted once
    for (const QRect& a : region)
        paintRows(painter, multipleRects ? QRect(0, a.y(), viewportWidth, a.height()) : a, option, drawn);
} catch (...) {
    ReportAtEdge();
}

void BrowseListView::paintRows(QPainter& painter, const QRect& area, const QStyleOptionViewItem& base,
                               QList<int>& drawn) const
{
    const int rows = m_model->rowCount();
    const QHeaderView* h = header();
    // The row at the area's top, found from its height (the view's lookup of a row far from the
    // last one it looked up walks the rows between them). Rows are all of one height.
    int shownSection = -1;
    for (int v = 0; v < h->count() && shownSection < 0; ++v)
        if (const int logical = h->logicalIndex(v); !h->isSectionHidden(logical) && h->sectionSize(logical) > 0)
            shownSection = logical;
    if (shownSection < 0)
        return;  // no column shows anything
    const QModelIndex topIndex = indexAt(QPoint(h->sectionViewportPosition(shownSection), std::max(area.top(), 0)));
    if (!topIndex.isValid())
        return;  // the area lies below the last row
    const QRect topRect = visualRect(topIndex);
    const int height = topRect.height();
    if (height <= 0)
        return;
    int row = topIndex.row();
    int y = topRect.top();
    // The columns the area reaches, and where each stands among the shown ones.
    const int columnCount = h->count();
    int left = h->visualIndexAt(area.left());
    int right = h->visualIndexAt(area.right());
    left = left == -1 ? 0 : left;  // before the first column, beyond the last
    right = right == -1 ? columnCount - 1 : right;
    std::tie(left, right) = std::pair(std::min(left, right), std::max(left, right));
    int before = -1, after = -1;
    for (int v = left - 1; v >= 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v))) {
            before = h->logicalIndex(v);
            break;
        }
    QList<int> sections;
    for (int v = left; v < columnCount; ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        if (v > right) {
            after = logical;
            break;
        }
        sections.append(logical);
    }
    QList<QStyleOptionViewItem::ViewItemPosition> positions;
    for (int i = 0; i < sections.size(); ++i) {
        const int section = sections[i];
        const int next = i + 1 >= sections.size() ? after : sections[i + 1];
        const int prev = i - 1 < 0 ? before : sections[i - 1];
        if (columnCount == 1 || (next == 0 && prev == -1) || (section == 0 && next == -1))
            positions.append(QStyleOptionViewItem::OnlyOne);
        else if (section == 0 || (next != 0 && prev == -1))
            positions.append(QStyleOptionViewItem::Beginning);
        else if (next == 0 || next == -1)
            positions.append(QStyleOptionViewItem::End);
        else
            positions.append(QStyleOptionViewItem::Middle);
    }
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus();
    QStyle* style = this->style();
    for (; row < rows && y <= area.bottom(); ++row, y += height) {
        if (!drawn.isEmpty() && drawn.contains(row))
            continue;
        drawn.append(row);
        QStyleOptionViewItem opt = base;
        const QStyle::State state =
            base.state | (row + 1 < rows ? QStyle::State_Sibling : QStyle::State_None);
        const bool enabled = state & QStyle::State_Enabled;
        const bool hoverRow = m_hover.isValid() && !m_hover.parent().isValid() && m_hover.row() == row;
        for (int i = 0; i < sections.size(); ++i) {
            const int section = sections[i];
            const int width = h->sectionSize(section);
            const int position = h->sectionViewportPosition(section);
            const QModelIndex index = m_model->index(row, section);
            if (!index.isValid())
                continue;
            opt.state = state;
            opt.viewItemPosition = positions[i];
            if (selectionModel()->isSelected(index))
                opt.state |= QStyle::State_Selected;
            if (focus && current == index)
                opt.state |= QStyle::State_HasFocus;
            opt.state.setFlag(QStyle::State_MouseOver, hoverRow || index == m_hover);
            if (enabled) {
                QPalette::ColorGroup group = QPalette::Inactive;
                if (!(m_model->flags(index) & Qt::ItemIsEnabled)) {
                    opt.state &= ~QStyle::State_Enabled;
                    group = QPalette::Disabled;
                } else if (opt.state & QStyle::State_Active) {
                    group = QPalette::Active;
                }
                opt.palette.setCurrentColorGroup(group);
            }
            if (section == 0) {
                // The first column's branch area has no width in a list; the style still paints
                // its row background, and the column keeps the style's own selection hint.
                opt.rect = QRect(position, y, 0, height);
                opt.showDecorationSelected = style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, this);
                style->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
            }
            const QStyle::State kept = opt.state;
            opt.state &= ~QStyle::State_Selected;
            opt.rect = QRect(position, y, width, height);
            style->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
            opt.state = kept;
            itemDelegateForIndex(index)->paint(&painter, opt, index);
        }
    }
}

int BrowseListView::rowAt(const QPoint& viewportPos) const
{
    const QModelIndex i = indexAt(viewportPos);
    return i.isValid() ? i.row() + 1 : 0;
}

int BrowseListView::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void BrowseListView::setCurrentRow(int index)
{
    setCurrentIndex(index >= 1 ? m_model->index(index - 1, 0) : QModelIndex());
}

BrowseListView* CreateBrowseList(QWidget* parent, const QString& objectName, const QStringList& headers,
                                 BrowseIconProvider icons, bool countRow)
{
    auto* view = new BrowseListView(new BrowseListModel(headers, std::move(icons), countRow), parent);
    view->setObjectName(objectName);
    return view;
}
