#pragma once
// Waiting for work done aside: the work runs on a thread of its own while the window's thread
// turns its event loop (paints, timers, the window manager's questions), so that a wait of any
// length never freezes the windows, and the caller goes on where it was once the work has ended,
// with its result or with what it threw. Every wait of the program for such work goes through here.
//
// The window's thread is the application's thread. Without an application object, or on another
// thread, the work just runs where it was asked for.
//
// While the loop turns, the user's input stays queued unless the caller lets it in (AsideWait::
// userInput): a handler that waits is not entered again by a second click of the user's. Should
// the program be told to quit meanwhile, the loop ends early and the work is still waited for
// (AsideWait::stop may cut it short).
#include <functional>
#include <future>
#include <optional>
#include <type_traits>
#include <utility>

// How the window's thread waits: AsideWait().LettingInput().Telling(note) and so on.
struct AsideWait {
    // The user's input is handled meanwhile too (not only paints, timers and the like).
    bool userInput = false;
    // Told true as the loop begins and false as it ends (a busy cursor, a waiting note); not told
    // where the work just runs.
    std::function<void(bool)> waiting;
    // Told when the loop ends before the work has (the program told to quit), before the work is
    // waited for: a work that can stop early is told to here.
    std::function<void()> stop;
    // Points at the running work while the loop turns (what another use of something the work
    // holds, made by an event handled meanwhile, waits on), and back at what it pointed to before
    // once the work has ended. WaitAside only.
    std::future<void>** record = nullptr;

    AsideWait& LettingInput(bool on = true)
    {
        userInput = on;
        return *this;
    }
    AsideWait& Telling(std::function<void(bool)> note)
    {
        waiting = std::move(note);
        return *this;
    }
    AsideWait& Stopping(std::function<void()> how)
    {
        stop = std::move(how);
        return *this;
    }
    AsideWait& Recording(std::future<void>** running)
    {
        record = running;
        return *this;
    }
};

namespace asidedetail {
void Wait(const std::function<void()>& work, const AsideWait& how);
}  // namespace asidedetail

// Runs `work` on a thread of its own while the window's thread turns its loop as `how` says, and
// returns its result once it has ended. What `work` throws is thrown here.
template <class Work>
auto WaitAside(Work&& work, const AsideWait& how = {}) -> std::invoke_result_t<Work&>
{
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        asidedetail::Wait([&work] { work(); }, how);
    } else {
        std::optional<Result> result;
        asidedetail::Wait([&] { result.emplace(work()); }, how);
        return std::move(*result);
    }
}

// The same wait for work that is not this call's own (a read a shared store runs aside, looked at
// on the window's thread): the loop turns as `how` says until `done`, asked every `pollMs`, is
// true. What `done` throws ends the wait and is thrown here. Off the window's thread it asks
// `done` every `pollMs` without a loop. `how.record` is not used.
void WaitAsideUntil(const std::function<bool()>& done, int pollMs, const AsideWait& how = {});
