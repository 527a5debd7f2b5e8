#pragma once
// The chat-window tracker of the running program: the tmrQuery tick over the quick-search bar
// (created, hidden, by the first tick) and the main window, and the capture of the paste target
// for the main window's clicks.
#include <QElapsedTimer>
#include <QPointer>
#include <array>
#include <memory>

#include "chat/chat_tracker.h"
#include "ui/common/services.h"

class frmQuery;
class QWidget;

class QueryBarTracker : public ChatWindowTracker, private TrackerWindows {
public:
    explicit QueryBarTracker(const Services& services);
    ~QueryBarTracker() override;

    void QueryTick(MainHost& window) override;
    void Prepare(MainHost& window) override;
    void CaptureTargetWindow() override;
    void RegisterBottomEditForm(int form, QWidget* window) override;

    // The bar, created on first use.
    frmQuery& Bar();
    bool HasBar() const { return m_bar != nullptr; }
    const TrackerState& State() const { return m_state; }

private:
    // TrackerWindows over the bar and the main window.
    bool BarVisible() override;
    void ShowBar() override;
    void HideBar() override;
    void HideBottomEditForm() override;
    void ShowBottomEditForm() override;
    bool MainVisible() override;
    void ShowMain() override;
    void HideMain() override;
    bool MainClosing() override;
    int MainWidthTwips() override;
    void Place(const DockPlacement& p, const QRect& chatFrame) override;
    QWidget* BottomEditForm() const;

    const Services& m_services;
    MainHost* m_main = nullptr;
    QMetaObject::Connection m_activationWatch;
    std::unique_ptr<frmQuery> m_bar;
    TrackerState m_state;
    std::array<QPointer<QWidget>, 8> m_editForms;  // the run's bottomEditForm 1..7
    QElapsedTimer m_heldSince;  // the first tick held by a paste under way
};
