/*
 * Maps flite's US English phone names to what a Visual notification reports: an IPA character, a
 * one-letter engine phoneme and one of ten fixed mouth shapes. phoneIndex finds a name by its
 * position in the Phones table, and visemeOf turns that position back into a Viseme. An index is
 * therefore only meaningful with this table's order. Any out-of-range index, including the -1 that
 * phoneIndex returns for an unknown name, yields a default Viseme.
 */
#include "Visemes.h"

#include <cstring>
#include <iterator>

namespace orv::sapi4 {

namespace {

// Mouth shapes by articulation: height, width, upturn, jaw, upper teeth, lower teeth, tongue,
// lip tension (0..255 each).
constexpr TTSMOUTH Rest { 0, 128, 128, 0, 0, 0, 0, 0 };
constexpr TTSMOUTH Open { 200, 150, 128, 200, 128, 64, 40, 40 };
constexpr TTSMOUTH Rounded { 120, 40, 140, 90, 0, 0, 60, 200 };
constexpr TTSMOUTH Spread { 80, 220, 150, 60, 200, 160, 120, 120 };
constexpr TTSMOUTH Mid { 110, 130, 128, 110, 128, 64, 100, 80 };
constexpr TTSMOUTH Closed { 0, 128, 128, 20, 0, 0, 0, 255 };
constexpr TTSMOUTH LipTeeth { 20, 140, 128, 30, 255, 0, 0, 180 };
constexpr TTSMOUTH Tongue { 50, 150, 128, 40, 200, 150, 220, 100 };
constexpr TTSMOUTH Hush { 60, 80, 128, 40, 128, 128, 160, 160 };
constexpr TTSMOUTH Back { 70, 130, 128, 70, 100, 60, 60, 60 };

// One table row. Several rows share a mouth shape, and some share an IPA character ("aw" and "ay"
// are both 'a', "ao" and "oy" both 'ɔ').
struct Phone
{
    const char *name;
    char16_t ipa;
    TTSMOUTH mouth;
};

// The position of a row is the phone's index, so inserting or reordering rows changes what
// earlier-returned indices mean.
constexpr Phone Phones[] = {
    { "pau", u' ', Rest },   { "aa", u'ɑ', Open },    { "ae", u'æ', Open },
    { "ah", u'ʌ', Open },    { "ao", u'ɔ', Rounded }, { "aw", u'a', Open },
    { "ax", u'ə', Mid },     { "ay", u'a', Open },    { "b", u'b', Closed },
    { "ch", u'ʧ', Hush },    { "d", u'd', Tongue },   { "dh", u'ð', Tongue },
    { "eh", u'ɛ', Spread },  { "er", u'ɝ', Mid },     { "ey", u'e', Spread },
    { "f", u'f', LipTeeth }, { "g", u'ɡ', Back },     { "hh", u'h', Back },
    { "ih", u'ɪ', Spread },  { "iy", u'i', Spread },  { "jh", u'ʤ', Hush },
    { "k", u'k', Back },     { "l", u'l', Tongue },   { "m", u'm', Closed },
    { "n", u'n', Tongue },   { "ng", u'ŋ', Back },    { "ow", u'o', Rounded },
    { "oy", u'ɔ', Rounded }, { "p", u'p', Closed },   { "r", u'ɹ', Mid },
    { "s", u's', Tongue },   { "sh", u'ʃ', Hush },    { "t", u't', Tongue },
    { "th", u'θ', Tongue },  { "uh", u'ʊ', Rounded }, { "uw", u'u', Rounded },
    { "v", u'v', LipTeeth }, { "w", u'w', Rounded },  { "y", u'j', Spread },
    { "z", u'z', Tongue },   { "zh", u'ʒ', Hush },
};

} // namespace

int phoneIndex(const char *phone)
{
    // Exact, case-sensitive linear scan over the 41 rows.
    for (int i = 0; i < int(std::size(Phones)); ++i) {
        if (std::strcmp(Phones[i].name, phone) == 0)
            return i;
    }
    return -1;
}

Viseme visemeOf(int index)
{
    // Covers -1 from phoneIndex as well as any index past the table.
    if (index < 0 || index >= int(std::size(Phones)))
        return {};
    const Phone &p = Phones[index];
    // The engine phoneme is only the first letter of the name, so "aa", "ae" and "ah" all report
    // 'a', and "sh" reports 's' like "s".
    return { p.ipa, p.name[0], p.mouth };
}

} // namespace orv::sapi4
