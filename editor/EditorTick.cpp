/*
 * Turns the processor's two block RMS values into the deck state for one editor tick. Each value
 * becomes a clamped meter reading, eased with a fast rise, a slow fall and a clip-hold countdown.
 * The reels run while either RMS exceeds the threshold, and only then does the tape counter move
 * by the elapsed time and wrap.
 */
#include "editor/EditorTick.h"

#include <algorithm>
#include <cmath>

namespace ferrovox
{

float DeckTick::levelDb (float rms) noexcept
{
    if (!(rms > 0.0f)) // also catches NaN
        return floorDb;

    // Example: an RMS of 0.1 gives −20 + 12 = −8 dB, and an RMS of 1.0 gives +12, which is clamped
    // to +3.
    const auto db = 20.0f * std::log10 (rms) + 12.0f;
    return std::clamp (db, floorDb, ceilingDb);
}

float DeckTick::smooth (float displayed, float target) noexcept
{
    const auto c = target > displayed ? riseCoefficient : fallCoefficient;
    return c * displayed + (1.0f - c) * target;
}

double DeckTick::counterIncrement (int tapeSpeed) noexcept
{
    const auto factor = tapeSpeed <= 0 ? 0.5 : (tapeSpeed == 1 ? 1.0 : 2.0);
    return counterStep * factor;
}

double DeckTick::advanceCounter (double counter, int tapeSpeed, double elapsedMs) noexcept
{
    const auto elapsed = elapsedMs > 0.0 ? std::min (elapsedMs, longestStepMs) : 0.0; // also catches NaN
    counter += counterIncrement (tapeSpeed) * (elapsed / tickMs);

    if (counter >= counterWrap)
        counter -= counterWrap;

    return counter;
}

void DeckTick::advanceMeter (Meter& meter, float rms) noexcept
{
    const auto db = levelDb (rms);
    meter.displayedDb = smooth (meter.displayedDb, db);

    // A reading of 0 dB or more, an RMS of about 0.25 or above, restarts the 40-tick hold each
    // tick it lasts.
    if (db >= 0.0f)
        meter.clipHoldTicks = clipHoldLength;
    else if (meter.clipHoldTicks > 0)
        --meter.clipHoldTicks;
}

bool DeckTick::advance (float inputRms, float outputRms, int tapeSpeed, double elapsedMs) noexcept
{
    advanceMeter (input, inputRms);
    advanceMeter (output, outputRms);

    reelsRunning = outputRms > runningThreshold || inputRms > runningThreshold;

    if (reelsRunning)
        tapeCounter = advanceCounter (tapeCounter, tapeSpeed, elapsedMs);

    return reelsRunning;
}

} // namespace ferrovox
