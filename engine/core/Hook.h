// A hook of an engine object: a callable that a subclass sets once in its constructor and the
// object's walks call. Hooks capture the object they belong to and nothing else, so one is
// stored in place in two words, where a general function object takes four: an entity has
// seven hooks, most of them unset.
#pragma once
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace client {

template <class Signature>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> {
public:
    Hook() = default;
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    template <class F>
    Hook& operator=(F f) {
        static_assert(sizeof(F) <= sizeof(storage) && alignof(F) <= alignof(void*),
                      "a hook holds a callable of one pointer, such as a lambda capturing this");
        static_assert(std::is_trivially_copyable<F>::value && std::is_trivially_destructible<F>::value,
                      "a hook holds a callable that is copied by its bytes");
        new (storage) F(std::move(f));
        call = [](const void* held, Args... args) -> R {
            return (*std::launder(static_cast<F*>(const_cast<void*>(held))))(std::forward<Args>(args)...);
        };
        return *this;
    }

    explicit operator bool() const { return call != nullptr; }
    R operator()(Args... args) const { return call(storage, std::forward<Args>(args)...); }

private:
    R (*call)(const void*, Args...) = nullptr;
    alignas(void*) unsigned char storage[sizeof(void*)] = {};
};

}  // namespace client
