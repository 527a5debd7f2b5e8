#pragma once
// The edge between Qt and our code. Qt's Gui, Widgets and Sql libraries carry no exception tables:
// an exception that unwinds through one of their frames skips their clean-ups (a painter left
// active, a half-done layout), and the window is broken from then on. So every function of ours
// that Qt calls ends its own exceptions at its edge:
//
// - an override of a Qt virtual (an event handler, an event filter, a model's or a delegate's
//   virtual, a painting) is a function-try-block that ends in ReportAtEdge:
//
//       void X::paintEvent(QPaintEvent* e)
//       try {
//           ...
//       } catch (...) {
//           ReportAtEdge();
//       }
//
//   (a function that returns something returns an empty value after it: `return {};`);
// - a lambda or a member function of ours given to connect, QTimer::singleShot or
//   QMetaObject::invokeMethod goes through Guarded:
//
//       connect(button, &XButton::Click, this, Guarded([this] { ... }));
//       connect(timer, &QTimer::timeout, this, Guarded(this, &X::Tick));
//
// tools/qt_edges.py finds an override or a callable handed to Qt that does neither.
// GuardedApplication::notify stays behind them all as the last net.
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Ends the exception being handled (call it in a catch block): reports it once, as CaughtErrorText
// gives it, in the program's message box when the event loop next turns, so the box never opens
// inside a painting or a layout. The same text already waiting to be shown, or showing, is not
// shown twice (a painting that fails does so on every paint). Throws nothing.
void ReportAtEdge() noexcept;

namespace qtedge {

template <class F>
class GuardedCall {
public:
    explicit GuardedCall(F f) : m_f(std::move(f)) {}

    // Callable with exactly the arguments f takes, so connect hands it as many of the signal's
    // arguments as f wants.
    template <class... A>
    auto operator()(A&&... a) -> decltype(void(std::invoke(std::declval<F&>(), std::forward<A>(a)...)))
    {
        try {
            std::invoke(m_f, std::forward<A>(a)...);
        } catch (...) {
            ReportAtEdge();
        }
    }
    template <class... A>
    auto operator()(A&&... a) const -> decltype(void(std::invoke(std::declval<const F&>(), std::forward<A>(a)...)))
    {
        try {
            std::invoke(m_f, std::forward<A>(a)...);
        } catch (...) {
            ReportAtEdge();
        }
    }

private:
    F m_f;
};

template <class T, class M>
struct MemberCall {
    T* object;
    M member;
    template <class... A>
    auto operator()(A&&... a) const -> decltype(std::invoke(member, object, std::forward<A>(a)...))
    {
        return std::invoke(member, object, std::forward<A>(a)...);
    }
};

}  // namespace qtedge

// A callable for Qt (a slot, a timer's or a queued function) that ends what f throws at its edge
// (ReportAtEdge). What f returns is dropped.
template <class F>
auto Guarded(F f)
{
    return qtedge::GuardedCall<std::decay_t<F>>(std::move(f));
}

// The same for a member function of object: Guarded(this, &X::Tick).
template <class T, class M, class = std::enable_if_t<std::is_member_function_pointer_v<M>>>
auto Guarded(T* object, M member)
{
    return Guarded(qtedge::MemberCall<T, M>{object, member});
}
