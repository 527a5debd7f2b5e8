// The picture strips and their cutting into cells, and every skinned control in each of its
// states showing the cell that state selects. With QV_SHOT_DIR set the states are also written
// there (one file per state and one sheet, scaled 3x), for a look by eye.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "controls/skin_strips.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "controls/xp_option_button.h"
#include "test_support.h"
#include "test_xp_support.h"

using namespace xptest;

// The strip is painted so that each cell's colour is its own index, which means a cell cut from
// the wrong place or numbered in the wrong order shows up as a wrong red value.
TEST(PictureClip, CutsCellsRowByRow)
{
    // Pixel (4, 2), for example, lies in row 1, column 2, so its red value is 1 * 3 + 2 = 5, the
    // last cell.
    QImage strip(6, 4, QImage::Format_RGB32);
    // 2 rows x 3 columns of 2 x 2 cells, cell n painted with colour n.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            strip.setPixel(x, y, qRgb((y / 2) * 3 + x / 2, 0, 0));
    // Rows come before columns in the arguments; swapped, the cells would be 3 x 1 pixels instead
    // of 2 x 2.
    const PictureClip clip(strip, 2, 3);
    EXPECT_EQ(clip.cellCount(), 6);
    EXPECT_EQ(clip.cellSize(), QSize(2, 2));
    for (int n = 0; n < 6; ++n) {
        const QImage cell = clip.cell(n);
        // A fatal check, because the pixel reads below need a cell of this size.
        ASSERT_EQ(cell.size(), QSize(2, 2));
        EXPECT_EQ(qRed(cell.pixel(0, 0)), n);
        // Together with the opposite corner above, this catches a cut that is shifted by one pixel
        // in either direction.
        EXPECT_EQ(qRed(cell.pixel(1, 1)), n);
    }
    // An index one past the end or below zero gives a null image instead of wrapping round to
    // another cell.
    EXPECT_TRUE(clip.cell(6).isNull());
    EXPECT_TRUE(clip.cell(-1).isNull());
}

TEST(SkinStrips, LayoutsAndKeyColours)
{
    const PictureClip& faces = CmdButtonFaces();
    // Five faces side by side in one row: 5 x 18 = 90 pixels wide and 21 high.
    EXPECT_EQ(faces.picture().size(), QSize(90, 21));
    EXPECT_EQ(faces.cellSize(), QSize(18, 21));
    for (int n = 0; n < 5; ++n) {
        const QImage cell = faces.cell(n);
        EXPECT_EQ(qAlpha(cell.pixel(0, 0)), 0) << "rounded corner, cell " << n;
        EXPECT_EQ(qAlpha(cell.pixel(9, 0)), 255) << "border, cell " << n;
        // The fill (inner 12 x 15) does not change across a row, so it stretches cleanly.
        EXPECT_EQ(cell.pixel(3, 10), cell.pixel(14, 10)) << n;
    }
    // Column 1 is where the coloured band runs down the left side, outside the fill that starts at
    // column 3.
    EXPECT_NE(faces.cell(3).pixel(1, 10), faces.cell(0).pixel(1, 10)) << "hover band differs from normal";
    EXPECT_NE(faces.cell(4).pixel(1, 10), faces.cell(0).pixel(1, 10)) << "focus band differs from normal";

    const PictureClip& boxes = CheckBoxPictures();
    EXPECT_EQ(boxes.picture().size(), QSize(13, 156));
    EXPECT_EQ(boxes.cellCount(), 12);
    // The cells are three values of four looks each: n / 4 is the value and n % 4 the look, with
    // look 3 the disabled one. Cell 7 is thus value 1, disabled, and has the grey frame.
    for (int n = 0; n < 12; ++n) {
        const QImage cell = boxes.cell(n);
        const QColor frame = n % 4 == 3 ? QColor(206, 206, 189) : QColor(24, 82, 132);
        EXPECT_EQ(cell.pixelColor(0, 6), frame) << n;
        EXPECT_EQ(cell.pixelColor(12, 12), frame) << n;
        const QColor mark = cell.pixelColor(6, 8);  // on the tick and inside the square
        // Cells 0 to 3 belong to value 0 and must show no green mark. From cell 4 on the mark is
        // green, except in cells 7 and 11, where it takes the grey of the disabled frame.
        if (n >= 4)
            EXPECT_EQ(mark, n % 4 == 3 ? QColor(206, 206, 189) : QColor(33, 165, 33)) << n;
        else
            EXPECT_NE(mark, QColor(33, 165, 33)) << n;
    }

    const PictureClip& radios = RadioButtonPictures();
    // Eight pictures of 13 x 13 stacked in one column: two values of four looks, 8 x 13 = 104.
    EXPECT_EQ(radios.picture().size(), QSize(13, 104));
    for (int n = 0; n < 8; ++n) {
        const QImage cell = radios.cell(n);
        EXPECT_EQ(qAlpha(cell.pixel(0, 0)), 0) << "transparent corner, picture " << n;
        EXPECT_EQ(qAlpha(cell.pixel(12, 12)), 0) << n;
        EXPECT_EQ(qAlpha(cell.pixel(6, 6)), 255) << n;
    }
}

namespace {

struct Shot {
    // Serves as the caption on the sheet and, with its spaces turned into underscores, as part of
    // the file name.
    QString name;
    QImage image;
};

QImage Scaled(const QImage& img, int k)
{
    // The fast transformation repeats pixels without smoothing, so each source pixel becomes a
    // sharp k x k block.
    return img.scaled(img.size() * k, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool ShotsWanted()
{
    return qEnvironmentVariableIsSet("QV_SHOT_DIR");
}

// Lays the shots out row by row in equal cells sized for the largest shot, each under its name.
// Does nothing when no shots are wanted; `columns` must be above zero because it is a divisor.
void SaveSheet(const QString& file, const QList<Shot>& shots, int columns)
{
    if (!ShotsWanted())
        return;
    constexpr int k = 3;
    int cellW = 0, cellH = 0;
    for (const Shot& s : shots) {
        cellW = qMax(cellW, s.image.width() * k);
        cellH = qMax(cellH, s.image.height() * k);
    }
    // Room around the picture: 8 pixels on each side, and in height 4 above the caption, 20 for
    // the caption and 6 below the picture.
    cellW += 16;
    cellH += 30;
    // Rounds up so that a last, partly filled row still gets space: 12 shots in 4 columns give (12
    // + 3) / 4 = 3 rows.
    const int rows = (int(shots.size()) + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(0xFB, 0xFD, 0xFE));
    QPainter p(&sheet);
    for (int i = 0; i < shots.size(); ++i) {
        // With 5 columns, shot 7 lands in column 2 of row 1.
        const int x = (i % columns) * cellW + 8, y = (i / columns) * cellH + 4;
        p.setPen(Qt::darkGray);
        p.drawText(QRect(x, y, cellW - 16, 18), Qt::AlignLeft, shots[i].name);
        p.drawImage(x, y + 20, Scaled(shots[i].image, k));
    }
    p.end();
    EXPECT_TRUE(sheet.save(qvtest::ShotDir() + "/" + file));
}

struct ShotHost : Host {
    ShotHost()
    {
        // Makes the widget fill itself with the palette's window colour, which is then what shows
        // through the transparent corners of a control in a grab.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0xFB, 0xFD, 0xFE));  // the dialogs' background
        setPalette(pal);
        QFont f(QStringLiteral("Tahoma"));
        // A size in pixels, not points, keeps the text the same height whatever the screen's
        // resolution.
        f.setPixelSize(12);
        setFont(f);
    }
    // The control as it shows in its window, with the window's background behind it.
    QImage grabOf(QWidget* w) { return grab(w->geometry()).toImage(); }
};

}  // namespace

TEST(SkinShots, CommandButtonStates)
{
    // The host owns the buttons created below as its children and deletes them when the test ends.
    ShotHost host;
    auto* small = new XPCmdButton(QStringLiteral("btnComfirm"), &host);
    small->setCaption(QStringLiteral("确定"));
    small->setGeometry(10, 10, 50, 22);
    auto* wide = new XPCmdButton(QStringLiteral("btnQuery"), &host);
    wide->setCaption(QStringLiteral("查询(&Q)"));
    wide->setGeometry(10, 50, 103, 24);
    // Parks the cursor in the far corner of the 400 x 300 window before it is shown, so that
    // neither button starts out hovered.
    CursorAt(&host, {380, 280});
    host.showAndWait();
    // Takes the focus to the host, so that the first shot of a button is the normal look and not
    // the focused one.
    host.setFocus();

    // The face shows the cell of the state: its unscaled corner slices are the cell's own pixels
    // ((2, 1) lies on the band ring, (1, 10) on the left edge is stretched only vertically).
    auto showsCell = [&](XPCmdButton* b, const QImage& face, int cell) {
        // The face is stretched to the button's size, so the right side is compared by distance
        // from the edge: column 15 of the 18 wide cell matches width - 3, which is column 100 on
        // the 103 wide button.
        const QImage want = CmdButtonFaces().cell(cell);
        EXPECT_EQ(face.pixelColor(2, 1), want.pixelColor(2, 1)) << b->objectName().toStdString() << " cell " << cell;
        EXPECT_EQ(face.pixelColor(face.width() - 3, 1), want.pixelColor(15, 1)) << "cell " << cell;
        EXPECT_EQ(face.pixelColor(9, 0), want.pixelColor(9, 0)) << "border, cell " << cell;
    };
    QList<Shot> shots;
    // Each button runs through the same five looks in the same order, so shots 0 to 4 are the
    // small button's and 5 to 9 the wide one's. The strip's order differs: 0 normal, 1 pressed, 2
    // disabled, 3 hover, 4 focused.
    for (XPCmdButton* b : {small, wide}) {
        const QString n = b->objectName();
        const QPoint mid = b->rect().center();
        shots << Shot{n + " normal", host.grabOf(b)};
        showsCell(b, shots.back().image, 0);
        Move(b, mid);
        EXPECT_EQ(b->shownCell(), 3);
        shots << Shot{n + " hover", host.grabOf(b)};
        showsCell(b, shots.back().image, 3);
        // Keeps Qt from giving the button the focus when it is pressed; the focused look is
        // brought about separately below.
        b->setFocusPolicy(Qt::NoFocus);
        Press(b, mid);
        EXPECT_EQ(b->shownCell(), 1);
        shots << Shot{n + " pressed", host.grabOf(b)};
        showsCell(b, shots.back().image, 1);
        // Letting go outside the button ends the press and also leaves the pointer off it, so no
        // hover is left for the shots that follow.
        Release(b, {-20, -20});
        b->setFocusPolicy(Qt::StrongFocus);
        b->setState(1);
        EXPECT_EQ(b->shownCell(), 4);
        shots << Shot{n + " focused", host.grabOf(b)};
        showsCell(b, shots.back().image, 4);
        // Each state is undone before the next is set, so that the disabled shot does not also
        // carry the focused state.
        b->setState(0);
        b->setEnabled(false);
        shots << Shot{n + " disabled", host.grabOf(b)};
        showsCell(b, shots.back().image, 2);
        b->setEnabled(true);
    }
    // The five looks differ where a user sees them.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            EXPECT_NE(shots[i].image, shots[j].image)
                << shots[i].name.toStdString() << " vs " << shots[j].name.toStdString();
    if (ShotsWanted()) {
        for (const Shot& s : shots)
            EXPECT_TRUE(Scaled(s.image, 3)
                            .save(qvtest::ShotDir() + "/xp_cmd_button_" + QString(s.name).replace(' ', '_') + ".png"));
    }
    // Five columns put each button's looks on a row of their own.
    SaveSheet("xp_cmd_button_sheet.png", shots, 5);
}

TEST(SkinShots, CheckBoxAndOptionButtonStates)
{
    ShotHost host;
    auto* chk = new XPCheckBox(QStringLiteral("chkTop"), &host);
    chk->setCaption(QStringLiteral("总在最前"));
    // The bytes are those of the host's background, FB, FD, FE, in reverse order.
    chk->setBackColor(0xFEFDFB);
    chk->setGeometry(10, 10, 110, 20);
    auto* opt = new XPRadioButton(QStringLiteral("optSort"), &host);
    opt->setCaption(QStringLiteral("按名称"));
    opt->setBackColor(0xFEFDFB);
    opt->setGeometry(10, 50, 110, 20);
    CursorAt(&host, {380, 280});
    host.showAndWait();

    // The order matters: a look's place here is the offset added to 4 x value to find its picture.
    const char* looks[] = {"normal", "hover", "pressed", "disabled"};
    // The glyph shows picture 4 x value + look: the check box's cells are opaque and show
    // whole; the option button's round pictures are compared inside the circle.
    auto showsPicture = [](XPSkinToggle* t, const QImage& shot, const PictureClip& clip, int index) {
        const QImage want = clip.cell(index).convertToFormat(QImage::Format_ARGB32);
        // Cuts the 13 x 13 glyph out of the shot of the whole control, so that its pixels line up
        // with those of the strip's cell.
        const QImage glyph = shot.copy(t->glyphRect().topLeft().x(), t->glyphRect().topLeft().y(), 13, 13);
        for (QPoint p : {QPoint(6, 6), QPoint(3, 6), QPoint(6, 2), QPoint(9, 9)})
            EXPECT_EQ(glyph.pixelColor(p), want.pixelColor(p))
                << t->objectName().toStdString() << " picture " << index << " at " << p.x() << "," << p.y();
        // The clip is recognised by its address, so callers must pass the very object that
        // CheckBoxPictures() returns and not a copy.
        if (&clip == &CheckBoxPictures()) {
            // Both sides go to a format without alpha, so that only the colours decide.
            EXPECT_EQ(glyph.convertToFormat(QImage::Format_RGB32), want.convertToFormat(QImage::Format_RGB32)) << index;
        }
    };
    // Takes the four looks of one value in strip order. The control has to come in enabled, with
    // the pointer elsewhere, and it is left that way, so calls can follow one another.
    auto shootLooks = [&](XPSkinToggle* t, int value, const PictureClip& clip, const QString& prefix,
                          QList<Shot>& shots) {
        const QPoint glyph = t->glyphRect().topLeft() + QPoint(6, 6);
        shots << Shot{prefix + " " + looks[0], host.grabOf(t)};
        showsPicture(t, shots.back().image, clip, 4 * value + 0);
        Move(t, glyph);
        shots << Shot{prefix + " " + looks[1], host.grabOf(t)};
        showsPicture(t, shots.back().image, clip, 4 * value + 1);
        // The middle button gives the pressed look while the value stays as it is; the disabled
        // shot below still expects a picture of the same value.
        Press(t, glyph, Qt::MiddleButton);
        shots << Shot{prefix + " " + looks[2], host.grabOf(t)};
        showsPicture(t, shots.back().image, clip, 4 * value + 2);
        // Released off the control, so that the next call's first shot finds it without hover.
        Release(t, {-30, -30}, Qt::MiddleButton);
        t->setEnabled(false);
        shots << Shot{prefix + " " + looks[3], host.grabOf(t)};
        showsPicture(t, shots.back().image, clip, 4 * value + 3);
        t->setEnabled(true);
    };
    QList<Shot> boxShots, optShots;
    // Values 0 to 2 with four looks reach all twelve pictures; the last is 4 * 2 + 3 = 11.
    for (int v = 0; v <= 2; ++v) {
        chk->setValue(v);
        shootLooks(chk, v, CheckBoxPictures(), QString("value %1").arg(v), boxShots);
    }
    for (bool v : {false, true}) {
        opt->setValue(v);
        // False and True select pictures 0 to 3 and 4 to 7.
        shootLooks(opt, v ? 1 : 0, RadioButtonPictures(), v ? "True" : "False", optShots);
    }
    // The comparisons above run in either case; only the writing of files depends on the variable.
    if (!ShotsWanted())
        return;
    // The name is copied because replace() changes the string in place; "value 1 hover" becomes
    // xp_check_box_value_1_hover.png.
    for (const Shot& s : boxShots)
        EXPECT_TRUE(
            Scaled(s.image, 3).save(qvtest::ShotDir() + "/xp_check_box_" + QString(s.name).replace(' ', '_') + ".png"));
    for (const Shot& s : optShots)
        EXPECT_TRUE(Scaled(s.image, 3)
                        .save(qvtest::ShotDir() + "/xp_option_button_" + QString(s.name).replace(' ', '_') + ".png"));
    // Four columns give one row per value: three rows here and two for the option button.
    SaveSheet("xp_check_box_sheet.png", boxShots, 4);
    SaveSheet("xp_option_button_sheet.png", optShots, 4);

    // The strips themselves, enlarged.
    EXPECT_TRUE(Scaled(CmdButtonFaces().picture(), 8).save(qvtest::ShotDir() + "/xp_strip_cmd_button.png"));
    EXPECT_TRUE(Scaled(CheckBoxPictures().picture(), 8).save(qvtest::ShotDir() + "/xp_strip_check_box.png"));
    EXPECT_TRUE(Scaled(RadioButtonPictures().picture(), 8).save(qvtest::ShotDir() + "/xp_strip_option_button.png"));
}
