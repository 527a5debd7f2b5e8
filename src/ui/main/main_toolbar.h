#pragma once
// The main window's toolbar: btnManage, btnSet, btnRefresh and btnAbout. "管理" and "关于" pop up
// their menus of the menu form (the auto-hide waits while a menu is up), "设置" opens the
// settings window; "刷新" reloads what the current tab shows, which is the window's.
#include <QList>
#include <QObject>

class JcButton;
class MainHost;
class QTimer;
class QWidget;
struct Services;

class MainToolbar : public QObject {
    Q_OBJECT
public:
    // The buttons are made on host's window; tmrPos is the window's auto-hide.
    MainToolbar(MainHost& host, const Services& services, QTimer& tmrPos);

    JcButton* btnManage() const { return m_btnManage; }
    // The controls the window's layout places, in the order they were made.
    QList<QWidget*> Controls() const;

    void ManageClick();
    void SetClick();
    void AboutClick();

signals:
    void refreshClicked();

private:
    MainHost& m_host;
    const Services& m_services;
    QTimer& m_tmrPos;
    JcButton* m_btnManage = nullptr;
    JcButton* m_btnSet = nullptr;
    JcButton* m_btnRefresh = nullptr;
    JcButton* m_btnAbout = nullptr;
};
