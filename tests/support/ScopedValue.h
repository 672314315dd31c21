#pragma once

#include <utility>

// Gives a process-wide variable another value for the life of the object, then the old one back.
template<typename T> class ScopedValue final
{
public:
    ScopedValue(T &target, T value)
        : m_target(target)
        , m_old(std::exchange(target, std::move(value)))
    { }
    ~ScopedValue() { m_target = std::move(m_old); }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &m_target;
    T m_old;
};
