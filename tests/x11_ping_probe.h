#pragma once
// Whether a program's window thread answers, seen from outside: a thread of the benchmark sends
// the window a _NET_WM_PING every 50 ms from an X connection of its own, as a window manager does,
// and notes when the answer comes back to the root window. Qt answers the ping from the thread
// that handles the window's events, so an answer that takes long is the time the window could not
// be painted, clicked or typed into. Each ping belongs to the stage that was current when it was
// sent (SetStage); Report gives per stage the pings, the worst answer and those over a limit.
// Include it after Qt's headers: Xlib's macros clash with Qt names.
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <poll.h>

namespace qvbench {

class PingProbe {
public:
    struct Stage {
        QString name;
        int pings = 0;
        double worstMs = 0;
        int over100 = 0;
        int over250 = 0;
        double began = 0;      // when the stage began, on the clock of Now()
        double worstSent = 0;  // when its slowest ping was sent
    };

    PingProbe() = default;
    ~PingProbe() { Stop(); }
    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    // Starts pinging `window` (a top-level window's client, as the program created it).
    bool Start(unsigned long window)
    {
        m_dpy = XOpenDisplay(nullptr);
        if (!m_dpy)
            return false;
        m_window = Window(window);
        m_protocols = XInternAtom(m_dpy, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_dpy, "_NET_WM_PING", False);
        // Qt sends the answer to the root window for the clients that select its structure notices
        // (and to the window manager, which holds the substructure redirection).
        XSelectInput(m_dpy, DefaultRootWindow(m_dpy), StructureNotifyMask);
        XSync(m_dpy, False);
        m_run = true;
        m_thread = std::thread([this] { Loop(); });
        return true;
    }
    // Stops pinging; a ping still unanswered counts as answered now.
    void Stop()
    {
        if (!m_run.exchange(false))
            return;
        m_thread.join();
        XCloseDisplay(m_dpy);
        m_dpy = nullptr;
        const double now = Now();
        for (Ping& p : m_pings)
            if (p.answered < 0)
                p.answered = now;
    }
    // The stage the pings sent from now on belong to.
    void SetStage(const QString& name)
    {
        std::lock_guard lock(m_mutex);
        m_stages.push_back({name});
        m_stages.back().began = Now();
        m_stage = int(m_stages.size()) - 1;
    }
    // True when a ping sent at or after `sinceMs` (Now()) has been answered.
    bool AnsweredSince(double sinceMs)
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_pings.begin(), m_pings.end(),
                           [&](const Ping& p) { return p.sent >= sinceMs && p.answered >= 0; });
    }
    // Milliseconds on the probe's clock.
    static double Now()
    {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }
    // The stages in their order, after Stop.
    std::vector<Stage> Report() const
    {
        std::vector<Stage> stages = m_stages;
        for (const Ping& p : m_pings) {
            if (p.stage < 0)
                continue;
            Stage& s = stages[size_t(p.stage)];
            const double ms = p.answered - p.sent;
            ++s.pings;
            if (ms > s.worstMs)
                s.worstSent = p.sent;
            s.worstMs = std::max(s.worstMs, ms);
            s.over100 += ms > 100;
            s.over250 += ms > 250;
        }
        return stages;
    }

private:
    struct Ping {
        int stage;
        double sent;
        double answered;
    };

    void Loop()
    {
        const int fd = ConnectionNumber(m_dpy);
        double next = Now();
        while (m_run) {
            const double now = Now();
            if (now >= next) {
                Send();
                next += kIntervalMs;
                if (next < now)
                    next = now + kIntervalMs;
            }
            while (XPending(m_dpy)) {
                XEvent e;
                XNextEvent(m_dpy, &e);
                if (e.type == ClientMessage && e.xclient.message_type == m_protocols &&
                    Atom(e.xclient.data.l[0]) == m_ping && Window(e.xclient.data.l[2]) == m_window) {
                    const size_t i = size_t(e.xclient.data.l[1]) - kFirstId;
                    std::lock_guard lock(m_mutex);
                    if (i < m_pings.size() && m_pings[i].answered < 0)
                        m_pings[i].answered = Now();
                }
            }
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, std::max(1, int(next - Now())));
        }
    }
    void Send()
    {
        size_t id;
        {
            std::lock_guard lock(m_mutex);
            id = m_pings.size();
            m_pings.push_back({m_stage, Now(), -1});
        }
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = m_window;
        e.xclient.message_type = m_protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(m_ping);
        e.xclient.data.l[1] = long(kFirstId + id);  // the time stamp field carries the ping's number
        e.xclient.data.l[2] = long(m_window);
        XSendEvent(m_dpy, m_window, False, NoEventMask, &e);
        XFlush(m_dpy);
    }

    static constexpr double kIntervalMs = 50;
    static constexpr size_t kFirstId = 1000;
    Display* m_dpy = nullptr;
    Window m_window = 0;
    Atom m_protocols = 0, m_ping = 0;
    std::atomic<bool> m_run{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Ping> m_pings;
    std::vector<Stage> m_stages;
    int m_stage = -1;
};

}  // namespace qvbench
