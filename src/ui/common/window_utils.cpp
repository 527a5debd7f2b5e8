#include "ui/common/window_utils.h"

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

#include "app/chosen_file_rules.h"
#include "app/qt_edge.h"
#include "app/twips.h"

namespace {

QRect ToTwips(const QRect& px)
{
    return QRect(PixelsToTwips(px.x()), PixelsToTwips(px.y()), PixelsToTwips(px.width()), PixelsToTwips(px.height()));
}

QPoint ToPixels(const QPoint& tw)
{
    return QPoint(TwipsToPixels(tw.x()), TwipsToPixels(tw.y()));
}

QSize OuterSize(const QWidget* w)
{
    return w->isVisible() ? w->frameGeometry().size() : w->size();
}

QScreen* ScreenOf(const QWidget* w)
{
    QScreen* s = w ? w->screen() : nullptr;
    return s ? s : QGuiApplication::primaryScreen();
}

void WatchWindowManagerCloses();

// Refuses close requests (and a dialog's Esc) while the close is switched off.
class CloseGuard : public QObject {
public:
    explicit CloseGuard(QWidget* window) : QObject(window)
    {
        setObjectName(QStringLiteral("qvCloseGuard"));
        window->installEventFilter(this);
        WatchWindowManagerCloses();
    }
    static CloseGuard* Of(const QWidget* w)
    {
        return w ? w->findChild<CloseGuard*>(QStringLiteral("qvCloseGuard"), Qt::FindDirectChildrenOnly) : nullptr;
    }
    bool disabled = false;
    bool refused = false;  // the user's close was refused since the close was switched off

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        if (!disabled || watched != parent())
            return false;
        if (event->type() == QEvent::Close) {
            event->ignore();
            // The window manager's close (its close button, Alt+F4) is the user's: noted for
            // the end of the wait. The program's own close() is simply refused.
            refused = refused || event->spontaneous();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return false;
    } catch (...) {
        ReportAtEdge();
        return {};
    }
};

// The window manager's close of a window whose close is switched off, seen as it comes from the
// X server. A wait for the file lets no user input in, and Qt counts this close as input: it
// stays queued until the next loop that takes input, which is the box that reports the wait's
// failure, and there Qt drops it unseen, the window being under a modal box. Noted here, it is
// held over like a close that came during the wait.
class WindowManagerCloses : public QAbstractNativeEventFilter {
public:
    explicit WindowManagerCloses(xcb_connection_t* c) : m_protocols(Atom(c, "WM_PROTOCOLS")), m_delete(Atom(c, "WM_DELETE_WINDOW")) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    try {
        if (eventType != "xcb_generic_event_t" || m_protocols == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_delete)
            return false;
        if (CloseGuard* guard = CloseGuard::Of(QWidget::find(WId(client->window))); guard && guard->disabled)
            guard->refused = true;
        return false;  // Qt goes on with it as ever
    } catch (...) {
        ReportAtEdge();
        return {};
    }

private:
    static xcb_atom_t Atom(xcb_connection_t* c, const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return atom;
    }
    xcb_atom_t m_protocols;
    xcb_atom_t m_delete;
};

// The filter, installed once per application and gone with it.
class WindowManagerClosesOwner : public QObject {
public:
    WindowManagerClosesOwner(QObject* app, xcb_connection_t* c) : QObject(app), m_filter(c)
    {
        setObjectName(QStringLiteral("qvWindowManagerCloses"));
        qGuiApp->installNativeEventFilter(&m_filter);
    }
    ~WindowManagerClosesOwner() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(&m_filter);
    }

private:
    WindowManagerCloses m_filter;
};

void WatchWindowManagerCloses()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || qGuiApp->findChild<QObject*>(QStringLiteral("qvWindowManagerCloses"), Qt::FindDirectChildrenOnly))
        return;
    new WindowManagerClosesOwner(qGuiApp, c);
}

// Swallows the tooltip requests of an item view.
class NoToolTips : public QObject {
public:
    explicit NoToolTips(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("qvNoToolTips")); }

protected:
    bool eventFilter(QObject*, QEvent* event) noexcept override { return event->type() == QEvent::ToolTip; }
};

void ApplyNoActivateFlag(QWidget* window, bool on)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating, on);
    QWindow* handle = window->windowHandle();
    if (handle && window->isVisible()) {
        // Changing a shown widget's flags would hide it: change the native window and keep
        // the widget's record in step.
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, on);
        Qt::WindowFlags flags = window->windowFlags();
        flags.setFlag(Qt::WindowDoesNotAcceptFocus, on);
        window->overrideWindowFlags(flags);
        // The window system must know before the next click: the X11 plugin leaves the changed
        // input hint in its send buffer until it next handles an event of the display, and the
        // window manager decides about the focus on the click before that. Not while the window
        // is being hidden (it loses the activation inside Qt's hide, also when it is destroyed):
        // sync() runs pending events, and a timer of a window half destroyed must not run; a
        // hidden window takes no click, and the change goes out with the next request.
        if (!window->testAttribute(Qt::WA_WState_Hidden))
            QGuiApplication::sync();
    } else {
        window->setWindowFlag(Qt::WindowDoesNotAcceptFocus, on);
    }
}

// Puts the no-activate style back whenever its window loses the activation, so that a window
// activated for typing (ActivateForTyping) goes back to leaving the focus with the chat window.
class NoActivateKeeper : public QObject {
public:
    explicit NoActivateKeeper(QWidget* window) : QObject(window)
    {
        setObjectName(QStringLiteral("qvNoActivateKeeper"));
        window->installEventFilter(this);
    }
    static NoActivateKeeper* Of(const QWidget* w)
    {
        return w ? w->findChild<NoActivateKeeper*>(QStringLiteral("qvNoActivateKeeper"), Qt::FindDirectChildrenOnly)
                 : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        if (event->type() == QEvent::WindowDeactivate && watched == parent())
            ApplyNoActivateFlag(static_cast<QWidget*>(watched), true);
        return false;
    } catch (...) {
        ReportAtEdge();
        return {};
    }
};

}  // namespace

namespace qvui {

QPoint PlaceBesidePosition(const QRect& anchor, const QSize& dialog, const QRect& screen)
{
    const double half = screen.x() + screen.width() / 2.0;
    const int anchorRight = anchor.x() + anchor.width();
    const int left = half >= anchorRight ? anchorRight : anchor.x() - dialog.width();
    return QPoint(left, anchor.y());
}

QPoint PlaceAbovePosition(const QRect& anchor, const QSize& dialog)
{
    return QPoint(anchor.x() + (anchor.width() - dialog.width()) / 2, anchor.y() - dialog.height());
}

QPoint KeepOnScreen(const QPoint& topLeft, const QSize& dialog, const QRect& available)
{
    int x = topLeft.x(), y = topLeft.y();
    x = qMin(x, available.x() + available.width() - dialog.width());
    y = qMin(y, available.y() + available.height() - dialog.height());
    x = qMax(x, available.x());
    y = qMax(y, available.y());
    return QPoint(x, y);
}

int ComboVisibleItems(int heightPixels, int comboHeightPixels, int rowHeightPixels)
{
    if (rowHeightPixels <= 0)
        return 1;
    return qMax(1, (heightPixels - comboHeightPixels) / rowHeightPixels);
}

QString FolderWithTrailingSlash(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace qvui

void PlaceBesideForm(QWidget* anchor, QWidget* dialog)
{
    if (!anchor || !dialog)
        return;
    QScreen* screen = ScreenOf(anchor);
    const QSize size = OuterSize(dialog) * kTwipsPerPixel;
    QPoint tw = qvui::PlaceBesidePosition(ToTwips(anchor->frameGeometry()), size, ToTwips(screen->geometry()));
    tw = qvui::KeepOnScreen(tw, size, ToTwips(screen->availableGeometry()));
    dialog->move(ToPixels(tw));
}

void PlaceAboveForm(QWidget* anchor, QWidget* dialog)
{
    if (!anchor || !dialog)
        return;
    QScreen* screen = ScreenOf(anchor);
    const QSize size = OuterSize(dialog) * kTwipsPerPixel;
    QPoint tw = qvui::PlaceAbovePosition(ToTwips(anchor->frameGeometry()), size);
    tw = qvui::KeepOnScreen(tw, size, ToTwips(screen->availableGeometry()));
    dialog->move(ToPixels(tw));
}

void SetNoActivateStyle(QWidget* window, bool on)
{
    if (!window)
        return;
    ApplyNoActivateFlag(window, on);
    // Qt shows tooltips only in the active window, and this one leaves the activation to the
    // chat window.
    window->setAttribute(Qt::WA_AlwaysShowToolTips, on);
    NoActivateKeeper* keeper = NoActivateKeeper::Of(window);
    if (on && !keeper)
        new NoActivateKeeper(window);
    else if (!on)
        delete keeper;
}

void ActivateForTyping(QWidget* window, QWidget* focus)
{
    if (!window)
        return;
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, false);
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->requestActivate();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void GiveUpActivation(QWidget* window)
{
    if (!window || !NoActivateKeeper::Of(window))
        return;
    // A turn later: telling the window system runs the events waiting, and the caller may be in
    // the middle of a view's handling of a press or a key.
    QTimer::singleShot(0, window, Guarded([window] {
        if (NoActivateKeeper::Of(window) && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            ApplyNoActivateFlag(window, true);
    }));
}

void KeepActivationOnShow(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    QWindow* handle = window->windowHandle();
    if (handle && QGuiApplication::focusWindow() == handle && QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

void DisableCloseMenu(QWidget* window)
{
    if (!window)
        return;
    CloseGuard* guard = CloseGuard::Of(window);
    if (!guard)
        guard = new CloseGuard(window);
    if (!guard->disabled)
        guard->refused = false;
    guard->disabled = true;
}

void EnableCloseMenu(QWidget* window)
{
    if (CloseGuard* guard = CloseGuard::Of(window))
        guard->disabled = false;
}

bool IsCloseMenuEnabled(const QWidget* window)
{
    CloseGuard* guard = CloseGuard::Of(window);
    return !guard || !guard->disabled;
}

bool TakeRefusedClose(QWidget* window)
{
    CloseGuard* guard = CloseGuard::Of(window);
    return guard && std::exchange(guard->refused, false);
}

void SetDialogCloseEnabled(QWidget* dialog, bool enabled)
{
    if (!dialog)
        return;
    if (QLabel* close = dialog->findChild<QLabel*>(QStringLiteral("imgClose")))
        close->setEnabled(enabled);
    if (enabled)
        EnableCloseMenu(dialog);
    else
        DisableCloseMenu(dialog);
}

bool ShowsWholeText(const QLineEdit* edit)
{
    constexpr int kAir = 2;  // QLineEdit's own space between its contents and the text
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.rect = edit->rect();
    panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    const QRect room =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit).marginsRemoved(edit->textMargins());
    // QLineEdit keeps its view at the start while the text's width and one pixel fit the room.
    return edit->fontMetrics().horizontalAdvance(edit->displayText()) + 1 <= room.width() - 2 * kAir;
}

void SetComboDropHeight(QComboBox* combo, int heightPixels)
{
    if (!combo)
        return;
    int row = (combo->view() && combo->count() > 0) ? combo->view()->sizeHintForRow(0) : 0;
    if (row <= 0)
        row = combo->fontMetrics().height() + 2;
    combo->setMaxVisibleItems(qvui::ComboVisibleItems(heightPixels, combo->height(), row));
}

void DisableTreeToolTips(QAbstractItemView* tree)
{
    if (!tree || tree->findChild<QObject*>(QStringLiteral("qvNoToolTips"), Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new NoToolTips(tree);
    tree->installEventFilter(filter);
    tree->viewport()->installEventFilter(filter);
}

void UnloadAllForms()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (!w)
            continue;
        EnableCloseMenu(w);
        w->close();
    }
}

namespace {

// A group as the dialog takes it when it shows only labels: "label (patterns)". A group whose only
// parentheses hold its patterns ("备份文件(*.bak)") keeps its whole text as the label.
QString GroupWithSeparatePatterns(const QString& group)
{
    static const QRegularExpression lastParentheses(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    const QRegularExpressionMatch m = lastParentheses.match(group);
    if (!m.hasMatch() || m.captured(1).trimmed().endsWith(QLatin1Char(')')))
        return group;
    QString patterns = m.captured(2);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return group + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// The detail view shows its size, type and date columns whole, sized to what they show as the
// folder's rows and their types arrive, and the name column takes the rest of the width (Qt sizes
// them for short English texts and stretches the date).
void FitDetailColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// The longest file name, in bytes, the file system of `folder` takes (0 when it does not say).
long NameLimitOf(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData(),
                                  _PC_NAME_MAX);
    return limit > 0 ? limit : 0;
}

// The button that takes the name: 保存 in a save chooser, 打开 in an open one.
QPushButton* AcceptButton(const QFileDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons)
        return nullptr;
    return buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                          : QDialogButtonBox::Open);
}

// Watches the name typed into a chooser against the longest name the file system of the folder
// shown takes. The dialog itself counts a name's characters, not the bytes the file system
// stores (a Chinese character takes 3): it greys its accept button for 256 letters but not for
// 86 Chinese characters, and takes whatever Return hands it. While the name is too long, the
// button is greyed and a line under the name box says why (objectName "qvNameTooLong").
class NameLengthCheck : public QObject {
public:
    NameLengthCheck(QFileDialog& dialog, QLineEdit* edit, QLabel* notice)
        : QObject(&dialog), m_dialog(dialog), m_edit(edit), m_notice(notice)
    {
        setObjectName(QStringLiteral("qvNameLengthCheck"));
    }
    static NameLengthCheck* Of(const QFileDialog& dialog)
    {
        return dialog.findChild<NameLengthCheck*>(QStringLiteral("qvNameLengthCheck"), Qt::FindDirectChildrenOnly);
    }
    // Brings the line and the button up to date with the name now; true while it is too long. Runs
    // after the dialog's own check of the name (connected after it), which sets the button anew.
    bool Update()
    {
        // The name as the dialog hands it over (with its default suffix), in the folder it names.
        const QString name = m_edit->text().isEmpty() ? QString() : m_dialog.selectedFiles().value(0);
        long limit = NameLimitOf(QFileInfo(name).absolutePath());
        if (limit == 0)
            limit = NameLimitOf(m_dialog.directory().absolutePath());
        const bool tooLong = FileNameTooLong(name, limit);
        if (tooLong)
            m_notice->setText(FileNameTooLongText(limit));
        m_notice->setVisible(tooLong);
        if (tooLong)
            if (QPushButton* button = AcceptButton(m_dialog))
                button->setEnabled(false);
        return tooLong;
    }

private:
    QFileDialog& m_dialog;
    QLineEdit* m_edit;
    QLabel* m_notice;
};

void ExplainTooLongNames(QFileDialog& dialog)
{
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* grid = dialog.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    if (!edit || !grid)
        return;
    auto* notice = new QLabel(&dialog);
    notice->setObjectName(QStringLiteral("qvNameTooLong"));
    notice->setStyleSheet(QStringLiteral("color: #c00000"));
    notice->hide();
    grid->addWidget(notice, grid->rowCount(), 1, 1, grid->columnCount() - 1);
    auto* check = new NameLengthCheck(dialog, edit, notice);
    QObject::connect(edit, &QLineEdit::textChanged, check, Guarded([check] { check->Update(); }));
    QObject::connect(&dialog, &QFileDialog::directoryEntered, check, Guarded([check] { check->Update(); }));
}

// The program's file chooser: Qt's dialog, which takes no name the file system cannot store, by
// Return in the name box no more than by its greyed button; the line under the name box stays.
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override
    try {
        if (NameLengthCheck* check = NameLengthCheck::Of(*this); check && check->Update())
            return;
        QFileDialog::accept();
    } catch (...) {
        ReportAtEdge();
    }
};

// Runs an open dialog; the chosen file's path, "" for a cancel.
QString ChosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void qvui::SetUpFileDialog(QFileDialog& dialog, const QString& filter, const QString& selectedFilter)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    FitDetailColumns(dialog);
    ExplainTooLongNames(dialog);
    QStringList groups = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (QString& group : groups)
        group = GroupWithSeparatePatterns(group);
    dialog.setNameFilters(groups);
    if (!selectedFilter.isEmpty())
        dialog.selectNameFilter(GroupWithSeparatePatterns(selectedFilter));
}

QString qvui::DialogFolderPicker::ChooseFolder(QWidget* owner, const QString& title)
{
    QFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    FitDetailColumns(dialog);
    return ChosenFile(dialog);
}

QString qvui::DialogFilePicker::ChooseFile(QWidget* owner, const QString& title, const QString& filter)
{
    return ChooseFileSelecting(owner, title, filter, QString());
}

QString qvui::DialogFilePicker::ChooseFileSelecting(QWidget* owner, const QString& title, const QString& filter,
                                                    const QString& selectedFilter)
{
    FileDialogSetup setup;
    setup.title = title;
    setup.filter = filter;
    setup.selectedFilter = selectedFilter;
    setup.kind = filter;
    return ChooseFileAs(owner, setup);
}

QString qvui::DialogFilePicker::ChooseFileAs(QWidget* owner, const FileDialogSetup& setup)
{
    QString start = setup.startFolder;
    if (!setup.kind.isEmpty()) {
        const QString last = m_kindFolders.value(setup.kind);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            start = last;
    }
    ProgramFileDialog dialog(owner, setup.title, start);
    SetUpFileDialog(dialog, setup.filter, setup.selectedFilter);
    dialog.setAcceptMode(setup.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(setup.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (setup.save && !setup.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(setup.defaultSuffix);
    if (!setup.fileName.isEmpty())
        dialog.selectFile(setup.fileName);
    const QString chosen = ChosenFile(dialog);
    if (!chosen.isEmpty() && !setup.kind.isEmpty())
        m_kindFolders.insert(setup.kind, QFileInfo(chosen).absolutePath());
    return chosen;
}

QString BrowseForFolder(qvui::FolderPicker& picker, QWidget* owner, const QString& title)
{
    return qvui::FolderWithTrailingSlash(picker.ChooseFolder(owner, title));
}
