#pragma once
// The paste target and the paste sequence every send ends with.
//
// A click that brings one of our windows to the front first remembers the window the user was
// working in (CaptureTargetWindow). A send puts its content on the clipboard and then runs
// PasteToTarget: activate the remembered window again when needed (when it is still the window
// that was remembered; first the keys the user still holds from the press that started the send
// are waited for as before the paste keys, so that a held Return's repeats never reach the chat
// window) and confirm it became active (on the window manager's report of the
// switch: the window is active, no longer minimised, and the keyboard focus inside), wait, press
// Ctrl+V and, as AutoPressSendKey says, Enter or Ctrl+Enter. A target found active already is
// typed into only once the window manager has handled everything that reached it before the paste
// (its mark, Desktop::AskManagerMark): a click on our window it still holds would otherwise move
// the activation to our window under the keys. A target that one of our own windows took the
// activation from meanwhile is asked back (at most twice a run). The hot-key send runs
// PressPasteKeys alone, into whatever window has the focus.
//
// Everything waits with timers: the event loop keeps running (it serves the clipboard to the
// target). The runs go through one PasteQueue (Services::paste): they never overlap; a run
// started while another is busy starts when it ends. A run carries its own clipboard content and
// puts it on the clipboard right before its own keys, and ends once the target has fetched it:
// runs asked for in quick succession each paste their own content, in order. The user's picks
// send one at a time (TakeSendTurn): the main window, the quick-search bar and the hot keys ask for
// the turn before a send and hold it until the send has ended; a different pick made meanwhile is
// sent after it, in the order made, and a repeat of the same send starts nothing.
//
// The paste goes before our own repaints: while runs are in progress, the repaints our windows
// ask for (the selection a double-click changed, the window losing the activation) wait, so that
// the activation's report and the chat window's request for the clipboard are not served behind a
// paint of thousands of rows. They are made once the queue is idle, or at the latest
// PasteTimings::paintHoldMs after the first run started.
#include <QImage>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "chat/background_writer.h"
#include "platform/desktop.h"

// ---- paste target (shared by the main window and the quick-search bar) ----
extern qv::WindowId g_TargetWindow;  // 0 until the first capture
extern bool g_TargetNeedsFocus;      // the next PasteToTarget activates g_TargetWindow first
// What identified g_TargetWindow when it was remembered (its process, class and a watch for its
// destruction). A paste activates and types only into that window: a window that merely got the
// same id counts as the target gone.
extern qv::WindowIdentity g_TargetIdentity;
// Set by a capture whose caller then asked the window manager to bring one of our windows to the
// front, until that window is active or a paste starts. A paste that starts meanwhile and finds the
// target still active asks for the target's activation all the same: the manager handles the
// requests in turn, so ours cannot end after the paste and leave our window in front.
extern bool g_OwnActivationPending;

// The own captions the capture compares with.
inline const QString kMainWindowCaption = QStringLiteral("Quorvel(Tandemyx)");
inline const QString kQueryBarCaption = QStringLiteral("TandemyxBottomQuery");

// Remembers the foreground window as paste target, unless its title (cut at the first NUL and to
// 255 characters, blanks trimmed) is ownCaption, the window is one of this program's windows,
// it no longer exists (a window just closed that the window manager still names active) or there
// is no foreground window; in those cases the previous target stays. Always flags the
// target for activation. Returns the title read (what txtWinTitle shows). The caller then
// brings its own window to the front.
QString CaptureTargetWindow(const QString& ownCaption, qv::Desktop& desktop);

// Remembers id as the paste target together with what identifies it (the capture's step that
// writes g_TargetWindow). Does not touch g_TargetNeedsFocus.
void SetPasteTarget(qv::WindowId id, qv::Desktop& desktop);

// What a run puts on the clipboard right before its keys.
struct ClipboardContent {
    enum class Kind { None, Text, Image, Files };
    Kind kind = Kind::None;  // None: the clipboard is left as it is
    QString text{};
    QImage image{};
    QStringList files{};  // offered as a file copy

    static ClipboardContent Text(const QString& text) { return {Kind::Text, text, {}, {}}; }
    static ClipboardContent Image(const QImage& image) { return {Kind::Image, {}, image, {}}; }
    static ClipboardContent Files(const QStringList& paths) { return {Kind::Files, {}, {}, paths}; }
};

// Puts the content on the desktop's clipboard (nothing for Kind::None).
void PutOnClipboard(qv::Desktop& desktop, const ClipboardContent& content);

// One run of the paste sequence as a send asks for it.
struct PasteJob {
    int waitMs = 0;  // between the activation and the keys (the bar: 100 ms)
    ClipboardContent content{};
    // The chat window the quick-search bar stands under when its pick is made (id 0: none). A run
    // that activates its target activates this window, not the last captured one: the user may
    // have moved on to another chat window since that capture.
    qv::WindowIdentity chatWindow{};
};

enum class PasteOutcome {
    Pasted,        // the keys were pressed
    TargetGone,    // the flagged target no longer exists, its id now belongs to another window, or
                   // nothing was captured: nothing typed
    NotActivated,  // the target did not become active in time, or another program's window took
                   // the activation during the wait: nothing typed
};

// Waits and limits of the sequence; tests and the benchmark may change them.
struct PasteTimings {
    int pollMs = 2;                // how often activation is checked where no report comes, and key release
    int managerGraceMs = 150;      // then the window is raised and focused directly
    int activateTimeoutMs = 1500;  // then the paste is given up
    int modifierWaitMs = 400;      // modifiers (and Return) still held after this are released by us
    // A run with content ends when the target has fetched it from the clipboard, at the latest
    // this long after the keys: only then may the next run replace it.
    int fetchTimeoutMs = 1000;
    // A send's use counter is written this long after its paste keys: the chat window reads the
    // clipboard from our event loop within tens of milliseconds of the keys, and a database
    // statement in between would hold that up.
    int counterDelayMs = 250;
    // Our windows' repaints, and the tracker's tick, wait for the runs at most this long (0: they
    // never wait).
    int paintHoldMs = 300;
};

using PasteDone = std::function<void(PasteOutcome)>;

class Settings;

// The keys the sequence presses after the modifiers are free, as (virtual key, down) pairs:
// Ctrl down, V down, V up, Ctrl up, then the send key the setting AutoPressSendKey names.
QList<QPair<int, bool>> PasteKeyStrokes(const Settings& settings);

namespace qvpaste {
class PasteRun;
class PaintHold;
class KeyReleases;
}
class QObject;
class QKeyEvent;

// One send at a time: the turn a send holds from its pick until it has ended (its paste, the box
// it shows, the window it opens). Ends when the last copy of it goes.
class SendTurn {
public:
    struct State;
    explicit SendTurn(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    ~SendTurn();
    SendTurn(const SendTurn&) = delete;
    SendTurn& operator=(const SendTurn&) = delete;

private:
    std::shared_ptr<State> m_state;
};

// A callback that ends the turn when it is called (a send's `done`), or when its last copy goes
// uncalled (a send dropped before its end).
std::function<void()> EndingTurn(std::shared_ptr<SendTurn> turn);

// A send started with its turn: `ended` is what it calls once it has ended (its last copy going
// uncalled ends the turn too).
using SendStart = std::function<void(std::function<void()> ended)>;

// The runs of the paste sequence on one desktop, one after another.
class PasteQueue {
public:
    // settings: the send key pressed after each paste.
    PasteQueue(qv::Desktop& desktop, const Settings& settings);
    // Runs still waiting are dropped without their done callback, and so is work left for after
    // a paste (the application's quit has run that already).
    ~PasteQueue();
    PasteQueue(const PasteQueue&) = delete;
    PasteQueue& operator=(const PasteQueue&) = delete;

    PasteTimings& timings() { return m_timings; }
    const PasteTimings& timings() const { return m_timings; }
    qv::Desktop& desktop() const { return m_desktop; }
    const Settings& settings() const { return m_settings; }

    // The paste sequence: the keys still held waited for (as PressPasteKeys does), activation of
    // the flagged target, a wait of waitMs, then PressPasteKeys. While no target was ever remembered (g_TargetWindow 0) nothing is
    // activated. done (optional) is called when the run has ended.
    void PasteToTarget(int waitMs, PasteDone done = {});
    // The same with the job's content put on the clipboard right before the keys (not at all when
    // nothing is typed) and, for the bar, its chat window as the target.
    void PasteToTarget(const PasteJob& job, PasteDone done = {});

    // Ctrl+V and the configured send key, into the window that has the focus. Keys the user
    // still holds (the modifiers of a hot key, the Return that started the send) are waited for,
    // up to modifierWaitMs, and then released, so that they do not turn Ctrl+V into another
    // combination nor swallow the send key. content goes on the clipboard right before the keys.
    void PressPasteKeys(PasteDone done = {});
    void PressPasteKeys(const ClipboardContent& content, PasteDone done = {});

    // True while a run is in progress or waiting.
    bool Busy() const { return !m_runs.empty(); }

    // ---- one send at a time (the main window, the quick-search bar and the hot keys) ----
    // Starts a pick's send with the turn: at once while no send is underway or waiting, otherwise
    // once the sends before it have ended, in the order they were asked for (from this thread's
    // event loop). `what` names the send (the entry and what is done with it, or the hot key): a
    // repeat of it starts nothing and is not kept, that is a pick of the same `what` as the send
    // underway or one waiting, or one the window system stamped (`stamp`, the input event's time;
    // 0 for none) before the last send of the same `what` ended: it waited in the queue while that
    // send waited for the file or pasted, and is handed over only now. False for such a repeat.
    bool TakeSendTurn(const QString& what, quint32 stamp, SendStart start);
    bool SendUnderway() const;
    // Sends waiting for the turn.
    int SendsWaiting() const;
    // Whether a key press is a repeat of a key held down: marked so, or pressed at the very time of
    // the same key's last release (X sends each repeat as a release and a press with the same time,
    // and the toolkit marks only some of them). Presses without a stamp are the program's own.
    bool IsKeyRepeat(const QKeyEvent& event) const;

    // Work a send leaves for after its paste (the use counter), so that it does not hold up our
    // event loop while the chat window reads the clipboard: runs delayMs later, or at once when
    // the application is about to quit (QCoreApplication::aboutToQuit), whichever comes first.
    // Each piece runs exactly once, on this thread; it hands its database write to writer().
    void RunAfterPaste(int delayMs, std::function<void()> work);
    // Runs every piece of work still waiting, now, and then waits until the writer has written
    // everything it was given (the quit: nothing is lost).
    void RunPendingWork();
    int PendingWork() const { return int(m_pending.size()); }

    // The thread the sends' database writes run on (the use counters), off this thread.
    BackgroundWriter& writer() { return m_writer; }

private:
    friend class qvpaste::PasteRun;
    void Enqueue(qvpaste::PasteRun* run);
    void Finished(qvpaste::PasteRun* run);
    void StartNext();
    void RunPending(quint64 id);
    void StartWaitingSend();

    qv::Desktop& m_desktop;
    const Settings& m_settings;
    PasteTimings m_timings;
    std::deque<qvpaste::PasteRun*> m_runs;  // front is the running one
    std::map<quint64, std::function<void()>> m_pending;  // work after a paste, by number
    quint64 m_nextPending = 0;
    std::unique_ptr<QObject> m_context;  // receiver of the work's timers and of aboutToQuit
    std::unique_ptr<qvpaste::PaintHold> m_paintHold;  // our repaints, held while runs are in progress
    std::shared_ptr<SendTurn::State> m_turn;            // the send underway, those waiting, the last ends
    std::unique_ptr<qvpaste::KeyReleases> m_keyReleases;  // the last release of each key, for IsKeyRepeat
    BackgroundWriter m_writer;           // destroyed first: its last jobs run before the rest goes
};
