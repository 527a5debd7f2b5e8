// The drawn button, the picture scroll bar, the tray pictures and the tooltip window in each of
// their states: the pixels that tell the states apart. With QV_SHOT_DIR set the states are also
// written there as PNG sheets, for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <optional>

#include "controls/cls_tooltip.h"
#include "controls/drawn_pictures.h"
#include "controls/tray_notify.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "test_support.h"

namespace {

// Puts the self-drawn controls into one state after another, grabs each as an image and compares a
// few telling pixels with the colours that were set. The grabs also go into a Sheet, which writes
// PNG files on request and otherwise leaves the disk alone. Mouse states are produced by Send,
// which stores the pointer position in g_cursor before it delivers the event; XButton reads that
// position through the cursor source installed at the start of its test and removed at the end.
// The real mouse pointer therefore has no part in the button checks.
QPoint g_cursor;

// Moves the pretended cursor first and then delivers the event synchronously, so a handler that
// asks the cursor source sees the same point as the event carries. As in Qt, held is the set of
// buttons down after the event: a press includes its own button, a release does not.
void Send(QWidget* w, QEvent::Type t, QPoint local, Qt::MouseButton b, Qt::MouseButtons held)
{
    g_cursor = w->mapToGlobal(local);
    QMouseEvent e(t, QPointF(local), QPointF(g_cursor), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Lays pictures out in a row with captions under them and saves the sheet (and a 3x copy).
class Sheet {
public:
    void add(const QString& label, const QImage& img) { m_items.push_back({label, img}); }
    // Each column is as wide as its picture but at least 70 pixels, to leave room for the caption.
    // A single 80 x 24 picture gives a sheet of 10 + 80 + 10 = 100 by 24 + 30 + 14 = 68 pixels,
    // with the caption in rows 38 to 51. The two loops must use the same column width, or the last
    // pictures run off the sheet.
    QImage compose() const
    {
        const int pad = 10;
        int w = pad, h = 0;
        for (auto& it : m_items) {
            w += std::max(it.img.width(), 70) + pad;
            h = std::max(h, it.img.height());
        }
        QImage sheet(w, h + 3 * pad + 14, QImage::Format_RGB32);
        sheet.fill(QColor(0xFF, 0xFF, 0xFF));
        QPainter p(&sheet);
        // A size in pixels keeps the captions within their 14 rows whatever the screen's
        // resolution in dots per inch.
        QFont f;
        f.setPixelSize(10);
        p.setFont(f);
        int x = pad;
        for (auto& it : m_items) {
            p.drawImage(x, pad, it.img);
            p.setPen(Qt::black);
            p.drawText(QRect(x, pad + h + 4, std::max(it.img.width(), 70), 14), Qt::AlignLeft, it.label);
            x += std::max(it.img.width(), 70) + pad;
        }
        return sheet;
    }
    // Writes the sheet only when a shot folder is asked for.
    void save(const QString& name) const
    {
        if (!qEnvironmentVariableIsSet("QV_SHOT_DIR"))
            return;
        const QImage img = compose();
        const QString dir = qvtest::ShotDir();
        ASSERT_TRUE(img.save(dir + "/" + name + ".png"));
        // Fast transformation repeats pixels instead of blending them, so single-pixel edges stay
        // sharp in the enlarged copy.
        ASSERT_TRUE(img.scaled(img.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(dir + "/" + name + "_x3.png"));
        // each state alone, enlarged 4 times, for a close look
        QDir().mkpath(dir + "/" + name);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const QImage& one = m_items[i].img;
            // The index is padded to two digits (00.png, 01.png), so the files sort in the order
            // in which the states were added.
            ASSERT_TRUE(one.scaled(one.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                            .save(QString("%1/%2/%3.png").arg(dir, name).arg(i, 2, 10, QChar('0'))));
        }
    }

private:
    struct Item {
        QString label;
        QImage img;
    };
    std::vector<Item> m_items;
};

// Renders the widget with its children into an image of its own. Siblings that cover it in the
// host do not show, which lets the tests pile several controls on the same spot.
QImage Snap(QWidget* w)
{
    return w->grab().toImage();
}
QColor At(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y);
}
using qvdraw::ToQColor;

TEST(RenderDrawn, XButtonStates)
{
    XButton::SetCursorSource([] { return g_cursor; });
    QWidget host;
    host.resize(400, 100);
    // The buttons belong to host and are deleted with it. They share one place and one set of
    // colours, so a test changes just what its state needs.
    auto make = [&host] {
        auto* b = new XButton(&host);
        b->setGeometry(10, 10, 80, 24);
        b->setBackColor(qvdraw::RGBValue(0xF5, 0xF5, 0xF5));
        b->setMouseOnColor(qvdraw::RGBValue(0xE5, 0xF1, 0xFB));
        b->setMouseDownColor(qvdraw::RGBValue(0xCC, 0xE4, 0xF7));
        b->setStyle3DColor1(0xFCF2EB);
        b->setStyle3DColor2(0x808080);
        b->setForeColor(0x333333);
        b->setCaption(QString::fromUtf8("手机配件"));
        b->show();
        return b;
    };
    host.show();
    Sheet sheet;
    XButton* b = make();
    b->SetButton();
    // Fill at (3, 3), clear of the caption; edges at the corners.
    auto looks = [](const QImage& img, QColor fill, std::optional<QColor> topLeft, std::optional<QColor> bottomRight) {
        EXPECT_EQ(At(img, 3, 3), fill);
        if (topLeft) {
            EXPECT_EQ(At(img, 0, 5), *topLeft);
        }
        if (bottomRight) {
            EXPECT_EQ(At(img, img.width() - 1, 5), *bottomRight);
        }
    };
    const QImage plain = Snap(b);
    sheet.add("plain", plain);
    // At rest the left edge has the colour of the face: no raised border yet.
    looks(plain, ToQColor(qvdraw::RGBValue(0xF5, 0xF5, 0xF5)), ToQColor(qvdraw::RGBValue(0xF5, 0xF5, 0xF5)),
          std::nullopt);
    Send(b, QEvent::MouseMove, {20, 10}, Qt::NoButton, Qt::NoButton);
    const QImage hover = Snap(b);
    sheet.add("hover", hover);
    looks(hover, ToQColor(qvdraw::RGBValue(0xE5, 0xF1, 0xFB)), ToQColor(0xFCF2EB), ToQColor(0x808080));  // raised
    Send(b, QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton, Qt::LeftButton);
    const QImage pressed = Snap(b);
    sheet.add("pressed", pressed);
    // Same two edge colours as in the hover state, but swapped: the dark one is now on the left.
    looks(pressed, ToQColor(qvdraw::RGBValue(0xCC, 0xE4, 0xF7)), ToQColor(0x808080), ToQColor(0xFCF2EB));  // sunken
    Send(b, QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton);
    const QImage released = Snap(b);
    sheet.add("released", released);
    // The pointer is still at (20, 10), yet after the release the face is back to the plain colour
    // and not to the hover colour.
    looks(released, ToQColor(qvdraw::RGBValue(0xF5, 0xF5, 0xF5)), std::nullopt, std::nullopt);
    b->setEnabled(false);
    const QImage disabled = Snap(b);
    sheet.add("disabled", disabled);
    EXPECT_NE(disabled, released) << "the disabled caption is drawn grey and embossed";

    XButton* sel = make();
    sel->setBackColor(qvdraw::RGBValue(0x1E, 0x78, 0xD2));  // a host marks the selected category
    sel->setForeColor(0xFFFFFF);
    sel->SetButton();
    sheet.add("selected", Snap(sel));
    EXPECT_EQ(At(Snap(sel), 3, 3), ToQColor(qvdraw::RGBValue(0x1E, 0x78, 0xD2)));

    XButton* frame1 = make();
    frame1->setStyleColor(0xC0A080);
    frame1->setIfDraw(true);
    sheet.add("frame", Snap(frame1));
    // One point on each side of the 80 x 24 button: left, right, top and bottom, away from the
    // corners.
    for (QPoint p : {QPoint(0, 5), QPoint(79, 5), QPoint(40, 0), QPoint(40, 23)})
        EXPECT_EQ(At(Snap(frame1), p.x(), p.y()), ToQColor(0xC0A080))
            << "one-colour frame at " << p.x() << "," << p.y();
    XButton* frame2 = make();
    frame2->setStyleColor(0xFFFFFF);
    frame2->setStyleColor2(0x808080);
    frame2->setIfDraw(true);
    sheet.add("frame 2 col", Snap(frame2));
    EXPECT_EQ(At(Snap(frame2), 0, 5), ToQColor(0xFFFFFF)) << "left and top in StyleColor";
    EXPECT_EQ(At(Snap(frame2), 79, 5), ToQColor(0x808080)) << "right and bottom in StyleColor2";
    EXPECT_EQ(At(Snap(frame2), 40, 23), ToQColor(0x808080));

    // The fold and close buttons are drawn for the sheet, to judge by eye how a single glyph sits
    // in a small square.
    XButton* fold = make();
    fold->setGeometry(10, 10, 20, 20);
    fold->setCaption(QString::fromUtf8("▼"));
    fold->SetButton();
    sheet.add("fold ▼", Snap(fold));

    XButton* close = make();
    close->setGeometry(10, 10, 24, 22);
    QFont f = close->font();
    f.setPointSize(12);
    close->setFont(f);
    close->setCaption(QString::fromUtf8("×"));
    close->SetButton();
    sheet.add("close ×", Snap(close));

    const QPixmap pic = qvdraw::TipTitleIcon(1);
    XButton* side = make();
    side->setGeometry(10, 10, 110, 30);
    side->setPicture(pic);
    sheet.add("pic + caption", Snap(side));
    {
        // Side by side: picture, caption, with equal gaps (W - pw - tw) / 3 before, between and after.
        const double tw = QFontMetrics(side->font()).horizontalAdvance(side->Caption());
        // tw is a double, so the division keeps its fraction until the rounding. With a 16-pixel
        // picture and a 48-pixel caption the gap would be 46 / 3 = 15.33, so 15.
        const int gap = qvdraw::RoundHalfEven((110 - pic.width() - tw) / 3);
        // The divisor 2.0 keeps the half pixel of an odd remainder for the rounding; an integer 2
        // would cut it off beforehand.
        const int top = qvdraw::RoundHalfEven((30 - pic.height()) / 2.0);
        const QImage face = Snap(side);
        EXPECT_EQ(face.copy(gap, top, pic.width(), pic.height()), [&] {
            // The expected patch is the picture painted over the face colour, because transparent
            // parts of the picture let the face show through.
            QImage expected(pic.size(), QImage::Format_RGB32);
            expected.fill(ToQColor(qvdraw::RGBValue(0xF5, 0xF5, 0xF5)));
            QPainter p(&expected);
            p.drawPixmap(0, 0, pic);
            // QImage compares unequal when the formats differ, even with the same pixels, so the
            // patch takes the format of the grab.
            return expected.convertToFormat(face.format());
        }()) << "the picture lies at the first gap, vertically centred";
    }
    XButton* stacked = make();
    stacked->setGeometry(10, 10, 80, 44);
    stacked->setStyle(1);
    stacked->setPicture(pic);
    sheet.add("stacked", Snap(stacked));
    const QImage stackedOn = Snap(stacked);
    // The same button is grabbed before and after disabling, so the two images can be compared
    // pixel by pixel.
    stacked->setEnabled(false);
    const QImage stackedOff = Snap(stacked);
    sheet.add("stacked off", stackedOff);
    {
        // The disabled picture is a grey copy: every pixel that differs from the face is grey.
        const int px = qvdraw::RoundHalfEven((80 - pic.width()) / 2.0);
        bool anyPicture = false;
        // The walk covers the full height in the picture's columns, so whatever the disabled
        // caption draws there must be grey too.
        for (int y = 0; y < 44; ++y)
            for (int x = px; x < px + pic.width(); ++x) {
                const QColor c = At(stackedOff, x, y);
                // Untouched face pixels are skipped. They are grey themselves and would say
                // nothing about the picture.
                if (c == ToQColor(qvdraw::RGBValue(0xF5, 0xF5, 0xF5)))
                    continue;
                anyPicture |= At(stackedOn, x, y) != c;
                EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x << "," << y;
            }
        EXPECT_TRUE(anyPicture) << "the disabled picture differs from the enabled one";
    }
    sheet.save("xbutton_states");
    // The cursor source is set for the class, not for one button, so it is removed here; otherwise
    // later tests would go on reading g_cursor.
    XButton::SetCursorSource(nullptr);
}

TEST(RenderDrawn, VertScrollStates)
{
    QWidget host;
    host.resize(200, 200);
    host.show();
    Sheet sheet;
    auto make = [&host] {
        auto* bar = new VertScroll(&host);
        bar->setGeometry(0, 0, 14, 122);
        bar->show();
        return bar;
    };
    // The thumb lies where the value says: its picture starts at value% of the travel
    // (122 - 30 pixels); the track shows elsewhere. Beside the 13-pixel picture, the thumb's
    // 14th column shows its back colour.
    const QImage thumbPicture = qvdraw::ScrollThumb().toImage();
    // Samples the middle of the 30-pixel thumb, then a row it cannot cover: with top 46 it fills
    // rows 46 to 75 and row 110 is track, with top 92 it fills rows 92 to 121 and row 10 is track.
    // Column 13 lies just right of the picture, where the back colour shows.
    auto thumbAt = [&](const QImage& img, int top, QColor back) {
        EXPECT_EQ(At(img, 6, top + 15), thumbPicture.pixelColor(6, 15)) << "thumb picture at top " << top;
        EXPECT_EQ(At(img, 13, top + 15), back) << "thumb back at top " << top;
        const int away = top < 60 ? 110 : 10;
        EXPECT_NE(At(img, 13, away), back) << "the track, not the thumb, at row " << away;
    };
    VertScroll* top = make();
    sheet.add("top", Snap(top));
    thumbAt(Snap(top), 0, ToQColor(0xC0C0C0));
    struct {
        int value;
        int topPx;
    } places[] = {{50, 46}, {100, 92}};
    // The travel is 122 - 30 = 92 pixels, so value 50 puts the thumb at row 46 and value 100 at
    // row 92, flush with the bottom.
    for (auto place : places) {
        VertScroll* bar = make();
        bar->SetValue(place.value);
        EXPECT_EQ(bar->Value(), place.value);
        sheet.add(QString::number(place.value), Snap(bar));
        thumbAt(Snap(bar), place.topPx, ToQColor(0xC0C0C0));
    }
    VertScroll* pressed = make();
    pressed->SetValue(30);
    // The thumb is a child widget found by its object name, so this test depends on that name
    // staying the same in the control.
    QWidget* thumb = pressed->findChild<QWidget*>("Image2");
    Send(thumb, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sheet.add("pressed", Snap(pressed));
    // 30% of 92 is 27.6, not a whole row, so the place is read from the thumb itself. What is
    // checked here is the back colour, darker while the button is held.
    thumbAt(Snap(pressed), thumb->y(), ToQColor(0x646464));
    Send(thumb, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    thumbAt(Snap(pressed), thumb->y(), ToQColor(0xC0C0C0));
    sheet.save("vert_scroll_states");

    Sheet pics;
    // Indexed by picture number. If kPictureCount grows, the new entries are default QSize values,
    // which are invalid and match no pixmap, so the test fails until their sizes are added.
    const QSize sizes[VertScroll::kPictureCount] = {{15, 174}, {15, 15}, {15, 58}, {15, 15},
                                                    {15, 15},  {13, 30}, {15, 15}};
    for (int i = 0; i < VertScroll::kPictureCount; ++i) {
        pics.add(QString("Picture%1").arg(i), VertScroll::DefaultPicture(i).toImage());
        EXPECT_EQ(VertScroll::DefaultPicture(i).size(), sizes[i]) << "Picture" << i;
    }
    // Pictures 1 and 4 have the same size, as have 3 and 6, so a difference cannot come from the
    // dimensions.
    EXPECT_NE(VertScroll::DefaultPicture(1).toImage(), VertScroll::DefaultPicture(4).toImage())
        << "the up arrow's hot look";
    EXPECT_NE(VertScroll::DefaultPicture(3).toImage(), VertScroll::DefaultPicture(6).toImage())
        << "the down arrow's hot look";
    pics.save("vert_scroll_pictures");
}

TEST(RenderDrawn, TrayPictures)
{
    trayNotify tray;
    Sheet sheet;
    sheet.add("control", tray.ControlPicture().toImage());
    sheet.add("tray icon", qvdraw::TrayIconPicture().toImage());
    // Shrunk to 16 x 16 for the sheet, to see whether the icon stays readable at that size.
    QImage small = qvdraw::TrayIconPicture().toImage().scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    sheet.add("icon 16", small);
    EXPECT_EQ(tray.ControlPicture().size(), QSize(32, 32));
    EXPECT_EQ(qvdraw::TrayIconPicture().size(), QSize(32, 32));
    EXPECT_NE(tray.ControlPicture().toImage(), qvdraw::TrayIconPicture().toImage())
        << "the control's own picture is not the icon it puts in the notification area";
    sheet.save("tray_pictures");
}

TEST(RenderDrawn, TooltipLooks)
{
    QWidget host;
    host.resize(200, 100);
    host.show();
    Sheet sheet;
    // Shows the tip and rebuilds how it looks on screen. The grab is a full rectangle that ignores
    // the window mask, so the mask is applied as a clip over a grey ground; where the window is
    // cut away, the grey stays visible. A window without a mask is drawn whole, since an empty
    // clip region would hide everything.
    auto snapTip = [&sheet](TipWindow* w, const QString& label) {
        w->ShowAt(QPoint(300, 300), false);
        QImage img(w->size(), QImage::Format_RGB32);
        img.fill(QColor(0xD0, 0xD0, 0xD0));  // what lies behind the window
        QPainter p(&img);
        if (!w->mask().isEmpty())
            p.setClipRegion(w->mask());
        p.drawImage(0, 0, Snap(w));
        // Painting has to end before the image is stored and returned.
        p.end();
        sheet.add(label, img);
        return img;
    };
    clsTooltip tip;
    tip.setStyle(1);
    tip.setTopMost(1);
    tip.setTipText(QString::fromUtf8("这是一条没有显示完整的长文本：快递单号查询"));
    tip.Create(&host);
    const QImage balloon = snapTip(tip.Window(), "balloon");
    EXPECT_EQ(At(balloon, 0, balloon.height() - 1), QColor(0xD0, 0xD0, 0xD0)) << "rounded: the corner is cut";
    // Title and icon are set after Create, so the next picture also shows that a change reaches a
    // tip that already exists.
    tip.setTitle(QString::fromUtf8("提示"));
    tip.setIcon(1);
    const QImage titled = snapTip(tip.Window(), "balloon + title");
    EXPECT_GT(titled.height(), balloon.height()) << "the title line adds height";
    QImage icons[3];
    for (int icon = 1; icon <= 3; ++icon) {
        tip.setIcon(icon);
        // The title stays the same through the loop, so the icon is the one setting that changes
        // between these pictures.
        icons[icon - 1] = snapTip(tip.Window(), icon == 1 ? "information" : icon == 2 ? "warning" : "error");
    }
    EXPECT_NE(icons[0], icons[1]);
    EXPECT_NE(icons[1], icons[2]);
    clsTooltip rect;
    rect.setStyle(0);
    rect.setTipText("A plain rectangular tip");
    rect.Create(&host);
    const QImage plain = snapTip(rect.Window(), "rectangle");
    // The ground is still grey 0xD0 here, so any other colour in column 0 means that the tip
    // reaches its left edge.
    EXPECT_NE(At(plain, 0, plain.height() / 2), QColor(0xD0, 0xD0, 0xD0)) << "square: the edge is the tip's own";
    rect.setBackColor(0xE1FFFF);
    rect.setForeColor(0x800000);
    const QImage coloured = snapTip(rect.Window(), "colours");
    EXPECT_EQ(At(coloured, 0, 0), ToQColor(0x800000)) << "the frame in the text colour";
    // Two pixels in from the left and the bottom: inside the frame and clear of the text.
    EXPECT_EQ(At(coloured, 2, coloured.height() - 3), ToQColor(0xE1FFFF)) << "the back colour";
    // The sheet holds copies of the images, so the tips can go before it is saved.
    tip.Destroy();
    rect.Destroy();
    sheet.save("tooltip_looks");
}

}  // namespace
