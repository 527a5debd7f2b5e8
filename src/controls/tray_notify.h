#pragma once
// trayNotify: one icon in the desktop's notification area, and the mouse actions on that icon
// reported to the host as MouseMove, MouseDown(Button), MouseUp(Button) and DblClick.
// The control is an object, not a widget on the host: its Visible is the icon's presence in the
// notification area, which must not be confused with a widget's visibility. Its own 32 x 32
// picture is ControlPicture().
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <initializer_list>
#include <memory>

// The tip text as the notification area shows it: the tip field holds 63 bytes of the text in
// the system's ANSI code page (GBK: two bytes for a Chinese character, one for ASCII; a
// character GBK lacks counts as its one-byte "?"), so longer text is cut before the first
// character that would not fit whole.
QString TrayTipText(const QString& text);
inline constexpr int kTrayTipBytes = 63;

// What the control needs of the notification area; the default one uses QSystemTrayIcon.
class TrayBackend {
public:
    virtual ~TrayBackend() { *m_alive = false; }
    // Adds the icon; false when the desktop has no notification area or the add failed.
    virtual bool Add(const QIcon& icon, const QString& tip) = 0;
    virtual void ModifyIcon(const QIcon& icon) = 0;
    virtual void ModifyTip(const QString& tip) = 0;
    virtual void Delete() = 0;
    // The backend reports mouse actions through this (a mouse message number 512..521).
    std::function<void(int)> notify;

protected:
    // Reports the messages in order through notify. A host may end the control (and with it
    // this backend) from any of them: the rest are then dropped and nothing of this is touched.
    // True when this backend still exists afterwards.
    bool Report(std::initializer_list<int> messages);

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class trayNotify : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ToolTip READ ToolTip WRITE setToolTip)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)

public:
    // Mouse messages of the icon, as the notification area reports them.
    enum : int {
        kMouseMove = 512,
        kLButtonDown = 513,
        kLButtonUp = 514,
        kLButtonDblClk = 515,
        kRButtonDown = 516,
        kRButtonUp = 517,
        kRButtonDblClk = 518,
    };

    explicit trayNotify(QObject* parent = nullptr);
    ~trayNotify() override;

    // The icon shown in the notification area. A new control holds an empty icon (a picture
    // without image); HasIcon() is false only after RemoveIcon().
    QIcon Icon() const { return m_icon; }
    bool HasIcon() const { return m_hasIcon; }
    // Stores the icon; while shown, the notification area shows the new icon at once.
    void setIcon(const QIcon& icon);
    // Writes "no picture": the icon leaves the notification area and Visible becomes false.
    void RemoveIcon();

    // Tip text of the icon, stored without leading and trailing blanks; the icon shows
    // TrayTipText of it.
    QString ToolTip() const { return m_tip; }
    void setToolTip(const QString& text);

    // True adds the icon to the notification area; false removes it. Visible reads true only
    // while the icon is really there: when the desktop has no notification area the add fails
    // and Visible stays false (a later write of true tries again).
    bool Visible() const { return m_shown; }
    void setVisible(bool v);

    // ---- design settings: "Icon" (absent: no picture), "ToolTip" (""), "Visible" (false) ----
    // Values equal to their default are left out; a new control's empty icon is written.
    QVariantMap WriteProperties() const;
    // Takes the stored icon and tip text as they are; a stored "Visible" true adds the icon
    // (so Visible again reads true only when the icon really is in the notification area).
    void ReadProperties(const QVariantMap& bag);

    // Replaces the notification-area backend (tests use a recording one). Takes ownership.
    void SetBackend(std::unique_ptr<TrayBackend> backend);

    // Decodes one mouse message of the icon into the control's events.
    void HandleNotification(int mouseMessage);

signals:
    void MouseMove();
    void MouseDown(short& Button);
    void MouseUp(short& Button);
    void DblClick();

public:
    // The control's own picture (32 x 32, 16 colours); the control's size is that picture's.
    QPixmap ControlPicture() const { return m_img; }

private:
    std::unique_ptr<TrayBackend> m_backend;
    bool m_shown = false;
    QString m_tip;
    QIcon m_icon;
    bool m_hasIcon = true;
    QPixmap m_img;
};

// The backend over QSystemTrayIcon.
std::unique_ptr<TrayBackend> MakeSystemTrayBackend();
