// The tree's line style: dotted lines between each node and its parent and siblings, also between
// the roots, under the expand arrows.
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTreeView>

#include "app/qt_edge.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/common/painter_saved.h"

namespace {

// The tree's lines: a dotted line from every node to the line of its parent and on to its next
// sibling, also between the roots (root lines), under the expand arrows of the application's
// style. Qt's styles draw only the arrows.
class TreeLinesStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    try {
        if (element == PE_IndicatorBranch)
            DrawBranchLines(option, painter);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    } catch (...) {
        ReportAtEdge();
    }

private:
    static void DrawBranchLines(const QStyleOption* option, QPainter* painter)
    {
        const QRect r = option->rect;
        const QStyle::State state = option->state;
        if (!(state & (State_Item | State_Sibling)) || r.isEmpty())
            return;
        const int cx = r.left() + r.width() / 2;
        const int cy = r.top() + r.height() / 2;
        // Keep clear of the arrow of a node with children.
        const int gap = (state & State_Children) ? 5 : 0;
        const PainterSaved saved(painter);
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(option->palette.color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        pen.setWidth(0);
        painter->setPen(pen);
        if (state & State_Item) {
            // Up to the parent's line (or the previous root) and right to the node.
            painter->drawLine(cx, r.top(), cx, cy - gap);
            if (option->direction == Qt::RightToLeft)
                painter->drawLine(r.left(), cy, cx - gap, cy);
            else
                painter->drawLine(cx + gap, cy, r.right(), cy);
        } else {
            painter->drawLine(cx, r.top(), cx, cy - gap);  // a later sibling of an ancestor
        }
        if (state & State_Sibling)
            painter->drawLine(cx, cy + gap, cx, r.bottom());
    }
};

// One lines style for every tree; it lives with the application, so it outlives the trees.
QStyle* TreeLines()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new TreeLinesStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void ShowTreeLines(QTreeView* tree)
{
    tree->setRootIsDecorated(true);
    if (tree->style() != TreeLines())
        tree->setStyle(TreeLines());
}
