/*
 * Derives new fuzz inputs from a seed and a corpus with one pseudo-random generator. mutate
 * applies one to four randomly chosen edits to its own copy of the input and cuts it back to the
 * length limit after each edit. Every random choice goes through pick, so the inputs depend only
 * on the seed and the order of calls. position and chunkLength choose where to edit and how much.
 */
#include "Mutator.h"

#include <algorithm>
#include <array>

namespace {

// Bytes that mean something to the readers under test: markup, escapes, separators,
// signed and unsigned limits.
constexpr std::array<char, 24> interestingBytes = {
    '<', '>', '&', ';', '#',  '{',  '}',  '\\', '/',        '"',        '=',        '\'',
    '-', '0', '9', 'x', '\0', '\r', '\n', ' ',  char(0x7F), char(0x80), char(0xFF), char(0xC3),
};

} // namespace

TMutator::TMutator(unsigned seed, qsizetype maxLength)
    : m_random(seed)
    , m_maxLength(maxLength)
{ }

// The result lies in [0, count). A count of zero gives 0 without drawing from the generator, so
// callers working on empty data still get a usable index.
std::size_t TMutator::pick(std::size_t count)
{
    return count == 0 ? 0 : std::size_t(m_random() % count);
}

// With end set, the result may equal the size: an insertion point after the last byte. For empty
// data the result is 0 either way.
qsizetype TMutator::position(const QByteArray &data, bool end)
{
    return qsizetype(pick(std::size_t(data.size()) + (end ? 1 : 0)));
}

// Mostly short chunks, now and then long ones.
qsizetype TMutator::chunkLength(qsizetype available)
{
    if (available <= 0)
        return 0;
    // One chunk in four may span everything that is left; the rest stay within 16 bytes. So with
    // 100 bytes left the result is mostly 1..16, and now and then up to 100.
    const qsizetype limit = pick(4) == 0 ? available : std::min<qsizetype>(available, 16);
    return 1 + qsizetype(pick(std::size_t(limit)));
}

QByteArray TMutator::mutate(QByteArray input, const QList<QByteArray> &corpus)
{
    const std::size_t rounds = 1 + pick(4);
    for (std::size_t i = 0; i < rounds; ++i) {
        // Cases 6 and 7 both fall to the default, so nesting is chosen twice as often as each
        // other edit.
        switch (pick(8)) {
        case 0:
            flipBit(input);
            break;
        case 1:
            setInterestingByte(input);
            break;
        case 2:
            insertBytes(input);
            break;
        case 3:
            deleteBytes(input);
            break;
        case 4:
            duplicateChunk(input);
            break;
        case 5:
            splice(input, corpus);
            break;
        default:
            multiplyNesting(input);
            break;
        }
        // Truncating after every round keeps each later edit working on an input within the limit.
        if (input.size() > m_maxLength)
            input.truncate(m_maxLength);
    }
    return input;
}

void TMutator::flipBit(QByteArray &data)
{
    if (data.isEmpty())
        return;
    const qsizetype at = position(data, false);
    data[at] = char(data[at] ^ char(1 << pick(8)));
}

void TMutator::setInterestingByte(QByteArray &data)
{
    if (data.isEmpty())
        return;
    data[position(data, false)] = interestingBytes[pick(interestingBytes.size())];
}

void TMutator::insertBytes(QByteArray &data)
{
    const qsizetype at = position(data, true);
    const qsizetype count = 1 + qsizetype(pick(8));
    QByteArray bytes;
    for (qsizetype i = 0; i < count; ++i)
        bytes += pick(2) == 0 ? interestingBytes[pick(interestingBytes.size())] : char(pick(256));
    data.insert(at, bytes);
}

void TMutator::deleteBytes(QByteArray &data)
{
    const qsizetype at = position(data, false);
    data.remove(at, chunkLength(data.size() - at));
}

void TMutator::duplicateChunk(QByteArray &data)
{
    const qsizetype from = position(data, false);
    const QByteArray chunk = data.mid(from, chunkLength(data.size() - from));
    // Usually one to four copies; one time in eight, up to 256.
    const qsizetype copies = 1 + qsizetype(pick(pick(8) == 0 ? 256 : 4));
    data.insert(position(data, true), chunk.repeated(copies));
}

void TMutator::splice(QByteArray &data, const QList<QByteArray> &corpus)
{
    if (corpus.isEmpty())
        return;
    const QByteArray &other = corpus[qsizetype(pick(std::size_t(corpus.size())))];
    const qsizetype from = position(other, false);
    const QByteArray chunk = other.mid(from, chunkLength(other.size() - from));
    if (pick(2) == 0) {
        data.insert(position(data, true), chunk);
    } else {
        const qsizetype at = position(data, false);
        // The replaced span never runs past the end, but a chunk longer than what is left still
        // makes the input grow.
        data.replace(at, std::min(chunk.size(), data.size() - at), chunk);
    }
}

// Repeats an opening and a closing part around the middle, as deeply nested markup
// ("<a><a>…x…</a></a>", "{{{…}}}") is made: data[a,b) k times, data[b,c), data[c,d) k times.
void TMutator::multiplyNesting(QByteArray &data)
{
    if (data.isEmpty())
        return;
    std::array<qsizetype, 4> cut {};
    for (qsizetype &c : cut)
        c = position(data, true);
    std::sort(cut.begin(), cut.end());
    const QByteArray open = data.mid(cut[0], cut[1] - cut[0]);
    const QByteArray close = data.mid(cut[2], cut[3] - cut[2]);
    if (open.isEmpty() && close.isEmpty())
        return;
    const qsizetype room = std::max<qsizetype>(m_maxLength - data.size(), 0);
    const qsizetype most
        = std::max<qsizetype>(room / std::max<qsizetype>(open.size() + close.size(), 1), 1);
    // Deep enough to exhaust a stack, however long the inputs may be.
    const qsizetype deepest = std::max<qsizetype>(20000, m_maxLength / 8);
    // Example: a limit of 4096, 96 bytes, an open part of 3 and a close part of 4 give room 4000
    // and most 571. So times is 1..571, and the growth of 7×570 = 3990 stays within room. With no
    // room, times is 1 and nothing changes.
    const qsizetype times = 1 + qsizetype(pick(std::size_t(std::min(most, deepest))));
    data = data.left(cut[0]) + open.repeated(times) + data.mid(cut[1], cut[2] - cut[1])
        + close.repeated(times) + data.mid(cut[3]);
}
