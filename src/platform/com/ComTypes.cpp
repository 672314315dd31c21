/*
 * Converts GUIDs to and from the registry's text form and implements the string and variant
 * helpers. A BSTR is one malloc block: a 32-bit byte count, then the UTF-16 text and a zero. The
 * caller gets a pointer just past the count, and SysFreeString steps back to the block start. Only
 * strings from SysAllocStringLen may therefore be freed or measured here.
 */
#include "ComTypes.h"

#include "Unknown.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orv::com {

QString GuidToString(REFGUID guid)
{
    // Gives 38 characters: groups of 8, 4, 4 and 4 hex digits, then 12. The fourth group is
    // Data4[0..1] and the last group is Data4[2..7].
    QString text = QString::asprintf("{%08X-%04X-%04X-%02X%02X-", guid.Data1, guid.Data2,
                                     guid.Data3, guid.Data4[0], guid.Data4[1]);
    for (int i = 2; i < 8; ++i)
        text += QString::asprintf("%02X", guid.Data4[i]);
    return text + u'}';
}

bool GuidFromString(const QString &text, GUID &guid)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return false;
    const QString body = text.mid(1, 36);
    // Positions 8, 13, 18 and 23 of the body must be dashes and every other position a hex digit.
    // After this check the toUInt calls below cannot meet bad digits.
    for (int i = 0; i < body.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (body[i] == u'-'))
            return false;
        // QChar::toLatin1 gives 0 for characters above U+00FF, and isxdigit rejects 0.
        if (!dash && !isxdigit(body[i].toLatin1()))
            return false;
    }
    const auto hex
        = [&body](int from, int length) { return body.mid(from, length).toUInt(nullptr, 16); };
    GUID result;
    // The offsets skip the dashes: groups start at 0, 9, 14, 19 and 24 of the body.
    result.Data1 = hex(0, 8);
    result.Data2 = static_cast<quint16>(hex(9, 4));
    result.Data3 = static_cast<quint16>(hex(14, 4));
    result.Data4[0] = static_cast<quint8>(hex(19, 2));
    result.Data4[1] = static_cast<quint8>(hex(21, 2));
    for (int i = 0; i < 6; ++i)
        result.Data4[2 + i] = static_cast<quint8>(hex(24 + 2 * i, 2));
    // `guid` is written only on success; on false it keeps its old value.
    guid = result;
    return true;
}

namespace {

// The length in bytes sits in front of the text; the text ends with a zero.
using TLength = quint32;

TLength *LengthOf(BSTR text)
{
    // Steps back one TLength from the text to the count at the block start.
    return reinterpret_cast<TLength *>(text) - 1;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR *text, UINT length)
{
    // Keeps the block size within TLength. With a 4-byte count and 2-byte characters the largest
    // length is 2147483644, which gives a block of 4294967294 bytes.
    if (length > (std::numeric_limits<TLength>::max() - sizeof(TLength)) / sizeof(OLECHAR) - 1)
        return nullptr;
    void *block = std::malloc(sizeof(TLength) + (length + 1) * sizeof(OLECHAR));
    if (!block)
        return nullptr;
    auto *lengthField = static_cast<TLength *>(block);
    *lengthField = length * static_cast<TLength>(sizeof(OLECHAR));
    auto *result = reinterpret_cast<BSTR>(lengthField + 1);
    if (text && length)
        std::memcpy(result, text, length * sizeof(OLECHAR));
    // The terminator is always written, so a zero length gives a block holding a count of 0 and a
    // lone zero character.
    result[length] = 0;
    return result;
}

BSTR SysAllocString(const QString &text)
{
    // QString::size counts UTF-16 units, the same units utf16() points at.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()),
                             static_cast<UINT>(text.size()));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(LengthOf(text));
}

UINT SysStringLen(BSTR text)
{
    // Divides the byte count back into characters; a null string reports 0.
    return text ? *LengthOf(text) / static_cast<UINT>(sizeof(OLECHAR)) : 0;
}

QString BstrToQString(BSTR text)
{
    return text ? QString::fromUtf16(text, static_cast<qsizetype>(SysStringLen(text))) : QString();
}

void VariantInit(VARIANT *value)
{
    // Leaves anything the variant owned unfreed; VariantClear frees it first.
    value->vt = VT_EMPTY;
    value->lVal = 0;
}

HRESULT VariantClear(VARIANT *value)
{
    if (!value)
        return E_POINTER;
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    else if (value->vt == VT_UNKNOWN && value->punkVal)
        value->punkVal->Release();
    // Resets to VT_EMPTY, so a second VariantClear frees nothing.
    VariantInit(value);
    return S_OK;
}

} // namespace orv::com
