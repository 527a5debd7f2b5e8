// XPButton: its construction, its properties and the methods its host calls.
#include "app/qt_edge.h"
#include "controls/xp_button.h"

#include <QPointer>
#include <cmath>

#include "controls/skin_strips.h"

using namespace xpbutton;

namespace {

// The hover watch's interval, as for the other drawn controls.
constexpr int kWatchMs = 10;

}  // namespace

// The flags and the hover timer are set up before InitProperties and resize, so whatever those two
// trigger already finds m_shown true and the watch connected. The first size is sizeHint, 127 by
// 30 pixels.
XPButton::XPButton(QWidget* parent) : QWidget(parent)
{
    m_overTimer.setObjectName(QStringLiteral("OverTimer"));
    m_overTimer.setInterval(kWatchMs);
    connect(&m_overTimer, &QTimer::timeout, this, Guarded(this, &XPButton::WatchTick));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_shown = true;
    InitProperties();
    resize(sizeHint());
}

XPButton::XPButton(const QString& name, QWidget* parent) : XPButton(parent)
{
    setObjectName(name);
    m_caption = name;
    SetAccessKey();
    LayoutCaption();
}

// With m_shown false, DrawButton returns before it paints, should an event still reach the button
// while it is torn down.
XPButton::~XPButton()
{
    m_shown = false;
}

// Emits propertyChanged and watches the button through a QPointer, since a handler may delete it.
// After false no member may be touched. Setters that call this as their last step can ignore the
// result.
bool XPButton::Notify(const char* key)
{
    QPointer<XPButton> self(this);
    emit propertyChanged(QString::fromLatin1(key));
    return !self.isNull();
}

// ---------------------------------------------------------------------------------------------
// Properties

void XPButton::setBackColor(OleColor c)
{
    m_backColor = c;
    if (m_designTime)
        m_backOver = c;
    // The painter reads the derived set m_c, so it is rebuilt before the repaint; the other way
    // round the face would show the old shades.
    LoadSchemeColors();
    Repaint();
    Notify("BCOL");
}

void XPButton::setBackOver(OleColor c)
{
    m_backOver = c;
    LoadSchemeColors();
    Repaint();
    Notify("BCOLO");
}

void XPButton::setForeColor(OleColor c)
{
    m_foreColor = c;
    if (m_designTime)
        m_foreOver = c;
    LoadSchemeColors();
    Repaint();
    Notify("FCOL");
}

void XPButton::setForeOver(OleColor c)
{
    m_foreOver = c;
    LoadSchemeColors();
    Repaint();
    Notify("FCOLO");
}

void XPButton::setMaskColor(OleColor c)
{
    m_maskColor = c;
    LoadSchemeColors();
    Repaint();
    Notify("MCOL");
}

void XPButton::setButtonType(int type)
{
    m_buttonType = type;
    // At design time choosing this style makes the font bold, and choosing another style later
    // does not take that back. A background is captured here just while m_shown is true; otherwise
    // Refresh captures it.
    if (type == SoftFramed && m_designTime)
        setFontBold(true);
    else if (type == Transparent && m_shown)
        CaptureBackground();
    ResizeHandling();
    Notify("BTYPE");
}

void XPButton::setCaption(const QString& caption)
{
    m_caption = caption;
    SetAccessKey();
    LayoutCaption();
    RepaintNormal();
    Notify("TX");
}

void XPButton::setFontProperty(const QFont& f)
{
    setFont(f);  // the font change lays the caption out and repaints
    Notify("FONT");
}

void XPButton::setFontBold(bool on)
{
    QFont f = font();
    f.setBold(on);
    setFont(f);
}

void XPButton::setFontItalic(bool on)
{
    QFont f = font();
    f.setItalic(on);
    setFont(f);
}

void XPButton::setFontUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

int XPButton::FontSize() const
{
    // Half sizes go to the even neighbour in the default rounding mode: 8.5 gives 8 and 9.5 gives
    // 10. A font sized in pixels has no point size, and Qt then reports -1.
    return int(std::nearbyint(font().pointSizeF()));
}

void XPButton::setFontSize(int points)
{
    QFont f = font();
    f.setPointSize(std::max(points, 1));
    setFont(f);
}

void XPButton::setFontName(const QString& name)
{
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

void XPButton::setColorScheme(int scheme)
{
    m_colorScheme = (m_buttonType == Gradient || m_buttonType == HotGradient) ? int(CustomColors) : scheme;
    LoadSchemeColors();
    RepaintNormal();
    Notify("COLTYPE");
}

void XPButton::setShowFocusRect(bool on)
{
    m_showFocusRect = on;
    Repaint();
    Notify("FOCUSR");
}

void XPButton::setMousePointer(int code)
{
    m_mousePointer = short(code);
    ApplyMousePointer();
    Notify("MPTR");
}

void XPButton::setMouseIcon(const QPixmap& picture)
{
    m_mouseIcon = picture;
    ApplyMousePointer();
    Notify("MICON");
}

void XPButton::ApplyMousePointer()
{
    ApplyPointerShape(this, m_mousePointer, m_mouseIcon);
}

void XPButton::setSoftBevel(bool on)
{
    m_softBevel = on;
    LoadSchemeColors();
    Repaint();
    Notify("SOFT");
}

void XPButton::setPictureNormal(const QPixmap& picture)
{
    m_pictureNormal = picture;
    MeasurePicture();
    LayoutCaption();
    Repaint();
    Notify("PICN");
}

void XPButton::setPictureOver(const QPixmap& picture)
{
    m_pictureOver = picture;
    // In the up state this picture shows on a hovered button alone, so without hovering the new
    // one waits for the next paint.
    if (m_hovering)
        Repaint();
    Notify("PICO");
}

void XPButton::setPicturePosition(int position)
{
    m_picturePosition = position;
    // The host hears of the change before the layout runs, so the button may be gone by now and
    // the layout must then be skipped.
    if (!Notify("PICPOS"))
        return;
    LayoutCaption();
    Repaint();
}

void XPButton::setUseMaskColor(bool on)
{
    m_useMaskColor = on;
    if (!m_pictureNormal.isNull())
        Repaint();
    Notify("UMCOL");
}

void XPButton::setUseGreyscale(bool on)
{
    m_useGreyscale = on;
    if (!m_pictureNormal.isNull())
        Repaint();
    Notify("NGREY");
}

void XPButton::setSpecialEffect(int effect)
{
    m_effect = effect;
    Repaint();
    Notify("FX");
}

void XPButton::setCheckBoxBehaviour(bool on)
{
    m_checkBoxBehaviour = on;
    Repaint();
    Notify("CHECK");
}

void XPButton::setValue(bool on)
{
    m_value = on;
    // RepaintNormal asks for state 0, which DrawButton turns into 2 while m_value is set: true
    // latches the button down, false lets it up.
    if (m_checkBoxBehaviour)
        RepaintNormal();
    Notify("VALUE");
}

void XPButton::setBackColorSecond(OleColor c)
{
    m_backColorSecond = c;
    RepaintNormal();
    Notify("BackColorSecond");
}

void XPButton::setBackOverSecond(OleColor c)
{
    // No repaint: the colour is read for a hovered gradient face and shows with the next paint.
    m_backOverSecond = c;
    Notify("BackOverSecond");
}

void XPButton::setDownColor(OleColor c)
{
    m_downColor = c;
    Notify("DownColor");
}

void XPButton::setBorderColor(OleColor c)
{
    m_borderColor = c;
    RepaintNormal();
    Notify("BorderColor");
}

void XPButton::setDownColorSecond(OleColor c)
{
    m_downColorSecond = c;
    Notify("DownColorSecond");
}

void XPButton::setGradientDire(int dire)
{
    m_gradientDire = dire;
    RepaintNormal();
    Notify("GradientDire");
}

void XPButton::setDisplayAsDefault(bool on)
{
    m_displayAsDefault = on;
    Repaint();
}

// ---------------------------------------------------------------------------------------------
// Methods

void XPButton::DisableRefresh()
{
    // DrawButton then returns before it records the state and caption, so a skipped paint is not
    // mistaken for a done one.
    m_shown = false;
}

void XPButton::Refresh()
{
    if (m_buttonType == Transparent)
        CaptureBackground();
    LoadSchemeColors();
    LayoutCaption();
    // Painting is allowed again once background, colours and layout are up to date; Repaint then
    // forces a face in the last state, whatever changed meanwhile.
    m_shown = true;
    Repaint();
}

void XPButton::Hover()
{
    m_hovering = true;
    ResizeHandling();
}

void XPButton::UnHover()
{
    m_hovering = false;
    ResizeHandling();
}
