// The wheel hook as an application-wide filter: notches and fine steps, the widget directly under
// the pointer, two lines per notch on a list, 20 on a bar's scroll bar (also over one of its
// buttons), nothing on a list's header or while the hook is removed, and the served controls'
// own wheel handling off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "ui/common/wheel_filter.h"

namespace {

void Wheel(QWidget* w, int delta)
{
    const QPointF pos(5, 5);
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(WheelNotches, WholeNotchesActFineStepsAddUpLargerStepsDoNothing)
{
    struct Row {
        std::vector<int> deltas;
        std::vector<int> notches;
    };
    const Row rows[] = {
        {{120}, {1}},
        {{-120}, {-1}},
        {{240}, {0}},
        {{-240, -120}, {0, -1}},
        {{40, 40, 40, 40}, {0, 0, 1, 0}},
        {{-60, -60}, {0, -1}},
        {{80, -40, -80}, {0, 0, -1}},  // a change of direction starts afresh
        {{90, 120, 30}, {0, 1, 0}},    // a whole notch drops what had added up
    };
    for (const Row& r : rows) {
        WheelNotches n;
        for (size_t i = 0; i < r.deltas.size(); ++i)
            EXPECT_EQ(n.add(r.deltas[i]), r.notches[i]) << "step " << i << " of row starting " << r.deltas[0];
    }
}

class WheelFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = new QTreeWidget(&host);
        list->setObjectName("lvSimple");
        for (int i = 0; i < 100; ++i)
            new QTreeWidgetItem(list, {QString::number(i)});
        list->setGeometry(0, 0, 200, 120);
        panel = new QWidget(&host);
        panel->setGeometry(0, 130, 200, 60);
        button = new XButton(panel);
        button->setGeometry(5, 5, 60, 22);
        bar = new VertScroll(&host);
        bar->setGeometry(210, 130, 14, 122);
        host.resize(240, 260);
        host.show();
        hook.ServeControl(list, 3, nullptr);
        hook.ServeControl(panel, 9, bar);
        list->verticalScrollBar()->setValue(10);
    }
    int rowValue() const { return list->verticalScrollBar()->value(); }

    QWidget host;
    QTreeWidget* list = nullptr;
    QWidget* panel = nullptr;
    XButton* button = nullptr;
    VertScroll* bar = nullptr;
    MouseWheelHook hook;
};

TEST_F(WheelFilterTest, ListScrollsTwoRowsPerNotchOnlyOverItsWheelWindowWhileInstalled)
{
    // Not installed: the list's own wheel is off too.
    hook.SetTarget(list->viewport(), 3);
    Wheel(list->viewport(), -120);
    EXPECT_EQ(rowValue(), 10);

    hook.Install();
    hook.Install();  // installing twice keeps one hook
    EXPECT_TRUE(hook.Installed());
    Wheel(list->viewport(), -120);
    EXPECT_EQ(rowValue(), 12);
    Wheel(list->viewport(), 120);
    EXPECT_EQ(rowValue(), 10);
    Wheel(list->viewport(), 240);  // a fast turn reported at once
    EXPECT_EQ(rowValue(), 10);
    for (int i = 0; i < 3; ++i)
        Wheel(list->viewport(), -40);  // touch-pad steps make one notch
    EXPECT_EQ(rowValue(), 12);
    Wheel(list->header()->viewport(), 120);  // the header is another window
    EXPECT_EQ(rowValue(), 12);

    hook.Remove();
    hook.Remove();
    EXPECT_FALSE(hook.Installed());
    Wheel(list->viewport(), 120);
    EXPECT_EQ(rowValue(), 12);
    {
        ScopedWheelHookRemoval scoped(&hook);
        EXPECT_FALSE(hook.Installed());
    }
    EXPECT_TRUE(hook.Installed());  // the dialog's end installs it again
}

TEST_F(WheelFilterTest, BarMovesTwentyPerNotchAlsoOverItsButtonsAndStopsAtItsEnds)
{
    hook.SetTarget(panel, 9);
    hook.Install();
    struct Row {
        int start, delta, end;
        bool onButton;
    };
    for (const Row& r : {Row{10, 120, 0, false}, Row{90, -120, 100, false}, Row{50, 120, 30, true},
                         Row{50, -120, 70, true}, Row{50, 240, 50, false}}) {
        bar->SetValue(r.start);
        ASSERT_EQ(bar->Value(), r.start);
        Wheel(r.onButton ? static_cast<QWidget*>(button) : panel, r.delta);
        EXPECT_EQ(bar->Value(), r.end) << r.start << " " << r.delta << (r.onButton ? " on a button" : "");
    }
    // Aimed at the list, the panel's wheel does nothing.
    hook.SetTarget(list->viewport(), 3);
    bar->SetValue(50);
    Wheel(panel, 120);
    EXPECT_EQ(bar->Value(), 50);
}
