/*
 * Turns key events in a text box into a key combination, registers it with the desktop as a hot
 * key and keeps it in an ini file or the per-user settings store. The event filter feeds each key
 * to m_capture, whose text and codes are what the other methods register and save. LoadSettings
 * only fills in the combination; registering it takes a separate SetHotKeyEnabled(true). Capturing
 * a new combination drops the registered one, so the host has to enable the key again afterwards.
 * A press of the hot key comes back through a callback and leaves as HotKeyPressed.
 */
#include "settings/rk_hotkey.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QSettings>

#include "app/globals.h"
#include "app/messages.h"
#include "app/settings_file.h"
#include "platform/vk_codes.h"

RKHotKey::RKHotKey(QWidget* parent, qv::Desktop* desktop)
    : QWidget(parent), m_box(new QLineEdit(this)), m_desktop(desktop)
{
    m_box->setObjectName(QStringLiteral("txtHotKey"));
    m_box->setText(QStringLiteral("无"));
    // Keeps the edit menu, with its paste command, from putting text into the box past the key
    // filter.
    m_box->setContextMenuPolicy(Qt::NoContextMenu);
    m_box->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    // Focus given to this widget goes to the box, where the event filter sees the keys.
    setFocusProxy(m_box);
}

// Gives the combination back to the desktop; an id of 0 means nothing is registered.
RKHotKey::~RKHotKey()
{
    if (m_hotKeyId > 0)
        Desk().UnregisterHotKey(m_hotKeyId);
}

// With no desktop of its own the widget asks for the current one at each call, so that must stay
// the same between registering and unregistering.
qv::Desktop& RKHotKey::Desk() const { return m_desktop ? *m_desktop : qv::CurrentDesktop(); }

void RKHotKey::SetText(const QString& text)
{
    // Both copies are set because a key release writes the capture's text back into the box; a
    // text set in the box alone would be lost then.
    m_capture.text = text;
    m_box->setText(text);
}

void RKHotKey::SetMKeyCode(int vk) { m_capture.keyCode = vk; }
void RKHotKey::SetModKeyCode(int mask) { m_capture.modKeyCode = mask; }

bool RKHotKey::SetINIFileName(const QString& name)
{
    // Once LoadSettings has run, the place stays the one in force when the values were read, and
    // false tells the caller that nothing changed. The two setters below follow the same rule.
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
    if (g_HotKeyMessageOwner == QLatin1String("1")) {
        g_MessageTitle = QStringLiteral("Quorvel提示");
        ShowProgramMessage(text, g_MessageTitle);
        // Cleared so that this title does not carry over to later messages.
        g_MessageTitle.clear();
    } else {
        // Owned by the settings window ("2") or the hot-key window ("3"), or by nobody; the
        // title stays whatever it was.
        ShowProgramMessage(text, g_MessageTitle);
    }
}

void RKHotKey::SetHotKeyEnabled(bool enabled)
{
    // Nothing happens when the state already matches, so new codes set while the key is registered
    // take effect only after switching it off and on.
    if (enabled == HotKeyEnabled())
        return;
    if (!enabled) {
        Desk().UnregisterHotKey(m_hotKeyId);
        m_hotKeyId = 0;
        return;
    }
    // Key code 0 stands for no key, as after loading missing entries or after a clash.
    if (m_capture.keyCode == 0) {
        ShowProgramMessage(objectName() + QStringLiteral("未设置热键！"), g_MessageTitle);
        return;
    }
    // The callback may outlive this widget; the guarded pointer is null by then and the call does
    // nothing.
    QPointer<RKHotKey> self(this);
    int id = Desk().RegisterHotKey(m_capture.keyCode, m_capture.modKeyCode, [self] {
        if (self)
            self->RaiseEvents();
    });
    // Only a positive id counts as registered, which is also the test in HotKeyEnabled.
    if (id > 0) {
        m_clash = false;
        m_hotKeyId = id;
        return;
    }
    Report(objectName() + QStringLiteral("热键冲突，请换一个热键。"));
    // A refused combination is dropped completely, so another attempt to enable reports an unset
    // key instead of the clash. The clash mark stays until a registration succeeds.
    SetText(QStringLiteral("无"));
    m_capture.keyCode = 0;
    m_capture.modKeyCode = 0;
    m_clash = true;
}

void RKHotKey::LoadSettings()
{
    // The object name is the entry's name: "K1" reads K1, K1KeyCode and K1ModKeyCode. The text and
    // the codes are separate entries and are not checked against each other.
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
    // From here on the setters for the storage place refuse changes.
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
        WriteIni(QStringLiteral("HotKey"), n, Text());
        WriteIni(QStringLiteral("HotKey"), n + "KeyCode", key);
        WriteIni(QStringLiteral("HotKey"), n + "ModKeyCode", mod);
    }
}

void RKHotKey::RaiseEvents() { emit HotKeyPressed(); }

namespace {
// The capture rules' shift state of a Qt key event. X11 reports the modifiers as they were before
// the key went down, so a modifier key adds its own bit.
int ShiftState(const QKeyEvent* e, int vk)
{
    int s = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier)
        s |= kShiftBitShift;
    if (m & Qt::ControlModifier)
        s |= kShiftBitCtrl;
    if (m & Qt::AltModifier)
        s |= kShiftBitAlt;
    // Pressing Ctrl alone may arrive with no modifier set, and its key code then supplies the Ctrl
    // bit. A release adds nothing, as that key is going up.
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
}  // namespace

bool RKHotKey::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepting makes Qt deliver the key as an ordinary KeyPress, which the next case
        // captures.
        event->accept();  // every key belongs to the box, none to a shortcut
        return true;
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        const int vk = qv::VkFromQtKey(e->key(), e->modifiers());
        const int shift = ShiftState(e, vk);
        // The menu key is swallowed before the signal and the capture see it.
        if (vk == qv::kVkApps)
            return true;
        // Raised before the capture handles the key, so a slot still reads the previous codes
        // here.
        emit KeyDown(vk, shift);
        if (m_capture.KeyDown(vk, shift) == HotKeyCapture::Result::Taken) {
            // The registered key belongs to the former combination, so it is released as soon as a
            // new one is taken.
            SetHotKeyEnabled(false);
            m_box->setText(m_capture.text);
            m_box->setCursorPosition(m_box->text().size());
        }
        return true;  // typed characters never enter the box
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        const int vk = qv::VkFromQtKey(e->key(), e->modifiers());
        // The reverse order of a press: the capture and the box are brought up to date first, so a
        // slot on KeyUp reads the settled combination.
        m_capture.KeyUp(vk);
        m_box->setText(m_capture.text);
        m_box->setCursorPosition(m_box->text().size());
        emit KeyUp(vk, ShiftState(e, vk));
        return true;
    }
    case QEvent::MouseButtonRelease:
        emit Click();
        // Unlike keys, mouse events go on to the box after the signal, so clicking still works as
        // usual.
        break;
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
