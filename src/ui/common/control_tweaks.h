#pragma once
// Settings of single controls: the drop-down height of combo boxes, whether a text box shows its
// whole text, and item views without tooltips of their own.
class QAbstractItemView;
class QComboBox;
class QLineEdit;

namespace qvui {
// Visible combo-list rows for a wanted total height in pixels: the drop-down list gets what is
// left of the height under the combo's own field; at least one row.
int ComboVisibleItems(int heightPixels, int comboHeightPixels, int rowHeightPixels);
}  // namespace qvui

// Sets the height, in pixels, that the combo box and its drop-down list take together.
void SetComboDropHeight(QComboBox* combo, int heightPixels);

// True when the text box's whole text fits the room it draws text in (its frame, text margins and
// QLineEdit's air at either side taken off), so no part of it scrolls out of view.
bool ShowsWholeText(const QLineEdit* edit);

// The tree (or any item view) shows no tooltip of its own.
void DisableTreeToolTips(QAbstractItemView* tree);
