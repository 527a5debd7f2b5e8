/*
 * Runs a capture box for one key combination and holds at most one system-wide registration for
 * it. The event filter feeds key events to m_capture, shows the resulting text and drops the
 * registration when a key-down is taken; SetHotKeyEnabled(true) registers the new combination.
 * m_hotKeyId doubles as the on/off state, 0 meaning off. LoadSettings and SaveSettings move text
 * and codes between the box and the ini file or per-user store, but loading does not switch the
 * key on. A fired key arrives in RaiseEvents, which emits HotKeyPressed.
 */
#include "hotkeys/rk_hotkey.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/messages.h"
#include "app/settings_file.h"
#include "app/twips.h"
#include "platform/vk_codes.h"
#include "hotkeys/hot_key_rules.h"

RKHotKey::RKHotKey(QWidget* parent, qv::Desktop* desktop, const RunState* run)
    : QWidget(parent), m_box(new QLineEdit(this)), m_desktop(desktop), m_run(run)
{
    m_box->setObjectName(QStringLiteral("txtHotKey"));
    m_box->setText(QStringLiteral("无"));
    m_box->setContextMenuPolicy(Qt::NoContextMenu);
    m_box->setMouseTracking(true);  // MouseMove also without a held button
    // Key and mouse handling hangs on this filter; without it the line edit would take typed
    // characters as text.
    m_box->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    setFocusProxy(m_box);
    ApplyColors();
    ApplyFrame();
}

RKHotKey::~RKHotKey()
{
    // The desktop is held as a plain pointer and used here, so it has to outlive this widget.
    if (m_hotKeyId > 0 && m_desktop)
        m_desktop->UnregisterHotKey(m_hotKeyId);
}

void RKHotKey::SetText(const QString& text)
{
    // Both copies must agree: SaveSettings writes the box's text, while the next key-up shows
    // m_capture's. The codes are not touched.
    m_capture.text = text;
    m_box->setText(text);
}

namespace {
// The colour a stored value stands for: &H00BBGGRR, or the palette's window (&H80000005) and
// window-text (&H80000008) colours; other system colours take the palette's nearest role.
QColor ColorOf(uint32_t value, const QPalette& palette)
{
    // A top byte of 80 marks a system colour, whose index is the low byte.
    if ((value & 0xFF000000u) == 0x80000000u) {
        switch (value & 0xFFu) {
        case 5: return palette.color(QPalette::Base);
        case 8: return palette.color(QPalette::Text);
        case 15: return palette.color(QPalette::Button);
        case 18: return palette.color(QPalette::ButtonText);
        case 13: return palette.color(QPalette::Highlight);
        case 14: return palette.color(QPalette::HighlightedText);
        default: return palette.color(QPalette::Window);
        }
    }
    // Red sits in the low byte: &H00FF0000 gives (0, 0, 255), blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
}  // namespace

void RKHotKey::SetBackColor(uint32_t color)
{
    m_backColor = color;
    ApplyColors();
}

void RKHotKey::SetForeColor(uint32_t color)
{
    m_foreColor = color;
    ApplyColors();
}

void RKHotKey::ApplyColors()
{
    // System colours are looked up in the application's palette, because the box's own Base and
    // Text were overwritten by earlier calls.
    const QPalette standard = QApplication::palette(m_box);
    QPalette pal = m_box->palette();
    pal.setColor(QPalette::Base, ColorOf(m_backColor, standard));
    pal.setColor(QPalette::Text, ColorOf(m_foreColor, standard));
    m_box->setPalette(pal);
}

void RKHotKey::SetBorderStyle(int style)
{
    m_borderStyle = style;
    ApplyFrame();
}

void RKHotKey::SetAppearance(int appearance)
{
    m_appearance = appearance;
    ApplyFrame();
}

void RKHotKey::ApplyFrame()
{
    // No border; a single flat line; or the style's sunken frame.
    if (m_borderStyle == 0) {
        m_box->setFrame(false);
        m_box->setStyleSheet(QString());
    } else if (m_appearance == 0) {
        m_box->setFrame(true);
        m_box->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(dark); }"));
    } else {
        m_box->setFrame(true);
        // Removes the flat border an earlier call may have set; otherwise it would stay in place
        // of the sunken frame.
        m_box->setStyleSheet(QString());
    }
}

void RKHotKey::SetMKeyCode(int vk)
{
    m_capture.keyCode = vk;
}
void RKHotKey::SetModKeyCode(int mask)
{
    m_capture.modKeyCode = mask;
}

bool RKHotKey::SetINIFileName(const QString& name)
{
    // A change after loading would make SaveSettings write to another place than the one read.
    if (m_loaded)
        return false;
    m_iniFileName = name;
    return true;
}

bool RKHotKey::SetSettingLocation(int location)
{
    if (m_loaded)
        return false;
    m_settingLocation = location;
    return true;
}

bool RKHotKey::SetRegKeyName(const QString& name)
{
    if (m_loaded)
        return false;
    m_regKeyName = name;
    return true;
}

void RKHotKey::Report(const QString& text)
{
    if (m_run && m_run->hotKeyReporter == HotKeyReporter::MainWindow) {
        // The title is set for this one message and emptied afterwards, not put back to its
        // earlier value.
        g_MessageTitle = QStringLiteral("Quorvel提示");
        ShowProgramMessage(text, g_MessageTitle);
        g_MessageTitle.clear();
    } else {
        // Owned by the settings window ("2") or the hot-key window ("3"), or by nobody; the
        // title stays whatever it was.
        ShowProgramMessage(text, g_MessageTitle);
    }
}

void RKHotKey::SetHotKeyEnabled(bool enabled)
{
    // Switching on a key that is already on does nothing, so codes changed through the setters
    // take effect only after an off and an on.
    if (enabled == HotKeyEnabled())
        return;
    if (!enabled) {
        if (m_desktop)
            m_desktop->UnregisterHotKey(m_hotKeyId);
        m_hotKeyId = 0;
        return;
    }
    // A missing key leaves m_clash as it was; a refused or failed registration sets it.
    if (m_capture.keyCode == 0) {
        ShowProgramMessage(objectName() + QStringLiteral("未设置热键！"), g_MessageTitle);
        return;
    }
    if (!m_desktop)  // nowhere to register: the key stays off
        return;
    if (IsTerminalSwitchKey(m_capture.keyCode, m_capture.modKeyCode)) {
        // The display server takes these to switch the virtual terminal: registered, the key
        // would never fire. Refused with its own message, and left as after a clash.
        Report(TerminalSwitchKeyMessage(objectName(), Text().trimmed()));
        // Only the box is reset; the stored combination stays until SaveSettings runs.
        SetText(QStringLiteral("无"));
        m_capture.keyCode = 0;
        m_capture.modKeyCode = 0;
        m_clash = true;
        return;
    }
    // The desktop keeps the callback, which must not touch a control that has since been
    // destroyed.
    QPointer<RKHotKey> self(this);
    int id = m_desktop->RegisterHotKey(m_capture.keyCode, m_capture.modKeyCode, [self] {
        if (self)
            self->RaiseEvents();
    });
    if (id > 0) {
        m_clash = false;
        m_hotKeyId = id;
        return;
    }
    Report(objectName() + QStringLiteral("热键冲突，请换一个热键。"));
    SetText(QStringLiteral("无"));
    m_capture.keyCode = 0;
    m_capture.modKeyCode = 0;
    m_clash = true;
}

void SwitchOnForContent(RKHotKey& key, const QString& content)
{
    key.SetHotKeyEnabled(HotKeySendsSomething(content));
}

void RKHotKey::LoadSettings()
{
    // The object name is the key prefix, so it has to be set before: "K3" reads K3, K3KeyCode and
    // K3ModKeyCode.
    const QString n = objectName();
    QString text, key, mod;
    if (m_settingLocation != 0) {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, m_regKeyName, m_regKeyName);
        s.beginGroup(QStringLiteral("RKHotKey"));
        text = s.value(n, QStringLiteral("无")).toString();
        key = s.value(n + "KeyCode", QStringLiteral("0")).toString();
        mod = s.value(n + "ModKeyCode", QStringLiteral("0")).toString();
    } else {
        SetIniPath(m_iniFileName);
        text = ReadIni(QStringLiteral("HotKey"), n, QStringLiteral("无"));
        key = ReadIni(QStringLiteral("HotKey"), n + "KeyCode", QStringLiteral("0"));
        mod = ReadIni(QStringLiteral("HotKey"), n + "ModKeyCode", QStringLiteral("0"));
    }
    SetText(text);
    m_capture.keyCode = key.trimmed().toInt();  // 0 when it is not a number
    m_capture.modKeyCode = mod.trimmed().toInt();
    m_loaded = true;
}

void RKHotKey::SaveSettings()
{
    const QString n = objectName();
    const QString key = QString::number(m_capture.keyCode);
    const QString mod = QString::number(m_capture.modKeyCode);
    if (m_settingLocation != 0) {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, m_regKeyName, m_regKeyName);
        s.beginGroup(QStringLiteral("RKHotKey"));
        s.setValue(n, Text());
        s.setValue(n + "KeyCode", key);
        s.setValue(n + "ModKeyCode", mod);
    } else {
        // WriteIni takes no path: it relies on the shared settings path that LoadSettings pointed
        // at m_iniFileName.
        WriteIni(QStringLiteral("HotKey"), n, Text());
        WriteIni(QStringLiteral("HotKey"), n + "KeyCode", key);
        WriteIni(QStringLiteral("HotKey"), n + "ModKeyCode", mod);
    }
}

void RKHotKey::RaiseEvents()
{
    emit HotKeyPressed();
}

int HotKeyEventShift(const QKeyEvent* e, int vk)
{
    int s = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier)
        s |= kShiftBitShift;
    if (m & Qt::ControlModifier)
        s |= kShiftBitCtrl;
    if (m & Qt::AltModifier)
        s |= kShiftBitAlt;
    // Pressing Ctrl alone arrives without modifiers; adding its bit gives 2, and the box can show
    // "Ctrl + " at once. A release adds nothing.
    if (e->type() == QEvent::KeyPress) {
        if (vk == qv::kVkShift)
            s |= kShiftBitShift;
        else if (vk == qv::kVkControl)
            s |= kShiftBitCtrl;
        else if (vk == qv::kVkMenu)
            s |= kShiftBitAlt;
    }
    return s;
}

namespace {
int MouseShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? kShiftBitShift : 0) | (m & Qt::ControlModifier ? kShiftBitCtrl : 0) |
           (m & Qt::AltModifier ? kShiftBitAlt : 0);
}

// The values add up, so a move with left and right held reports 3.
int MouseButtons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}
}  // namespace

bool RKHotKey::eventFilter(QObject* watched, QEvent* event)
try {
    if (watched != m_box)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept();  // every key belongs to the box, none to a shortcut
        return true;
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        int vk = qv::VkFromQtKey(e->key(), e->modifiers());
        int shift = HotKeyEventShift(e, vk);
        // The context-menu key is swallowed before the signal, so the host does not hear of its
        // press.
        if (vk == qv::kVkApps)
            return true;
        // A handler may delete the control, so members are used again only after this pointer is
        // checked.
        QPointer<RKHotKey> self(this);
        emit KeyDown(vk, shift);  // the host may change both
        if (!self)
            return true;
        if (m_capture.KeyDown(vk, shift) == HotKeyCapture::Result::Taken) {
            // The old combination must stop firing once the box shows another. This clears only
            // the registration, not the captured codes.
            SetHotKeyEnabled(false);
            m_box->setText(m_capture.text);
            m_box->setCursorPosition(m_box->text().size());
        }
        return true;  // typed characters never enter the box
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        int vk = qv::VkFromQtKey(e->key(), e->modifiers());
        int shift = HotKeyEventShift(e, vk);
        // The capture settles before the signal, so a handler already sees the final text; its
        // changes to vk and shift have no effect here.
        m_capture.KeyUp(vk);
        m_box->setText(m_capture.text);
        m_box->setCursorPosition(m_box->text().size());
        emit KeyUp(vk, shift);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        const float x = float(e->position().x() * kTwipsPerPixel);
        const float y = float(e->position().y() * kTwipsPerPixel);
        const int shift = MouseShift(e->modifiers());
        QPointer<RKHotKey> self(this);
        if (event->type() == QEvent::MouseButtonPress) {
            emit MouseDown(MouseButtons(e->button()), shift, x, y);
        } else if (event->type() == QEvent::MouseMove) {
            emit MouseMove(MouseButtons(e->buttons()), shift, x, y);
        } else {
            emit MouseUp(MouseButtons(e->button()), shift, x, y);
            // Click follows MouseUp whichever button was released, unless the MouseUp handler
            // destroyed the control.
            if (self)
                emit Click();
        }
        if (!self)
            return true;
        // Unlike keys, mouse events go on to the box, so placing the cursor still works.
        break;
    }
    case QEvent::MouseButtonDblClick: emit DblClick(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
} catch (...) {
    // An exception must not pass through Qt's event dispatch. After the report, false lets the
    // event go on to the box.
    ReportAtEdge();
    return {};
}
