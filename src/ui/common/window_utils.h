#pragma once
// Small window utilities every window uses: placing a dialog beside or above another window,
// the no-activate style, switching a window's close off during long operations, the drop-down
// height of combo boxes, switching off a tree's own tooltips, unloading every window, and the
// folder picker. The skinned dialog set-up itself (SetupDialogWindow, PaintSkinFrame,
// SetColorKeyWindow) lives in controls/dialog_frame.h, included here for convenience.
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "controls/dialog_frame.h"

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QFileDialog;
class QWidget;

namespace qvui {

// ---- placement arithmetic (twips; screen rectangles in twips as well) ----
// Beside: the dialog's top at the anchor's top; on the anchor's right when the anchor's right
// edge (Left + Width) is at or left of the middle of the screen, else on its left.
QPoint PlaceBesidePosition(const QRect& anchor, const QSize& dialog, const QRect& screen);
// Above: the dialog's bottom at the anchor's top, centred horizontally over the anchor.
QPoint PlaceAbovePosition(const QRect& anchor, const QSize& dialog);
// Moves a dialog's top-left corner so that the dialog lies inside the screen's available area
// (its left and top edges win when the dialog is larger than the area).
QPoint KeepOnScreen(const QPoint& topLeft, const QSize& dialog, const QRect& available);

// Visible combo-list rows for a wanted total height in pixels: the drop-down list gets what is
// left of the height under the combo's own field; at least one row.
int ComboVisibleItems(int heightPixels, int comboHeightPixels, int rowHeightPixels);

// "" on cancel; otherwise the folder with one trailing "/" ("/" stays "/").
QString FolderWithTrailingSlash(const QString& folder);

}  // namespace qvui

// Puts `dialog` beside `anchor` at the anchor's top (see PlaceBesidePosition), kept on the
// anchor's screen.
void PlaceBesideForm(QWidget* anchor, QWidget* dialog);
// Centres `dialog` horizontally above `anchor`, kept on the anchor's screen.
void PlaceAboveForm(QWidget* anchor, QWidget* dialog);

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

// Sets the height, in pixels, that the combo box and its drop-down list take together.
void SetComboDropHeight(QComboBox* combo, int heightPixels);

// True when the text box's whole text fits the room it draws text in (its frame, text margins and
// QLineEdit's air at either side taken off), so no part of it scrolls out of view.
bool ShowsWholeText(const QLineEdit* edit);

// The tree (or any item view) shows no tooltip of its own.
void DisableTreeToolTips(QAbstractItemView* tree);

// Closes every top-level window, one after another (a window whose close was switched off is
// closed all the same). The application ends when its last window has closed.
void UnloadAllForms();

namespace qvui {
// Lets the user pick a folder (Services::folderPicker); tests answer with a fake.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The chosen folder as the folder dialog gives it, "" for a cancel.
    virtual QString ChooseFolder(QWidget* owner, const QString& title) = 0;
};
// The program's picker: the folder dialog.
class DialogFolderPicker : public FolderPicker {
public:
    QString ChooseFolder(QWidget* owner, const QString& title) override;
};

// How a file chooser opens: to save or to open, its title and filter (Qt's form) with the group
// chosen when it opens ("" the first), the folder it starts in ("" its own default), the file name
// it proposes, the suffix a name typed without one gets (save only; "" none), and its kind.
//
// Choosers of one kind (kind not ""; the Excel import's and export's are one kind) share a folder
// while the program runs: each opens in the folder where the last of them chose a file, as long
// as that is still a folder; startFolder is where the first one opens.
struct FileDialogSetup {
    bool save = false;
    QString title;
    QString filter;
    QString selectedFilter;
    QString startFolder;
    QString fileName;
    QString defaultSuffix;
    QString kind;
};

// Sets up a file chooser of the program. It is always Qt's own dialog: it speaks the program's
// language (Qt's Chinese texts, the program's locale) and lists names the same way on every
// desktop, where a desktop's own dialog would show its own texts and compare with case.
// filter: Qt's form, groups joined by ";;". The type box shows each group by its label alone
// ("图片文件(*.jpg;*.jpeg)"), never by the patterns that match: a group "label (patterns)" shows
// its label; a group with one pair of parentheses ("备份文件(*.bak)") shows whole and matches the
// patterns inside them. selectedFilter (one group as written in filter) is chosen when it opens.
// The detail view shows sizes, types and dates whole; the names take the rest of its width. A name
// typed longer than the folder's file system takes (in bytes, as it stores them) greys the accept
// button and is explained under the name box; the dialogs of DialogFilePicker refuse it also when
// Return in the name box hands it over.
void SetUpFileDialog(QFileDialog& dialog, const QString& filter, const QString& selectedFilter = QString());

// Lets the user pick a file to open (Services::filePicker); tests answer with a fake.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen file's full path, "" for a cancel. filter: Qt's form ("Name (*.a *.b);;...",
    // shown as SetUpFileDialog says).
    virtual QString ChooseFile(QWidget* owner, const QString& title, const QString& filter) = 0;
    // The same with one group of the filter chosen when the chooser opens.
    virtual QString ChooseFileSelecting(QWidget* owner, const QString& title, const QString& filter,
                                        const QString& selectedFilter)
    {
        (void)selectedFilter;
        return ChooseFile(owner, title, filter);
    }
    // The chosen file's full path, "" for a cancel, with the chooser opened as `setup` says.
    virtual QString ChooseFileAs(QWidget* owner, const FileDialogSetup& setup)
    {
        return ChooseFile(owner, setup.title, setup.filter);
    }
};
// The program's picker: the open-file dialog. It keeps each kind's folder for as long as it lives
// (the program makes one at its start). A chooser asked for by ChooseFile or ChooseFileSelecting
// is of the kind of its filter: the picture choosers of every window are one kind, the stored
// documents' another.
class DialogFilePicker : public FilePicker {
public:
    QString ChooseFile(QWidget* owner, const QString& title, const QString& filter) override;
    QString ChooseFileSelecting(QWidget* owner, const QString& title, const QString& filter,
                                const QString& selectedFilter) override;
    QString ChooseFileAs(QWidget* owner, const FileDialogSetup& setup) override;

private:
    QHash<QString, QString> m_kindFolders;  // kind -> the folder of the last file chosen
};
}  // namespace qvui

// Lets the user pick a folder with `picker`. Returns it with a trailing "/" ("/" for the root),
// or "" when the user cancels.
QString BrowseForFolder(qvui::FolderPicker& picker, QWidget* owner, const QString& title);
