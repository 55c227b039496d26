#include "LookAheadLimiter.h"

#include <algorithm>
#include <cmath>

namespace ferrovox
{

void LookAheadLimiter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    lookaheadSamples = static_cast<int> (newSampleRate * lookaheadSeconds);
    bufferL.assign (static_cast<size_t> (std::max (lookaheadSamples, 0)), 0.0f);
    bufferR.assign (bufferL.size(), 0.0f);
    writePos = 0;
    gain = 1.0f;
}

void LookAheadLimiter::reset() noexcept
{
    std::fill (bufferL.begin(), bufferL.end(), 0.0f);
    std::fill (bufferR.begin(), bufferR.end(), 0.0f);
    writePos = 0;
    gain = 1.0f;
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

        float peak = 0.0f;
        for (int j = 0; j < n; ++j)
            peak = std::max (peak, std::max (std::abs (bufferL[(size_t) j]), std::abs (bufferR[(size_t) j])));

        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        const float timeSeconds = gain > target ? attackSeconds : releaseSeconds;
        const float coefficient = std::exp (-1.0f / static_cast<float> (timeSeconds * sampleRate));
        gain = coefficient * gain + (1.0f - coefficient) * target;

        writePos = (writePos + 1) % n;
        left[i] = bufferL[(size_t) writePos] * gain;

        if (right != nullptr)
            right[i] = bufferR[(size_t) writePos] * gain;
    }
}

} // namespace ferrovox
