/*
 * Runs the tape's tone filters at the host rate on one or two channels: a low-shelf head bump and
 * a first-order lowpass set by designTapeFilters, then the warmth low shelf kept current by
 * updateWarmthShelf, then a flat gain. prepare must come first, since it sets the rate every
 * design uses, gives each filter a neutral design and zeroes state. process takes a fused stereo
 * loop when no lowpass runs and both warmth shelves are second order, and otherwise runs one
 * whole-block pass per filter. While the tape is not engaged, the head bump and lowpass are zeroed
 * every block, so they restart from silence.
 */
#include "ToneStage.h"

#include <algorithm>

namespace ferrovox
{

using Design = IIRFilter::Design;

void ToneStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // Neutral designs of the final orders until the first block designs the real filters.
    const auto flatShelf = Design::makeLowShelf (sampleRate, (float) warmthShelfCorner, shelfQ, 1.0f);
    for (auto* filters : { &headBump, &warmthShelf })
        for (auto& filter : *filters)
            filter.setCoefficients (flatShelf);

    // The lowpass gets a first-order design here, using the corner of kTapeParams[2] limited by
    // lowpassCornerFor, so its order already matches what designTapeFilters sets later.
    const auto lowpass = Design::makeFirstOrderLowPass (sampleRate, (float) lowpassCornerFor (kTapeParams[2], sampleRate));
    for (auto& filter : tapeLowpass)
        filter.setCoefficients (lowpass);

    reset();
    // With lastShelfWarmth at -1, the first updateWarmthShelf call sees a large warmth change and
    // designs the shelf for real.
    invalidateWarmthShelf();
}

void ToneStage::reset() noexcept
{
    for (auto* filters : { &headBump, &tapeLowpass, &warmthShelf })
        for (auto& filter : *filters)
            filter.reset();
}

void ToneStage::updateWarmthShelf (float warmth, int tapeSpeed, float shelfSpeedFactor)
{
    // Only tapeSpeed is compared, not shelfSpeedFactor, so a new factor at the same speed and
    // warmth keeps the old corner.
    if (std::abs (warmth - lastShelfWarmth) < shelfRedesignStep && tapeSpeed == lastTapeSpeed)
        return;

    lastShelfWarmth = warmth;
    lastTapeSpeed = tapeSpeed;

    // Warmth 0 gives -0.5 x 4 = -2 dB, 0.5 gives 0 dB and 1 gives +2 dB.
    const float gainDb = (warmth - 0.5f) * (2.0f * warmthShelfRangeDb);
    const float gain = juce::Decibels::decibelsToGain (gainDb);
    // Speed factor 2 gives a 500 Hz corner; factor 4 would give 1000 Hz, held at 800.
    const double corner = juce::jlimit (warmthShelfLowestCorner, warmthShelfHighestCorner,
                                        warmthShelfCorner * (double) shelfSpeedFactor);

    const auto design = Design::makeLowShelf (sampleRate, (float) corner, shelfQ, gain);
    for (auto& filter : warmthShelf)
        filter.setCoefficients (design);
}

double ToneStage::lowpassCornerFor (const TapeTypeParams& tape, double sampleRate) noexcept
{
    // A 12 kHz corner at 22050 Hz becomes 0.45 x 22050 = 9922.5 Hz; from 26.7 kHz up, 12 kHz
    // stays.
    return std::min (tape.lowpassFreq, maxLowpassCornerRatio * sampleRate);
}

void ToneStage::designTapeFilters (const TapeTypeParams& tape)
{
    headBumpEnabled = tape.hasHeadBump;
    if (headBumpEnabled)
    {
        // Decibels to linear gain, for example 3 dB to about 1.413.
        const float gain = std::pow (10.0f, tape.headBumpDb / 20.0f);
        const auto design = Design::makeLowShelf (sampleRate, (float) tape.headBumpFreq, shelfQ, gain);
        for (auto& filter : headBump)
            filter.setCoefficients (design);
    }

    lowpassEnabled = tape.hasLowpass;
    if (lowpassEnabled)
    {
        const auto design = Design::makeFirstOrderLowPass (sampleRate, (float) lowpassCornerFor (tape, sampleRate));
        for (auto& filter : tapeLowpass)
            filter.setCoefficients (design);
    }
}

void ToneStage::process (float* left, float* right, int numSamples, bool tapeEngaged, float gain) noexcept
{
    // Whole-block passes, both channels side by side: each filter sees the same samples in the
    // same order as sample by sample.
    auto pass = [&] (std::array<IIRFilter, 2>& filters) {
        // A null right pointer means mono, so only the first filter of each pair runs.
        if (right != nullptr)
            IIRFilter::processPair (filters[0], filters[1], left, right, numSamples);
        else
            filters[0].process (left, numSamples);
    };

    // Stereo without the first-order lowpass: the head bump (when it is on), the shelf and the
    // gain in one loop, left and right in the lanes of one vector.
    if (right != nullptr && ! (tapeEngaged && lowpassEnabled) && warmthShelf[0].getOrder() == 2
        && warmthShelf[1].getOrder() == 2)
    {
        // The head bump and lowpass are zeroed while unused, so that engaging the tape again
        // starts them from silence rather than from old state.
        if (! tapeEngaged)
            for (int ch = 0; ch < 2; ++ch)
            {
                headBump[(size_t) ch].reset();
                tapeLowpass[(size_t) ch].reset();
            }

        if (tapeEngaged && headBumpEnabled)
            processStereo<true> (left, right, numSamples, gain);
        else
            processStereo<false> (left, right, numSamples, gain);
        return;
    }

    // Reached for mono, when the engaged lowpass must run, or when a warmth shelf is not second
    // order.
    if (tapeEngaged)
    {
        if (headBumpEnabled)
            pass (headBump);
        if (lowpassEnabled)
            pass (tapeLowpass);
    }
    else
    {
        // Mono zeroes only channel 0's filters.
        for (int ch = 0; ch < (right != nullptr ? 2 : 1); ++ch)
        {
            headBump[(size_t) ch].reset();
            tapeLowpass[(size_t) ch].reset();
        }
    }

    pass (warmthShelf);
    // The gain comes after every filter, as in the fused loop.
    juce::FloatVectorOperations::multiply (left, gain, numSamples);
    if (right != nullptr)
        juce::FloatVectorOperations::multiply (right, gain, numSamples);
}

template <bool withHeadBump>
void ToneStage::processStereo (float* left, float* right, int numSamples, float gain) noexcept
{
    // Each stepper runs the left and right filters of one pair in the lanes of one vector; each
    // one that ran has commit called once, after the loop.
    IIRFilter::PairStepper bump (headBump[0], headBump[1]);
    IIRFilter::PairStepper shelf (warmthShelf[0], warmthShelf[1]);
    const auto g = Float4::broadcast (gain);

    for (int i = 0; i < numSamples; ++i)
    {
        // Lanes 2 and 3 repeat lanes 0 and 1; only lanes 0 and 1 are stored back.
        auto x = Float4::set (left[i], right[i], left[i], right[i]);
        if constexpr (withHeadBump)
            x = bump.next (x);
        float values[4];
        (shelf.next (x) * g).store (values);
        left[i] = values[0];
        right[i] = values[1];
    }

    if constexpr (withHeadBump)
        bump.commit();
    shelf.commit();
}

} // namespace ferrovox
