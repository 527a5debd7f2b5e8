#pragma once
// Column-header hooks of the lists. HookListViewHeader offers what the user does to a list's
// column header, as a small event number, to the window holding the list: its function named
// after the list followed by "_HeaderEvent" (for example `bool lvQuery_HeaderEvent(int event,
// int column)`, a Q_INVOKABLE of the window), called by name through the meta-object system. A
// missing or failing function counts as False; True means the action does not happen. Windows use
// it to keep their fixed columns from being resized. LockAllListViewColumns makes no column of a
// list resizable by dragging a divider or double-clicking it.
//
// Events (HeaderEvent in ui/browse/pointer_rules.h): 1 section clicked, 2 right click, 3 divider
// double-clicked, 4 begin of a resize, 5 end of a resize, 6 column changing (each step of a
// resize), 7 column changed, 8 begin of a column drag, 9 end of a column drag. The column is the
// 1-based display position of the section under the pointer (0: none); for 3 and 4 it is the
// section whose divider was taken, which a drag would resize (a zero-wide one too).
#include <QObject>
#include <QPoint>
#include <vector>

class QHeaderView;
class QTreeView;

// One section of a header in display order: its left edge and width in viewport pixels.
struct HeaderSectionSpan {
    int left = 0;
    int width = 0;
    bool hidden = false;
};
// The display index of the section whose divider lies under x (within `grip` pixels of a section
// edge), which a drag from x would resize: at a section's left edge the previous shown section
// (however narrow), at its right edge the section itself; -1 when x is on no divider.
int HeaderDividerSection(const std::vector<HeaderSectionSpan>& sections, int x, int grip);
// The same on a real header, as a logical index (-1 none).
int HeaderDividerAt(const QHeaderView* header, int x);

// HookListViewHeader: false when the list is hooked already (a list is hooked once).
bool HookListViewHeader(QTreeView* list);
// UnhookListViewHeader: nothing when the list is not hooked.
void UnhookListViewHeader(QTreeView* list);
bool IsListViewHeaderHooked(const QTreeView* list);
// Calls `<list's objectName>_HeaderEvent(event, column)` on the list's window; false when the
// window has no such function or the call fails.
bool OfferHeaderEvent(QTreeView* list, int event, int column);

void LockAllListViewColumns(QTreeView* list);
void UnlockAllListViewColumns(QTreeView* list);
