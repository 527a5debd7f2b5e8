/*
 * Gives a widget a borderless, skinned, cut-to-shape window that can be dragged and closed with
 * the mouse. SetupDialogWindow drives it: it attaches a DialogFrame, sets palette and size, places
 * the labels, then has a SkinBackground compose the skin and cut out the colour key. Both helpers
 * are children of the window and act as event filters on it, SkinBackground for paint and resize,
 * DialogFrame for mouse events. Palette and size must be set before the skin, because the composed
 * picture takes its base colour and dimensions from them.
 */
#include "controls/dialog_frame.h"

#include <QBitmap>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "controls/dialog_skin.h"

namespace {

const char* const kSkinObjectName = "qvSkinBackground";

// The painted background of a skinned window and its colour key. Paints itself beneath the
// window's own painting and follows the window's size.
class SkinBackground : public QObject {
    Q_OBJECT
public:
    explicit SkinBackground(QWidget* window) : QObject(window), m_window(window)
    {
        // Of() finds the object by this name; without it Ensure() would add a second background on
        // each call.
        setObjectName(kSkinObjectName);
        window->installEventFilter(this);
    }

    // Searches direct children only, so the background of a skinned widget nested in this window
    // is not taken for the window's own.
    static SkinBackground* Of(const QWidget* window)
    {
        return window ? window->findChild<SkinBackground*>(kSkinObjectName, Qt::FindDirectChildrenOnly) : nullptr;
    }
    static SkinBackground* Ensure(QWidget* window)
    {
        SkinBackground* s = Of(window);
        return s ? s : new SkinBackground(window);
    }

    // A null skin takes the painting away again; if a key was set, the mask is then cut from the
    // window's own rendering.
    void setSkin(const QPixmap& skin)
    {
        m_skin = skin;
        render();
    }
    // Nothing clears m_keyed, so once a key is given each later render() cuts the shape anew.
    void setKey(const QColor& key)
    {
        m_keyed = true;
        m_key = key;
        applyMask();
    }
    const QPixmap& painted() const { return m_painted; }

protected:
    // Returns false even for events it has used, so the window still gets them; the skin drawn
    // here ends up under whatever the window then paints itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Paint && !m_painted.isNull()) {
            QPainter p(m_window);
            p.drawPixmap(0, 0, m_painted);
        } else if (event->type() == QEvent::Resize) {
            // A picture that already fits is kept. Without a skin there is nothing to compose, but
            // the mask was cut for the old size and must be made again.
            if (!m_skin.isNull() && m_painted.size() != m_window->size())
                render();
            else if (m_skin.isNull() && m_keyed)
                applyMask();
        }
        return false;
    } catch (...) {
        // An exception must not travel through Qt's event dispatch, so it ends here; the false
        // returned lets the event go on to the window.
        ReportAtEdge();
        return {};
    }

private:
    // Composes the skin into m_painted once per size, so a paint event is a plain copy and the
    // mask comes from the same pixels that are shown.
    void render()
    {
        if (m_skin.isNull()) {
            m_painted = QPixmap();
            applyMask();
            m_window->update();
            return;
        }
        const QSize size = m_window->size();
        QPixmap pm(size);
        pm.fill(m_window->palette().color(QPalette::Window));
        {
            QPainter p(&pm);
            const int W = size.width() * kTwipsPerPixel, H = size.height() * kTwipsPerPixel;
            const int PW = m_skin.width() * kTwipsPerPixel, PH = m_skin.height() * kTwipsPerPixel;
            const QRect skinRect = m_skin.rect();
            // The bottom band goes first: on a window shorter than both bands the title band lies
            // over it across the whole width, as its corners do.
            auto pieces = SkinFramePieces(W, H, PW, PH);
            std::swap(pieces[0], pieces[1]);
            for (const SkinFramePiece& piece : pieces) {
                QRect d = TwipsRectToPixels(piece.destination);
                QRect s = TwipsRectToPixels(piece.source).intersected(skinRect);
                // Small windows give empty or negative slices: at W = 1500 twips the top edge
                // would be -100 wide and is left out.
                if (d.width() <= 0 || d.height() <= 0 || s.isEmpty())
                    continue;
                p.drawPixmap(d, m_skin, s);
            }
        }
        m_painted = pm;
        applyMask();
        m_window->update();
    }

    void applyMask()
    {
        // m_grabbing stops a recursion: grab() can deliver a pending resize, which would come back
        // here through the event filter.
        if (!m_keyed || m_grabbing)
            return;
        QImage img;
        if (m_painted.isNull()) {
            // No skin of ours: cut the key from what the window paints itself.
            m_grabbing = true;
            img = m_window->grab().toImage();
            m_grabbing = false;
        } else {
            img = m_painted.toImage();
        }
        if (img.isNull())
            return;
        // The colour comparison covers all 32 bits; RGB32 has opaque alpha, as rgb() does, so only
        // the colour decides.
        img = img.convertToFormat(QImage::Format_RGB32);
        QImage mask = img.createMaskFromColor(m_key.rgb(), Qt::MaskInColor);
        // Key pixels are white in the mask image, and QBitmap takes white as color0, which setMask
        // cuts away.
        m_window->setMask(QBitmap::fromImage(mask));
    }

    QWidget* m_window;
    QPixmap m_skin;
    QPixmap m_painted;
    bool m_keyed = false;
    bool m_grabbing = false;
    QColor m_key;
};

// Searches all levels below the window, so a label the dialog made itself is used instead of a new
// one.
QLabel* FindOrMakeLabel(QWidget* window, const char* name)
{
    QLabel* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    if (!label) {
        label = new QLabel(window);
        label->setObjectName(QString::fromLatin1(name));
    }
    return label;
}

}  // namespace

// Corners keep their size while the edges stretch: a 6000 x 3000 window gets a bottom band 5440
// wide, starting at 2030. Some slices run under their neighbours and rely on the corners being
// painted later: the top edge ends at W - 1320, 280 past the start of the top-right corner, and
// the sides end at H - 260, 20 past the start of the bottom corners. A W below 1600 or an H below
// 1210 gives negative extents, which the caller has to skip.
std::array<SkinFramePiece, 8> SkinFramePieces(int W, int H, int PW, int PH)
{
    return {{
        {QRect(280, 0, W - 1600, 950), QRect(280, 0, 120, 950)},                   // top edge
        {QRect(280, H - 970, W - 560, 970), QRect(280, PH - 950, 120, 950)},       // bottom band
        {QRect(0, 0, 280, 950), QRect(0, 0, 280, 950)},                            // top-left
        {QRect(W - 1600, 0, 1600, 950), QRect(PW - 1600, 0, 1600, 950)},           // top-right
        {QRect(0, 950, 280, H - 1210), QRect(0, 950, 280, 280)},                   // left edge
        {QRect(W - 280, 950, 280, H - 1210), QRect(PW - 280, 950, 280, 280)},      // right edge
        {QRect(0, H - 280, 280, 280), QRect(0, PH - 280, 280, 280)},               // bottom-left
        {QRect(W - 280, H - 280, 280, 280), QRect(PW - 280, PH - 280, 280, 280)},  // bottom-right
    }};
}

void SetColorKeyWindow(QWidget* window, const QColor& key)
{
    if (!window)
        return;
    SkinBackground::Ensure(window)->setKey(key);
}

void PaintSkinFrame(QWidget* window, const QPixmap& skin)
{
    if (!window)
        return;
    window->setAutoFillBackground(true);
    SkinBackground::Ensure(window)->setSkin(skin);
}

// The result is the composed picture at the window's size, not the skin passed to PaintSkinFrame.
QPixmap SkinBackgroundOf(const QWidget* window)
{
    SkinBackground* s = SkinBackground::Of(window);
    return s ? s->painted() : QPixmap();
}

QLabel* DialogTitleLabel(QWidget* window)
{
    return window ? window->findChild<QLabel*>(QStringLiteral("lblTitle")) : nullptr;
}

void SetupDialogWindow(QWidget* window, int widthTwips, int heightTwips)
{
    if (!window)
        return;
    // Comes first, since the labels placed below are looked up by name and may only be created
    // here.
    DialogFrame::Attach(window);
    // Changing the flags hides a visible window, so they are touched only when needed. A widget
    // embedded in another keeps its flags.
    if (window->isWindow() && !(window->windowFlags() & Qt::FramelessWindowHint))
        window->setWindowFlag(Qt::FramelessWindowHint, true);

    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, qvskin::DialogBackColor());
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    window->resize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));

    if (QLabel* logo = window->findChild<QLabel*>(QStringLiteral("imgLogo")))
        logo->move(TwipsToPixels(105), TwipsToPixels(90));
    if (QLabel* title = DialogTitleLabel(window)) {
        title->move(TwipsToPixels(420), TwipsToPixels(120));
        QPalette tp = title->palette();
        tp.setColor(QPalette::WindowText, qvskin::DialogTitleColor());
        title->setPalette(tp);
        // Room for the caption up to the close image.
        title->resize(qMax(title->width(), TwipsToPixels(widthTwips - 420 - 640)), title->height());
    }
    if (QLabel* close = window->findChild<QLabel*>(QStringLiteral("imgClose"))) {
        close->move(TwipsToPixels(widthTwips - 520), TwipsToPixels(20));
        close->raise();
    }
    // The skin first, so that the colour key cuts the shape from the painted skin at once.
    PaintSkinFrame(window, qvskin::DialogSkinPicture());
    SetColorKeyWindow(window, qvskin::ColorKey());
}

// ---- DialogFrame ----

DialogFrame* DialogFrame::Of(const QWidget* window)
{
    return window ? window->findChild<DialogFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

DialogFrame* DialogFrame::Attach(QWidget* window)
{
    if (!window)
        return nullptr;
    // A second frame would handle the same mouse events again, so repeated calls share the first
    // one.
    if (DialogFrame* existing = Of(window))
        return existing;
    return new DialogFrame(window);
}

DialogFrame::DialogFrame(QWidget* window) : QObject(window), m_window(window)
{
    QLabel* logo = FindOrMakeLabel(window, "imgLogo");
    if (logo->pixmap().isNull()) {
        logo->setPixmap(qvskin::DialogLogoPicture());
        logo->resize(logo->pixmap().size());
    }

    // Must be tested before the next line, which creates a missing label. A title the dialog
    // brought along keeps its font, text and size.
    const bool newTitle = !window->findChild<QLabel*>(QStringLiteral("lblTitle"));
    m_title = FindOrMakeLabel(window, "lblTitle");
    if (newTitle) {
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSize(9);
        f.setBold(true);
        m_title->setFont(f);
        m_title->setText(window->windowTitle());
        m_title->setAttribute(Qt::WA_TranslucentBackground);
        m_title->resize(m_title->sizeHint().width(), TwipsToPixels(270));
    }

    for (int i = 0; i < 3; ++i) {
        // These labels stay hidden and only store the pictures for setLook(); pictures the dialog
        // supplied are kept.
        QLabel* holder = FindOrMakeLabel(window, i == 0 ? "imgClose1" : i == 1 ? "imgClose2" : "imgClose3");
        if (holder->pixmap().isNull())
            holder->setPixmap(qvskin::DialogClosePicture(i + 1));
        holder->hide();
        m_closePictures[i] = holder;
    }
    m_close = FindOrMakeLabel(window, "imgClose");
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setMouseTracking(true);
    m_close->setScaledContents(false);
    // Reads m_close and the stored pictures, so it has to follow the loop above.
    setLook(CloseNormal);

    // Tracking delivers moves without a pressed button, which the frame needs to restore the
    // normal close picture over the body.
    window->setMouseTracking(true);
    window->installEventFilter(this);
    m_title->installEventFilter(this);
    m_close->installEventFilter(this);
}

void DialogFrame::setLook(CloseLook look)
{
    m_look = look;
    // The looks count from 1, the array from 0. The label takes the picture's size because the
    // pressed one may be wider; its top-left corner stays put.
    QPixmap pm = m_closePictures[int(look) - 1]->pixmap();
    m_close->setPixmap(pm);
    m_close->resize(pm.size());
}

void DialogFrame::startDrag(const QPointF& pos, const QPointF& globalPos)
{
    m_grab = pos;
    m_grabGlobal = globalPos;
    m_startPos = m_window->pos();
}

void DialogFrame::drag(const QPointF& globalPos)
{
    // Pressed at (500, 300) with the window at (200, 100), a pointer now at (520, 290) puts the
    // window at (220, 90).
    const QPointF delta = globalPos - m_grabGlobal;
    m_window->move(m_startPos + QPoint(qRound(delta.x()), qRound(delta.y())));
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event)
try {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPointF pos = me->position();
    const QPointF globalPos = me->globalPosition();

    if (watched == m_close) {
        if (type == QEvent::MouseButtonPress) {
            m_bodyPressed = false;
            // Any button shows the pressed picture, but only the left one arms the click.
            m_closePressed = me->button() == Qt::LeftButton;
            setLook(ClosePressed);
        } else if (type == QEvent::MouseMove) {
            setLook(CloseHover);
        } else {
            setLook(CloseNormal);
            // Qt sends the release to the pressed label even when the pointer has left it, so
            // letting go outside cancels the click.
            const bool click =
                m_closePressed && me->button() == Qt::LeftButton && m_close->rect().contains(pos.toPoint());
            m_closePressed = false;
            if (click) {
                // A slot of closeClicked() may delete the window and this object with it, so after
                // the signal only the local guard is read, no member.
                QPointer<QWidget> window = m_window;
                emit closeClicked();
                if (window)
                    window->close();
            }
        }
        return true;
    }

    if (watched == m_title) {
        if (type == QEvent::MouseButtonPress) {
            m_bodyPressed = false;
            startDrag(pos, globalPos);
        } else if (type == QEvent::MouseMove && me->buttons() == Qt::LeftButton) {
            drag(globalPos);
        }
        // Taken in all cases, so that mouse events on the title do not rise to the window and
        // count as body events.
        return true;
    }

    if (watched != m_window)
        return false;

    // Events of the window itself, or passed up from a child that did not take them: only the
    // body (no child under the pointer) belongs to the frame.
    if (type == QEvent::MouseButtonPress) {
        m_bodyPressed = m_window->childAt(pos.toPoint()) == nullptr;
        if (!m_bodyPressed)
            return false;
        startDrag(pos, globalPos);
        return true;
    }
    if (type == QEvent::MouseMove) {
        // While a button is held, the place of the press decides, so a drag goes on over a child
        // and one begun on a child never moves the window.
        const bool body = me->buttons() != Qt::NoButton ? m_bodyPressed : m_window->childAt(pos.toPoint()) == nullptr;
        if (!body)
            return false;
        if (me->buttons() == Qt::LeftButton)
            drag(globalPos);
        setLook(CloseNormal);
        emit bodyMouseMove();
        return true;
    }
    // Release.
    const bool body = m_bodyPressed;
    // buttons() no longer holds the released button; while another is still down, the press on the
    // body stays in force.
    if (me->buttons() == Qt::NoButton)
        m_bodyPressed = false;
    return body;
} catch (...) {
    ReportAtEdge();
    return {};
}

#include "app/qt_edge.h"
#include "dialog_frame.moc"
