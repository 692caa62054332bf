// A small stand-in for std::expected (C++23): a value or an error, never both.
#pragma once

#include <cassert>
#include <new>
#include <type_traits>
#include <utility>
#include <variant>

namespace kv {

// Marks a value as an error, so that Expected can tell it from a result even when T and E are the
// same type.
template <class E> struct Unexpected {
    E error;
};

// Decays its argument: unexpected("x") gives Unexpected<const char*>, which an Expected with a
// std::string error then converts.
template <class E> Unexpected<std::decay_t<E>> unexpected(E&& e)
{
    return Unexpected<std::decay_t<E>>{std::forward<E>(e)};
}

template <class T, class E> class Expected {
public:
    Expected(const T& v) : v_(std::in_place_index<0>, v) {}
    Expected(T&& v) : v_(std::in_place_index<0>, std::move(v)) {}
    // Takes whatever T can be built from, so "abc" can fill an Expected<std::string, E>. The
    // exclusions leave copies, plain T values and errors to the other constructors.
    template <class U, class = std::enable_if_t<
                           std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Expected> &&
                           !std::is_same_v<std::decay_t<U>, T> && !std::is_same_v<std::decay_t<U>, Unexpected<E>>>>
    Expected(U&& v) : v_(std::in_place_index<0>, T(std::forward<U>(v)))
    {
    }
    Expected(const Unexpected<E>& u) : v_(std::in_place_index<1>, u.error) {}
    Expected(Unexpected<E>&& u) : v_(std::in_place_index<1>, std::move(u.error)) {}
    template <class G, class = std::enable_if_t<!std::is_same_v<G, E> && std::is_convertible_v<G, E>>>
    Expected(const Unexpected<G>& u) : v_(std::in_place_index<1>, static_cast<E>(u.error))
    {
    }

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() &
    {
        assert(has_value());
        return std::get<0>(v_);
    }
    const T& value() const&
    {
        assert(has_value());
        return std::get<0>(v_);
    }
    T&& value() &&
    {
        assert(has_value());
        return std::get<0>(std::move(v_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Call only after has_value() gave false. With NDEBUG the assert is gone, and std::get throws
    // std::bad_variant_access instead.
    const E& error() const
    {
        assert(!has_value());
        return std::get<1>(v_);
    }
    // Being const, it copies the held value even from a temporary; only def is moved.
    T value_or(T def) const { return has_value() ? std::get<0>(v_) : std::move(def); }

private:
    // Index 0 is the value and 1 the error; access goes by index because the two types may be
    // equal.
    std::variant<T, E> v_;
};

// For calls that return nothing on success: a default-constructed object means success. E must be
// default constructible, since e_ exists in that case too.
template <class E> class Expected<void, E> {
public:
    Expected() = default;
    Expected(const Unexpected<E>& u) : ok_(false), e_(u.error) {}
    Expected(Unexpected<E>&& u) : ok_(false), e_(std::move(u.error)) {}
    template <class G, class = std::enable_if_t<!std::is_same_v<G, E> && std::is_convertible_v<G, E>>>
    Expected(const Unexpected<G>& u) : ok_(false), e_(static_cast<E>(u.error))
    {
    }

    bool has_value() const { return ok_; }
    explicit operator bool() const { return ok_; }
    void value() const { assert(ok_); }
    const E& error() const
    {
        assert(!ok_);
        return e_;
    }

private:
    bool ok_ = true;
    E e_{};
};

}  // namespace kv
