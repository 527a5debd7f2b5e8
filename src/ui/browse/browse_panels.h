#pragma once
// The knowledge tree and the query panel of the main window at work: LoadTree, the five query
// modes and their buttons, the search box (the list follows the typing: keystrokes that come in
// before a search has run are merged into one search of the latest text), the fillers of
// lvQuery, the clicks, focus and mouse buttons of the tree and the list (selection, paste-target
// capture, context menus) and the patch interface registered in the main views
// (Services::views).
//
// BrowsePanels works on the widgets it is given, so tests can run it without the main window;
// frmMain owns one and is its host.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/run_state.h"
#include "browse/menu_states.h"
#include "browse/query_list.h"
#include "browse/selection.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/browse/release_clicks.h"
#include "ui/common/services.h"

class QAbstractButton;
class QLineEdit;
class QTimer;
class QTreeView;
class QModelIndex;
class QWidget;

// Gives the actions of a popup menu (matched by objectName, also in its sub-menus) the states of
// `states` (the menu form's store): visibility, enabled state and, except for separators, the
// caption. The menu form calls it before it pops up one of its menus.
class QMenu;
void ApplyMenuItemStates(QMenu* menu, const MenuStateStore& states);

// What the panels need of the window around them.
class BrowsePanelHost {
public:
    virtual ~BrowsePanelHost() = default;
    // Colour the five mode buttons for a mode (&H80C0FF current, &HFFD1AD the others).
    virtual void colourModeButtons(QueryMode mode) = 0;
    // The query list alone: hide both category bars and the fold button; the list takes their place.
    virtual void showQueryListOnly() = 0;
    // LoadBigType: build and show the big-category bar (mode Knowledge).
    virtual void loadBigType() = 0;
    // Switch the screen-edge timer off while a menu is open, and on again.
    virtual void screenEdgeTimer(bool on) = 0;
    // Pops up menu `menu` at the global position; returns when it has closed.
    virtual void popupMenu(const QString& menu, const QPoint& at) = 0;
    // Gives a menu's items the states of `setup` (in the menu form's store), then pops it up at
    // the global position.
    virtual void popupMenuSetup(const MenuSetup& setup, const QPoint& at) { popupMenu(setup.menu, at); }
    // Fills the panel list of "Simple", "File", "Tools" or "Personal".
    virtual void fillPanelList(const QString& panel, const PanelFill& fill)
    {
        (void)panel;
        (void)fill;
    }
};

// Mode-button colours.
constexpr uint32_t kModeButtonCurrentBgr = 0x80C0FF;
constexpr uint32_t kModeButtonOtherBgr = 0xFFD1AD;

class HeldKeys;

// Called as the search box's search begins, with its text (tests: a throw there is a search slot
// that fails).
extern std::function<void(const QString& text)> g_searchStarting;

class BrowsePanels : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QTreeView* tree = nullptr;  // TreeView1
        BrowseListView* lvQuery = nullptr;
        QLineEdit* txtName = nullptr;
        // btnFull, btnCommon, btnWKnowledge, btnAffairs, btnExpress (any may be missing)
        QAbstractButton* modeButtons[5] = {};
    };
    // host may be null (nothing around the panels); services gives the main views, the
    // chat-window tracker and the sending of entries.
    BrowsePanels(const Widgets& widgets, BrowseIconProvider icons, BrowsePanelHost* host, BrowseSelection& selection,
                 const Services& services, QObject* parent = nullptr);
    ~BrowsePanels() override;

    // Registers the tree and the query list in the main views (and forgets them when destroyed).
    void RegisterViews();
    // Registers one of the panel lists (lvSimple, lvFile, lvTools, lvPersonal) as well.
    void RegisterPanelList(BrowseList which, BrowseListView* list);
    KnowledgeTreePatch* treePatch() const { return m_treePatch.get(); }
    // lvQuery's model; nullptr without the list.
    BrowseListModel* queryPatch() const { return m_w.lvQuery ? m_w.lvQuery->listModel() : nullptr; }

    // ---- the tree ----
    // Fills the tree from the catalogue; with `rowsNow` >= 0 only the rows up to that many shown
    // now, the rest made aside (ContinueTreeFill, see FillKnowledgeTree).
    void LoadTree(int rowsNow = -1);
    // The same for 刷新: the rows that show now, the rest later. When a large table is not held
    // as its file has it (a refresh while the start still reads it, or after another workstation
    // changed it), the rows shown stay while the list is made aside, and the window's thread
    // reads no large table.
    void RefreshTree(int rowsNow);

    // ---- the query panel ----
    void btnFull_Click();
    void btnCommon_Click();
    void btnWKnowledge_Click();
    void btnAffairs_Click();
    void btnExpress_Click();
    // The search box's text changed: a search of the current mode with the box's text runs as
    // soon as the keystrokes that have come in are handled; a later change before it has run
    // replaces its text. A filler or mode button that runs first drops it.
    void txtName_Change();
    // True while a search waits to run.
    bool searchPending() const { return m_searchPending; }
    // The fillers: answer the statements from the catalogue and show their rows with the count
    // row in lvQuery (a table the catalogue does not hold is read aside first, see CatalogueFill).
    // A table the catalogue cannot read is reported in the message box and the list shows no
    // answer (CatalogueFill::NoAnswer).
    void FillQueryList(const QList<QueryStatement>& statements, std::function<void()> after = {});
    // The category buttons of mode Knowledge (big or small category) fill the list through this.
    void FillCategoryKnowledge(bool smallCategory, int64_t categoryId, std::function<void()> after = {});

    // ---- events, public so that tests and other windows can run them ----
    void TreeView1_MouseDown(int button);
    void TreeView1_NodeClick(const QModelIndex& node);
    // The tree took the keyboard focus. `counts` false: the window came back to the front (a box
    // closed over it, the user switched back to it): the selection is copied again, no use counted.
    void TreeView1_GotFocus(bool counts = true);
    // How a node's use is counted: on the paste queue's writer (none without a paste queue).
    UseCounting NodeUseCounting() const;
    void TreeView1_Click();
    void TreeView1_MouseUp(int button, const QPoint& globalPos);
    void lvQuery_MouseDown(int button);
    // Row `row` (1-based) of lvQuery was clicked.
    void lvQuery_ItemClick(int row);
    void lvQuery_GotFocus();
    void lvQuery_Click();
    void lvQuery_MouseUp(int button, const QPoint& viewportPos, const QPoint& globalPos);
    void txtName_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A mode button's click: sets the run's query mode, colours the mode buttons, shows the mode's panel
    // and fills the query list with the mode's entries.
    void showMode(QueryMode mode);
    void popup(const MenuSetup& setup, const QPoint& at);
    void capture();
    // Runs the search that txtName_Change asked for, with the box's text of now. A search that
    // fails before its fill has begun (it is reported at the slot's edge) leaves nothing pending
    // and the list showing no answer: its rows answer an earlier text.
    void runSearch();
    // Fills lvQuery with the rows of the statements, then runs `after`; neither when the database
    // refused one.
    void fill(const QList<QueryStatement>& statements, std::function<void()> after = {});

    Widgets m_w;  // each pointer is cleared when its widget is destroyed
    QWidget* m_treeViewport = nullptr;
    QWidget* m_listViewport = nullptr;
    ReleaseClicks m_treeClicks{this};
    ReleaseClicks m_listClicks{this};
    BrowseIconProvider m_icons;
    BrowsePanelHost* m_host;
    BrowseSelection& m_sel;
    Services m_services;
    std::unique_ptr<KnowledgeTreePatch> m_treePatch;
    BrowseListModel* m_queryModel = nullptr;  // for unregistering; owned by its view
    std::vector<std::pair<BrowseList, ListViewPatch*>> m_panelPatches;
    bool m_registered = false;
    QTimer* m_searchTimer = nullptr;
    bool m_searchPending = false;
    // Keys typed in txtName while lvQuery awaits its rows, which act on them once shown.
    HeldKeys* m_heldKeys = nullptr;


signals:
    // A search of the box's text has filled the list (also when it found nothing).
    void searchFinished(const QString& text);
};
