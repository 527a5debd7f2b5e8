// Text shaped once: the kept text of a cell is made again exactly when its text, the column's
// width, the font or the elide mode changed; a repaint of rows already shown shapes nothing; and
// moving the current row or the focus repaints only the rows that changed, never the header. The
// list paints what the tree view would paint.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTreeView>
#include <QTest>
#include <new>

#include "test_wait.h"
#include "ui/browse/list_delegate.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/painter_saved.h"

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, qvtest::kWaitMs));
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

// The list paints its rows itself (without the tree view's pointer query): what it paints is what
// the tree view paints over the same rows, selection, current row, focus and columns.
TEST_F(ShownList, PaintsWhatTheTreeViewPaints)
{
    QTreeView reference;
    reference.setModel(view->model());
    reference.setSelectionModel(view->selectionModel());
    reference.setItemDelegate(new ListItemDelegate(&reference));
    reference.setRootIsDecorated(false);
    reference.setItemsExpandable(false);
    reference.setUniformRowHeights(true);
    reference.setSelectionBehavior(QAbstractItemView::SelectRows);
    reference.setSelectionMode(QAbstractItemView::SingleSelection);
    reference.header()->setStretchLastSection(false);
    reference.header()->setMinimumSectionSize(0);
    reference.resize(view->size());
    reference.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference, qvtest::kWaitMs));
    const auto sameColumns = [&] {
        for (int c = 0; c < view->header()->count(); ++c)
            reference.header()->resizeSection(c, view->header()->sectionSize(c));
        reference.verticalScrollBar()->setValue(view->verticalScrollBar()->value());
        reference.horizontalScrollBar()->setValue(view->horizontalScrollBar()->value());
    };
    const auto compare = [&](const char* what, const QRegion& area) {
        SCOPED_TRACE(what);
        sameColumns();
        ASSERT_TRUE(WaitUntil([&] {
            sameColumns();
            return reference.viewport()->size() == view->viewport()->size() &&
                   reference.verticalScrollBar()->value() == view->verticalScrollBar()->value();
        })) << "the views did not take the same size";
        const auto paint = [&](QWidget* viewport) {
            QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::magenta);
            viewport->render(&image, QPoint(), area);
            return image;
        };
        const QImage mine = paint(view->viewport());
        EXPECT_TRUE(mine == paint(reference.viewport()));
        // The area is painted from the image's corner on.
        const QPoint inside = area.begin()->center() - area.boundingRect().topLeft();
        EXPECT_NE(mine.pixel(inside), QColor(Qt::magenta).rgb()) << "nothing painted";
    };
    const QRect all = view->viewport()->rect();
    view->setCurrentRow(3);
    compare("a selected current row", all);
    const int titleLeft = view->header()->sectionViewportPosition(2);
    compare("an area from inside the title column", QRect(titleLeft + 5, 0, 80, all.height()));
    compare("an area between rows' edges", QRect(0, rowRect(3).top() + 4, all.width(), 30));
    compare("two rows apart, as a selection change asks", QRegion(rowRect(3)) + rowRect(9));
    view->header()->resizeSection(0, 0);
    view->header()->resizeSection(3, 0);
    compare("columns kept at width 0", all);
    view->verticalScrollBar()->setValue(40);
    view->setCurrentRow(45);
    compare("scrolled down", all);
    // The current cell drawn with the focus, in each view while its window is active.
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(view), static_cast<QAbstractItemView*>(&reference)}) {
        v->activateWindow();
        v->setFocus();
        ASSERT_TRUE(WaitUntil([v] { return v->hasFocus(); })) << "the view did not take the focus";
        ASSERT_TRUE(WaitUntil([&] {
            sameColumns();
            return reference.viewport()->size() == view->viewport()->size();
        }));
        v->setProperty("focusImage", v->viewport()->grab().toImage());
    }
    EXPECT_TRUE(view->property("focusImage").value<QImage>() == reference.property("focusImage").value<QImage>());
}

// A click on a row changes the selection and the current cell; the header shows neither, so
// it is not repainted.
TEST_F(ShownList, SelectionChangesLeaveTheHeaderUnpainted)
{
    PaintRecorder header;
    view->header()->viewport()->installEventFilter(&header);
    view->setCurrentRow(2);
    ASSERT_TRUE(WaitUntil([this] { return recorder.paints > 0; }));
    recorder.paints = 0;
    // Another row, and the current cell in another column, as a click on a title makes it.
    view->selectionModel()->setCurrentIndex(view->listModel()->index(6, 2),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(WaitUntil([this] { return recorder.paints > 0; })) << "the rows were not repainted";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(header.paints, 0);
}

// A painting that throws on its way to its edge leaves no state saved: the painter's next use
// has its own pen and clip, and its end finds no saved state ("Painter ended with 1 saved states").
TEST(PainterSaved, AThrowInsideTheScopeLeavesNoSavedStateBehind)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings << text;
    });
    QImage image(20, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    const QPen pen = painter.pen();
    try {
        const PainterSaved saved(&painter);
        painter.setPen(Qt::red);
        painter.setClipRect(QRect(0, 0, 2, 2));
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
}

}  // namespace
