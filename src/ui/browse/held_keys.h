#pragma once
// Keys typed in a search box while its result list waits for its rows. Up, Down, the page keys
// and Enter typed then would move the highlight over the rows of an earlier text, and Enter would
// send one of them: such a key, and every key typed after it, is kept in order and handed to the
// box again once the rows are shown, so that the highlight moves over the rows the user waited
// for and Enter sends the row it would have sent. The box's owner hands them over (Replay) as its
// fill shows the rows, or else they are handed over at the next look once the list has shown rows
// and waits no more. A fill that ends without its rows (its message box says why) drops them.
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

class BrowseListView;
class QKeyEvent;
class QTimer;
class QWidget;

class HeldKeys : public QObject {
    Q_OBJECT
public:
    // Which keys start the keeping.
    using Holds = std::function<bool(const QKeyEvent&)>;
    // box: the search box the keys go to; list: its result list, filled by CatalogueFill; holds:
    // the keys that start the keeping. Owned by `parent`.
    HeldKeys(QWidget* box, BrowseListView* list, Holds holds, QObject* parent);
    // Up, Down, the page keys and Enter: the keys that act on the rows shown.
    static bool MovesOrSends(const QKeyEvent& key);
    // Enter alone: a search box whose arrow keys do not move its list's highlight.
    static bool Sends(const QKeyEvent& key);
    // Rows the box asked for but whose fill has not started yet are awaited too.
    void SetPending(std::function<bool()> pending) { m_pending = std::move(pending); }
    // Whether the list's rows are awaited.
    bool Waiting() const;
    // Called by the box's event filter for a key pressed in the box: true when it is kept.
    bool Hold(const QKeyEvent& key);
    // Hands the kept keys to the box in order, until one of them starts a fill that waits. Called
    // once a fill has shown its rows; nothing from inside a key being handed over (its loop goes
    // on with the next).
    void Replay();

protected:
    // Notes the box's key releases: a press at the very time of the same key's last release is a
    // repeat of a key held down.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The kept keys are handed over once the list has shown rows and waits no more; those of a
    // fill that ended without its rows are dropped.
    void check();

    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // Marked a repeat, or pressed at the very time of the same key's last release (X sends a
        // held key's repeats so, and the toolkit marks only some): handed over marked a repeat, so
        // that it is judged as it would have been when it was pressed.
        bool autoRepeat;
        quint32 stamp;  // the window system's time of the press
        quint32 scanCode;
        quint32 virtualKey;
        quint32 nativeModifiers;
    };
    struct Release {
        int key = 0;
        quint32 scanCode = 0;
        quint32 stamp = 0;
    };
    QPointer<QWidget> m_box;
    QPointer<BrowseListView> m_list;
    Holds m_holds;
    std::function<bool()> m_pending;
    std::deque<Key> m_keys;
    Release m_lastRelease;                  // the box's last key release
    const QKeyEvent* m_replayed = nullptr;  // the kept key being handed to the box
    bool m_rowsShown = false;               // the list has shown rows since the kept keys' fill began
    QTimer* m_check = nullptr;              // looks after the kept keys while the fill waits
};
