#pragma once
// Binds a hook (a data set's, an editor's, a grid's or a tab sheet's
// std::function) to the object whose code it runs: once that object's
// QObject destructor has begun the hook does nothing and returns a default
// value. The owner then needs no destructor that clears its hooks on
// objects that outlive it while a window is taken down.

#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

namespace kit {

template<class Fn>
auto bound(const QObject* context, Fn fn)
{
    return [guard = QPointer<const QObject>(context), fn = std::move(fn)](auto&&... args) mutable {
        using R = std::invoke_result_t<Fn&, decltype(args)...>;
        if (!guard) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R {};
        }
        return fn(std::forward<decltype(args)>(args)...);
    };
}

} // namespace kit
