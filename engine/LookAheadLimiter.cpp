#include "LookAheadLimiter.h"

#include <algorithm>
#include <cmath>

namespace ferrovox
{

namespace
{
    float smoothingCoefficient (float timeSeconds, double sampleRate) noexcept
    {
        return std::exp (-1.0f / static_cast<float> (timeSeconds * sampleRate));
    }
    inline float safetyClip (float x) noexcept
    {
        constexpr float c = LookAheadLimiter::ceiling;
        return x > c ? c : (x < -c ? -c : x);
    }
} // namespace

void LookAheadLimiter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    lookaheadSamples = static_cast<int> (newSampleRate * lookaheadSeconds);
    const auto length = static_cast<size_t> (std::max (lookaheadSamples, 0));
    bufferL.assign (length, 0.0f);
    bufferR.assign (length, 0.0f);
    candidates.assign (length, Candidate { 0.0f, 0 });
    attackCoefficient = smoothingCoefficient (attackSeconds, sampleRate);
    releaseCoefficient = smoothingCoefficient (releaseSeconds, sampleRate);
    reset();
}

void LookAheadLimiter::reset() noexcept
{
    std::fill (bufferL.begin(), bufferL.end(), 0.0f);
    std::fill (bufferR.begin(), bufferR.end(), 0.0f);
    writePos = 0;
    gain = 1.0f;
    front = size = 0;
    sampleCount = 0;
}

float LookAheadLimiter::slideWindow (float peak) noexcept
{
    const int n = lookaheadSamples;

    // Drop the candidate that has just left the window, then every candidate the new sample
    // outshines (or equals): they can never be the maximum again.
    if (size > 0 && candidates[(size_t) front].expires <= sampleCount)
    {
        front = front + 1 == n ? 0 : front + 1;
        --size;
    }

    auto slot = [n, this] (int offset) {
        const int index = front + offset;
        return index >= n ? index - n : index;
    };

    while (size > 0)
    {
        if (candidates[(size_t) slot (size - 1)].value > peak)
            break;
        --size;
    }

    candidates[(size_t) slot (size)] = { peak, sampleCount + n };
    ++size;
    ++sampleCount;

    // Older samples of the window that never made it into the deque are zeros or smaller than
    // the front, so the front is the window's maximum.
    return candidates[(size_t) front].value;
}

void LookAheadLimiter::process (float* left, float* right, int numSamples) noexcept
{
    const int n = lookaheadSamples;

    if (n <= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = right != nullptr ? right[i] : l;
        bufferL[(size_t) writePos] = l;
        bufferR[(size_t) writePos] = r;

        // A NaN sample never raises the peak (it simply loses every comparison).
        float level = std::max (std::abs (l), std::abs (r));
        if (level != level)
            level = 0.0f;

        const float peak = slideWindow (level);

        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        const float coefficient = gain > target ? attackCoefficient : releaseCoefficient;
        gain = coefficient * gain + (1.0f - coefficient) * target;

        writePos = writePos + 1 == n ? 0 : writePos + 1;
        left[i] = safetyClip (bufferL[(size_t) writePos] * gain);

        if (right != nullptr)
            right[i] = safetyClip (bufferR[(size_t) writePos] * gain);
    }
}

} // namespace ferrovox
