#pragma once

#include "Sapi4Types.h"

namespace orv::sapi4 {

// What the Visual notification tells about a flite phone: its IPA character, the character
// the engine names it by, and the mouth shape it is said with.
struct Viseme
{
    char16_t ipa = u' ';
    char enginePhoneme = ' ';
    TTSMOUTH mouth;
};

// The index of a phone of flite's US English phone set ("aa", "pau"...); -1 when unknown.
[[nodiscard]] int phoneIndex(const char *phone);
// The shape of phone `index`; the mouth at rest for an unknown index.
[[nodiscard]] Viseme visemeOf(int index);

} // namespace orv::sapi4
