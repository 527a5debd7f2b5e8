// The program's drop-down: a current text that fits is drawn whole; one that does not is drawn
// cut after a whole character and ended with "…" inside the room beside the arrow (and the item's
// icon), exactly as a plain drop-down draws that shorter text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QStyleOptionComboBox>

#include "qstring_print.h"
#include "ui/common/elided_combo_box.h"

namespace {

QImage Picture(QComboBox& box)
{
    box.ensurePolished();
    return box.grab().toImage();
}

TEST(ElidedComboBox, ShowsAWholeTextOrOneElidedToTheRoomBesideTheArrow)
{
    const QString name = QStringLiteral("飞利浦热水器全自动滚筒洗衣机配件专区售后");
    QPixmap red(16, 16);
    red.fill(Qt::red);
    struct Case {
        const char* what;
        QString text;
        int width;
        bool icon;
        bool elided;
    };
    const Case cases[] = {
        {"a short name", QStringLiteral("洗衣机"), 160, false, false},
        {"a long name", name, 160, false, true},
        {"a long name with an icon", name, 160, true, true},
        {"a long name in a box wide enough", name, 400, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElidedComboBox box;
        box.resize(c.width, 22);
        box.addItem(QStringLiteral("请选择大类"));
        if (c.icon)
            box.addItem(QIcon(red), c.text);
        else
            box.addItem(c.text);
        box.setCurrentIndex(1);
        const QString shown = box.shownText();
        if (c.elided) {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
            QStyleOptionComboBox opt;
            opt.initFrom(&box);
            opt.subControls = QStyle::SC_All;
            int room = box.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &box).width() - 2;
            if (c.icon)
                room -= box.iconSize().width() + 4;
            EXPECT_LE(box.fontMetrics().horizontalAdvance(shown), room);
        } else {
            EXPECT_EQ(shown, c.text);
        }
        // Drawn as a plain drop-down draws the shown text.
        QComboBox plain;
        plain.resize(box.size());
        if (c.icon)
            plain.addItem(QIcon(red), shown);
        else
            plain.addItem(shown);
        EXPECT_TRUE(Picture(box) == Picture(plain));
    }
}

}  // namespace
