/*
 * Shows a delayed tip window for one tool window and works out its size, place and balloon shape.
 * clsTooltip watches the tool through an event filter: mouse moves start m_delay, its timeout runs
 * showTip, and showTip starts m_autoPop, whose timeout hides the tip and sets m_popped so that
 * further moves do not bring it back. TipWindow::ShowAt measures the window, asks PlaceTip for the
 * place and then shapes the window to the answer. Create has to come first, since it makes the
 * window and installs the filter.
 */
#include "controls/cls_tooltip.h"

#include <QAbstractScrollArea>
#include <QBitmap>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <algorithm>

#include "app/qt_edge.h"

namespace {
constexpr int kPad = 6;          // inner margin
constexpr int kStem = 12;        // balloon stem height
constexpr int kStemOffset = 16;  // stem tip's distance from the balloon's left edge
constexpr int kRadius = 7;
constexpr int kIconSize = 16;
constexpr int kCursorDrop = 18;  // the tip's pointing corner lies this far below the pointer
}  // namespace

namespace {
// A narrow tip gets its stem at the middle instead of the fixed offset: width 20 gives 10, width
// 100 gives 16.
int DefaultStemX(int width, bool centred)
{
    return centred ? width / 2 : std::min(kStemOffset, width / 2);
}
}  // namespace

// Places the tip by its default stem, moves it onto the screen, then works the stem out again from
// the final left edge. For a balloon 200 wide, anchor x 1000 and area.right() 1023, the left edge
// goes from 984 to 823 and the stem to 177, which is again under the anchor.
TipPlace PlaceTip(QPoint anchor, QSize size, bool balloon, bool centred, const QRect& area)
{
    const int w = size.width();
    const int h = size.height();
    TipPlace out;
    out.stemX = DefaultStemX(w, centred);
    QPoint& topLeft = out.topLeft;
    if (balloon)
        topLeft = QPoint(anchor.x() - out.stemX, anchor.y());
    else if (centred)
        topLeft = QPoint(anchor.x() - w / 2, anchor.y());
    else
        topLeft = anchor + QPoint(0, 4);
    if (area.isValid()) {
        // Keep the tip on the screen; a balloon that does not fit below points upwards from above.
        if (topLeft.y() + h > area.bottom()) {
            if (balloon) {
                out.stemUp = false;
                // showTip puts an uncentred anchor kCursorDrop below the pointer; taking that off
                // again makes the flipped tip end at the pointer's height instead of covering it.
                topLeft.setY(anchor.y() - kCursorDrop - h);
            } else {
                topLeft.setY(anchor.y() - kCursorDrop - h - 2);
            }
        }
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires; a tip wider than the screen starts at its left edge.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - w)));
    }
    if (balloon) {
        // The stem under the anchor, within the straight part of the body's edge.
        const int lo = std::min(kRadius, w / 2);
        const int hi = std::max(lo, w - kStem - kRadius);
        out.stemX = std::clamp(anchor.x() - topLeft.x(), lo, hi);
    }
    return out;
}

// ---------------- TipWindow ----------------

TipWindow::TipWindow() : QWidget(nullptr)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    SetLook(false, false);
}

void TipWindow::SetLook(bool balloon, bool topMost)
{
    // The frameless test makes the constructor's call count as a change although both values equal
    // the defaults; without it the window flags would not be set at first.
    const bool changed =
        balloon != m_balloon || topMost != m_topMost || !windowFlags().testFlag(Qt::FramelessWindowHint);
    m_balloon = balloon;
    m_topMost = topMost;
    if (!changed)
        return;
    // The tip never takes the pointer: the tool window keeps its mouse moves and never sees a
    // leave because a tip appeared.
    Qt::WindowFlags f =
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;
    if (topMost)
        f |= Qt::WindowStaysOnTopHint;
    // setWindowFlags hides the window, so its visibility is noted before and a tip that was
    // showing is shown again at its last anchor.
    const bool wasVisible = isVisible();
    setWindowFlags(f);
    relayout();
    if (wasVisible)
        ShowAt(m_anchor, m_centred);
}

// The window is resized where it stands; only ShowAt works out a new position.
void TipWindow::SetContent(const QString& title, int icon, const QString& text)
{
    m_title = title;
    m_icon = icon;
    m_text = text;
    relayout();
}

void TipWindow::SetColours(std::optional<QColor> fore, std::optional<QColor> back)
{
    m_fore = fore;
    m_back = back;
    update();
}

QColor TipWindow::ForeColour() const
{
    return m_fore ? *m_fore : QGuiApplication::palette().color(QPalette::ToolTipText);
}

QColor TipWindow::BackColour() const
{
    return m_back ? *m_back : QGuiApplication::palette().color(QPalette::ToolTipBase);
}

// Measures with the same fonts, icon gap (5) and title gap (4) that paintEvent draws with, so a
// change to one needs the other. The text wraps at 600 pixels, while the title stays on one line
// and can make the tip wider.
QSize TipWindow::contentSize() const
{
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics bfm(bold);
    int w = 0, h = 0;
    const bool hasTitle = !m_title.isEmpty() || (m_icon >= 1 && m_icon <= 3);
    if (hasTitle) {
        int tw = bfm.horizontalAdvance(m_title);
        if (m_icon >= 1 && m_icon <= 3)
            tw += kIconSize + (m_title.isEmpty() ? 0 : 5);
        w = tw;
        h = std::max(bfm.height(), m_icon >= 1 && m_icon <= 3 ? kIconSize : 0) + 4;
    }
    const QRect r = fm.boundingRect(QRect(0, 0, 600, 10000), Qt::TextWordWrap | Qt::TextExpandTabs, m_text);
    w = std::max(w, r.width());
    h += r.height();
    return QSize(w + 2 * kPad, h + 2 * kPad);
}

// Fits size and mask to the content, look and stem. It has to run again whenever one of them
// changes, because the mask cuts off what lies outside the old shape.
void TipWindow::relayout()
{
    QSize s = contentSize();
    if (m_balloon)
        s.rheight() += kStem;
    resize(s);
    if (m_balloon) {
        // The balloon's shape: rounded body plus the stem.
        QBitmap mask(s);
        mask.fill(Qt::color0);
        QPainter p(&mask);
        p.setPen(Qt::color1);
        p.setBrush(Qt::color1);
        QPainterPath path;
        const int bodyTop = m_stemUp ? kStem : 0;
        path.addRoundedRect(QRectF(0, bodyTop, s.width(), s.height() - kStem), kRadius, kRadius);
        const int sx = stemX();
        QPolygonF stem;
        if (m_stemUp)
            stem << QPointF(sx, 0) << QPointF(sx, kStem + 1) << QPointF(sx + kStem, kStem + 1);
        else
            stem << QPointF(sx, s.height()) << QPointF(sx, s.height() - kStem - 1)
                 << QPointF(sx + kStem, s.height() - kStem - 1);
        path.addPolygon(stem);
        // The stem reaches one pixel into the body; with the default odd-even rule that overlap
        // would become a hole.
        path.setFillRule(Qt::WindingFill);
        p.drawPath(path.simplified());
        p.end();
        setMask(mask);
    } else {
        // A mask left from a balloon would go on cutting the rectangle.
        clearMask();
    }
    update();
}

// Until a place is known (-1) the default applies; afterwards the whole stem is kept inside the
// window, so a width of 100 allows 0 to 88.
int TipWindow::stemX() const
{
    const int def = DefaultStemX(width(), m_centred);
    return m_stemX < 0 ? def : std::clamp(m_stemX, 0, std::max(0, width() - kStem));
}

// Lays the window out twice: PlaceTip needs the size, and the mask needs the stem side and
// position that PlaceTip returns. The size is the same both times, as the stem takes equal height
// above or below. With no screen at the anchor, area stays invalid and the tip is not moved onto
// one.
void TipWindow::ShowAt(QPoint anchor, bool centred)
{
    m_anchor = anchor;
    m_centred = centred;
    m_stemUp = true;
    m_stemX = -1;
    relayout();
    QRect area;
    if (QScreen* scr = QGuiApplication::screenAt(anchor))
        area = scr->availableGeometry();
    const TipPlace place = PlaceTip(anchor, size(), m_balloon, centred, area);
    m_stemUp = place.stemUp;
    m_stemX = place.stemX;
    relayout();
    move(place.topLeft);
    show();
    raise();
}

void TipWindow::paintEvent(QPaintEvent*)
try {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor back = BackColour(), fore = ForeColour();
    QRectF body = rect();
    if (m_balloon) {
        body = QRectF(0, m_stemUp ? kStem : 0, width(), height() - kStem);
        p.fillRect(rect(), back);
        QPainterPath path;
        // The half pixel puts the one-pixel outline on pixel centres, where antialiasing does not
        // blur it.
        path.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        const double sx = stemX();
        QPolygonF stem;
        if (m_stemUp)
            stem << QPointF(sx + 0.5, 0.5) << QPointF(sx + 0.5, kStem + 1.0) << QPointF(sx + kStem, kStem + 1.0);
        else
            stem << QPointF(sx + 0.5, height() - 0.5) << QPointF(sx + 0.5, height() - kStem - 1.0)
                 << QPointF(sx + kStem, height() - kStem - 1.0);
        QPainterPath stemPath;
        stemPath.addPolygon(stem);
        stemPath.closeSubpath();
        path = path.united(stemPath);
        p.setPen(QPen(fore.lighter(100), 1.0));
        p.setBrush(back);
        p.drawPath(path);
    } else {
        p.fillRect(rect(), back);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(fore);
        // drawRect draws its right and bottom lines one pixel beyond the given size, so the
        // rectangle is made one smaller to stay inside the window.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    int x = int(body.left()) + kPad;
    int y = int(body.top()) + kPad;
    const bool hasIcon = m_icon >= 1 && m_icon <= 3;
    if (!m_title.isEmpty() || hasIcon) {
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics bfm(bold);
        const int lineH = std::max(bfm.height(), hasIcon ? kIconSize : 0);
        int tx = x;
        if (hasIcon) {
            p.drawPixmap(x, y + (lineH - kIconSize) / 2, qvdraw::TipTitleIcon(m_icon));
            tx += kIconSize + 5;
        }
        p.setFont(bold);
        p.setPen(fore);
        p.drawText(QRect(tx, y, width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        y += lineH + 4;
    }
    p.setFont(font());
    p.setPen(fore);
    p.drawText(QRect(x, y, width() - 2 * kPad, height()),
               Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop, m_text);
} catch (...) {
    // Exceptions stop here because Qt does not support throwing through its event delivery.
    ReportAtEdge();
}

// ---------------- clsTooltip ----------------

clsTooltip::clsTooltip(QObject* parent) : QObject(parent)
{
    m_delay.setSingleShot(true);
    m_autoPop.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, Guarded(this, &clsTooltip::showTip));
    connect(&m_autoPop, &QTimer::timeout, this, Guarded([this] {
        hideTip();
        m_popped = true;
    }));
}

// The window has no parent, so it is deleted here; Destroy only hides it.
clsTooltip::~clsTooltip()
{
    Destroy();
    delete m_window;
}

// Calling this again for the attached tool only refreshes look, content, colours and times; the
// filter stays and a timed-out tip stays hidden. Another tool first drops the old one and clears
// m_popped.
void clsTooltip::Create(QWidget* tool)
{
    const bool sameTool = m_attached && tool == m_tool;
    if (!sameTool) {
        detachTool();
        hideTip();
        m_popped = false;
    }
    if (!m_window) {
        m_window = new TipWindow();
        m_window->setObjectName("clsTooltipWindow");
    }
    m_window->SetLook(m_style == 1, m_topMost == 1);
    if (!m_title.isEmpty() || m_icon != 0)
        m_window->SetContent(m_title, m_icon, m_tipText);
    else
        m_window->SetContent(QString(), 0, m_tipText);
    // Here 0 means the desktop's colour, whereas the colour setters pass 0 on as a real colour.
    m_window->SetColours(m_foreColor != 0 ? std::optional<QColor>(qvdraw::ToQColor(m_foreColor)) : std::nullopt,
                         m_backColor != 0 ? std::optional<QColor>(qvdraw::ToQColor(m_backColor)) : std::nullopt);
    m_delay.setInterval(std::max(0, m_delayTime));
    m_autoPop.setInterval(std::max(0, m_visibleTime));
    m_attached = true;
    // A null tool leaves the instance attached with nothing to watch, and showTip then returns
    // early.
    if (!sameTool && tool) {
        m_tool = tool;
        tool->installEventFilter(this);
        // In a scroll area the mouse events over the content go to the viewport, so both widgets
        // are watched.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(tool)) {
            m_toolViewport = area->viewport();
            m_toolViewport->installEventFilter(this);
        }
        // The mouse is usually over the tool already (hosts attach on a mouse move).
        if (tool->isVisible() && tool->rect().contains(tool->mapFromGlobal(QCursor::pos())))
            m_delay.start();
    }
}

// The QPointers are null once their widget has been deleted, so a tool that went first is skipped.
void clsTooltip::detachTool()
{
    if (m_tool)
        m_tool->removeEventFilter(this);
    if (m_toolViewport)
        m_toolViewport->removeEventFilter(this);
    m_tool = nullptr;
    m_toolViewport = nullptr;
}

void clsTooltip::Destroy()
{
    if (!m_attached)
        return;
    detachTool();
    hideTip();
    m_attached = false;
}

void clsTooltip::setIcon(int32_t icon)
{
    m_icon = icon;
    applyTitle();
}

void clsTooltip::setTitle(const QString& t)
{
    m_title = t;
    applyTitle();
}

// While attached, the window takes a title only together with an icon: with icon 0 a new title
// waits for the next Create or for setIcon.
void clsTooltip::applyTitle()
{
    if (m_attached && m_window && !m_title.isEmpty() && m_icon != 0)
        m_window->SetContent(m_title, m_icon, m_tipText);
}

void clsTooltip::setForeColor(qvdraw::OleColor c)
{
    m_foreColor = c;
    if (m_attached && m_window) {
        // SetColours replaces both colours, so the current one is read back and passed along. A
        // desktop colour thereby becomes a fixed one until the next Create.
        const std::optional<QColor> back = m_window->BackColour();
        m_window->SetColours(qvdraw::ToQColor(c), back);
    }
}

void clsTooltip::setBackColor(qvdraw::OleColor c)
{
    m_backColor = c;
    if (m_attached && m_window) {
        const std::optional<QColor> fore = m_window->ForeColour();
        m_window->SetColours(fore, qvdraw::ToQColor(c));
    }
}

void clsTooltip::setTipText(const QString& t)
{
    const bool changed = t != m_tipText;
    m_tipText = t;
    if (!m_attached || !m_window)
        return;
    // Passes the title and icon the window already has, not the stored ones, so a title still
    // waiting for Create does not appear early.
    m_window->SetContent(m_window->Title(), m_window->TitleIcon(), t);
    if (changed)
        m_popped = false;
    if (m_window->isVisible() && t.isEmpty())
        hideTip();
}

void clsTooltip::showTip()
{
    // Checked when the delay ends, since the tool may have gone or the text been emptied
    // meanwhile.
    if (!m_attached || !m_window || !m_tool || m_tipText.isEmpty() || m_popped)
        return;
    if (m_centered != 0) {
        const QPoint bottomMiddle = m_tool->mapToGlobal(QPoint(m_tool->width() / 2, m_tool->height()));
        m_window->ShowAt(bottomMiddle, true);
    } else {
        m_window->ShowAt(QCursor::pos() + QPoint(0, kCursorDrop), false);  // just below the pointer
    }
    m_autoPop.start();
}

// Stopping m_delay also cancels a tip that has not appeared yet. m_popped is left to the callers,
// as only some of them let the tip return.
void clsTooltip::hideTip()
{
    m_delay.stop();
    m_autoPop.stop();
    if (m_window)
        m_window->hide();
}

// Watches without swallowing: events go on to the tool, also after an exception, where {} is
// false.
bool clsTooltip::eventFilter(QObject* watched, QEvent* e)
try {
    if (watched == m_tool || watched == m_toolViewport) {
        switch (e->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
            // Starting a running timer begins it anew, so the delay counts from the last move: the
            // tip comes once the mouse has rested that long.
            if (m_window && !m_window->isVisible() && !m_popped)
                m_delay.start();
            break;
        case QEvent::Leave:
            // The viewport's own leave is ignored, because the pointer may still be on the tool,
            // for example on its scroll bar.
            if (watched == m_tool) {
                hideTip();
                m_popped = false;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        // These hide the tip without touching m_popped, so the next mouse move can start the delay
        // again.
        case QEvent::Hide: hideTip(); break;
        case QEvent::Destroy:
            if (watched == m_tool) {
                hideTip();
                m_attached = false;
            }
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, e);
} catch (...) {
    ReportAtEdge();
    return {};
}
