#include "ui/browse/panel_lists.h"

#include "chat/paste_sequence.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include "app/globals.h"
#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/typed_settings.h"
#include "data/database.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/held_keys.h"
#include "ui/browse/key_moves.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "browse/menu_states.h"
#include "ui/common/window_activation.h"
#include "browse/query_list.h"

namespace {

int Code(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

const QString& KeyField(const BrowseSelection& s, int panel)
{
    switch (panel) {
    case 0: return s.txtLv2id;
    case 1: return s.txtLvFileid;
    case 2: return s.txtLvToolid;
    default: return s.txtPersonalId;
    }
}

const char* const kCategoryCounts[4] = {"select count(0) from simpletype", "select count(0) from filetype",
                                        "select count(0) from toolstype", "select count(0) from personaltype"};

}  // namespace

PanelLists::PanelLists(const Widgets& widgets, BrowsePanelHost* host, BrowseSelection& selection,
                       const Services& services, QObject* parent)
    : QObject(parent), m_w(widgets), m_host(host), m_sel(selection), m_services(services)
{
    for (int i = 0; i < 4; ++i) {
        if (BrowseListView* lv = m_w.lists[size_t(i)]) {
            lv->installEventFilter(this);
            lv->viewport()->installEventFilter(this);
            m_viewports[size_t(i)] = lv->viewport();
            connect(lv, &QAbstractItemView::pressed, this, Guarded([this, i](const QModelIndex& index) { lv_Press(i, index); }));
            // A row the keys highlight is selected as a pressed one is.
            FollowKeyMoves(this, lv, [this, i](const QModelIndex& index) { lv_Press(i, index); });
        }
        if (QLineEdit* box = m_w.boxes[size_t(i)]) {
            box->installEventFilter(this);
            connect(box, &QLineEdit::textChanged, this, Guarded([this, i] { txt_Change(i); }));
            if (BrowseListView* lv = m_w.lists[size_t(i)])
                m_heldKeys[size_t(i)] = new HeldKeys(box, lv, &HeldKeys::MovesOrSends, this);
            // After a click into the box the window takes its typing; it gives it back (takes
            // its no-activate style again) when it loses the activation.
        }
    }
}

BrowseList PanelLists::ListOf(int panel)
{
    static const BrowseList lists[4] = {BrowseList::Simple, BrowseList::File, BrowseList::Tools, BrowseList::Personal};
    return lists[panel];
}

QString PanelLists::PanelName(int panel)
{
    static const char* const names[4] = {"Simple", "File", "Tools", "Personal"};
    return QString::fromLatin1(names[panel]);
}

void PanelLists::txt_Change(int panel)
{
    if (!m_host || !m_w.boxes[size_t(panel)])
        return;
    m_host->fillPanelList(PanelName(panel), PanelFill{PanelFill::Search, 0, m_w.boxes[size_t(panel)]->text()});
}

void PanelLists::txt_Click(int panel)
{
    if (m_services.tracker)
        m_services.tracker->CaptureTargetWindow();
    else if (QLineEdit* box = m_w.boxes[size_t(panel)])
        ActivateForTyping(box->window(), box);
}

void PanelLists::lv_Click(int)
{
    if (!m_services.config->KeepInputFocus() && m_services.tracker)
        m_services.tracker->CaptureTargetWindow();
}

void PanelLists::lv_ItemClick(int panel, int row)
{
    BrowseListView* lv = m_w.lists[size_t(panel)];
    if (!lv)
        return;
    SelectListItem(*m_services.run, m_sel, ListOf(panel), *lv->listModel(), row);
}

void PanelLists::lv_GotFocus(int panel)
{
    if (BrowseListView* lv = m_w.lists[size_t(panel)])
        if (const int row = lv->currentRow())
            lv_ItemClick(panel, row);
}

void PanelLists::lv_MouseDown(int, int button)
{
    m_sel.m_ListButton = static_cast<int16_t>(button);
}

void PanelLists::lv_Press(int panel, const QModelIndex& index)
{
    // Any button: the row a right press highlights is the row its menu acts on, so a right press
    // takes the selection fields exactly as a left press does, before the release pops the menu.
    // The view has made the row current by now.
    if (index.isValid())
        lv_ItemClick(panel, index.row() + 1);
}

void PanelLists::lv_MouseUp(int panel, int button, const QPoint& viewportPos, const QPoint& globalPos)
{
    BrowseListView* lv = m_w.lists[size_t(panel)];
    if (m_services.run->bottomEditForm != 0 || button != 2 || !lv)
        return;
    const PanelKind kind = PanelKind(panel);
    // A list never filled has no rows at all, not even its count row: it pops nothing. A list
    // with its count row alone is the empty state.
    const int rows = lv->listModel()->rowCount();
    if (rows == 0 || lv->RowsBehind())
        return;
    const bool empty = rows == 1;
    int64_t categories = 0;
    bool picture = false;
    if (empty) {
        categories = panel < 2 ? CountShared(kCategoryCounts[panel]) : CountPersonal(kCategoryCounts[panel]);
    } else {
        // A press on rows an answer has replaced since pops nothing (see BrowsePanels).
        if (lv->rowAt(viewportPos) == 0 || !lv->PressedOnCurrentRows())
            return;
        const QString key = KeyField(m_sel, panel).trimmed();
        if (key.isEmpty())
            return;
        if (kind == PanelKind::Personal)
            picture = HasPicturePersonal(QStringLiteral("personal"), key.mid(1).toLongLong());
        if (!lv->PressedOnCurrentRows())
            return;
    }
    const MenuSetup setup = PanelListMenuSetup(kind, empty, categories, g_UserGrade, picture);
    if (!m_host)
        return;
    m_host->screenEdgeTimer(false);
    m_host->popupMenuSetup(setup, globalPos);
    m_host->screenEdgeTimer(true);
}

bool PanelLists::eventFilter(QObject* watched, QEvent* event)
try {
    int panel = -1;
    bool onViewport = false;
    for (int i = 0; i < 4; ++i) {
        if (watched == m_w.lists[size_t(i)] || watched == m_viewports[size_t(i)]) {
            panel = i;
            onViewport = watched == m_viewports[size_t(i)];
        } else if (watched == m_w.boxes[size_t(i)]) {
            if (event->type() == QEvent::KeyPress && m_heldKeys[size_t(i)] &&
                m_heldKeys[size_t(i)]->Hold(*static_cast<QKeyEvent*>(event)))
                return true;
            // The arrow and page keys move the list's highlight, which Enter sends, as in the
            // query tab's box; the typing stays in the box.
            if (event->type() == QEvent::KeyPress && m_w.lists[size_t(i)] &&
                IsHighlightMoveKey(*static_cast<QKeyEvent*>(event))) {
                MoveListHighlight(m_w.lists[size_t(i)], *static_cast<QKeyEvent*>(event));
                return true;
            }
            if (event->type() == QEvent::MouseButtonPress)
                QTimer::singleShot(0, this, Guarded([this, i] { txt_Click(i); }));
            return false;
        }
    }
    if (panel < 0)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!onViewport)
            break;
        const bool doubleClick = m_clicks[size_t(panel)].Pressed(*me);
        lv_MouseDown(panel, Code(me->button()));
        // Sent from the press that makes the double-click, on the row under it (see
        // BrowsePanels::eventFilter).
        // Rows of an earlier search than the box's text send nothing. (A double-click made while a
        // send waited or pasted is sent after it, or, on the row of that send, not at all.)
        if (doubleClick && m_sel.m_ListButton != 2)
            if (EntrySending* sending = m_services.sending)
                if (BrowseListView* lv = m_w.lists[size_t(panel)]; lv && lv->DoubleClickOnCurrentRows(*me)) {
                    const QPoint at = me->position().toPoint();
                    lv_Press(panel, lv->indexAt(at));
                    sending->ListDblClick(m_sel, ListOf(panel), lv, at, quint32(me->timestamp()));
                }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!onViewport)
            break;
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint global = me->globalPosition().toPoint();
        const QPoint local = me->position().toPoint();
        const int button = Code(me->button());
        m_clicks[size_t(panel)].Released([this, panel, global, local, button](bool click) {
            if (click)
                lv_Click(panel);
            lv_MouseUp(panel, button, local, global);
        });
        break;
    }
    case QEvent::FocusIn:
        if (!onViewport)
            lv_GotFocus(panel);
        break;
    default: break;
    }
    return false;
} catch (...) {
    ReportAtEdge();
    return {};
}
