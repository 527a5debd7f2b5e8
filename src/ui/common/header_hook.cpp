/*
 * Turns mouse events on a list header's viewport into numbered header events that the list's
 * window may veto. An event filter parented to the list classifies presses, moves, releases and
 * double-clicks with the divider arithmetic, then asks the window through OfferHeaderEvent. Where
 * the answer counts, true makes the filter swallow the mouse event, so the header does not act on
 * it. A second, independent filter blocks the dividers without asking. Both are found again by
 * object name among the list's direct children, which is the sole record that they are installed.
 */
#include "ui/common/header_hook.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTreeView>
#include <cstdlib>

#include "app/qt_edge.h"
#include "browse/pointer_rules.h"

// With sections at 0-99 and 100-199 and a grip of 4, x = 102 gives section 0, x = 197 gives
// section 1, and x = 196 gives -1. The left edge is tested first, so it wins in a section too
// narrow for both grips.
int HeaderDividerSection(const std::vector<HeaderSectionSpan>& sections, int x, int grip)
{
    int visual = -1;
    for (int i = 0; i < int(sections.size()); ++i) {
        const HeaderSectionSpan& s = sections[size_t(i)];
        if (!s.hidden && s.width > 0 && x >= s.left && x < s.left + s.width) {
            visual = i;
            break;
        }
    }
    if (visual < 0)
        return -1;
    const HeaderSectionSpan& s = sections[size_t(visual)];
    if (x < s.left + grip) {
        // Hidden sections are passed over, but a shown section of zero width is accepted, so a
        // column dragged shut can be dragged open again.
        for (int i = visual - 1; i >= 0; --i)
            if (!sections[size_t(i)].hidden)
                return i;
        return -1;
    }
    if (x > s.left + s.width - grip)
        return visual;
    return -1;
}

namespace {

// The same style metric QHeaderView uses for its own resize handles, so both agree on where a
// divider is.
int Grip(const QHeaderView* header)
{
    return header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
}

// Hidden sections stay in the list, because a span's index must equal its visual index.
std::vector<HeaderSectionSpan> Spans(const QHeaderView* header)
{
    std::vector<HeaderSectionSpan> spans;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        spans.push_back(
            {header->sectionViewportPosition(logical), header->sectionSize(logical), header->isSectionHidden(logical)});
    }
    return spans;
}

// 1-based display position of the section at viewport x, 0 for none.
int ColumnAt(const QHeaderView* header, int x)
{
    const int logical = header->logicalIndexAt(x);
    return logical < 0 ? 0 : header->visualIndex(logical) + 1;
}

// The two names must differ, so that a hook and a lock can sit on one list and be found
// separately.
constexpr char kHookName[] = "ListHeaderHook";
constexpr char kLockName[] = "LockedColumns";

class HeaderHook : public QObject {
public:
    explicit HeaderHook(QTreeView* list) : QObject(list), m_list(list)
    {
        setObjectName(kHookName);
        QHeaderView* h = list->header();
        m_viewport = h->viewport();
        m_viewport->installEventFilter(this);
        // sectionResized also fires for widths set by code; m_tracking limits the report to a
        // resize by the user. The width has already changed, so the answer is ignored.
        connect(h, &QHeaderView::sectionResized, this, Guarded([this] {
            if (m_tracking)
                offer(kHeaderItemChanged, m_trackColumn);
        }));
        connect(h, &QHeaderView::sectionMoved, this, Guarded([this] { offer(kHeaderEndDrag, cursorColumn()); }));
    }
    ~HeaderHook() override
    {
        // The header may be gone already when the list is being destroyed.
        if (m_viewport)
            m_viewport->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    try {
        // Only the mouse is read: other events also arrive while the list is being destroyed.
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: return mouseEvent(static_cast<QMouseEvent*>(e));
        default: return false;
        }
    } catch (...) {
        ReportAtEdge();
        return {};
    }

private:
    bool mouseEvent(QMouseEvent* e)
    {
        QHeaderView* h = m_list->header();
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            const int x = int(me->position().x());
            if (me->button() == Qt::RightButton)
                return offer(kHeaderRightClick, ColumnAt(h, x));
            if (me->button() != Qt::LeftButton)
                return false;
            const int divider = HeaderDividerAt(h, x);
            // A divider whose section is not Interactive falls through and is treated as an
            // ordinary press on the column.
            if (divider >= 0 && h->sectionResizeMode(divider) == QHeaderView::Interactive) {
                m_trackColumn = h->visualIndex(divider) + 1;
                // A refusal swallows the press before m_tracking is set, so the header never
                // starts the resize.
                if (offer(kHeaderBeginTrack, m_trackColumn))
                    return true;
                m_tracking = true;
                return false;
            }
            m_pressColumn = ColumnAt(h, x);
            m_pressX = x;
            m_dragging = m_dragRefused = false;
            return false;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            // Asked before the header sees the move; true drops just this step, and the next move
            // asks again.
            if (m_tracking)
                return offer(kHeaderItemChanging, m_trackColumn);
            if (m_dragRefused)
                return true;
            // A column drag begins once a press on a movable section has moved far enough.
            if (!m_dragging && m_pressColumn > 0 && (me->buttons() & Qt::LeftButton) && h->sectionsMovable() &&
                std::abs(int(me->position().x()) - m_pressX) >= QApplication::startDragDistance()) {
                m_dragging = true;
                m_dragRefused = offer(kHeaderBeginDrag, m_pressColumn);
                return m_dragRefused;
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton)
                return false;
            // The answer to the end event is ignored: the header must receive this release to
            // finish its resize.
            if (m_tracking) {
                m_tracking = false;
                offer(kHeaderEndTrack, m_trackColumn);
                return false;
            }
            const int column = ColumnAt(h, int(me->position().x()));
            // A click needs press and release over the same column with no drag between. The
            // release after a double-click finds m_pressColumn at 0, so it reports no second
            // click.
            const bool click = !m_dragging && column > 0 && column == m_pressColumn;
            const bool refused = m_dragRefused;
            m_pressColumn = 0;
            m_dragging = m_dragRefused = false;
            if (refused) {
                // Let the header end its press without the refused move.
                QMouseEvent back(QEvent::MouseButtonRelease, QPointF(m_pressX, me->position().y()),
                                 me->globalPosition(), me->button(), me->buttons(), me->modifiers());
                // This event passes through this same filter again. The press and drag state was
                // cleared above, so the nested call reports nothing and lets the header have it;
                // the real release is then swallowed.
                QApplication::sendEvent(h->viewport(), &back);
                return true;
            }
            return click && offer(kHeaderClick, column);
        }
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            const int divider = HeaderDividerAt(h, int(me->position().x()));
            if (me->button() == Qt::LeftButton && divider >= 0)
                return offer(kHeaderDividerDblClick, h->visualIndex(divider) + 1);
            return false;
        }
        default: return false;
        }
    }

    // sectionMoved carries no mouse position, so the column is read from the cursor, after the
    // move; 0 when it is outside the header.
    int cursorColumn() const
    {
        QHeaderView* h = m_list->header();
        const QPoint p = h->viewport()->mapFromGlobal(QCursor::pos());
        return h->viewport()->rect().contains(p) ? ColumnAt(h, p.x()) : 0;
    }
    bool offer(int event, int column) { return OfferHeaderEvent(m_list, event, column); }

    QTreeView* m_list;
    QPointer<QWidget> m_viewport;
    bool m_tracking = false;
    // Fixed at the press, so all events of one resize name the same column wherever the pointer
    // goes.
    int m_trackColumn = 0;
    int m_pressColumn = 0;
    int m_pressX = 0;
    bool m_dragging = false;
    // Set only while m_dragging is set; further moves are then swallowed until the left button is
    // released.
    bool m_dragRefused = false;
};

// Swallows left presses and double-clicks on a divider, whatever the section's resize mode;
// everything else passes. Qt runs the filter installed last first, so a lock added after a hook
// keeps those presses from being reported.
class ColumnLock : public QObject {
public:
    explicit ColumnLock(QTreeView* list) : QObject(list), m_list(list)
    {
        setObjectName(kLockName);
        m_viewport = list->header()->viewport();
        m_viewport->installEventFilter(this);
    }
    ~ColumnLock() override
    {
        if (m_viewport)
            m_viewport->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    try {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        return me->button() == Qt::LeftButton && HeaderDividerAt(m_list->header(), int(me->position().x())) >= 0;
    } catch (...) {
        ReportAtEdge();
        return {};
    }

private:
    QTreeView* m_list;
    QPointer<QWidget> m_viewport;
};

}  // namespace

// Works in visual indexes and converts at the end, since QHeaderView's section functions take
// logical ones.
int HeaderDividerAt(const QHeaderView* header, int x)
{
    const int visual = HeaderDividerSection(Spans(header), x, Grip(header));
    return visual < 0 ? -1 : header->logicalIndex(visual);
}

bool HookListViewHeader(QTreeView* list)
{
    if (!list || IsListViewHeaderHooked(list))
        return false;
    // The list owns the hook as its parent and deletes it, unless UnhookListViewHeader does so
    // earlier.
    new HeaderHook(list);
    return true;
}

void UnhookListViewHeader(QTreeView* list)
{
    if (!list)
        return;
    delete list->findChild<QObject*>(kHookName, Qt::FindDirectChildrenOnly);
}

bool IsListViewHeaderHooked(const QTreeView* list)
{
    return list && list->findChild<QObject*>(kHookName, Qt::FindDirectChildrenOnly);
}

bool OfferHeaderEvent(QTreeView* list, int event, int column)
{
    if (!list || list->objectName().isEmpty())
        return false;
    // window() returns the list itself when it is top-level; then there is no holder to ask.
    QWidget* window = list->window();
    if (!window || window == list)
        return false;
    const QByteArray name = list->objectName().toLatin1() + "_HeaderEvent";
    bool answer = false;
    try {
        // The direct connection runs the function before invokeMethod returns, so answer is filled
        // in by then.
        if (!QMetaObject::invokeMethod(window, name.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, answer),
                                       Q_ARG(int, event), Q_ARG(int, column)))
            return false;
    } catch (...) {
        return false;
    }
    return answer;
}

void LockAllListViewColumns(QTreeView* list)
{
    if (list && !list->findChild<QObject*>(kLockName, Qt::FindDirectChildrenOnly))
        new ColumnLock(list);
}

void UnlockAllListViewColumns(QTreeView* list)
{
    // findChild gives null when there is no lock, and deleting null does nothing.
    if (list)
        delete list->findChild<QObject*>(kLockName, Qt::FindDirectChildrenOnly);
}
