#pragma once
// The frame every dialog of the program shares: a borderless window painted with the dialog
// skin, cut to shape by the magenta colour key, with a logo, a title label and a close image.
//
// A dialog calls SetupDialogWindow(this, widthTwips, heightTwips) before it is shown. That
// creates the frame elements it does not have yet (imgLogo, lblTitle, imgClose and the hidden
// pictures imgClose1..imgClose3), attaches the DialogFrame behaviour, sizes and lays out the
// window and paints the skin. The dialog then sets its title with
// DialogTitleLabel(this)->setText(...) (a new title label starts with the window title).
//
// Behaviour (DialogFrame): pressing on the window body (where no child widget is) or on
// lblTitle and moving with the left button alone drags the window; the close image shows the
// pressed picture on a press, the hover picture on any movement over it, the normal picture on
// release and on any movement over the body; a left click on it closes the window
// (QWidget::close), after emitting closeClicked().
#include <QColor>
#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <array>

#include "app/qt_edge.h"
#include "app/twips.h"

class QLabel;
class QWidget;

// ---- skin painting ----
// One slice of the skin: where it goes on the window and where it comes from in the picture,
// both in twips.
struct SkinFramePiece {
    QRect destination;
    QRect source;
};
// The eight slices for a window of W x H twips and a skin picture of PW x PH twips: top edge,
// bottom band, top-left, top-right, left edge, right edge, bottom-left, bottom-right. They are
// painted in this order but for the bottom band, which goes first: where a short window's bands
// overlap, the title band lies over the bottom band.
std::array<SkinFramePiece, 8> SkinFramePieces(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

// Makes `key` the window's transparent colour: from now on every pixel of the window's painted
// background in exactly that colour is cut out of the window's shape (QWidget::setMask) and lets
// clicks through. With a skin painted by PaintSkinFrame the
// shape follows that skin (and every repaint for a new size); otherwise the window is rendered
// once and its key-coloured pixels are cut.
void SetColorKeyWindow(QWidget* window, const QColor& key);

// Paints the window's background: the window's background colour, then the eight slices of the
// skin picture (stretched where the window is larger). The painting stays as the window's
// background beneath its children and is redone when the window's size changes.
void PaintSkinFrame(QWidget* window, const QPixmap& skin);

// The picture behind a window's skinned background (null when none was painted).
QPixmap SkinBackgroundOf(const QWidget* window);

// The common set-up of a dialog (see the top of this file): background colour &HFEFDFB, size
// widthTwips x heightTwips, imgLogo at (105, 90), lblTitle at (420, 120) in white, imgClose at
// (width - 520, 20) twips, magenta colour key, skin painted.
void SetupDialogWindow(QWidget* window, int widthTwips, int heightTwips);

// The frame's title label of a dialog (created by SetupDialogWindow), or nullptr.
QLabel* DialogTitleLabel(QWidget* window);

// A dialog that takes its place before its window exists on the X server. Qt centres a dialog
// without an explicit place in its show event, after the window was made and right before it is
// mapped; that move of the unmapped window comes back as a notice which Qt reads by asking where
// the window stands now, and when the window manager has just put the window into its frame, not
// yet moved to its place, the answer is the screen's corner. A window manager that leaves the
// window where it was asked sends no further notice, so the program keeps the corner as the
// dialog's place for good: its drop-downs and the boxes it owns open there. Placed here (as Qt
// would place it: over its parent, or the middle of the screen) before the window is made, the
// window is made at that place and nothing moves it before it is mapped.
//
//     class frmLogin : public PlacedDialog<QDialog> { ... };
template <class Dialog>
class PlacedDialog : public Dialog {
public:
    using Dialog::Dialog;

    void setVisible(bool visible) override
    try {
        const bool place = visible && !this->isVisible() && !this->testAttribute(Qt::WA_Moved) &&
                           !this->testAttribute(Qt::WA_WState_Created);
        if (place)
            this->adjustPosition(this->parentWidget());
        Dialog::setVisible(visible);
        // A place of its own, not one a caller chose: the next show places it again.
        if (place)
            this->setAttribute(Qt::WA_Moved, false);
    } catch (...) {
        ReportAtEdge();
    }
};

// The frame behaviour of one dialog window. Owned by the window.
class DialogFrame : public QObject {
    Q_OBJECT
public:
    enum CloseLook {
        CloseNormal = 1,
        CloseHover = 2,
        ClosePressed = 3
    };

    // Attaches the frame to the window, creating the frame elements it lacks. Returns the
    // existing frame when one is attached already.
    static DialogFrame* Attach(QWidget* window);
    // The frame attached to the window, or nullptr.
    static DialogFrame* Of(const QWidget* window);

    QWidget* frameWindow() const { return m_window; }
    CloseLook closeLook() const { return m_look; }
    // The grab point of the last press on the body or the title, in pixels of the element
    // pressed; (0, 0) until the first press.
    QPointF grabPoint() const { return m_grab; }

signals:
    // A click on the close image, just before the window is closed.
    void closeClicked();
    // A pointer movement over the body, after the frame has handled it (a window with hover
    // looks of its own, such as the update notice's "暂不更新" label, resets them here).
    void bodyMouseMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogFrame(QWidget* window);
    void setLook(CloseLook look);
    void startDrag(const QPointF& pos, const QPointF& globalPos);
    void drag(const QPointF& globalPos);

    QWidget* m_window;
    QLabel* m_title;
    QLabel* m_close;
    QLabel* m_closePictures[3];
    QPointF m_grab;
    // Where the pointer and the window were at the press, in screen pixels: a drag follows the
    // pointer's travel from there, so a move the window system has not confirmed yet cannot
    // make the window drift.
    QPointF m_grabGlobal;
    QPoint m_startPos;
    CloseLook m_look = CloseNormal;
    bool m_bodyPressed = false;
    bool m_closePressed = false;
};
