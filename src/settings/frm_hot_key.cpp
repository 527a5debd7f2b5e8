/*
 * Edits a working copy of the hot-key rows that reaches the main window's controls only on save.
 * Load fills each row from its control and the configuration. After that the event filter feeds
 * key events to the row's HotKeyCapture, which holds the codes while the box shows the text.
 * Saving collects the rows, checks them, pushes them into the controls, writes the settings and
 * updates the configuration in memory, in that order, and stops at the first step that fails. Each
 * way out passes through closeEvent, which runs CloseSteps once.
 */
#include "settings/frm_hot_key.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/typed_settings.h"
#include "app/messages.h"
#include "app/numbered_error.h"
#include "app/settings_file.h"
#include "app/twips.h"
#include "controls/dialog_frame.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "platform/desktop.h"
#include "platform/vk_codes.h"
#include "settings/frm_select_content.h"
#include "hotkeys/rk_hotkey.h"
#include "ui/common/limited_edit.h"
#include "ui/common/message_boxes.h"
#include "ui/common/twips_controls.h"
#include "ui/common/window_placement.h"

namespace {

constexpr int kHotKeyWidthTwips = 7305;
constexpr int kHotKeyHeightTwips = 7380;
// frameHK and the rows in it.
constexpr QRect kFrame{120, 450, 7065, 6350};
constexpr int kBoxTop = 225;
constexpr int kBoxHeight = 300;
constexpr int kCheckTop = 240;
// Row i starts i * 515 twips down the frame. The last row, 11, starts at 5665, so its box runs
// from 5890 to 6190 and ends inside the frame's height of 6350.
constexpr int kRowStep = 515;
// 450 + 6350 + 100 = 6900. Buttons 375 high then end at 7275, inside the window height of 7380, so
// a taller frame needs a taller window too.
constexpr int kButtonsTop = kFrame.y() + kFrame.height() + 100;

// Gives object names in the form of a control array: ArrayName("K", 0) is "K(0)".
QString ArrayName(const char* name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

}  // namespace

frmHotKey::frmHotKey(const Services& services, DataWindowOpeners openers)
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_services(services), m_openers(std::move(openers))
{
    using namespace qvui;
    setObjectName(QStringLiteral("frmHotKey"));
    setWindowTitle(QStringLiteral("热键设置"));
    // Qt does not count this window when it decides whether the last window has closed, so closing
    // it cannot end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    DialogFrame::Attach(this);

    m_frame = Placed(new QFrame(this), "frameHK", kFrame);
    // Object names count from 0 but the visible captions from 1: the row with the box K(0) is
    // labelled K1.
    for (int i = 0; i < kHotKeyRows; ++i) {
        RowControls& r = m_rows[size_t(i)];
        const int top = i * kRowStep;
        auto* label = new QLabel(QStringLiteral("K%1热键：").arg(i + 1), m_frame);
        label->setObjectName(ArrayName("lblK", i));
        // The labels take their box's height, so that their text is centred on its row.
        label->setGeometry(TwipsRectToPixels({120, top + kBoxTop, 900, kBoxHeight}));
        r.box = new QLineEdit(QStringLiteral("无"), m_frame);
        r.box->setObjectName(ArrayName("K", i));
        r.box->setGeometry(TwipsRectToPixels({1050, top + kBoxTop, 2100, kBoxHeight}));
        // The standard context menu offers Paste, which would put text into the box without
        // passing through the capture.
        r.box->setContextMenuPolicy(Qt::NoContextMenu);
        r.box->installEventFilter(this);
        auto* content = new QLabel(QStringLiteral("内容："), m_frame);
        content->setObjectName(ArrayName("lblContent", i));
        content->setGeometry(TwipsRectToPixels({3300, top + kBoxTop, 600, kBoxHeight}));
        // Shows the chosen entry's title, elided when it is longer than the box.
        r.content = new LimitedLineEdit(m_frame);
        r.content->setObjectName(ArrayName("T", i));
        r.content->setGeometry(TwipsRectToPixels({3850, top + kBoxTop, 1750, kBoxHeight}));
        // The box serves as a button: it cannot be typed into, and the event filter turns a left
        // click on it into T_Click.
        r.content->setReadOnly(true);
        r.content->setCursor(Qt::PointingHandCursor);
        r.content->setContextMenuPolicy(Qt::NoContextMenu);
        r.content->installEventFilter(this);
        r.check = new XPCheckBox(ArrayName("chkSendTitleAndDesc", i), m_frame);
        r.check->setCaption(QStringLiteral("标题和描述"));
        r.check->setGeometry(TwipsRectToPixels({5750, top + kCheckTop, 1250, 255}));
    }
    auto* restore = NewButton(this, "btnRestoreDefault", QStringLiteral("还原默认设置"), {3050, kButtonsTop, 1500, 375});
    auto* cancel = NewButton(this, "btnCancel", QStringLiteral("取消"), {4700, kButtonsTop, 1100, 375});
    auto* save = NewButton(this, "btnSave", QStringLiteral("保存"), {5950, kButtonsTop, 1100, 375});
    // Level with the buttons' top: its two lines end inside the window's border.
    auto* prompt = NewLabel(this, "lblPrompt", QStringLiteral("没有选中标题和描述，只发送描述到输入窗口"),
                            {120, kButtonsTop, 2850, 420});
    prompt->setWordWrap(true);
    connect(restore, &XPCmdButton::Click, this, Guarded(this, &frmHotKey::btnRestoreDefault_Click));
    connect(cancel, &XPCmdButton::Click, this, &QWidget::close);
    connect(save, &XPCmdButton::Click, this, Guarded(this, &frmHotKey::btnSave_Click));
}

frmHotKey::~frmHotKey() = default;

frmHotKey* frmHotKey::Show(const Services& services, DataWindowOpeners openers)
{
    // Created without a parent, so nothing else frees it: it is deleted on close, or along with
    // the main window through the connection below. The returned pointer must not be used after
    // that.
    auto* w = new frmHotKey(services, std::move(openers));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Load();
    // Owned by the main window without being its child: the main window is disabled while this
    // window is open, and a child would be disabled with it.
    if (MainHost* main = w->Main()) {
        QObject::connect(&main->Widget(), &QObject::destroyed, w, &QObject::deleteLater);
        // Called for its side effect: it creates the native window, without which windowHandle()
        // would still be null before the first show and no owner could be set.
        w->winId();
        if (QWindow* own = w->windowHandle())
            own->setTransientParent(main->Widget().windowHandle());
    }
    w->show();
    return w;
}

// Null when there is no data host or the host has no main window, so callers have to test the
// result.
MainHost* frmHotKey::Main() const
{
    ProgramWindowHost* host = m_services.dataHost;
    return host ? host->Main() : nullptr;
}

void frmHotKey::Load()
{
    SetupDialogWindow(this, kHotKeyWidthTwips, kHotKeyHeightTwips);
    if (QLabel* title = DialogTitleLabel(this))
        title->setText(QStringLiteral("热键设置"));
    MainHost* main = Main();
    if (main)
        PlaceBesideForm(&main->Widget(), this);
    if (m_services.topCheck && m_services.topCheck->MainWindowTopTicked() && m_services.desktop)
        m_services.desktop->SetWindowAbove(qv::WindowId(winId()), true);
    for (int i = 0; i < kHotKeyRows; ++i) {
        HotKeyRow row;
        // The main window numbers its controls from 1, the rows and the configuration from 0: row
        // 0 belongs to HotKey(1). Without a control the row keeps the default text and codes of
        // HotKeyRow, while content and tick still come from the configuration.
        if (RKHotKey* k = main ? main->HotKey(i + 1) : nullptr) {
            row.text = k->Text();
            row.keyCode = k->MKeyCode();
            row.modKeyCode = k->ModKeyCode();
        }
        row.content = m_services.config->HotKeyContent(i);
        row.captionDesc = CaptionDescValue(m_services.config->HotKeyCaptionFlag(i));
        ShowRow(i, row);
    }
    m_services.run->setWindowOpen = true;
    m_services.run->subWindowOpen = true;
}

// Sets the capture together with the box. Rows() reads the text from the box but the codes from
// the capture, so changing just one of them would save a text that does not match its codes.
void frmHotKey::ShowRow(int i, const HotKeyRow& row)
{
    RowControls& r = m_rows[size_t(i)];
    r.capture.text = row.text;
    r.capture.keyCode = row.keyCode;
    r.capture.modKeyCode = row.modKeyCode;
    r.box->setText(row.text);
    r.box->setCursorPosition(int(r.box->text().size()));
    r.content->setText(row.content);
    r.check->setValue(row.captionDesc);
}

HotKeyRows frmHotKey::Rows() const
{
    HotKeyRows rows;
    for (int i = 0; i < kHotKeyRows; ++i) {
        const RowControls& r = m_rows[size_t(i)];
        rows[size_t(i)] = {r.box->text(), r.capture.keyCode, r.capture.modKeyCode, r.content->text(), r.check->Value()};
    }
    return rows;
}

void frmHotKey::FocusRow(int i)
{
    QLineEdit* box = K(i);
    box->setFocus();
    box->setCursorPosition(int(box->text().size()));
}

// Works through the rows in order and stops at the first clash. With a clash in row 4, rows 0 to 3
// are already in their controls and rows 5 to 11 are untouched. The result is also -1 when there
// is no main window, and the save then goes on to the settings file.
int frmHotKey::PushRows(const HotKeyRows& rows)
{
    MainHost* main = Main();
    if (!main)
        return -1;
    // With the switch off, texts and codes are still stored in the controls, but no registration
    // is attempted and no clash can be returned.
    const bool switchOn = m_services.config->IsOn(SettingKey::StartHotKey);
    for (int i = 0; i < kHotKeyRows; ++i) {
        RKHotKey* k = main->HotKey(i + 1);
        if (!k)
            continue;
        const HotKeyRow& row = rows[size_t(i)];
        // A key that is on keeps its registration when only its codes change: switched off first,
        // so that what is shown and written is what fires.
        if (k->HotKeyEnabled() && (k->MKeyCode() != row.keyCode || k->ModKeyCode() != row.modKeyCode))
            k->SetHotKeyEnabled(false);
        k->SetText(row.text);
        k->SetMKeyCode(row.keyCode);
        k->SetModKeyCode(row.modKeyCode);
        // Only a registration this push attempts can stop the save: a clash flag left from an
        // earlier attempt says nothing about the combination pushed now. A row that sends nothing
        // takes no key (and lets go of the one it held).
        const bool attempt = switchOn && HotKeySendsSomething(row.content) && !k->HotKeyEnabled();
        if (switchOn)
            SwitchOnForContent(*k, row.content);
        if (attempt && k->HotKeyClash())
            return i;
    }
    return -1;
}

void frmHotKey::btnSave_Click()
{
    // Set before the push, because a registration made there can lead the control to report a
    // clash.
    m_services.run->hotKeyReporter = HotKeyReporter::HotKeyWindow;
    const HotKeyRows rows = Rows();
    const HotKeySaveCheck check = CheckHotKeyRows(rows);
    // A row that fails the check ends the save before any control or setting has been touched.
    if (!check.ok) {
        m_services.messages->Message(check.message);
        FocusRow(check.focusRow);
        return;
    }
    const int clash = PushRows(rows);
    if (clash >= 0) {
        // The control has reported it; the row takes back what the control holds now.
        RKHotKey* k = Main()->HotKey(clash + 1);
        // Starting from the pushed row keeps the content and the tick the user chose; only the
        // combination goes back.
        HotKeyRow row = rows[size_t(clash)];
        row.text = k->Text();
        row.keyCode = k->MKeyCode();
        row.modKeyCode = k->ModKeyCode();
        ShowRow(clash, row);
        FocusRow(clash);
        return;
    }
    QString error;
    SettingsStore* store = m_services.settings;
    if (!store || !store->WriteKeys(QStringLiteral("HotKey"), HotKeyIniValues(rows), &error)) {
        m_services.messages->Message(FormatErrorMessage(kSettingsWriteError, error));
        return;
    }
    // The copies in memory change only after the write has succeeded, so a failed write leaves
    // them at their former values and the window open.
    for (int i = 0; i < kHotKeyRows; ++i)
        m_services.config->SetHotKey(i, rows[size_t(i)].content.trimmed(), QString::number(rows[size_t(i)].captionDesc));
    m_services.messages->Message(QStringLiteral("保存成功！"));
    close();
}

// Fills the window only. The defaults take effect through a save, and cancelling drops them.
void frmHotKey::btnRestoreDefault_Click()
{
    const HotKeyRows rows = DefaultHotKeyRows();
    for (int i = 0; i < kHotKeyRows; ++i)
        ShowRow(i, rows[size_t(i)]);
    FocusRow(0);
}

// PickerPosition calculates in twips, so each pixel measure is multiplied by kTwipsPerPixel on the
// way in and the result is converted back.
QPoint frmHotKey::PickerPlace(int i, QSize pickerPixels) const
{
    PickerPlacementInput in;
    const QRect outer = frameGeometry();
    in.window = outer.topLeft() * kTwipsPerPixel;
    in.frame = m_frame->pos() * kTwipsPerPixel;
    // The content box is a child of the frame and the frame a child of the window, so each
    // position is relative to its parent; the window's own is global.
    in.box = QRect(T(i)->pos() * kTwipsPerPixel, T(i)->size() * kTwipsPerPixel);
    // The distance from the window's outer corner to its client area is measured only while the
    // window is visible; before that a fixed default stands in.
    in.inset = isVisible() ? (mapToGlobal(QPoint(0, 0)) - outer.topLeft()) * kTwipsPerPixel : kDefaultClientInset;
    in.picker = pickerPixels * kTwipsPerPixel;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    in.screenHeight = (screen ? screen->geometry().height() : 800) * kTwipsPerPixel;
    const QPoint twips = PickerPosition(in);
    return {TwipsToPixels(twips.x()), TwipsToPixels(twips.y())};
}

// Load comes before the move, because the placement needs the picker's size. The picker can live
// on the stack since Open returns only once it has closed.
void frmHotKey::T_Click(int i)
{
    m_pickerRow = i;
    frmSelectContent picker(m_services, T(i));
    picker.Load();
    picker.move(PickerPlace(i, picker.size()));
    picker.Open();
}

bool frmHotKey::eventFilter(QObject* watched, QEvent* event)
try {
    for (int i = 0; i < kHotKeyRows; ++i) {
        RowControls& r = m_rows[size_t(i)];
        if (watched == r.content) {
            // The button has to be released inside the box, so pressing and then dragging off it
            // opens nothing.
            if (event->type() == QEvent::MouseButtonRelease &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                r.content->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                T_Click(i);
                return true;
            }
            return false;
        }
        if (watched != r.box)
            continue;
        switch (event->type()) {
        // Accepting this event makes Qt deliver the key as an ordinary key press instead of
        // triggering a shortcut bound to it.
        case QEvent::ShortcutOverride:
            event->accept();  // every key belongs to the box
            return true;
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            const int vk = qv::VkFromQtKey(e->key(), e->modifiers());
            // A key the capture does not take leaves the shown text as it was.
            if (r.capture.KeyDown(vk, HotKeyEventShift(e, vk)) == HotKeyCapture::Result::Taken) {
                r.box->setText(r.capture.text);
                r.box->setCursorPosition(int(r.box->text().size()));
            }
            return true;  // typed characters never enter the box
        }
        case QEvent::KeyRelease: {
            auto* e = static_cast<QKeyEvent*>(event);
            // The box is rewritten after every release, whatever KeyUp did, so that it shows the
            // capture's current text.
            r.capture.KeyUp(qv::VkFromQtKey(e->key(), e->modifiers()));
            r.box->setText(r.capture.text);
            r.box->setCursorPosition(int(r.box->text().size()));
            return true;
        }
        default: return false;
        }
    }
    return QWidget::eventFilter(watched, event);
} catch (...) {
    // An exception must not travel into Qt's event dispatch. It is reported here, and the event
    // counts as not handled.
    ReportAtEdge();
    return {};
}

void frmHotKey::closeEvent(QCloseEvent* event)
try {
    QWidget::closeEvent(event);
    // A refused close changes nothing, and m_closed keeps a second close event from running
    // CloseSteps again.
    if (!event->isAccepted() || m_closed)
        return;
    m_closed = true;
    hide();
    CloseSteps();
} catch (...) {
    ReportAtEdge();
}

void frmHotKey::CloseSteps()
{
    MainHost* main = Main();
    if (main && m_services.config->IsOn(SettingKey::StartHotKey))
        main->EnableHotKeys();
    // The main window stays disabled: the settings window that comes back enables it when it
    // closes itself.
    m_services.run->setPage = 2;
    m_openers.Open(QStringLiteral("frmSet"), m_services);
}
