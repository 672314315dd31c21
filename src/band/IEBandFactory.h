#pragma once

#include "ComObjectFactory.h"

// The band's class: {CFE40ED8-564E-4693-A9D9-80DB70C8E460}.
inline constexpr orv::com::CLSID CLSID_IEBand {
    0xCFE40ED8, 0x564E, 0x4693, { 0xA9, 0xD9, 0x80, 0xDB, 0x70, 0xC8, 0xE4, 0x60 }
};

// The factory of the band object. Registration adds to the standard entries what makes the
// browser list the band as a toolbar, and unregistration takes away exactly those.
class TIEBandFactory final : public orv::com::TComObjectFactory
{
public:
    explicit TIEBandFactory(orv::com::TComServer &server);

    void UpdateRegistry(bool Register) override;

private:
    void RegisterBand();
    void UnregisterBand();
};
