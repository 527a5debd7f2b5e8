// XPButton's faces: every style in every state (up, hover, down, disabled, focused, default,
// latched; with and without a picture), each checked against the geometry it must have: frame
// and ring colours on their edges, corner pixels, gradient ends and direction, nothing painted
// outside the window's shape, the caption only inside its rectangle, the picture at its place,
// and the see-through style showing its host. With QV_SHOT_DIR set the faces are also written
// there as one PNG sheet, a row per style, for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <memory>

#include "controls/xp_button.h"
#include "test_support.h"

using namespace xpbutton;
using qvdraw::RGBValue;

namespace {

// Most coordinates below are derived from these two. W is odd, so W / 2 = 63 is the exact middle
// column with 63 pixels on either side, while the last row is H - 1 = 29 and the last column W - 1
// = 126.
constexpr int W = 127, H = 30;
// Face images count from the button's corner and host images from the host's, so a face pixel (x,
// y) is compared with the host pixel (10 + x, 10 + y). Leaving the offset out would shift the
// checkerboard's phase too, since 10 is not a multiple of its cell size.
const QPoint kAt(10, 10);  // the button's place in its host

// The host paints a checkerboard, so that what shows through is told apart from the face.
OleColor HostPattern(int x, int y)
{
    // Cells are 4 x 4 pixels. The button's corner at host (10, 10) lies in cell (2, 2), whose sum
    // 4 is even, so it is dark green; two pixels to the right, (12, 10) is in cell (3, 2), sum 5,
    // and is bright green.
    return ((x / 4 + y / 4) % 2) ? RGBValue(0, 255, 0) : RGBValue(0, 110, 0);
}

struct PatternHost : QWidget {
    // The same margin is left on all four sides, so paint that strays over any edge of the button
    // would land on pattern pixels.
    PatternHost() { resize(W + 2 * kAt.x(), H + 2 * kAt.y()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                p.setPen(QColor(ToRgb(HostPattern(x, y))));
                p.drawPoint(x, y);
            }
    }
};

// The order is part of the contract: a value indexes kStateNames and is also the sheet column of
// the face without a picture, with 7 + value for the one with it. A new state has to be added to
// both lists, and the sevens and fourteens below have to follow.
enum State {
    Up,
    Hovered,
    Down,
    Disabled,
    Focused,
    Default,
    Latched,
};
const char* const kStateNames[] = {"up", "hover", "down", "disabled", "focused", "default", "latched"};

// A 16 x 16 red picture in a two-pixel frame of the mask colour.
QPixmap Picture()
{
    QImage img(16, 16, QImage::Format_RGB32);
    // The grey frame is what must vanish when the button draws the picture, so the tests read a
    // frame pixel to see whether the face shows there.
    img.fill(QColor(192, 192, 192));
    // The red block covers pixels 2 to 13 both ways. The painter is a temporary that ends with
    // this statement, so painting on the image is finished before it is converted.
    QPainter(&img).fillRect(2, 2, 12, 12, QColor(255, 0, 0));
    return QPixmap::fromImage(img);
}

// The host owns the button as its Qt parent, so the button pointer is valid for as long as this
// Shot lives. Moving a Shot moves the unique_ptr and leaves the host where it is, so the pointer
// survives the return from Render.
struct Shot {
    QImage face;  // the face image
    QImage seen;  // the host as it shows, button included
    std::unique_ptr<PatternHost> host;
    XPButton* button = nullptr;
};

// Each call builds a new host and button, so no state or property carries over between shots, and
// two shots that differ in one argument can be compared pixel by pixel.
Shot Render(int type, State state, const QString& caption, bool picture)
{
    Shot s;
    s.host = std::make_unique<PatternHost>();
    auto* b = new XPButton(QStringLiteral("cmd"), s.host.get());
    s.button = b;
    b->setGeometry(QRect(kAt, QSize(W, H)));
    b->setButtonType(type);
    b->setColorScheme(CustomColors);
    b->setBackColor(RGBValue(180, 200, 220));
    // The hover back colour equals the normal one here, so a hovered face keeps the same base
    // colour. The test of hover colours sets a different value itself.
    b->setBackOver(RGBValue(180, 200, 220));
    b->setForeColor(RGBValue(10, 20, 30));
    b->setForeOver(RGBValue(200, 30, 30));
    b->setBackColorSecond(RGBValue(20, 40, 160));
    b->setBackOverSecond(RGBValue(240, 120, 0));
    b->setDownColor(RGBValue(250, 250, 10));
    b->setDownColorSecond(RGBValue(10, 10, 250));
    b->setBorderColor(RGBValue(120, 0, 120));
    b->setCaption(caption);
    if (picture)
        b->setPictureNormal(Picture());
    // The host is shown before the switch, so hover, press, focus and the rest act on a button
    // that is already visible.
    s.host->show();
    switch (state) {
    case Up: break;
    case Hovered: b->Hover(); break;
    case Down: b->DrawButton(2, true); break;
    case Disabled: b->setEnabled(false); break;
    case Focused: {
        // The event is sent directly and handled before sendEvent returns. Real keyboard focus
        // would also need the window to become active, which depends on the desktop the tests run
        // on.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(b, &in);
        break;
    }
    case Default: b->setDisplayAsDefault(true); break;
    case Latched:
        b->setCheckBoxBehaviour(true);
        b->setValue(true);
        break;
    }
    // The copy has pixels of its own, so a Shot keeps the face as it was here. Tests that change a
    // property afterwards must read FaceImage again instead of this member.
    s.face = b->FaceImage().copy();
    // Grabbing the host paints it together with its child, so this image also shows how the button
    // is clipped to its shape, which the face image alone cannot tell.
    s.seen = s.host->grab().toImage();
    return s;
}

OleColor At(const QImage& img, int x, int y)
{
    return FromRgb(img.pixel(x, y));
}

std::string Hex(OleColor c)
{
    // Colours are compared as text so that a failure prints readable hex. Red is the low byte and
    // comes last: RGBValue(250, 100, 50) prints as 3264FA. Sixteen characters hold the longest
    // 32-bit value, eight digits and the terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", c);
    return buf;
}

bool Near(OleColor a, OleColor b, int tolerance)
{
    // The tolerance applies to each channel separately, not to their sum. The channels are cast to
    // int before subtracting, since an unsigned difference below zero would wrap to a huge number.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance)
            return false;
    return true;
}

OleColor Lerp(OleColor a, OleColor b, double t)
{
    auto ch = [&](int shift) {
        // Signed values let a channel fall as well as rise. Halfway from (180, 200, 220) to (20,
        // 40, 160), red is 180 + (20 - 180) * 0.5 = 100 and the result is (100, 120, 190).
        const int x = int((a >> shift) & 255), y = int((b >> shift) & 255);
        return int(std::lround(x + (y - x) * t));
    };
    return RGBValue(ch(0), ch(8), ch(16));
}

// Pixels of two faces that differ, as one bounding rectangle (empty when none).
QRect Differences(const QImage& a, const QImage& b)
{
    // Uniting a null rectangle with a pixel gives that pixel's rectangle, so the first difference
    // starts the box. Both images must have the same size, because the loops take their bounds
    // from the first.
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

// The sheet written under QV_SHOT_DIR: a row per style, a column per state and picture.
class Sheet {
public:
    // A second image for the same style and column replaces the first.
    void Put(int type, int column, const QImage& img) { m_cells[{type, column}] = img; }
    void Save() const
    {
        if (!qEnvironmentVariableIsSet("QV_SHOT_DIR"))
            return;
        const int cw = W + 8, ch = H + 8, left = 30, top = 16;
        // Fourteen columns are seven states without and seven with the picture; sixteen rows are
        // styles 1 to 16. With cells of 135 x 38 the sheet is 30 + 14 * 135 = 1920 by 16 + 16 * 38
        // = 624 pixels.
        QImage sheet(left + 14 * cw, top + 16 * ch, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        QFont f;
        f.setPixelSize(9);
        p.setFont(f);
        p.setPen(Qt::black);
        for (int c = 0; c < 14; ++c)
            p.drawText(left + c * cw, 11, QString::fromLatin1(kStateNames[c % 7]) + (c >= 7 ? "+pic" : ""));
        // Styles count from 1 and rows from 0, hence the minus one. Cells that were not rendered,
        // as in a filtered run, simply stay white.
        for (const auto& [key, img] : m_cells) {
            p.drawText(2, top + (key.first - 1) * ch + 18, QString::number(key.first));
            p.drawImage(left + key.second * cw, top + (key.first - 1) * ch, img);
        }
        // The painter is ended by hand because it would otherwise stay active on the sheet until
        // the function returns, while the image is being saved and scaled.
        p.end();
        const QString dir = qvtest::ShotDir();
        ASSERT_TRUE(sheet.save(dir + "/xp_button.png"));
        // Fast transformation repeats pixels without blending, so each one becomes a 3 x 3 block
        // of its exact colour and single-pixel edges can be judged.
        ASSERT_TRUE(sheet.scaled(sheet.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(dir + "/xp_button_x3.png"));
    }

private:
    std::map<std::pair<int, int>, QImage> m_cells;
};

// GoogleTest makes a new fixture object for every parameter, so the cells are collected in this
// one static object that outlives them all.
Sheet& TheSheet()
{
    static Sheet sheet;
    return sheet;
}

}  // namespace

class RenderXPButton : public ::testing::TestWithParam<int> {
public:
    // This runs once, after the last test of the suite, when all the styles that were run have put
    // in their faces. Saving from a test body would write a partly filled sheet.
    static void TearDownTestSuite() { TheSheet().Save(); }
};

// What every face shares: the window's shape hides everything outside it, the caption stays
// inside its rectangle, the latched face is the down face.
TEST_P(RenderXPButton, ShapeCaptionAndLatch)
{
    const int type = GetParam();
    // The expected shape depends on style and size but not on the state, so one region serves the
    // whole loop.
    const QRegion shape = ButtonRegion(type, W, H);
    for (State state : {Up, Hovered, Down, Disabled, Focused, Default, Latched}) {
        SCOPED_TRACE(kStateNames[state]);
        Shot with = Render(type, state, QStringLiteral("Go"), false);
        TheSheet().Put(type, state, with.face);
        Shot withPic = Render(type, state, QStringLiteral("Go"), true);
        TheSheet().Put(type, 7 + state, withPic.face);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int hx = kAt.x() + x, hy = kAt.y() + y;
                // Inside the shape the host must show exactly the face's pixel; outside it must
                // show its own checkerboard. This catches both a shape that is too small and one
                // that lets face pixels through.
                if (shape.contains(QPoint(x, y)))
                    ASSERT_EQ(Hex(At(with.seen, hx, hy)), Hex(At(with.face, x, y))) << x << "," << y;
                else
                    ASSERT_EQ(Hex(At(with.seen, hx, hy)), Hex(HostPattern(hx, hy)))
                        << "painted outside the shape at " << x << "," << y;
            }
        // These states have had their shape check and sheet images by now; the caption check below
        // covers the other four. Latched is compared with Down after the loop.
        if (state == Focused || state == Default || state == Latched)
            continue;
        // The same button without its text: whatever differs between the two faces is the
        // caption's ink, including any shadow copies, and the style's own drawing cancels out.
        Shot without = Render(type, state, QString(), false);
        const QRect changed = Differences(with.face, without.face);
        const Edges rect = with.button->CaptionRect(), down = with.button->CaptionRectDown();
        // Plain draws no caption in any of the four states, HotGradient none when disabled. For
        // these the two faces must be equal, so there is no ink to hold against a rectangle.
        const bool silent = type == Plain || (type == HotGradient && state == Disabled);
        if (silent) {
            EXPECT_TRUE(changed.isEmpty()) << "no caption is drawn";
            continue;
        }
        ASSERT_FALSE(changed.isEmpty()) << "the caption is drawn";
        // Up faces draw in CaptionRect; down faces in CaptionRectDown, except SoftFramed, which draws
        // its own caption in CaptionRect, and Gloss, which draws a copy in each; disabled faces in both.
        QRect allowed = rect.ToRect() | down.ToRect();
        // When neither branch applies the union of both rectangles stays in force, which is the
        // case for disabled faces and for a pressed Gloss.
        if (state == Up || state == Hovered || (state == Down && type == SoftFramed))
            allowed = rect.ToRect();
        else if (state == Down && type != Gloss)
            allowed = down.ToRect();
        EXPECT_TRUE(allowed.contains(changed)) << "caption pixels " << changed.x() << "," << changed.y() << " "
                                               << changed.width() << "x" << changed.height() << " outside "
                                               << allowed.x() << "," << allowed.y() << " " << allowed.width() << "x"
                                               << allowed.height();
    }
    // Both shots carry a picture, so the comparison covers where the picture is drawn as well as
    // frame, fill and caption.
    const Shot down = Render(type, Down, QStringLiteral("Go"), true);
    const Shot latched = Render(type, Latched, QStringLiteral("Go"), true);
    EXPECT_EQ(latched.face, down.face) << "the latched face is the down face";
}

// The picture at its rectangle: in place at rest, one pixel down and right when pressed (not for
// SoftFramed and HotHighlight), as a silhouette when disabled.
TEST_P(RenderXPButton, PictureAtItsPlace)
{
    const int type = GetParam();
    struct Case {
        State state;
    };
    for (State state : {Up, Down, Disabled}) {
        SCOPED_TRACE(kStateNames[state]);
        const Shot s = Render(type, state, QStringLiteral("Go"), true);
        const QRect pic = s.button->PictureRect();
        ASSERT_EQ(pic.size(), QSize(16, 16));
        const SchemeColors& k = s.button->Colors();
        const OleColor red = RGBValue(255, 0, 0);
        int shift = 0;
        OleColor expected = red;
        if (state == Up && type == HotHighlight)
            expected = FromRgb(qRgb((2 * 255 + 0) / 3, 0, 0));  // blended over the face: checked below
        if (state == Down && type != SoftFramed && type != HotHighlight)
            shift = 1;
        // The silhouette takes the shadow colour except in two styles: ShadedBlue uses a fixed
        // grey and draws one pixel right and down, HotHighlight lightens or darkens the shadow
        // colour through ShiftColor.
        if (state == Disabled) {
            if (type == ShadedBlue) {
                shift = 1;
                expected = RGBValue(76, 76, 76);
            } else if (type == HotHighlight) {
                expected = ShiftColor(k.cShadow, 13, false, false);
            } else {
                expected = k.cShadow;
            }
        }
        // Picture pixel (2, 2) is the first red one and (0, 0) belongs to the masked frame.
        // Reading red at the block's very corner means a picture drawn one pixel too far right or
        // down would show the face there and fail.
        const QPoint inner = pic.topLeft() + QPoint(2 + shift, 2 + shift);
        const QPoint frame = pic.topLeft() + QPoint(shift, shift);
        if (state == Up && type == HotHighlight) {
            // Two thirds of the picture over one third of the face under it.
            const Shot bare = Render(type, state, QStringLiteral("Go"), false);
            // The face under the picture is read from a shot without one. The division is done in
            // integers per channel: over a face of (180, 200, 220) red becomes (510 + 180) / 3 =
            // 230, 200 / 3 = 66 and 220 / 3 = 73.
            const QRgb face = bare.face.pixel(inner);
            EXPECT_EQ(Hex(At(s.face, inner.x(), inner.y())),
                      Hex(FromRgb(qRgb((2 * 255 + qRed(face)) / 3, qGreen(face) / 3, qBlue(face) / 3))));
        } else {
            EXPECT_EQ(Hex(At(s.face, inner.x(), inner.y())), Hex(expected)) << "picture at " << inner.x() << ","
                                                                           << inner.y();
        }
        EXPECT_NE(Hex(At(s.face, frame.x(), frame.y())), Hex(RGBValue(192, 192, 192)))
            << "the mask colour lets the face show";
    }
}

// The range leaves out its end, so the parameters are 1 to 16, as many as the sheet has rows.
INSTANTIATE_TEST_SUITE_P(Styles, RenderXPButton, ::testing::Range(1, 17));

// Edge and corner pixels of each style, by state.
TEST(RenderXPButtonEdges, FramesRingsAndCorners)
{
    struct Probe {
        int type;
        State state;
        int x, y;
        // The expected colour is a function because many are derived from the button's own colour
        // set, which exists only once the probe's button has been rendered.
        std::function<OleColor(const SchemeColors&)> colour;
        const char* what;
    };
    // Wraps a literal colour in the signature the table needs, for edges whose colour does not
    // come from the colour set.
    auto fixed = [](OleColor c) { return [c](const SchemeColors&) { return c; }; };
    auto S = [](OleColor c, int n) { return ShiftColor(c, n, false, false); };
    const int mx = W / 2;
    // Edges are probed at their middle, away from the corners, where a style may cut or recolour
    // pixels. Row 0 is the outer ring, row 1 the next one in, and H - 1 and H - 2 are their
    // counterparts at the bottom. A shaded row y takes entry y - 1 of its shifts, so row 5 uses
    // index 4.
    const Probe probes[] = {
        {Framed3D, Up, mx, 0, [](auto& k) { return k.cDarkShadow; }, "dark frame"},
        {Framed3D, Up, mx, 1, [](auto& k) { return k.cHighlight; }, "bevel one pixel in"},
        {Framed3D, Down, mx, 1, [](auto& k) { return k.cShadow; }, "pressed bevel"},
        {Standard3D, Up, mx, 0, [](auto& k) { return k.cHighlight; }, "bevel on the edge"},
        {Standard3D, Up, mx, H - 1, [](auto& k) { return k.cDarkShadow; }, "bevel bottom"},
        {Standard3D, Default, mx, 0, [](auto& k) { return k.cDarkShadow; }, "default frame"},
        {Standard3D, Down, mx, 0, [](auto& k) { return k.cDarkShadow; }, "pressed bevel"},
        {ShadedBlue, Up, mx, 0, fixed(RGBValue(0, 60, 115)), "blue frame"},
        {ShadedBlue, Up, 1, 1, fixed(RGBValue(16, 77, 123)), "corner pixel"},
        {ShadedBlue, Hovered, mx, 1, fixed(RGBValue(255, 243, 206)), "hover ring y = 1"},
        {ShadedBlue, Hovered, mx, H - 2, fixed(RGBValue(231, 150, 0)), "hover ring bottom"},
        {ShadedBlue, Hovered, 1, H / 2, fixed(RGBValue(255, 178, 49)), "hover ring frame"},
        {ShadedBlue, Focused, mx, 2, fixed(RGBValue(189, 215, 247)), "focus ring y = 2"},
        {ShadedBlue, Default, W - 3, H / 2, fixed(RGBValue(181, 209, 240)), "focus ring side"},
        {ShadedBlue, Disabled, 1, 1, [](auto& k) { return ShiftColor(k.cFaceLit, -72, true, false); }, "corner"},
        {Rounded3D, Up, mx, 0, [](auto& k) { return k.cDarkShadow; }, "frame"},
        {Rounded3D, Up, 1, 1, [](auto& k) { return k.cDarkShadow; }, "corner"},
        {Rounded3D, Up, W - 2, H / 2, [](auto& k) { return k.cShadow; }, "right relief"},
        {Rounded3D, Down, mx, 1, [S](auto& k) { return S(k.cShadow, -64); }, "pressed ring"},
        {SoftFramed, Up, mx, 0, [S](auto& k) { return S(k.cShadow, -26); }, "outer frame"},
        {SoftFramed, Up, mx, 1, [](auto& k) { return k.cHighlight; }, "inner frame"},
        {SoftFramed, Down, W - 1, H / 2, [](auto& k) { return k.cHighlight; }, "pressed right edge"},
        {SoftFramed, Disabled, mx, 0, [](auto& k) { return k.cShadow; }, "disabled frame"},
        {Raised, Up, mx, 0, [S](auto& k) { return S(k.cLight, 8); }, "light top"},
        {Raised, Down, mx, 0, [](auto& k) { return k.cShadow; }, "pressed top"},
        {Thin3D, Up, mx, H - 1, [](auto& k) { return k.cShadow; }, "one ring"},
        {Thin3D, Up, mx, 1, [](auto& k) { return k.cFace; }, "no second ring"},
        {HotThin3D, Up, mx, 0, [](auto& k) { return k.cFace; }, "flat at rest"},
        {HotThin3D, Hovered, mx, 0, [](auto& k) { return k.cHighlight; }, "ring on hover"},
        {HotHighlight, Hovered, mx, 0, [](auto& k) { return k.cSelect; }, "selection frame"},
        {HotHighlight, Hovered, mx, 2, [](auto& k) { return k.cSelectLight; }, "selection fill"},
        {HotHighlight, Down, mx, 0, [](auto& k) { return k.cSelect; }, "frame when pressed, not hovering"},
        {HotHighlight, Down, mx, 2, [](auto& k) { return k.cFace; }, "no fill without hover"},
        {Plain, Up, mx, 0, [](auto& k) { return k.cFace; }, "face only"},
        {Hot3D, Up, mx, H - 1, [](auto& k) { return k.cFace; }, "flat at rest"},
        {Hot3D, Hovered, mx, H - 1, [](auto& k) { return k.cDarkShadow; }, "bevel on hover"},
        {Oval, Hovered, mx, 0, [](auto& k) { return k.cShadow; }, "outline on hover"},
        {Oval, Down, mx, 0, [](auto& k) { return k.cDarkShadow; }, "pressed outline"},
        {Gloss, Up, mx, 0, [S](auto& k) { return S(k.cShadow, -50); }, "frame"},
        {Gloss, Up, mx, 1, [S](auto& k) { return S(k.cFace, -9); }, "inner frame"},
        {Gloss, Up, mx, 2, [](auto& k) { return k.cHighlight; }, "highlight band"},
        {Gloss, Up, W - 5, 5, [S](auto& k) { return S(k.cHighlight, ShadedRowShifts(58, H)[4]); }, "shaded row 5"},
        {Gloss, Down, mx, 0, [S](auto& k) { return S(k.cShadow, -48); }, "pressed frame"},
        {Gradient, Up, mx, 0, fixed(RGBValue(120, 0, 120)), "border"},
        {HotGradient, Up, mx, 0, fixed(OleColorToRgb(0x8000000Fu)), "flat at rest"},
        {HotGradient, Hovered, mx, 0, fixed(RGBValue(120, 0, 120)), "border on hover"},
        {HotGradient, Disabled, mx, 0, [](auto& k) { return k.cFace; }, "no frame when disabled"},
        {Gradient, Down, mx, H - 1, fixed(RGBValue(120, 0, 120)), "pressed border"},
    };
    for (const Probe& p : probes) {
        const Shot s = Render(p.type, p.state, QStringLiteral("Go"), false);
        EXPECT_EQ(Hex(At(s.face, p.x, p.y)), Hex(p.colour(s.button->Colors())))
            << "type " << p.type << " " << kStateNames[p.state] << ": " << p.what << " at " << p.x << "," << p.y;
    }
}

TEST(RenderXPButtonEdges, ShadedRowsFollowTheirShifts)
{
    // The caption is empty because the middle column, where the rows are read, would otherwise
    // cross the text.
    const Shot blue = Render(ShadedBlue, Up, QString(), false);
    const std::vector<int> shifts = ShadedRowShifts(25, H);
    const OleColor lit = blue.button->Colors().cFaceLit;
    // The loop runs from row 3 to row 26 and leaves out the three outermost rows at either end,
    // where frame and rings are painted. Row 3 is compared with shifts[2].
    for (int i = 3; i < H - 3; ++i)
        EXPECT_EQ(Hex(At(blue.face, W / 2, i)), Hex(ShiftColor(lit, shifts[size_t(i - 1)], true, false))) << i;
}

TEST(RenderXPButtonEdges, GradientEndsAndDirection)
{
    for (int dire : {0, 1, 2}) {
        SCOPED_TRACE(dire);
        Shot s = Render(Gradient, Up, QString(), false);
        // The direction changes after the shot was taken, so the test reads FaceImage anew below.
        // Directions 0 and 2 are both expected to run from top to bottom, 1 from left to right.
        s.button->setGradientDire(dire);
        const QImage& f = s.button->FaceImage();
        const OleColor c1 = RGBValue(180, 200, 220), c2 = RGBValue(20, 40, 160);
        const bool across = dire == 1;
        // Along the gradient: the first pixel row (column) is c1 and the colour moves toward c2,
        // reached at the border; across it the colour stays.
        const int n = across ? W - 2 : H - 2;
        // n is the number of pixels between the borders: 28 down, 125 across. The last one sits at
        // 27 / 28 of the way, so its red is 180 - 160 * 27 / 28, about 26, and not yet the 20 of
        // the second colour.
        for (int i : {0, n / 2, n - 1}) {
            const QPoint p = across ? QPoint(1 + i, 3) : QPoint(3, 1 + i);
            const OleColor want = Lerp(c1, c2, double(i) / n);
            EXPECT_TRUE(Near(At(f, p.x(), p.y()), want, 2)) << Hex(At(f, p.x(), p.y())) << " want " << Hex(want);
            const QPoint q = across ? QPoint(1 + i, H - 3) : QPoint(W - 3, 1 + i);
            EXPECT_EQ(At(f, q.x(), q.y()), At(f, p.x(), p.y())) << "the colour stays across the gradient";
        }
    }
    const Shot down = Render(HotGradient, Down, QString(), false);
    EXPECT_TRUE(Near(At(down.face, 3, 1), RGBValue(250, 250, 10), 2));
    // Row H - 2 is the last inside the border, step 27 of 28, so about (19, 19, 241) is expected
    // and not the pure second down colour.
    EXPECT_TRUE(Near(At(down.face, 3, H - 2), Lerp(RGBValue(250, 250, 10), RGBValue(10, 10, 250), double(H - 3) / (H - 2)), 2));
}

TEST(RenderXPButtonEdges, HoveredCustomColoursComeFromBackOver)
{
    Shot s = Render(Framed3D, Up, QStringLiteral("Go"), false);
    s.button->setBackOver(RGBValue(250, 100, 50));
    // The set is kept from before hovering, to show below that the paint borrows the hover colour
    // without leaving it behind.
    const SchemeColors before = s.button->Colors();
    s.button->Hover();
    EXPECT_EQ(Hex(At(s.button->FaceImage(), 3, H / 2)), Hex(RGBValue(250, 100, 50)));
    // The bottom bevel must be derived from the hover colour too: changing the fill alone would
    // leave the bevel in shades of the normal back colour.
    EXPECT_EQ(Hex(At(s.button->FaceImage(), W / 2, H - 2)), Hex(ShiftColor(RGBValue(250, 100, 50), -64, false, false)));
    EXPECT_EQ(s.button->BackColor(), RGBValue(180, 200, 220));
    EXPECT_EQ(s.button->Colors(), before) << "the colour set is back after the paint";
}

TEST(RenderXPButtonEdges, DefaultGlossCaptionIsBoldForThePaintOnly)
{
    Shot plain = Render(Gloss, Up, QStringLiteral("MMMM"), false);
    Shot bold = Render(Gloss, Default, QStringLiteral("MMMM"), false);
    EXPECT_FALSE(bold.button->FontBold()) << "FontBold reads the same after the paint";
    // Differences gives a null rectangle for equal images, so this asks for at least one changed
    // pixel.
    EXPECT_NE(Differences(plain.face, bold.face), QRect()) << "the caption looks different";
}

TEST(RenderXPButtonEdges, SeeThroughStyleShowsItsHost)
{
    for (State state : {Up, Down, Disabled}) {
        SCOPED_TRACE(kStateNames[state]);
        Shot s = Render(Transparent, state, QStringLiteral("Go"), false);
        const QRect caption = s.button->CaptionRect().ToRect() | s.button->CaptionRectDown().ToRect();
        int checked = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Besides the caption, a band two pixels wide is left out: the focus rectangle's
                // own outline and the line just outside it. Its interior is still checked.
                if (caption.contains(x, y) || (s.button->FocusRect().ToRect().adjusted(-1, -1, 1, 1).contains(x, y) &&
                                               !s.button->FocusRect().ToRect().adjusted(1, 1, -1, -1).contains(x, y)))
                    continue;
                ASSERT_EQ(Hex(At(s.face, x, y)), Hex(HostPattern(kAt.x() + x, kAt.y() + y))) << x << "," << y;
                ++checked;
            }
        // More than 1905 of the 3810 pixels must have been compared; otherwise large exclusion
        // rectangles could make the loop pass while checking next to nothing.
        EXPECT_GT(checked, W * H / 2);
    }
    // Set while shown, the style takes the background at once; Refresh takes it again.
    Shot s = Render(Framed3D, Up, QString(), false);
    s.button->setButtonType(Transparent);
    EXPECT_EQ(Hex(At(s.button->FaceImage(), 5, 5)), Hex(HostPattern(kAt.x() + 5, kAt.y() + 5)));
    // Two pixels are enough to change the answer. Face pixel (5, 5) was over host (15, 15), a dark
    // cell, and is now over (17, 15), a bright one, so an old background would fail.
    s.button->move(kAt + QPoint(2, 0));
    s.button->Refresh();
    EXPECT_EQ(Hex(At(s.button->FaceImage(), 5, 5)), Hex(HostPattern(kAt.x() + 7, kAt.y() + 5)));

    // A sibling below the button shows through it; one above it does not.
    PatternHost host;
    // Qt stacks siblings in the order they are created, so this widget must be made before the
    // button and the other one after it.
    auto* below = new QWidget(&host);
    below->setGeometry(kAt.x(), kAt.y(), 20, H);
    below->setAutoFillBackground(true);
    below->setPalette(QPalette(QColor(255, 0, 255)));
    auto* b = new XPButton(QStringLiteral("cmd"), &host);
    b->setGeometry(QRect(kAt, QSize(W, H)));
    b->setButtonType(Transparent);
    b->setCaption(QString());
    auto* above = new QWidget(&host);
    above->setGeometry(kAt.x() + W - 20, kAt.y(), 20, H);
    above->setAutoFillBackground(true);
    above->setPalette(QPalette(QColor(0, 0, 255)));
    // Children made before the host is shown appear with it; one added later would need a show of
    // its own.
    host.show();
    EXPECT_EQ(Hex(At(b->FaceImage(), 5, H / 2)), Hex(RGBValue(255, 0, 255)));
    // Column W - 5 = 122 lies under the upper sibling, which covers columns 107 to 126. The face
    // must hold the host's pattern there, not the sibling's blue.
    EXPECT_EQ(Hex(At(b->FaceImage(), W - 5, H / 2)), Hex(HostPattern(kAt.x() + W - 5, kAt.y() + H / 2)));
}

// The shadow copies of caption and picture: a darker copy one pixel right and down, a lighter one
// one pixel left and up (the other way round when sunken), only the darker one for a shadow.
TEST(RenderXPButtonEdges, EffectCopies)
{
    struct Case {
        int effect;
        // The margins are in the order left, top, right, bottom, so {0, 0, 1, 1} is a copy to the
        // lower right alone.
        QMargins grow;   // how far the caption's ink reaches beyond that of no effect
        int belowRight;  // shift of the silhouette one pixel right and down (0: none)
        int aboveLeft;   // shift of the silhouette one pixel left and up (0: none)
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}, 0, 0},   {-1, {0, 0, 0, 0}, 0, 0},  {1, {1, 1, 1, 1}, -40, 40},
        {2, {1, 1, 1, 1}, 40, -40}, {3, {0, 0, 1, 1}, -40, 0}, {7, {0, 0, 1, 1}, -40, 0},
    };
    const Shot bare = Render(Framed3D, Up, QString(), false);
    const Shot plain = Render(Framed3D, Up, QStringLiteral("Go"), false);
    const QRect ink = Differences(plain.face, bare.face);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        Shot s = Render(Framed3D, Up, QStringLiteral("Go"), false);
        s.button->setSpecialEffect(c.effect);
        // A bounding box shows how far the copies reach, not their colours; those are read from
        // the picture below, where each copy has a pixel to itself.
        EXPECT_EQ(Differences(s.button->FaceImage(), bare.face), ink.marginsAdded(c.grow));

        Shot p = Render(Framed3D, Up, QStringLiteral("Go"), true);
        p.button->setSpecialEffect(c.effect);
        const QImage& f = p.button->FaceImage();
        const QPoint pic = p.button->PictureRect().topLeft();
        const OleColor face = p.button->Colors().cFace;
        auto want = [face](int shift) { return shift ? ShiftColor(face, shift, false, false) : face; };
        // The red block covers 2 to 13, so its lower right copy covers 3 to 14 and its upper left
        // copy 1 to 12. Pixel (14, 14) is therefore reached by the first copy alone and (1, 1) by
        // the second alone.
        EXPECT_EQ(Hex(At(f, pic.x() + 14, pic.y() + 14)), Hex(want(c.belowRight)));
        EXPECT_EQ(Hex(At(f, pic.x() + 1, pic.y() + 1)), Hex(want(c.aboveLeft)));
        EXPECT_EQ(Hex(At(f, pic.x() + 7, pic.y() + 7)), Hex(RGBValue(255, 0, 0))) << "the picture over its copies";
    }
}
