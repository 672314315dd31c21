#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <vector>

// What a benchmark reports of repeated runs: their median, with the fastest and slowest.
struct Spread
{
    double median = 0;
    double min = 0;
    double max = 0;
};

inline Spread SpreadOf(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    const double median = n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
    return { median, Values.front(), Values.back() };
}

// A spread as the benchmarks print it: "median (min-max)".
inline QString Show(const Spread &S, int Decimals)
{
    using namespace Qt::StringLiterals;
    return u"%1 (%2-%3)"_s.arg(S.median, 0, 'f', Decimals)
        .arg(S.min, 0, 'f', Decimals)
        .arg(S.max, 0, 'f', Decimals);
}

inline QString Show(const std::vector<double> &Values, int Decimals)
{
    return Show(SpreadOf(Values), Decimals);
}
