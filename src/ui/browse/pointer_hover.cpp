/*
 * Turns the pointer events of the tree, the lists and the category panels into wheel aiming,
 * tooltips and panel clicks. The constructor puts one event filter on the viewports, the panels
 * and the panels' child widgets; the filter converts the pointer's place to twips of the whole
 * control and calls the hover procedure of that view, which captures or releases the wheel hook.
 * One flag serves the tree, one the five lists together and one the six panels together, so a
 * capture must be released before another view of its kind can aim the hook at itself.
 */
#include "ui/browse/pointer_hover.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QtMath>
#include <QTreeView>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "browse/category_bar_layout.h"
#include "browse/pointer_rules.h"
#include "controls/cls_tooltip.h"
#include "controls/vert_scroll.h"
#include "ui/common/services.h"

namespace {

// Twips in a pixel at 96 dots per inch (1440 / 96): a point 20 pixels in is handed on as 300.
constexpr double kTwips = 15.0;

// Wheel target of each panel, in the order of the views' panels.
constexpr int kPanelTargets[6] = {kWheelBarBig,  kWheelBarLittle, kWheelBarSimple,
                                  kWheelBarFile, kWheelBarTools,  kWheelBarPersonal};

}  // namespace

PointerHover::PointerHover(const Views& views, const Host& host, QObject* parent)
    : QObject(parent), m_v(views), m_h(host)
{
    auto watch = [this](QWidget* w) {
        if (!w)
            return;
        // Without tracking, Qt sends moves only while a button is held, and hovering would go
        // unseen.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    };
    if (m_v.tree)
        watch(m_v.tree->viewport());
    for (QTreeView* l : m_v.lists)
        if (l)
            watch(l->viewport());
    for (QWidget* p : m_v.panels) {
        watch(p);
        // The bar's buttons count as their panel: their own moves are watched too (buttons built
        // later are taken up as they are added).
        if (p)
            for (QObject* child : p->children())
                watchPanelChild(child);
    }
    if (m_h.wheel) {
        if (m_v.tree)
            m_h.wheel->ServeControl(m_v.tree, kWheelTree, nullptr);
        // Relies on the lists' wheel targets being consecutive from kWheelQuery, in the order of
        // Views::lists.
        for (int i = 0; i < 5; ++i)
            if (m_v.lists[size_t(i)])
                m_h.wheel->ServeControl(m_v.lists[size_t(i)], kWheelQuery + i, nullptr);
        for (int i = 0; i < 6; ++i)
            if (m_v.panels[size_t(i)])
                m_h.wheel->ServeControl(m_v.panels[size_t(i)], kPanelTargets[i], m_v.scrolls[size_t(i)]);
    }
}

// Takes up one direct child of a panel; layouts and other non-widgets are passed over. A child
// reported by ChildAdded may still be under construction, so nothing beyond its QWidget part is
// used.
void PointerHover::watchPanelChild(QObject* child)
{
    if (!child || !child->isWidgetType())
        return;
    static_cast<QWidget*>(child)->setMouseTracking(true);
    child->installEventFilter(this);
}

int PointerHover::panelOfChild(QWidget* w) const
{
    QWidget* parent = w ? w->parentWidget() : nullptr;
    for (int i = 0; i < 6; ++i)
        if (parent && parent == m_v.panels[size_t(i)])
            return i;
    return -1;
}

// Runs at every move found outside, so the hook may be asked to go when nothing is captured.
void PointerHover::release(bool& flag)
{
    flag = false;
    if (m_h.wheel)
        m_h.wheel->Remove();
}

// Acts once per stay: while the flag is set, later moves return at once and the first target is
// kept. The target is set before Install, so the hook is aimed by the time it starts.
void PointerHover::capture(bool& flag, QWidget* window, int target)
{
    if (flag)
        return;
    if (m_h.wheel)
        m_h.wheel->SetTarget(window, target);
    flag = true;
    if (m_h.wheel)
        m_h.wheel->Install();
}

void PointerHover::TreeHover(double x, double y)
{
    QTreeView* tree = m_v.tree;
    if (HoverOutside(HoverArea::Tree, x, y, tree->width() * kTwips, tree->height() * kTwips))
        release(m_TreeWheelCaptured);
    else
        capture(m_TreeWheelCaptured, tree->viewport(), kWheelTree);
    if (m_h.config->IsOn(SettingKey::TreeToolTip)) {
        // indexAt counts from the viewport's corner, while x and y count from the corner of the
        // whole tree.
        const QPoint p = tree->viewport()->mapFrom(tree, QPoint(int(x / kTwips), int(y / kTwips)));
        if (const QModelIndex node = tree->indexAt(p); node.isValid())
            tree->setToolTip(node.data(Qt::DisplayRole).toString());
    }
}

// The wheel target is found by the list's object name, not its index, so renaming a list affects
// its wheel. Pixels are rounded down for the sake of a Leave, which comes as (-1, -1): the floor
// of -1 / 15 is -1, outside the viewport, so the balloon goes; a cast to int would give 0, the
// control's own corner.
void PointerHover::ListViewHover(int list, double x, double y)
{
    QTreeView* lv = m_v.lists[size_t(list)];
    if (HoverOutside(HoverArea::List, x, y, lv->width() * kTwips, lv->height() * kTwips))
        release(m_ListWheelCaptured);
    else
        capture(m_ListWheelCaptured, lv->viewport(), ListWheelTarget(lv->objectName()));
    if (m_h.config->WinToolTipsOff())
        return;
    // The move's own place: asking the X server where the pointer is would cost a round trip at
    // every move (a millisecond while the desktop is busy, as when the window has just appeared).
    balloon(list, lv->viewport()->mapFrom(lv, QPoint(qFloor(x / kTwips), qFloor(y / kTwips))));
}

void PointerHover::balloon(int list, const QPoint& p)
{
    QTreeView* lv = m_v.lists[size_t(list)];
    clsTooltip* tip = m_h.tooltip;
    if (!tip)
        return;
    const QModelIndex index = lv->viewport()->rect().contains(p) ? lv->indexAt(p) : QModelIndex();
    if (!index.isValid()) {
        tip->Destroy();
        return;
    }
    QHeaderView* h = lv->header();
    std::vector<int> lefts;
    // Left edges in the order shown, so a column the user has moved counts where it now stands.
    for (int v = 0; v < h->count(); ++v)
        lefts.push_back(h->sectionViewportPosition(h->logicalIndex(v)));
    const std::optional<int> column = BalloonColumn(lefts, p.x());
    if (!column)
        return;
    // The column counts from 1 in the order shown; the model and the section width need the
    // logical number, which differs once columns have been moved.
    const int logical = h->logicalIndex(*column - 1);
    const QString text = index.sibling(index.row(), logical).data().toString();
    const QFont font = m_h.formFont ? m_h.formFont() : lv->font();
    const int textTwips = QFontMetrics(font).horizontalAdvance(text) * int(kTwips);
    // Both widths are in twips: 120 pixels of text in a column of 100 are passed as 1800 and 1500.
    if (BalloonShows(*column, textTwips, h->sectionSize(logical) * int(kTwips))) {
        tip->setTipText(text);
        tip->Create(lv->viewport());
        if (m_h.window)
            m_h.window->raise();
    } else {
        tip->Destroy();
    }
}

// Expects x and y relative to the panel even when the move came over one of its buttons. Whether
// the scroll bar shows is for the caller to check.
void PointerHover::TrackWheelCapture(int bar, double x, double y)
{
    QWidget* panel = m_v.panels[size_t(bar)];
    if (HoverOutside(HoverArea::Panel, x, y, panel->width() * kTwips, panel->height() * kTwips))
        release(m_BarWheelCaptured);
    else
        capture(m_BarWheelCaptured, panel, kPanelTargets[bar]);
}

void PointerHover::PanelMouseUp(int bar, int button, const QPoint& globalPos)
{
    if (button != 2 || !m_h.popup)
        return;
    // The New windows opened from the bar's menu take their category from the bars.
    m_h.popup(BarFreeSpaceMenuSetup(bar, g_UserGrade), globalPos);
}

void PointerHover::PanelClick(int bar)
{
    if (bar == int(CategoryBar::File) || m_h.config->KeepInputFocus())
        return;
    if (m_h.tracker)
        m_h.tracker->CaptureTargetWindow();
}

// Lets the view handle each event as well, except the tree's tooltip, which it shows itself. An
// exception must not unwind through Qt's event dispatch, so it is reported here and the empty
// return, false, lets the event go on.
bool PointerHover::eventFilter(QObject* watched, QEvent* event)
try {
    const QEvent::Type type = event->type();
    if (type == QEvent::ChildAdded) {
        for (QWidget* p : m_v.panels)
            if (p && watched == p)
                watchPanelChild(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::Leave && type != QEvent::ToolTip &&
        type != QEvent::MouseButtonRelease)
        return false;
    // Only widgets are given this filter, which the cast relies on.
    auto* w = static_cast<QWidget*>(watched);
    // A Leave counts as a move outside.
    auto where = [&](QWidget* control) -> QPointF {
        // Tested ahead of the cast below, since a Leave is not a QMouseEvent.
        if (type == QEvent::Leave)
            return {-1, -1};
        const QPointF local = static_cast<QMouseEvent*>(event)->position();
        // From the watched widget to the whole control: (10, 20) in a viewport that sits at (1,
        // 25) is (11, 45), or (165, 675) in twips.
        return QPointF(w->mapTo(control, local.toPoint())) * kTwips;
    };
    if (m_v.tree && w == m_v.tree->viewport()) {
        if (type == QEvent::ToolTip) {
            // The tree's own tooltip, ahead of the filter that swallows the item tips.
            if (!m_h.config->IsOn(SettingKey::TreeToolTip) || m_v.tree->toolTip().isEmpty())
                return false;
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_v.tree->toolTip(), w);
            return true;
        }
        if (type != QEvent::MouseButtonRelease) {
            const QPointF p = where(m_v.tree);
            TreeHover(p.x(), p.y());
        }
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        QTreeView* lv = m_v.lists[size_t(i)];
        if (lv && w == lv->viewport()) {
            if (type == QEvent::MouseMove || type == QEvent::Leave) {
                const QPointF p = where(lv);
                ListViewHover(i, p.x(), p.y());
            }
            return false;
        }
    }
    // A move over one of a bar's buttons is a move over its panel.
    if (const int bar = panelOfChild(w); bar >= 0) {
        // A button's Leave is passed over: the pointer may only have gone back to the panel, and
        // Qt sends the panel its own Leave when it goes out of both.
        if (type == QEvent::MouseMove) {
            VertScroll* s = m_v.scrolls[size_t(bar)];
            QWidget* panel = m_v.panels[size_t(bar)];
            if (s && s->isVisible()) {
                const QPointF p = where(panel);
                TrackWheelCapture(bar, p.x(), p.y());
            }
        }
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        if (w != m_v.panels[size_t(i)])
            continue;
        if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            // A left press dragged off the panel before its release makes no click; a right
            // release has no such test.
            if (me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint()))
                PanelClick(i);
            else if (me->button() == Qt::RightButton)
                PanelMouseUp(i, 2, me->globalPosition().toPoint());
            return false;
        }
        // Does not ask for the scroll bar, so a capture ends even if the bar has been hidden
        // since.
        if (type == QEvent::Leave) {
            if (m_BarWheelCaptured)
                release(m_BarWheelCaptured);
            return false;
        }
        if (type == QEvent::MouseMove) {
            VertScroll* s = m_v.scrolls[size_t(i)];
            if (s && s->isVisible()) {
                const QPointF p = where(w);
                TrackWheelCapture(i, p.x(), p.y());
            }
        }
        return false;
    }
    return false;
} catch (...) {
    ReportAtEdge();
    return {};
}
