#pragma once

#include <QByteArray>
#include <QList>

#include <random>

// Seeded mutations of a corpus: the same seed gives the same inputs in the same order.
class TMutator final
{
public:
    TMutator(unsigned seed, qsizetype maxLength);

    // A new input made from `input` by one to four mutations; `corpus` gives chunks
    // to splice in.
    [[nodiscard]] QByteArray mutate(QByteArray input, const QList<QByteArray> &corpus);

    [[nodiscard]] std::size_t pick(std::size_t count);

private:
    void flipBit(QByteArray &data);
    void setInterestingByte(QByteArray &data);
    void insertBytes(QByteArray &data);
    void deleteBytes(QByteArray &data);
    void duplicateChunk(QByteArray &data);
    void splice(QByteArray &data, const QList<QByteArray> &corpus);
    void multiplyNesting(QByteArray &data);

    qsizetype position(const QByteArray &data, bool end);
    qsizetype chunkLength(qsizetype available);

    std::mt19937_64 m_random;
    qsizetype m_maxLength = 0;
};
