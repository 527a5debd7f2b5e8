// What XPButton's painting works from: the scheme's colours, the caption's and the picture's
// places, the access key, the background a see-through style shows, and the repaints that sizes,
// showing, hiding and the host's changes call for.
#include <QApplication>
#include <QKeySequence>
#include <QPainter>
#include <climits>

#include "app/qt_edge.h"
#include "controls/xp_button.h"
#include "controls/skin_strips.h"

using namespace xpbutton;

// ---------------------------------------------------------------------------------------------
// Colours, layout, shape, access key, background

void XPButton::LoadSchemeColors()
{
    SchemeSource s;
    s.scheme = m_colorScheme;
    s.buttonType = m_buttonType;
    s.softBevel = m_softBevel;
    s.backColor = m_backColor;
    s.foreColor = m_foreColor;
    s.foreOver = m_foreOver;
    s.maskColor = m_maskColor;
    // Only this scheme reads the palette; a button without a parent takes the application's
    // instead.
    if (m_colorScheme == ParentColors) {
        const QPalette pal = parentWidget() ? parentWidget()->palette() : QApplication::palette();
        s.parentFace = qvdraw::FromQColor(pal.color(QPalette::Window));
        s.parentText = qvdraw::FromQColor(pal.color(QPalette::WindowText));
    }
    // The qualifier is needed: inside the member, the bare name would find the member itself.
    m_c = xpbutton::LoadSchemeColors(s);
}

// Sets the size only; LayoutCaption reads it and then moves the rectangle, so it must be current
// before a layout. Without a normal picture it is 0 by 0 and takes no room from the caption.
void XPButton::MeasurePicture()
{
    m_pictureRect.setSize(m_pictureNormal.isNull() ? QSize(0, 0) : m_pictureNormal.size());
}

void XPButton::LayoutCaption()
{
    const QFontMetrics fm(font());
    const QString caption = m_caption;
    auto measure = [&fm, &caption](Edges r) {
        if (caption.isEmpty())
            return Edges{r.left, r.top, r.left, r.top};
        // The width limits the wrapping, while the huge height lets the text grow to as many lines
        // as it needs. A quarter of INT_MAX leaves headroom for adding the top without overflow.
        const QRect br = fm.boundingRect(QRect(r.left, r.top, std::max(r.right - r.left, 0), INT_MAX / 4),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                                         caption);
        return Edges{r.left, r.top, r.left + br.width(), r.top + br.height()};
    };
    // The caption goes first because the picture is placed against the finished caption rectangle.
    xpbutton::LayoutCaption(m_clientW, m_clientH, m_pictureRect.size(), m_picturePosition, measure, m_place);
    if (m_pictureNormal.isNull() && m_pictureOver.isNull())
        return;
    if (const auto at = PlacePicture(m_clientW, m_clientH, m_pictureRect.size(), m_picturePosition, m_caption,
                                     m_place.rect))
        m_pictureRect.moveTopLeft(*at);
}

void XPButton::SetAccessKey()
{
    // The old grab must go before a new one is made, or the former key would go on clicking the
    // button.
    if (m_shortcut) {
        releaseShortcut(m_shortcut);
        m_shortcut = 0;
    }
    m_accessKey = AccessKeyOf(m_caption);
    if (m_accessKey.isEmpty())
        return;
    // Qt's key codes for letters are those of the capitals: "&Save" yields "s", which becomes 'S'
    // and so Qt::Key_S.
    const int key = m_accessKey.toUpper().at(0).unicode();
    m_shortcut = grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key))));
}

void XPButton::CaptureBackground()
{
    // The host's own painting under the button and the siblings below it, rendered without the
    // button and without running the event loop.
    m_capturingBackground = true;
    const int W = m_clientW, H = m_clientH;
    // At least one pixel each way, since an image with a zero side is null and could not be
    // painted on.
    QImage img(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    img.fill(QColor(ToRgb(m_c.cFace)));
    if (QWidget* host = parentWidget()) {
        const QRect area(pos(), QSize(W, H));
        // Without DrawChildren the host paints only itself; the siblings are added one by one
        // below, which keeps the button out of the picture.
        host->render(&img, QPoint(0, 0), QRegion(area), QWidget::DrawWindowBackground);
        for (QObject* o : host->children()) {
            if (o == this)
                break;  // later siblings lie above the button
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || w->isHidden())
                continue;
            const QRect overlap = w->geometry() & area;
            if (overlap.isEmpty())
                continue;
            // The offset is in button coordinates, the region in the sibling's. With the button at
            // (100, 50) and a 30 by 30 sibling at (90, 40), the overlap starts at (100, 50): it
            // lands at (0, 0) and is taken from (10, 10) in the sibling.
            w->render(&img, overlap.topLeft() - area.topLeft(), QRegion(overlap.translated(-w->pos())),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    m_background = img;
    m_capturingBackground = false;
}

// ---------------------------------------------------------------------------------------------
// Size, show, hide, host changes

void XPButton::ResizeHandling()
{
    // A resize that arrives during the background capture is ignored, so the size and face do not
    // change under it.
    if (m_capturingBackground)
        return;
    m_clientW = width();
    m_clientH = height();
    m_focusRect = FocusRectFor(m_buttonType, m_clientW, m_clientH);
    LayoutCaption();
    // The mask also decides where mouseReleaseEvent accepts a click, so it must follow every
    // change of size.
    setMask(ButtonRegion(m_buttonType, m_clientW, m_clientH));
    if (m_clientH != 0)
        RepaintNormal();
}

void XPButton::resizeEvent(QResizeEvent*)
try {
    ResizeHandling();
} catch (...) {
    ReportAtEdge();
}

void XPButton::showEvent(QShowEvent* e)
try {
    // Spontaneous events come from the window system, as when a minimised window returns; the face
    // is still valid then.
    if (e->spontaneous())
        return;
    // The capture precedes RepaintNormal so that the see-through style has a current background to
    // draw on.
    if (m_buttonType == Transparent)
        CaptureBackground();
    m_shown = true;
    LoadSchemeColors();
    RepaintNormal();
} catch (...) {
    ReportAtEdge();
}

void XPButton::hideEvent(QHideEvent* e)
try {
    if (!e->spontaneous())
        m_shown = false;
} catch (...) {
    ReportAtEdge();
}

void XPButton::changeEvent(QEvent* e)
try {
    QWidget::changeEvent(e);
    if (m_reading)
        return;
    switch (e->type()) {
    case QEvent::EnabledChange: {
        // Only the button's own enabled state counts; a disabled parent leaves it as set.
        const bool on = !testAttribute(Qt::WA_ForceDisabled);
        // A parent being enabled or disabled also sends this event; comparing with the stored
        // state filters those out.
        if (on == m_enabled)
            return;
        m_enabled = on;
        // A press made before the change must not turn into a click when the button is released
        // after it.
        m_clickArmed = false;
        RepaintNormal();
        Notify("ENAB");
        break;
    }
    case QEvent::FontChange:
        // New metrics change the caption's size and with it the picture's place, so the layout
        // precedes the repaint. A palette change needs new colours only.
        LayoutCaption();
        RepaintNormal();
        break;
    case QEvent::PaletteChange:
        if (m_colorScheme != CustomColors) {
            LoadSchemeColors();
            Repaint();
        }
        break;
    default: break;
    }
} catch (...) {
    ReportAtEdge();
}

void XPButton::paintEvent(QPaintEvent*)
try {
    QPainter p(this);
    // Painting only copies the finished face; until one exists, a plain fill stands in.
    if (m_face.isNull())
        p.fillRect(rect(), QColor(ToRgb(m_c.cFace)));
    else
        p.drawImage(0, 0, m_face);
} catch (...) {
    ReportAtEdge();
}
