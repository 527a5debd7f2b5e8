#pragma once
// The sending of entries from the main window: Enter, the double-clicks on the tree and the five
// lists (hit-tested where the double-click happened) and the hot keys. Decides with PlanPick and
// sends with EntrySender over the program's desktop, paste queue, message boxes and view windows.
#include <QPoint>
#include <memory>

#include "chat/send_picks.h"
#include "ui/common/services.h"

class QAbstractItemView;
class QObject;
class EntrySender;
struct BrowseSelection;

// Where a point of a tree or list viewport hits: no row (or a node's indentation or expand
// button), the row's icon, or the rest of the row.
PickHit HitTestItemView(const QAbstractItemView& view, const QPoint& viewportPos);
// The same for a node of the knowledge tree, where only the node's label counts as its text: a
// point right of the label (in the row's free space) hits nothing.
PickHit HitTestTreeNode(const QAbstractItemView& tree, const QPoint& viewportPos);

class MainEntrySending : public EntrySending {
public:
    explicit MainEntrySending(Services& services);
    ~MainEntrySending() override;

    void HotKeyPressed(MainHost& window, int n) override;
    void TreeDblClick(BrowseSelection& selection, QTreeView* tree, const QPoint& viewportPos,
                      quint32 stamp) override;
    void ListDblClick(BrowseSelection& selection, BrowseList list, QAbstractItemView* view, const QPoint& viewportPos,
                      quint32 stamp) override;
    void EnterPressed(MainHost& window, quint32 stamp) override;

    // One pick of the main window, from its selection: hit is ignored for Enter. stamp: the time of
    // the input that made it (0: none). fromPointer: called from the press of a double-click (only a
    // text's paste starts at once, see Pick); what waits for the pointer's events to end runs in the
    // event loop of `window`.
    void Pick(const BrowseSelection& selection, QObject* window, PickSource source, bool enter, PickHit hit,
              quint32 stamp = 0, bool fromPointer = false);

private:
    Services& m_services;
    std::shared_ptr<EntrySender> m_sender;  // weakly held by the sends waiting for their turn
};
