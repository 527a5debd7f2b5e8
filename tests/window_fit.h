#pragma once
// The fit of a window as a user sees it: every label, button, check box and option button shows
// its whole text, and so do a drop-down and a text box their current text (measured in its own
// font, inside the control's own margins, beside its indicator or arrow, and inside every parent
// that clips it), and no two visible sibling controls are drawn over each other unless the window
// draws them so on purpose.
//
//     const QStringList faults = qvtest::FitFaults(window, kAllowedOverlaps);
//     EXPECT_TRUE(faults.isEmpty()) << faults.join('\n');
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace qvtest {

// Two sibling controls of a window that overlap by design, and why. `window` is the window's
// objectName or "*" for every window; the pair matches in either order.
struct AllowedOverlap {
    const char* window;
    const char* first;
    const char* second;
    const char* reason;
};

// One line per fault, naming the window, the control(s) and the sizes in pixels.
QStringList FitFaults(QWidget* window, const std::vector<AllowedOverlap>& allowed);

// The text check alone for one control and the parents that clip it (no overlaps): a test of a
// control whose text comes from data looks at it with the text it shows.
QStringList TextFitFaults(QWidget* control);

// Each visible check box and option button of the window shows its window's background around its
// box and caption, with the caption's glyphs centred in its height. The window is drawn with and
// without the control: every pixel it changes lies in its box or its caption's columns.
QStringList CheckBoxLookFaults(QWidget* window);

// Each label that names the box beside it (a text box, drop-down or spin box on its row, to its
// right) has its line of text centred on the box's height, as the box centres its own, but for a
// pixel of rounding.
QStringList LabelRowFaults(QWidget* window);

}  // namespace qvtest
