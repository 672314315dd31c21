/*
 * Tests how a speed scale's positions convert to percentages of its default, how fixed step sizes
 * are picked by index, and how the up and down commands move to the next multiple of the step.
 * Percentages are taken against the scale's default position. Scales without a usable default give
 * no percentage and move by one unit.
 */
#include "SpeedSteps.h"

#include <gtest/gtest.h>

namespace {

// Per the table below, each unit under 0 is 5 percent and each unit over it is 10, so -10 gives 50
// and 10 gives 200.
constexpr TSpeedScale Rate { true, -10, 10, 0 };
// 165 against the default 150 is 110 percent.
constexpr TSpeedScale Words { false, 75, 300, 150 };

} // namespace

TEST(SpeedSteps, PercentagesOfRatesAndWords)
{
    const std::pair<int, int> rates[]
        = { { -10, 50 }, { -2, 90 }, { -1, 95 }, { 0, 100 }, { 1, 110 }, { 10, 200 } };
    for (const auto &[rate, percent] : rates)
        EXPECT_EQ(SpeedPercent(Rate, rate), percent) << rate;
    EXPECT_EQ(MaxSpeedPercent(Rate), 200);
    EXPECT_EQ(MinSpeedPercent(Rate), 50);
    EXPECT_EQ(SpeedPercent(Words, 165), 110);
    EXPECT_EQ(MaxSpeedPercent(Words), 200);
    EXPECT_EQ(MinSpeedPercent(Words), 50);
}

TEST(SpeedSteps, StepIndexesAndCaptions)
{
    // Indexes below 0 clamp to 10 and those above 4 clamp to 50; index 2 gives 30.
    const std::pair<int, int> steps[] = { { -1, 10 }, { 0, 10 }, { 2, 30 }, { 4, 50 }, { 9, 50 } };
    for (const auto &[index, step] : steps)
        EXPECT_EQ(SpeedStepPercent(index), step) << index;
    EXPECT_EQ(StepUpPercent(100, 10, 200), 110);
    EXPECT_EQ(StepDownPercent(100, 10, 50), 90);
    // From 95, up stops at the multiple 100 rather than 105.
    EXPECT_EQ(StepUpPercent(95, 10, 200), 100);
    EXPECT_EQ(StepDownPercent(95, 10, 50), 90);
    EXPECT_EQ(StepUpPercent(200, 10, 200), 200);
    EXPECT_EQ(StepDownPercent(50, 20, 50), 50);
}

struct TStepCase
{
    TSpeedScale scale;
    int step;
    int from;
    int up;
    int down;
};

TEST(SpeedSteps, UpAndDownMoveToTheNextMultipleOfTheStep)
{
    // On Words, 160 is about 106.7 percent, so a step of 10 goes up to 165 (110) and down to 150
    // (100).
    const TStepCase cases[] = {
        { Rate, 10, 0, 1, -2 },       { Rate, 10, 10, 10, 9 },      { Rate, 10, -10, -8, -10 },
        { Rate, 20, 0, 2, -4 },       { Rate, 10, -1, 0, -2 },      { Rate, 50, 3, 5, 0 },
        { Words, 10, 150, 165, 135 }, { Words, 10, 160, 165, 150 }, { Words, 20, 150, 180, 120 },
    };
    for (const TStepCase &c : cases) {
        EXPECT_EQ(SpeedUpPosition(c.scale, c.from, c.step), c.up) << c.from << " step " << c.step;
        EXPECT_EQ(SpeedDownPosition(c.scale, c.from, c.step), c.down)
            << c.from << " step " << c.step;
    }
}

// A voice that reports a default speed of 0, or so small that the step is below one unit,
// divides by nothing: the speed has no percentage and the commands move by one unit.
TEST(SpeedSteps, NoDivisionByZero)
{
    const TSpeedScale none { false, 0, 0, 0 };
    EXPECT_FALSE(SpeedPercent(none, 5).has_value());
    EXPECT_FALSE(MaxSpeedPercent(none).has_value());
    EXPECT_EQ(SpeedUpPosition(none, 5, 10), 6);
    EXPECT_EQ(SpeedDownPosition(none, 5, 10), 4);
    // With default 5, a 10 percent step is half a unit, so each command moves by one.
    const TSpeedScale slow { false, 1, 20, 5 };
    EXPECT_EQ(SpeedUpPosition(slow, 5, 10), 6);
    EXPECT_EQ(SpeedDownPosition(slow, 5, 10), 4);
}
