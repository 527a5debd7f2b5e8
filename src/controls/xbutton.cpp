/*
 * Draws a button into the off-screen image m_face, which paintEvent merely copies to the window.
 * SetButton rebuilds that image from the properties, using m_faceColor as the plain, hover or
 * pressed fill, and drawEdges then adds the raised or sunken border; the order matters because
 * SetButton wipes the edges. A mouse move starts the hover state, and a timer then polls the
 * cursor to find out when it has left. Press and release combine m_isDown, m_downButton and
 * m_isOver to decide whether a Click follows. Handlers may delete the button, so a QPointer is
 * checked after signals that are followed by more work.
 */
#include "controls/xbutton.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "app/qt_edge.h"
#include "app/twips.h"
#include "controls/skin_strips.h"

using qvdraw::RoundHalfEven;
using qvdraw::ToQColor;

namespace {

// One source shared by all buttons. While it is empty, cursorPos falls back to QCursor::pos.
std::function<QPoint()>& CursorSource()
{
    static std::function<QPoint()> source;
    return source;
}

// Other buttons give 0, so pressing them brings neither the pressed look nor a Click.
short ButtonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}


// Read defaults of the stored keys (they differ from the creation values for several colours).
constexpr uint kDefaultRead = 0x80000012u;

}  // namespace

XButton::XButton(QWidget* parent) : QWidget(parent)
{
    // Hovering starts in mouseMoveEvent, and without tracking Qt would send moves only while a
    // button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, Guarded(this, &XButton::onTick));
    // At 15 twips per pixel this is 88 by 38 pixels.
    resize(1320 / kTwipsPerPixel, 570 / kTwipsPerPixel);
    m_faceColor = m_backColor;
}

XButton::~XButton() = default;

void XButton::SetCursorSource(std::function<QPoint()> source)
{
    CursorSource() = std::move(source);
}

QPoint XButton::cursorPos()
{
    if (CursorSource())
        return CursorSource()();
    return QCursor::pos();
}

// ---- property setters ----

void XButton::setIfDraw(bool on)
{
    m_ifDraw = on;
    SetButton();
}

// If the pointer is over the button, the next onTick draws the raised edges again, but the fill
// stays in the new back colour until the next hover entry.
void XButton::setBackColor(OleColor c)
{
    m_backColor = c;
    m_faceColor = c;
    SetButton();
}

// Like the other setters that end in SetButton, this repaints with the current m_faceColor and
// removes any raised or sunken edges.
void XButton::setForeColor(OleColor c)
{
    m_foreColor = c;
    SetButton();
}
void XButton::setMouseOnColor(OleColor c)
{
    m_mouseOnColor = c;
    SetButton();
}
void XButton::setMouseDownColor(OleColor c)
{
    m_mouseDownColor = c;
    SetButton();
}
void XButton::setStyle3DColor1(OleColor c)
{
    m_style3DColor1 = c;
    SetButton();
}
void XButton::setStyle3DColor2(OleColor c)
{
    m_style3DColor2 = c;
    SetButton();
}
void XButton::setStyleColor(OleColor c)
{
    m_styleColor = c;
    SetButton();
}
void XButton::setStyleColor2(OleColor c)
{
    m_styleColor2 = c;
    SetButton();
}
void XButton::setPicture(const QPixmap& pm)
{
    m_picture = pm;
    SetButton();
}
void XButton::setStyle(int s)
{
    m_style = s;
    SetButton();
}

// ---- painting ----

void XButton::SetButton()
{
    // While ReadProperties runs, setEnabled and setFont can reach this method through changeEvent;
    // returning here avoids painting half-read settings.
    if (m_reading)
        return;
    const int W = width(), H = height();
    if (W <= 0 || H <= 0)
        return;
    if (m_face.size() != QSize(W, H))
        m_face = QImage(W, H, QImage::Format_RGB32);
    // Zero stands for "not set", so a hover or pressed colour of 0 is painted in the back colour.
    if (m_faceColor == 0)
        m_faceColor = m_backColor;

    QPainter p(&m_face);
    p.fillRect(0, 0, W, H, ToQColor(m_faceColor));
    if (m_ifDraw) {
        // With one colour the frame is a plain rectangle, and the -1 keeps its right and bottom
        // lines inside the image. With two, the right and bottom lines are drawn last, so the
        // top-right and bottom-left corners take StyleColor2.
        if (m_styleColor2 == kNoColor) {
            p.setPen(ToQColor(m_styleColor));
            p.drawRect(0, 0, W - 1, H - 1);
        } else {
            p.setPen(ToQColor(m_styleColor));
            p.drawLine(0, 0, 0, H);
            p.drawLine(0, 0, W, 0);
            p.setPen(ToQColor(m_styleColor2));
            p.drawLine(W - 1, 0, W - 1, H);
            p.drawLine(0, H - 1, W, H - 1);
        }
    }

    const bool hasPicture = !m_picture.isNull();
    const bool hasCaption = !m_caption.isEmpty();
    const QFontMetrics fm(font());
    const double tw = hasCaption ? fm.horizontalAdvance(m_caption) : 0;
    const double th = hasCaption ? fm.height() : 0;
    const double pw = hasPicture ? m_picture.width() : 0;
    const double ph = hasPicture ? m_picture.height() : 0;

    if (hasPicture && !hasCaption) {
        drawPicture(p, RoundHalfEven((W - pw) / 2), RoundHalfEven((H - ph) / 2));
    } else if (!hasPicture && hasCaption) {
        drawCaption(p, RoundHalfEven((W - tw) / 2), RoundHalfEven((H - th) / 2));
    } else if (hasPicture && hasCaption) {
        if (m_style == 0) {
            // Equal gaps go before, between and after the two parts: with W 88, a picture 16 wide
            // and a caption 42 wide, g is 10, the picture starts at 10 and the caption at 36,
            // which leaves 10 on the right. If the parts do not fit, g is negative and they
            // overlap.
            const double g = (W - pw - tw) / 3;
            drawPicture(p, RoundHalfEven(g), RoundHalfEven((H - ph) / 2));
            drawCaption(p, RoundHalfEven(pw + 2 * g), RoundHalfEven((H - th) / 2));
        } else if (m_style == 1) {
            // The same split vertically: H 38, picture 10 and text 13 give g = 5, with the picture
            // at 5 and the caption at 20.
            const double g = (H - ph - th) / 3;
            drawPicture(p, RoundHalfEven((W - pw) / 2), RoundHalfEven(g));
            drawCaption(p, RoundHalfEven((W - tw) / 2), RoundHalfEven(ph + 2 * g));
        }
    }
    p.end();
    update();
}

// Here y is the top of the text line, while drawText expects the baseline, hence the added ascent.
// The font is set on the painter because it paints on an image and does not take over the widget's
// font.
void XButton::drawCaption(QPainter& p, int x, int y)
{
    p.setFont(font());
    const int ascent = QFontMetrics(font()).ascent();
    if (isEnabled()) {
        p.setPen(ToQColor(m_foreColor));
        p.drawText(QPoint(x, y + ascent), m_caption);
    } else {
        // The disabled look is a white copy one pixel down and right with the grey text over it;
        // the white must come first or it would cover the grey.
        p.setPen(ToQColor(0xFFFFFF));
        p.drawText(QPoint(x + 1, y + 1 + ascent), m_caption);
        p.setPen(ToQColor(0x808080));
        p.drawText(QPoint(x, y + ascent), m_caption);
    }
}

void XButton::drawPicture(QPainter& p, int x, int y)
{
    if (isEnabled()) {
        p.drawPixmap(x, y, m_picture);
        return;
    }
    // Grey copy: the picture as it lies on the back colour, pixel by pixel; pixels equal to the
    // face's corner pixel let the face show through.
    QImage pic(m_picture.size(), QImage::Format_RGB32);
    pic.fill(ToQColor(m_backColor));
    {
        QPainter pp(&pic);
        pp.drawPixmap(0, 0, m_picture);
    }
    // The painter has to release m_face before its pixels are read and written directly. The begin
    // at the end resets pen and font, which is harmless because drawCaption sets its own.
    p.end();
    const QRgb bg = m_face.pixel(0, 0) & 0xFFFFFF;
    for (int i = 0; i < pic.width(); ++i) {
        for (int j = 0; j < pic.height(); ++j) {
            const QRgb c = pic.pixel(i, j) & 0xFFFFFF;
            if (c == bg)
                continue;
            // A picture larger than the face gets a negative start position, and setPixel must not
            // be called outside the image.
            const int fx = x + i, fy = y + j;
            if (fx < 0 || fy < 0 || fx >= m_face.width() || fy >= m_face.height())
                continue;
            // QRgb and OleColor keep red and blue in opposite places, so the colour is converted
            // on the way in and again on the way out.
            const qvdraw::OleColor grey = qvdraw::GrayColor(qvdraw::RGBValue(qRed(c), qGreen(c), qBlue(c)));
            m_face.setPixel(fx, fy, ToQColor(grey).rgb());
        }
    }
    p.begin(&m_face);
}

// Paints over the outermost pixels of the finished face, so it also hides the frame there. Nothing
// is saved beneath; the next SetButton is what removes the edges.
void XButton::drawEdges(bool raised)
{
    const int W = width(), H = height();
    if (m_face.isNull())
        return;
    QPainter p(&m_face);
    const QColor light = ToQColor(m_style3DColor1), dark = ToQColor(m_style3DColor2);
    p.setPen(raised ? light : dark);
    p.drawLine(0, 0, 0, H);
    p.drawLine(0, 0, W, 0);
    p.setPen(raised ? dark : light);
    p.drawLine(W - 1, 0, W - 1, H);
    p.drawLine(0, H - 1, W, H - 1);
    p.end();
    update();
}

// The fill is whatever m_faceColor holds at the moment; mouseMoveEvent sets the hover colour
// before calling this.
void XButton::DrawMouseOn()
{
    SetButton();
    drawEdges(true);
}

void XButton::DrawMouseOut()
{
    m_faceColor = m_backColor;
    SetButton();
}

void XButton::paintEvent(QPaintEvent*)
try {
    QPainter p(this);
    // The image stays null until SetButton has run with a non-empty size; until then the back
    // colour stands in.
    if (m_face.isNull())
        p.fillRect(rect(), ToQColor(m_backColor));
    else
        p.drawImage(0, 0, m_face);
} catch (...) {
    ReportAtEdge();
}

void XButton::resizeEvent(QResizeEvent*)
try {
    SetButton();
} catch (...) {
    ReportAtEdge();
}

void XButton::showEvent(QShowEvent*)
try {
    // A button hidden while hovered or pressed thus reappears with the plain fill.
    m_faceColor = m_backColor;
    DrawMouseOut();
} catch (...) {
    ReportAtEdge();
}

void XButton::changeEvent(QEvent* e)
try {
    // Enabled state and font are baked into m_face, so a plain widget repaint would show the old
    // look.
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange)
        SetButton();
    QWidget::changeEvent(e);
} catch (...) {
    ReportAtEdge();
}

// ---- hover watch ----

void XButton::mouseMoveEvent(QMouseEvent* e)
try {
    // Ignores moves once hovering has begun, and moves with a button down, so a press dragged out
    // and back does not count as a new entry.
    if (m_isOver || m_isDown == 1)
        return;
    // A host may delete the button from any of its events: nothing of it is touched afterwards.
    QPointer<XButton> self(this);
    emit MouseOn();
    if (!self)
        return;
    // Entry point in whole pixels (the event gives twips / 15).
    m_entryX = RoundHalfEven(e->position().x());
    m_entryY = RoundHalfEven(e->position().y());
    // Screen position minus entry point gives the face's origin for onTick: a cursor at 510,305
    // with entry at 10,5 puts it at 500,300.
    const QPoint screen = cursorPos();
    m_entryScreenX = screen.x();
    m_entryScreenY = screen.y();
    m_isOver = true;
    m_faceColor = m_mouseOnColor;
    DrawMouseOn();
    m_timer->start();
} catch (...) {
    ReportAtEdge();
}

void XButton::onTick()
{
    const QPoint c = cursorPos();
    // The face's screen rectangle as derived at hover entry; right and bottom edges included.
    const int left = m_entryScreenX - m_entryX;
    const int top = m_entryScreenY - m_entryY;
    const int right = width() + left;
    const int bottom = height() + top;
    if (left <= c.x() && c.x() <= right && top <= c.y() && c.y() <= bottom) {
        // The redraw is skipped while a button is down so that the sunken pressed look stays.
        if (m_isDown == 0)
            DrawMouseOn();
        return;
    }
    QPointer<XButton> self(this);
    // m_isOver is still true while the handlers run; the plain look and the timer stop follow
    // afterwards.
    emit MOUSEOUT();
    if (!self)
        return;
    m_isOver = false;
    DrawMouseOut();
    m_timer->stop();
}

// ---- press and release ----

void XButton::mousePressEvent(QMouseEvent* e)
try {
    m_isDown = 1;
    short button = ButtonCode(e->button());
    short shift = short(ShiftCode(e->modifiers()));
    float x = float(e->position().x() * kTwipsPerPixel);
    float y = float(e->position().y() * kTwipsPerPixel);
    QPointer<XButton> self(this);
    // The arguments go out by reference, so a directly connected handler can change button; the
    // value it leaves decides the pressed look here and the Click on release.
    emit MouseDown(button, shift, x, y);
    if (!self)
        return;
    // A right press ends the hover state but leaves the timer running. The first move after the
    // release then counts as a new entry and emits MouseOn again.
    if (button == 2)
        m_isOver = false;
    m_downButton = button;
    if (button == 1) {
        m_faceColor = m_mouseDownColor;
        SetButton();
        drawEdges(false);
    }
} catch (...) {
    ReportAtEdge();
}

// The second press of a double-click is an ordinary press: every click gives exactly one Click.
void XButton::mouseDoubleClickEvent(QMouseEvent* e)
try {
    mousePressEvent(e);
} catch (...) {
    ReportAtEdge();
}

void XButton::mouseReleaseEvent(QMouseEvent* e)
try {
    m_isDown = 0;
    short button = ButtonCode(e->button());
    short shift = short(ShiftCode(e->modifiers()));
    float x = float(e->position().x() * kTwipsPerPixel);
    float y = float(e->position().y() * kTwipsPerPixel);
    QPointer<XButton> self(this);
    emit MouseUp(button, shift, x, y);
    if (!self)
        return;
    // If the pointer is still over the button, the next onTick brings back the raised edges, on
    // the back colour.
    DrawMouseOut();
    // A Click needs a left press as the last press and a pointer that onTick has not seen leave;
    // dragging out cancels it. It is emitted last because a handler may delete the button.
    if (m_downButton == 1 && m_isOver)
        emit Click();
} catch (...) {
    ReportAtEdge();
}

// ---- design settings ----

QVariantMap XButton::WriteProperties() const
{
    QVariantMap bag;
    // A value equal to its default is left out, so the defaults here must match those in
    // ReadProperties. MouseOnColor, for instance, is created as 0x80000004 but read as 0x80000012
    // when missing, so the creation value does get stored.
    auto put = [&bag](const char* key, const QVariant& v, const QVariant& def) {
        if (v != def)
            bag.insert(QString::fromLatin1(key), v);
    };
    put("Caption", m_caption, QStringLiteral("XButton"));
    put("ToolTip", toolTip(), QString());
    put("Tag", m_tag, QString());
    put("BackColor", m_backColor, uint(0x8000000Fu));
    put("ForeColor", m_foreColor, uint(0x80000012u));
    put("MouseDownColor", m_mouseDownColor, kDefaultRead);
    put("MouseOnColor", m_mouseOnColor, kDefaultRead);
    put("StyleColor", m_styleColor, kDefaultRead);
    put("StyleColor2", m_styleColor2, uint(kNoColor));
    put("Style3dColor1", m_style3DColor1, kDefaultRead);
    put("Style3dColor2", m_style3DColor2, kDefaultRead);
    if (!m_picture.isNull())
        bag.insert("Picture", m_picture);
    put("style", m_style, 0);
    put("Enabled", isEnabled(), true);
    put("Font", font(), AmbientFont(this));
    put("IfDraw", m_ifDraw, false);
    return bag;
}

void XButton::ReadProperties(const QVariantMap& bag)
{
    auto colour = [&bag](const char* key, uint def) {
        return OleColor(bag.value(QString::fromLatin1(key), def).toUInt());
    };
    m_reading = true;
    m_caption = bag.value("Caption", QStringLiteral("XButton")).toString();
    QWidget::setToolTip(bag.value("ToolTip").toString());
    m_tag = bag.value("Tag").toString();
    m_backColor = colour("BackColor", 0x8000000Fu);
    m_foreColor = colour("ForeColor", 0x80000012u);
    m_mouseDownColor = colour("MouseDownColor", kDefaultRead);
    m_mouseOnColor = colour("MouseOnColor", kDefaultRead);
    m_styleColor = colour("StyleColor", kDefaultRead);
    m_styleColor2 = colour("StyleColor2", kNoColor);
    m_style3DColor1 = colour("Style3dColor1", kDefaultRead);
    m_style3DColor2 = colour("Style3dColor2", kDefaultRead);
    m_style = bag.value("style", 0).toInt();
    setEnabled(bag.value("Enabled", true).toBool());
    // A missing font is the host's own.
    setFont(bag.contains("Font") ? bag.value("Font").value<QFont>() : QFont());
    m_picture = bag.value("Picture").value<QPixmap>();
    m_ifDraw = bag.value("IfDraw", false).toBool();
    // Must be cleared before SetButton, which would otherwise return at once. Setting m_faceColor
    // to 0 then makes SetButton take up the back colour just read.
    m_reading = false;
    m_faceColor = 0;
    SetButton();
}

XButton* XButton::Clone(QWidget* parent) const
{
    auto* b = new XButton(parent);
    // An explicit hide keeps the copy hidden even when its parent is shown later.
    b->hide();
    // The size is set before the settings are read, so the SetButton at the end of ReadProperties
    // paints at the final size.
    b->setGeometry(geometry());
    b->ReadProperties(WriteProperties());
    b->setFont(font());  // also when it is this button's host font, which the settings leave out
    // The cursor is not among the stored settings and is copied separately; signal connections are
    // not carried over.
    b->setCursor(cursor());
    return b;
}
