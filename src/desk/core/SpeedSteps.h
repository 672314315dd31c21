#pragma once

#include <optional>

// The limits of the selected voice's speed, as the speech object reports them.
struct TSpeedScale
{
    // A "SAPI 5" voice speaks at a rate of -10..10; other voices in words per minute.
    bool Sapi5 = false;
    int Min = 0;
    int Max = 0;
    int Def = 0;
};

// The speed in percent of the voice's normal speed: a rate maps -10..10 onto 50..200, other
// speeds count against the default speed. Empty when the voice reports a default of 0.
[[nodiscard]] std::optional<int> SpeedPercent(const TSpeedScale &Scale, int Position);
[[nodiscard]] std::optional<int> MaxSpeedPercent(const TSpeedScale &Scale);
[[nodiscard]] std::optional<int> MinSpeedPercent(const TSpeedScale &Scale);

// The step of the speed commands in percent for the option's item index: 10 to 50.
[[nodiscard]] int SpeedStepPercent(int ItemIndex);
// The next multiple of Step above Percent, at most Max, and below it, at least Min.
[[nodiscard]] int StepUpPercent(int Percent, int Step, int Max);
[[nodiscard]] int StepDownPercent(int Percent, int Step, int Min);

// The track bar position of Speed Up and Speed Down from Position. A speed scale whose step
// comes out below one unit moves by one unit.
[[nodiscard]] int SpeedUpPosition(const TSpeedScale &Scale, int Position, int Step);
[[nodiscard]] int SpeedDownPosition(const TSpeedScale &Scale, int Position, int Step);
