#pragma once
// The four panel lists lvSimple, lvFile, lvTools and lvPersonal at work, with their search boxes
// txtSimple, txtFile, txtTools and txtPersonal: a search box refills its list at every change of
// its text (the whole table, matched literally in name or pycode); a click into it remembers the
// paste target. Up, Down and the page keys typed in a box move its list's highlight, the typing
// staying in the box. Enter or such a key typed while its list awaits its rows (HeldKeys), and the
// keys after it, wait for the rows: the window sends the highlighted row of the new rows, never of the old,
// and a double-click on the old rows meanwhile sends nothing (BrowseListView::RowsBehind).
// The lists' click, focus, item click, mouse buttons, double-click and the right release that pops
// the entry menu (rows or empty state). The fills themselves belong to the
// window's CategoryBars, reached through the host.
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <array>

#include "browse/selection.h"
#include "ui/browse/release_clicks.h"
#include "ui/common/services.h"

class QLineEdit;
class BrowseListView;
class BrowsePanelHost;
class HeldKeys;

class PanelLists : public QObject {
    Q_OBJECT
public:
    // Index 0..3: Simple, File, Tools, Personal.
    struct Widgets {
        std::array<BrowseListView*, 4> lists{};
        std::array<QLineEdit*, 4> boxes{};
    };
    PanelLists(const Widgets& widgets, BrowsePanelHost* host, BrowseSelection& selection, const Services& services,
               QObject* parent = nullptr);

    static BrowseList ListOf(int panel);
    static QString PanelName(int panel);  // "Simple", "File", "Tools", "Personal"

    // ---- events (public so that tests can run them) ----
    void txt_Change(int panel);
    void txt_Click(int panel);
    void lv_Click(int panel);
    void lv_ItemClick(int panel, int row);  // row 1-based
    void lv_GotFocus(int panel);
    void lv_MouseDown(int panel, int button);
    // A press of any button on a row (the view's pressed signal): the row's selection procedure.
    void lv_Press(int panel, const QModelIndex& index);
    void lv_MouseUp(int panel, int button, const QPoint& viewportPos, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Widgets m_w;
    std::array<QWidget*, 4> m_viewports{};
    std::array<HeldKeys*, 4> m_heldKeys{};
    std::array<ReleaseClicks, 4> m_clicks{ReleaseClicks(this), ReleaseClicks(this), ReleaseClicks(this),
                                          ReleaseClicks(this)};
    BrowsePanelHost* m_host;
    BrowseSelection& m_sel;
    Services m_services;
};
