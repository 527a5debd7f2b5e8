/*
 * Runs a vertical scroll bar in which the y position of the thumb widget is the working state and
 * Value is computed from it. SetValue and SetValueTops go through placeThumb, dragging goes
 * through thumbMoved, and a held arrow goes through onTick on the timer; these paths place the
 * thumb, bring m_value up to date and then emit Change. RefreshLayout works differently: it sends
 * the thumb back to the top and leaves m_value and Change alone. The arithmetic is in twips while
 * the widgets hold whole pixels, so positions are read back from the widget after a move.
 */
#include "controls/vert_scroll.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/qt_edge.h"
#include "app/twips.h"
#include "controls/drawn_pictures.h"

using qvdraw::RoundHalfEven;
using qvdraw::ToQColor;

namespace {
// These greys have three equal bytes, so the blue-green-red order of an OleColor makes no
// difference to them.
constexpr qvdraw::OleColor kTrackBack = 0xF2F2F2;
constexpr qvdraw::OleColor kArrowBack = 0xE0E0E0;
constexpr qvdraw::OleColor kThumbBack = 0xC0C0C0;
constexpr qvdraw::OleColor kThumbPressed = 0x646464;
}  // namespace

// One picture surface of the bar (arrow or thumb): back colour with its picture at the top left.
// Pointer events go to the bar.
class VertScrollElement : public QWidget {
public:
    enum Kind {
        UpArrow,
        Thumb,
        DownArrow
    };
    VertScrollElement(VertScroll* bar, Kind kind, QWidget* parent) : QWidget(parent), m_bar(bar), m_kind(kind)
    {
        // paintEvent fills the whole rectangle, so Qt need not erase first; without that fill, old
        // pixels would stay visible.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // With tracking on, the thumb gets move events with no button held, so thumbMoved also
        // runs on plain hovering.
        if (kind == Thumb)
            setMouseTracking(true);
    }
    void setBack(qvdraw::OleColor c)
    {
        m_back = c;
        update();
    }
    qvdraw::OleColor back() const { return m_back; }
    void setPicture(const QPixmap& pm)
    {
        m_picture = pm;
        update();
    }
    const QPixmap& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override
    try {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(m_back));
        if (!m_picture.isNull())
            p.drawPixmap(0, 0, m_picture);
    } catch (...) {
        ReportAtEdge();
    }
    void mousePressEvent(QMouseEvent* e) override
    try {
        if (m_kind == Thumb)
            m_bar->thumbPressed(e->position().y() * kTwipsPerPixel);
        else
            m_bar->arrowPressed(m_kind == UpArrow ? 1 : 2);
    } catch (...) {
        ReportAtEdge();
    }
    // Qt sends a double-click event in place of the second press, so without this forward a quick
    // second click on an arrow would do nothing.
    void mouseDoubleClickEvent(QMouseEvent* e) noexcept override { mousePressEvent(e); }
    void mouseReleaseEvent(QMouseEvent*) override
    try {
        if (m_kind == Thumb)
            m_bar->thumbReleased();
        else
            m_bar->arrowReleased(m_kind == UpArrow ? 1 : 2);
    } catch (...) {
        ReportAtEdge();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    try {
        if (m_kind == Thumb)
            m_bar->thumbMoved(e->position().y() * kTwipsPerPixel);
    } catch (...) {
        ReportAtEdge();
    }

private:
    // Not owned: the element is a child of the track, which is a child of the bar, so the bar
    // destroys it.
    VertScroll* m_bar;
    Kind m_kind;
    qvdraw::OleColor m_back = 0;
    QPixmap m_picture;
};

VertScroll::VertScroll(QWidget* parent) : QWidget(parent)
{
    m_track = new QWidget(this);
    m_track->setObjectName("bt2");
    m_track->setAutoFillBackground(true);
    QPalette pal = m_track->palette();
    pal.setColor(QPalette::Window, ToQColor(kTrackBack));
    m_track->setPalette(pal);

    m_up = new VertScrollElement(this, VertScrollElement::UpArrow, m_track);
    m_up->setObjectName("Image1");
    m_up->setBack(kArrowBack);
    m_up->resize(TwipsToPixels(225), TwipsToPixels(225));
    m_thumb = new VertScrollElement(this, VertScrollElement::Thumb, m_track);
    m_thumb->setObjectName("Image2");
    m_thumb->setBack(kThumbBack);
    m_thumb->resize(TwipsToPixels(225), TwipsToPixels(450));
    m_down = new VertScrollElement(this, VertScrollElement::DownArrow, m_track);
    m_down->setObjectName("Image3");
    m_down->setBack(kArrowBack);
    m_down->resize(TwipsToPixels(225), TwipsToPixels(225));

    // A held arrow moves the thumb from this timer, which runs between arrowPressed and
    // arrowReleased.
    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, Guarded(this, &VertScroll::onTick));
}

VertScroll::~VertScroll() = default;

QPixmap VertScroll::DefaultPicture(int index)
{
    switch (index) {
    case 0: return qvdraw::ScrollTrackStrip();
    case 1: return qvdraw::ScrollUpArrow(false);
    case 2: return qvdraw::ScrollTallThumb();
    case 3: return qvdraw::ScrollDownArrow(false);
    case 4: return qvdraw::ScrollUpArrow(true);
    case 5: return qvdraw::ScrollThumb();
    case 6: return qvdraw::ScrollDownArrow(true);
    default: return QPixmap();
    }
}

QPixmap VertScroll::Picture(int index) const
{
    if (index < 0 || index >= kPictureCount)
        return QPixmap();
    return m_slots[index];
}

void VertScroll::setPicture(int index, const QPixmap& pm)
{
    if (index < 0 || index >= kPictureCount)
        return;
    // A null pixmap is stored as it is; RefreshLayout then fills the slot with the built-in
    // picture.
    m_slots[index] = pm;
    RefreshLayout();
}

void VertScroll::StoreValue(short v)
{
    m_value = v;
    RefreshLayout();
}

int VertScroll::trackHeight() const
{
    return PixelsToTwips(m_track->height());
}
int VertScroll::ThumbTop() const
{
    return PixelsToTwips(m_thumb->y());
}
int VertScroll::ThumbHeight() const
{
    return PixelsToTwips(m_thumb->height());
}
// RefreshLayout puts the down arrow at the control's lower edge, so its y stands for the height:
// 3450 twips with a 450 twip thumb gives 3000. The result is negative when the bar is shorter than
// the thumb.
int VertScroll::Limit() const
{
    return PixelsToTwips(m_down->y()) - ThumbHeight();
}

// Fills empty picture slots, fits the track to the control and parks the arrows just above and
// below it. The thumb returns to the top on every call, including each resize, while m_value keeps
// its number.
void VertScroll::RefreshLayout()
{
    for (int i = 0; i < kPictureCount; ++i)
        if (m_slots[i].isNull())
            m_slots[i] = DefaultPicture(i);
    m_up->setPicture(m_slots[4]);
    m_thumb->setPicture(m_slots[5]);
    m_down->setPicture(m_slots[6]);
    m_track->setGeometry(0, 0, width(), height());
    m_up->move(0, -m_up->height());
    m_thumb->move(0, 0);
    m_down->move(0, height());
}

void VertScroll::resizeEvent(QResizeEvent*)
try {
    RefreshLayout();
} catch (...) {
    ReportAtEdge();
}

// The target becomes a whole pixel here, so ThumbTop may afterwards differ slightly from the twips
// asked for.
void VertScroll::setThumbTopTwips(double twips)
{
    m_thumb->move(0, TwipsToPixels(twips));
}

// Gives the thumb's top as a percentage of its travel: with a track of 3450 and a thumb of 450 the
// travel is 3000, so a top of 1500 gives 50.
short VertScroll::mapValue() const
{
    const int travel = trackHeight() - ThumbHeight();
    if (travel <= 0)
        return 0;  // no travel: the thumb fills the bar
    return short(RoundHalfEven(double(ThumbTop()) / travel * 100.0));
}

// This is the reverse of mapValue: position 50 with a travel of 3000 asks for a top of 1500. Value
// is then computed from the pixel reached, so it can differ from position.
void VertScroll::SetValue(double position)
{
    placeThumb(float(position / 100.0 * (trackHeight() - ThumbHeight())));
}

void VertScroll::SetValueTops(double offset)
{
    placeThumb(ThumbTop() + offset);
}

// Moves first and corrects afterwards, testing the place the widget really took. The max with 0
// keeps the thumb at the top when Limit is negative.
void VertScroll::placeThumb(double twips)
{
    setThumbTopTwips(twips);
    if (ThumbTop() < 0)
        setThumbTopTwips(0);
    if (Limit() < ThumbTop())
        setThumbTopTwips(std::max(0, Limit()));
    m_value = mapValue();
    emit Change();
}

void VertScroll::thumbPressed(double yTwips)
{
    m_thumb->setBack(kThumbPressed);
    m_drag = true;
    m_grabOffset = short(RoundHalfEven(yTwips));
}

void VertScroll::thumbReleased()
{
    m_thumb->setBack(kThumbBack);
    m_drag = false;
}

// The pointer position is relative to the thumb, so subtracting the grab offset gives the distance
// still to move: grabbed at 150 and now at 210, the thumb goes down by 60.
void VertScroll::thumbMoved(double yTwips)
{
    if (m_drag) {
        const double d = yTwips - m_grabOffset;
        const int limit = Limit();
        if (ThumbTop() + d < 0)
            setThumbTopTwips(0);
        if (limit < ThumbTop() + d)
            setThumbTopTwips(limit);
        // Read again because a clamp above may have moved the thumb. After a clamp, top + d still
        // lies outside the range, so the thumb stays at the end it reached.
        const double top = ThumbTop();
        if (top + d >= 0 && top + d <= limit)
            setThumbTopTwips(top + d);
    }
    // The value follows the thumb before the host hears of the move, so a Change handler reads
    // the thumb's current place.
    m_value = mapValue();
    emit Change();
}

void VertScroll::arrowPressed(int direction)
{
    if (direction == 1) {
        m_arrowDirection = 1;
        m_timer->start();
        m_up->setPicture(m_slots[4]);
    } else {
        m_down->setPicture(m_slots[6]);
        m_arrowDirection = 2;
        m_timer->start();
    }
}

// Stopping the timer is what ends the movement; m_arrowDirection keeps its last value until the
// next press.
void VertScroll::arrowReleased(int direction)
{
    if (direction == 1)
        m_up->setPicture(m_slots[1]);
    else
        m_down->setPicture(m_slots[3]);
    m_timer->stop();
}

// Each tick asks for a step of 10 twips, provided the thumb stays clear of the arrow height at the
// top and of Limit at the bottom. Change is emitted even when the thumb did not move.
void VertScroll::onTick()
{
    const int upH = PixelsToTwips(m_up->height());
    const int downH = PixelsToTwips(m_down->height());
    if (m_arrowDirection == 1) {
        if (upH + 10 < ThumbTop())
            setThumbTopTwips(ThumbTop() - 10);
    } else if (m_arrowDirection == 2) {
        if (Limit() - 10 > ThumbTop())
            setThumbTopTwips(ThumbTop() + 10);
    }
    // Unlike mapValue, this scale leaves out both arrow heights: 3450 - 225 - 450 - 225 = 2550, so
    // a top of 1500 gives 1275 / 2550, or 50. A top above the arrow height would give a negative
    // number, hence the clamp. With no travel, m_value stays as it was.
    const int travel = trackHeight() - upH - ThumbHeight() - downH;
    if (travel > 0) {
        const int v = RoundHalfEven(double(ThumbTop() - upH) / travel * 100.0);
        m_value = short(std::clamp(v, 0, 100));
    }
    emit Change();
}

QVariantMap VertScroll::WriteProperties() const
{
    QVariantMap bag;
    if (m_value != 0)
        bag.insert("Value", int(m_value));
    // A slot counts as set once it holds any picture, including a built-in one that RefreshLayout
    // put there.
    for (int i = 0; i < kPictureCount; ++i)
        if (!m_slots[i].isNull())
            bag.insert(QStringLiteral("Picture%1").arg(i), m_slots[i]);
    return bag;
}

// Missing pictures come back as null pixmaps, which RefreshLayout replaces. The stored Value is
// kept although the thumb goes to the top, and Change is not emitted.
void VertScroll::ReadProperties(const QVariantMap& bag)
{
    m_value = short(bag.value("Value", 0).toInt());
    for (int i = 0; i < kPictureCount; ++i) {
        m_slots[i] = bag.value(QStringLiteral("Picture%1").arg(i)).value<QPixmap>();
    }
    RefreshLayout();
}
