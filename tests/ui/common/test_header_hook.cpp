// Header hooks: which divider a press takes (also a zero-wide section), the events offered by name
// to the list's window, a refused begin of a resize keeping the column's width while another column
// resizes, a header click reaching the list once, a window without the function, and the column
// lock refusing drags and divider double-clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTreeWidget>

#include "browse/pointer_rules.h"
#include "ui/common/header_hook.h"
#include "ui/common/header_mouse.h"

namespace {

class HeaderWindow : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE bool lvSimple_HeaderEvent(int event, int column)
    {
        events.push_back({event, column});
        return event == kHeaderBeginTrack && (column == 1 || column == 2);  // lvSimple's fixed columns
    }
    std::vector<std::pair<int, int>> events;
};

class HeaderHookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = new QTreeWidget(&window);
        list->setObjectName("lvSimple");
        list->setColumnCount(4);
        list->header()->setStretchLastSection(false);
        list->header()->setSectionsClickable(true);
        list->header()->setMinimumSectionSize(0);
        const int widths[4] = {20, 0, 150, 100};  // image, hidden key, title, extra
        for (int i = 0; i < 4; ++i)
            list->setColumnWidth(i, widths[i]);
        list->setGeometry(0, 0, 300, 200);
        window.resize(320, 220);
        window.show();
    }
    bool offered(int event, int column) const
    {
        return std::find(window.events.begin(), window.events.end(), std::make_pair(event, column)) !=
               window.events.end();
    }
    HeaderWindow window;
    QTreeWidget* list = nullptr;
};

}  // namespace

TEST(HeaderDivider, TheSectionADragFromXWouldResize)
{
    const std::vector<HeaderSectionSpan> spans{{0, 20, false}, {20, 0, false}, {20, 150, false}, {170, 100, false}};
    struct Row {
        int x;
        int section;
    };
    for (const Row& r : {Row{18, 0}, Row{21, 1}, Row{100, -1}, Row{168, 2}, Row{172, 2}, Row{268, 3}, Row{300, -1}})
        EXPECT_EQ(HeaderDividerSection(spans, r.x, 4), r.section) << "x " << r.x;
    // A hidden section is passed over.
    auto hidden = spans;
    hidden[1].hidden = true;
    EXPECT_EQ(HeaderDividerSection(hidden, 21, 4), 0);
}

TEST_F(HeaderHookTest, FixedColumnsRefuseTheResizeOthersGoAhead)
{
    ASSERT_TRUE(HookListViewHeader(list));
    EXPECT_FALSE(HookListViewHeader(list));  // hooked once
    QHeaderView* h = list->header();
    qvtest::DragHeader(h, 19, 60);  // the image column's right divider
    EXPECT_EQ(h->sectionSize(0), 20);
    EXPECT_TRUE(offered(kHeaderBeginTrack, 1));
    qvtest::DragHeader(h, 22, 80);  // the title's left edge takes the zero-wide key column
    EXPECT_EQ(h->sectionSize(1), 0);
    EXPECT_TRUE(offered(kHeaderBeginTrack, 2));
    window.events.clear();
    qvtest::DragHeader(h, 169, 200);  // the title's right divider: column 3 resizes
    EXPECT_GT(h->sectionSize(2), 150);
    EXPECT_TRUE(offered(kHeaderBeginTrack, 3));
    EXPECT_TRUE(offered(kHeaderItemChanging, 3));
    EXPECT_TRUE(offered(kHeaderItemChanged, 3));
    EXPECT_TRUE(offered(kHeaderEndTrack, 3));

    // A click on a section reaches the list once and is offered as event 1.
    QSignalSpy clicked(h, &QHeaderView::sectionClicked);
    window.events.clear();
    qvtest::SendHeaderMouse(h->viewport(), QEvent::MouseButtonPress, 100, Qt::LeftButton, Qt::LeftButton);
    qvtest::SendHeaderMouse(h->viewport(), QEvent::MouseButtonRelease, 100, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(window.events, (std::vector<std::pair<int, int>>{{kHeaderClick, 3}}));
    window.events.clear();
    qvtest::SendHeaderMouse(h->viewport(), QEvent::MouseButtonPress, 100, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(offered(kHeaderRightClick, 3));

    UnhookListViewHeader(list);
    EXPECT_FALSE(IsListViewHeaderHooked(list));
    window.events.clear();
    qvtest::DragHeader(h, 19, 60);
    EXPECT_TRUE(window.events.empty());
    EXPECT_GT(h->sectionSize(0), 20);
}

TEST_F(HeaderHookTest, WindowWithoutTheFunctionBehavesUnhookedAndTheLockRefusesAll)
{
    list->setObjectName("lvOther");
    ASSERT_TRUE(HookListViewHeader(list));
    EXPECT_FALSE(OfferHeaderEvent(list, kHeaderBeginTrack, 1));
    QHeaderView* h = list->header();
    qvtest::DragHeader(h, 19, 60);
    EXPECT_GT(h->sectionSize(0), 20);
    UnhookListViewHeader(list);

    h->resizeSection(0, 20);
    LockAllListViewColumns(list);
    qvtest::DragHeader(h, 19, 60);
    qvtest::DragHeader(h, 169, 250);
    EXPECT_EQ(h->sectionSize(0), 20);
    EXPECT_EQ(h->sectionSize(2), 150);
    qvtest::SendHeaderMouse(h->viewport(), QEvent::MouseButtonDblClick, 169, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(h->sectionSize(2), 150);
    UnlockAllListViewColumns(list);
    qvtest::DragHeader(h, 169, 250);
    EXPECT_GT(h->sectionSize(2), 150);
}

#include "test_header_hook.moc"
