#pragma once
// The row or node a key pressed in a view makes current (the arrow keys, Home and End, the page
// keys, a typed first letter): the view's selection fields follow it as they follow a click, so
// that Enter sends what is highlighted. A current change that no key made (a refill or a patch
// of the view, the press of a click, which the click's own handler takes) is left alone.
#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QModelIndex;
class QObject;

// Calls `moved` with the new current index each time a key pressed in `view` makes another index
// current, while the key is handled. `owner` (the handler `moved` belongs to) ends the watching
// when it goes; a view that goes first simply stops it.
void FollowKeyMoves(QObject* owner, QAbstractItemView* view, std::function<void(const QModelIndex&)> moved);

// A key pressed in a search box that moves the highlight of the box's result list instead: Up,
// Down and the page keys, without modifiers (those of the keypad aside).
bool IsHighlightMoveKey(const QKeyEvent& key);
// Hands such a key to `list`, which moves its current row as it does for its own keys (from none,
// to the first row); the typing stays in the box.
void MoveListHighlight(QAbstractItemView* list, const QKeyEvent& key);
