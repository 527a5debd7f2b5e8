#pragma once
// Picture strips of the skinned command button, check box and option button, the small
// picture-clip helper that cuts a strip into cells, the disabled caption colour and the
// conversions the three controls share (pointer shapes, key, button and shift codes of their
// events). Colour values are those of controls/ole_color.h.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QtGlobal>

#include "controls/ole_color.h"

class QWidget;

// Divides one bitmap into rows x columns equal cells and hands out cell n, counted from 0
// left to right, then top to bottom.
class PictureClip {
public:
    PictureClip() = default;
    PictureClip(QImage picture, int rows, int cols);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    int cellCount() const { return m_rows * m_cols; }
    QSize cellSize() const;
    // The picture of cell n; a null image when n is not a cell of the strip.
    QImage cell(int n) const;
    const QImage& picture() const { return m_picture; }

private:
    QImage m_picture;
    int m_rows = 0;
    int m_cols = 0;
};

// Command-button faces: 90 x 21 pixels, five cells of 18 x 21 side by side
// (0 normal, 1 pressed, 2 disabled, 3 hover, 4 focused); each cell has a 3-pixel frame
// (a rounded 1-pixel border and a 2-pixel inner band) around a 12 x 15 fill.
const PictureClip& CmdButtonFaces();

// Check-box pictures: 13 x 156 pixels, twelve 13 x 13 cells stacked; cell 4 x value + look
// with value 0 unchecked, 1 checked, 2 mixed and look 0 normal, 1 hover, 2 pressed, 3 disabled.
const PictureClip& CheckBoxPictures();

// Option-button pictures: eight 13 x 13 pictures with transparent corners, stacked; picture
// 4 x value + look with value 0 not selected, 1 selected and the looks of the check box.
const PictureClip& RadioButtonPictures();

// The caption colour of a disabled skinned control: RGB(161, 161, 146) (see controls/ole_color.h).
constexpr qvdraw::OleColor kDisabledCaption = qvdraw::RGBValue(161, 161, 146);

// Pointer shapes by their numbers: 0 default, 1 arrow, 2 cross, 3 I-beam, 4 icon, 5 size,
// 6 size NE-SW, 7 size N-S, 8 size NW-SE, 9 size W-E, 10 up arrow, 11 hourglass, 12 no drop,
// 13 arrow and hourglass, 14 arrow and question, 15 size all, 99 the custom pointer picture.
bool IsPointerShape(int code);
// Gives the widget the pointer for the shape number (99 with no picture: the default pointer).
void ApplyPointerShape(QWidget* w, int code, const QPixmap& picture);

// Event argument codes: buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt;
// key codes as the virtual-key numbers of the key table (platform/key_table.h), 0 for a key
// without one.
int PointerButtonCode(Qt::MouseButtons buttons);
int ShiftCode(Qt::KeyboardModifiers modifiers);
// The font a control takes from its host: its parent's, else the application's.
QFont AmbientFont(const QWidget* w);
int KeyCodeOf(const QKeyEvent* e);

// The key events of the three controls: a press raises KeyDown and then, for a key that types
// a character, KeyPress (unless a KeyDown handler destroyed the control); a release raises KeyUp
// unless it is an auto-repeat. The event is left to the host window as well.
template <class Control>
void ForwardKeyPress(Control* control, QKeyEvent* e)
{
    QPointer<Control> self(control);
    emit control->KeyDown(KeyCodeOf(e), ShiftCode(e->modifiers()));
    if (self && !e->text().isEmpty())
        emit control->KeyPress(e->text().at(0).unicode());
    e->ignore();
}

template <class Control>
void ForwardKeyRelease(Control* control, QKeyEvent* e)
{
    if (!e->isAutoRepeat())
        emit control->KeyUp(KeyCodeOf(e), ShiftCode(e->modifiers()));
    e->ignore();
}
