#pragma once

#include <corvanta/ui/application.h>

#include <QEvent>
#include <QObject>

#include <tuple>
#include <type_traits>
#include <utility>

namespace corvanta::ui {

//! A widget class whose event handlers (everything Base::event() dispatches to, overrides included)
//! and event filters run inside the application's guard, so that no exception reaches Qt's event
//! loop. An event whose handler failed counts as handled.
template <class Base> class Guarded : public Base {
public:
    using Base::Base;

protected:
    bool event(QEvent* e) override {
        bool handled = true;
        Application::instance().guard([&] { handled = Base::event(e); });
        return handled;
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        bool filtered = true;
        Application::instance().guard([&] { filtered = guardedEventFilter(watched, e); });
        return filtered;
    }
    //! What a descendant overrides instead of eventFilter(); runs inside the guard.
    virtual bool guardedEventFilter(QObject* watched, QEvent* e) { return Base::eventFilter(watched, e); }
};

namespace detail {

template <class T> struct CallTraits : CallTraits<decltype(&T::operator())> {};
template <class C, class R, class... A> struct CallTraits<R (C::*)(A...) const> {
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A> struct CallTraits<R (C::*)(A...)> { using Args = std::tuple<A...>; };
template <class R, class... A> struct CallTraits<R (*)(A...)> { using Args = std::tuple<A...>; };

template <class F, class... A> auto guardedCall(F f, std::tuple<A...>*) {
    return [f = std::move(f)](A... args) mutable {
        Application::instance().guard([&] { f(std::forward<A>(args)...); });
    };
}

} // namespace detail

//! Connects signal to a functor (lambda, function) that runs inside the application's guard.
//! The functor may take fewer arguments than the signal carries, as with QObject::connect.
template <class Sender, class Signal, class Functor>
requires(!std::is_member_function_pointer_v<Functor>) QMetaObject::Connection
    connectGuarded(const Sender* sender, Signal signal, const QObject* context, Functor f,
                   Qt::ConnectionType type = Qt::AutoConnection) {
    using Args = typename detail::CallTraits<std::decay_t<Functor>>::Args;
    return QObject::connect(sender, signal, context,
                            detail::guardedCall(std::move(f), static_cast<Args*>(nullptr)), type);
}

//! Connects signal to a member slot of receiver that runs inside the application's guard.
template <class Sender, class Signal, class Receiver, class Class, class R, class... A>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, Receiver* receiver,
                                       R (Class::*slot)(A...), Qt::ConnectionType type = Qt::AutoConnection) {
    return QObject::connect(
        sender, signal, receiver,
        [receiver, slot](A... args) {
            Application::instance().guard([&] { (receiver->*slot)(std::forward<A>(args)...); });
        },
        type);
}

} // namespace corvanta::ui
