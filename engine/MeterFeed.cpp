/*
 * Records meter data for each block into atomics. writeInput stores the input level and the mono
 * input scope. writeOutput then stores the output scope at the same ring positions, the XY pairs,
 * the stereo correlation and the output level. It also feeds a FIFO whose every full frame is
 * windowed, transformed and published as a spectrum.
 */
#include "MeterFeed.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace ferrovox
{

namespace
{
    float channelRms (const float* samples, int numSamples) noexcept
    {
        // An empty or negative count gives 0 instead of a division by zero.
        if (numSamples <= 0)
            return 0.0f;

        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += (double) samples[i] * (double) samples[i];

        return (float) std::sqrt (sum / numSamples);
    }

    template <size_t size>
    void fillRing (MeterFeed::Ring<size>& ring, float value) noexcept
    {
        for (auto& element : ring)
            element.store (value, std::memory_order_relaxed);
    }
} // namespace

MeterFeed::MeterFeed()
{
    fillRing (xyBufferL, 0.0f);
    fillRing (xyBufferR, 0.0f);
    fillRing (scopeInput, 0.0f);
    fillRing (scopeOutput, 0.0f);
    fillRing (spectrum, 0.0f);

    // Hann window in its symmetric form.
    for (int j = 0; j < fftSize; ++j)
        window[(size_t) j] = 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) j / (float) (fftSize - 1)));
}

void MeterFeed::resetLevels() noexcept
{
    inputLevel.store (0.0f);
    outputLevel.store (0.0f);
}

float MeterFeed::blockLevel (const float* left, const float* right, int numSamples) noexcept
{
    const float rmsLeft = channelRms (left, numSamples);
    // With one channel the left RMS counts twice, so the average equals it.
    const float rmsRight = right != nullptr ? channelRms (right, numSamples) : rmsLeft;
    return (rmsLeft + rmsRight) * 0.5f;
}

float MeterFeed::writeInput (const float* left, const float* right, int numSamples) noexcept
{
    const float level = blockLevel (left, right, numSamples);
    inputLevel.store (level);

    if (right == nullptr)
        right = left;

    const int start = scopeWritePos.load();
    for (int i = 0; i < numSamples; ++i)
        scopeInput[(size_t) ((start + i) % scopeSize)].store ((left[i] + right[i]) * 0.5f, std::memory_order_relaxed);

    scopeWritePos.store ((start + numSamples) % scopeSize);
    return level;
}

float MeterFeed::writeOutput (const float* left, const float* right, int numSamples) noexcept
{
    if (right == nullptr)
        right = left;

    const int p = xyWritePos.load();
    // Steps back to where writeInput began this block, so both scope traces line up; this holds
    // only if writeInput ran first with the same numSamples. In C++, (10 - 64) % scopeSize is
    // negative, so scopeSize is added and the remainder taken again, giving scopeSize - 54.
    const int s = ((scopeWritePos.load() - numSamples) % scopeSize + scopeSize) % scopeSize;
    double sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = right[i];
        const float mono = (l + r) * 0.5f;

        scopeOutput[(size_t) ((s + i) % scopeSize)].store (mono, std::memory_order_relaxed);
        xyBufferL[(size_t) ((p + i) % xySize)].store (l, std::memory_order_relaxed);
        xyBufferR[(size_t) ((p + i) % xySize)].store (r, std::memory_order_relaxed);

        fftData[(size_t) fftFifoIndex] = mono;
        // fftFifoIndex persists between blocks, so one frame can span several blocks and one block
        // can complete several frames.
        if (++fftFifoIndex == fftSize)
        {
            runSpectrumFrame();
            fftFifoIndex = 0;
        }

        sumLL += (double) l * l;
        sumRR += (double) r * r;
        sumLR += (double) l * r;
    }

    xyWritePos.store ((p + numSamples) % xySize);

    const double root = std::sqrt (sumLL * sumRR);
    // Near silence keeps the previous correlation; a mono signal comes out at 1.
    if (root > 1.0e-10)
        correlation.store ((float) juce::jlimit (-1.0, 1.0, sumLR / root));

    const float level = blockLevel (left, right == left ? nullptr : right, numSamples);
    outputLevel.store (level);
    return level;
}

void MeterFeed::runSpectrumFrame() noexcept
{
    for (int j = 0; j < fftSize; ++j)
        fftData[(size_t) j] *= window[(size_t) j];

    // The tail beyond fftSize is zeroed on every frame, since the windowing above touches only the
    // first fftSize values.
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    fft.perform (fftData.data());

    for (int k = 0; k < spectrumSize; ++k)
        spectrum[(size_t) k].store (fftData[(size_t) k] / (float) fftSize, std::memory_order_relaxed);

    // Set only after every bin has been stored.
    spectrumReady.store (true);
}

} // namespace ferrovox
