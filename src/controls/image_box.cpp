/*
 * Shows either a decoded picture fitted to the widget or a plain pixmap such as the placeholder,
 * and turns a left press and release inside it into a click signal. Both loaders decode through
 * the same options and end in Show, which keeps the decoded image as the source for later scaling.
 * A resize only asks for a repaint; paintEvent then calls Refit, which rescales when the size has
 * changed. The event handlers catch exceptions and pass them to ReportAtEdge, so none travels up
 * into Qt.
 */
#include "controls/image_box.h"

#include "app/picture_budget.h"
#include "app/qt_edge.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

AlphaImageBox::AlphaImageBox(QWidget* parent) : QWidget(parent), m_placeholder(DefaultPlaceholder()) {}

namespace {

// Shared by both loaders, so a file and a byte array are limited and oriented alike.
PictureDecodeOptions BoxDecode()
{
    PictureDecodeOptions options;
    options.fitInside = AlphaImageBox::kKeptSize;
    options.autoTransform = true;
    return options;
}

}  // namespace

bool AlphaImageBox::Show(const QImage& decoded)
{
    if (decoded.isNull()) {
        ShowPicture(QPixmap());
        return false;
    }
    m_kept = decoded;
    m_picture = QPixmap();
    // An empty size marks the fitted pixmap as stale. Without this, a second picture loaded at an
    // unchanged box size would make Refit return early and never be scaled.
    m_fittedFor = QSize();
    m_loaded = true;
    Refit();
    update();
    return true;
}

bool AlphaImageBox::LoadFile(const QString& path)
{
    return Show(DecodePictureFile(path, BoxDecode()).image);
}

bool AlphaImageBox::LoadBytes(const QByteArray& bytes)
{
    return Show(DecodePictureBytes(bytes, BoxDecode()).image);
}

void AlphaImageBox::resizeEvent(QResizeEvent* event)
try {
    QWidget::resizeEvent(event);
    update();
} catch (...) {
    ReportAtEdge();
}

// Scales from the kept image, not from the last fitted pixmap, so repeated resizes do not add up
// blur. A 2000 x 1000 image in a 100 x 100 box becomes 100 x 50. An empty box is skipped and
// retried at a later paint.
void AlphaImageBox::Refit()
{
    if (!m_loaded || size() == m_fittedFor || size().isEmpty())
        return;
    m_picture = QPixmap::fromImage(m_kept.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_fittedFor = size();
}

// Leaves the loaded state and drops the kept image, so Refit no longer touches the pixmap set
// here.
void AlphaImageBox::ShowPicture(const QPixmap& picture)
{
    m_picture = picture.isNull() ? m_placeholder : picture;
    m_loaded = false;
    m_kept = QImage();
    m_fittedFor = QSize();
    update();
}

void AlphaImageBox::SetPlaceholder(const QPixmap& picture)
{
    // True for any picture set through ShowPicture, so a new placeholder replaces that one too; a
    // loaded picture stays.
    const bool showing = !m_loaded;
    m_placeholder = picture.isNull() ? DefaultPlaceholder() : picture;
    if (showing)
        ShowPicture(QPixmap());
}

QSize AlphaImageBox::sizeHint() const
try {
    return QSize(120, 120);
} catch (...) {
    ReportAtEdge();
    return {};
}

void AlphaImageBox::paintEvent(QPaintEvent*)
try {
    Refit();
    QPainter p(this);
    // Until a first load or ShowPicture call m_picture is null, and the placeholder is drawn
    // directly.
    const QPixmap& shown = m_picture.isNull() ? m_placeholder : m_picture;
    if (shown.isNull())
        return;
    QSize target = shown.size();
    // A picture larger than the box is scaled down to it (the box may have shrunk since the load).
    if (target.width() > width() || target.height() > height())
        target.scale(size(), Qt::KeepAspectRatio);
    // Halves the spare room on each side: a 96 x 96 picture in a 120 x 120 box starts at (12, 12).
    const QRect r(QPoint((width() - target.width()) / 2, (height() - target.height()) / 2), target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(r, shown);
} catch (...) {
    ReportAtEdge();
}

void AlphaImageBox::mousePressEvent(QMouseEvent* event)
try {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
} catch (...) {
    ReportAtEdge();
}

void AlphaImageBox::mouseReleaseEvent(QMouseEvent* event)
try {
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The press is cleared before the signal goes out, so a slot that runs for long or opens a
    // dialog finds no half-finished click.
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
} catch (...) {
    ReportAtEdge();
}

// Measures are mostly fractions of the size, so the drawing scales with it; the qMax calls keep
// thin lines visible on small pixmaps.
QPixmap AlphaImageBox::DefaultPlaceholder(const QSize& size)
{
    QPixmap pix(size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // A framed landscape: sky, a sun and two hills.
    const QRectF frame(w * 0.08, h * 0.14, w * 0.76, h * 0.66);
    p.setPen(QPen(QColor(0x8a, 0x9b, 0xb0), qMax(1.0, w / 48)));
    p.setBrush(QColor(0xee, 0xf3, 0xf9));
    p.drawRoundedRect(frame, w * 0.05, w * 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    p.drawEllipse(QPointF(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.28), w * 0.07, w * 0.07);
    QPainterPath hills;
    hills.moveTo(frame.left() + 2, frame.bottom() - 2);
    hills.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.55, frame.top() + frame.height() * 0.7);
    hills.lineTo(frame.left() + frame.width() * 0.7, frame.top() + frame.height() * 0.55);
    hills.lineTo(frame.right() - 2, frame.bottom() - 2);
    hills.closeSubpath();
    p.setBrush(QColor(0x7d, 0xa8, 0x6b));
    p.drawPath(hills);
    // A "+" badge at the lower right: choose a picture.
    const QPointF centre(w * 0.8, h * 0.78);
    const qreal r = w * 0.14;
    p.setBrush(QColor(0x2f, 0x7d, 0xd1));
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(Qt::white, qMax(1.5, w / 32), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(centre.x() - r * 0.5, centre.y()), QPointF(centre.x() + r * 0.5, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - r * 0.5), QPointF(centre.x(), centre.y() + r * 0.5));
    return pix;
}
