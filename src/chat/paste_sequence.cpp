#include "chat/paste_sequence.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>

#include "app/globals.h"
#include "platform/vk_codes.h"

qv::WindowId g_TargetWindow = 0;
bool g_TargetNeedsFocus = false;

namespace {

QString TrimSpaces(const QString& s)
{
    int b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

}  // namespace

namespace qvpaste {

// One run of the sequence. Steps chain through zero- or short-interval timers.
class PasteRun : public QObject {
public:
    PasteRun(PasteQueue& queue, bool activate, int waitMs, PasteDone done)
        : m_queue(queue), m_activate(activate), m_waitMs(waitMs), m_done(std::move(done)), m_desktop(queue.desktop())
    {
    }
    void Start();

private:
    void Activate();
    void PollActive();
    void AfterActivation();
    void WaitForModifiers();
    void PollModifiers();
    void PressKeys();
    void Finish(PasteOutcome outcome);
    void Later(int ms, void (PasteRun::*step)()) { QTimer::singleShot(ms, this, step); }
    const PasteTimings& Timings() const { return m_queue.timings(); }

    PasteQueue& m_queue;
    bool m_activate;
    int m_waitMs;
    PasteDone m_done;
    qv::Desktop& m_desktop;
    qv::WindowId m_target = 0;
    bool m_raised = false;
    bool m_started = false;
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
    m_target = g_TargetWindow;
    if (!m_target || !m_desktop.WindowExists(m_target)) {
        Finish(PasteOutcome::TargetGone);
        return;
    }
    if (m_desktop.IsWindowActive(m_target)) {
        AfterActivation();
        return;
    }
    Activate();
}

void PasteRun::Activate()
{
    m_clock.start();
    if (m_desktop.HasWindowManager()) {
        m_desktop.ActivateWindow(m_target);
    } else {
        m_raised = true;
        m_desktop.RaiseWindow(m_target);
    }
    PollActive();
}

void PasteRun::PollActive()
{
    if (m_desktop.IsWindowActive(m_target)) {
        AfterActivation();
        return;
    }
    if (!m_desktop.WindowExists(m_target)) {
        Finish(PasteOutcome::TargetGone);
        return;
    }
    const PasteTimings& t = Timings();
    if (m_clock.elapsed() >= t.activateTimeoutMs) {
        Finish(PasteOutcome::NotActivated);
        return;
    }
    if (!m_raised && m_clock.elapsed() >= t.managerGraceMs) {
        // The window manager did not answer: raise and focus the window ourselves.
        m_raised = true;
        m_desktop.RaiseWindow(m_target);
    }
    Later(t.pollMs, &PasteRun::PollActive);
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
    // the focus during the wait gets nothing.
    if (m_target && !m_desktop.IsWindowActive(m_target)) {
        Finish(m_desktop.WindowExists(m_target) ? PasteOutcome::NotActivated : PasteOutcome::TargetGone);
        return;
    }
    for (const auto& [vk, down] : PasteKeyStrokes()) {
        if (down)
            m_desktop.KeyDown(vk);
        else
            m_desktop.KeyUp(vk);
    }
    Finish(PasteOutcome::Pasted);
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

}  // namespace qvpaste

PasteQueue::~PasteQueue()
{
    for (qvpaste::PasteRun* run : m_runs)
        delete run;
}

void PasteQueue::Enqueue(qvpaste::PasteRun* run)
{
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
}

QString CaptureTargetWindow(const QString& ownCaption, qv::Desktop& desktop)
{
    const qv::WindowId fg = desktop.ForegroundWindow();
    QString title = fg ? desktop.WindowTitle(fg) : QString();
    int nul = title.indexOf(QChar(0));
    if (nul >= 0)
        title.truncate(nul);
    title = TrimSpaces(title.left(255));
    if (fg && title != ownCaption && !desktop.IsOwnWindow(fg))
        g_TargetWindow = fg;
    g_TargetNeedsFocus = true;
    return title;
}

QList<QPair<int, bool>> PasteKeyStrokes()
{
    using namespace qv;
    QList<QPair<int, bool>> keys{
        {kVkControl, true}, {kVkV, true}, {kVkV, false}, {kVkControl, false}};
    if (g_AutoPressSendKey == QLatin1String("1")) {
        if (g_AutoPressKey == QLatin1String("Enter")) {
            keys << qMakePair(int(kVkReturn), true) << qMakePair(int(kVkReturn), false);
        } else if (g_AutoPressKey == QLatin1String("CtrlEnter")) {
            keys << qMakePair(int(kVkControl), true) << qMakePair(int(kVkReturn), true)
                 << qMakePair(int(kVkControl), false) << qMakePair(int(kVkReturn), false);
        }
    }
    return keys;
}

void PasteQueue::PasteToTarget(int waitMs, PasteDone done)
{
    Enqueue(new qvpaste::PasteRun(*this, true, waitMs, std::move(done)));
}

void PasteQueue::PressPasteKeys(PasteDone done)
{
    Enqueue(new qvpaste::PasteRun(*this, false, 0, std::move(done)));
}
