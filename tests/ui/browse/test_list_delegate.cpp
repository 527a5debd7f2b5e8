// Text shaped once: the kept text of a cell is made again exactly when its text, the column's
// width, the font or the elide mode changed; a repaint of rows already shown shapes nothing; and
// moving the current row or the focus repaints only the rows that changed.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPaintEvent>
#include <QTest>

#include "test_wait.h"
#include "ui/browse/list_delegate.h"
#include "ui/browse/list_model.h"

namespace {

using qvtest::WaitUntil;

const QString kTitle = QStringLiteral("保修期内的退换货规则 and the long rest of a title");

TEST(ShapedText, MadeAgainExactlyWhenTextWidthFontOrModeChange)
{
    QFont base = QApplication::font();
    QFont bold = base;
    bold.setBold(true);
    QFont bigger = base;
    bigger.setPointSize(base.pointSize() + 3);
    struct Case {
        const char* what;
        int row, column;
        QString text;
        int width;
        QFont font;
        Qt::TextElideMode mode;
        bool shapes;
    } cases[] = {
        {"the same cell again", 4, 2, kTitle, 90, base, Qt::ElideRight, false},
        {"another text", 4, 2, kTitle + "!", 90, base, Qt::ElideRight, true},
        {"a narrower column", 4, 2, kTitle, 60, base, Qt::ElideRight, true},
        {"a bold font", 4, 2, kTitle, 90, bold, Qt::ElideRight, true},
        {"a bigger font", 4, 2, kTitle, 90, bigger, Qt::ElideRight, true},
        {"another elide mode", 4, 2, kTitle, 90, base, Qt::ElideMiddle, true},
        {"another row", 5, 2, kTitle, 90, base, Qt::ElideRight, true},
        {"another column", 4, 3, kTitle, 90, base, Qt::ElideRight, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapedTextCache cache;
        cache.get(4, 2, kTitle, 90, base, Qt::ElideRight);
        const int before = cache.shapes();
        const ShapedTextCache::Shaped& s = cache.get(c.row, c.column, c.text, c.width, c.font, c.mode);
        EXPECT_EQ(cache.shapes() - before, c.shapes ? 1 : 0);
        // What is kept is the text as Qt elides it for that width and font.
        EXPECT_EQ(s.text.text(), QFontMetrics(c.font).elidedText(c.text, c.mode, c.width));
    }
}

// Records the areas the viewport is asked to paint.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        return false;
    }
};

class ShownList : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = CreateBrowseList(nullptr, "lvQuery", {"", "编号", "标题", "描述"}, {});
        owner.reset(view);
        QList<ListRowData> rows;
        for (int i = 1; i <= 2000; ++i) {
            ListRowData r;
            r.key = QStringLiteral("W%1").arg(i);
            r.title = kTitle + QString::number(i);
            rows << r;
        }
        view->listModel()->setRows(rows);
        view->resize(420, 300);
        view->header()->resizeSection(2, 150);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        view->viewport()->installEventFilter(&recorder);
        view->grab();
    }
    int shapes() const { return view->textDelegate()->cache().shapes(); }
    QRect rowRect(int row1) const
    {
        const QRect cell = view->visualRect(view->listModel()->index(row1 - 1, 1));
        return QRect(0, cell.top(), view->viewport()->width(), cell.height());
    }
    BrowseListView* view = nullptr;
    std::unique_ptr<BrowseListView> owner;
    PaintRecorder recorder;
};

TEST_F(ShownList, ARepaintOfShownRowsShapesNothing)
{
    const int first = shapes();
    ASSERT_GT(first, 0);
    view->grab();
    view->viewport()->repaint();
    EXPECT_EQ(shapes(), first);
    // A wider title column shapes the shown titles again, once.
    view->header()->resizeSection(2, 200);
    view->grab();
    const int wider = shapes();
    EXPECT_GT(wider, first);
    view->grab();
    EXPECT_EQ(shapes(), wider);
}

TEST_F(ShownList, CurrentRowAndFocusChangesRepaintOnlyTheirRows)
{
    view->setCurrentRow(2);
    ASSERT_TRUE(WaitUntil([this] { return recorder.paints > 0; }));
    // Another current row: the old and the new row are painted, nothing between or below.
    recorder.painted = QRegion();
    recorder.paints = 0;
    view->setCurrentRow(5);
    ASSERT_TRUE(WaitUntil([this] { return recorder.paints > 0; })) << "no repaint after the move";
    EXPECT_TRUE(recorder.painted.intersects(rowRect(2)));
    EXPECT_TRUE(recorder.painted.intersects(rowRect(5)));
    EXPECT_FALSE(recorder.painted.intersects(rowRect(3)));
    EXPECT_FALSE(recorder.painted.intersects(rowRect(8)));

    // The focus coming and going repaints the current row only.
    for (const bool focus : {true, false}) {
        SCOPED_TRACE(focus ? "focus in" : "focus out");
        recorder.painted = QRegion();
        recorder.paints = 0;
        QFocusEvent event(focus ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(view, &event);
        ASSERT_TRUE(WaitUntil([this] { return recorder.paints > 0; })) << "no repaint";
        EXPECT_TRUE(recorder.painted.intersects(rowRect(5)));
        EXPECT_FALSE(recorder.painted.intersects(rowRect(4)));
        EXPECT_FALSE(recorder.painted.intersects(rowRect(8)));
    }
}

}  // namespace
