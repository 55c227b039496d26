#pragma once

#include <cmath>

namespace ferrovox
{

/** What the tape-type filters (emphasis pair, head bump, lowpass) were last designed for, and
    the rule for designing them again: another tape type, or warmth or drive moved by more than
    0.005. Warmth and drive move in steps of 0.01, so every real change redesigns. */
struct TapeDesignMemory
{
    static constexpr float redesignStep = 0.005f;

    int lastTapeType = -1;
    float lastTapeWarmth = -1.0f;
    float lastTapeDrive = -1.0f;

    bool needsRedesign (int tapeType, float warmth, float drive) const noexcept
    {
        return tapeType != lastTapeType || std::abs (warmth - lastTapeWarmth) > redesignStep
            || std::abs (drive - lastTapeDrive) > redesignStep;
    }

    void remember (int tapeType, float warmth, float drive) noexcept
    {
        lastTapeType = tapeType;
        lastTapeWarmth = warmth;
        lastTapeDrive = drive;
    }

    /** Forces a redesign on the next block; the drive memory is kept. */
    void invalidate() noexcept
    {
        lastTapeType = -1;
        lastTapeWarmth = -1.0f;
    }
};

} // namespace ferrovox
