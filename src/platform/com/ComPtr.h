#pragma once

#include "Unknown.h"

#include <utility>

namespace orv::com {

// Holds one reference to an interface and releases it when it goes. Asking an object for
// another interface goes through QueryFrom, so no pointer is ever used as an interface it
// was not given as.
template<class T> class TComPtr final
{
public:
    TComPtr() = default;
    TComPtr(std::nullptr_t) { }
    // Takes a reference of its own.
    explicit TComPtr(T *p)
        : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    TComPtr(const TComPtr &other)
        : TComPtr(other.m_p)
    { }
    TComPtr(TComPtr &&other) noexcept
        : m_p(std::exchange(other.m_p, nullptr))
    { }
    ~TComPtr() { Reset(); }

    TComPtr &operator=(const TComPtr &other)
    {
        TComPtr(other).Swap(*this);
        return *this;
    }
    TComPtr &operator=(TComPtr &&other) noexcept
    {
        TComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    TComPtr &operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Adopts a reference the caller already holds (an out-parameter's).
    [[nodiscard]] static TComPtr Attach(T *p)
    {
        TComPtr result;
        result.m_p = p;
        return result;
    }
    // The interface T of any object, or nothing when it has none.
    template<class U> [[nodiscard]] static TComPtr QueryFrom(U *object)
    {
        TComPtr result;
        if (object)
            object->QueryInterface(T::iid, reinterpret_cast<void **>(&result.m_p));
        return result;
    }
    template<class U> [[nodiscard]] static TComPtr QueryFrom(const TComPtr<U> &object)
    {
        return QueryFrom(object.Get());
    }

    void Reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->Release();
    }
    // Gives up the reference to the caller, for an out-parameter.
    [[nodiscard]] T *Detach() { return std::exchange(m_p, nullptr); }
    // Empties the pointer and gives its address for a callee to fill.
    [[nodiscard]] T **PutAddress()
    {
        Reset();
        return &m_p;
    }
    void Swap(TComPtr &other) noexcept { std::swap(m_p, other.m_p); }

    [[nodiscard]] T *Get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    friend bool operator==(const TComPtr &a, const TComPtr &b) { return a.m_p == b.m_p; }

private:
    T *m_p = nullptr;
};

} // namespace orv::com
