/*
 * Builds the title-bar controls as children of the main window and turns their raw mouse events
 * into looks and signals. An event filter on the labels passes presses, moves and releases over
 * the three pictures to m_buttons, and showLooks then paints the look it reports for each one. A
 * release inside a label becomes a click signal, which the window answers. The strip picture is
 * separate from this path: ShowStrip paints it anew for the given width and edge and lays it over
 * the other controls.
 */
#include "ui/main/main_title_bar.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "app/qt_edge.h"
#include "app/twips.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_pictures.h"
#include "ui/main/main_window_parts.h"

using mainwin::DesignFont;
using mainwin::PxRect;

// The window is the parent of this object and of each control made here, so all of them are
// destroyed with it.
MainTitleBar::MainTitleBar(QWidget& window) : QObject(&window), m_window(window)
{
    m_lblTitle = new QLabel(&window);
    m_lblTitle->setObjectName("lblTitle");
    m_lblTitle->setFont(DesignFont(9, true));
    // A QLabel has no clicked signal, so the clicks on this and the other labels are recognised in
    // eventFilter.
    m_lblTitle->installEventFilter(this);

    m_btnXiFu = new JcButton(QStringLiteral("吸附"), &window);
    m_btnXiFu->setObjectName("btnXiFu");
    m_btnXiFu->setBackColor(0xC0FFC0);
    m_btnXiFu->setForeColor(0x404040);
    m_btnXiFu->setFont(DesignFont());

    m_imgLogo = new QLabel(&window);
    m_imgLogo->setObjectName("imgLogo");
    m_imgLogo->setPixmap(mainpic::LogoPicture());
    m_imgLogo->setScaledContents(true);
    m_imgLogo->setToolTip(QStringLiteral("双击恢复窗口原始尺寸和位置"));
    m_imgLogo->installEventFilter(this);

    // Hidden until the window collapses to its strip; the collapse paints its picture.
    m_picMini = new QLabel(&window);
    m_picMini->setObjectName("picMini");
    m_picMini->hide();

    // Shared set-up of the three pictures. Mouse tracking is needed because a label otherwise
    // receives moves only while a button is held, and the look could then not follow a plain
    // hover.
    auto titleImage = [this, &window](const char* name, mainpic::TitleButton which) {
        auto* img = new QLabel(&window);
        img->setObjectName(name);
        img->setPixmap(mainpic::TitleButtonPicture(which, 1));
        img->setCursor(Qt::PointingHandCursor);
        img->setMouseTracking(true);
        img->installEventFilter(this);
        return img;
    };
    m_imgMin = titleImage("imgMin", mainpic::TitleButton::Min);
    m_imgGoUp = titleImage("imgGoUp", mainpic::TitleButton::GoUp);
    m_imgClose = titleImage("imgClose", mainpic::TitleButton::Close);
}

QList<QWidget*> MainTitleBar::Controls() const
{
    // picMini is left out: ShowStrip and CoverWindow place it, not the window's layout.
    return {m_lblTitle, m_imgLogo, m_btnXiFu, m_imgMin, m_imgGoUp, m_imgClose};
}

// ---- the pictures' looks ---------------------------------------------------------------------

void MainTitleBar::showLooks()
{
    const std::pair<QLabel*, mainpic::TitleButton> images[] = {
        {m_imgMin, mainpic::TitleButton::Min},
        {m_imgGoUp, mainpic::TitleButton::GoUp},
        {m_imgClose, mainpic::TitleButton::Close},
    };
    // The index serves both as a TitleButtons::Button and as a position in images, so the rows
    // above must keep the order of that enum.
    for (int i = 0; i < 3; ++i) {
        const int look = m_buttons.Look(TitleButtons::Button(i));
        QLabel* img = images[i].first;
        // The "look" property remembers what was painted last, so a stream of mouse moves sets a
        // pixmap only on a change. An unset property reads as 0, so the first look of 1 is painted
        // and recorded once.
        if (img->property("look").toInt() != look) {
            img->setPixmap(mainpic::TitleButtonPicture(images[i].second, look));
            img->setProperty("look", look);
        }
    }
}

void MainTitleBar::BodyMove()
{
    m_buttons.BodyMove();
    showLooks();
}

void MainTitleBar::ShowNormalPictures()
{
    m_imgMin->setPixmap(mainpic::TitleButtonPicture(mainpic::TitleButton::Min, 1));
    m_imgGoUp->setPixmap(mainpic::TitleButtonPicture(mainpic::TitleButton::GoUp, 1));
    m_imgClose->setPixmap(mainpic::TitleButtonPicture(mainpic::TitleButton::Close, 1));
}

// Returns true when the event is used up. False means that another object was watched, that the
// event type is of no interest, or that a release still has to be tested as a click by
// eventFilter.
bool MainTitleBar::pictureEvent(QObject* watched, QEvent* e)
{
    TitleButtons::Button b;
    if (watched == m_imgMin)
        b = TitleButtons::Min;
    else if (watched == m_imgGoUp)
        b = TitleButtons::GoUp;
    else if (watched == m_imgClose)
        b = TitleButtons::Close;
    else
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: m_buttons.Down(b); break;
    case QEvent::MouseMove: m_buttons.Move(b); break;
    case QEvent::MouseButtonRelease: m_buttons.Up(b); break;
    default: return false;
    }
    // The looks are brought up to date before eventFilter emits a click, so the picture has
    // already changed when the window reacts.
    showLooks();
    // The press is the picture's own; the release goes on to the clicks.
    return e->type() != QEvent::MouseButtonRelease;
}

// The function-level try keeps exceptions from the connected slots out of Qt's event dispatch.
// After one the result is false, so the label still gets the event.
bool MainTitleBar::eventFilter(QObject* watched, QEvent* e)
try {
    if (pictureEvent(watched, e))
        return true;
    if (watched == m_imgLogo && e->type() == QEvent::MouseButtonDblClick) {
        emit logoDoubleClicked();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(e);
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it. Testing the position lets the user cancel a click by dragging off the picture.
        if (w && w->rect().contains(me->position().toPoint())) {
            const bool left = me->button() == Qt::LeftButton;
            if (watched == m_imgClose && left) {
                emit closeClicked();
                return true;
            }
            if (watched == m_imgMin && left) {
                emit minClicked();
                return true;
            }
            if (watched == m_imgGoUp && left) {
                emit goUpClicked();
                return true;
            }
            // This branch does not return true, so the label handles the release as well.
            if (watched == m_lblTitle)
                emit titleClicked();
        }
    }
    return QObject::eventFilter(watched, e);
} catch (...) {
    ReportAtEdge();
    return {};
}

// ---- the strip -------------------------------------------------------------------------------

void MainTitleBar::ShowStrip(Collapse where, int widthTwips)
{
    const QPixmap strip = mainpic::MiniStripPicture();
    const int W = widthTwips;
    // 900 twips is also the height CollapseToStrip gives the window, so the pixmap fits the
    // collapsed window exactly.
    QPixmap pm(TwipsToPixels(W), TwipsToPixels(900));
    pm.fill(mainpic::ColorKey());  // what the strip's picture leaves uncovered is no part of the shape
    if (where == Collapse::Left) {
        // The painter lives only in this block. It has to be finished before the pixmap is handed
        // to the label below.
        QPainter p(&pm);
        for (const SkinPiece& piece : CollapsedLeftPieces(W, strip.width() * kTwipsPerPixel)) {
            // A very narrow window can leave a piece with no width or height in pixels; such a
            // piece is skipped.
            const QRect dest = PxRect(piece.dest);
            if (dest.width() > 0 && dest.height() > 0)
                p.drawPixmap(dest, strip, PxRect(piece.src));
        }
    } else {
        // For the other edge the strip is drawn unscaled from the left. A wider window keeps the
        // colour key to the right of it, and a narrower one cuts it off.
        QPainter p(&pm);
        p.drawPixmap(0, 0, strip);
    }
    m_picMini->setPixmap(pm);
    m_picMini->setGeometry(0, 0, pm.width(), pm.height());
    m_picMini->show();
    // The three title pictures were created after picMini and would otherwise lie on top of it.
    m_picMini->raise();
}

void MainTitleBar::HideStrip()
{
    m_picMini->hide();
}

void MainTitleBar::CoverWindow()
{
    // Only the label is resized; the pixmap stays as ShowStrip painted it.
    m_picMini->setGeometry(m_window.rect());
}
