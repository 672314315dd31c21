#pragma once

#include <QStringView>

#include <cstdint>

namespace orv::system {

// Where the first character of Text for which Hit holds stands, or Text's size. Hit returns
// 0 or 1 as an integer, never a branch: a block of characters is then tested whole, which the
// compiler turns into vector code, and a book is looked through at about the speed memory
// gives it.
template<typename Pred> qsizetype FindInBlocks(QStringView Text, qsizetype From, Pred Hit)
{
    constexpr qsizetype Block = 64;
    const char16_t *chars = Text.utf16();
    const qsizetype size = Text.size();
    qsizetype at = From;
    for (; at + Block <= size; at += Block) {
        std::uint16_t hits = 0;
        for (qsizetype k = 0; k < Block; ++k)
            hits |= std::uint16_t(Hit(chars[at + k]));
        if (hits != 0)
            break;
    }
    for (; at < size; ++at)
        if (Hit(chars[at]))
            return at;
    return size;
}

// Whether c is one of "<", "&", ">": the characters that make a text XML markup.
constexpr std::uint16_t IsMarkupChar(char16_t c)
{
    return std::uint16_t(c == u'<') | std::uint16_t(c == u'&') | std::uint16_t(c == u'>');
}

} // namespace orv::system
