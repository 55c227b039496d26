#pragma once

#include <array>

/** What the editor's 50 ms tick works out from the processor's two block levels and the tape
    speed: the meters' smoothed levels with clip hold, whether the reels turn, and the tape
    counter. Plain state without components, so that it can be stepped and checked alone. */
namespace ferrovox
{

class DeckTick
{
public:
    static constexpr float floorDb = -20.0f;
    static constexpr float ceilingDb = 3.0f;
    static constexpr float riseCoefficient = 0.6065f;
    static constexpr float fallCoefficient = 0.92f;
    static constexpr int clipHoldLength = 40;
    static constexpr float runningThreshold = 0.002f;
    static constexpr double counterStep = 1.7;
    static constexpr double counterWrap = 10000.0;
    static constexpr double tickMs = 50.0;
    static constexpr double longestStepMs = 1000.0;

    /** The meter reading of a block RMS: 20 log10 (rms) + 12, clamped to [-20, +3]; an RMS of 0
        or below (or not a number) reads -20. */
    static float levelDb (float rms) noexcept;

    /** One smoothing step towards `target`: fast on the way up, slow on the way down. */
    static float smooth (float displayed, float target) noexcept;

    /** The counter's gain per 50 ms tick for a "tapespeed" index (0, 1, 2 = 7.5, 15, 30 ips). */
    static double counterIncrement (int tapeSpeed) noexcept;

    /** The counter after `elapsedMs` of running tape (a tick's worth by default), kept below
        10000. The counter follows the time that passed, so late ticks do not slow it; a pause of
        more than a second (a suspended computer) counts as one second. */
    static double advanceCounter (double counter, int tapeSpeed, double elapsedMs = tickMs) noexcept;

    /** The state of one meter. */
    struct Meter
    {
        float displayedDb = floorDb;
        int clipHoldTicks = 0;

        bool clipLampOn() const noexcept { return clipHoldTicks > 0; }
    };

    /** Runs one tick, `elapsedMs` after the previous one: both meters, the reels' running state
        and the counter. Returns whether the reels run. */
    bool advance (float inputRms, float outputRms, int tapeSpeed, double elapsedMs = tickMs) noexcept;

    Meter input, output;
    double tapeCounter = 0.0;
    bool reelsRunning = false;

private:
    static void advanceMeter (Meter&, float rms) noexcept;
};

} // namespace ferrovox
