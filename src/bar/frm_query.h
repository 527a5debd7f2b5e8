#pragma once
// frmQuery, the quick-search bar: a thin, frameless, always-on-top window that the chat-window
// tracker lays along the bottom of the chat window. Clicks on it leave the chat window active;
// only the prompt and the search box take the typing. Every keystroke searches (on a thread of
// its own over many rows) and refills its result list (a view of a BrowseListModel, registered as
// the bar's list in the main views),
// which opens under the search row while there are results (above it where the screen ends under
// the row; the row stays where the tracker placed it, and a list above closes once another
// window takes the activation).
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "bar/query_bar_logic.h"
#include "chat/send_picks.h"
#include "platform/desktop.h"
#include "ui/browse/release_clicks.h"
#include "ui/common/services.h"

class QKeyEvent;
class HeldKeys;
class QLabel;
class QFrame;
class QLineEdit;
class BrowseListView;
class BrowseListModel;

class frmQuery : public QWidget {
    Q_OBJECT
public:
    static QString Caption() { return QStringLiteral("TandemyxBottomQuery"); }

    // main: the main window whose selection sources a row selection sets (may be null in tests).
    frmQuery(const Services& services, BrowseSelection* mainSelection, QWidget* parent = nullptr);
    ~frmQuery() override;

    // ---- twips ----
    int LeftTwips() const;
    int TopTwips() const;
    int WidthTwips() const;
    int HeightTwips() const;
    // Sets what is given; sends nothing when the geometry stays as it is. With a work area (pixels,
    // the chat window's screen) the search row stays whole inside it (BarRowInWorkArea). With the
    // chat window's frame (pixels), an open list that the new place would put over the chat window
    // while the bar is not the active window (the chat window has the keyboard) closes.
    void PlaceTwips(std::optional<int> top, std::optional<int> left, std::optional<int> width,
                    const QRect& workArea = QRect(), const QRect& chatFrame = QRect());

    // ---- search ----
    // The change of txtName: searches, refills the list, opens or closes it.
    void txtName_Change();
    // SelectResultItem on the list's current row.
    void SelectResultItem();
    const BarSelection& Fields() const { return m_fields; }
    const QueryBarSizes& Sizes() const { return m_sizes; }
    bool ListCaptured() const { return m_ListCaptured; }
    const QString& txtWinTitle() const { return m_txtWinTitle; }
    // The chat window the bar stands under (the tracker's tracked window; id 0 for none): the
    // bar's sends paste there.
    void SetChatWindow(const qv::WindowIdentity& window) { m_chatWindow = window; }

    // The popup seam: mnuRightBottomQuery with its item states, at a screen point. The menu form
    // fills it; unset, nothing pops up.
    std::function<void(const BarMenuStates&, const QPoint&)> popupMenu;
    // Whether an entry's picture is not Null (kind "W" or "P", id): the database by default.
    std::function<bool(QChar kind, qint64 id)> hasPicture;

    Q_INVOKABLE bool lvQuery_HeaderEvent(int event, int column) { return QueryBarHeaderEvent(event, column); }

    QLineEdit* txtName() const { return m_txtName; }
    QLineEdit* txtPrompt() const { return m_txtPrompt; }
    QLabel* lblQuery() const { return m_lblQuery; }
    BrowseListView* lvQuery() const { return m_lvQuery; }
    BrowseListModel* listModel() const;

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Resize();
    void RememberTargetWindow();
    void txtPrompt_Click();
    void lblQuery_Click();
    void ListMouseUp(const QPoint& viewportPos, Qt::MouseButton button);
    // Enter or a double-click (hit where it happened) on the selected result: sends it. stamp: the
    // time of the input that made the pick (0: none).
    void SendPick(bool enter, PickHit hit, quint32 stamp);
    // Enter: the list's current row as the list shows it now, nothing without one.
    void EnterPressed(quint32 stamp);
    // Up, Down and the page keys typed in the search box move the open list's highlight as they
    // move it in the list itself (Down from no highlight to the first row), the typing staying in
    // the box, so that Enter sends the row highlighted; Down opens a list closed by Escape again.
    // False for any other key, which the box takes.
    bool MoveHighlight(const QKeyEvent& key);
    bool ListToolTip(const QPoint& viewportPos, const QPoint& globalPos);
    void ListHover(const QPoint& viewportPos);
    void ReleaseList();
    // Shows the result list under the search row, or above it where the screen ends under the
    // row, and grows the bar by the list's height.
    void OpenList();
    // Hides the result list and gives the bar back the height and the place of its search row;
    // the search box takes the focus the list had.
    void CloseList();
    // Hides the list and lays the search row out for it closed; the window's geometry stays.
    void HideList();
    // The search row's top on the screen, pixels.
    int RowTop() const;
    // Whether the list opens above a search row at that place (the screen under centreX).
    bool ListOpensAboveAt(int centreX, int rowTop) const;
    // Moves the search row's controls and the list to the places of the list's side.
    void ApplyListSide();
    static int ListGrowPixels();

    const Services& m_services;
    BrowseSelection* m_mainSelection;
    QueryBarSizes m_sizes;
    BarSelection m_fields;
    QString m_txtWinTitle;
    qv::WindowIdentity m_chatWindow;
    int m_BarListMouseButton = 0;
    // The list's presses and releases as clicks: a triple-click on a result sends once, as a
    // double-click does, and its third click is no click (it neither sends nor takes the
    // activation back from the chat window the double-click pastes into).
    ReleaseClicks m_listClicks{this};
    bool m_listReleaseClicks = true;  // the list's last release makes a click
    bool m_ListCaptured = false;  // the wheel hook serves the list
    bool m_listAbove = false;     // the open list is above the search row
    std::optional<int> m_placedTop;  // the search row's top where the tracker last placed it, pixels
    // Up, Down, the page keys and Enter typed in the search box while the list's fill waits for
    // its rows (another workstation holds the file, or a search runs aside), and every key typed
    // after one of them, act on the rows once they are shown; a double-click or Enter in the list on
    // the rows of the earlier text meanwhile sends nothing (BrowseListView::RowsBehind).
    HeldKeys* m_heldKeys = nullptr;
    QLabel* m_lblQuery = nullptr;
    QFrame* m_picQuery = nullptr;
    QLineEdit* m_txtName = nullptr;
    QLineEdit* m_txtPrompt = nullptr;
    BrowseListView* m_lvQuery = nullptr;
};
