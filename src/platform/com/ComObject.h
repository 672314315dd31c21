#pragma once

#include "Unknown.h"

#include <atomic>

namespace orv::com {

class TComServer;

// The runtime every object of the model stands on: one reference count for all its
// interfaces, QueryInterface over the class's table of interfaces, and the module's count
// of live objects, which keeps the library loaded while any object lives. An object ends
// when its last reference is released.
class TComObject : public ISupportErrorInfo
{
public:
    TComObject(const TComObject &) = delete;
    TComObject &operator=(const TComObject &) = delete;

    HRESULT QueryInterface(REFIID riid, void **ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // S_OK for every interface the object answers, S_FALSE for any other.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // The object's identity: the same pointer whichever interface it is reached through.
    [[nodiscard]] IUnknown *Unknown() { return static_cast<ISupportErrorInfo *>(this); }
    [[nodiscard]] ULONG RefCount() const { return m_refCount.load(); }

protected:
    // Counts the object as live in `server` until it is destroyed.
    explicit TComObject(TComServer &server);
    virtual ~TComObject();

    // The interface of the class's own table asked for, or null.
    [[nodiscard]] virtual void *GetInterface(REFIID riid) = 0;

private:
    TComServer &m_server;
    std::atomic<ULONG> m_refCount = 0;
};

// The interface an interface extends, when it extends one other than IUnknown: an object
// answering the interface answers that one with the same pointer.
template<class I>
concept ExtendsInterface = requires
{
    typename I::Extends;
};

// An object class answering the interfaces listed, in the order listed, and every interface
// they extend. The class derives from this and implements the interfaces' methods.
template<class... Interfaces> class TComObjectOf : public TComObject, public Interfaces...
{
public:
    HRESULT QueryInterface(REFIID riid, void **ppvObject) override
    {
        return TComObject::QueryInterface(riid, ppvObject);
    }
    ULONG AddRef() override { return TComObject::AddRef(); }
    ULONG Release() override { return TComObject::Release(); }

protected:
    using TComObject::TComObject;

    void *GetInterface(REFIID riid) override
    {
        void *found = nullptr;
        static_cast<void>(
            ((found = Find<Interfaces>(static_cast<Interfaces *>(this), riid)) || ...));
        return found;
    }

private:
    template<class I> static void *Find(I *entry, REFIID riid)
    {
        if (IsEqualGUID(riid, I::iid))
            return entry;
        if constexpr (ExtendsInterface<I>)
            return Find<typename I::Extends>(entry, riid);
        return nullptr;
    }
};

} // namespace orv::com
