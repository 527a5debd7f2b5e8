#pragma once
// Windows that leave the keyboard focus with the chat window (the no-activate style), and their
// activation when the user is to type into them.
class QWidget;

// The no-activate style: clicks into the window leave the keyboard focus where it was
// (Qt::WindowDoesNotAcceptFocus plus Qt::WA_ShowWithoutActivating). Works before and after the
// window is shown. The style stays: whenever the window loses the activation (after
// ActivateForTyping), it is put back. `on` false takes the style away for good. The window and
// its controls show their tooltips also while another window is active.
void SetNoActivateStyle(QWidget* window, bool on = true);
// Activates a window, also a no-activate one, and gives `focus` (when not null) the keyboard
// focus: clears the style on its native window and asks for activation. A window with the
// no-activate style takes it back as soon as it loses the activation again.
void ActivateForTyping(QWidget* window, QWidget* focus);
// For a window with the no-activate style that was activated for typing and now hands the
// activation on (a send pastes into the chat window): the style back at once, not only once the
// window has lost the activation, so that a click that follows right away (the third of a
// triple-click) leaves the keyboard with the chat window. Done a turn later (after the event being
// handled), and the window manager hears of it before that click. Does nothing for a window
// without the style, or one that has it in force.
void GiveUpActivation(QWidget* window);
// For a window being shown again: when the window system's focus, as Qt last heard of it, is still
// on this window although Qt Widgets dropped it as the active window when it was hidden, it is made
// the active window again. Qt's record of the focus keeps naming a hidden window until the word that
// it lost the focus has been handled and a short wait has passed; should the focus come back to the
// window within that time, Qt sees no change, and the window, shown active on the desktop, would
// take no clicks or typing. Nothing changes on the desktop itself.
void KeepActivationOnShow(QWidget* window);
