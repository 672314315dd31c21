/*
 * Exercises a small COM runtime in which a server owns class factories that make objects answering
 * several interfaces. TTile implements ISquare and IColour through TComObjectOf, and TileFactory
 * wraps NewTile in a TComObjectFactory that a TComServer holds. The server counts live objects,
 * locks and outside factory references to answer CanUnloadNow, and hands factories out through
 * GetClassObject. The tests cover QueryInterface identity and its failures, the count shared by
 * all interfaces, creation and its refusals, which classes are handed out, and what UpdateRegistry
 * writes and removes under a temporary registry.
 */
#include "ComObject.h"

#include "ComObjectFactory.h"
#include "ComPtr.h"
#include "ComServer.h"
#include "Registry.h"
#include "TempRegistry.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orv::com;
using orv::registry::TRegistry;

namespace {

// Two interfaces of our own, one extending the other, and one the object does not answer.
struct IShape : IUnknown
{
    // Each interface carries its IID as iid, which the tests pass to QueryInterface,
    // CreateInstance and InterfaceSupportsErrorInfo.
    static constexpr IID iid { 0x11111111, 0x1, 0x1, { 1, 1, 1, 1, 1, 1, 1, 1 } };
    virtual int Corners() = 0;

protected:
    // Protected and non-virtual, so an object cannot be deleted through an interface pointer and
    // must end through Release.
    ~IShape() = default;
};
struct ISquare : IShape
{
    // ISquare names IShape as Extends, and the first test shows a query for IShape is answered
    // although TTile lists only ISquare and IColour.
    static constexpr IID iid { 0x22222222, 0x2, 0x2, { 2, 2, 2, 2, 2, 2, 2, 2 } };
    using Extends = IShape;
    virtual int Side() = 0;

protected:
    ~ISquare() = default;
};
struct IColour : IUnknown
{
    static constexpr IID iid { 0x33333333, 0x3, 0x3, { 3, 3, 3, 3, 3, 3, 3, 3 } };
    virtual int Rgb() = 0;

protected:
    ~IColour() = default;
};
// No interface here declares this IID, so every query for it must fail.
constexpr IID IID_Unanswered { 0x44444444, 0x4, 0x4, { 4, 4, 4, 4, 4, 4, 4, 4 } };

// The listed interfaces and their Extends chain make up what a tile answers.
class TTile final : public TComObjectOf<ISquare, IColour>
{
public:
    // ended, when given, is set by the destructor, so a test can see when the last Release ended
    // the tile.
    explicit TTile(TComServer &server, bool *ended = nullptr)
        : TComObjectOf(server)
        , m_ended(ended)
    { }
    int Corners() override { return 4; }
    int Side() override { return 2; }
    int Rgb() override { return 0xFF; }

private:
    // Private, so code outside the class cannot delete a tile directly.
    ~TTile() override
    {
        if (m_ended)
            *m_ended = true;
    }
    bool *m_ended = nullptr;
};

constexpr CLSID CLSID_Tile { 0x55555555, 0x5, 0x5, { 5, 5, 5, 5, 5, 5, 5, 5 } };

// Creator handed to the factory; the server passed in is the one the new tile counts with.
TComObject *NewTile(TComServer &server)
{
    return new TTile(server);
}

// Defaults to many instances and the apartment model, which the registration test writes as
// "Apartment".
std::unique_ptr<TComObjectFactory> TileFactory(TComServer &server,
                                               TClassInstancing instancing = ciMultiInstance,
                                               TThreadingModel model = tmApartment)
{
    return std::make_unique<TComObjectFactory>(server, &NewTile, CLSID_Tile, u"Tile"_s, instancing,
                                               model);
}

} // namespace

// Every interface of the table and every interface one of them extends is answered through
// the pointer of that very interface; IUnknown always through the same one.
TEST(ComObjectTest, AnswersItsTableAndWhatItExtends)
{
    TComServer server;
    // A new tile starts at a count of 0, as the second test shows, and Attach adds no reference.
    // The AddRef below brings it to 1, which tile's release at scope end takes back.
    const TComPtr<IUnknown> tile = TComPtr<IUnknown>::Attach((new TTile(server))->Unknown());
    tile->AddRef();

    const TComPtr<ISquare> square = TComPtr<ISquare>::QueryFrom(tile);
    const TComPtr<IShape> shape = TComPtr<IShape>::QueryFrom(tile);
    const TComPtr<IColour> colour = TComPtr<IColour>::QueryFrom(square);
    ASSERT_TRUE(square && shape && colour);
    EXPECT_EQ(square->Side(), 2);
    EXPECT_EQ(shape->Corners(), 4);
    EXPECT_EQ(colour->Rgb(), 0xFF);
    // Both queries reach IShape through the same pointer, the one ISquare extends.
    EXPECT_EQ(static_cast<IShape *>(square.Get()), shape.Get());
    // IUnknown must come back as one and the same pointer whichever interface it is asked from.
    for (IUnknown *via : { static_cast<IUnknown *>(square.Get()),
                           static_cast<IUnknown *>(colour.Get()), tile.Get() })
        EXPECT_EQ(TComPtr<IUnknown>::QueryFrom(via).Get(), tile.Get());

    // The out pointer starts non-null, so the check below sees the failed query clear it.
    void *none = &server;
    EXPECT_EQ(tile->QueryInterface(IID_Unanswered, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // A null out pointer is refused with E_POINTER, not dereferenced.
    EXPECT_EQ(tile->QueryInterface(IShape::iid, nullptr), E_POINTER);

    // ISupportErrorInfo is answered as well: S_OK for an interface the tile has, S_FALSE for any
    // other.
    const TComPtr<ISupportErrorInfo> errors = TComPtr<ISupportErrorInfo>::QueryFrom(tile);
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IShape::iid), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_Unanswered), S_FALSE);
}

// One count for all interfaces: the object ends with its last reference, whichever interface
// it goes through, and only then stops counting as live.
TEST(ComObjectTest, EndsWithTheLastReferenceOfAnyInterface)
{
    TComServer server;
    bool ended = false;
    auto *tile = new TTile(server, &ended);
    // The tile counts as live from construction, before any reference exists.
    EXPECT_EQ(server.ObjectCount(), 1);
    TComPtr<IColour> colour = TComPtr<IColour>::QueryFrom(tile->Unknown());
    TComPtr<ISquare> square = TComPtr<ISquare>::QueryFrom(colour);
    // The two queries hold the only references, since new left the count at 0.
    EXPECT_EQ(tile->RefCount(), 2u);
    colour = nullptr;
    EXPECT_FALSE(ended);
    // square still holds the tile, so the module cannot unload yet.
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
    square = nullptr;
    EXPECT_TRUE(ended);
    EXPECT_EQ(server.ObjectCount(), 0);
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

TEST(ComObjectFactoryTest, CreatesOneObjectPerRequestOrNone)
{
    TComServer server;
    TComObjectFactory &factory = server.AddFactory(TileFactory(server));

    TComPtr<IShape> first;
    TComPtr<IShape> second;
    // Two calls must make two distinct objects, both counted by the server.
    ASSERT_EQ(
        factory.CreateInstance(nullptr, IShape::iid, reinterpret_cast<void **>(first.PutAddress())),
        S_OK);
    ASSERT_EQ(factory.CreateInstance(nullptr, IShape::iid,
                                     reinterpret_cast<void **>(second.PutAddress())),
              S_OK);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(server.ObjectCount(), 2);

    // A refused interface or an outer object makes nothing that outlives the call.
    TComPtr<IUnknown> outer = TComPtr<IUnknown>::QueryFrom(first);
    struct Case
    {
        IUnknown *outer;
        IID iid;
        HRESULT result;
    };
    // The out pointer starts non-null in each case, and the call must clear it. The first case
    // asks for an interface the tile lacks; the second passes an outer object, which the factory
    // refuses as aggregation.
    for (const Case &c : { Case { nullptr, IID_Unanswered, E_NOINTERFACE },
                           Case { outer.Get(), IUnknown::iid, CLASS_E_NOAGGREGATION } }) {
        void *made = &server;
        EXPECT_EQ(factory.CreateInstance(c.outer, c.iid, &made), c.result);
        EXPECT_EQ(made, nullptr);
        // Still 2: an object made for a refused call must not outlive it.
        EXPECT_EQ(server.ObjectCount(), 2);
    }
    first = nullptr;
    second = nullptr;
    outer = nullptr;
    // outer also referenced the first tile, so the count reaches 0 only once all three are
    // released.
    EXPECT_EQ(server.ObjectCount(), 0);
}

// The module may unload only when no object lives, no lock is held and nobody outside holds
// a factory; an unlock without a lock cannot cancel another caller's lock.
TEST(ComServerTest, CanUnloadOnlyWhenNothingHoldsIt)
{
    TComServer server;
    server.AddFactory(TileFactory(server));
    // The server's own factory holds no outside reference, so it does not block unloading.
    EXPECT_EQ(server.CanUnloadNow(), S_OK);

    TComPtr<IClassFactory> factory;
    ASSERT_EQ(server.GetClassObject(CLSID_Tile, IClassFactory::iid,
                                    reinterpret_cast<void **>(factory.PutAddress())),
              S_OK);
    // A factory handed out through GetClassObject counts until it is released.
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE);

    TComPtr<IShape> shape;
    ASSERT_EQ(factory->CreateInstance(nullptr, IShape::iid,
                                      reinterpret_cast<void **>(shape.PutAddress())),
              S_OK);
    // The lock is taken before the factory is released, so the server stays held by the lock and
    // by the shape.
    EXPECT_EQ(factory->LockServer(1), S_OK);
    factory = nullptr;
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE) << "lock and object";
    shape = nullptr;
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE) << "lock";

    // FindFactory gives the server's factory without adding a reference, so it can be used after
    // the outside one is gone.
    TComObjectFactory *owned = server.FindFactory(CLSID_Tile);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->LockServer(0), S_OK);
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
    // An unlock without a lock is refused with E_UNEXPECTED and leaves the count at 0 instead of
    // going below it.
    EXPECT_EQ(owned->LockServer(0), E_UNEXPECTED);
    // With no outside reference left, Release returns 0 and both counts stay at 0; owned stays
    // usable below.
    EXPECT_EQ(owned->Release(), 0u);
    EXPECT_EQ(server.LockCount(), 0);
    EXPECT_EQ(server.FactoryReferenceCount(), 0);

    // Lock and unlock still pair as usual after the refused unlock.
    ASSERT_EQ(owned->LockServer(1), S_OK);
    EXPECT_EQ(owned->LockServer(0), S_OK);
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

TEST(ComServerTest, HandsOutOnlyCreatableClasses)
{
    TComServer server;
    // An internal class is answered like an unknown one: CLASS_E_CLASSNOTAVAILABLE and a cleared
    // out pointer.
    server.AddFactory(TileFactory(server, ciInternal));
    constexpr CLSID other { 0x66666666, 0x6, 0x6, { 6, 6, 6, 6, 6, 6, 6, 6 } };
    for (const CLSID &clsid : { CLSID_Tile, other }) {
        void *factory = &server;
        EXPECT_EQ(server.GetClassObject(clsid, IClassFactory::iid, &factory),
                  CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(factory, nullptr);
    }

    TComServer creatable;
    creatable.AddFactory(TileFactory(creatable));
    void *factory = &server;
    // A known class asked for an interface its factory lacks fails, leaving no reference held, so
    // unloading stays possible.
    EXPECT_EQ(creatable.GetClassObject(CLSID_Tile, IID_Unanswered, &factory), E_NOINTERFACE);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(creatable.CanUnloadNow(), S_OK);
}

class ComRegistrationTest : public TempRegistryTest
{
protected:
    // The text form of CLSID_Tile under the classes root.
    const QString m_classKey = u"\\CLSID\\{55555555-0005-0005-0505-050505050505}"_s;
    const QString m_serverKey = m_classKey + u"\\InprocServer32"_s;
};

TEST_F(ComRegistrationTest, WritesTheClassOnceAndRemovesOnlyWhatItWrote)
{
    struct Case
    {
        TThreadingModel model;
        QString written;
    };
    // tmSingle writes no ThreadingModel value at all; the other models write their names.
    for (const Case &c : { Case { tmSingle, QString() }, Case { tmApartment, u"Apartment"_s },
                           Case { tmBoth, u"Both"_s } }) {
        SCOPED_TRACE(c.written.toStdString());
        TComServer server;
        server.AddFactory(TileFactory(server, ciMultiInstance, c.model));
        ASSERT_EQ(server.UpdateRegistry(true), S_OK);
        // Registering twice must succeed and still leave one default value and one subkey.
        ASSERT_EQ(server.UpdateRegistry(true), S_OK);

        TRegistry reg(orv::registry::HKEY_CLASSES_ROOT);
        ASSERT_TRUE(reg.OpenKeyReadOnly(m_classKey));
        // The class key holds only its default value, the class name.
        EXPECT_EQ(reg.GetValueNames(), QStringList { QString() });
        EXPECT_EQ(reg.ReadString(QString()), u"Tile"_s);
        EXPECT_EQ(reg.GetKeyNames(), QStringList { u"InprocServer32"_s });
        ASSERT_TRUE(reg.OpenKeyReadOnly(m_serverKey));
        EXPECT_EQ(reg.ReadString(QString()), server.ServerFileName());
        EXPECT_TRUE(QFileInfo(server.ServerFileName()).isAbsolute());
        EXPECT_EQ(reg.ValueExists(u"ThreadingModel"_s), !c.written.isEmpty());
        EXPECT_EQ(reg.ReadString(u"ThreadingModel"_s), c.written);
        reg.CloseKey();

        ASSERT_EQ(server.UpdateRegistry(false), S_OK);
        EXPECT_FALSE(reg.KeyExists(m_classKey));
        // Unregistering a class that is absent also returns S_OK.
        EXPECT_EQ(server.UpdateRegistry(false), S_OK) << "unregistering what is not there";
    }
}

// The standard removal is a plain one: what another party put below the class stays.
TEST_F(ComRegistrationTest, KeepsAClassKeyThatHoldsMore)
{
    TComServer server;
    server.AddFactory(TileFactory(server));
    ASSERT_EQ(server.UpdateRegistry(true), S_OK);
    TRegistry reg(orv::registry::HKEY_CLASSES_ROOT);
    // A subkey of another party under the class key must survive the removal; only InprocServer32
    // goes.
    ASSERT_TRUE(reg.CreateKey(m_classKey + u"\\Other"_s));
    ASSERT_EQ(server.UpdateRegistry(false), S_OK);
    EXPECT_FALSE(reg.KeyExists(m_serverKey));
    EXPECT_TRUE(reg.KeyExists(m_classKey + u"\\Other"_s));
}

TEST_F(ComRegistrationTest, FailsWhenTheRegistryCannotBeWritten)
{
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    // The registry root is set under a regular file, so no key can be created there and
    // registration fails with E_FAIL.
    ScopedEnv root("ORV_REGISTRY_ROOT", (notAFolder.fileName() + u"/registry"_s).toUtf8());
    TComServer server;
    server.AddFactory(TileFactory(server));
    EXPECT_EQ(server.UpdateRegistry(true), E_FAIL);
}

TEST_F(ComRegistrationTest, InternalClassesAreNotRegistered)
{
    TComServer server;
    server.AddFactory(TileFactory(server, ciInternal));
    // Registering an internal class succeeds but writes no class key.
    ASSERT_EQ(server.UpdateRegistry(true), S_OK);
    EXPECT_FALSE(TRegistry(orv::registry::HKEY_CLASSES_ROOT).KeyExists(m_classKey));
}
