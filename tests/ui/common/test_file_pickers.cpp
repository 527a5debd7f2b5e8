// The program's file and folder pickers.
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

#include "app/qt_texts.h"
#include "test_fakes.h"
#include "test_wait.h"
#include "ui/common/file_pickers.h"

namespace {

// An empty choice stays empty rather than becoming "/", and a path that already ends in a slash,
// the root included, gets no second one.
TEST(FolderPicker, ReturnsTheFolderWithOneTrailingSlash)
{
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"/", "/"},
        {"/home/kefu/备份", "/home/kefu/备份/"},
        {"/data/", "/data/"},
    };
    for (const auto& [chosen, expected] : cases) {
        // A fresh picker for each case, so the titles checked below come from this call alone; the
        // one-element list also shows that the picker was asked just once.
        qvtest::FakeFolderPicker picker;
        picker.chosen = chosen;
        EXPECT_EQ(BrowseForFolder(picker, nullptr, "请选择备份文件夹"), expected) << chosen.toStdString();
        EXPECT_EQ(picker.titles, QStringList{"请选择备份文件夹"});
    }
}

// With Qt's texts installed as the program's start installs them, the program's file chooser
// (Qt's own dialog) and a text box's context menu read Chinese.
TEST(QtTexts, TheFileChooserAndATextBoxMenuReadChinese)
{
    const QtChineseTexts texts;
    ASSERT_TRUE(texts.Installed()) << "Qt's catalogue qtbase_zh_CN is missing";

    QStringList buttons;
    bool seen = false;
    QTimer poll;
    // ChooseFile returns only when its dialog closes, so the dialog has to be read and dismissed
    // from a timer that runs while it is open.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // A dialog not yet on screen is left for the next tick, 10 ms later.
            if (!dialog || !dialog->isVisible())
                continue;
            // Stopped before the buttons are read, so that no later tick appends them again.
            poll.stop();
            seen = true;
            for (QPushButton* b : dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
                buttons << b->text();
            // Ends the wait in ChooseFile, which then gives the empty string expected below.
            dialog->reject();
            return;
        }
    });
    poll.start(10);
    qvui::DialogFilePicker picker;
    EXPECT_EQ(picker.ChooseFile(nullptr, QStringLiteral("打开"), QStringLiteral("Excel (*.xls)")), QString());
    ASSERT_TRUE(seen);
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("打开(&O)"), QStringLiteral("取消")}));

    QLineEdit box;
    // Qt hands the menu to the caller to delete.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList items;
    // An action's text can carry its shortcut after a tab: "粘贴(&P)\tCtrl+V" is kept as "粘贴(&P)".
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text().section(QLatin1Char('\t'), 0, 0);  // without the shortcut
    EXPECT_TRUE(items.contains(QStringLiteral("粘贴(&P)"))) << items.join('|').toStdString();
}

}  // namespace
