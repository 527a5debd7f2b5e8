#pragma once
// Switching a window's close off during long operations, and closing every window at the end.
class QWidget;

// While the close is switched off, the window cannot be closed: close requests (window
// manager, Alt+F4, QWidget::close) are refused and Esc does not reject a dialog.
// Switching off or on twice changes nothing more.
void DisableCloseMenu(QWidget* window);
void EnableCloseMenu(QWidget* window);
bool IsCloseMenuEnabled(const QWidget* window);
// Whether the window manager's close (the user's close button, Alt+F4) was refused while the
// close was last switched off; the answer is given once.
bool TakeRefusedClose(QWidget* window);
// The close of a dialog with the common frame (controls/dialog_frame.h) on or off: off, its close
// image imgClose is greyed and the close is switched off as above.
void SetDialogCloseEnabled(QWidget* dialog, bool enabled);

// Closes every top-level window, one after another (a window whose close was switched off is
// closed all the same). The application ends when its last window has closed.
void UnloadAllForms();
