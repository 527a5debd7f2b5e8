#include "controls/xp_check_box.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "app/qt_edge.h"
#include "app/twips.h"
#include "controls/skin_strips.h"

namespace {

constexpr int kCaptionLeftTwips = 260;
constexpr quint32 kButtonFace = 0x8000000F;


}  // namespace

// =============================================================================================
// XPSkinToggle

XPSkinToggle::XPSkinToggle(const PictureClip& pictures, Shape shape, QWidget* parent)
    : QWidget(parent), m_pictures(pictures), m_shape(shape)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_watch.setInterval(10);
    connect(&m_watch, &QTimer::timeout, this, Guarded(this, &XPSkinToggle::WatchTick));
    m_watch.start();  // the hover watch runs from creation
}

XPSkinToggle::LayoutTwips XPSkinToggle::Layout(int heightTwips, int captionHeightTwips, const Shape& shape)
{
    // Integer quotients truncate toward zero.
    return {(heightTwips - shape.glyphTwips) / 2, (heightTwips - captionHeightTwips) / 2 + shape.captionShiftTwips,
            kCaptionLeftTwips};
}

QRect XPSkinToggle::glyphRect() const
{
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, m_caption);
    const LayoutTwips l = Layout(height() * kTwipsPerPixel, caption.height() * kTwipsPerPixel, m_shape);
    const int side = m_shape.glyphTwips / kTwipsPerPixel;
    return QRect(0, TwipsToPixels(l.glyphTop), side, side);
}

QRect XPSkinToggle::captionRect() const
{
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, m_caption);
    const LayoutTwips l = Layout(height() * kTwipsPerPixel, caption.height() * kTwipsPerPixel, m_shape);
    // The caption's glyphs, not its line, are centred in the control's height: the empty rows of
    // the line above and below them differ from face to face (a Chinese caption is drawn from a
    // fallback face), so a line centred by its height shows its glyphs high in the control.
    const CaptionInk ink = InkOfCaption();
    const int top = ink.rows > 0 ? (height() - ink.rows) / 2 - ink.top : TwipsToPixels(l.captionTop);
    return QRect(QPoint(TwipsToPixels(l.captionLeft), top), caption);
}

XPSkinToggle::CaptionInk XPSkinToggle::InkOfCaption() const
{
    const QString key = m_caption + QChar(0) + font().key();
    if (key == m_inkKey)
        return m_ink;
    // Drawn as paintEvent draws it, once for each caption and font.
    const QSize size = fontMetrics().size(Qt::TextShowMnemonic, m_caption);
    CaptionInk ink;
    if (!size.isEmpty()) {
        QImage line(size, QImage::Format_RGB32);
        line.fill(Qt::white);
        {
            QPainter p(&line);
            p.setFont(font());
            p.setPen(Qt::black);
            p.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, m_caption);
        }
        int first = -1, last = -1;
        for (int y = 0; y < line.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(line.constScanLine(y));
            for (int x = 0; x < line.width(); ++x)
                if (qGray(row[x]) < 200) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
        }
        if (first >= 0)
            ink = {first, last - first + 1};
    }
    m_inkKey = key;
    m_ink = ink;
    return ink;
}

QSize XPSkinToggle::sizeHint() const
try {
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, m_caption);
    return {TwipsToPixels(kCaptionLeftTwips) + caption.width() + 2,
            qMax(m_shape.glyphTwips / kTwipsPerPixel, caption.height() + 4)};
} catch (...) {
    ReportAtEdge();
    return {};
}

void XPSkinToggle::setCaption(const QString& caption)
{
    m_caption = caption;
    emit propertyChanged(QStringLiteral("Caption"));
    update();
}

void XPSkinToggle::setBackColor(quint32 ole)
{
    m_backColor = ole;
    emit propertyChanged(QStringLiteral("BackColor"));
    update();
}

void XPSkinToggle::setForeColor(quint32 ole)
{
    m_foreColor = ole;
    emit propertyChanged(QStringLiteral("ForeColor"));
    update();
}

void XPSkinToggle::DrawNormal()
{
    if (!isEnabled()) {
        DrawDisabled();
        return;
    }
    ShowPicture(PictureFor(0));
}

void XPSkinToggle::DrawDisabled()
{
    ShowPicture(PictureFor(3));
}

void XPSkinToggle::ShowPicture(int index)
{
    if (index < 0)
        return;  // the glyph keeps its picture
    m_shown = index;
    update();
}

void XPSkinToggle::InitCommon()
{
    setCaption(objectName());
    setEnabled(true);
}

void XPSkinToggle::ReadCommon(const QVariantMap& bag)
{
    setCaption(bag.value(QStringLiteral("Caption"), objectName()).toString());
    setEnabled(bag.value(QStringLiteral("Enabled"), true).toBool());
    if (bag.contains(QStringLiteral("Font")))
        setFont(bag.value(QStringLiteral("Font")).value<QFont>());
    else
        setFont(QFont());
    setBackColor(bag.value(QStringLiteral("BackColor"), kButtonFace).toUInt());
    setForeColor(bag.value(QStringLiteral("ForeColor"), 0u).toUInt());
}

void XPSkinToggle::WriteCommon(QVariantMap& bag) const
{
    if (font() != AmbientFont(this))
        bag.insert(QStringLiteral("Font"), font());
    if (m_caption != objectName())
        bag.insert(QStringLiteral("Caption"), m_caption);
    if (!isEnabled())
        bag.insert(QStringLiteral("Enabled"), false);
    if (m_backColor != kButtonFace)
        bag.insert(QStringLiteral("BackColor"), m_backColor);
    if (m_foreColor != 0)
        bag.insert(QStringLiteral("ForeColor"), m_foreColor);
}

void XPSkinToggle::paintEvent(QPaintEvent*)
try {
    QPainter p(this);
    // The system's button face, the colour a control has until its window gives it one, stands
    // for the window's own background: what the window paints under the control shows through
    // (the face colour would lay a grey band over a lighter window).
    if (m_backColor != kButtonFace)
        p.fillRect(rect(), qvdraw::ToQColor(m_backColor));
    p.drawImage(glyphRect().topLeft(), m_pictures.cell(m_shown));
    p.setFont(font());
    p.setPen(qvdraw::ToQColor(isEnabled() ? m_foreColor : kDisabledCaption));
    const int align = (m_shape.captionCentred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
    p.drawText(captionRect(), align | Qt::TextShowMnemonic, m_caption);
} catch (...) {
    ReportAtEdge();
}

void XPSkinToggle::changeEvent(QEvent* e)
try {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        m_clickArmed = false;
        if (isEnabled())
            DrawNormal();
        else
            DrawDisabled();
        update();
    } else if (e->type() == QEvent::FontChange) {
        update();
        emit propertyChanged(QStringLiteral("Font"));  // last: a host may delete the control here
    }
} catch (...) {
    ReportAtEdge();
}

// ---------------------------------------------------------------------------------------------
// Pointer input. The glyph and the caption pass their input on: a press or release in their
// own coordinates; a move over the caption (and, for the option button, over the glyph) as
// its top-left corner in the control's coordinates, a move over the check box's box in the
// box's coordinates.

XPSkinToggle::Element XPSkinToggle::HitElement(QPointF p) const
{
    const QPoint at = p.toPoint();
    if (!rect().contains(at))
        return Element::Surface;  // held outside after a press: the surface has the mouse
    if (captionRect().contains(at))
        return Element::Caption;
    if (glyphRect().contains(at))
        return Element::Glyph;
    return Element::Surface;
}

QPointF XPSkinToggle::EventPoint(QPointF p, bool move) const
{
    switch (HitElement(p)) {
    case Element::Caption: {
        const QPointF corner = captionRect().topLeft();
        return move ? corner : p - corner;
    }
    case Element::Glyph: {
        const QPointF corner = glyphRect().topLeft();
        return move && m_shape.glyphMoveAtCorner ? corner : p - corner;
    }
    case Element::Surface: break;
    }
    return p;
}

bool XPSkinToggle::Inside(QPointF p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() <= width() && p.y() <= height();
}

void XPSkinToggle::mousePressEvent(QMouseEvent* e)
try {
    if (e->flags() & Qt::MouseEventCreatedDoubleClick) {
        // The second press of a double-click: neither a press nor a click of its own.
        m_clickArmed = false;
        return;
    }
    // A press of the left or the right button alone starts a click; a further press cancels it.
    m_clickArmed = (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) && e->buttons() == e->button();
    if (isEnabled())
        ShowPicture(PictureFor(2));
    const QPointF at = EventPoint(e->position(), false);
    emit MouseDown(PointerButtonCode(e->button()), ShiftCode(e->modifiers()), float(at.x()), float(at.y()));
} catch (...) {
    ReportAtEdge();
}

void XPSkinToggle::mouseDoubleClickEvent(QMouseEvent*)
try {
    m_clickArmed = false;
} catch (...) {
    ReportAtEdge();
}

void XPSkinToggle::mouseMoveEvent(QMouseEvent* e)
try {
    m_watch.start();
    const QPointF at = EventPoint(e->position(), true);
    if (!Inside(at))
        return;
    QPointer<XPSkinToggle> self(this);
    const int button = PointerButtonCode(e->buttons());
    emit MouseMove(button, ShiftCode(e->modifiers()), float(at.x()), float(at.y()));
    if (self && isEnabled())
        ShowPicture(PictureFor(button == 1 ? 2 : 1));
} catch (...) {
    ReportAtEdge();
}

void XPSkinToggle::mouseReleaseEvent(QMouseEvent* e)
try {
    const bool click =
        m_clickArmed && e->button() != Qt::NoButton && e->buttons() == Qt::NoButton && Inside(e->position());
    if (e->buttons() == Qt::NoButton)
        m_clickArmed = false;
    QPointer<XPSkinToggle> self(this);
    const QPointF at = EventPoint(e->position(), false);
    emit MouseUp(PointerButtonCode(e->button()), ShiftCode(e->modifiers()), float(at.x()), float(at.y()));
    if (self && click && isEnabled())
        ClickAction();
} catch (...) {
    ReportAtEdge();
}

void XPSkinToggle::keyPressEvent(QKeyEvent* e)
try {
    ForwardKeyPress(this, e);
} catch (...) {
    ReportAtEdge();
}

void XPSkinToggle::keyReleaseEvent(QKeyEvent* e)
try {
    ForwardKeyRelease(this, e);
} catch (...) {
    ReportAtEdge();
}

void XPSkinToggle::WatchTick()
{
    if (!Inside(mapFromGlobal(QCursor::pos())))
        WatchOutside();
}

// =============================================================================================
// XPCheckBox

XPCheckBox::XPCheckBox(QWidget* parent) : XPSkinToggle(CheckBoxPictures(), kShape, parent)
{
    DrawNormal();
    InitProperties();
}

XPCheckBox::XPCheckBox(const QString& name, QWidget* parent) : XPCheckBox(parent)
{
    setObjectName(name);
    setCaption(name);
}

XPSkinToggle::LayoutTwips XPCheckBox::LayoutFor(int heightTwips, int captionHeightTwips)
{
    return Layout(heightTwips, captionHeightTwips, kShape);
}

int XPCheckBox::PictureFor(int look) const
{
    return m_value >= 0 && m_value <= 2 ? 4 * m_value + look : -1;
}

void XPCheckBox::setValue(int value)
{
    m_value = value;
    DrawNormal();
    emit propertyChanged(QStringLiteral("Value"));
}

void XPCheckBox::setMousePointer(int code)
{
    if (!IsPointerShape(code))
        return;
    m_mousePointer = code;
    ApplyPointerShape(this, m_mousePointer, m_mouseIcon);
    emit propertyChanged(QStringLiteral("MPTR"));
}

void XPCheckBox::setMouseIcon(const QPixmap& picture)
{
    m_mouseIcon = picture;
    ApplyPointerShape(this, m_mousePointer, m_mouseIcon);
    emit propertyChanged(QStringLiteral("MICON"));
}

void XPCheckBox::ClickAction()
{
    QPointer<XPCheckBox> self(this);  // a host may delete the box when its value changes
    switch (m_value) {
    case 0: setValue(1); break;
    case 1: setValue(0); break;
    case 2: setValue(0); break;
    default: break;  // a value outside 0 to 2 stays
    }
    if (!self)
        return;
    DrawNormal();
    emit Click();
}

void XPCheckBox::WatchOutside()
{
    DrawNormal();
    StopWatch();
    emit MOUSEOUT();
}

void XPCheckBox::InitProperties()
{
    InitCommon();
    setValue(0);
    setFont(QFont());  // the host's font
    setBackColor(0x8000000F);
    setForeColor(0);
}

void XPCheckBox::ReadProperties(const QVariantMap& bag)
{
    setValue(bag.value(QStringLiteral("Value"), 0).toInt());
    ReadCommon(bag);
    const int code = bag.value(QStringLiteral("MPTR"), 0).toInt();
    m_mousePointer = IsPointerShape(code) ? code : 0;
    m_mouseIcon = bag.value(QStringLiteral("MICON")).value<QPixmap>();
    ApplyPointerShape(this, m_mousePointer, m_mouseIcon);
}

QVariantMap XPCheckBox::WriteProperties() const
{
    QVariantMap bag;
    WriteCommon(bag);
    if (m_value != 0)
        bag.insert(QStringLiteral("Value"), m_value);
    bag.insert(QStringLiteral("MPTR"), m_mousePointer);
    bag.insert(QStringLiteral("MICON"), m_mouseIcon);
    return bag;
}
