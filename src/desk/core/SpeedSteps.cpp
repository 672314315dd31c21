/*
 * Converts between a voice's speed positions and percent of its normal speed, and steps them. SAPI
 * 5 rates are stepped in percent, landing on multiples of the step. Other voices are stepped in
 * engine units.
 */
#include "SpeedSteps.h"

#include <algorithm>

namespace {

constexpr int Sapi5MaxPercent = 200;
constexpr int Sapi5MinPercent = 50;

int RatePercent(int Rate)
{
    // Rate 3 gives 130 and rate -10 gives 50: ten percent per step above zero, five per step
    // below.
    return Rate >= 0 ? 100 + 10 * Rate : 100 + 5 * Rate;
}

// The inverse of RatePercent for multiples of ten; division truncates toward zero.
int PercentRate(int Percent)
{
    // Percent 70 gives 2 * (-30 / 10) = -6, and 130 gives 3.
    return Percent >= 100 ? (Percent - 100) / 10 : 2 * ((Percent - 100) / 10);
}

std::optional<int> OfDefault(const TSpeedScale &Scale, int Value)
{
    if (Scale.Def == 0)
        return std::nullopt;
    return Value * 100 / Scale.Def;
}

// The step in the engine's own unit.
int EngineStep(const TSpeedScale &Scale, int Step)
{
    return std::max(1, Scale.Def * Step / 100);
}

} // namespace

std::optional<int> SpeedPercent(const TSpeedScale &Scale, int Position)
{
    return Scale.Sapi5 ? RatePercent(Position) : OfDefault(Scale, Position);
}

std::optional<int> MaxSpeedPercent(const TSpeedScale &Scale)
{
    return Scale.Sapi5 ? Sapi5MaxPercent : OfDefault(Scale, Scale.Max);
}

std::optional<int> MinSpeedPercent(const TSpeedScale &Scale)
{
    return Scale.Sapi5 ? Sapi5MinPercent : OfDefault(Scale, Scale.Min);
}

int SpeedStepPercent(int ItemIndex)
{
    return std::clamp(ItemIndex + 1, 1, 5) * 10;
}

int StepUpPercent(int Percent, int Step, int Max)
{
    // Percent 130 with step 20 gives (6 + 1) * 20 = 140.
    return std::min((Percent / Step + 1) * Step, Max);
}

int StepDownPercent(int Percent, int Step, int Min)
{
    // Percent 130 or 140 with step 20 both give ((20 + P - 1) / 20 - 1) * 20 = 120.
    return std::max(((Step + Percent - 1) / Step - 1) * Step, Min);
}

int SpeedUpPosition(const TSpeedScale &Scale, int Position, int Step)
{
    if (Scale.Sapi5)
        return PercentRate(StepUpPercent(RatePercent(Position), Step, Sapi5MaxPercent));
    const int a = EngineStep(Scale, Step);
    // With Def 180 and step 10, a = 18, so position 170 goes up to 180, the next multiple of 18.
    return ((a + Position) / a) * a;
}

int SpeedDownPosition(const TSpeedScale &Scale, int Position, int Step)
{
    if (Scale.Sapi5)
        return PercentRate(StepDownPercent(RatePercent(Position), Step, Sapi5MinPercent));
    const int a = EngineStep(Scale, Step);
    return ((a + Position - 1) / a - 1) * a;
}
