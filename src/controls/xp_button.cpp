#include "controls/xp_button.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <climits>
#include <cmath>

#include "app/qt_edge.h"
#include "controls/skin_strips.h"

using namespace xpbutton;

namespace {

// The hover watch's interval, as for the other drawn controls.
constexpr int kWatchMs = 10;

// Keys of the persisted properties.
const QString kBType = QStringLiteral("BTYPE"), kTx = QStringLiteral("TX"), kEnab = QStringLiteral("ENAB"),
              kFont = QStringLiteral("FONT"), kColType = QStringLiteral("COLTYPE"), kFocusR = QStringLiteral("FOCUSR"),
              kBCol = QStringLiteral("BCOL"), kBColO = QStringLiteral("BCOLO"), kFCol = QStringLiteral("FCOL"),
              kFColO = QStringLiteral("FCOLO"), kMCol = QStringLiteral("MCOL"), kMPtr = QStringLiteral("MPTR"),
              kMIcon = QStringLiteral("MICON"), kPicN = QStringLiteral("PICN"), kPicH = QStringLiteral("PICH"),
              kUMCol = QStringLiteral("UMCOL"), kSoft = QStringLiteral("SOFT"), kPicPos = QStringLiteral("PICPOS"),
              kNGrey = QStringLiteral("NGREY"), kFx = QStringLiteral("FX"), kHand = QStringLiteral("HAND"),
              kCheck = QStringLiteral("CHECK"), kValue = QStringLiteral("VALUE"),
              kImageIndex = QStringLiteral("ImageIndex"), kBackColorSecond = QStringLiteral("BackColorSecond"),
              kBackOverSecond = QStringLiteral("BackOverSecond"), kDownColor = QStringLiteral("DownColor"),
              kBorderColor = QStringLiteral("BorderColor"), kDownColorSecond = QStringLiteral("DownColorSecond"),
              kGradientDire = QStringLiteral("GradientDire");

constexpr OleColor kWhite = 0xFFFFFFu;
constexpr OleColor kSystemHighlight = 0x8000000Du;
constexpr OleColor kDefaultMask = 0xC0C0C0u;

OleColor SystemPlain(int index)
{
    return OleColorToRgb(0x80000000u | OleColor(index));
}

short XPButtonCode(Qt::MouseButton b)
{
    return short(PointerButtonCode(b));
}

}  // namespace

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

XPButton::~XPButton()
{
    m_shown = false;
}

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
    if (m_hovering)
        Repaint();
    Notify("PICO");
}

void XPButton::setPicturePosition(int position)
{
    m_picturePosition = position;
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
    m_shown = false;
}

void XPButton::Refresh()
{
    if (m_buttonType == Transparent)
        CaptureBackground();
    LoadSchemeColors();
    LayoutCaption();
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

// ---------------------------------------------------------------------------------------------
// Persistence

void XPButton::InitProperties()
{
    m_enabled = true;
    m_showFocusRect = true;
    m_useMaskColor = true;
    m_colorScheme = SystemColors;
    m_caption = objectName();
    QFont f = font();
    f.setFamily(QStringLiteral("Verdana"));
    m_reading = true;
    setFont(f);
    QWidget::setEnabled(true);
    m_reading = false;
    m_buttonType = ShadedBlue;
    LoadSchemeColors();
    m_backColor = kWhite;
    m_backOver = kWhite;
    m_foreColor = m_c.cText;
    m_foreOver = 0xFF0000u;
    m_maskColor = kDefaultMask;
    SetAccessKey();
    LayoutCaption();
    m_hand = true;
    m_imageIndex = 0;
    m_backColorSecond = m_backOverSecond = m_downColor = kWhite;
    m_borderColor = kSystemHighlight;
    m_downColorSecond = kWhite;
    m_gradientDire = 0;
}

void XPButton::ReadProperties(const QVariantMap& bag)
{
    auto colour = [&bag](const QString& key, OleColor def) { return OleColor(bag.value(key, def).toUInt()); };
    auto flag = [&bag](const QString& key, bool def) { return bag.value(key, def).toBool(); };
    auto number = [&bag](const QString& key, int def) { return bag.value(key, def).toInt(); };
    m_reading = true;
    m_buttonType = number(kBType, Standard3D);
    m_caption = bag.value(kTx, QString()).toString();
    m_enabled = flag(kEnab, true);
    if (bag.contains(kFont))
        setFont(bag.value(kFont).value<QFont>());
    m_colorScheme = number(kColType, SystemColors);
    m_showFocusRect = flag(kFocusR, true);
    m_backColor = colour(kBCol, SystemPlain(15));
    m_backOver = colour(kBColO, m_backColor);
    m_foreColor = colour(kFCol, SystemPlain(18));
    m_foreOver = colour(kFColO, m_foreColor);
    m_maskColor = colour(kMCol, kDefaultMask);
    m_mousePointer = short(number(kMPtr, 0));
    m_mouseIcon = bag.value(kMIcon).value<QPixmap>();
    ApplyMousePointer();
    m_pictureNormal = bag.value(kPicN).value<QPixmap>();
    m_pictureOver = bag.value(kPicH).value<QPixmap>();
    m_useMaskColor = flag(kUMCol, true);
    m_softBevel = flag(kSoft, false);
    m_picturePosition = number(kPicPos, 0);
    m_useGreyscale = flag(kNGrey, false);
    m_effect = number(kFx, 0);
    m_checkBoxBehaviour = flag(kCheck, false);
    m_value = flag(kValue, false);
    QWidget::setEnabled(m_enabled);
    m_reading = false;
    m_hand = false;
    MeasurePicture();
    LayoutCaption();
    SetAccessKey();
    m_imageIndex = short(number(kImageIndex, 0));
    m_backColorSecond = colour(kBackColorSecond, kWhite);
    m_backOverSecond = colour(kBackOverSecond, kWhite);
    m_downColor = colour(kDownColor, kWhite);
    m_borderColor = colour(kBorderColor, kSystemHighlight);
    m_downColorSecond = colour(kDownColorSecond, kWhite);
    m_gradientDire = number(kGradientDire, 0);
}

QVariantMap XPButton::WriteProperties() const
{
    QVariantMap bag;
    bag.insert(kBType, m_buttonType);
    bag.insert(kTx, m_caption);
    bag.insert(kEnab, m_enabled);
    bag.insert(kFont, font());
    bag.insert(kColType, m_colorScheme);
    bag.insert(kFocusR, m_showFocusRect);
    bag.insert(kBCol, m_backColor);
    bag.insert(kBColO, m_backOver);
    bag.insert(kFCol, m_foreColor);
    bag.insert(kFColO, m_foreOver);
    bag.insert(kMCol, m_maskColor);
    bag.insert(kMPtr, m_mousePointer);
    bag.insert(kMIcon, m_mouseIcon);
    bag.insert(kPicN, m_pictureNormal);
    bag.insert(kPicH, m_pictureOver);
    bag.insert(kUMCol, m_useMaskColor);
    bag.insert(kSoft, m_softBevel);
    bag.insert(kPicPos, m_picturePosition);
    bag.insert(kNGrey, m_useGreyscale);
    bag.insert(kFx, m_effect);
    bag.insert(kHand, m_hand);
    bag.insert(kCheck, m_checkBoxBehaviour);
    bag.insert(kValue, m_value);
    auto unlessDefault = [&bag](const QString& key, const QVariant& v, const QVariant& def) {
        if (v != def)
            bag.insert(key, v);
    };
    unlessDefault(kImageIndex, m_imageIndex, short(0));
    unlessDefault(kBackColorSecond, m_backColorSecond, kWhite);
    unlessDefault(kBackOverSecond, m_backOverSecond, kWhite);
    unlessDefault(kDownColor, m_downColor, kWhite);
    unlessDefault(kBorderColor, m_borderColor, kSystemHighlight);
    unlessDefault(kDownColorSecond, m_downColorSecond, kWhite);
    unlessDefault(kGradientDire, m_gradientDire, 0);
    return bag;
}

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
    if (m_colorScheme == ParentColors) {
        const QPalette pal = parentWidget() ? parentWidget()->palette() : QApplication::palette();
        s.parentFace = qvdraw::FromQColor(pal.color(QPalette::Window));
        s.parentText = qvdraw::FromQColor(pal.color(QPalette::WindowText));
    }
    m_c = xpbutton::LoadSchemeColors(s);
}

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
        const QRect br = fm.boundingRect(QRect(r.left, r.top, std::max(r.right - r.left, 0), INT_MAX / 4),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                                         caption);
        return Edges{r.left, r.top, r.left + br.width(), r.top + br.height()};
    };
    xpbutton::LayoutCaption(m_clientW, m_clientH, m_pictureRect.size(), m_picturePosition, measure, m_place);
    if (m_pictureNormal.isNull() && m_pictureOver.isNull())
        return;
    if (const auto at = PlacePicture(m_clientW, m_clientH, m_pictureRect.size(), m_picturePosition, m_caption,
                                     m_place.rect))
        m_pictureRect.moveTopLeft(*at);
}

void XPButton::SetAccessKey()
{
    if (m_shortcut) {
        releaseShortcut(m_shortcut);
        m_shortcut = 0;
    }
    m_accessKey = AccessKeyOf(m_caption);
    if (m_accessKey.isEmpty())
        return;
    const int key = m_accessKey.toUpper().at(0).unicode();
    m_shortcut = grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key))));
}

void XPButton::CaptureBackground()
{
    // The host's own painting under the button and the siblings below it, rendered without the
    // button and without running the event loop.
    m_capturingBackground = true;
    const int W = m_clientW, H = m_clientH;
    QImage img(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    img.fill(QColor(ToRgb(m_c.cFace)));
    if (QWidget* host = parentWidget()) {
        const QRect area(pos(), QSize(W, H));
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
    if (m_capturingBackground)
        return;
    m_clientW = width();
    m_clientH = height();
    m_focusRect = FocusRectFor(m_buttonType, m_clientW, m_clientH);
    LayoutCaption();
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
    if (e->spontaneous())
        return;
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
        if (on == m_enabled)
            return;
        m_enabled = on;
        m_clickArmed = false;
        RepaintNormal();
        Notify("ENAB");
        break;
    }
    case QEvent::FontChange:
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
    if (m_face.isNull())
        p.fillRect(rect(), QColor(ToRgb(m_c.cFace)));
    else
        p.drawImage(0, 0, m_face);
} catch (...) {
    ReportAtEdge();
}

// ---------------------------------------------------------------------------------------------
// Focus and keys

void XPButton::focusInEvent(QFocusEvent* e)
try {
    QWidget::focusInEvent(e);
    m_hasFocus = true;
    Repaint();
} catch (...) {
    ReportAtEdge();
}

void XPButton::focusOutEvent(QFocusEvent* e)
try {
    QWidget::focusOutEvent(e);
    // The focus stays with the button while its window is inactive or a popup is open.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    m_hasFocus = false;
    Repaint();
} catch (...) {
    ReportAtEdge();
}

bool XPButton::event(QEvent* e)
try {
    if (e->type() == QEvent::Shortcut) {
        // The access key of the caption.
        m_lastButton = 1;
        ClickHandling();
        return true;
    }
    return QWidget::event(e);
} catch (...) {
    ReportAtEdge();
    return {};
}

void XPButton::keyPressEvent(QKeyEvent* e)
try {
    QPointer<XPButton> self(this);
    short keyCode = short(KeyCodeOf(e));
    short shift = short(ShiftCode(e->modifiers()));
    emit KeyDown(keyCode, shift);
    if (!self)
        return;
    m_lastKey = keyCode;
    bool handled = true;
    switch (keyCode) {
    case 32: DrawButton(2, false); break;
    // The arrows move the focus within the host, as Shift+Tab and Tab would.
    case 37:
    case 38: focusPreviousChild(); break;
    case 39:
    case 40: focusNextChild(); break;
    default: handled = false; break;
    }
    if (!self)
        return;
    if (!e->text().isEmpty() && e->text().at(0).unicode() < 0x8000) {
        short ascii = short(e->text().at(0).unicode());
        emit KeyPress(ascii);
        if (!self)
            return;
    }
    e->setAccepted(handled);
} catch (...) {
    ReportAtEdge();
}

void XPButton::keyReleaseEvent(QKeyEvent* e)
try {
    if (e->isAutoRepeat()) {
        e->ignore();
        return;
    }
    QPointer<XPButton> self(this);
    short keyCode = short(KeyCodeOf(e));
    short shift = short(ShiftCode(e->modifiers()));
    emit KeyUp(keyCode, shift);
    if (!self)
        return;
    if (m_lastKey != 32 || keyCode != 32) {
        e->ignore();
        return;
    }
    if (m_checkBoxBehaviour)
        m_value = !m_value;
    DrawButton(0, false);
    repaint();
    emit Click();
} catch (...) {
    ReportAtEdge();
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool XPButton::IsCursorOver() const
{
    return QApplication::widgetAt(QCursor::pos()) == this;
}

void XPButton::PressHandling(short button, short shift, float x, float y)
{
    QPointer<XPButton> self(this);
    emit MouseDown(button, shift, x, y);
    if (!self)
        return;
    m_lastButton = button;
    if (button != 2)
        DrawButton(2, false);
}

void XPButton::mousePressEvent(QMouseEvent* e)
try {
    m_clickArmed = e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton;
    PressHandling(XPButtonCode(e->button()), short(ShiftCode(e->modifiers())), float(e->position().x()),
                  float(e->position().y()));
} catch (...) {
    ReportAtEdge();
}

void XPButton::mouseDoubleClickEvent(QMouseEvent*)
try {
    // The second press of a double-click gives no click of its own.
    m_clickArmed = false;
    if (m_lastButton == 1)
        PressHandling(1, 0, 0.0f, 0.0f);
} catch (...) {
    ReportAtEdge();
}

void XPButton::mouseMoveEvent(QMouseEvent* e)
try {
    QPointer<XPButton> self(this);
    short button = short(PointerButtonCode(e->buttons()));
    short shift = short(ShiftCode(e->modifiers()));
    float x = float(e->position().x()), y = float(e->position().y());
    emit MouseMove(button, shift, x, y);
    if (!self)
        return;
    if (button != 0 && button != 1)
        return;
    if (!IsCursorOver()) {
        DrawButton(0, false);
    } else if (button == 0 && !m_hovering) {
        m_overTimer.start();
        m_hovering = true;
        DrawButton(0, true);
        emit MouseOver();
    } else if (button == 1) {
        m_hovering = true;
        DrawButton(2, false);
        m_hovering = false;
    }
} catch (...) {
    ReportAtEdge();
}

void XPButton::mouseReleaseEvent(QMouseEvent* e)
try {
    const QRegion shape = mask().isEmpty() ? QRegion(rect()) : mask();
    const bool click = m_clickArmed && e->button() == Qt::LeftButton && e->buttons() == Qt::NoButton &&
                       shape.contains(e->position().toPoint());
    if (e->buttons() == Qt::NoButton)
        m_clickArmed = false;
    QPointer<XPButton> self(this);
    short button = XPButtonCode(e->button());
    short shift = short(ShiftCode(e->modifiers()));
    float x = float(e->position().x()), y = float(e->position().y());
    emit MouseUp(button, shift, x, y);
    if (!self)
        return;
    if (button != 2)
        DrawButton(0, false);
    if (click)
        ClickHandling();
} catch (...) {
    ReportAtEdge();
}

void XPButton::ClickHandling()
{
    if (m_lastButton != 1 || !m_enabled)
        return;
    if (m_checkBoxBehaviour)
        m_value = !m_value;
    DrawButton(0, true);
    repaint();  // the released or latched face shows before the host's handler runs
    emit Click();
}

void XPButton::WatchTick()
{
    if (IsCursorOver())
        return;
    m_overTimer.stop();
    m_hovering = false;
    DrawButton(0, true);
    emit MOUSEOUT();
}
