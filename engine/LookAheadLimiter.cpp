#include "LookAheadLimiter.h"

#include "Float4.h"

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

    /** The level the window tracks for one frame; a NaN never raises it. */
    inline float frameLevel (float l, float r) noexcept
    {
        const float level = std::max (std::abs (l), std::abs (r));
        return level != level ? 0.0f : level;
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
    windowStale = false;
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

    if (blockHoldsTheGain (left, right, numSamples))
    {
        passThrough (left, right, numSamples);
        return;
    }

    if (windowStale)
    {
        rebuildWindow();
        windowStale = false;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = right != nullptr ? right[i] : l;
        bufferL[(size_t) writePos] = l;
        bufferR[(size_t) writePos] = r;

        // A NaN sample never raises the peak (it simply loses every comparison).
        const float peak = slideWindow (frameLevel (l, r));

        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        const float coefficient = gain > target ? attackCoefficient : releaseCoefficient;
        gain = coefficient * gain + (1.0f - coefficient) * target;

        writePos = writePos + 1 == n ? 0 : writePos + 1;
        left[i] = safetyClip (bufferL[(size_t) writePos] * gain);

        if (right != nullptr)
            right[i] = safetyClip (bufferR[(size_t) writePos] * gain);
    }
}

bool LookAheadLimiter::blockHoldsTheGain (const float* left, const float* right, int numSamples) const noexcept
{
    // With every peak at or below the ceiling the target is 1 and, the gain being at most 1, the
    // release step applies; where that step gives the gain back unchanged (at 1, and at the value
    // just below 1 where the recovery comes to rest) every sample of the block keeps it. The
    // window's front bounds every level still in the window; a window left behind by such blocks
    // holds none above the ceiling.
    const bool settled = ! (gain > 1.0f) && releaseCoefficient * gain + (1.0f - releaseCoefficient) * 1.0f == gain;
    if (! settled || (! windowStale && size > 0 && candidates[(size_t) front].value > ceiling))
        return false;

    // |l| and |r| on their own: a NaN beside a loud sample now counts as above, which only
    // sends the block the exact per-sample way.
    const auto c = Float4::broadcast (ceiling);
    const float* r = right != nullptr ? right : left;
    auto above = Float4::broadcast (0.0f);
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
        above = Float4::bitOr (above, Float4::bitOr (Float4::lessThan (c, Float4::abs (Float4::load (left + i))),
                                                     Float4::lessThan (c, Float4::abs (Float4::load (r + i)))));

    bool tailAbove = false;
    for (; i < numSamples; ++i)
        tailAbove |= std::max (std::abs (left[i]), std::abs (r[i])) > ceiling;

    return Float4::laneBits (above) == 0 && ! tailAbove;
}

void LookAheadLimiter::passThrough (float* left, float* right, int numSamples) noexcept
{
    const int n = lookaheadSamples;
    float* lineL = bufferL.data();
    float* lineR = bufferR.data();
    int w = writePos;

    const float g = gain;

    // Each step writes at w and reads the oldest sample, at w + 1: in runs that do not wrap,
    // the read position is never one written earlier in the run.
    for (int i = 0; i < numSamples;)
    {
        if (w == n - 1)
        {
            const float l = left[i];
            lineL[w] = l;
            lineR[w] = right != nullptr ? right[i] : l;
            w = 0;
            left[i] = safetyClip (lineL[0] * g);
            if (right != nullptr)
                right[i] = safetyClip (lineR[0] * g);
            ++i;
            continue;
        }

        const int run = std::min (numSamples - i, n - 1 - w);
        int j = 0;

        // Four steps at once: the four oldest samples are read before the four new ones are
        // written over the first three of them and the one before; the clip is
        // maxOf (-c, minOf (c, x)), NaN passing as in safetyClip.
        const auto gains = Float4::broadcast (g);
        const auto c = Float4::broadcast (ceiling), negativeC = Float4::broadcast (-ceiling);
        auto clip = [&] (Float4 x) { return Float4::maxOf (negativeC, Float4::minOf (c, x * gains)); };
        for (; j + 4 <= run; j += 4)
        {
            const auto oldL = Float4::load (lineL + w + j + 1);
            const auto oldR = Float4::load (lineR + w + j + 1);
            const auto l = Float4::load (left + i + j);
            const auto r = right != nullptr ? Float4::load (right + i + j) : l;
            l.store (lineL + w + j);
            r.store (lineR + w + j);
            clip (oldL).store (left + i + j);
            if (right != nullptr)
                clip (oldR).store (right + i + j);
        }

        if (right != nullptr)
        {
            for (; j < run; ++j)
            {
                const float oldL = lineL[w + j + 1], oldR = lineR[w + j + 1];
                lineL[w + j] = left[i + j];
                lineR[w + j] = right[i + j];
                left[i + j] = safetyClip (oldL * g);
                right[i + j] = safetyClip (oldR * g);
            }
        }
        else
        {
            for (; j < run; ++j)
            {
                const float oldL = lineL[w + j + 1];
                lineL[w + j] = left[i + j];
                lineR[w + j] = left[i + j];
                left[i + j] = safetyClip (oldL * g);
            }
        }
        w += run;
        i += run;
    }

    writePos = w;
    sampleCount += numSamples;

    // Every level now in the window is at or below the ceiling; the sliding maximum is refilled
    // only when a block needs it.
    windowStale = true;
}

void LookAheadLimiter::rebuildWindow() noexcept
{
    // The deque holds, oldest first, each level of the window that is greater than every later
    // one, with the count at which it leaves; the oldest sample of the lines sits at writePos.
    const int n = lookaheadSamples;
    front = 0;
    size = 0;
    int position = writePos;

    for (long long count = sampleCount - n; count < sampleCount; ++count)
    {
        const float level = frameLevel (bufferL[(size_t) position], bufferR[(size_t) position]);
        position = position + 1 == n ? 0 : position + 1;
        if (count < 0)
            continue;

        while (size > 0 && ! (candidates[(size_t) (size - 1)].value > level))
            --size;
        candidates[(size_t) size++] = { level, count + n };
    }
}

} // namespace ferrovox
