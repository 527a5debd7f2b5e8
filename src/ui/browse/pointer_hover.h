#pragma once
// The pointer over the main window's views: wheel capture, hover tooltips and the free space of
// the category panels.
//
// Wheel capture: while the pointer is inside the tree, a list or a category panel whose scroll bar
// shows (a bar's buttons count as its panel), the wheel hook is installed and aimed at that view;
// when it leaves (or the view gets a Leave), the hook is removed. Nothing grabs the X pointer: the
// views track the pointer and their Leave counts as outside. Hover tooltips: the tree's own
// tooltip text follows the hovered node when TreeToolTip is "1"; the lists show a balloon with the
// full title when the title column is too narrow for it (unless WinToolTip is "0"). The free space
// of a category panel: a click remembers the paste target when KeepInputFocus is "0" (not on the
// file panel), a right release pops the bar's menu with only New category on.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

#include "browse/menu_states.h"

class QTreeView;
class QWidget;
class VertScroll;
class clsTooltip;
class WheelHook;
class ChatWindowTracker;
class Settings;

class PointerHover : public QObject {
    Q_OBJECT
public:
    struct Views {
        QTreeView* tree = nullptr;           // TreeView1
        std::array<QTreeView*, 5> lists{};     // lvQuery, lvSimple, lvFile, lvTools, lvPersonal
        std::array<QWidget*, 6> panels{};      // picCtrlBig, ...Little, ...Simple, ...File, ...Tools, ...Personal
        std::array<VertScroll*, 6> scrolls{};  // vScrollBig ... in the same order
    };
    struct Host {
        WheelHook* wheel = nullptr;
        ChatWindowTracker* tracker = nullptr;
        const Settings* config = nullptr;  // the settings the switches are read from (always set)
        clsTooltip* tooltip = nullptr;  // m_Tooltip
        QWidget* window = nullptr;      // brought to the top when the balloon shows
        std::function<QFont()> formFont;
        // Pops up the menu at the global position once its items are set.
        std::function<void(const MenuSetup&, const QPoint&)> popup;
    };
    PointerHover(const Views& views, const Host& host, QObject* parent = nullptr);

    bool treeCaptured() const { return m_TreeWheelCaptured; }
    bool listCaptured() const { return m_ListWheelCaptured; }
    bool barCaptured() const { return m_BarWheelCaptured; }

    // The hover procedures, in twips relative to the control (public for tests).
    void TreeHover(double x, double y);
    void ListViewHover(int list, double x, double y);
    void TrackWheelCapture(int bar, double x, double y);
    void PanelMouseUp(int bar, int button, const QPoint& globalPos);
    void PanelClick(int bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchPanelChild(QObject* child);
    // The bar (0..5) whose panel holds `w` directly, or -1.
    int panelOfChild(QWidget* w) const;
    void release(bool& flag);
    void capture(bool& flag, QWidget* window, int target);
    // The balloon of the list's row at `p` (the list's viewport's coordinates).
    void balloon(int list, const QPoint& p);

    Views m_v;
    Host m_h;
    bool m_TreeWheelCaptured = false;
    bool m_ListWheelCaptured = false;
    bool m_BarWheelCaptured = false;
};
