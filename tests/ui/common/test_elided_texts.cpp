// The program's drop-down: a current text that fits is drawn whole; one that does not is drawn
// cut after a whole character and ended with "…" inside the room beside the arrow (and the item's
// icon), exactly as a plain drop-down draws that shorter text. The program's text box, read-only,
// shows a long text the same way, with or without the focus, and a selection on the part it
// shows; an editable one shows it as every box does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QStyleOptionComboBox>

#include "qstring_print.h"
#include "test_wait.h"
#include "ui/common/elided_combo_box.h"
#include "ui/common/limited_edit.h"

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

TEST(LimitedLineEdit, AReadOnlyBoxShowsALongTextElidedWithOrWithoutTheFocus)
{
    const QString name = QStringLiteral("飞利浦热水器全自动滚筒洗衣机配件专区售后");
    struct Case {
        const char* what;
        QString text;
        bool readOnly;
        bool focused;
        bool elided;
    };
    const Case cases[] = {
        {"a short text", QStringLiteral("洗衣机"), true, false, false},
        {"a long text, read-only", name, true, false, true},
        {"a long text, read-only with the focus", name, true, true, true},
        {"a long text in a box that takes typing", name, false, false, false},
    };
    QWidget window;
    window.resize(300, 60);
    window.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = new LimitedLineEdit(&window);
        box->setGeometry(10, 10, 140, 22);
        box->setText(c.text);
        box->setReadOnly(c.readOnly);
        box->setCursorPosition(0);
        box->show();
        if (c.focused) {
            QApplication::setActiveWindow(&window);
            box->setFocus();
            ASSERT_TRUE(qvtest::WaitUntil([&] { return box->hasFocus(); }));
        }
        const QString shown = box->shownText();
        if (c.elided) {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
            // Drawn as a plain box beside it draws the shown text.
            QLineEdit plain(&window);
            plain.setGeometry(150, 10, 140, 22);
            plain.setText(shown);
            plain.setReadOnly(true);
            plain.setCursorPosition(0);
            plain.show();
            const QImage a = box->grab().toImage(), b = plain.grab().toImage();
            // The focus frame aside: the box's inside.
            const QRect inside = c.focused ? box->rect().adjusted(3, 3, -3, -3) : box->rect();
            int differing = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    differing += a.pixel(x, y) != b.pixel(x, y);
            EXPECT_EQ(differing, 0);
            if (c.focused) {
                // Everything selected: the shown characters in the selection's colour, the text
                // still elided.
                auto highlighted = [&] {
                    const QImage img = box->grab().toImage();
                    const QRgb colour = box->palette().color(QPalette::Highlight).rgb();
                    int n = 0;
                    for (int y = inside.top(); y <= inside.bottom(); ++y)
                        for (int x = inside.left(); x <= inside.right(); ++x)
                            n += img.pixel(x, y) == colour;
                    return n;
                };
                EXPECT_EQ(highlighted(), 0);
                box->selectAll();
                EXPECT_EQ(box->shownText(), shown);
                EXPECT_GT(highlighted(), inside.width() * 4) << "the selection shown";
            }
        } else {
            EXPECT_EQ(shown, c.text);
        }
        delete box;
    }
}

}  // namespace
