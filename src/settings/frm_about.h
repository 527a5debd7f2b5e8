#pragma once
// The About window frmAbout ("关于软件") and the update notice frmUpdate ("发现新版本 V..."), and
// the start-up check that opens the notice when a newer version is offered.
//
// There is no updater on this desktop: "现在更新" opens the program's home page (http or https
// only, through the program's web-address opener) and closes the notice; the program keeps
// running.
#include <QDialog>

#include "controls/dialog_frame.h"
#include "settings/version_check.h"

struct Services;
class QLabel;
class JcButton;

// The update offer of this run (g_UpdateFlag, g_NewestVersion, g_CurrentVersion).
UpdateOffer CurrentUpdateOffer();

class frmUpdate : public PlacedDialog<QDialog> {
    Q_OBJECT
public:
    // Shown without an owner: modeless at start-up, modal above the About window.
    explicit frmUpdate(const Services& services);

    QLabel* lblTitle() const { return m_title; }
    JcButton* btnUpdate() const { return m_update; }
    QLabel* lblNoUpdate() const { return m_noUpdate; }

    void btnUpdate_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setNoUpdateHighlighted(bool on);

    const Services& m_services;
    QLabel* m_title = nullptr;
    JcButton* m_update = nullptr;
    QLabel* m_noUpdate = nullptr;
    bool m_noUpdateMarked = false;
};

class frmAbout : public PlacedDialog<QDialog> {
    Q_OBJECT
public:
    explicit frmAbout(const Services& services, QWidget* owner = nullptr);
    ~frmAbout() override;

    QLabel* lblVer() const { return m_ver; }
    QLabel* lblQQ() const { return m_qq; }
    QLabel* lblWeiXin() const { return m_weiXin; }
    JcButton* btnCheckUpdate() const { return m_check; }
    JcButton* btnCancel() const { return m_cancel; }

    void btnCheckUpdate_Click();
    // Puts the label's caption, without blanks around it, on the clipboard and says "复制成功!".
    void CopyLabelText(QLabel* label);

    // How the update notice opens from "检测更新" (modally by default); tests record it.
    void SetNoticeOpener(std::function<void()> opener) { m_noticeOpener = std::move(opener); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Unload();

    const Services& m_services;
    QLabel* m_ver = nullptr;
    QLabel* m_qq = nullptr;
    QLabel* m_weiXin = nullptr;
    JcButton* m_check = nullptr;
    JcButton* m_cancel = nullptr;
    std::function<void()> m_noticeOpener;
    bool m_unloaded = false;
};

// Shows the About window modally, owned by `owner`, and returns when it has closed.
void ShowAboutWindow(const Services& services, QWidget* owner);

// The start-up check: the update notice, modeless and without owner, only when a version newer
// than the running one is offered. Returns the notice (it deletes itself on close), or null.
frmUpdate* CheckForUpdate(const Services& services);
