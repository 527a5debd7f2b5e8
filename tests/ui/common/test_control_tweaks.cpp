// Settings of single controls: the combo boxes' drop-down height and item views without tooltips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>
#include <memory>

#include "test_wait.h"
#include "ui/common/control_tweaks.h"

namespace {

// Checks two adjustments to item controls: the number of rows a combo box drops down for a given
// height, and a tree that answers help events without a tooltip. The row count is the height left
// under the field divided by the row height, rounded down: (350 - 22) / 16 gives 20.
TEST(ComboDropHeight, RowsFitTheHeightUnderTheField)
{
    EXPECT_EQ(qvui::ComboVisibleItems(350, 22, 16), 20);
    EXPECT_EQ(qvui::ComboVisibleItems(233, 22, 16), 13);
    // (30 - 22) / 16 is 0, yet one row stays; a row height of 0 also gives 1 instead of a division
    // by zero.
    EXPECT_EQ(qvui::ComboVisibleItems(30, 22, 16), 1);
    EXPECT_EQ(qvui::ComboVisibleItems(350, 22, 0), 1);

    QComboBox combo;
    for (int i = 0; i < 40; ++i)
        combo.addItem(QString::number(i));
    combo.resize(120, 22);
    const int row = combo.view()->sizeHintForRow(0);
    SetComboDropHeight(&combo, 350);
    EXPECT_EQ(combo.maxVisibleItems(), (350 - 22) / row);
}

TEST(TreeToolTips, TheTreeShowsNoTooltipOfItsOwn)
{
    QTreeWidget tree;
    auto* item = new QTreeWidgetItem(&tree, QStringList{"一个很长很长很长的节点名称"});
    item->setToolTip(0, "tip");
    tree.resize(80, 100);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree, qvtest::kWaitMs));
    DisableTreeToolTips(&tree);
    DisableTreeToolTips(&tree);
    const QPoint pos = tree.visualItemRect(item).center();
    // Sent straight to the viewport, so no pointer has to rest there.
    QHelpEvent help(QEvent::ToolTip, pos, tree.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(tree.viewport(), &help);
    EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
