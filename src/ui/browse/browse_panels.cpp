#include "ui/browse/browse_panels.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>

#include <exception>
#include <memory>
#include <optional>

#include "app/globals.h"
#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/typed_settings.h"
#include "data/database.h"
#include "browse/entry_keys.h"
#include "chat/entry_sender.h"
#include "chat/paste_sequence.h"
#include "browse/tree_model.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/held_keys.h"
#include "ui/browse/key_moves.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/window_activation.h"

void ApplyMenuItemStates(QMenu* menu, const MenuStateStore& store)
{
    if (!menu)
        return;
    QList<QAction*> actions = menu->actions();
    for (QMenu* sub : menu->findChildren<QMenu*>())
        actions << sub->actions();
    for (QAction* a : actions) {
        const QString name = a->objectName();
        if (name.isEmpty() || !store.has(name))
            continue;
        const MenuItemState s = store.state(name);
        a->setVisible(s.visible);
        a->setEnabled(s.enabled);
        if (!a->isSeparator() && !s.caption.isEmpty())
            a->setText(s.caption);
    }
}

std::function<void(const QString& text)> g_searchStarting;

namespace {

// Mouse buttons as the handlers count them: 1 left, 2 right, 4 middle.
int ButtonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Whether the entry of a key has a picture, for the copy items of the menus.
bool HasPicture(const QString& key)
{
    const auto id = key.mid(1).toLongLong();
    try {
        if (key.startsWith(QLatin1Char('P')))
            return HasPicturePersonal(QStringLiteral("personal"), id);
        return HasPictureShared(QStringLiteral("knowledge"), id);
    } catch (const DbError& e) {
        ShowProgramMessage(e.message());
        return false;
    }
}

}  // namespace

BrowsePanels::BrowsePanels(const Widgets& widgets, BrowseIconProvider icons, BrowsePanelHost* host,
                           BrowseSelection& selection, const Services& services, QObject* parent)
    : QObject(parent), m_w(widgets), m_icons(std::move(icons)), m_host(host), m_sel(selection), m_services(services)
{
    setObjectName(QStringLiteral("BrowsePanels"));
    // The panels may outlive the widgets they watch (the window deletes its children before
    // the panels): forget each widget as it goes, and never ask a watched widget for its
    // parts while it is being destroyed (the event filter compares pointers only).
    auto forget = [this](QObject* widget, auto&& clear) {
        if (widget)
            connect(widget, &QObject::destroyed, this, Guarded(clear));
    };
    forget(m_w.tree, [this] { m_w.tree = nullptr; });
    forget(m_w.lvQuery, [this] { m_w.lvQuery = nullptr; });
    forget(m_w.txtName, [this] { m_w.txtName = nullptr; });
    for (int i = 0; i < 5; ++i)
        forget(m_w.modeButtons[i], [this, i] { m_w.modeButtons[i] = nullptr; });
    if (m_w.tree) {
        m_treePatch = std::make_unique<KnowledgeTreePatch>(m_w.tree, m_icons);
        m_treeViewport = m_w.tree->viewport();
        forget(m_treeViewport, [this] { m_treeViewport = nullptr; });
        m_w.tree->installEventFilter(this);
        m_treeViewport->installEventFilter(this);
        connect(m_w.tree, &QTreeView::pressed, this, Guarded([this](const QModelIndex& node) { TreeView1_NodeClick(node); }));
        // A node the keys highlight is selected as a clicked one is.
        FollowKeyMoves(this, m_w.tree, [this](const QModelIndex&) {
            if (m_w.tree)
                TreeView1_NodeClick(m_w.tree->currentIndex());
        });
    }
    if (m_w.lvQuery) {
        m_queryModel = m_w.lvQuery->listModel();
        m_listViewport = m_w.lvQuery->viewport();
        forget(m_listViewport, [this] { m_listViewport = nullptr; });
        m_w.lvQuery->installEventFilter(this);
        m_listViewport->installEventFilter(this);
        connect(m_w.lvQuery, &QAbstractItemView::pressed, this,
                Guarded([this](const QModelIndex& index) { lvQuery_ItemClick(index.row() + 1); }));
        FollowKeyMoves(this, m_w.lvQuery, [this](const QModelIndex& index) { lvQuery_ItemClick(index.row() + 1); });
        // Typing that has not searched yet leaves the rows shown behind the box's text.
        m_w.lvQuery->SetRequestPending([self = QPointer<BrowsePanels>(this)] { return self && self->m_searchPending; });
    }
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(0);
    connect(m_searchTimer, &QTimer::timeout, this, Guarded([this] { runSearch(); }));
    if (m_w.txtName) {
        m_w.txtName->installEventFilter(this);
        connect(m_w.txtName, &QLineEdit::textChanged, this, Guarded([this] { txtName_Change(); }));
        // A search asked for and not yet run awaits its rows as one that runs does.
        m_heldKeys = new HeldKeys(m_w.txtName, m_w.lvQuery, &HeldKeys::MovesOrSends, this);
        m_heldKeys->SetPending([this] { return m_searchPending; });
    }
    using Click = void (BrowsePanels::*)();
    const Click clicks[5] = {&BrowsePanels::btnFull_Click, &BrowsePanels::btnCommon_Click,
                             &BrowsePanels::btnWKnowledge_Click, &BrowsePanels::btnAffairs_Click,
                             &BrowsePanels::btnExpress_Click};
    for (int i = 0; i < 5; ++i)
        if (m_w.modeButtons[i])
            connect(m_w.modeButtons[i], &QAbstractButton::clicked, this, Guarded([this, c = clicks[i]] { (this->*c)(); }));
}

BrowsePanels::~BrowsePanels()
{
    if (!m_registered || !m_services.views)
        return;
    MainViewSet& v = *m_services.views;
    if (v.tree == m_treePatch.get())
        v.tree = nullptr;
    if (m_queryModel && v.lvQuery == static_cast<ListViewPatch*>(m_queryModel))
        v.lvQuery = nullptr;
    for (auto& [which, patch] : m_panelPatches) {
        ListViewPatch*& slot = v.listSlot(which);
        if (slot == patch)
            slot = nullptr;
    }
}

void BrowsePanels::RegisterViews()
{
    if (!m_services.views)
        return;
    MainViewSet* views = m_services.views;
    views->tree = m_treePatch.get();
    if (m_queryModel) {
        ListViewPatch* patch = m_queryModel;
        views->lvQuery = patch;
        // A list that goes before the panels leaves no pointer behind.
        connect(m_queryModel, &QObject::destroyed, this, Guarded([this, views, patch] {
            if (views->lvQuery == patch)
                views->lvQuery = nullptr;
            m_queryModel = nullptr;
        }));
    }
    m_registered = true;
}

void BrowsePanels::RegisterPanelList(BrowseList which, BrowseListView* list)
{
    if (!list || which == BrowseList::Query || !m_services.views)
        return;
    MainViewSet* views = m_services.views;
    ListViewPatch* patch = list->listModel();
    views->listSlot(which) = patch;
    m_panelPatches.emplace_back(which, patch);
    connect(list->listModel(), &QObject::destroyed, this, Guarded([this, views, which, patch] {
        ListViewPatch*& slot = views->listSlot(which);
        if (slot == patch)
            slot = nullptr;
        for (auto& p : m_panelPatches)
            if (p.second == patch)
                p.second = nullptr;
    }));
    m_registered = true;
}

void BrowsePanels::capture()
{
    if (m_services.tracker)
        m_services.tracker->CaptureTargetWindow();
}

// ---- tree ----------------------------------------------------------------------------------------

namespace {

// Where a fill in parts takes the knowledge tree's whole list: from the rows read aside, once they
// are (`ready`). A failed read (a file locked past the busy wait, a damaged one) leaves the nodes
// `first` and is reported once, after the fill's step: a box opened inside the step would run
// the event loop in the middle of it.
struct KnowledgeTreeSource {
    TreeFillSource whole;
    std::function<bool()> ready;
};

KnowledgeTreeSource KnowledgeTreeAside(const QList<TreeNodeData>& first, Settings* config)
{
    auto failed = std::make_shared<std::optional<QString>>();
    auto report = [](const QString& text) {
        QTimer::singleShot(0, qApp, Guarded([text] { ShowProgramMessage(text); }));
    };
    KnowledgeTreeSource source;
    source.ready = [failed, report] {
        try {
            return KnowledgeTreeReadyOrReadAhead();
        } catch (...) {
            *failed = CaughtErrorText(std::current_exception());
            report(**failed);
            return true;
        }
    };
    source.whole = [first, config, failed, report]() -> std::function<TreeNodeList()> {
        if (!*failed) {
            try {
                return KnowledgeTreeListing(*config);
            } catch (...) {
                report(CaughtErrorText(std::current_exception()));
            }
        }
        return [first] { return TreeNodeList(first); };
    };
    return source;
}

}  // namespace

void BrowsePanels::LoadTree(int rowsNow)
{
    if (!m_w.tree)
        return;
    QList<TreeNodeData> nodes;
    nodes = BuildKnowledgeTreeStart(*m_services.config, rowsNow);
    if (rowsNow < 0) {
        FillKnowledgeTree(m_w.tree, nodes, m_icons);
        return;
    }
    // The rest once the whole knowledge table is read, on a thread of its own: held, or read aside
    // while the file stayed as it is (a save or a delete meanwhile has the rows read aside again,
    // never on the window's thread).
    KnowledgeTreeSource source = KnowledgeTreeAside(nodes, m_services.config);
    FillKnowledgeTree(m_w.tree, nodes, m_icons, std::move(source.whole), std::move(source.ready));
}

void BrowsePanels::RefreshTree(int rowsNow)
{
    if (!m_w.tree)
        return;
    const bool ready = KnowledgeTreeReadyOrReadAhead();
    // Held: the first rows come from the rows in memory at once. Read aside but not yet taken, they
    // come from those rows too, made aside at the fill's first step (LoadTree's first rows would be
    // read by key on this thread: the common ones take a scan of the whole table).
    if (ready && KnowledgeTreeHeld()) {
        LoadTree(rowsNow);
        return;
    }
    // The rows shown now stay while the list is read (the list's own first rows follow when they
    // differ).
    const QList<TreeNodeData> first = ShownTreeNodes(m_w.tree, rowsNow);
    KnowledgeTreeSource source = KnowledgeTreeAside(first, m_services.config);
    FillKnowledgeTree(m_w.tree, first, m_icons, std::move(source.whole), std::move(source.ready));
}

void BrowsePanels::TreeView1_MouseDown(int button)
{
    m_sel.m_TreeButton = static_cast<int16_t>(button);
}

void BrowsePanels::TreeView1_NodeClick(const QModelIndex& node)
{
    if (node.isValid())
        SelectTreeNode(*m_services.run, m_sel, TreeItemData(node, false), NodeUseCounting());
}

void BrowsePanels::TreeView1_GotFocus(bool counts)
{
    // A focus change on a tree without a selected node copies nothing. A box closed over the
    // window (the one that said a use was not counted, among others) gives the focus back so: no
    // use of the node is counted for it, nor for the window brought back to the front.
    if (const QModelIndex node = m_w.tree ? m_w.tree->currentIndex() : QModelIndex(); node.isValid())
        SelectTreeNode(*m_services.run, m_sel, TreeItemData(node, false),
                       counts ? NodeUseCounting() : [](const QString&, qint64) {});
}

UseCounting BrowsePanels::NodeUseCounting() const
{
    // A node's use is written in the background, as a send's is: the click that selects a
    // company affair or courier link for the double-click after it neither waits for another
    // workstation's lock on the window's thread nor reports it.
    PasteQueue* paste = m_services.paste;
    if (!paste)
        return {};
    return [paste](const QString& table, qint64 id) { RaiseUseCounterAside(*paste, DbKind::Shared, table, id); };
}

void BrowsePanels::TreeView1_Click()
{
    if (!m_services.config->KeepInputFocus())
        capture();
}

void BrowsePanels::TreeView1_MouseUp(int, const QPoint& globalPos)
{
    if (m_services.run->bottomEditForm != 0 || m_sel.m_TreeButton != 2)
        return;
    const QString key = m_sel.txtKey.trimmed();
    const bool picture = TreeMenuNeedsPicture(key) && HasPicture(key);
    if (auto setup = TreeMenuSetup(key, g_UserGrade, picture))
        popup(*setup, globalPos);
}

// ---- query list ----------------------------------------------------------------------------------

void BrowsePanels::showMode(QueryMode mode)
{
    m_services.run->queryMode = mode;
    if (m_host)
        m_host->colourModeButtons(mode);
    if (m_host) {
        if (mode == QueryMode::Knowledge)
            m_host->loadBigType();
        else
            m_host->showQueryListOnly();
    }
    FillQueryList(ModeStatements(mode, *m_services.config));
}

void BrowsePanels::btnFull_Click()
{
    showMode(QueryMode::All);
}

void BrowsePanels::btnCommon_Click()
{
    showMode(QueryMode::Common);
}

void BrowsePanels::btnWKnowledge_Click()
{
    showMode(QueryMode::Knowledge);
}

void BrowsePanels::btnAffairs_Click()
{
    showMode(QueryMode::Affairs);
}

void BrowsePanels::btnExpress_Click()
{
    showMode(QueryMode::Express);
}

void BrowsePanels::txtName_Change()
{
    // Keystrokes that are already waiting are handled before the timer runs, so a burst of typing
    // costs one search of its last text, never one per keystroke.
    if (!m_w.txtName)
        return;
    m_searchPending = true;
    m_searchTimer->start();
}

void BrowsePanels::runSearch()
{
    m_searchPending = false;
    m_searchTimer->stop();
    if (!m_w.txtName)
        return;
    // A throw that ends the search (reported at the slot's edge) leaves nothing pending: rows that
    // answer the text before, or rows behind that no fill is bringing up to it, go (no answer
    // shown); a fill under way ends as it will.
    bool begun = false;
    const int unwinding = std::uncaught_exceptions();
    const auto ended = qScopeGuard([this, &begun, unwinding] {
        m_searchPending = false;
        BrowseListView* list = m_w.lvQuery;
        if (list && std::uncaught_exceptions() > unwinding &&
            (!begun || (list->RowsBehind() && !CatalogueFill::Waiting(*list))))
            CatalogueFill::NoAnswer(*list);
    });
    const QString text = m_w.txtName->text();
    if (g_searchStarting)
        g_searchStarting(text);
    const auto statements = SearchStatements(m_services.run->queryMode, text, *m_services.config);
    if (statements.isEmpty()) {
        begun = true;
        if (m_heldKeys)
            m_heldKeys->Replay();  // the list stays as it is
        return;
    }
    // The search is answered from the catalogue, which keeps its own connection between
    // keystrokes: a file another workstation keeps locked costs one wait and one message.
    begun = true;
    fill(statements, [this, text] { emit searchFinished(text); });
}

void BrowsePanels::FillQueryList(const QList<QueryStatement>& statements, std::function<void()> after)
{
    // The list now shows what this filler asked for: a search still waiting from earlier typing
    // would replace it with rows of an older request.
    m_searchPending = false;
    m_searchTimer->stop();
    fill(statements, std::move(after));
}

void BrowsePanels::fill(const QList<QueryStatement>& statements, std::function<void()> after)
{
    if (!m_w.lvQuery)
        return;
    CatalogueFill::FillList(*m_w.lvQuery, statements, [this, after = std::move(after)] {
        if (after)
            after();
        // Keys typed in the search box while the rows were awaited act on them now.
        if (m_heldKeys)
            m_heldKeys->Replay();
    });
}

void BrowsePanels::FillCategoryKnowledge(bool smallCategory, int64_t categoryId, std::function<void()> after)
{
    FillQueryList({CategoryKnowledgeStatement(smallCategory, categoryId, m_services.config->Order())}, std::move(after));
}

void BrowsePanels::txtName_Click()
{
    if (m_services.tracker)
        m_services.tracker->CaptureTargetWindow();
    else if (m_w.txtName)  // until the tracker is there, at least let the user type
        ActivateForTyping(m_w.txtName->window(), m_w.txtName);
}

void BrowsePanels::lvQuery_MouseDown(int button)
{
    m_sel.m_ListButton = static_cast<int16_t>(button);
}

void BrowsePanels::lvQuery_ItemClick(int row)
{
    if (!m_w.lvQuery)
        return;
    SelectListItem(*m_services.run, m_sel, BrowseList::Query, *m_w.lvQuery->listModel(), row);
}

void BrowsePanels::lvQuery_GotFocus()
{
    if (!m_w.lvQuery)
        return;
    if (const int row = m_w.lvQuery->currentRow())
        lvQuery_ItemClick(row);
}

void BrowsePanels::lvQuery_Click()
{
    if (!m_services.config->KeepInputFocus())
        capture();
}

void BrowsePanels::lvQuery_MouseUp(int button, const QPoint& viewportPos, const QPoint& globalPos)
{
    if (m_services.run->bottomEditForm != 0 || button != 2 || !m_w.lvQuery)
        return;
    // Rows of an earlier search than the text typed, or a press an answer has overtaken since,
    // pop nothing: the menu's commands would act on a row the text no longer lists.
    if (m_w.lvQuery->rowAt(viewportPos) == 0 || !m_w.lvQuery->PressedOnCurrentRows())
        return;
    const QString key = m_sel.txtLvid.trimmed();
    if (key.isEmpty())
        return;
    const bool picture = QueryMenuNeedsPicture(key) && HasPicture(key);
    // The picture's read may have waited for another workstation's lock, the window answering.
    if (!m_w.lvQuery || !m_w.lvQuery->PressedOnCurrentRows())
        return;
    if (auto setup = QueryMenuSetup(key, g_UserGrade, picture))
        popup(*setup, globalPos);
}

void BrowsePanels::popup(const MenuSetup& setup, const QPoint& at)
{
    if (!m_host)
        return;
    m_host->screenEdgeTimer(false);
    m_host->popupMenuSetup(setup, at);
    m_host->screenEdgeTimer(true);
}

// ---- events ----------------------------------------------------------------------------------

bool BrowsePanels::eventFilter(QObject* watched, QEvent* event)
try {
    // Pointer comparisons only: `watched` may be a widget in the middle of its destructor.
    const bool onTree = watched && (watched == m_w.tree || watched == m_treeViewport);
    const bool onList = watched && (watched == m_w.lvQuery || watched == m_listViewport);
    switch (event->type()) {
    case QEvent::KeyPress:
        // The arrow and page keys in the search box move the result list's highlight, which
        // Enter sends; the typing stays in the box. While the list awaits its rows they wait too.
        if (m_w.txtName && watched == m_w.txtName && m_heldKeys && m_heldKeys->Hold(*static_cast<QKeyEvent*>(event)))
            return true;
        if (m_w.txtName && watched == m_w.txtName && m_w.lvQuery &&
            IsHighlightMoveKey(*static_cast<QKeyEvent*>(event))) {
            MoveListHighlight(m_w.lvQuery, *static_cast<QKeyEvent*>(event));
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A double-click acts once; presses that continue it (a triple-click) do not.
        bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
        if (watched == m_treeViewport)
            doubleClick = m_treeClicks.Pressed(*me);
        else if (watched == m_listViewport)
            doubleClick = m_listClicks.Pressed(*me);
        if (onTree)
            TreeView1_MouseDown(ButtonCode(me->button()));
        else if (onList)
            lvQuery_MouseDown(ButtonCode(me->button()));
        else if (m_w.txtName && watched == m_w.txtName && event->type() == QEvent::MouseButtonPress)
            QTimer::singleShot(0, this, Guarded([this] { txtName_Click(); }));
        // A double-click made while a send waited or pasted is sent after it, or, on the row of that
        // send, not at all (the send's turn tells them apart by the time of the press).
        if (doubleClick) {
            // Sent from the press that makes the double-click, before the view handles it, so that
            // the paste need not wait for the repaint of the new selection. Hit-tested where the
            // double-click happened; the list's row there is the one it acts on, as the view's
            // handling of the double-click would make it (a double-click made by a program may
            // come without its second press).
            EntrySending* sending = m_services.sending;
            const QPoint global = me->globalPosition().toPoint();
            if (onTree && m_sel.m_TreeButton != 2 && sending) {
                sending->TreeDblClick(m_sel, m_w.tree, m_w.tree->viewport()->mapFromGlobal(global),
                                      quint32(me->timestamp()));
            } else if (onList && m_sel.m_ListButton != 2 && sending && m_w.lvQuery->DoubleClickOnCurrentRows(*me)) {
                // Rows of an earlier search than the box's text send nothing.
                const QPoint at = m_w.lvQuery->viewport()->mapFromGlobal(global);
                // The first press of the double-click selected its row (the view's pressed
                // signal) a moment ago: the row is read again only when the double-click landed
                // on another one.
                if (const QModelIndex index = m_w.lvQuery->indexAt(at);
                    index.isValid() && m_sel.txtLvid != m_w.lvQuery->listModel()->cellText(index.row() + 1, 1))
                    lvQuery_ItemClick(index.row() + 1);
                sending->ListDblClick(m_sel, BrowseList::Query, m_w.lvQuery, at, quint32(me->timestamp()));
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (onTree && watched == m_treeViewport) {
            const QPoint global = me->globalPosition().toPoint();
            const int button = ButtonCode(me->button());
            m_treeClicks.Released([this, global, button](bool click) {
                if (click)
                    TreeView1_Click();
                TreeView1_MouseUp(button, global);
            });
        } else if (onList && watched == m_listViewport) {
            const QPoint global = me->globalPosition().toPoint();
            const QPoint local = me->position().toPoint();
            const int button = ButtonCode(me->button());
            m_listClicks.Released([this, global, local, button](bool click) {
                if (click)
                    lvQuery_Click();
                lvQuery_MouseUp(button, local, global);
            });
        }
        break;
    }
    case QEvent::FocusIn:
        if (watched == m_w.tree)
            TreeView1_GotFocus(static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason);
        else if (watched == m_w.lvQuery)
            lvQuery_GotFocus();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}
