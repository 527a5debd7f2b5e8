/*
 * Keeps one notification-area icon in step with the control's properties and turns clicks on it
 * into the control's signals. State flows down from trayNotify to a TrayBackend it owns; mouse
 * actions flow back up through Report and notify to HandleNotification, which emits the signals. A
 * handler may destroy the control, and the backend with it, in the middle of a report, so code
 * running after a handler first checks that the backend still exists.
 */
#include "controls/tray_notify.h"

#include <QSystemTrayIcon>
#include <QVariant>

#include "app/ansi_text.h"
#include "app/qt_edge.h"
#include "controls/drawn_pictures.h"

namespace {

// Creates the tray object on the first Add that finds a notification area, then keeps it: Delete
// only hides it, so a later Add can show it again.
class SystemTrayBackend : public TrayBackend {
public:
    ~SystemTrayBackend() override
    {
        if (!m_tray)
            return;
        // Ended from a handler of the icon's own activation: the icon goes once that returns.
        m_tray->hide();
        if (m_reporting)
            m_tray->deleteLater();
        else
            delete m_tray;
    }

    bool Add(const QIcon& icon, const QString& tip) override
    {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        // Connected only on creation; connecting on each Add would report every click several
        // times after the icon had been hidden and shown.
        if (!m_tray) {
            m_tray = new QSystemTrayIcon();
            QObject::connect(m_tray, &QSystemTrayIcon::activated, m_tray, Guarded([this](QSystemTrayIcon::ActivationReason r) {
                auto report = [this](std::initializer_list<int> messages) {
                    m_reporting = true;
                    // When Report returns false this backend is gone, so the flag must not be
                    // written.
                    if (Report(messages))
                        m_reporting = false;
                };
                switch (r) {
                // Qt signals a click once, so the press and release are reported as a pair.
                case QSystemTrayIcon::Trigger: report({trayNotify::kLButtonDown, trayNotify::kLButtonUp}); break;
                case QSystemTrayIcon::Context: report({trayNotify::kRButtonDown, trayNotify::kRButtonUp}); break;
                case QSystemTrayIcon::DoubleClick: report({trayNotify::kLButtonDblClk}); break;
                // HandleNotification has no case for 519, so a middle click raises no signal.
                case QSystemTrayIcon::MiddleClick: report({519}); break;
                default: break;
                }
            }));
        }
        m_tray->setIcon(icon);
        m_tray->setToolTip(tip);
        m_tray->show();
        return m_tray->isVisible();
    }
    void ModifyIcon(const QIcon& icon) override
    {
        if (m_tray)
            m_tray->setIcon(icon);
    }
    void ModifyTip(const QString& tip) override
    {
        if (m_tray)
            m_tray->setToolTip(tip);
    }
    void Delete() override
    {
        if (m_tray)
            m_tray->hide();
    }

private:
    QSystemTrayIcon* m_tray = nullptr;
    bool m_reporting = false;  // the icon's activation is being reported
};

}  // namespace

QString TrayTipText(const QString& text)
{
    return AnsiLeft(text, kTrayTipBytes);
}

bool TrayBackend::Report(std::initializer_list<int> messages)
{
    // This local copy keeps the flag alive after the backend, whose destructor sets it to false.
    // If the handler for 513 destroys the control, the loop stops here and 514 is not sent.
    const std::shared_ptr<bool> alive = m_alive;
    for (int message : messages) {
        // A copy: the handler may destroy this backend and the function it holds.
        const std::function<void(int)> handler = notify;
        if (handler)
            handler(message);
        if (!*alive)
            return false;
    }
    return true;
}

std::unique_ptr<TrayBackend> MakeSystemTrayBackend()
{
    return std::make_unique<SystemTrayBackend>();
}

trayNotify::trayNotify(QObject* parent) : QObject(parent), m_img(qvdraw::TrayControlPicture())
{
    SetBackend(MakeSystemTrayBackend());
}

trayNotify::~trayNotify()
{
    // Called even when no icon is shown, so a backend's Delete has to accept that.
    if (m_backend)
        m_backend->Delete();
}

void trayNotify::SetBackend(std::unique_ptr<TrayBackend> backend)
{
    // The old backend's icon is removed before the swap. The new one starts hidden, and
    // setVisible(true) must be called again to show it.
    if (m_backend && m_shown)
        m_backend->Delete();
    m_shown = false;
    m_backend = std::move(backend);
    // Capturing this is sound because the control owns the backend.
    if (m_backend)
        m_backend->notify = [this](int m) { HandleNotification(m); };
}

void trayNotify::setIcon(const QIcon& icon)
{
    m_icon = icon;
    m_hasIcon = true;
    if (m_shown && m_backend)
        m_backend->ModifyIcon(m_icon);
}

void trayNotify::RemoveIcon()
{
    m_icon = QIcon();
    // Cleared before hiding, so WriteProperties leaves out "Icon" from now on.
    m_hasIcon = false;
    setVisible(false);
}

void trayNotify::setToolTip(const QString& text)
{
    m_tip = text.trimmed();
    // Passed on even while hidden, unlike the icon; Add hands over both again.
    if (m_backend)
        m_backend->ModifyTip(TrayTipText(m_tip));
}

void trayNotify::setVisible(bool v)
{
    // A failed add leaves m_shown false, so another write of true gets past this test.
    if (v == m_shown)
        return;
    if (v) {
        // Only an icon that really reached the notification area counts as shown.
        m_shown = m_backend && m_backend->Add(m_hasIcon ? m_icon : QIcon(), TrayTipText(m_tip));
    } else {
        m_shown = false;
        if (m_backend)
            m_backend->Delete();
    }
}

QVariantMap trayNotify::WriteProperties() const
{
    QVariantMap bag;
    if (m_hasIcon)
        bag.insert(QStringLiteral("Icon"), QVariant::fromValue(m_icon));
    if (!m_tip.isEmpty())
        bag.insert(QStringLiteral("ToolTip"), m_tip);
    // Records whether the icon is really there: a request to show it that failed is not stored.
    if (m_shown)
        bag.insert(QStringLiteral("Visible"), true);
    return bag;
}

void trayNotify::ReadProperties(const QVariantMap& bag)
{
    m_hasIcon = bag.contains(QStringLiteral("Icon"));
    m_icon = m_hasIcon ? bag.value(QStringLiteral("Icon")).value<QIcon>() : QIcon();
    m_tip = bag.value(QStringLiteral("ToolTip")).toString();
    // Needed because setVisible(true) returns at once for an icon already shown and would not pass
    // on the new values.
    if (m_shown && m_backend) {
        // Shown already: the icon shows the stored picture and tip text at once.
        m_backend->ModifyIcon(m_hasIcon ? m_icon : QIcon());
        m_backend->ModifyTip(TrayTipText(m_tip));
    }
    // A bag without "Visible" hides an icon that is currently shown.
    setVisible(bag.value(QStringLiteral("Visible"), false).toBool());
}

void trayNotify::HandleNotification(int mouseMessage)
{
    // The signals take Button by reference and so need a variable; what a handler writes into it
    // is discarded. No member is touched after an emit, since the handler may have destroyed the
    // control.
    short button = 0;
    switch (mouseMessage) {
    case kMouseMove: emit MouseMove(); break;
    case kLButtonDown:
        button = 1;
        emit MouseDown(button);
        break;
    case kLButtonUp:
        button = 1;
        emit MouseUp(button);
        break;
    case kLButtonDblClk: emit DblClick(); break;
    case kRButtonDown:
        button = 2;
        emit MouseDown(button);
        break;
    case kRButtonUp:
        button = 2;
        emit MouseUp(button);
        break;
    case kRButtonDblClk: emit DblClick(); break;
    default: break;  // middle button and anything else: no event
    }
}
