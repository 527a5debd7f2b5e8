#include "chat/paste_sequence.h"

#include <QKeyEvent>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "app/qt_edge.h"
#include "chat/text_trim.h"
#include "app/globals.h"
#include "app/typed_settings.h"
#include "platform/vk_codes.h"

qv::WindowId g_TargetWindow = 0;
bool g_TargetNeedsFocus = false;
bool g_OwnActivationPending = false;
qv::WindowIdentity g_TargetIdentity;


namespace qvpaste {

// The repaints the program's windows ask for (the toolkit posts them as UpdateRequest events),
// held back while paste runs are in progress and asked for again when it lets go. Holding is
// bounded: after its time it lets go and holds nothing more until the queue has been idle.
class PaintHold : public QObject {
public:
    PaintHold()
    {
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, Guarded([this] {
            m_spent = true;
            Release();
        }));
    }
    ~PaintHold() override { Release(); }

    // A run is about to start.
    void Begin(int maxMs)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (m_holding || m_spent || maxMs <= 0 || !app)
            return;
        m_holding = true;
        app->installEventFilter(this);
        m_limit.start(maxMs);
    }
    // The queue is idle.
    void End()
    {
        Release();
        m_spent = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        if (std::find(m_held.begin(), m_held.end(), watched) == m_held.end())
            m_held.emplace_back(watched);
        return true;
    } catch (...) {
        ReportAtEdge();
        return {};
    }

private:
    void Release()
    {
        if (!m_holding)
            return;
        m_holding = false;
        m_limit.stop();
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        std::vector<QPointer<QObject>> held;
        held.swap(m_held);
        for (const QPointer<QObject>& o : held) {
            if (o)
                QCoreApplication::postEvent(o, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }

    bool m_holding = false;
    bool m_spent = false;  // held for its whole time since the queue was last idle
    QTimer m_limit;
    std::vector<QPointer<QObject>> m_held;
};

// One run of the sequence. Steps chain through zero- or short-interval timers.
class PasteRun : public QObject {
public:
    PasteRun(PasteQueue& queue, bool activate, PasteJob job, PasteDone done)
        : m_queue(queue),
          m_activate(activate),
          m_waitMs(job.waitMs),
          m_content(std::move(job.content)),
          m_chatWindow(std::move(job.chatWindow)),
          m_done(std::move(done)),
          m_desktop(queue.desktop())
    {
        m_check.setSingleShot(true);
        connect(&m_check, &QTimer::timeout, this, Guarded(this, &PasteRun::CheckActive));
    }
    ~PasteRun() override { EndWait(); }
    void Start();

private:
    bool TargetTakesKeys();
    void PollKeysBeforeActivation();
    void ActivateTarget();
    void Await();
    void Activate();
    void CheckActive();
    void EndWait();
    void AfterActivation();
    void WaitForModifiers();
    void PollModifiers();
    void PressKeys();
    void AwaitFetch();
    void Finish(PasteOutcome outcome);
    void Later(int ms, void (PasteRun::*step)())
    {
        m_checkedNow = false;  // the event loop runs meanwhile: the target may lose the focus
        QTimer::singleShot(ms, this, Guarded(this, step));
    }
    const PasteTimings& Timings() const { return m_queue.timings(); }

    PasteQueue& m_queue;
    bool m_activate;
    int m_waitMs;
    ClipboardContent m_content;
    qv::WindowIdentity m_chatWindow;
    PasteDone m_done;
    qv::Desktop& m_desktop;
    qv::WindowId m_target = 0;
    qv::WindowIdentity m_identity;
    bool m_awaiting = false;  // waiting for the target to become active
    int m_watch = 0;          // the desktop's activation reports, 0 where they must be polled
    QTimer m_check;           // the next look at the activation
    bool m_raised = false;
    bool m_started = false;
    bool m_ownActivationPending = false;  // as the run found it when it started
    quint64 m_mark = 0;     // the window manager's mark the keys wait for, 0 for none
    int m_activations = 0;  // the activations this run asked for
    static constexpr int kMaxActivations = 2;
    // The target was just found taking keys and nothing has waited since (no event loop pass):
    // the keys follow at once without asking the X server the same again.
    bool m_checkedNow = false;
    QElapsedTimer m_clock;
};

void PasteRun::Start()
{
    if (m_started)  // a run queued from a finishing run's callback may be started twice
        return;
    m_started = true;
    if (!m_activate) {
        WaitForModifiers();
        return;
    }
    // The flag is taken by this paste whatever happens to the activation.
    m_activate = g_TargetNeedsFocus;
    if (!m_activate) {
        AfterActivation();
        return;
    }
    g_TargetNeedsFocus = false;
    const bool ownActivationPending = g_OwnActivationPending;
    g_OwnActivationPending = false;
    m_target = g_TargetWindow;
    m_identity = g_TargetIdentity;
    if (m_chatWindow.id) {
        m_target = m_chatWindow.id;
        m_identity = m_chatWindow;
    }
    // No outside window was remembered yet (every capture so far found one of ours): as before
    // any capture, the keys go to the window that has the focus.
    if (!m_target) {
        AfterActivation();
        return;
    }
    m_ownActivationPending = ownActivationPending;
    // The keys of the press that started the send (the Return that sent the row) are waited for
    // before the target is activated, not only before the paste keys: a Return still held once the
    // chat window is in front would type its repeats there, each one an Enter that sends the
    // chat's unfinished message. The wait after the activation stays, for keys pressed since.
    m_clock.start();
    PollKeysBeforeActivation();
}

void PasteRun::PollKeysBeforeActivation()
{
    const QList<int> held = m_desktop.HeldModifierKeys();
    if (!held.isEmpty()) {
        if (m_clock.elapsed() < Timings().modifierWaitMs) {
            Later(Timings().pollMs, &PasteRun::PollKeysBeforeActivation);
            return;
        }
        // Still held: released for the user, as before the paste keys, so that their repeats
        // stop before the chat window takes the keyboard.
        for (int vk : held)
            m_desktop.KeyUp(vk);
    }
    ActivateTarget();
}

void PasteRun::ActivateTarget()
{
    const bool ownActivationPending = m_ownActivationPending;
    // The id alone proves nothing: X gives a closed window's id to the next window made. Only
    // the window that was captured is activated and typed into.
    if (m_identity.id != m_target || !m_desktop.IsSameWindow(m_identity)) {
        Finish(PasteOutcome::TargetGone);
        return;
    }
    if (TargetTakesKeys()) {
        // Still in front because the manager has not yet handled the activation of our window
        // that the capture's click asked for: asked now, the target's comes after it.
        if (ownActivationPending && m_desktop.HasWindowManager())
            m_desktop.ActivateWindow(m_target);
        // The manager may still hold a click on our window that it will answer by moving the
        // activation there (a slow manager, or the toolkit not yet told of our own activation):
        // the keys wait until it has handled everything that came before, and the target is
        // activated again when it lost the activation meanwhile.
        if ((m_mark = m_desktop.AskManagerMark())) {
            Await();
            return;
        }
        m_checkedNow = true;
        AfterActivation();
        return;
    }
    Activate();
}

// Active with the keyboard focus inside, and not minimised: a manager that minimises the window
// marks it so first and moves the activation and the focus away only afterwards (on a busy
// machine noticeably later). Keys sent in between reach no window, and an activation skipped
// then leaves the window minimised.
bool PasteRun::TargetTakesKeys()
{
    return m_desktop.IsWindowActive(m_target) && !m_desktop.IsWindowMinimised(m_target);
}

void PasteRun::Await()
{
    m_clock.start();
    m_awaiting = true;
    if (!m_watch)
        m_watch = m_desktop.WatchActivation([this] { CheckActive(); });
    CheckActive();
}

void PasteRun::Activate()
{
    ++m_activations;
    m_clock.start();
    m_awaiting = true;
    m_raised = false;
    // Listen before asking, so that the report of the switch cannot be missed.
    if (!m_watch)
        m_watch = m_desktop.WatchActivation([this] { CheckActive(); });
    if (m_desktop.HasWindowManager()) {
        m_desktop.ActivateWindow(m_target);
    } else {
        m_raised = true;
        m_desktop.RaiseWindow(m_target);
    }
    CheckActive();
}

void PasteRun::EndWait()
{
    m_awaiting = false;
    m_check.stop();
    if (m_watch)
        m_desktop.UnwatchActivation(m_watch);
    m_watch = 0;
}

// Runs when the desktop reports a change of the active window, and on the timer.
void PasteRun::CheckActive()
{
    if (!m_awaiting)
        return;
    if (!m_desktop.IsSameWindow(m_identity)) {
        EndWait();
        Finish(PasteOutcome::TargetGone);
        return;
    }
    const PasteTimings& t = Timings();
    if (m_mark) {
        if (!m_desktop.ManagerMarkAnswered(m_mark)) {
            if (m_clock.elapsed() >= t.activateTimeoutMs) {
                EndWait();
                Finish(PasteOutcome::NotActivated);
                return;
            }
            // The answer is reported; the timer only bounds the wait.
            m_check.start(int(std::max<qint64>(1, t.activateTimeoutMs - m_clock.elapsed())));
            return;
        }
        m_mark = 0;
        if (!TargetTakesKeys()) {
            // The manager moved the activation away meanwhile: asked back, with the whole wait.
            Activate();
            return;
        }
        EndWait();
        m_checkedNow = true;
        AfterActivation();
        return;
    }
    if (TargetTakesKeys()) {
        EndWait();
        m_checkedNow = true;
        AfterActivation();
        return;
    }
    const qint64 elapsed = m_clock.elapsed();
    if (elapsed >= t.activateTimeoutMs) {
        EndWait();
        Finish(PasteOutcome::NotActivated);
        return;
    }
    if (!m_raised && elapsed >= t.managerGraceMs) {
        // The window manager did not answer: raise and focus the window ourselves. A minimised
        // window cannot be raised that way, only restored by the manager: ask it once more, in
        // case the first request came while it was still busy minimising the window.
        m_raised = true;
        if (m_watch && m_desktop.IsWindowMinimised(m_target))
            m_desktop.ActivateWindow(m_target);
        m_desktop.RaiseWindow(m_target);
    }
    // Poll where nothing reports, after our own raise, and while the manager has switched but
    // the keyboard focus is still on its way; otherwise the next report comes first, or the
    // grace time ends.
    qint64 next = t.pollMs;
    if (m_watch && !m_raised && m_desktop.ForegroundWindow() != m_target)
        next = t.managerGraceMs - elapsed;
    m_check.start(int(std::clamp<qint64>(next, 1, t.activateTimeoutMs)));
}

void PasteRun::AfterActivation()
{
    if (m_waitMs > 0)
        Later(m_waitMs, &PasteRun::WaitForModifiers);
    else
        WaitForModifiers();
}

void PasteRun::WaitForModifiers()
{
    m_clock.start();
    PollModifiers();
}

void PasteRun::PollModifiers()
{
    QList<int> held = m_desktop.HeldModifierKeys();
    if (held.isEmpty()) {
        PressKeys();
        return;
    }
    if (m_clock.elapsed() < Timings().modifierWaitMs) {
        Later(Timings().pollMs, &PasteRun::PollModifiers);
        return;
    }
    // Still held: release them for the user, or Ctrl+V would become Ctrl+Alt+V and the like.
    for (int vk : held)
        m_desktop.KeyUp(vk);
    PressKeys();
}

void PasteRun::PressKeys()
{
    // Typing goes only into the window that was meant: a target activated by this run that lost
    // the focus during a wait gets nothing. One found taking keys a moment ago, with no wait since,
    // is not asked the same again.
    if (m_target && !m_desktop.IsSameWindow(m_identity)) {
        Finish(PasteOutcome::TargetGone);
        return;
    }
    if (m_target && !m_checkedNow && !TargetTakesKeys()) {
        // One of our own windows took the activation during the wait (a click on it that the
        // window manager answered late): the target is asked for once more, and the keys follow
        // its answer. Another program's window the user went to keeps it.
        const qv::WindowId fg = m_desktop.ForegroundWindow();
        if (m_activations < kMaxActivations && fg && m_desktop.IsOwnWindow(fg)) {
            Activate();
            return;
        }
        Finish(PasteOutcome::NotActivated);
        return;
    }
    m_checkedNow = false;
    // The content goes on the clipboard only now: a run that waited (for the activation, the
    // bar's wait or held modifiers) must not have its content replaced by a later pick's.
    PutOnClipboard(m_desktop, m_content);
    m_desktop.Keys(PasteKeyStrokes(m_queue.settings()));
    if (m_content.kind == ClipboardContent::Kind::None) {
        Finish(PasteOutcome::Pasted);
        return;
    }
    m_clock.start();
    AwaitFetch();
}

// The target fetches the content from our event loop after it has seen Ctrl+V: the next run's
// content must not replace it before then.
void PasteRun::AwaitFetch()
{
    if (m_desktop.ClipboardFetched() || m_clock.elapsed() >= Timings().fetchTimeoutMs) {
        Finish(PasteOutcome::Pasted);
        return;
    }
    Later(Timings().pollMs, &PasteRun::AwaitFetch);
}

void PasteRun::Finish(PasteOutcome outcome)
{
    PasteDone done = std::move(m_done);
    PasteQueue& queue = m_queue;
    queue.Finished(this);
    if (done)
        done(outcome);
    queue.StartNext();
}

// The time of each key's last release, as the application's windows receive them (a key event
// travels from the focused widget up to its window: each sees the same event).
class KeyReleases : public QObject {
public:
    KeyReleases()
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }

    // The time of the last release of the key `press` is a press of; 0 when none was seen.
    quint32 ReleasedAt(const QKeyEvent& press) const
    {
        return press.key() == m_key && press.nativeScanCode() == m_scanCode ? m_time : 0;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    try {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            m_key = key->key();
            m_scanCode = key->nativeScanCode();
            m_time = quint32(key->timestamp());
        }
        return false;
    } catch (...) {
        ReportAtEdge();
        return {};
    }

private:
    int m_key = 0;
    quint32 m_scanCode = 0;
    quint32 m_time = 0;
};

}  // namespace qvpaste

struct SendTurn::State {
    qv::Desktop* desktop = nullptr;  // none once the queue has gone
    bool held = false;
    QString what;  // the send underway
    struct Waiting {
        QString what;
        SendStart start;
    };
    std::deque<Waiting> waiting;  // in the order asked for
    // Where the last sends ended, by what they sent: the input devices' clock
    // (Desktop::InputTimeNow, 0: unknown), the latest last. A few suffice: the input they judge
    // is what waited in the queue behind the sends just ended.
    std::deque<std::pair<QString, quint32>> ends;
    static constexpr size_t kEndsKept = 32;
    std::function<void()> next;  // the queue starts the next send waiting (none once it has gone)

    quint32 EndOf(const QString& name) const
    {
        for (auto it = ends.rbegin(); it != ends.rend(); ++it)
            if (it->first == name)
                return it->second;
        return 0;
    }
};

SendTurn::~SendTurn()
{
    SendTurn::State& s = *m_state;
    s.held = false;
    const quint32 now = s.desktop ? s.desktop->InputTimeNow() : 0;
    std::erase_if(s.ends, [&](const auto& end) { return end.first == s.what; });
    s.ends.emplace_back(std::move(s.what), now);
    s.what.clear();
    if (s.ends.size() > State::kEndsKept)
        s.ends.pop_front();
    if (!s.waiting.empty() && s.next)
        s.next();
}

std::function<void()> EndingTurn(std::shared_ptr<SendTurn> turn)
{
    auto holder = std::make_shared<std::shared_ptr<SendTurn>>(std::move(turn));
    return [holder] { holder->reset(); };
}

bool PasteQueue::TakeSendTurn(const QString& what, quint32 stamp, SendStart start)
{
    SendTurn::State& s = *m_turn;
    if (s.held && s.what == what)
        return false;
    for (const SendTurn::State::Waiting& w : s.waiting)
        if (w.what == what)
            return false;
    // The clock wraps after 49 days: the difference tells which came first.
    if (const quint32 ended = s.EndOf(what); stamp != 0 && ended != 0 && qint32(stamp - ended) <= 0)
        return false;
    const bool now = !s.held && s.waiting.empty();
    s.waiting.push_back({what, std::move(start)});
    if (now)
        StartWaitingSend();
    return true;
}

void PasteQueue::StartWaitingSend()
{
    SendTurn::State& s = *m_turn;
    if (s.held || s.waiting.empty())
        return;
    SendTurn::State::Waiting next = std::move(s.waiting.front());
    s.waiting.pop_front();
    s.held = true;
    s.what = next.what;
    // The turn ends with the last copy of `ended`, also when the start throws or keeps none.
    std::function<void()> ended = EndingTurn(std::make_shared<SendTurn>(m_turn));
    if (next.start)
        next.start(std::move(ended));
}

bool PasteQueue::SendUnderway() const
{
    return m_turn->held;
}

int PasteQueue::SendsWaiting() const
{
    return int(m_turn->waiting.size());
}

bool PasteQueue::IsKeyRepeat(const QKeyEvent& event) const
{
    if (event.isAutoRepeat())
        return true;
    const quint32 stamp = quint32(event.timestamp());
    return stamp != 0 && m_keyReleases->ReleasedAt(event) == stamp;
}

PasteQueue::PasteQueue(qv::Desktop& desktop, const Settings& settings)
    : m_desktop(desktop), m_settings(settings), m_context(std::make_unique<QObject>()), m_paintHold(std::make_unique<qvpaste::PaintHold>()),
      m_turn(std::make_shared<SendTurn::State>()), m_keyReleases(std::make_unique<qvpaste::KeyReleases>())
{
    m_turn->desktop = &desktop;
    // A turn that ends starts the next send waiting a moment later, from the event loop: it may end
    // inside a paste run's last step or a box's callback.
    m_turn->next = [this] {
        QTimer::singleShot(0, m_context.get(), Guarded([this] { StartWaitingSend(); }));
    };
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_context.get(), Guarded([this] { RunPendingWork(); }));
}

PasteQueue::~PasteQueue()
{
    m_turn->desktop = nullptr;  // a turn that outlives the queue ends without asking the desktop
    m_turn->next = nullptr;
    m_turn->waiting.clear();
    m_context.reset();  // no timer and no quit reaches this queue any more
    m_paintHold->End();
    for (qvpaste::PasteRun* run : m_runs)
        delete run;
}

void PasteQueue::RunAfterPaste(int delayMs, std::function<void()> work)
{
    if (!work)
        return;
    const quint64 id = ++m_nextPending;
    m_pending.emplace(id, std::move(work));
    QTimer::singleShot(std::max(0, delayMs), m_context.get(), Guarded([this, id] { RunPending(id); }));
}

void PasteQueue::RunPending(quint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;  // already run at the quit
    std::function<void()> work = std::move(it->second);
    m_pending.erase(it);
    work();
}

void PasteQueue::RunPendingWork()
{
    // Taken out first: each piece runs once, also when one of them adds more work or quits again.
    while (!m_pending.empty())
        RunPending(m_pending.begin()->first);
    m_writer.Drain();
}

void PasteQueue::Enqueue(qvpaste::PasteRun* run)
{
    m_paintHold->Begin(m_timings.paintHoldMs);
    m_runs.push_back(run);
    if (m_runs.size() == 1)
        run->Start();
}

void PasteQueue::Finished(qvpaste::PasteRun* run)
{
    if (!m_runs.empty() && m_runs.front() == run)
        m_runs.pop_front();
    run->deleteLater();
}

void PasteQueue::StartNext()
{
    if (!m_runs.empty())
        m_runs.front()->Start();
    else
        m_paintHold->End();
}

QString CaptureTargetWindow(const QString& ownCaption, qv::Desktop& desktop)
{
    const qv::WindowId fg = desktop.ForegroundWindow();
    QString title = fg ? desktop.WindowTitle(fg) : QString();
    int nul = title.indexOf(QChar(0));
    if (nul >= 0)
        title.truncate(nul);
    title = TrimSpaces(title.left(255));
    if (fg && title != ownCaption && !desktop.IsOwnWindow(fg)) {
        // Only a window that still exists is taken: the window manager goes on naming a window
        // that has just closed (one of our own manager windows, say) as the active one until
        // something else is activated, and a closed window can no longer tell whose it was.
        const qv::WindowIdentity identity = desktop.IdentifyWindow(fg);
        if (identity.id == fg) {
            g_TargetWindow = fg;
            g_TargetIdentity = identity;
        }
    }
    g_TargetNeedsFocus = true;
    return title;
}

void SetPasteTarget(qv::WindowId id, qv::Desktop& desktop)
{
    g_TargetWindow = id;
    g_TargetIdentity = desktop.IdentifyWindow(id);
}

QList<QPair<int, bool>> PasteKeyStrokes(const Settings& settings)
{
    using namespace qv;
    QList<QPair<int, bool>> keys{{kVkControl, true}, {kVkV, true}, {kVkV, false}, {kVkControl, false}};
    switch (settings.KeyAfterPaste()) {
    case Settings::SendKey::Enter: keys << qMakePair(int(kVkReturn), true) << qMakePair(int(kVkReturn), false); break;
    case Settings::SendKey::CtrlEnter:
        keys << qMakePair(int(kVkControl), true) << qMakePair(int(kVkReturn), true) << qMakePair(int(kVkControl), false)
             << qMakePair(int(kVkReturn), false);
        break;
    case Settings::SendKey::None: break;
    }
    return keys;
}

void PutOnClipboard(qv::Desktop& desktop, const ClipboardContent& content)
{
    switch (content.kind) {
    case ClipboardContent::Kind::None: break;
    case ClipboardContent::Kind::Text: desktop.SetClipboardText(content.text); break;
    case ClipboardContent::Kind::Image: desktop.SetClipboardImage(content.image); break;
    case ClipboardContent::Kind::Files: desktop.SetClipboardFiles(content.files); break;
    }
}

void PasteQueue::PasteToTarget(int waitMs, PasteDone done)
{
    PasteToTarget(PasteJob{waitMs}, std::move(done));
}

void PasteQueue::PasteToTarget(const PasteJob& job, PasteDone done)
{
    Enqueue(new qvpaste::PasteRun(*this, true, job, std::move(done)));
}

void PasteQueue::PressPasteKeys(PasteDone done)
{
    PressPasteKeys(ClipboardContent{}, std::move(done));
}

void PasteQueue::PressPasteKeys(const ClipboardContent& content, PasteDone done)
{
    Enqueue(new qvpaste::PasteRun(*this, false, PasteJob{0, content}, std::move(done)));
}
