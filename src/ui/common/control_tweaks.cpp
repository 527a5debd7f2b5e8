/*
 * Fits a combo box's drop-down list to a pixel height, measures whether a line edit's text fits,
 * and mutes an item view's tooltips; the results live in the controls themselves.
 */
#include "ui/common/control_tweaks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Swallows the tooltip requests of an item view.
class NoToolTips : public QObject {
public:
    explicit NoToolTips(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("qvNoToolTips")); }

protected:
    // True ends the event here, so the watched object never handles it.
    bool eventFilter(QObject*, QEvent* event) noexcept override { return event->type() == QEvent::ToolTip; }
};

}  // namespace

namespace qvui {

int ComboVisibleItems(int heightPixels, int comboHeightPixels, int rowHeightPixels)
{
    if (rowHeightPixels <= 0)
        return 1;
    // Division drops a partial row: 300 high, field 24, rows 20 gives 276 / 20 = 13.
    return qMax(1, (heightPixels - comboHeightPixels) / rowHeightPixels);
}

}  // namespace qvui

bool ShowsWholeText(const QLineEdit* edit)
{
    constexpr int kAir = 2;  // QLineEdit's own space between its contents and the text
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.rect = edit->rect();
    panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    const QRect room =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit).marginsRemoved(edit->textMargins());
    // QLineEdit keeps its view at the start while the text's width and one pixel fit the room.
    return edit->fontMetrics().horizontalAdvance(edit->displayText()) + 1 <= room.width() - 2 * kAir;
}

void SetComboDropHeight(QComboBox* combo, int heightPixels)
{
    if (!combo)
        return;
    // The first row's height stands for all rows; an empty list falls back to the font height.
    int row = (combo->view() && combo->count() > 0) ? combo->view()->sizeHintForRow(0) : 0;
    if (row <= 0)
        row = combo->fontMetrics().height() + 2;
    // Uses the combo's present height, so size the combo first.
    combo->setMaxVisibleItems(qvui::ComboVisibleItems(heightPixels, combo->height(), row));
}

void DisableTreeToolTips(QAbstractItemView* tree)
{
    // The filter's object name marks a view already done, so repeated calls add no second filter.
    if (!tree || tree->findChild<QObject*>(QStringLiteral("qvNoToolTips"), Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new NoToolTips(tree);
    tree->installEventFilter(filter);
    // Tooltip requests over the items arrive at the viewport, not at the view.
    tree->viewport()->installEventFilter(filter);
}
