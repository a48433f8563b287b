#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace mw::utils {

/// Sets a variable for the length of a scope and puts the previous value back on every
/// exit path, exceptions included.
class ScopedValueRollback {
public:
    template <class T>
    ScopedValueRollback(T& variable, std::type_identity_t<T> value)
        : m_restore([&variable, previous = variable]() mutable { variable = std::move(previous); })
    {
        variable = std::move(value);
    }
    ScopedValueRollback(const ScopedValueRollback&) = delete;
    ScopedValueRollback& operator=(const ScopedValueRollback&) = delete;
    ~ScopedValueRollback() { m_restore(); }

private:
    std::function<void()> m_restore;
};

}  // namespace mw::utils
